// Two programs on one study: the one that opened it first holds it for changes, the other reads it and changes
// nothing; the lock goes when the study is closed or its program ends, however it ends.
#include "QtPrint.h"
#include "ScriptedPrompter.h"
#include "ScriptedUi.h"
#include "StudyFixture.h"
#include "NoFilePrivileges.h"
#include "StudyHolder.h"
#include "TestDirs.h"
#include "platform/db/EngineError.h"
#include "studydb/StudyDatabase.h"
#include <QDir>
#include <QFileInfo>
#include <QSysInfo>
#include <functional>
#include <unistd.h>
#include <gtest/gtest.h>

using namespace vorn;
using vb::studyLockHolder;
using vb::studyLockPath;
using vorntest::StudyHolder;

namespace {

struct Study {
    std::unique_ptr<QTemporaryDir> dir = vorntest::makeTempDir();
    QString path = QDir(dir->path()).filePath(QStringLiteral("study.mdb"));
    Study() { studytest::buildFixture(path); }
};

int rows(db::Database &db, const QString &table)
{
    db::Recordset rs = db.openRecordset(QStringLiteral("SELECT COUNT(*) FROM ") + table);
    return rs.value(0).toInt();
}

} // namespace

TEST(StudyLock, ASecondProgramOpensAHeldStudyReadOnlyAndChangesNothing)
{
    Study study;
    StudyHolder holder(study.path);
    ASSERT_EQ(holder.opened, "held");
    EXPECT_TRUE(QFileInfo::exists(studyLockPath(study.path)));

    StudyDbState second;
    OpenStudyDatabase(second, study.path);
    ASSERT_TRUE(second.dbMain.isOpen());
    EXPECT_TRUE(second.dbMain.isReadOnly());
    // The notice names the program that holds the study: its process, host and program file.
    const QString notice = second.readOnlyNotice;
    EXPECT_TRUE(notice.contains(QStringLiteral("process %1 ").arg(holder.pid()))) << notice.toStdString();
    EXPECT_TRUE(notice.contains(QSysInfo::machineHostName())) << notice.toStdString();
    EXPECT_TRUE(notice.contains(QStringLiteral("study_holder"))) << notice.toStdString();
    EXPECT_TRUE(notice.contains(QStringLiteral("read-only"))) << notice.toStdString();

    // Every kind of write is refused with the reason, and the file keeps every byte.
    const QByteArray before = vorntest::readFileBytes(study.path);
    db::Database &db = second.dbMain;
    const std::vector<std::pair<const char *, std::function<void()>>> writes = {
        {"a zap's delete", [&] { db.execute(QStringLiteral("DELETE FROM DatPOP")); }},
        {"an update", [&] { db.execute(QStringLiteral("UPDATE _DctBDS SET Slct = 0")); }},
        {"a recordset's new row",
         [&] {
             db::Recordset rs = db.openRecordset(QStringLiteral("UserComments"));
             rs.addNew();
             rs.setValue(QStringLiteral("FldName"), vb::Variant(QStringLiteral("second")));
             rs.update();
         }},
        {"a prepared insert",
         [&] {
             db::PreparedStatement st = db.prepare(QStringLiteral("INSERT INTO UserComments (FldName) VALUES (?)"));
             st.run({vb::Variant(QStringLiteral("second"))});
         }},
        {"a study's column", [&] { db.addBooleanColumn(QStringLiteral("_DctBDM"), QStringLiteral("S9")); }},
        {"a transaction's write",
         [&] {
             db.begin();
             try {
                 db.execute(QStringLiteral("DELETE FROM _DctBDS"));
             } catch (...) {
                 db.rollback();
                 throw;
             }
             db.commit();
         }},
    };
    for (const auto &[what, write] : writes) {
        try {
            write();
            ADD_FAILURE() << what << " was not refused";
        } catch (const vb::VbError &e) {
            EXPECT_EQ(e.number(), db::err::ReadOnly) << what;
            EXPECT_TRUE(e.description().contains(QStringLiteral("process %1 ").arg(holder.pid())))
                << what << ": " << e.description().toStdString();
            EXPECT_TRUE(e.description().contains(QStringLiteral("opened it read-only"))) << what;
        }
    }
    EXPECT_EQ(vorntest::readFileBytes(study.path), before);
    EXPECT_EQ(db.transactionDepth(), 0);

    // It reads, and it sees what the holder changes while it has the study open.
    const int comments = rows(db, QStringLiteral("UserComments"));
    EXPECT_EQ(holder.ask("write"), "written");
    EXPECT_EQ(rows(db, QStringLiteral("UserComments")), comments + 1);

    // The structure check passes on the held file, and File > New does not replace it.
    VornSettings settings = studytest::settingsIn(study.dir->path());
    EXPECT_TRUE(ChkDBStructure(study.path, settings).passed);
    {
        const QByteArray held = vorntest::readFileBytes(study.path);
        StudyDbState third;
        ui::ScriptedPrompter prompter{&vorntest::gtestFailure};
        prompter.answerMsg(ui::vbYes, QStringLiteral("is a VORN study database holding"))
            .answerMsg(ui::vbOK, QStringLiteral("Error from New Database Creation:The database %1 is in use by "
                                                "study_holder (process %2 ")
                                     .arg(QDir::toNativeSeparators(study.path))
                                     .arg(holder.pid()));
        ui::PrompterQuestions questions(prompter);
        const NewDatabaseOutcome r = CreateNewDatabase(third, settings, study.path, questions,
                                                       [] { ADD_FAILURE() << "applied"; });
        ui::showNotices(r.notices, prompter);
        EXPECT_FALSE(r.created);
        EXPECT_TRUE(prompter.unexpected().empty());
        EXPECT_EQ(vorntest::readFileBytes(study.path), held);
    }

    // Closing the read-only copy leaves the holder its lock.
    CloseStudyDatabase(second);
    EXPECT_TRUE(second.readOnlyNotice.isEmpty());
    EXPECT_EQ(holder.ask("write"), "written");
    EXPECT_TRUE(studyLockHolder(study.path).has_value());
}

TEST(StudyLock, TheLockGoesWhenTheStudyClosesOrItsProgramEnds)
{
    Study study;
    const QString lockFile = studyLockPath(study.path);

    // The holder ends normally: its lock goes, and this program holds the study next.
    {
        StudyHolder holder(study.path);
        ASSERT_EQ(holder.opened, "held");
        EXPECT_EQ(holder.quit(), 0);
    }
    EXPECT_FALSE(QFileInfo::exists(lockFile));
    StudyDbState here;
    OpenStudyDatabase(here, study.path);
    EXPECT_FALSE(here.dbMain.isReadOnly());
    EXPECT_TRUE(here.readOnlyNotice.isEmpty());
    {
        // A second opening in this program is a second copy too.
        StudyDbState twice;
        OpenStudyDatabase(twice, study.path);
        EXPECT_TRUE(twice.dbMain.isReadOnly());
    }
    {
        // Now the other program is the second one.
        StudyHolder other(study.path);
        EXPECT_EQ(other.opened, "read-only");
        EXPECT_TRUE(other.ask("write").startsWith("error The study database ")) << "its write is refused";
    }

    // Closing the study lets it go; so does opening another one in its place.
    CloseStudyDatabase(here);
    EXPECT_FALSE(QFileInfo::exists(lockFile));
    Study another;
    OpenStudyDatabase(here, study.path);
    OpenStudyDatabase(here, another.path);
    EXPECT_FALSE(QFileInfo::exists(lockFile));
    EXPECT_TRUE(QFileInfo::exists(studyLockPath(another.path)));
    CloseStudyDatabase(here);

    // A holder that crashes leaves its lock file; the next program takes the study over.
    {
        StudyHolder holder(study.path);
        ASSERT_EQ(holder.opened, "held");
        holder.crash();
    }
    ASSERT_TRUE(QFileInfo::exists(lockFile)) << "a crash cleans nothing up";
    EXPECT_FALSE(studyLockHolder(study.path).has_value());
    OpenStudyDatabase(here, study.path);
    EXPECT_FALSE(here.dbMain.isReadOnly());
    here.dbMain.execute(QStringLiteral("DELETE FROM UserComments"));
    StudyHolder after(study.path);
    EXPECT_EQ(after.opened, "read-only");
}

// The study is the file, whatever name opens it: a copy that opens it through a symbolic link, a hard link or a
// second path while another holds it opens it read-only, naming the holder, and the other way round. Before, each
// name had a lock of its own and both copies wrote.
TEST(StudyLock, EveryNameOfTheStudyIsTheSameStudy)
{
    Study study;
    const QString dir = study.dir->path();
    ASSERT_TRUE(QDir(dir).mkdir("sub"));
    ASSERT_TRUE(QFile::link(dir, QDir(dir).filePath("linked")));
    const QString soft = QDir(dir).filePath("sub/soft.mdb"), hard = QDir(dir).filePath("hard.mdb");
    ASSERT_TRUE(QFile::link(study.path, soft));
    ASSERT_EQ(::link(QFile::encodeName(study.path).constData(), QFile::encodeName(hard).constData()), 0);
    const QString second = QDir(dir).filePath("linked/study.mdb");
    for (const QString &name : {soft, hard, second}) {
        SCOPED_TRACE(name.toStdString());
        {
            StudyHolder holder(study.path);
            ASSERT_EQ(holder.opened, "held");
            StudyDbState here;
            OpenStudyDatabase(here, name);
            EXPECT_TRUE(here.dbMain.isReadOnly());
            EXPECT_TRUE(here.readOnlyNotice.contains(
                name == hard ? QStringLiteral("another program")
                             : QStringLiteral("study_holder (process %1 ").arg(holder.pid())))
                << here.readOnlyNotice.toStdString();
        }
        StudyDbState here;
        OpenStudyDatabase(here, name);
        EXPECT_FALSE(here.dbMain.isReadOnly());
        EXPECT_EQ(StudyHolder(study.path).opened, "read-only");
        EXPECT_EQ(StudyHolder(name).opened, "read-only");
    }
}

// A lock file left without a holder does not keep the study read-only: it is taken over at opening, and File >
// New replaces the study only when nobody holds it. A lock from another host keeps the study read-only, and the
// notice says what to do when that program is gone.
TEST(StudyLock, ALockFileWithoutAHolderIsTakenOverAndOneFromAnotherHostIsExplained)
{
    for (const QByteArray &left : {QByteArray(), QByteArray("garbage"), QByteArray("0\n\n\n")}) {
        Study study;
        QFile lock(studyLockPath(study.path));
        ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
        lock.write(left);
        lock.close();
        StudyDbState here;
        OpenStudyDatabase(here, study.path);
        EXPECT_FALSE(here.dbMain.isReadOnly()) << left.toStdString();
        EXPECT_TRUE(here.readOnlyNotice.isEmpty()) << here.readOnlyNotice.toStdString();
        EXPECT_EQ(StudyHolder(study.path).opened, "read-only");
    }
    Study study;
    QFile lock(studyLockPath(study.path));
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.write("4242\nvorn\nlab-elsewhere\n");
    lock.close();
    StudyDbState here;
    OpenStudyDatabase(here, study.path);
    EXPECT_TRUE(here.dbMain.isReadOnly());
    const QString notice = here.readOnlyNotice;
    EXPECT_TRUE(notice.contains("vorn (process 4242 on host lab-elsewhere")) << notice.toStdString();
    EXPECT_TRUE(notice.contains(QStringLiteral("If that program no longer runs on host lab-elsewhere (it ended, or "
                                               "that computer was switched off), delete the lock file %1 and open "
                                               "the study again.")
                                    .arg(QDir::toNativeSeparators(lock.fileName()))))
        << notice.toStdString();
}

// A study whose file or folder cannot be written says so as it opens, naming the file and the cause, and a change
// is refused with the same reason instead of the engine's bare "read-only". A name too long for a lock file beside
// it still locks the study: a second program opens it read-only.
TEST(StudyLock, AReadOnlyStudySaysWhyAtOpeningAndAStudyWithoutALockFileIsStillLocked)
{
    struct Case {
        const char *what;
        bool folder;
        const char *cause;
    };
    for (const Case &c : {Case{"file", false, "the file %1 cannot be written (Permission denied)"},
                          Case{"folder", true, "the folder %1 cannot be written (Permission denied)"}}) {
        SCOPED_TRACE(c.what);
        Study study;
        const QString file = QDir::toNativeSeparators(study.path);
        const QString target = c.folder ? study.dir->path() : study.path;
        const QFile::Permissions was = QFile::permissions(target);
        ASSERT_TRUE(QFile::setPermissions(target, c.folder ? QFile::ReadOwner | QFile::ExeOwner : QFile::ReadOwner));
        {
            vorntest::NoFilePrivileges asUser;
            StudyDbState here;
            OpenStudyDatabase(here, study.path);
            EXPECT_TRUE(here.dbMain.isReadOnly());
            const QString cause = QString::fromLatin1(c.cause).arg(QDir::toNativeSeparators(c.folder ? study.dir->path()
                                                                                                     : study.path));
            EXPECT_TRUE(here.readOnlyNotice.startsWith(
                QStringLiteral("The study database %1 is opened read-only: %2").arg(file, cause)))
                << here.readOnlyNotice.toStdString();
            try {
                here.dbMain.execute(QStringLiteral("DELETE FROM UserComments"));
                ADD_FAILURE() << "the change was not refused";
            } catch (const vb::VbError &e) {
                EXPECT_TRUE(e.description().contains(file) && e.description().contains(cause))
                    << e.description().toStdString();
            }
        }
        QFile::setPermissions(target, was);
    }

    Study study;
    const QString longName = QDir(study.dir->path()).filePath(QString(251, 'n') + ".mdb");
    ASSERT_TRUE(QFile::rename(study.path, longName));
    StudyDbState here;
    OpenStudyDatabase(here, longName);
    EXPECT_FALSE(here.dbMain.isReadOnly());
    EXPECT_EQ(StudyHolder(longName).opened, "read-only");
}
