// The result grid's Save As (every exchange kind, read back) with its questions, and its fixed-position printout.
#include "ArrayText.h"
#include "TestDirs.h"
#include "platform/formats/ExchangeDriver.h"
#include "platform/grid/FlexGridModel.h"
#include "GTestServices.h"
#include "platform/value/Runtime.h"
#include "results/RsltGridExport.h"
#include "util/DelimitedText.h"
#include "util/ImportToArr.h"
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace vorn;
using vb::Variant;
namespace fmt = vorn::formats;

using vorntest::flat;

namespace {

// Causes by age-sex group as the window shows them: row 2's exported cells are all empty, row 4 is empty.
void fillGrid(grid::FlexGridModel &g)
{
    const QStringList rows[] = {{"Cause", "Description", "F0-4", "M0-4"},
                                {"A01", "Diarrhoea", "12.5", "3"},
                                {"A02", "", "", ""},
                                {"A03", "Malaria", "", "7.25"},
                                {"", "", "", ""}};
    g.setRows(5);
    g.setCols(4);
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 4; ++c)
            g.setTextMatrix(r, c, rows[r][c]);
}

const char *const kExported = "Diarrhoea,12.5,3/Malaria,,7.25";

QByteArray readAll(const QString &path)
{
    return vorntest::readFileBytes(path);
}

struct KindCase {
    const char *file;
    fmt::Kind kind;
    const char *table; // the name the file is read back by; the folder is the location for dBase
};

class RsltSaveAsKinds : public ::testing::TestWithParam<KindCase>
{
};

} // namespace

TEST(RsltGridExport, SaveArrayDropsHeadingCauseColumnAndEmptyRows)
{
    grid::FlexGridModel g;
    fillGrid(g);
    EXPECT_EQ(flat(rsltSaveArray(g)), kExported);
    const vb::VArray names = rsltFieldNames(g).array();
    EXPECT_EQ(names.lbound(1), 0);
    EXPECT_EQ(names.ubound(1), 2);
    EXPECT_EQ(names(2).toString(), "M0-4");

    EXPECT_EQ(rsltFileKind("  Results.TXT "), RsltFileKind::Text);
    EXPECT_EQ(rsltFileKind("r.DBF"), RsltFileKind::Dbf);
    EXPECT_EQ(rsltFileKind("r.Wk1"), RsltFileKind::Wk1);
    EXPECT_EQ(rsltFileKind("r.xls"), RsltFileKind::Xls);
    EXPECT_EQ(rsltFileKind("r.mdb"), RsltFileKind::Mdb);
    EXPECT_EQ(rsltFileKind("r.csv"), RsltFileKind::None);
    EXPECT_EQ(rsltFileKind(""), RsltFileKind::None);
}

TEST_P(RsltSaveAsKinds, WritesTheGridAndReadsBack)
{
    ui::GTestServices ui;
    auto dir = vorntest::makeTempDir();
    const KindCase k = GetParam();
    const QString path = dir->filePath(k.file);
    grid::FlexGridModel g;
    fillGrid(g);
    RsltExportState st;
    st.CDlgRslt.fileName = "stale.txt"; // the name is reset before every show
    ui.prompter.answerFile(path);
    if (k.kind == fmt::Kind::Text)
        ui.prompter.answerMsg(ui::vbOK, "The data is successfully stored in the file");
    else
        ui.prompter.answerMsg(ui::vbOK, "Data exported successfully:");
    rsltSaveAs(g, st, "/stat/out");

    ASSERT_EQ(ui.prompter.boxes().size(), 2u);
    const ui::FileDialogRequest &req = ui.prompter.boxes()[0].file;
    EXPECT_EQ(req.title, "Save Results As");
    EXPECT_EQ(req.flags, 4100);
    EXPECT_EQ(req.initialDir, "/stat/out");
    EXPECT_EQ(req.fileName, "");
    EXPECT_EQ(req.filter, "Lotus Worksheet(*.WK1)|*.WK1|Excel Worksheet(*.xls)|*.xls|Access Database(*.mdb)|*.mdb|"
                          "Database File(*.dbf)|*.dbf|Text Files(*.txt)|*.txt");
    if (k.kind != fmt::Kind::Text) {
        EXPECT_EQ(ui.prompter.boxes()[1].icon, ui::vbInformation);
    }

    if (k.kind == fmt::Kind::Text) {
        EXPECT_EQ(flat(ImportToArr(path, ";\r\n")), kExported);
        return;
    }
    const QString location = k.kind == fmt::Kind::Dbf ? dir->path() : path;
    EXPECT_EQ(flat(ImportToArr(location, k.table)), kExported);
    QStringList names;
    for (const fmt::FieldDef &f : fmt::makeDriver(k.kind)->open(location)->fields(k.table))
        names << f.name;
    // dBase keeps ten characters of a field name.
    EXPECT_EQ(names.join(','), k.kind == fmt::Kind::Dbf ? "Descriptio,F0-4,M0-4" : "Description,F0-4,M0-4");
}

INSTANTIATE_TEST_SUITE_P(Kinds, RsltSaveAsKinds,
                         ::testing::Values(KindCase{"results.txt", fmt::Kind::Text, ""},
                                           KindCase{"results.dbf", fmt::Kind::Dbf, "results.dbf"},
                                           KindCase{"results.wk1", fmt::Kind::Wk1, "results"},
                                           KindCase{"results.xls", fmt::Kind::Xls, "results"},
                                           KindCase{"Results.MDB", fmt::Kind::Database, "Results"}),
                         [](const auto &info) { return QString(info.param.file).replace('.', '_').toStdString(); });

// Cancel (No for text) keeps the file as it was; OK replaces it.
TEST_P(RsltSaveAsKinds, ExistingFileIsAskedAboutAndCancelWritesNothing)
{
    const KindCase k = GetParam();
    if (k.kind == fmt::Kind::Database)
        GTEST_SKIP() << "the database question has its own test";
    ui::GTestServices ui;
    auto dir = vorntest::makeTempDir();
    const QString path = dir->filePath(k.file);
    ASSERT_TRUE(vorntest::writeTextFile(path, "old contents"));
    grid::FlexGridModel g;
    fillGrid(g);
    RsltExportState st;
    const bool text = k.kind == fmt::Kind::Text;

    ui.prompter.answerFile(path).answerMsg(text ? ui::vbNo : ui::vbCancel);
    rsltSaveAs(g, st, dir->path());
    EXPECT_EQ(readAll(path), "old contents");
    ASSERT_EQ(ui.prompter.boxes().size(), 2u);
    if (!text) {
        const auto &q = ui.prompter.boxes()[1];
        EXPECT_EQ(q.text, "The specified file already exists do you want to Overwrite it ?");
        EXPECT_EQ(q.title, "Vorn warning");
        EXPECT_EQ(q.buttons, ui::vbOKCancel);
        EXPECT_EQ(q.defaultButton, ui::vbDefaultButton2);
    }
    EXPECT_EQ(QDir(dir->path()).entryList(QDir::Files).size(), 1);

    ui.prompter.reset();
    ui.prompter.answerFile(path).answerMsg(text ? ui::vbYes : ui::vbOK).answerMsg(ui::vbOK);
    rsltSaveAs(g, st, dir->path());
    const QString location = k.kind == fmt::Kind::Dbf ? dir->path() : path;
    EXPECT_EQ(flat(ImportToArr(location, text ? QString(";\r\n") : QString(k.table))), kExported);
    EXPECT_EQ(QDir(dir->path()).entryList(QDir::Files).size(), 1) << "nothing left aside";
}

TEST(RsltGridExport, FailedExportBringsTheReplacedFileBack)
{
    ui::GTestServices ui;
    auto dir = vorntest::makeTempDir();
    // ".xls" gives an empty table name: the export refuses after the old file was agreed to be replaced.
    const QString path = dir->filePath(".xls");
    ASSERT_TRUE(vorntest::writeTextFile(path, "old workbook"));
    grid::FlexGridModel g;
    fillGrid(g);
    RsltExportState st;
    ui.prompter.answerFile(path).answerMsg(ui::vbOK, "Overwrite").answerMsg(ui::vbOK, "Unable to save data");
    rsltSaveAs(g, st, dir->path());
    EXPECT_EQ(readAll(path), "old workbook");
    EXPECT_EQ(QDir(dir->path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    ASSERT_NE(ui.prompter.last(), nullptr);
    EXPECT_EQ(ui.prompter.last()->buttons, ui::vbOKOnly);
}

TEST(RsltGridExport, ExistingDatabaseOverwriteAddTableOrCancel)
{
    ui::GTestServices ui;
    auto dir = vorntest::makeTempDir();
    const QString path = dir->filePath("results.mdb");
    grid::FlexGridModel g;
    fillGrid(g);
    RsltExportState st;
    ui.prompter.answerFile(path).answerMsg(ui::vbOK, "Data exported successfully:");
    rsltSaveAs(g, st, dir->path());

    // No: a table of the typed name joins the database.
    ui.prompter.reset();
    ui.prompter.answerFile(path)
        .answerMsg(ui::vbNo, "The specified Database already exists in the directory. Click \r[Yes] to Overwrite "
                             "it\r[No] to Add a new table in then same Database\r[Cancel] to cancel the operation.")
        .answerInput("Burden2002", "Enter a destination table name")
        .answerMsg(ui::vbOK, "Data exported successfully:");
    rsltSaveAs(g, st, dir->path());
    EXPECT_EQ(ui.prompter.boxes()[1].title, "Vorn warning");
    EXPECT_EQ(ui.prompter.boxes()[1].buttons, ui::vbYesNoCancel);
    EXPECT_EQ(ui.prompter.boxes()[1].defaultButton, ui::vbDefaultButton3);
    EXPECT_EQ(ui.prompter.boxes()[2].title, "Vorn Save menu");
    EXPECT_EQ(flat(ImportToArr(path, "Burden2002")), kExported);
    EXPECT_EQ(flat(ImportToArr(path, "results")), kExported);

    // No and no name typed: nothing is added.
    ui.prompter.reset();
    ui.prompter.answerFile(path).answerMsg(ui::vbNo).answerInput("").answerMsg(ui::vbOK, "Unable to save data");
    rsltSaveAs(g, st, dir->path());

    // Cancel: the file stays as it is.
    const QByteArray before = readAll(path);
    ui.prompter.reset();
    ui.prompter.answerFile(path).answerMsg(ui::vbCancel);
    rsltSaveAs(g, st, dir->path());
    EXPECT_EQ(readAll(path), before);

    // Yes: a new database holding only the results table.
    ui.prompter.reset();
    ui.prompter.answerFile(path).answerMsg(ui::vbYes).answerMsg(ui::vbOK, "Data exported successfully:");
    rsltSaveAs(g, st, dir->path());
    EXPECT_EQ(flat(ImportToArr(path, "results")), kExported);
    QStringList tables = fmt::makeDriver(fmt::Kind::Database)->open(path)->tables();
    EXPECT_EQ(tables.join(','), "results");
}

TEST(RsltGridExport, EmptyGridCancelledDialogAndUnknownKindWriteNothing)
{
    ui::GTestServices ui;
    auto dir = vorntest::makeTempDir();
    grid::FlexGridModel g;
    fillGrid(g);
    for (int r = 1; r < g.rows(); ++r)
        for (int c = 1; c < g.cols(); ++c)
            g.setTextMatrix(r, c, "");
    RsltExportState st;
    ui.prompter.answerMsg(ui::vbOK, "Please check the data on the grid before saving it.");
    rsltSaveAs(g, st, dir->path());
    EXPECT_EQ(ui.prompter.last()->icon, ui::vbExclamation);
    EXPECT_FALSE(st.vSaveArr.isArray());

    fillGrid(g);
    ui.prompter.reset();
    ui.prompter.cancelFile();
    rsltSaveAs(g, st, dir->path());
    ui.prompter.answerFile(dir->filePath("results.csv"));
    rsltSaveAs(g, st, dir->path());
    EXPECT_EQ(ui.prompter.boxes().size(), 2u) << "the two dialogs only";
    EXPECT_TRUE(QDir(dir->path()).entryList(QDir::Files).isEmpty());
}

TEST(RsltGridPrint, EveryCellAtItsFixedPosition)
{
    ui::GTestServices ui;
    grid::FlexGridModel g;
    fillGrid(g);
    ui.prompter.answerMsg(ui::vbOK, "Printed Succesfully");
    EXPECT_TRUE(rsltPrintGrid(g, ui.printer));
    EXPECT_EQ(ui.prompter.last()->buttons, ui::vbOKOnly);
    EXPECT_EQ(ui.prompter.last()->icon, 0);
    const auto docs = ui.printer.endedDocuments();
    ASSERT_EQ(docs.size(), 1u);
    ASSERT_EQ(docs[0].pages.size(), 1u);
    const auto &items = docs[0].pages[0].items;
    // Empty cells leave no mark; the 12 with text each sit at their cell's place.
    ASSERT_EQ(items.size(), 12u);
    for (const auto &it : items) {
        const int j = int(it.x - 500) / 800, i = int(it.y - 1000) / 200;
        EXPECT_EQ(it.x, 500 + 800 * j);
        EXPECT_EQ(it.y, 1000 + 200 * i);
        EXPECT_EQ(it.text, g.textMatrix(i, j)) << i << "," << j;
    }
    const QString text = docs[0].pages[0].text();
    for (const char *cell : {"Cause", "Description", "F0-4", "M0-4", "A01", "Diarrhoea", "12.5", "Malaria", "7.25"})
        EXPECT_TRUE(text.contains(cell)) << cell;
}

// 40 columns by 158 rows fit the 16-bit positions; one more column stops the first row, one more row stops
// after the last row. Either way the begun document is dropped, not left to come out later.
TEST(RsltGridPrint, PositionsPastTheIntegerRangeStopWithAMessage)
{
    struct Case {
        int rows, cols;
        bool ok;
        size_t printed;
    };
    for (const Case c : {Case{158, 40, true, 158u * 40u}, Case{1, 41, false, 40u}, Case{159, 1, false, 159u}}) {
        ui::GTestServices ui;
        grid::FlexGridModel g;
        g.setRows(c.rows);
        g.setCols(c.cols);
        for (int r = 0; r < c.rows; ++r)
            for (int k = 0; k < c.cols; ++k)
                g.setTextMatrix(r, k, QString("%1:%2").arg(r).arg(k));
        ui.prompter.answerMsg(ui::vbOK, c.ok ? "Printed Succesfully" : "Error while printing Overflow");
        EXPECT_EQ(rsltPrintGrid(g, ui.printer), c.ok) << c.rows << "x" << c.cols;
        ASSERT_EQ(ui.printer.documents().size(), 1u);
        const auto &doc = ui.printer.documents()[0];
        EXPECT_EQ(doc.ended, c.ok);
        EXPECT_FALSE(ui.printer.documentOpen());
        size_t n = 0;
        for (const auto &p : doc.pages)
            n += p.items.size();
        EXPECT_EQ(n, c.printed) << c.rows << "x" << c.cols;
    }
}

TEST(RsltGridPrint, NoPrinterShowsTheError)
{
    ui::GTestServices ui;
    grid::FlexGridModel g;
    fillGrid(g);
    ui.printer.setAttached(false);
    ui.prompter.answerMsg(ui::vbOK, "Error while printing ");
    EXPECT_FALSE(rsltPrintGrid(g, ui.printer));
    EXPECT_TRUE(ui.printer.endedDocuments().empty());
}
