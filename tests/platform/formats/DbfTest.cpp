// dBase specifics: the folder as database, field names of ten characters, widths and code pages.
#include "FormatsTestSupport.h"
#include "TestDirs.h"
#include <QDir>
#include <gtest/gtest.h>

using namespace formatstest;
using namespace vorn::formats;

TEST(Dbf, FolderTablesNamesWidthsAndLanguageByte)
{
    auto dir = vorntest::makeTempDir();
    const VArray rows = table({{Variant("Description"), Variant("DescriptionLong"), Variant("Rate")},
                               {Variant("abc"), Variant("x"), Variant(0.00012)},
                               {Variant("abcdefgh"), Variant("y"), Variant(12.5)}});
    writeTable(Kind::Dbf, dir->path(), "Results", rows);
    auto db = makeDriver(Kind::Dbf)->open(dir->path());
    EXPECT_EQ(db->tables(), QStringList{QStringLiteral("Results.dbf")});
    EXPECT_TRUE(db->hasTable("RESULTS.DBF"));
    const std::vector<FieldDef> f = db->fields("results");
    ASSERT_EQ(f.size(), 3u);
    EXPECT_EQ(f[0].name, QStringLiteral("Descriptio"));
    EXPECT_EQ(f[1].name, QStringLiteral("Descripti1"));   // shortened names stay unique
    EXPECT_EQ(f[0].width, 8);
    EXPECT_EQ(f[2].type, FieldType::Double);
    EXPECT_EQ(f[2].decimals, 5);
    const QByteArray bytes = fileBytes(QDir(dir->path()).filePath("Results.dbf"));
    EXPECT_EQ(uchar(bytes[29]), 0x03);   // Windows ANSI code page
    EXPECT_DOUBLE_EQ(db->readTable("Results.dbf")(1, 2).toDouble(), 0.00012);
}

TEST(Dbf, AnEmptyTableTakesUtf8WhenItsFirstRowsNeedIt)
{
    auto dir = vorntest::makeTempDir();
    writeTable(Kind::Dbf, dir->path(), "p.dbf", table({{Variant("Place")}, {Variant("Łódź")}}));
    EXPECT_EQ(fileBytes(QDir(dir->path()).filePath("p.cpg")), QByteArray("UTF-8"));
    EXPECT_EQ(readTable(Kind::Dbf, dir->path(), "p.dbf")(1, 0).toString(), QStringLiteral("Łódź"));
    // A table that already holds Windows-1252 records refuses such a text instead of mangling it.
    writeTable(Kind::Dbf, dir->path(), "q.dbf", table({{Variant("Place")}, {Variant("Zoë")}}));
    auto db = makeDriver(Kind::Dbf)->open(dir->path(), OpenMode::ReadWrite);
    EXPECT_EQ(errorNumber([&] { db->appendRows("q.dbf", table({{Variant("Łó")}})); }), err::ConversionError);
}
