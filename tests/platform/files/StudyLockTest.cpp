// The study lock between two programs: held by any name of the file, asked by the write check, taken over when no
// running program holds it, and taken on the file itself when no lock file can be made beside it.
#include "FileSizeLimit.h"
#include "QtPrint.h"
#include "NoFilePrivileges.h"
#include "StudyHolder.h"
#include "TestDirs.h"
#include "platform/files/SafeSave.h"
#include "platform/files/StudyLock.h"
#include "platform/value/VbError.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSysInfo>
#include <gtest/gtest.h>
#include <unistd.h>

using vb::StudyLock;
using vorntest::StudyHolder;

namespace {

struct Folder {
    std::unique_ptr<QTemporaryDir> dir = vorntest::makeTempDir();
    QString path(const QString &name) const { return QDir(dir->path()).filePath(name); }
    QString file(const QString &name, const QByteArray &bytes = "study") const
    {
        QFile f(path(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path(name);
    }
};

// The process number of a program that has ended.
qint64 endedProcess()
{
    QProcess p;
    p.start(QStringLiteral("true"), {});
    p.waitForFinished();
    return p.processId() ? p.processId() : 999999;
}

} // namespace

// Every name of the file finds the lock another program holds: the name it was taken by, a second path through a
// linked folder, a relative path, a symbolic link and hard links beside it and elsewhere. No second lock is taken by
// any of them, and no save replaces or writes the file, each refusal naming the holder (by its lock file where
// the name leads to it).
TEST(StudyLock, AFileHeldByAnotherProgramIsHeldByEveryNameAndNoSaveWritesIt)
{
    Folder f;
    const QString study = f.file("study.mdb");
    ASSERT_TRUE(QDir(f.dir->path()).mkdir("sub"));
    ASSERT_TRUE(QFile::link(f.dir->path(), f.path("linked")));
    ASSERT_TRUE(QFile::link(study, f.path("soft.mdb")));
    ASSERT_EQ(::link(QFile::encodeName(study).constData(), QFile::encodeName(f.path("hard.mdb")).constData()), 0);
    ASSERT_EQ(::link(QFile::encodeName(study).constData(), QFile::encodeName(f.path("sub/far.mdb")).constData()), 0);

    StudyHolder holder(study);
    ASSERT_EQ(holder.opened, "held");
    const QString named
        = QStringLiteral("lock_holder (process %1 on host %2").arg(holder.pid()).arg(QSysInfo::machineHostName());
    const QString cwd = QDir::currentPath();
    QDir::setCurrent(f.path("sub"));
    struct Name {
        QString path;
        bool findsLockFile; // the lock file is beside the file this name leads to
    };
    const Name names[] = {{study, true},
                          {f.path("linked/study.mdb"), true},
                          {"../study.mdb", true},
                          {f.path("soft.mdb"), true},
                          {f.path("hard.mdb"), false},
                          {"far.mdb", false}};
    for (const Name &n : names) {
        SCOPED_TRACE(n.path.toStdString());
        StudyLock second;
        EXPECT_EQ(second.take(n.path), StudyLock::Outcome::Held);
        const auto found = vb::studyLockHolder(n.path);
        ASSERT_TRUE(found.has_value());
        EXPECT_EQ(found->pid, n.findsLockFile ? holder.pid() : 0);
        const QString refusal = vb::writeRefusal(n.path);
        EXPECT_TRUE(refusal.contains("is open for changes in")) << refusal.toStdString();
        EXPECT_EQ(refusal.contains(named), n.findsLockFile) << refusal.toStdString();
        QString why;
        EXPECT_FALSE(vb::SafeSave::writeFile(n.path, "replaced", &why));
        EXPECT_EQ(why, refusal);
        vb::SafeReplace replace(n.path);
        EXPECT_FALSE(replace.isReady());
        EXPECT_EQ(replace.failure().number(), vb::kWriteRefused);
        EXPECT_EQ(StudyHolder(n.path).opened, "read-only") << "a third program";
    }
    QDir::setCurrent(cwd);
    EXPECT_EQ(vorntest::readFileBytes(study), "study");

    // Let go, the file is anybody's by any name.
    EXPECT_EQ(holder.quit(), 0);
    EXPECT_FALSE(QFileInfo::exists(vb::studyLockPath(study)));
    for (const QString &name : {study, f.path("soft.mdb"), f.path("hard.mdb")}) {
        EXPECT_FALSE(vb::studyLockHolder(name).has_value());
        EXPECT_TRUE(vb::writeRefusal(name).isEmpty());
    }
}

// What a power cut, a crash, a sync tool or a backup leaves as the lock file: none of it holds the file, so the
// file is taken over (by its holder's study lock and by a second program alike); a lock file from another host is
// left alone, and what to do when that program is gone names the lock file.
TEST(StudyLock, ALockFileNoRunningProgramHoldsIsTakenOver)
{
    struct Case {
        const char *name;
        QByteArray content; // empty with folder: an empty folder of the lock's name
        bool folder = false;
    };
    const QByteArray host = QSysInfo::machineHostName().toUtf8();
    const Case cases[] = {
        {"empty", ""},
        {"garbled", "\x01\x02zz\n\n"},
        {"a folder", "", true},
        {"an ended process", QByteArray::number(endedProcess()) + "\nvorn\n" + host + "\n"},
        {"a running process that holds nothing", QByteArray::number(::getppid()) + "\nvorn\n" + host + "\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Folder f;
        const QString study = f.file("study.mdb");
        const QString lockFile = vb::studyLockPath(study);
        if (c.folder)
            ASSERT_TRUE(QDir().mkdir(lockFile));
        else
            f.file("study.mdb.lock", c.content);
        EXPECT_FALSE(vb::studyLockHolder(study).has_value());
        EXPECT_TRUE(vb::writeRefusal(study).isEmpty());
        StudyLock lock;
        ASSERT_EQ(lock.take(study), StudyLock::Outcome::Taken);
        EXPECT_TRUE(QFileInfo(lockFile).isFile());
        const auto holder = vb::studyLockHolder(study);
        ASSERT_TRUE(holder.has_value());
        EXPECT_EQ(holder->pid, QCoreApplication::applicationPid());
        EXPECT_EQ(StudyHolder(study).opened, "read-only");
        lock.release();
        // A second program takes it over just the same.
        if (c.folder)
            ASSERT_TRUE(QDir().mkdir(lockFile));
        else
            f.file("study.mdb.lock", c.content);
        EXPECT_EQ(StudyHolder(study).opened, "held");
    }

    Folder f;
    const QString study = f.file("study.mdb");
    f.file("study.mdb.lock", "4242\nvorn\nlab-elsewhere\n");
    StudyLock lock;
    ASSERT_EQ(lock.take(study), StudyLock::Outcome::Held);
    EXPECT_TRUE(lock.holder().otherHost);
    EXPECT_TRUE(vb::describeHolder(lock.holder()).startsWith("vorn (process 4242 on host lab-elsewhere"));
    const QString advice = vb::holderGoneAdvice(lock.holder());
    EXPECT_TRUE(advice.contains("no longer runs on host lab-elsewhere")) << advice.toStdString();
    EXPECT_TRUE(advice.contains(QDir::toNativeSeparators(vb::studyLockPath(study)))) << advice.toStdString();
    EXPECT_TRUE(vb::writeRefusal(study).contains(advice));
    EXPECT_EQ(StudyHolder(study).opened, "read-only");
}

// Where the lock file cannot be made (a name too long for it, a full disk), the lock is held on the file itself:
// a second program opens the study read-only all the same and says so. A file or folder that cannot be written
// gives no lock, and says why, naming it.
TEST(StudyLock, NoLockFileStillLocksTheFileAndAReadOnlyFileOrFolderSaysWhy)
{
    {
        Folder f;
        const QString study = f.file(QString(251, 'n') + ".mdb");
        StudyLock lock;
        ASSERT_EQ(lock.take(study), StudyLock::Outcome::Taken);
        EXPECT_FALSE(QFileInfo::exists(vb::studyLockPath(study)));
        StudyHolder second(study);
        EXPECT_EQ(second.opened, "read-only") << "a name too long for its lock file";
        EXPECT_EQ(second.ask("who").left(15), "another program");
    }
    {
        Folder f;
        const QString study = f.file("study.mdb");
        StudyLock lock;
        {
            vorntest::FileSizeLimit full(0);
            ASSERT_EQ(lock.take(study), StudyLock::Outcome::Taken);
        }
        EXPECT_FALSE(QFileInfo::exists(vb::studyLockPath(study)));
        EXPECT_EQ(StudyHolder(study).opened, "read-only") << "a disk too full for its lock file";
    }
    {
        Folder f;
        const QString study = f.file("study.mdb");
        ASSERT_TRUE(QFile::setPermissions(study, QFile::ReadOwner | QFile::ReadGroup));
        vorntest::NoFilePrivileges asUser;
        StudyLock lock;
        ASSERT_EQ(lock.take(study), StudyLock::Outcome::Unavailable);
        EXPECT_EQ(
            lock.reason(),
            QStringLiteral("the file %1 cannot be written (Permission denied)").arg(QDir::toNativeSeparators(study)));
    }
    {
        Folder f;
        const QString study = f.file("study.mdb");
        ASSERT_TRUE(QFile::setPermissions(f.dir->path(), QFile::ReadOwner | QFile::ExeOwner));
        StudyLock lock;
        {
            vorntest::NoFilePrivileges asUser;
            ASSERT_EQ(lock.take(study), StudyLock::Outcome::Unavailable);
        }
        EXPECT_TRUE(lock.reason().startsWith(QStringLiteral("the folder %1 cannot be written (Permission denied)")
                                                 .arg(QDir::toNativeSeparators(f.dir->path()))))
            << lock.reason().toStdString();
        QFile::setPermissions(f.dir->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
}

// A database being replaced is held by its study lock from the replace's start until the new version is in place:
// another program opening it in between (after the copy, at the rename) finds this one holding it and opens it
// read-only, so it stores nothing the rename would lose. Then the new file is anybody's. A file of another kind
// takes no lock. Before, the gate was asked at the start and at the rename only.
TEST(StudyLock, ADatabaseBeingReplacedIsHeldUntilItsNewVersionIsInPlace)
{
    Folder f;
    const QByteArray header("SQLite format 3\0", 16);
    const QString db = f.file("other.mdb", header + "old");
    const QString text = f.file("table.txt", "old");
    const QString me = QStringLiteral("%1 (process %2 ")
                           .arg(QCoreApplication::applicationName())
                           .arg(QCoreApplication::applicationPid());
    QStringList atRename;
    vb::detail::watchReplaces([&](const QString &target) {
        StudyHolder other(target);
        atRename << other.opened + " " + other.ask("who");
    });
    {
        vb::SafeReplace replace(db);
        ASSERT_TRUE(replace.isReady());
        ASSERT_TRUE(replace.copyExisting());
        {
            StudyHolder other(db);
            EXPECT_EQ(other.opened, "read-only") << "after the copy";
            EXPECT_TRUE(other.ask("who").startsWith(me));
        }
        QFile out(replace.writePath());
        ASSERT_TRUE(out.open(QIODevice::Append));
        out.write("+new");
        out.close();
        EXPECT_TRUE(replace.commit()) << replace.errorString().toStdString();
    }
    ASSERT_EQ(atRename.size(), 1);
    EXPECT_TRUE(atRename[0].startsWith("read-only " + me)) << atRename[0].toStdString();
    EXPECT_EQ(vorntest::readFileBytes(db), header + "old+new");
    EXPECT_FALSE(QFileInfo::exists(vb::studyLockPath(db)));
    EXPECT_EQ(StudyHolder(db).opened, "held") << "the new file is anybody's";

    // Given up, the old file is let go as well.
    {
        vb::SafeReplace replace(db);
        ASSERT_TRUE(replace.copyExisting());
        EXPECT_EQ(StudyHolder(db).opened, "read-only");
    }
    EXPECT_EQ(StudyHolder(db).opened, "held");

    atRename.clear();
    {
        vb::SafeReplace replace(text);
        ASSERT_TRUE(replace.copyExisting());
        EXPECT_FALSE(QFileInfo::exists(vb::studyLockPath(text)));
        EXPECT_TRUE(replace.commit());
    }
    EXPECT_EQ(atRename.size(), 1);
    EXPECT_TRUE(atRename.value(0).startsWith("held")) << atRename.value(0).toStdString();
    vb::detail::watchReplaces({});
}

// Under a process limit the lock check cannot start its child. It then asks the kernel itself for a file this
// program has no handle of, and still finds another program's lock; for a file it has open it cannot tell, and
// every check refuses, saying why. Before, a check that could not run found every file free, and a Save As
// replaced a study another program held.
TEST(StudyLock, ACheckThatCannotStartAProcessFindsTheHolderOrRefuses)
{
    Folder f;
    ASSERT_TRUE(QFile::setPermissions(f.dir->path(), QFileDevice::Permissions(0x7777)));
    const QString study = f.file("study.mdb");
    ASSERT_TRUE(QFile::setPermissions(study, QFileDevice::Permissions(0x6666)));
    auto probe = [&](const QStringList &args) {
        QProcess p;
        p.start(QStringLiteral(VORN_LIMITED_PROBE), args);
        p.waitForFinished(20000);
        return QString::fromUtf8(p.readAllStandardOutput()).split('\n');
    };
    {
        StudyHolder holder(study);
        ASSERT_EQ(holder.opened, "held");
        const QString named = QStringLiteral("lock_holder (process %1 ").arg(holder.pid());
        const QStringList said = probe({study});
        ASSERT_EQ(said.size(), 4) << said.join('|').toStdString();
        EXPECT_TRUE(said[0].startsWith("holder: " + named)) << said[0].toStdString();
        EXPECT_TRUE(said[1].contains("is open for changes in " + named)) << said[1].toStdString();
        EXPECT_TRUE(said[2].contains("is open for changes in " + named)) << said[2].toStdString();

        const QStringList open = probe({study, "open"});
        ASSERT_EQ(open.size(), 4) << open.join('|').toStdString();
        const QString why = "whether another program holds it cannot be checked now (no process can be started to "
                            "check it: ";
        EXPECT_TRUE(open[0].contains(why)) << open[0].toStdString();
        EXPECT_TRUE(open[1].contains("cannot be replaced or written now: " + why)) << open[1].toStdString();
        EXPECT_TRUE(open[1].contains("and this program has the file " + study + " open")) << open[1].toStdString();
        EXPECT_EQ(open[2], "replace: " + open[1].mid(9));
        EXPECT_EQ(holder.quit(), 0);
    }
    // Free, it is free under the limit too.
    EXPECT_EQ(probe({study}).join('|'), "holder: none|refusal: |replace: ready|");
    EXPECT_EQ(vorntest::readFileBytes(study), "study");
}

// A program killed while it held a file's study lock (a save into it, an opening) leaves "<file>.lock" in the
// person's folder: the next save into that folder, or the start (both clear the folder's leftovers), removes it. A
// lock a running program holds, one written on another host and a file of that name in another format stay.
// Before, the lock file stayed until the same file was locked again.
TEST(StudyLock, ALockFileLeftByAKilledProgramGoesAtTheNextSaveInItsFolder)
{
    Folder f;
    const QString killed = f.file("killed.mdb");
    {
        StudyHolder holder(killed);
        ASSERT_EQ(holder.opened, "held");
        holder.crash();
    }
    ASSERT_TRUE(QFileInfo::exists(vb::studyLockPath(killed)));
    const QString held = f.file("held.mdb");
    StudyHolder running(held);
    ASSERT_EQ(running.opened, "held");
    const QString elsewhere = f.file("elsewhere.mdb");
    f.file("elsewhere.mdb.lock", "4242\nvorn\nlab-elsewhere\n");
    const QString other = f.file("notes.txt");
    f.file("notes.txt.lock", "an editor's own lock\n");

    // A save of another file into the folder.
    {
        vb::SafeReplace save(f.path("new.xls"));
        ASSERT_TRUE(save.isReady());
        save.rollback();
    }
    EXPECT_FALSE(QFileInfo::exists(vb::studyLockPath(killed)));
    EXPECT_TRUE(QFileInfo::exists(vb::studyLockPath(held)));
    EXPECT_TRUE(QFileInfo::exists(vb::studyLockPath(elsewhere)));
    EXPECT_TRUE(QFileInfo::exists(vb::studyLockPath(other)));
    EXPECT_EQ(vorntest::readFileBytes(killed), QByteArray("study"));

    // The start clears the same.
    {
        StudyHolder again(killed);
        ASSERT_EQ(again.opened, "held");
        again.crash();
    }
    ASSERT_TRUE(QFileInfo::exists(vb::studyLockPath(killed)));
    vb::SafeReplace::removeLeftovers(f.dir->path());
    EXPECT_FALSE(QFileInfo::exists(vb::studyLockPath(killed)));
    EXPECT_TRUE(QFileInfo::exists(vb::studyLockPath(held)));
}
