// Every kind writes a table with our writer and reads it back with our reader and, where one exists, with an
// independent reader (FreeXL for XLS, shapelib for DBF, the sqlite3 library for databases).
#include "FormatsTestSupport.h"
#include "platform/formats/CfbfReader.h"
#include "TestDirs.h"
#include "platform/formats/TextCodec.h"
#include "platform/value/Runtime.h"
#include <QDir>
#include <cmath>
#include <freexl.h>
#include <gtest/gtest.h>
#include <shapefil.h>
#include <sqlite3.h>

using namespace formatstest;
using namespace vorn::formats;

namespace {

// One kind under test and where its table goes. For dBase the location is a folder and the table
// name is the file in it; for the other kinds the location is the file itself.
struct Target {
    Kind kind;
    const char *name;
    QString location(const QString &dir) const
    {
        switch (kind) {
        case Kind::Text: return QDir(dir).filePath(QStringLiteral("t.txt"));
        case Kind::Wk1: return QDir(dir).filePath(QStringLiteral("t.wk1"));
        case Kind::Xls: return QDir(dir).filePath(QStringLiteral("t.xls"));
        case Kind::Dbf: return dir;
        case Kind::Database: return QDir(dir).filePath(QStringLiteral("t.mdb"));
        }
        return {};
    }
    QString table() const { return kind == Kind::Dbf ? QStringLiteral("results.dbf") : QStringLiteral("Results"); }
};

// The names become part of the test names, so they must be unique and made of letters, digits or
// underscores.
const Target kTargets[] = {
    {Kind::Text, "text"}, {Kind::Wk1, "wk1"}, {Kind::Xls, "xls"}, {Kind::Dbf, "dbf"}, {Kind::Database, "database"}};

Variant d(double v)
{
    return Variant(v);
}
// Decodes the literal as UTF-8, so the accented and non-Latin texts below arrive as whole
// characters.
Variant s(const char *t)
{
    return Variant(QString::fromUtf8(t));
}

// Row 0 of rows holds the column names, as writeTable expects; the name labels failures.
struct Case {
    const char *name;
    VArray rows;
};

// The tables each kind must carry. A new one has to suit all kinds, and also expectedText, which
// predicts what the independent readers show.
std::vector<Case> cases()
{
    std::vector<Case> out;
    // The whole numbers reach the upper limits of 16 and 32 bits, 32767 and 2147483647, and stand
    // in the same columns as negative ones.
    out.push_back({"numbers", table({{s("Code"), s("Count"), s("Rate"), s("Big")},
                                     {Variant(int16_t(1)), Variant(120000), d(0.000012345), d(1234567890.5)},
                                     {Variant(int16_t(-7)), Variant(-5), d(-1.25), d(0)},
                                     {Variant(int16_t(32767)), Variant(2147483647), d(3.0), d(-98765.4321)}})});
    // Semicolons, quotes and a leading space would break a careless text writer. The accented
    // letters all exist in Windows-1252, which the dBase comparison relies on when it decodes
    // shapelib's bytes.
    out.push_back({"texts", table({{s("Code"), s("Name")},
                                   {s("A1"), s("Zoë; Ærø")},
                                   {s("B;2"), s("naïve café € 5")},
                                   {s("\"q\""), s("line with \"quotes\" inside")},
                                   {s(" lead"), s("Œuvre — dash")}})});
    // Empty, Null and a text of no characters stand among filled cells. The second data row is
    // filled only in its last column, so a reader that drops leading blanks would shift it.
    out.push_back({"empty cells", table({{s("Code"), s("Value"), s("Note")},
                                         {s("x"), d(1.5), Variant()},
                                         {Variant(), Variant::null(), s("only this")},
                                         {s("z"), d(2.5), s("")},
                                         {s("w"), Variant(), s("end")}})});
    {
        std::vector<std::vector<Variant>> wide;
        std::vector<Variant> head;
        for (int c = 0; c < 60; ++c)
            head.push_back(Variant(QStringLiteral("C%1").arg(c)));
        wide.push_back(head);
        for (int r = 0; r < 5; ++r) {
            std::vector<Variant> row;
            // Each value tells its place: row 2, column 3 holds 203 and row 2, column 4 holds
            // "r2c4", so a shifted or swapped cell cannot pass. Odd columns are numbers and even
            // ones texts.
            for (int c = 0; c < 60; ++c)
                row.push_back(c % 2 ? Variant(r * 100 + c) : Variant(QStringLiteral("r%1c%2").arg(r).arg(c)));
            wide.push_back(row);
        }
        out.push_back({"wide table", table(wide)});
    }
    // Serial 45000 is 2023-03-15 and 36526 is 2000-01-01. Both are whole days, since expectedText
    // compares XLS and dBase dates without a time.
    out.push_back({"dates and flags", table({{s("Day"), s("Flag")},
                                             {Variant::date(45000), Variant(true)},
                                             {Variant::date(36526), Variant(false)}})});
    return out;
}

// Flags are kept out, so that a Boolean read back where a number was written fails.
bool isNumber(const Variant &v)
{
    return v.isNumberType() && v.type() != vb::VarType::Boolean;
}

// Compares one written cell w with the cell r read back. The order of the checks matters: blanks
// come first because they have no type to compare, then the text kind, which loses all types, and
// then the typed values. A failed ASSERT leaves only this function, so the remaining cells are
// still compared.
void expectCell(Kind kind, const Variant &w, const Variant &r, const QString &where)
{
    SCOPED_TRACE(where.toStdString());
    if (vb::isBlank(w)) {
        EXPECT_TRUE(vb::isBlank(r)) << r.debugText().toStdString();
        return;
    }
    // A text file keeps no types, so numbers, dates and flags come back as strings in the form
    // CStr gives them.
    if (kind == Kind::Text) {
        ASSERT_TRUE(r.isString()) << r.debugText().toStdString();
        EXPECT_EQ(r.toString(), vb::CStr(w));
        return;
    }
    if (w.type() == vb::VarType::Boolean) {
        // Here a flag comes back as a number, -1 for True and 0 for False; the other typed kinds
        // must return a real Boolean.
        if (kind == Kind::Wk1)
            EXPECT_EQ(r.toDouble(), w.toBool() ? -1.0 : 0.0);
        else {
            ASSERT_EQ(r.type(), vb::VarType::Boolean) << r.debugText().toStdString();
            EXPECT_EQ(r.toBool(), w.toBool());
        }
        return;
    }
    if (w.type() == vb::VarType::Date) {
        // The type counts as well as the value: a plain number 45000 in place of the date is a
        // failure.
        ASSERT_EQ(r.type(), vb::VarType::Date) << r.debugText().toStdString();
        EXPECT_DOUBLE_EQ(r.toDateSerial(), w.toDateSerial());
        return;
    }
    if (isNumber(w)) {
        ASSERT_TRUE(isNumber(r)) << r.debugText().toStdString();
        // The tolerance is 1e-9 for values up to 1 in size and grows with larger ones: for
        // -98765.4321 it is about 0.0001.
        EXPECT_NEAR(r.toDouble(), w.toDouble(), 1e-9 * std::max(1.0, std::fabs(w.toDouble())));
        return;
    }
    ASSERT_TRUE(r.isString()) << r.debugText().toStdString();
    EXPECT_EQ(r.toString(), w.toString());
}

// Compares names and data alike, from index 0. The bounds are asserted first because the loop
// indexes r by the bounds of w.
void expectTable(Kind kind, const VArray &w, const VArray &r)
{
    ASSERT_EQ(r.rank(), 2);
    ASSERT_EQ(r.ubound(1), w.ubound(1));
    ASSERT_EQ(r.ubound(2), w.ubound(2));
    for (int row = 0; row <= w.ubound(1); ++row)
        for (int c = 0; c <= w.ubound(2); ++c)
            expectCell(kind, w(row, c), r(row, c), QStringLiteral("row %1 col %2").arg(row).arg(c));
}

// Independent readers: the cells as texts (numbers through %.10g), "" for blanks.
using TextGrid = std::vector<std::vector<std::string>>;

// Reads the first worksheet; its row 0 is the row of names, so the grid lines up with the written
// array.
TextGrid freexlGrid(const QString &path)
{
    TextGrid g;
    const void *h = nullptr;
    EXPECT_EQ(freexl_open(QFile::encodeName(path).constData(), &h), FREEXL_OK);
    unsigned int rows = 0;
    unsigned short cols = 0;
    // The dimensions and cells below are those of the selected sheet, so the selection has to come
    // first.
    freexl_select_active_worksheet(h, 0);
    freexl_worksheet_dimensions(h, &rows, &cols);
    for (unsigned r = 0; r < rows; ++r) {
        std::vector<std::string> line;
        for (unsigned c = 0; c < cols; ++c) {
            FreeXL_CellValue v;
            freexl_get_cell_value(h, r, c, &v);
            char buf[64];
            switch (v.type) {
            case FREEXL_CELL_INT:
                snprintf(buf, sizeof buf, "%d", v.value.int_value);
                line.push_back(buf);
                break;
            case FREEXL_CELL_DOUBLE:
                snprintf(buf, sizeof buf, "%.10g", v.value.double_value);
                line.push_back(buf);
                break;
            case FREEXL_CELL_NULL: line.push_back(""); break;
            // Dates come here as well as texts: FreeXL hands over a date as text such as
            // "2023-03-15". The string is copied, since the pointer must not be used after the
            // file is closed.
            default: line.push_back(v.value.text_value); break;
            }
        }
        g.push_back(line);
    }
    freexl_close(h);
    return g;
}

// A dBase file keeps its names in the header and not in a record, so they are put in front as row
// 0 to match the written array.
TextGrid shapelibGrid(const QString &path)
{
    TextGrid g;
    DBFHandle h = DBFOpen(QFile::encodeName(path).constData(), "rb");
    EXPECT_TRUE(h);
    if (!h)
        return g;
    std::vector<std::string> head;
    for (int f = 0; f < DBFGetFieldCount(h); ++f) {
        // Eleven bytes of field name and the ending zero.
        char name[12];
        DBFGetFieldInfo(h, f, name, nullptr, nullptr);
        head.push_back(name);
    }
    g.push_back(head);
    for (int r = 0; r < DBFGetRecordCount(h); ++r) {
        std::vector<std::string> line;
        for (int f = 0; f < DBFGetFieldCount(h); ++f) {
            // Blanks must be found before the value is read, because shapelib reads a blank number
            // as 0 and it would look like a written zero.
            if (DBFIsAttributeNULL(h, r, f)) {
                line.push_back("");
                continue;
            }
            char buf[64];
            // With no outputs asked for, the call serves only for the type it returns.
            switch (DBFGetFieldInfo(h, r >= 0 ? f : 0, nullptr, nullptr, nullptr)) {
            case FTDouble:
                snprintf(buf, sizeof buf, "%.10g", DBFReadDoubleAttribute(h, r, f));
                line.push_back(buf);
                break;
            case FTInteger:
                snprintf(buf, sizeof buf, "%d", DBFReadIntegerAttribute(h, r, f));
                line.push_back(buf);
                break;
            // Flags and dates are taken as stored, "T" or "20230315". shapelib reuses the buffer
            // it returns, so the text is copied at once.
            default: line.push_back(DBFReadStringAttribute(h, r, f)); break;
            }
        }
        g.push_back(line);
    }
    DBFClose(h);
    return g;
}

// Reads the names from the statement and the rows by stepping it. There is no ORDER BY, so the
// comparison counts on SQLite returning the rows in the order they were written.
TextGrid sqliteGrid(const QString &path, const QString &tableName)
{
    TextGrid g;
    sqlite3 *db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt *st = nullptr;
    const QByteArray sql = "SELECT * FROM \"" + tableName.toUtf8() + "\"";
    EXPECT_EQ(sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr), SQLITE_OK);
    std::vector<std::string> head;
    // The names are known once the statement is prepared, so they come out even for a table with
    // no rows.
    for (int i = 0; i < sqlite3_column_count(st); ++i)
        head.push_back(sqlite3_column_name(st, i));
    g.push_back(head);
    while (sqlite3_step(st) == SQLITE_ROW) {
        std::vector<std::string> line;
        for (int i = 0; i < sqlite3_column_count(st); ++i) {
            char buf[64];
            // SQLite types each value and not the column, so the type is asked for every cell, and
            // before reading, since a read may convert the value.
            switch (sqlite3_column_type(st, i)) {
            case SQLITE_NULL: line.push_back(""); break;
            case SQLITE_INTEGER:
                snprintf(buf, sizeof buf, "%lld", sqlite3_column_int64(st, i));
                line.push_back(buf);
                break;
            case SQLITE_FLOAT:
                snprintf(buf, sizeof buf, "%.10g", sqlite3_column_double(st, i));
                line.push_back(buf);
                break;
            default: line.push_back(reinterpret_cast<const char *>(sqlite3_column_text(st, i))); break;
            }
        }
        g.push_back(line);
    }
    // The statement goes first: sqlite3_close refuses to close a database that still has one open.
    sqlite3_finalize(st);
    sqlite3_close(db);
    return g;
}

// What an independent reader shows for a written cell, in the kind's own conventions.
std::string expectedText(Kind kind, const Variant &w, bool dbfUtf8 = false)
{
    Q_UNUSED(dbfUtf8);
    if (vb::isBlank(w))
        return "";
    char buf[64];
    if (w.type() == vb::VarType::Boolean) {
        if (kind == Kind::Xls)
            return w.toBool() ? "1" : "0";
        if (kind == Kind::Dbf)
            return w.toBool() ? "T" : "F";
        return w.toBool() ? "-1" : "0";
    }
    if (w.type() == vb::VarType::Date) {
        const QDateTime dt = vb::serialToDateTime(w.toDateSerial());
        if (kind == Kind::Xls)
            return dt.toString(QStringLiteral("yyyy-MM-dd")).toStdString();
        if (kind == Kind::Dbf)
            return dt.toString(QStringLiteral("yyyyMMdd")).toStdString();
        return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString();
    }
    if (isNumber(w)) {
        // The same format as in the grids, so both sides round alike. Ten digits just hold
        // 2147483647, which the readers may print as an integer; a whole number of eleven digits
        // would turn to exponent form here and no longer match.
        snprintf(buf, sizeof buf, "%.10g", w.toDouble());
        return buf;
    }
    return w.toString().toStdString();
}

// Holds no state; it only lets each test below run once for every Target.
class RoundTrip : public ::testing::TestWithParam<Target>
{
};

} // namespace

// Our own reader could share a mistake with our writer and hide it, so after that round trip the
// file is also compared with what another library sees in it.
TEST_P(RoundTrip, WritesAndReadsBackEveryCase)
{
    const Target t = GetParam();
    for (const Case &c : cases()) {
        SCOPED_TRACE(c.name);
        // Each case gets its own folder, because all cases of a kind use the same file and table
        // names.
        auto dir = vorntest::makeTempDir();
        const QString loc = t.location(dir->path());
        // Looks at the names as well as the data; cells that are not strings count as empty text.
        // Of the present cases only "texts" turns this false.
        bool ascii = true;
        for (int r = 0; r <= c.rows.ubound(1); ++r)
            for (int col = 0; col <= c.rows.ubound(2); ++col)
                for (QChar ch : c.rows(r, col).isString() ? c.rows(r, col).toString() : QString())
                    ascii = ascii && ch.unicode() < 0x80;
        if (t.kind == Kind::Wk1 && !ascii) {
            // A Lotus worksheet holds ASCII texts only (NamesInAnyScript).
            EXPECT_EQ(errorNumber([&] { writeTable(t.kind, loc, t.table(), c.rows); }), err::ConversionError);
            continue;
        }
        // Comparing the error text with an empty one makes a failure show the driver's own
        // message.
        ASSERT_EQ(errorText([&] { writeTable(t.kind, loc, t.table(), c.rows); }), QString());
        VArray back;
        ASSERT_EQ(errorText([&] { back = readTable(t.kind, loc, t.table()); }), QString());
        expectTable(t.kind, c.rows, back);

        // The independent reader sees the same cells.
        TextGrid g;
        if (t.kind == Kind::Xls)
            g = freexlGrid(loc);
        else if (t.kind == Kind::Dbf)
            g = shapelibGrid(QDir(loc).filePath(t.table()));
        else if (t.kind == Kind::Database)
            g = sqliteGrid(loc, t.table());
        else
            continue;
        // The sizes are asserted before the cells, which are indexed by the bounds of the written
        // array.
        ASSERT_EQ(int(g.size()), c.rows.ubound(1) + 1);
        for (int r = 0; r <= c.rows.ubound(1); ++r) {
            ASSERT_EQ(int(g[r].size()), c.rows.ubound(2) + 1);
            for (int col = 0; col <= c.rows.ubound(2); ++col) {
                const Variant &w = c.rows(r, col);
                std::string want = r == 0 ? w.toString().toStdString() : expectedText(t.kind, w);
                std::string got = g[r][col];
                if (t.kind == Kind::Dbf && r > 0 && w.isString()) {
                    // shapelib hands back the raw Windows-1252 bytes.
                    got = vorn::formats::decodeCp1252(QByteArray::fromStdString(got)).toStdString();
                    // shapelib strips the spaces around a text, so " lead" arrives as "lead" and
                    // the expected text is trimmed too. The leading space itself was checked by
                    // expectTable above.
                    want = w.toString().trimmed().toStdString();
                }
                if (t.kind == Kind::Dbf && r > 0 && w.type() == vb::VarType::Date) {
                    got = g[r][col];
                }
                EXPECT_EQ(got, want) << "row " << r << " col " << col;
            }
        }
    }
}

// Names in several scripts, written and read back in every kind: each comes back as written (an Excel file, then
// an Excel 97 one, also to FreeXL, and it takes a second table as any file VORN wrote does); a Lotus worksheet,
// written in IBM 437, refuses naming the text and the character that code page does not hold.
TEST_P(RoundTrip, NamesInAnyScript)
{
    const Target t = GetParam();
    auto dir = vorntest::makeTempDir();
    const QString loc = t.location(dir->path());
    // No single 8-bit code page holds all these names, so a kind that passes must store them in
    // some form of Unicode.
    const VArray rows = table({{s("Code"), s("Place")},
                               {s("PL"), s("Łódź, Kraków")},
                               {s("VN"), s("Hà Nội, Thừa Thiên Huế")},
                               {s("ET"), s("አዲስ አበባ")},
                               {s("GR"), s("Αθήνα")},
                               {s("CN"), s("北京市")},
                               {s("CH"), s("Zürich")}});
    // The error is kept and not asserted at once, since for a Lotus worksheet it is the expected
    // result.
    const QString error = errorText([&] { writeTable(t.kind, loc, t.table(), rows); });
    if (t.kind == Kind::Wk1) {
        // "Code", "Place" and "PL" are ASCII, so the first character that cannot be written is the
        // Ł of the first place; IBM 437 does hold the ó after it.
        EXPECT_TRUE(error.contains("'Łódź, Kraków'") && error.contains("holds 'Ł'") && error.contains("IBM 437"))
            << error.toStdString();
        return;
    }
    ASSERT_EQ(error, QString());
    expectTable(t.kind, rows, readTable(t.kind, loc, t.table()));
    if (t.kind != Kind::Xls)
        return;
    // An Excel 97 workbook lies inside a compound document, so the container is checked before
    // FreeXL reads the sheet.
    EXPECT_TRUE(isCompoundDocument(fileBytes(loc)));
    const TextGrid g = freexlGrid(loc);
    ASSERT_EQ(int(g.size()), rows.ubound(1) + 1);
    for (int r = 0; r <= rows.ubound(1); ++r)
        EXPECT_EQ(QString::fromStdString(g[r][1]), rows(r, 1).toString());
    // A second table in the same file, named in Greek, and the first one still there.
    const VArray more = table({{s("Όνομα")}, {s("Θεσσαλονίκη")}});
    // writeTable opens with OpenMode::Create again, on a file that now exists. That must add a
    // table and not start the file anew, which the last line proves by reading the first table
    // once more.
    ASSERT_EQ(errorText([&] { writeTable(t.kind, loc, "Πόλεις", more); }), QString());
    expectTable(t.kind, more, readTable(t.kind, loc, "Πόλεις"));
    expectTable(t.kind, rows, readTable(t.kind, loc, t.table()));
}

// Each kind's name ends the test name, as in AllKinds/RoundTrip.NamesInAnyScript/xls, so one kind
// can be run alone with a filter.
INSTANTIATE_TEST_SUITE_P(AllKinds, RoundTrip, ::testing::ValuesIn(kTargets),
                         [](const auto &info) { return std::string(info.param.name); });
