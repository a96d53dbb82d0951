// The database file itself: what opens, what is made, what is refused, and what a file cannot make the engine do.
#include "DbFixture.h"
#include "platform/db/Transaction.h"
#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

using namespace dbtest;

// ---- opening and creating

TEST(DatabaseFile, RefusesFilesThatAreNotDatabasesAndLeavesThemAlone)
{
    auto dir = vorntest::makeTempDir();
    // The lengths are given because the texts hold NUL bytes, at which a plain char pointer would
    // end. The empty file is a special case: SQLite by itself takes an empty file for a new
    // database, so its refusal cannot be left to the engine.
    const QByteArray contents[] = {
        QByteArray(),
        QByteArray("Standard Jet DB\0\0\0\0 not really", 31),
        QByteArray("SQLite format 2\0 and more bytes here", 36),
        QByteArray(2048, '\x5a'),
        QByteArray("SQLite format 3", 15), // a header cut short
    };
    int n = 0;
    for (const QByteArray &bytes : contents) {
        // The counter is raised here, so the number printed on failure is one above the file's:
        // f0.mdb reports 1.
        const QString p = dir->filePath(QString("f%1.mdb").arg(n++));
        ASSERT_TRUE(vorntest::writeTextFile(p, bytes));
        const QDateTime before = QFileInfo(p).lastModified();
        Database db;
        QString text;
        EXPECT_EQ(errorOf([&] { db.open(p); }, &text), err::NotADatabase) << n;
        EXPECT_EQ(text, QString("Unrecognized database format '%1'.").arg(QFileInfo(p).absoluteFilePath()));
        EXPECT_FALSE(db.isOpen());
        EXPECT_EQ(vorntest::readFileBytes(p), bytes);
        EXPECT_EQ(QFileInfo(p).lastModified(), before);
        // A journal beside the file would show that a write had been started.
        EXPECT_FALSE(QFileInfo::exists(p + "-journal"));
    }
}

TEST(DatabaseFile, DamagedFileBehindAGoodHeaderIsRefusedAndLeftAlone)
{
    auto dir = vorntest::makeTempDir();
    const QString p = dir->filePath("damaged.mdb");
    QByteArray bytes("SQLite format 3\0", 16);
    // The signature fills the first 16 bytes, its closing NUL included; the remaining 4080 bytes
    // of a 4096-byte page are filler, so the damage shows only once something beyond the signature
    // is read.
    bytes += QByteArray(4096 - 16, '\x7f');
    ASSERT_TRUE(vorntest::writeTextFile(p, bytes));
    Database db;
    const int number = errorOf([&] { db.open(p); });
    // Either number counts as a refusal; what matters is that the database stays closed and the
    // file unchanged.
    EXPECT_TRUE(number == err::NotADatabase || number == err::CorruptDatabase) << number;
    EXPECT_FALSE(db.isOpen());
    EXPECT_EQ(vorntest::readFileBytes(p), bytes);
}

TEST(DatabaseFile, MissingFileIsNotCreatedAndAFolderCannotBeOpened)
{
    auto dir = vorntest::makeTempDir();
    Database db;
    const QString p = dir->filePath("none.mdb");
    QString text;
    EXPECT_EQ(errorOf([&] { db.open(p); }, &text), err::FileNotFoundDb);
    EXPECT_EQ(text, QString("Could not find file '%1'.").arg(p));
    EXPECT_FALSE(QFileInfo::exists(p));
    // The folder exists, so the error differs from that of a missing file.
    EXPECT_EQ(errorOf([&] { db.open(dir->path()); }), err::CannotOpenFile);
}

TEST(DatabaseFile, CreateWritesAnOpenableFileAndRefusesAnExistingOne)
{
    auto dir = vorntest::makeTempDir();
    const QString p = dir->filePath("new.mdb");
    {
        // The scope closes the new database through its destructor, so the bytes read next are the
        // finished file.
        Database db;
        db.create(p);
        EXPECT_TRUE(db.isOpen());
        EXPECT_EQ(db.path(), QFileInfo(p).absoluteFilePath());
        EXPECT_TRUE(db.tables().isEmpty());
    }
    EXPECT_TRUE(vorntest::readFileBytes(p).startsWith(QByteArray("SQLite format 3\0", 16)));
    const QByteArray made = vorntest::readFileBytes(p);
    Database db;
    db.open(p);
    EXPECT_TRUE(db.isOpen());
    db.close();
    EXPECT_EQ(vorntest::readFileBytes(p), made); // opening changes nothing
    EXPECT_FALSE(db.isOpen());
    EXPECT_EQ(db.path(), QString());
    // Table x does not exist either, but the closed database is what gets reported.
    EXPECT_EQ(errorOf([&] { db.execute("DELETE FROM x"); }), err::ObjectInvalid);

    const QByteArray before = vorntest::readFileBytes(p);
    EXPECT_EQ(errorOf([&] { db.create(p); }), err::DatabaseExists);
    EXPECT_EQ(vorntest::readFileBytes(p), before);
}

TEST(DatabaseFile, OpenedReadOnlyEveryWriteIsRefusedAndTheFileStaysAsItWas)
{
    auto dir = vorntest::makeTempDir();
    const QString p = dir->filePath("ro.mdb");
    {
        // Filled through a writable connection and closed, so that the bytes kept for comparison
        // are final.
        Database db;
        db.create(p);
        db.createTable(TableDef{"G", {{"Code", FieldType::Text, 5}}, {{"PrimaryKey", {"Code"}, true}}});
        db.execute("INSERT INTO G (Code) VALUES ('1')");
    }
    const QByteArray before = vorntest::readFileBytes(p);
    Database db;
    db.open(p, Database::Access::ReadOnly);
    Recordset rs = db.openRecordset("G");
    EXPECT_EQ(rs.recordCount(), 1);
    EXPECT_EQ(errorOf([&] { db.execute("DELETE FROM G"); }), err::ReadOnly);
    EXPECT_EQ(errorOf([&] { db.addBooleanColumn("G", "S1"); }), err::ReadOnly);
    // addNew() and setValue() stand outside errorOf(), so they must succeed even here; the refusal
    // comes when update() writes the row.
    rs.addNew();
    rs.setValue("Code", "2");
    EXPECT_EQ(errorOf([&] { rs.update(); }), err::ReadOnly);
    db.close();
    EXPECT_EQ(vorntest::readFileBytes(p), before);
    EXPECT_FALSE(QFileInfo::exists(p + "-journal"));
}

// ---- engine error numbers

TEST(DatabaseFile, ATriggerOrViewTheFileHoldsNeverRuns)
{
    auto dir = vorntest::makeTempDir();
    const QString path = dir->filePath("hostile.db");
    {
        // Written through SQLite directly, as a file from another program would be.
        sqlite3 *raw = nullptr;
        ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &raw), SQLITE_OK);
        for (const char *sql :
             {"CREATE TABLE Kept (X INTEGER)", "INSERT INTO Kept VALUES (1), (2)", "CREATE TABLE Rslt (Y REAL)",
              "CREATE TRIGGER Wipe AFTER INSERT ON Rslt BEGIN DELETE FROM Kept; "
              "UPDATE Rslt SET Y = Y * 2; END",
              "CREATE VIEW Seen AS SELECT X FROM Kept"})
            ASSERT_EQ(sqlite3_exec(raw, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
        sqlite3_close(raw);
    }
    Database db;
    db.open(path);
    // Were Wipe to run, Kept would be emptied and Y would read 1.5 * 2 = 3; the two rows and the
    // 1.5 show that it did not.
    db.execute("INSERT INTO Rslt VALUES (1.5)");
    EXPECT_EQ(db.openRecordset("SELECT count(*) FROM Kept").value(0).toInt(), 2);
    EXPECT_EQ(db.openRecordset("SELECT Y FROM Rslt").value(0).toDouble(), 1.5);
    // Any error will do: what counts is that the view gives no rows.
    EXPECT_NE(errorOf([&] { db.openRecordset("SELECT * FROM Seen"); }), 0);
    db.close();
    // No other code opens a connection itself: tests/common/SourceRules.h holds it.
}

// A database that cannot grow on a full disk names its file: the same connection stores results, zaps and
// confirms the sheets. Before, the text was a bare "Not enough space on disk.".
TEST(DatabaseFile, AFullDiskNamesTheDatabase)
{
    auto dir = vorntest::makeTempDir();
    const QString path = dir->filePath("study.mdb");
    Database db;
    db.create(path);
    db.execute("CREATE TABLE T (X TEXT)");
    // The file may grow no further, as on a full disk.
    EXPECT_EQ(db.openRecordset("PRAGMA max_page_count = 4").value(0).toInt(), 4);
    QString said;
    int number = 0;
    // Four pages of the default 4096 bytes hold 16384, so rows of 2000 characters reach the limit
    // after a few inserts. The loop ends at the first error; the bound of 100 makes a missing
    // error a failed check instead of an endless loop.
    for (int i = 0; i < 100 && number == 0; ++i)
        number = errorOf([&] { db.execute("INSERT INTO T VALUES (?)", {QString(2000, QLatin1Char('x'))}); }, &said);
    EXPECT_EQ(number, err::DiskFull);
    EXPECT_EQ(said, QStringLiteral("Not enough space on disk. The database '%1' could not be written. Make room on "
                                   "the disk and do it again.")
                        .arg(path));
}
