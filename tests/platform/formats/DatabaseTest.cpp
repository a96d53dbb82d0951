// The database kind: quoted names, bound values, one transaction per append, engine error numbers.
#include "FormatsTestSupport.h"
#include "TestDirs.h"
#include <QDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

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
    const VArray rows = table({{Variant("a"), Variant("P")}, {Variant("a"), Variant("P")}, {Variant("b"), Variant("P")}});
    EXPECT_EQ(errorNumber([&] { db->appendRows("child", rows); }), err::DuplicateKey);
    EXPECT_EQ(readTable(Kind::Database, path, "child").ubound(1), 0);   // nothing was kept
    AppendOptions skip;
    skip.skipDuplicateKeys = true;
    const AppendResult res = db->appendRows("child", rows, skip);
    EXPECT_EQ(res.written, 2);
    EXPECT_EQ(res.skippedDuplicates, 1);
    EXPECT_EQ(errorNumber([&] { db->appendRows("child", table({{Variant("c"), Variant("P")}, {Variant("d"), Variant("nope")}})); }),
              err::RelatedRecordRequired);
    EXPECT_EQ(readTable(Kind::Database, path, "child").ubound(1), 2);
    EXPECT_EQ(errorNumber([&] { db->appendRows("nosuch", rows); }), err::TableNotFound);
}

TEST(Database, QueriesReadOnlyAndWidthsChecked)
{
    auto dir = vorntest::makeTempDir();
    const QString path = QDir(dir->path()).filePath("q.mdb");
    writeTable(Kind::Database, path, "_DctBDS", table({{Variant("BDSId"), Variant("Year")}, {Variant("S1"), Variant(int16_t(2020))}}));
    auto db = makeDriver(Kind::Database)->open(path, OpenMode::ReadWrite);
    EXPECT_EQ(db->readQuery("select * from _DctBDS").ubound(1), 1);
    EXPECT_EQ(errorNumber([&] { db->readQuery("delete from _DctBDS"); }), err::NotSupported);
    EXPECT_EQ(errorNumber([&] { db->readQuery("select 1; delete from _DctBDS"); }), err::NotSupported);
    EXPECT_EQ(db->readTable("_DctBDS").ubound(1), 1);
    // The inferred width (2) holds: a longer text is the engine's "field too small".
    EXPECT_EQ(errorNumber([&] { db->appendRows("_dctbds", table({{Variant("S123"), Variant(2021)}})); }), err::FieldTooSmall);
    EXPECT_EQ(errorNumber([&] { db->appendRows("_dctbds", table({{Variant("S2"), Variant("abc")}})); }), err::ConversionError);
    EXPECT_EQ(errorNumber([&] { db->appendRows("_dctbds", table({{Variant("S2"), Variant(70000)}})); }), err::NumericOverflow);
    EXPECT_EQ(errorNumber([&] { makeDriver(Kind::Database)->open(QDir(dir->path()).filePath("none.mdb")); }), err::FileNotFound);
}
