// Every value comes back: a study's tables exported and read again in every kind, and names in any script.
#include "FileRoads.h"
#include "platform/db/Database.h"
#include "platform/db/Identifier.h"
#include "platform/db/Recordset.h"
#include "platform/formats/ExchangeDriver.h"
#include "platform/formats/ExchangeTypes.h"
#include "platform/grid/FlexGrid.h"
#include "platform/value/Runtime.h"
#include "reports/frmSummaryReport.h"
#include "util/ExportArr.h"
#include "util/ImportToArr.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cfloat>
#include <cmath>
#include <gtest/gtest.h>

using namespace vorn;
using namespace fileroads;
using demotest::DemoFolder;

namespace {

namespace fmt = vorn::formats;

// A table of the study as the exports read it (at most `limit` rows), row 0 left for nothing: data only.
struct StudyTable {
    // Names the source table in the SQL, the exported file and each failure message; the worksheet
    // or database table written is called "T" instead.
    QString name;
    // `rows` is a 2D array counted from 0, or no array at all when the table has no rows; `fields`
    // is a 1D array of the column names in the same column order.
    vb::Variant rows, fields;
};

// Walks the cursor once and gathers the rows in a vector, because the number of rows is known only
// at the end and the 2D array needs its size up front.
StudyTable readStudyTable(db::Database &db, const QString &table, int limit)
{
    StudyTable t;
    t.name = table;
    db::Recordset rs = db.openRecordset(
        QStringLiteral("SELECT * FROM %1 LIMIT %2").arg(db::quoteName(table)).arg(limit));
    const int cols = rs.fieldCount();
    std::vector<std::vector<vb::Variant>> rows;
    for (; !rs.eof(); rs.moveNext()) {
        rows.emplace_back();
        for (int c = 0; c < cols; ++c)
            rows.back().push_back(rs.value(c));
    }
    // The names are taken while the recordset is still open, and before the check for rows, so an
    // empty table still has its `fields`.
    vb::VArray names = vb::VArray::make1D(cols);
    for (int c = 0; c < cols; ++c)
        names(c) = vb::Variant(rs.fieldName(c));
    rs.close();
    t.fields = vb::Variant(names);
    // `rows` is left unset here, and the caller's `rows.isArray()` test then drops the table.
    if (rows.empty() || cols == 0)
        return t;
    vb::VArray a = vb::VArray::make2D(int(rows.size()), cols);
    for (int r = 0; r < int(rows.size()); ++r)
        for (int c = 0; c < cols; ++c)
            a(r, c) = rows[size_t(r)][size_t(c)];
    t.rows = vb::Variant(a);
    return t;
}

// Values that need all the digits of their type: a Single that takes 9, a Double that takes 17, a rate of
// 1.23456789e-9, a fraction no decimal ends.
StudyTable probeTable()
{
    const float singles[] = {0.12345679f, 16777.215f, 2.7182817f, 1.0000001f, -0.012345678f, 123.45679f};
    // 0.1 + 0.2 is the Double 0.30000000000000004, so a writer that stops at 15 or 16 digits gives
    // back 0.3 and fails the exact comparison.
    const double rates[] = {1.23456789e-9, 1.0 / 3000.0, 0.1 + 0.2, 4.5678901e-5, -2.5e-7, 1e-12};
    const double large[] = {123456.78901234567, 1.0 / 3.0, 6.02214076e5, -98765.4321, 0.1, 1234.5};
    StudyTable t;
    t.name = QStringLiteral("Probe");
    vb::VArray a = vb::VArray::make2D(6, 4);
    for (int r = 0; r < 6; ++r) {
        a(r, 0) = vb::Variant(QStringLiteral("P%1").arg(r));
        a(r, 1) = vb::Variant(singles[r]);
        a(r, 2) = vb::Variant(rates[r]);
        a(r, 3) = vb::Variant(large[r]);
    }
    t.rows = vb::Variant(a);
    vb::VArray names = vb::VArray::make1D(4);
    const char *fields[] = {"Code", "Single", "Rate", "Large"};
    for (int c = 0; c < 4; ++c)
        names(c) = vb::Variant(QString::fromLatin1(fields[c]));
    t.fields = vb::Variant(names);
    return t;
}

// The value read back against the one written: a Single as that Single, a Double exactly or, in a dBase field
// of `decimals` decimals, to them; texts and whole numbers as they were.
void expectSameValue(const vb::Variant &wrote, const vb::Variant &read, int decimals, const std::string &where)
{
    // A null, an empty text and a text of spaces count as the same blank, whichever of them the
    // file gives back; a 0 in place of a blank fails.
    if (vb::isBlank(wrote) || (wrote.isString() && wrote.toString().trimmed().isEmpty())) {
        EXPECT_TRUE(vb::isBlank(read) || (read.isString() && read.toString().trimmed().isEmpty()))
            << where << ": " << vb::CStr(read).toStdString();
        return;
    }
    if (wrote.type() == vb::VarType::Boolean || wrote.type() == vb::VarType::Date)
        return; // each kind writes them in its own form, which the exchange tests read
    double back = 0;
    // A figure may come back as a text, so one that parses counts as a number. Parsing fills
    // `back` only for texts; the next statement fills it for true numbers.
    const bool number = read.isNumberType() || (read.isString() && vb::parseNumber(read.toString(), back));
    if (read.isNumberType())
        back = read.toDouble();
    // The value read is narrowed to a float before comparing, since a Single may come back as a
    // Double with other digits behind it. The ASSERT leaves only this function, so the test goes
    // on with the next cell.
    if (wrote.type() == vb::VarType::Single) {
        ASSERT_TRUE(number) << where;
        EXPECT_EQ(float(back), wrote.toSingle()) << where << ": " << vb::CStr(read).toStdString();
    } else if (wrote.isNumberType()) {
        ASSERT_TRUE(number) << where;
        // A negative `decimals` asks for the exact Double. Otherwise the limit is half a unit of
        // the last decimal, a hair over to admit a tie, plus a few rounding steps of the Double
        // itself: with 2 decimals, 0.005000001 and, for 1234.5, about 1e-12 more.
        if (decimals < 0)
            EXPECT_EQ(back, wrote.toDouble()) << where << ": " << vb::CStr(read).toStdString();
        else
            EXPECT_LE(std::fabs(back - wrote.toDouble()),
                      0.5000001 * std::pow(10.0, -decimals) + 4 * std::fabs(wrote.toDouble()) * DBL_EPSILON)
                << where << ": " << vb::CStr(read).toStdString();
    } else {
        // Both sides are trimmed because a dBase text field is padded with spaces to its width.
        EXPECT_EQ(vb::CStr(read).trimmed().toStdString(), vb::CStr(wrote).trimmed().toStdString()) << where;
    }
}

} // namespace

// Holds each table in memory, writes it in one kind, reads that file back and compares cell by
// cell, so the study database is no longer needed once the tables are loaded.
TEST(FileRoads, EveryExportedTableComesBackWithEveryValueInEveryKind)
{
    DemoFolder demo;
    db::Database db;
    db.open(demo.database(), db::Database::Access::ReadOnly);
    std::vector<StudyTable> tables{probeTable()};
    for (const QString &t : db.tables()) {
        StudyTable s = readStudyTable(db, t, 500);
        // Leaves out tables without rows and those of more than 200 columns, the last index being
        // one less than the count.
        if (s.rows.isArray() && s.fields.array().ubound(1) < 200)
            tables.push_back(std::move(s));
    }
    db.close();
    // The probe table is always there, so this asks for at least five tables from the study and
    // keeps the loops from passing on next to nothing.
    ASSERT_GT(tables.size(), 5u);
    auto dir = vorntest::makeTempDir();
    struct Kind {
        const char *ending;
        fmt::Kind kind;
    };
    const Kind kinds[] = {{".txt", fmt::Kind::Text},
                          {".wk1", fmt::Kind::Wk1},
                          {".xls", fmt::Kind::Xls},
                          {".dbf", fmt::Kind::Dbf},
                          {".mdb", fmt::Kind::Database}};
    ui::GTestServices ui;
    for (const StudyTable &t : tables)
        for (const Kind &k : kinds) {
            const std::string where = t.name.toStdString() + k.ending;
            // One leading underscore is dropped from the file name: `_DctBDM` is written as
            // `DctBDM.dbf`.
            const QString file = dir->filePath(t.name.mid(t.name.startsWith('_') ? 1 : 0) + k.ending);
            const bool text = k.kind == fmt::Kind::Text, dbf = k.kind == fmt::Kind::Dbf;
            ui::PrompterNotices shown(ui.prompter);
            // Text is exported without field names; the other kinds get them.
            ASSERT_TRUE(ExportArrOver(t.rows, file, QStringLiteral("T"), &shown, text ? vb::Variant() : t.fields))
                << where << ": " << ui.prompter.texts().join(" | ").toStdString();
            // A dBase table is addressed by its folder and file name, the other kinds by the file
            // itself. For text the table argument carries the field separator and line end instead
            // of a name.
            const QString location = dbf ? dir->path() : file;
            const QString table = text  ? QStringLiteral(";\r\n")
                                  : dbf ? QFileInfo(file).fileName()
                                        : QStringLiteral("T");
            const vb::Variant back = ImportToArr(location, table, &shown);
            ASSERT_TRUE(back.isArray()) << where;
            const vb::VArray &a = t.rows.array(), &b = back.array();
            // The field names must not come back as a row of data, or the counts would differ by
            // one.
            ASSERT_EQ(b.ubound(1) - b.lbound(1), a.ubound(1) - a.lbound(1)) << where;
            // Each column starts at -1, an exact comparison. For dBase the file is opened again
            // and its floating-point columns take the decimals the file itself declares.
            std::vector<int> decimals(size_t(a.ubound(2) + 1), -1);
            if (dbf) {
                const auto fields = fmt::makeDriver(k.kind)->open(dir->path())->fields(QFileInfo(file).fileName());
                for (size_t c = 0; c < fields.size() && c < decimals.size(); ++c)
                    if (fields[c].type == fmt::FieldType::Double || fields[c].type == fmt::FieldType::Single)
                        decimals[c] = fields[c].decimals;
            }
            // Each array is indexed from its own lower bound, so the two may start at different
            // numbers.
            for (int r = 0; r <= a.ubound(1) - a.lbound(1); ++r)
                for (int c = 0; c <= a.ubound(2) - a.lbound(2); ++c)
                    expectSameValue(a(a.lbound(1) + r, a.lbound(2) + c), b(b.lbound(1) + r, b.lbound(2) + c),
                                    decimals[size_t(c)],
                                    where + " row " + std::to_string(r) + " column " + std::to_string(c));
            ui.prompter.reset();
            // The whole folder is emptied, companion files included, so the next export starts
            // with nothing to overwrite or pick up.
            for (const QString &f : QDir(dir->path()).entryList(QDir::Files))
                QFile::remove(dir->filePath(f));
        }
}

// A cause named in several scripts is saved from a report window's Save As as an Excel file (an Excel 97 one)
// whose names read back as the window shows them, in every kind that holds them; a Lotus worksheet says which
// text it cannot hold and writes nothing.
TEST(FileRoads, AReportSavesNamesInAnyScript)
{
    Demo d;
    ASSERT_NE(d.w, nullptr);
    const QString suffix = QStringLiteral(" - Łódź, Hà Nội, አዲስ አበባ, Αθήνα, 北京");
    // The names are changed before the window opens, so that the report is built from the longer
    // ones.
    d.run.state.db.dbMain.execute("UPDATE _DctBDM SET Disease = Disease || ?", {vb::Variant(suffix)});
    auto *win = d.open<frmSummaryReport>("mnu_bpuiDalyPdDalyspcauses", frmSummaryReport::kUnitForm);
    ASSERT_NE(win, nullptr);
    const grid::FlexGridModel &shown = win->gridView()->model();
    // Collected row by row and, within a row, column by column; the file is read in the same order
    // below, so the lists must agree in order and in number, repeats included.
    QStringList named;
    for (int r = 0; r < shown.rows(); ++r)
        for (int c = 0; c < shown.cols(); ++c)
            if (shown.textMatrix(r, c).endsWith(suffix))
                named << shown.textMatrix(r, c);
    // Without this, two empty lists would compare equal and the test would prove nothing.
    ASSERT_FALSE(named.isEmpty()) << "the report shows no cause by its name";
    for (const char *ending : {".xls", ".mdb", ".dbf"}) {
        SCOPED_TRACE(ending);
        const QString name = QStringLiteral("named");
        const QString path = QDir(d.out->path()).filePath(name + ending);
        d.run.ui.prompter.answerFile(path).answerMsg(ui::vbOK, "exported successfully");
        click(win->cmdSaveAs());
        EXPECT_TRUE(d.run.ui.prompter.unexpected().empty()) << d.run.ui.prompter.texts().join(" | ").toStdString();
        d.run.ui.prompter.reset();
        const bool dbf = QString(ending) == ".dbf";
        const vb::Variant back = ImportToArr(dbf ? d.out->path() : path, dbf ? name + ending : name, &programBoxes);
        ASSERT_TRUE(back.isArray());
        QStringList read;
        const vb::VArray &a = back.array();
        for (int r = a.lbound(1); r <= a.ubound(1); ++r)
            for (int c = a.lbound(2); c <= a.ubound(2); ++c)
                if (vb::CStr(a(r, c)).trimmed().endsWith(suffix))
                    read << vb::CStr(a(r, c)).trimmed();
        EXPECT_EQ(read, named);
    }
    // Two boxes are expected in this order: one quoting the first such name up to its closing
    // quote mark, then the general failure.
    d.run.ui.prompter.answerFile(QDir(d.out->path()).filePath("named.wk1"))
        .answerMsg(ui::vbOK, named.first() + "'")
        .answerMsg(ui::vbOK, "Unable to save data");
    click(win->cmdSaveAs());
    EXPECT_TRUE(d.run.ui.prompter.unexpected().empty()) << d.run.ui.prompter.texts().join(" | ").toStdString();
    EXPECT_FALSE(QFileInfo::exists(QDir(d.out->path()).filePath("named.wk1")));
    win->close();
}
