// Safe saving: a write that fails at any point leaves the old file and its folder exactly as they were.
#include "TestDirs.h"
#include "platform/files/SafeSave.h"
#include "platform/value/VbError.h"
#include <QDir>
#include <QFile>
#include <csignal>
#include <fcntl.h>
#include "FileSizeLimit.h"
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using vb::SafeReplace;
using vb::SafeSave;

using vorntest::FileSizeLimit;

namespace {

QString entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name).join(',');
}

QByteArray bytesOf(const QString &path)
{
    return vorntest::readFileBytes(path);
}

// What a library does: opens the name it is given and writes to it, perhaps failing half-way.
bool libraryWrites(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    const bool ok = f.write(bytes) == bytes.size() && f.flush();
    f.close();
    return ok;
}

// Folders no file can be made in, for root too.
const char *const kUnwritable = "/proc/vorn-no-such-folder/f.txt";

} // namespace

TEST(SafeSave, ReplacesTheWholeFileOrLeavesItAsItWas)
{
    auto dir = vorntest::makeTempDir();
    const QString path = dir->filePath("f.txt");
    ASSERT_TRUE(SafeSave::writeFile(path, "old"));
    ASSERT_TRUE(SafeSave::writeFile(path, "new content"));
    EXPECT_EQ(bytesOf(path), "new content");

    { // never committed
        SafeSave s(path);
        s.write("half");
    }
    EXPECT_EQ(bytesOf(path), "new content");

    { // a write error (the disk full, a quota): commit refuses and says why
        const QByteArray big(256 * 1024, 'x');
        FileSizeLimit limit(4096);
        SafeSave s(path);
        s.write(big);
        EXPECT_FALSE(s.commit());
        EXPECT_FALSE(s.errorString().isEmpty());
    }
    EXPECT_EQ(bytesOf(path), "new content");
    EXPECT_EQ(entries(dir->path()), "f.txt") << "no temporary file left behind";

    // A folder that is missing, or one where no file can be made: false, a reason, nothing made.
    for (const QString &bad : {dir->filePath("missing/f.txt"), QString::fromLatin1(kUnwritable)}) {
        QString why;
        EXPECT_FALSE(SafeSave::writeFile(bad, "x", &why)) << bad.toStdString();
        EXPECT_FALSE(why.isEmpty());
        EXPECT_FALSE(QFile::exists(bad));
    }
    // A folder where the file should be is not replaced.
    ASSERT_TRUE(QDir(dir->path()).mkdir("sub"));
    EXPECT_FALSE(SafeSave::writeFile(dir->filePath("sub"), "x"));
    EXPECT_TRUE(QFileInfo(dir->filePath("sub")).isDir());
}

TEST(SafeReplace, TheLibraryWritesBesideAndTheNewFileIsRenamedOver)
{
    auto dir = vorntest::makeTempDir();
    const QString target = dir->filePath("t.mdb");
    ASSERT_TRUE(vorntest::writeTextFile(target, "old"));
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);

    { // a good write
        SafeReplace r(target);
        ASSERT_TRUE(r.isReady());
        EXPECT_NE(r.writePath(), target);
        EXPECT_EQ(QFileInfo(r.writePath()).fileName(), "t.mdb");
        ASSERT_TRUE(libraryWrites(r.writePath(), "new"));
        EXPECT_EQ(bytesOf(target), "old") << "the old file is untouched until commit";
        EXPECT_TRUE(r.commit()) << r.errorString().toStdString();
    }
    EXPECT_EQ(bytesOf(target), "new");
    EXPECT_EQ(int(QFile::permissions(target) & 0x7077), int(QFile::ReadOwner | QFile::WriteOwner))
        << "the old file's permissions";
    EXPECT_EQ(entries(dir->path()), "t.mdb");

    { // the library fails half-way (a write error), or the caller gives up: no commit
        const QByteArray big(256 * 1024, 'y');
        SafeReplace r(target);
        ASSERT_TRUE(r.isReady());
        {
            FileSizeLimit limit(4096);
            EXPECT_FALSE(libraryWrites(r.writePath(), big));
        }
    }
    EXPECT_EQ(bytesOf(target), "new");
    EXPECT_EQ(entries(dir->path()), "t.mdb");

    { // nothing written: commit refuses
        SafeReplace r(target);
        EXPECT_FALSE(r.commit());
        EXPECT_FALSE(r.errorString().isEmpty());
    }
    EXPECT_EQ(bytesOf(target), "new");
    EXPECT_EQ(entries(dir->path()), "t.mdb");

    // No scratch folder can be made: not ready, nothing changed.
    SafeReplace nowhere(QString::fromLatin1(kUnwritable));
    EXPECT_FALSE(nowhere.isReady());
    EXPECT_FALSE(nowhere.errorString().isEmpty());
    EXPECT_FALSE(nowhere.commit());
}

TEST(SafeReplace, CompanionFilesMoveWithTheTableAndComeBackOnFailure)
{
    struct Case {
        const char *name;
        QByteArray newCpg;    // empty: the new version has no code-page file
        const char *expected; // folder afterwards
        QByteArray cpgAfter;
    };
    const Case cases[] = {
        {"new code page replaces the old", "UTF-8", "t.cpg,t.dbf", "UTF-8"},
        {"old code page the new table lacks goes", "", "t.dbf", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto dir = vorntest::makeTempDir();
        const QString dbf = dir->filePath("t.dbf"), cpg = dir->filePath("t.cpg");
        ASSERT_TRUE(vorntest::writeTextFile(dbf, "old table"));
        ASSERT_TRUE(vorntest::writeTextFile(cpg, "1252"));
        SafeReplace r(dbf);
        r.addCompanion("t.cpg");
        r.addCompanion("t.CPG");
        ASSERT_TRUE(libraryWrites(r.writePath(), "new table"));
        if (!c.newCpg.isEmpty()) {
            ASSERT_TRUE(libraryWrites(QFileInfo(r.writePath()).dir().filePath("t.cpg"), c.newCpg));
        }
        ASSERT_TRUE(r.commit()) << r.errorString().toStdString();
        EXPECT_EQ(entries(dir->path()), c.expected);
        EXPECT_EQ(bytesOf(dbf), "new table");
        if (!c.cpgAfter.isEmpty()) {
            EXPECT_EQ(bytesOf(cpg), c.cpgAfter);
        }
    }

    // The table's name is taken by a folder holding a file: the rename over it fails after the companion was
    // placed, and the old companion comes back.
    auto dir = vorntest::makeTempDir();
    const QString dbf = dir->filePath("t.dbf"), cpg = dir->filePath("t.cpg");
    ASSERT_TRUE(QDir(dir->path()).mkpath("t.dbf"));
    ASSERT_TRUE(vorntest::writeTextFile(QDir(dbf).filePath("inside"), "keep"));
    ASSERT_TRUE(vorntest::writeTextFile(cpg, "1252"));
    SafeReplace r(dbf);
    r.addCompanion("t.cpg");
    ASSERT_TRUE(libraryWrites(r.writePath(), "new table"));
    ASSERT_TRUE(libraryWrites(QFileInfo(r.writePath()).dir().filePath("t.cpg"), "UTF-8"));
    EXPECT_FALSE(r.commit());
    EXPECT_FALSE(r.errorString().isEmpty());
    EXPECT_EQ(entries(dir->path()), "t.cpg,t.dbf");
    EXPECT_EQ(bytesOf(cpg), "1252");
    EXPECT_EQ(bytesOf(QDir(dbf).filePath("inside")), "keep");
}

// A save killed half-way (SIGKILL in a child process) leaves the old file under its name and a scratch folder
// that the next save in the folder removes; a scratch folder whose save is still running is kept.
TEST(SafeReplace, AKilledSaveLeavesTheOldFileAndItsLeftoversGoAtTheNextSave)
{
    auto dir = vorntest::makeTempDir();
    const QString target = dir->filePath("r.dbf");
    ASSERT_TRUE(vorntest::writeTextFile(target, "old table"));

    const pid_t killed = fork();
    ASSERT_GE(killed, 0);
    if (killed == 0) {
        SafeReplace r(target);
        QFile f(r.writePath());
        if (f.open(QIODevice::WriteOnly)) {
            f.write("half a new ta");
            f.flush();
        }
        raise(SIGKILL);
        _exit(1);
    }
    int status = 0;
    waitpid(killed, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(bytesOf(target), "old table");
    EXPECT_EQ(QDir(dir->path()).entryList({".vornsave-*"}, QDir::AllEntries | QDir::Hidden).size(), 2)
        << "the killed save's folder and its lock";

    // A save that is still running in another process keeps its folder.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t running = fork();
    ASSERT_GE(running, 0);
    if (running == 0) {
        SafeReplace r(dir->filePath("other.dbf"));
        const char ok = r.isReady() ? 'y' : 'n';
        (void)!write(ready[1], &ok, 1);
        pause();
        _exit(0);
    }
    char ok = 0;
    ASSERT_EQ(read(ready[0], &ok, 1), 1);
    ASSERT_EQ(ok, 'y');
    const QString old = dir->filePath(".r.dbf.vornold"), lost = dir->filePath(".gone.xls.vornold1");
    ASSERT_TRUE(vorntest::writeTextFile(old, "older table"));
    ASSERT_TRUE(vorntest::writeTextFile(lost, "the only copy"));
    {
        SafeReplace r(target);
        ASSERT_TRUE(libraryWrites(r.writePath(), "new table"));
        ASSERT_TRUE(r.commit()) << r.errorString().toStdString();
    }
    EXPECT_EQ(bytesOf(target), "new table");
    EXPECT_EQ(bytesOf(dir->filePath("gone.xls")), "the only copy") << "a file found only aside is brought back";
    EXPECT_EQ(QDir(dir->path()).entryList({".vornsave-*"}, QDir::AllEntries | QDir::Hidden).size(), 2)
        << "the running save's folder and lock stay";
    kill(running, SIGKILL);
    waitpid(running, &status, 0);
    close(ready[0]);
    close(ready[1]);

    // At start the same sweep removes what the dead save left.
    SafeReplace::removeLeftovers(dir->path());
    EXPECT_EQ(entries(dir->path()), "gone.xls,r.dbf");
}

namespace {

// Both whole-file roads: SafeSave, and SafeReplace with a library writing the new file.
bool saveWhole(const QString &path, const QByteArray &bytes, QString *why)
{
    return SafeSave::writeFile(path, bytes, why);
}

bool saveByLibrary(const QString &path, const QByteArray &bytes, QString *why)
{
    SafeReplace r(path);
    const bool ok = r.isReady() && libraryWrites(r.writePath(), bytes) && r.commit();
    *why = r.errorString();
    return ok;
}

using SaveRoad = bool (*)(const QString &, const QByteArray &, QString *);
const std::pair<const char *, SaveRoad> kRoads[] = {{"SafeSave", &saveWhole}, {"SafeReplace", &saveByLibrary}};

// A read lock on byte 128 of a "-shm" file, as each SQLite connection holds one on its log's index while it is
// open; taken by a child process, as another program would.
class HeldIndex
{
public:
    explicit HeldIndex(const QString &shm)
    {
        int ready[2];
        if (pipe(ready) != 0)
            return;
        m_child = fork();
        if (m_child == 0) {
            const int fd = ::open(QFile::encodeName(shm).constData(), O_RDWR);
            struct flock fl {
            };
            fl.l_type = F_RDLCK;
            fl.l_whence = SEEK_SET;
            fl.l_start = 128;
            fl.l_len = 1;
            const char ok = fd >= 0 && fcntl(fd, F_SETLK, &fl) == 0 ? 'y' : 'n';
            (void)!write(ready[1], &ok, 1);
            pause();
            _exit(0);
        }
        char ok = 0;
        m_held = read(ready[0], &ok, 1) == 1 && ok == 'y';
        close(ready[0]);
        close(ready[1]);
    }
    ~HeldIndex()
    {
        if (m_child > 0) {
            kill(m_child, SIGKILL);
            waitpid(m_child, nullptr, 0);
        }
    }
    bool held() const { return m_held; }

private:
    pid_t m_child = -1;
    bool m_held = false;
};

} // namespace

// A protected file (the open study) is refused by every save, by whatever name it is reached, and the refusal
// names the file as it was given; once it is released it is written again.
TEST(ProtectedFile, NoSaveReplacesItByAnyName)
{
    auto dir = vorntest::makeTempDir();
    const QString study = dir->filePath("study.mdb");
    ASSERT_TRUE(vorntest::writeTextFile(study, "the study"));
    ASSERT_TRUE(QDir(dir->path()).mkdir("sub"));
    const QString hard = dir->filePath("sub/hard.mdb"), soft = dir->filePath("sub/soft.mdb");
    ASSERT_EQ(::link(QFile::encodeName(study).constData(), QFile::encodeName(hard).constData()), 0);
    ASSERT_TRUE(QFile::link(study, soft));
    const QString names[] = {study, dir->filePath("sub/../study.mdb"), hard, soft};

    auto protection = std::make_unique<vb::ProtectedFile>(study, "the open study database");
    for (const auto &[roadName, road] : kRoads)
        for (const QString &name : names) {
            SCOPED_TRACE(std::string(roadName) + " " + name.toStdString());
            QString why;
            EXPECT_FALSE(road(name, "a grid", &why));
            EXPECT_TRUE(why.contains(QDir::toNativeSeparators(QFileInfo(name).absoluteFilePath())))
                << why.toStdString();
            EXPECT_TRUE(why.contains("the open study database")) << why.toStdString();
            EXPECT_EQ(bytesOf(study), "the study");
            EXPECT_TRUE(QFileInfo(soft).isSymLink());
        }
    SafeReplace refused(hard);
    EXPECT_FALSE(refused.isReady());
    EXPECT_EQ(refused.failure().number(), vb::kWriteRefused);
    EXPECT_EQ(entries(dir->path()), "study.mdb,sub") << "no scratch folder made";

    protection.reset();
    QString why;
    EXPECT_TRUE(saveWhole(study, "free again", &why)) << why.toStdString();
    EXPECT_EQ(bytesOf(study), "free again");
}

// A save through a symbolic link writes the file it points to (in another folder, through a chain of links, or a
// file not there yet) and leaves the link a link.
TEST(SafeSave, ASymbolicLinkIsWrittenThrough)
{
    for (const auto &[roadName, road] : kRoads) {
        SCOPED_TRACE(roadName);
        auto dir = vorntest::makeTempDir();
        ASSERT_TRUE(QDir(dir->path()).mkdir("real"));
        const QString real = dir->filePath("real/data.xls"), link = dir->filePath("data.xls"),
                      chain = dir->filePath("chain.xls"), dangling = dir->filePath("new.xls");
        ASSERT_TRUE(vorntest::writeTextFile(real, "old"));
        ASSERT_TRUE(QFile::link("real/data.xls", link)); // relative, as `ln -s` makes it
        ASSERT_TRUE(QFile::link(link, chain));
        ASSERT_TRUE(QFile::link(dir->filePath("real/new.xls"), dangling));
        QString why;
        ASSERT_TRUE(road(link, "through the link", &why)) << why.toStdString();
        EXPECT_TRUE(QFileInfo(link).isSymLink());
        EXPECT_EQ(bytesOf(real), "through the link");
        ASSERT_TRUE(road(chain, "through two", &why)) << why.toStdString();
        EXPECT_TRUE(QFileInfo(chain).isSymLink() && QFileInfo(link).isSymLink());
        EXPECT_EQ(bytesOf(real), "through two");
        ASSERT_TRUE(road(dangling, "made", &why)) << why.toStdString();
        EXPECT_TRUE(QFileInfo(dangling).isSymLink());
        EXPECT_EQ(bytesOf(dir->filePath("real/new.xls")), "made");
        EXPECT_EQ(entries(dir->path()), "chain.xls,data.xls,new.xls,real");
        EXPECT_EQ(entries(dir->filePath("real")), "data.xls,new.xls");
    }
}

// A database's side files: held by a connection, the file is refused (named); left by a crash, they go with the
// old file on a replace (and stay when it fails), and come along into the copy a library adds to.
TEST(SafeReplace, TheSideFilesOfADatabaseGoWithIt)
{
    for (const auto &[roadName, road] : kRoads) {
        SCOPED_TRACE(roadName);
        auto dir = vorntest::makeTempDir();
        const QString db = dir->filePath("t.mdb");
        ASSERT_TRUE(vorntest::writeTextFile(db, "old"));
        ASSERT_TRUE(vorntest::writeTextFile(db + "-wal", "old log"));
        ASSERT_TRUE(vorntest::writeTextFile(db + "-shm", QByteArray(32768, '\0')));
        QString why;
        {
            HeldIndex other(db + "-shm");
            ASSERT_TRUE(other.held());
            EXPECT_FALSE(road(db, "new", &why));
            EXPECT_TRUE(why.contains(QDir::toNativeSeparators(db)) && why.contains("open in another program"))
                << why.toStdString();
            EXPECT_EQ(bytesOf(db), "old");
            EXPECT_EQ(entries(dir->path()), "t.mdb,t.mdb-shm,t.mdb-wal");
        }
        ASSERT_TRUE(vorntest::writeTextFile(db + "-journal", "old journal"));
        ASSERT_TRUE(road(db, "new", &why)) << why.toStdString();
        EXPECT_EQ(bytesOf(db), "new");
        EXPECT_EQ(entries(dir->path()), "t.mdb") << "no log of the old file beside the new one";
    }

    auto dir = vorntest::makeTempDir();
    const QString db = dir->filePath("t.mdb");
    ASSERT_TRUE(vorntest::writeTextFile(db, "old"));
    ASSERT_TRUE(vorntest::writeTextFile(db + "-wal", "old log"));
    ASSERT_TRUE(vorntest::writeTextFile(db + "-shm", "index"));
    { // the copy a library adds to holds the log (the index is rebuilt from it)
        SafeReplace r(db);
        ASSERT_TRUE(r.copyExisting()) << r.errorString().toStdString();
        EXPECT_EQ(bytesOf(r.writePath() + "-wal"), "old log");
        EXPECT_FALSE(QFile::exists(r.writePath() + "-shm"));
    }
    // A replace that fails (the name taken by a folder holding a file) keeps the side files where they were.
    const QString taken = dir->filePath("f.mdb");
    ASSERT_TRUE(QDir(dir->path()).mkpath("f.mdb/inside"));
    ASSERT_TRUE(vorntest::writeTextFile(taken + "-wal", "its log"));
    {
        SafeReplace r(taken);
        ASSERT_TRUE(libraryWrites(r.writePath(), "new"));
        EXPECT_FALSE(r.commit());
    }
    EXPECT_EQ(bytesOf(taken + "-wal"), "its log");
    EXPECT_EQ(entries(dir->path()), "f.mdb,f.mdb-wal,t.mdb,t.mdb-shm,t.mdb-wal");
}

// While a SafeReplace runs, its scratch names map to the user's file; afterwards nothing is mapped.
TEST(SafeReplace, MessagesNameTheUsersFile)
{
    auto dir = vorntest::makeTempDir();
    const QString target = dir->filePath("grid.xls");
    QString scratch, folder;
    {
        SafeReplace r(target);
        scratch = r.writePath();
        folder = r.writeFolder();
        EXPECT_EQ(vb::userPath(scratch), target);
        EXPECT_EQ(vb::userPath(folder), dir->path());
        EXPECT_EQ(vb::userPath(QDir(folder).filePath("grid.cpg")), dir->filePath("grid.cpg"));
        EXPECT_EQ(vb::userPath(dir->filePath("other.xls")), dir->filePath("other.xls"));
    }
    EXPECT_EQ(vb::userPath(scratch), scratch);
}

// A folder that takes no new file (its disk full) is said so naming the file to be written and the system's
// reason. Before, the refusal named the folder alone.
TEST(SafeReplace, AFolderThatTakesNoNewFileNamesTheFileAndWhy)
{
    auto dir = vorntest::makeTempDir();
    const QString target = dir->filePath("dictionary.mdb");
    QString why;
    {
        vorntest::FileSizeLimit full(0);
        SafeReplace r(target);
        EXPECT_FALSE(r.isReady());
        why = r.errorString();
    }
    EXPECT_EQ(why, QStringLiteral("'%1' cannot be written: the folder '%2' cannot hold a new file (File too large).")
                       .arg(target, dir->path()));
    EXPECT_EQ(QDir(dir->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 0);
}
