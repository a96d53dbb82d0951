// Save As of the report windows: every kind from every window read back, the table names each window writes, a
// database keeping its other tables, a typed table name that is not a name, and a failed write keeping the old file.
#include "ArrayText.h"
#include "TestDirs.h"
#include "platform/db/Database.h"
#include "platform/grid/FlexGridModel.h"
#include "GTestServices.h"
#include "platform/value/Runtime.h"
#include "reports/ReportSaveAs.h"
#include "util/DelimitedText.h"
#include "util/ImportToArr.h"
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace vorn;
using namespace vorn::reports;
using vb::Variant;

using vorntest::flat;

namespace {
// The exchange engine's boxes go to the program's prompter, as the windows send them.
vorn::ui::PrompterNotices programBoxes;

// A summary report grid: a heading row, no fixed column; row 3 is empty.
void summaryGrid(grid::FlexGridModel &g)
{
    const QStringList rows[] = {{"Cob Code", "Cob Description", "IDALY", "IDALY Percentage"},
                                {"A01", "Diarrhoea", "120", "60.5"},
                                {"B02", "Malaria", "78", "39.5"},
                                {"", "", "", ""}};
    g.setRows(4);
    g.setCols(4);
    g.setFixedRows(1);
    g.setFixedCols(0);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            g.setTextMatrix(r, c, rows[r][c]);
}

// A detail grid: a fixed heading row and cause column, an empty cell.
void detailGrid(grid::FlexGridModel &g)
{
    const QStringList rows[] = {
        {"CobCD", "Description", "M0-4", "F0-4"}, {"A01", "Diarrhoea", "12.5", "3"}, {"B02", "Malaria", "", "7.25"}};
    g.setRows(3);
    g.setCols(4);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            g.setTextMatrix(r, c, rows[r][c]);
}

const char *const kSummaryRows = "A01,Diarrhoea,120,60.5/B02,Malaria,78,39.5";
const char *const kDetailRows = "A01,Diarrhoea,12.5,3/B02,Malaria,,7.25";

struct KindCase {
    ReportWindow window;
    const char *file;
    const char *readAs; // the table (or the text separator) the file is read back by
    bool inFolder;      // dBase: read from the folder
};

class ReportSaveAs : public ::testing::TestWithParam<KindCase>
{
};

} // namespace

TEST_P(ReportSaveAs, EachWindowWritesEachKindAndItReadsBackEqual)
{
    const KindCase k = GetParam();
    ui::GTestServices ui;
    auto dir = vorntest::makeTempDir();
    const QString path = dir->filePath(k.file);
    grid::FlexGridModel g;
    if (k.window == ReportWindow::Detail)
        detailGrid(g);
    else
        summaryGrid(g);
    ui::CommonDialog dlg;
    ui.prompter.answerFile(path);
    const bool unitText = k.window == ReportWindow::Unit && QString(k.file).endsWith(".txt");
    ui.prompter.answerMsg(ui::vbOK, unitText ? "The data is successfully stored in the file" : "Data exported");
    saveReportAs(k.window, g, dlg, "/stat/out");
    ASSERT_EQ(ui.prompter.boxes().size(), 2u) << ui.prompter.texts().join(" | ").toStdString();
    EXPECT_EQ(ui.prompter.boxes()[0].file.initialDir, "/stat/out");
    EXPECT_EQ(ui.prompter.boxes()[0].file.title, k.window == ReportWindow::Detail      ? "Save Results As"
                                                 : k.window == ReportWindow::Aggregate ? "Save As"
                                                                                       : "");
    const QString location = k.inFolder ? dir->path() : path;
    const Variant back = ImportToArr(location, k.readAs, &programBoxes);
    EXPECT_EQ(flat(back), k.window == ReportWindow::Detail ? kDetailRows : kSummaryRows);
    // Figures come back as numbers (a sum over them in a spreadsheet), codes and descriptions as text.
    if (!QString(k.file).endsWith(".txt", Qt::CaseInsensitive)) {
        ASSERT_TRUE(back.isArray());
        const vb::VArray &a = back.array();
        EXPECT_TRUE(a(a.lbound(1), a.lbound(2)).isString());
        EXPECT_TRUE(a(a.lbound(1), a.lbound(2) + 1).isString());
        for (int c = 2; c < 4; ++c) {
            const Variant &v = a(a.lbound(1), a.lbound(2) + c);
            EXPECT_FALSE(v.isString()) << "column " << c << " holds the text " << vb::CStr(v).toStdString();
            EXPECT_TRUE(vb::IsNumeric(v));
        }
    }
    // Nothing is left beside the file once it is in place.
    const QStringList left = QDir(dir->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    EXPECT_EQ(left.filter(".vornsave").size(), 0) << left.join(',').toStdString();
}

INSTANTIATE_TEST_SUITE_P(AllKinds, ReportSaveAs,
                         ::testing::Values(KindCase{ReportWindow::Detail, "report.wk1", "report", false},
                                           KindCase{ReportWindow::Detail, "report.xls", "report", false},
                                           KindCase{ReportWindow::Detail, "report.mdb", "report", false},
                                           KindCase{ReportWindow::Detail, "report.dbf", "report.dbf", true},
                                           KindCase{ReportWindow::Detail, "report.txt", ";\r\n", false},
                                           KindCase{ReportWindow::Unit, "Report.WK1", "Report", false},
                                           KindCase{ReportWindow::Unit, "report.XLS", "report", false},
                                           KindCase{ReportWindow::Unit, "report.mdb", "report", false},
                                           KindCase{ReportWindow::Unit, "report.dbf", "report.dbf", true},
                                           KindCase{ReportWindow::Unit, "report.txt", ";\r\n", false},
                                           KindCase{ReportWindow::Aggregate, "report.wk1", "DstTable", false},
                                           KindCase{ReportWindow::Aggregate, "report.xls", "DstTable", false},
                                           KindCase{ReportWindow::Aggregate, "report.mdb", "DstTable", false},
                                           // The chosen name, not a fixed one.
                                           KindCase{ReportWindow::Aggregate, "report.dbf", "report.dbf", true},
                                           KindCase{ReportWindow::Aggregate, "report.TXT", ";\r\n", false}));

TEST(ReportExport, ReplacingOrAddingToADatabaseTouchesOnlyTheOneTable)
{
    ui::GTestServices ui;
    auto dir = vorntest::makeTempDir();
    const QString path = dir->filePath("results.mdb");
    {
        db::Database db;
        db.create(path);
        db.execute("CREATE TABLE keep (a TEXT)");
        db.execute("INSERT INTO keep VALUES ('kept')");
        db.execute("CREATE TABLE results (a TEXT)");
        db.execute("INSERT INTO results VALUES ('old')");
    }
    grid::FlexGridModel g;
    summaryGrid(g);
    const ReportTable t = summaryExportTable(g, &programBoxes);

    // Yes replaces the table named after the file; the other table stays.
    ui.prompter.answerMsg(ui::vbYes, "The specified Database already exists").answerMsg(ui::vbOK, "Data exported");
    EXPECT_TRUE(writeReportFile(ReportWindow::Unit, t, path));
    EXPECT_EQ(flat(ImportToArr(path, "results", &programBoxes)), kSummaryRows);
    EXPECT_EQ(flat(ImportToArr(path, "keep", &programBoxes)), "kept");

    // The aggregate window's Yes replaces its own table the same way; Enter alone would keep the file.
    ui.prompter.reset();
    ui.prompter.answerMsg(ui::vbYes, "File Already Exists. Do you want to replace it?")
        .answerMsg(ui::vbOK, "Data exported");
    EXPECT_TRUE(writeReportFile(ReportWindow::Aggregate, t, path));
    ASSERT_FALSE(ui.prompter.boxes().empty());
    EXPECT_EQ(ui.prompter.boxes()[0].defaultButton, ui::vbDefaultButton2);
    ui.prompter.answerMsg(ui::vbYes, "File Already Exists").answerMsg(ui::vbOK, "Data exported");
    EXPECT_TRUE(writeReportFile(ReportWindow::Aggregate, t, path)) << "a second replace of DstTable";
    EXPECT_EQ(flat(ImportToArr(path, "DstTable", &programBoxes)), kSummaryRows);
    EXPECT_EQ(flat(ImportToArr(path, "keep", &programBoxes)), "kept");

    // No adds a table of the typed name; a typed text that is not a plain name writes nothing.
    const QByteArray before = vorntest::readFileBytes(path);
    for (const char *bad : {"x\"; DROP TABLE keep; --", "two words", ""}) {
        ui.prompter.reset();
        ui.prompter.answerMsg(ui::vbNo, "The specified Database already exists")
            .answerInput(bad, "Enter a destination table name")
            .answerMsg(ui::vbOK, *bad ? "cannot be a table name" : "No table name was entered");
        EXPECT_FALSE(writeReportFile(ReportWindow::Detail, t, path)) << bad;
        EXPECT_EQ(vorntest::readFileBytes(path), before) << bad;
    }
    ui.prompter.answerMsg(ui::vbNo, "The specified Database already exists")
        .answerInput("Burden2002", "Enter a destination table name")
        .answerMsg(ui::vbOK, "Data exported");
    EXPECT_TRUE(writeReportFile(ReportWindow::Detail, t, path));
    EXPECT_EQ(flat(ImportToArr(path, "Burden2002", &programBoxes)), kSummaryRows);
    EXPECT_EQ(flat(ImportToArr(path, "keep", &programBoxes)), "kept");

    // A name already taken: the writer's own error, then "Unable to save data"; the database is as it was.
    const QByteArray full = vorntest::readFileBytes(path);
    ui.prompter.answerMsg(ui::vbNo, "The specified Database already exists")
        .answerInput("keep", "Enter a destination table name")
        .answerMsg(ui::vbOK)
        .answerMsg(ui::vbOK, "Unable to save data");
    EXPECT_FALSE(writeReportFile(ReportWindow::Detail, t, path));
    EXPECT_EQ(vorntest::readFileBytes(path), full);
    EXPECT_EQ(flat(ImportToArr(path, "keep", &programBoxes)), "kept");
}

TEST(ReportExport, AFailedOrRefusedWriteLeavesTheOldFile)
{
    ui::GTestServices ui;
    auto dir = vorntest::makeTempDir();
    grid::FlexGridModel g;
    summaryGrid(g);
    ReportTable t = summaryExportTable(g, &programBoxes);
    t.fieldNames = Variant(vb::VArray::make1D(2)); // fewer names than columns: the writer refuses
    for (const char *file : {"old.xls", "old.wk1", "old.dbf"}) {
        const QString path = dir->filePath(file);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old contents");
        f.close();
        ui.prompter.answerMsg(ui::vbOK, "Overwrite it").answerMsg(ui::vbOK, "Unable to save data");
        EXPECT_FALSE(writeReportFile(ReportWindow::Unit, t, path));
        EXPECT_EQ(vorntest::readFileBytes(path), "old contents") << file;
        // Cancel to the question: nothing written, nothing more said.
        ui.prompter.reset();
        ui.prompter.answerMsg(ui::vbCancel, "Overwrite it");
        EXPECT_FALSE(writeReportFile(ReportWindow::Detail, summaryExportTable(g, &programBoxes), path));
        EXPECT_EQ(vorntest::readFileBytes(path), "old contents") << file;
        EXPECT_EQ(ui.prompter.boxes().size(), 1u);
        ui.prompter.reset();
    }
    // A name of no known kind says so and writes nothing.
    ui.prompter.answerMsg(ui::vbOK,
                          "is not a kind of file VORN writes: choose a name ending in .wk1, .xls, .mdb, .dbf or .txt");
    EXPECT_FALSE(writeReportFile(ReportWindow::Aggregate, summaryExportTable(g, &programBoxes),
                                 dir->filePath("r.csv")));
    EXPECT_FALSE(QFile::exists(dir->filePath("r.csv")));
    // A grid with only its heading row says so before any dialog.
    grid::FlexGridModel empty;
    summaryGrid(empty);
    empty.setRows(1);
    ui::CommonDialog dlg;
    ui.prompter.reset();
    ui.prompter.answerMsg(ui::vbOK, "Please check the data on the grid before saving it.");
    saveReportAs(ReportWindow::Aggregate, empty, dlg, dir->path());
    EXPECT_EQ(ui.prompter.boxes().size(), 1u);
}
