// The database kind: quoted names, bound values, one transaction per append, engine error numbers.
#include "FormatsTestSupport.h"
#include "platform/formats/AccessDatabase.h"
#include <QtEndian>
#include <cmath>
#include "QtPrint.h"
#include "TestDirs.h"
#include "platform/db/Database.h"
#include "platform/value/Runtime.h"
#include <QDir>
#include <csignal>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/resource.h>

using namespace formatstest;
using namespace vorn::formats;

namespace {

void sql(const QString &path, const char *text)
{
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    char *e = nullptr;
    EXPECT_EQ(sqlite3_exec(db, text, nullptr, nullptr, &e), SQLITE_OK) << (e ? e : "");
    sqlite3_free(e);
    sqlite3_close(db);
}

} // namespace

TEST(Database, HostileNamesAreQuotedNotRun)
{
    auto dir = vorntest::makeTempDir();
    const QString path = QDir(dir->path()).filePath("x.mdb");
    const QString name = QStringLiteral("t\"; DROP TABLE victim; --");
    sql(path, "CREATE TABLE victim (a INTEGER)");
    writeTable(Kind::Database, path, name, table({{Variant("a\"]b"), Variant("c")}, {Variant(1), Variant("x")}}));
    auto db = makeDriver(Kind::Database)->open(path);
    EXPECT_TRUE(db->hasTable("victim"));
    const VArray got = db->readTable(name);
    EXPECT_EQ(got(0, 0).toString(), QStringLiteral("a\"]b"));
    EXPECT_EQ(got(1, 1).toString(), QStringLiteral("x"));
}

TEST(Database, DuplicateKeysRelationsAndRollback)
{
    auto dir = vorntest::makeTempDir();
    const QString path = QDir(dir->path()).filePath("s.mdb");
    sql(path, "CREATE TABLE parent (code TEXT PRIMARY KEY);"
              "CREATE TABLE child (code TEXT PRIMARY KEY, parent TEXT REFERENCES parent(code));"
              "INSERT INTO parent VALUES ('P');");
    auto db = makeDriver(Kind::Database)->open(path, OpenMode::ReadWrite);
    const VArray rows = table(
        {{Variant("a"), Variant("P")}, {Variant("a"), Variant("P")}, {Variant("b"), Variant("P")}});
    EXPECT_EQ(errorNumber([&] { db->appendRows("child", rows); }), err::DuplicateKey);
    EXPECT_EQ(readTable(Kind::Database, path, "child").ubound(1), 0); // nothing was kept
    AppendOptions skip;
    skip.skipDuplicateKeys = true;
    const AppendResult res = db->appendRows("child", rows, skip);
    EXPECT_EQ(res.written, 2);
    EXPECT_EQ(res.skippedDuplicates, 1);
    EXPECT_EQ(errorNumber([&] {
                  db->appendRows("child", table({{Variant("c"), Variant("P")}, {Variant("d"), Variant("nope")}}));
              }),
              err::RelatedRecordRequired);
    EXPECT_EQ(readTable(Kind::Database, path, "child").ubound(1), 2);
    EXPECT_EQ(errorNumber([&] { db->appendRows("nosuch", rows); }), err::TableNotFound);
}

TEST(Database, QueriesReadOnlyAndWidthsChecked)
{
    auto dir = vorntest::makeTempDir();
    const QString path = QDir(dir->path()).filePath("q.mdb");
    writeTable(Kind::Database, path, "_DctBDS",
               table({{Variant("BDSId"), Variant("Year")}, {Variant("S1"), Variant(int16_t(2020))}}));
    auto db = makeDriver(Kind::Database)->open(path, OpenMode::ReadWrite);
    EXPECT_EQ(db->readQuery("select * from _DctBDS").ubound(1), 1);
    EXPECT_EQ(errorNumber([&] { db->readQuery("delete from _DctBDS"); }), err::NotSupported);
    EXPECT_EQ(errorNumber([&] { db->readQuery("select 1; delete from _DctBDS"); }), err::NotSupported);
    EXPECT_EQ(db->readTable("_DctBDS").ubound(1), 1);
    // The inferred width (2) holds: a longer text is the engine's "field too small".
    EXPECT_EQ(errorNumber([&] {
                  db->appendRows("_dctbds", table({{Variant("S123"), Variant(2021)}}));
              }),
              err::FieldTooSmall);
    EXPECT_EQ(errorNumber([&] {
                  db->appendRows("_dctbds", table({{Variant("S2"), Variant("abc")}}));
              }),
              err::ConversionError);
    EXPECT_EQ(errorNumber([&] {
                  db->appendRows("_dctbds", table({{Variant("S2"), Variant(70000)}}));
              }),
              err::NumericOverflow);
    EXPECT_EQ(errorNumber([&] { makeDriver(Kind::Database)->open(QDir(dir->path()).filePath("none.mdb")); }),
              err::FileNotFound);
}

// The database kind reports what the db layer maps: a damaged file, a write error and a width check written by
// another program give the same numbers as the study database would.
TEST(Database, EngineNumbersAreTheDbLayers)
{
    auto dir = vorntest::makeTempDir();
    const QString path = QDir(dir->path()).filePath("e.mdb");
    writeTable(Kind::Database, path, "T", table({{Variant("Code")}, {Variant("a")}}));

    // Damaged behind a good header.
    QByteArray bytes = fileBytes(path);
    ASSERT_GT(bytes.size(), 1024);
    const QString damaged = QDir(dir->path()).filePath("damaged.mdb");
    {
        QByteArray bad = bytes;
        for (int i = 100; i < bad.size(); ++i)
            bad[i] = '\x7f';
        QFile f(damaged);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bad);
    }
    vorn::db::Database direct;
    const int engine = errorNumber([&] { direct.open(damaged); });
    EXPECT_TRUE(engine == err::CorruptDatabase || engine == err::NotADatabase) << engine;
    EXPECT_EQ(errorNumber([&] { readTable(Kind::Database, damaged, "T"); }), engine);

    // A width check without a name, as other programs write it, is still "field too small".
    sql(path, "CREATE TABLE other (c VARCHAR(2) CHECK (length(c) <= 2))");
    auto db = makeDriver(Kind::Database)->open(path, OpenMode::ReadWrite);
    EXPECT_EQ(errorNumber([&] { db->appendRows("other", table({{Variant("abc")}})); }), err::FieldTooSmall);

    // A file opened for reading is never written, and says so.
    auto ro = makeDriver(Kind::Database)->open(path, OpenMode::ReadOnly);
    EXPECT_EQ(errorNumber([&] { ro->appendRows("T", table({{Variant("b")}})); }), err::ReadOnly);
    EXPECT_EQ(errorNumber([&] { ro->createTable("U", {FieldDef{"x", FieldType::Long}}); }), err::ReadOnly);
}

// A write the disk refuses half-way (here the file-size limit, which binds root too): the engine's disk error,
// and nothing of the append is kept.
TEST(Database, AWriteErrorKeepsNothingOfTheAppend)
{
    auto dir = vorntest::makeTempDir();
    const QString path = QDir(dir->path()).filePath("full.mdb");
    const QString first(250, QLatin1Char('f'));
    writeTable(Kind::Database, path, "T",
               table({{Variant("Code"), Variant("Note")}, {Variant("a0000"), Variant(first)}}));
    std::vector<std::vector<Variant>> many{{Variant("Code"), Variant("Note")}};
    for (int i = 0; i < 2000; ++i)
        many.push_back({Variant(QStringLiteral("c%1").arg(i)), Variant(QString(200, QLatin1Char('n')))});
    const VArray rows = table(many);
    auto db = makeDriver(Kind::Database)->open(path, OpenMode::ReadWrite);
    int n = 0;
    {
        rlimit old{};
        getrlimit(RLIMIT_FSIZE, &old);
        auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit l = old;
        l.rlim_cur = rlim_t(fileBytes(path).size() + 16 * 1024);
        setrlimit(RLIMIT_FSIZE, &l);
        AppendOptions opt;
        opt.firstRow = 1;
        n = errorNumber([&] { db->appendRows("T", rows, opt); });
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldSignal);
    }
    EXPECT_TRUE(n == err::DiskFull || n == err::DiskError) << n;
    EXPECT_FALSE(db->errorString().isEmpty());
    db.reset();
    const VArray back = readTable(Kind::Database, path, "T");
    ASSERT_EQ(back.ubound(1), 1);
    EXPECT_EQ(back(1, 1).toString(), first);
}

// Opened to be created, the file is made by the first table: nothing is left when no table is made. An empty
// file is an empty database.
TEST(Database, TheFileIsMadeByTheFirstTable)
{
    auto dir = vorntest::makeTempDir();
    const QString path = QDir(dir->path()).filePath("new.mdb");
    {
        auto db = makeDriver(Kind::Database)->open(path, OpenMode::Create);
        EXPECT_TRUE(db->tables().isEmpty());
        EXPECT_EQ(errorNumber([&] { db->createTable("", {FieldDef{"x", FieldType::Long}}); }), err::InvalidName);
    }
    EXPECT_FALSE(QFile::exists(path));

    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_TRUE(makeDriver(Kind::Database)->open(path, OpenMode::ReadOnly)->tables().isEmpty());
    EXPECT_EQ(fileBytes(path), QByteArray());
    writeTable(Kind::Database, path, "T", table({{Variant("Code")}, {Variant("a")}}));
    EXPECT_EQ(readTable(Kind::Database, path, "T")(1, 0).toString(), QStringLiteral("a"));
}

// Tables another program wrote: untyped and BLOB columns keep their numbers, ISO dates are dates, binary data is
// a clear error.
TEST(Database, ValuesOfFilesFromElsewhere)
{
    auto dir = vorntest::makeTempDir();
    const QString path = QDir(dir->path()).filePath("foreign.mdb");
    sql(path, "CREATE TABLE f (a, b BLOB, d DATETIME, t TEXT);"
              "INSERT INTO f VALUES (1, 2.5, '2020-01-02', 'x');"
              "CREATE TABLE g (b BLOB); INSERT INTO g VALUES (x'00ff10');");
    const VArray got = readTable(Kind::Database, path, "f");
    EXPECT_EQ(got(1, 0).type(), vb::VarType::Long);
    EXPECT_EQ(got(1, 0).toDouble(), 1.0);
    EXPECT_EQ(got(1, 1).type(), vb::VarType::Double);
    EXPECT_EQ(got(1, 1).toDouble(), 2.5);
    EXPECT_EQ(got(1, 2).type(), vb::VarType::Date);
    EXPECT_EQ(vb::serialToDateTime(got(1, 2).toDouble()).date(), QDate(2020, 1, 2));
    EXPECT_EQ(got(1, 3).toString(), QStringLiteral("x"));
    EXPECT_EQ(errorNumber([&] { readTable(Kind::Database, path, "g"); }), err::ConversionError);
}

// No Access writer is at hand here, so the stored form of an Access date is checked directly: the double itself,
// before 1900 and in 9999 too, where libmdb's text form reads "1900-01-00 00:00:00".
TEST(AccessDates, TheStoredDoubleIsTheDate)
{
    auto stored = [](double d) {
        QByteArray b(8, '\0');
        qToLittleEndian<double>(d, b.data());
        return b;
    };
    for (const double serial : {-693593.0 + 365 * 1700, -1.25, 0.0, 36526.5, 2958465.75}) {
        SCOPED_TRACE(serial);
        const Variant v = accessDateValue(stored(serial));
        EXPECT_EQ(v.type(), vb::VarType::Date);
        EXPECT_EQ(v.toDouble(), serial);
    }
    EXPECT_TRUE(accessDateValue({}).isNull());
    for (const double bad : {-657435.0, 2958466.0, std::nan("")})
        EXPECT_EQ(errorNumber([&] { accessDateValue(stored(bad)); }), err::ConversionError);
}

// A source in write-ahead-log mode (as other programs leave SQLite files) is read without a "-wal" or "-shm" file
// left beside it, and stays byte for byte as it was.
TEST(Database, AWriteAheadLogSourceIsReadWithoutLeavingAnythingBesideIt)
{
    auto dir = vorntest::makeTempDir();
    const QString path = QDir(dir->path()).filePath("wal.mdb");
    writeTable(Kind::Database, path, "T", table({{Variant("Code")}, {Variant("a")}, {Variant("b")}}));
    sqlite3 *raw = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &raw), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(raw, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_close(raw), SQLITE_OK);
    const QByteArray before = fileBytes(path);
    ASSERT_EQ(before[18], 2);

    EXPECT_EQ(readTable(Kind::Database, path, "T").ubound(1), 2);
    EXPECT_EQ(makeDriver(Kind::Database)->open(path)->readQuery("select Code from T").ubound(1), 2);
    EXPECT_EQ(QDir(dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"wal.mdb"});
    EXPECT_EQ(fileBytes(path), before);
}
