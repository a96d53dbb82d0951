// Worksheet files as databases: several named ranges in one file, whole sheets, long names, formulas.
#include "FormatsTestSupport.h"
#include "SourceScan.h"
#include "TestDirs.h"
#include "platform/formats/BiffFormat.h"
#include "platform/formats/Wk1Format.h"
#include "platform/formats/XlsFormat.h"
#include "platform/value/Runtime.h"
#include <QDir>
#include <QRegularExpression>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QtEndian>
#include <freexl.h>
#include <gtest/gtest.h>

using namespace formatstest;
using namespace vorn::formats;

namespace {

VArray dictionary(int n, int cols)
{
    std::vector<std::vector<Variant>> rows;
    std::vector<Variant> head;
    for (int c = 0; c < cols; ++c)
        head.push_back(Variant(QStringLiteral("Fld%1").arg(c)));
    rows.push_back(head);
    for (int r = 0; r < n; ++r) {
        std::vector<Variant> row;
        for (int c = 0; c < cols; ++c)
            row.push_back(c == 0 ? Variant(QStringLiteral("K%1").arg(r)) : Variant(r * 10 + c));
        rows.push_back(row);
    }
    return table(rows);
}

QByteArray rec(int op, const QByteArray &d)
{
    QByteArray o(4, '\0');
    qToLittleEndian<uint16_t>(uint16_t(op), o.data());
    qToLittleEndian<uint16_t>(uint16_t(d.size()), o.data() + 2);
    return o + d;
}
QByteArray le16(int v)
{
    QByteArray b(2, '\0');
    qToLittleEndian<uint16_t>(uint16_t(v), b.data());
    return b;
}
QByteArray wk1Label(int row, int col, const QByteArray &t)
{
    return rec(0x0F, QByteArray(1, char(0xFF)) + le16(col) + le16(row) + "'" + t + QByteArray(1, '\0'));
}
QByteArray wk1Number(int op, int row, int col, double v, const QByteArray &tail = {})
{
    QByteArray d = QByteArray(1, char(0xFF)) + le16(col) + le16(row);
    d.append(reinterpret_cast<const char *>(&v), 8);
    return rec(op, d + tail);
}

const char *kNames[] = {"_DctBDMGrps", "_DctBDMSGrps", "_DctBDMClstr", "_DctBDM", "_DctSqla", "_MapBDMSqla"};

} // namespace

TEST(Worksheets, SixTablesInOneFileEachFoundByItsName)
{
    for (Kind kind : {Kind::Wk1, Kind::Xls}) {
        auto dir = vorntest::makeTempDir();
        const QString path = QDir(dir->path()).filePath(kind == Kind::Wk1 ? "all.wk1" : "all.xls");
        for (int i = 0; i < 6; ++i)
            writeTable(kind, path, QString::fromLatin1(kNames[i]), dictionary(3 + i, 2 + i % 3));
        auto db = makeDriver(kind)->open(path);
        EXPECT_EQ(db->tables().size(), 7); // six ranges and the sheet as a whole
        for (int i = 0; i < 6; ++i) {
            SCOPED_TRACE(kNames[i]);
            const VArray want = dictionary(3 + i, 2 + i % 3);
            const VArray got = db->readTable(QString::fromLatin1(kNames[i]).toUpper());
            ASSERT_EQ(got.ubound(1), want.ubound(1));
            ASSERT_EQ(got.ubound(2), want.ubound(2));
            for (int r = 0; r <= want.ubound(1); ++r)
                for (int c = 0; c <= want.ubound(2); ++c)
                    EXPECT_TRUE(vb::cellEquals(got(r, c), want(r, c))) << r << "," << c;
        }
        if (kind == Kind::Xls) {
            const void *h = nullptr;
            ASSERT_EQ(freexl_open(QFile::encodeName(path).constData(), &h), FREEXL_OK);
            freexl_select_active_worksheet(h, 0);
            FreeXL_CellValue v;
            freexl_get_cell_value(h, 0, 0, &v);
            EXPECT_STREQ(v.value.text_value, "Fld0");
            freexl_close(h);
        }
    }
}

TEST(Worksheets, AppendGrowsTheRangeAndNamesAreTakenOnce)
{
    auto dir = vorntest::makeTempDir();
    const QString path = QDir(dir->path()).filePath("t.wk1");
    writeTable(Kind::Wk1, path, "PopulationByYear2024", dictionary(2, 3)); // longer than a Lotus name
    auto db = makeDriver(Kind::Wk1)->open(path, OpenMode::ReadWrite);
    EXPECT_TRUE(db->hasTable("PopulationByYear2024"));
    EXPECT_EQ(db->tables().first(), QStringLiteral("PopulationByYea"));
    db->appendRows("populationbyyear2024", table({{Variant("K9"), Variant(1), Variant(2)}}));
    const VArray got = readTable(Kind::Wk1, path, "PopulationByYear2024");
    ASSERT_EQ(got.ubound(1), 3);
    EXPECT_EQ(got(3, 0).toString(), QStringLiteral("K9"));
    EXPECT_EQ(errorNumber([&] { db->createTable("PopulationByYear2024", {FieldDef{QStringLiteral("A")}}); }),
              err::TableExists);
    // By field name: the columns land under their own headers.
    AppendOptions byName;
    byName.fieldNames = {QStringLiteral("Fld2"), QStringLiteral("Fld0")};
    db->appendRows("PopulationByYear2024", table({{Variant(99), Variant("K10")}}), byName);
    const VArray again = readTable(Kind::Wk1, path, "PopulationByYear2024");
    EXPECT_EQ(again(4, 0).toString(), QStringLiteral("K10"));
    EXPECT_TRUE(again(4, 1).isNull());
    EXPECT_EQ(again(4, 2).toDouble(), 99);
}

TEST(Worksheets, WholeSheetWithoutNamesAndFormulasKeepTheFileReadOnly)
{
    auto dir = vorntest::makeTempDir();
    const QString path = QDir(dir->path()).filePath("Sheet.wk1");
    // Data from B2, a formula with its cached number and one with a cached text (STRING record).
    QByteArray f = rec(0, le16(0x0406));
    f += wk1Label(1, 1, "Age") + wk1Label(1, 2, "Pop");
    f += wk1Number(0x0E, 2, 1, 0) + wk1Number(0x10, 2, 2, 1500, le16(0));
    f += wk1Number(0x0E, 3, 1, 5) + wk1Number(0x10, 3, 2, 0, le16(0));
    f += rec(0x33, QByteArray(1, char(0xFF)) + le16(2) + le16(3) + "n/a" + QByteArray(1, '\0'));
    f += rec(1, {});
    vorntest::writeTextFile(path, f);
    auto db = makeDriver(Kind::Wk1)->open(path, OpenMode::ReadWrite);
    ASSERT_EQ(db->tables(), QStringList{QStringLiteral("Sheet")});
    const VArray got = db->readTable("sheet");
    ASSERT_EQ(got.ubound(1), 2);
    EXPECT_EQ(got(0, 1).toString(), QStringLiteral("Pop"));
    EXPECT_EQ(got(1, 1).toDouble(), 1500);
    EXPECT_EQ(got(2, 1).toString(), QStringLiteral("n/a"));
    // Writing would turn the formulas into plain values: refused, file unchanged.
    EXPECT_EQ(errorNumber([&] { db->createTable("New", {FieldDef{QStringLiteral("A")}}); }), err::ReadOnly);
    EXPECT_EQ(fileBytes(path), f);
}

TEST(Worksheets, TheWorksheetLimitsAreKept)
{
    auto dir = vorntest::makeTempDir();
    const QString path = QDir(dir->path()).filePath("t.xls");
    std::vector<FieldDef> many(257, FieldDef{QStringLiteral("x")});
    for (int i = 0; i < 257; ++i)
        many[i].name = QStringLiteral("c%1").arg(i);
    auto db = makeDriver(Kind::Xls)->open(path, OpenMode::Create);
    EXPECT_EQ(errorNumber([&] { db->createTable("T", many); }), err::TooManyFields);
    EXPECT_FALSE(QFile::exists(path));
    // Names that Excel does not take are stored in a form it does, and still found by the caller's name.
    writeTable(Kind::Xls, path, "2024 results", dictionary(1, 2));
    auto again = makeDriver(Kind::Xls)->open(path);
    EXPECT_EQ(again->tables().first(), QStringLiteral("_2024_results"));
    EXPECT_EQ(again->readTable("2024 results").ubound(1), 1);
}

// Two cells far apart (A1 and IV16384) make a table of four million cells out of a file of a few hundred bytes:
// refused at once, before any table of blanks is built, as the same cells closer together are read.
TEST(Worksheets, CellsFarApartInASmallFileAreRefusedBeforeTheirBlanksAreBuilt)
{
    auto dir = vorntest::makeTempDir();
    auto wk1 = [&](const char *name, int lastRow, int lastCol) {
        QByteArray range("SPAN");
        range.append(QByteArray(12, '\0'));
        range += le16(0) + le16(0) + le16(lastCol) + le16(lastRow);
        const QString p = QDir(dir->path()).filePath(QString::fromLatin1(name));
        vorntest::writeTextFile(p, rec(0x00, le16(0x0406)) + rec(0x0B, range) + wk1Label(0, 0, "Age")
                                       + wk1Number(0x0E, lastRow, lastCol, 1.0) + rec(0x01, {}));
        return p;
    };
    auto xls = [&](const char *name, int lastRow, int lastCol) {
        Sheet sheet;
        sheet.name = QStringLiteral("far");
        sheet.set(0, 0, Variant("Age"));
        sheet.set(lastRow, lastCol, Variant(1.0));
        Workbook book;
        book.sheets.push_back(sheet);
        book.names.push_back({QStringLiteral("SPAN"), 0, {0, 0, lastRow, lastCol}});
        const QString p = QDir(dir->path()).filePath(QString::fromLatin1(name));
        vorntest::writeTextFile(p, writeBiff3(book));
        return p;
    };
    const struct {
        Kind kind;
        QString path;
        const char *why;
    } far[] = {{Kind::Wk1, wk1("far.wk1", 16383, 255), "its table spans 16384 rows by 256 columns, far more cells"},
               {Kind::Xls, xls("far.xls", 16383, 255), "a sheet claims 16384 rows by 256 columns"}};
    for (const auto &c : far) {
        SCOPED_TRACE(c.path.toStdString());
        ASSERT_LT(QFileInfo(c.path).size(), 1000);
        QElapsedTimer clock;
        clock.start();
        const auto read = [&] { makeDriver(c.kind)->open(c.path)->readTable(QStringLiteral("SPAN")); };
        EXPECT_EQ(errorNumber(read), err::ExternalFormat);
        EXPECT_LT(clock.elapsed(), 100);
        EXPECT_TRUE(errorText(read).contains(QLatin1String(c.why))) << errorText(read).toStdString();
    }
    // 256 rows by 256 columns is within what any file may make a reader build.
    for (const auto &[kind, p] :
         {std::pair(Kind::Wk1, wk1("near.wk1", 255, 255)), std::pair(Kind::Xls, xls("near.xls", 255, 255))}) {
        SCOPED_TRACE(p.toStdString());
        const VArray got = readTable(kind, p, "SPAN");
        EXPECT_EQ(std::pair(got.ubound(1), got.ubound(2)), std::pair(255, 255));
        EXPECT_EQ(got(255, 255).toDouble(), 1.0);
    }
}

// Rows typed just below a named range are not read and are named with the rows read; a blank row ends them, and
// the rows of another range below it are that range's.
TEST(Worksheets, RowsJustBelowARangeAreNamedWithTheRowsRead)
{
    auto dir = vorntest::makeTempDir();
    struct Case {
        const char *name;
        std::vector<NamedRange> ranges; // B1 first
        int lastFilledRow;              // rows 0 .. this filled in columns 0 and 1
        const char *note;               // what leftNote holds, or "" when nothing is left
    } cases[] = {
        {"one row below", {{"B1", 0, {0, 0, 2, 1}}}, 3, "1 row(s) just below the range B1 of"},
        {"three rows below", {{"B1", 0, {0, 0, 2, 1}}}, 5, "(sheet rows 4 to 6)"},
        {"the range holds them all", {{"B1", 0, {0, 0, 3, 1}}}, 3, ""},
        {"another range below", {{"B1", 0, {0, 0, 2, 1}}, {"B2", 0, {3, 0, 5, 1}}}, 5, ""},
        {"another range beside", {{"B1", 0, {0, 0, 2, 1}}, {"B2", 0, {3, 4, 5, 5}}}, 3, "1 row(s) just below"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Workbook book;
        book.sheets.resize(1);
        book.sheets[0].name = "Sheet1";
        for (int r = 0; r <= c.lastFilledRow; ++r)
            for (int col = 0; col < 2; ++col)
                book.sheets[0].set(r, col, r == 0 ? Variant(QStringLiteral("F%1").arg(col)) : Variant(double(r)));
        book.names = c.ranges;
        for (const auto &[ext, bytes] : {std::pair{"xls", writeXls(book)}, std::pair{"wk1", writeWk1(book)}}) {
            const QString file = QDir(dir->path()).filePath(QStringLiteral("book.") + ext);
            ASSERT_TRUE(vorntest::writeTextFile(file, bytes));
            auto db = makeDriver(QLatin1String(ext) == "xls" ? Kind::Xls : Kind::Wk1)->open(file, OpenMode::ReadOnly);
            const TableRows read = db->readRows("B1");
            EXPECT_EQ(read.rows.ubound(1), c.ranges[0].rect.row2) << ext;
            if (*c.note)
                EXPECT_TRUE(read.leftNote.contains(QLatin1String(c.note)))
                    << ext << ": " << read.leftNote.toStdString();
            else
                EXPECT_EQ(read.leftNote.toStdString(), "") << ext;
        }
    }
}

// Every import reads a table through readRows, which hands it the note of the rows left: outside the drivers no
// code reads a table without it, and each reader of rows passes the note on.
TEST(Worksheets, EveryTableAnImportReadsComesWithItsLeftRows)
{
    const QRegularExpression bare(QStringLiteral("(?:->|\\.)\\s*readTable\\s*\\("));
    const QRegularExpression rows(QStringLiteral("(?:->|\\.)\\s*readRows\\s*\\("));
    QStringList bareReaders, silent, readers;
    for (const auto &[rel, code] : vorntest::productSources(QStringLiteral(VORN_SOURCE_DIR))) {
        if (rel.startsWith(QLatin1String("platform/formats/")))
            continue;
        if (bare.match(code).hasMatch())
            bareReaders << rel;
        if (rows.match(code).hasMatch()) {
            readers << rel;
            if (!code.contains(QLatin1String(".leftNote")))
                silent << rel;
        }
    }
    EXPECT_TRUE(bareReaders.isEmpty()) << "read a table without its left rows: "
                                       << bareReaders.join(QStringLiteral(", ")).toStdString();
    EXPECT_TRUE(silent.isEmpty()) << "drop the left rows: " << silent.join(QStringLiteral(", ")).toStdString();
    // The scan sees the roads (the File > Import items' among them).
    EXPECT_TRUE(readers.contains(QStringLiteral("util/ImportToArr.cpp"))) << readers.join(", ").toStdString();
}

// The whole Excel 97 range: a table of 65,535 records of 12 fields with its field names (a compound file of some
// 20 MB, whose allocation table needs DIFAT sectors) is written and read back whole.
TEST(Xls, TheWholeBiff8RangeIsWrittenAndReadBack)
{
    Workbook book;
    Sheet sheet;
    for (int c = 0; c < 12; ++c)
        sheet.set(0, c, vb::Variant(QStringLiteral("F%1").arg(c + 1)));
    for (int r = 1; r <= 65535; ++r)
        for (int c = 0; c < 12; ++c)
            sheet.set(r, c, vb::Variant(r + c / 7.0));
    book.sheets.push_back(std::move(sheet));
    book.names.push_back({QStringLiteral("Big"), 0, {0, 0, 65535, 11}});
    const QByteArray bytes = writeXls(book);
    EXPECT_GT(bytes.size(), 7 * 1024 * 1024);
    auto dir = vorntest::makeTempDir();
    const QString path = QDir(dir->path()).filePath("big.xls");
    ASSERT_TRUE(vorntest::writeTextFile(path, bytes));
    const Workbook back = readXls(bytes, path, QString());
    ASSERT_EQ(back.sheets.size(), 1u);
    EXPECT_EQ(back.sheets[0].usedArea().row2, 65535);
    const vb::Variant *last = back.sheets[0].cell(65535, 11);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->toDouble(), 65535 + 11 / 7.0);
}
