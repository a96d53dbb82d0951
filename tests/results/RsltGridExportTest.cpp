// The result grid's Save As (every exchange kind, read back) with its questions, and its fixed-position printout.
#include "ArrayText.h"
#include "TestDirs.h"
#include "platform/formats/ExchangeDriver.h"
#include "platform/formats/FileKinds.h"
#include "platform/grid/FlexGridModel.h"
#include "GTestServices.h"
#include "platform/value/Runtime.h"
#include "results/RsltGridExport.h"
#include "platform/formats/FileKinds.h"
#include "util/DelimitedText.h"
#include "util/ImportToArr.h"
#include <QDir>
#include <QElapsedTimer>
#include <algorithm>
#include <map>
#include <set>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>
#include <QFile>
#include <gtest/gtest.h>

using namespace vorn;
using vb::Variant;
namespace fmt = vorn::formats;

using vorntest::flat;

namespace {
// The exchange engine's boxes go to the program's prompter, as the windows send them.
vorn::ui::PrompterNotices programBoxes;

// Causes by age-sex group as the window shows them: row 2's exported cells are all empty, row 4 is empty.
void fillGrid(grid::FlexGridModel &g)
{
    // Row 3 has a gap between two filled cells, which has to survive as an empty cell: an export
    // that closed up the gap would move 7.25 under F0-4.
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

// What is left of fillGrid()'s rows after an export: rows are split by "/" and cells by ",". Rows
// 1 and 3 remain without their cause codes, and the two commas after Malaria hold its empty F0-4
// cell.
const char *const kExported = "Diarrhoea,12.5,3/Malaria,,7.25";

// Raw bytes rather than parsed content, so that comparing before and after notices any change to a
// file, even one that would still read back the same.
QByteArray readAll(const QString &path)
{
    return vorntest::readFileBytes(path);
}

// One way to save the grid. The extension of `file` must match `kind`: the save is given just the
// path, while the checks go by `kind`.
struct KindCase {
    const char *file;
    fmt::Kind kind;
    const char *table; // the name the file is read back by; the folder is the location for dBase
};

// Both TEST_P bodies below run once for each KindCase listed in INSTANTIATE_TEST_SUITE_P, so a
// kind added there gets the write test and the overwrite test together.
class RsltSaveAsKinds : public ::testing::TestWithParam<KindCase>
{
};

} // namespace

TEST(RsltGridExport, SaveArrayDropsHeadingCauseColumnAndEmptyRows)
{
    grid::FlexGridModel g;
    fillGrid(g);
    EXPECT_EQ(flat(rsltSaveArray(g)), kExported);
    // The four grid columns give three names, at 0 to 2, because the cause column is left out here
    // too. Name 2 is therefore the heading of grid column 3, M0-4, which keeps the names in step
    // with the columns of the saved array.
    const vb::VArray names = rsltFieldNames(g).array();
    EXPECT_EQ(names.lbound(1), 0);
    EXPECT_EQ(names.ubound(1), 2);
    EXPECT_EQ(names(2).toString(), "M0-4");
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
    // Answers are queued before the call because rsltSaveAs() runs through its boxes without
    // returning: first the file dialog, then the closing message. The file is new, so no overwrite
    // question comes between them.
    ui.prompter.answerFile(path);
    if (k.kind == fmt::Kind::Text)
        ui.prompter.answerMsg(ui::vbOK, "The data is successfully stored in the file");
    else
        ui.prompter.answerMsg(ui::vbOK, "Data exported successfully.");
    rsltSaveAs(g, st, "/stat/out");

    // Fatal on a wrong count, since the checks below index boxes 0 and 1.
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

    // Text is read back by its delimiters, not by a table name, and the test ends here for it: the
    // field name check below goes through a driver's table.
    if (k.kind == fmt::Kind::Text) {
        EXPECT_EQ(flat(ImportToArr(path, ";\r\n", &programBoxes)), kExported);
        return;
    }
    const QString location = k.kind == fmt::Kind::Dbf ? dir->path() : path;
    EXPECT_EQ(flat(ImportToArr(location, k.table, &programBoxes)), kExported);
    // kExported holds data rows without headings, so the comparison above says nothing about field
    // names; they are read from the driver instead.
    QStringList names;
    for (const fmt::FieldDef &f : fmt::makeDriver(k.kind)->open(location)->fields(k.table))
        names << f.name;
    // dBase keeps ten characters of a field name.
    EXPECT_EQ(names.join(','), k.kind == fmt::Kind::Dbf ? "Descriptio,F0-4,M0-4" : "Description,F0-4,M0-4");
}

// The last argument names each test after its file. GoogleTest accepts just letters, digits and
// underscores there, so the dot is replaced: results.wk1 becomes results_wk1.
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
    // A database asks a three-way question (overwrite, add a table, cancel), which the two-way
    // answers used below do not fit.
    if (k.kind == fmt::Kind::Database)
        GTEST_SKIP() << "the database question has its own test";
    ui::GTestServices ui;
    auto dir = vorntest::makeTempDir();
    const QString path = dir->filePath(k.file);
    // These bytes are no valid dBase, worksheet or workbook file, so the replacing save further
    // down must work without being able to read what it replaces.
    ASSERT_TRUE(vorntest::writeTextFile(path, "old contents"));
    grid::FlexGridModel g;
    fillGrid(g);
    RsltExportState st;
    const bool text = k.kind == fmt::Kind::Text;

    // The refusal is the last answer queued. The save has to stop there: a closing message would
    // make a third box and fail the count below.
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

    // Clears the recorded boxes as well as the answers. The grid and `st` are kept on purpose, so
    // the second save also shows that a refused one leaves the state usable.
    ui.prompter.reset();
    // Three answers this time: the path, the agreement to replace (Yes for text, OK for the
    // others) and the closing message.
    ui.prompter.answerFile(path).answerMsg(text ? ui::vbYes : ui::vbOK).answerMsg(ui::vbOK);
    rsltSaveAs(g, st, dir->path());
    const QString location = k.kind == fmt::Kind::Dbf ? dir->path() : path;
    EXPECT_EQ(flat(ImportToArr(location, text ? QString(";\r\n") : QString(k.table), &programBoxes)), kExported);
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
    // The order matters: the user agrees to the overwrite first and the failure is reported after
    // it, so the old file is already due to be replaced when the export gives up.
    ui.prompter.answerFile(path).answerMsg(ui::vbOK, "Overwrite").answerMsg(ui::vbOK, "Unable to save data");
    rsltSaveAs(g, st, dir->path());
    EXPECT_EQ(readAll(path), "old workbook");
    // QDir::Hidden is needed because ".xls" starts with a dot and counts as hidden on Unix;
    // without it the count would be 0. It also brings a hidden leftover of the save into the
    // count.
    EXPECT_EQ(QDir(dir->path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    ASSERT_NE(ui.prompter.last(), nullptr);
    EXPECT_EQ(ui.prompter.last()->buttons, ui::vbOKOnly);
}

// The steps share one database and build on each other: create it, add a table, give no name,
// cancel, overwrite. Changing their order changes what the later checks find.
TEST(RsltGridExport, ExistingDatabaseOverwriteAddTableOrCancel)
{
    ui::GTestServices ui;
    auto dir = vorntest::makeTempDir();
    const QString path = dir->filePath("results.mdb");
    grid::FlexGridModel g;
    fillGrid(g);
    RsltExportState st;
    // The file does not exist yet, so no question is asked. The table takes its name from the
    // file, "results", which the later steps rely on.
    ui.prompter.answerFile(path).answerMsg(ui::vbOK, "Data exported successfully.");
    rsltSaveAs(g, st, dir->path());

    // No: a table of the typed name joins the database.
    ui.prompter.reset();
    ui.prompter.answerFile(path)
        .answerMsg(ui::vbNo, "The specified Database already exists in the directory. Click \r[Yes] to Overwrite "
                             "it\r[No] to Add a new table in then same Database\r[Cancel] to cancel the operation.")
        .answerInput("Burden2002", "Enter a destination table name")
        .answerMsg(ui::vbOK, "Data exported successfully.");
    rsltSaveAs(g, st, dir->path());
    // Box 0 is the file dialog, box 1 the question, box 2 the request for a table name.
    EXPECT_EQ(ui.prompter.boxes()[1].title, "Vorn warning");
    EXPECT_EQ(ui.prompter.boxes()[1].buttons, ui::vbYesNoCancel);
    EXPECT_EQ(ui.prompter.boxes()[1].defaultButton, ui::vbDefaultButton3);
    EXPECT_EQ(ui.prompter.boxes()[2].title, "Vorn Save menu");
    // Both tables are read back: the new one must hold the grid, and the first must still be there
    // unharmed beside it.
    EXPECT_EQ(flat(ImportToArr(path, "Burden2002", &programBoxes)), kExported);
    EXPECT_EQ(flat(ImportToArr(path, "results", &programBoxes)), kExported);

    // No and no name typed: nothing is added.
    ui.prompter.reset();
    ui.prompter.answerFile(path).answerMsg(ui::vbNo).answerInput("").answerMsg(
        ui::vbOK, "No table name was entered: nothing was saved.");
    rsltSaveAs(g, st, dir->path());

    // Cancel: the file stays as it is.
    const QByteArray before = readAll(path);
    ui.prompter.reset();
    ui.prompter.answerFile(path).answerMsg(ui::vbCancel);
    rsltSaveAs(g, st, dir->path());
    EXPECT_EQ(readAll(path), before);

    // Yes: a new database holding only the results table.
    ui.prompter.reset();
    ui.prompter.answerFile(path).answerMsg(ui::vbYes).answerMsg(ui::vbOK, "Data exported successfully.");
    rsltSaveAs(g, st, dir->path());
    EXPECT_EQ(flat(ImportToArr(path, "results", &programBoxes)), kExported);
    // Burden2002 must be gone. Had Yes replaced just the results table inside the old database,
    // the data check above would still pass, and this list would show both names.
    QStringList tables = fmt::makeDriver(fmt::Kind::Database)->open(path)->tables();
    EXPECT_EQ(tables.join(','), "results");
}

TEST(RsltGridExport, EmptyGridCancelledDialogAndUnknownKindWriteNothing)
{
    ui::GTestServices ui;
    auto dir = vorntest::makeTempDir();
    grid::FlexGridModel g;
    fillGrid(g);
    // Starts at row 1 and column 1, so the headings and the cause codes stay. The grid is not
    // blank, yet nothing in it would be exported, and that is the case the message is for.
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
    // Cancelling the dialog must end the save in silence; the box count further down would be 4 if
    // a message followed.
    ui.prompter.cancelFile();
    rsltSaveAs(g, st, dir->path());
    // A kind no driver writes is refused in the registry's words.
    ui.prompter.answerFile(dir->filePath("results.csv"))
        .answerMsg(ui::vbOK, formats::kindRefusal(dir->filePath("results.csv"), formats::Use::Write));
    rsltSaveAs(g, st, dir->path());
    // Counted since the reset above, so the message about the empty grid is not among them. No
    // reset stands between the two saves, which is why both dialogs are included.
    EXPECT_EQ(ui.prompter.boxes().size(), 3u) << "the two dialogs and the refusal";
    EXPECT_TRUE(QDir(dir->path()).entryList(QDir::Files).isEmpty());
}

// A BPU's result table on A4 (code, description, 16 age-sex columns): every cell reaches paper, none runs under
// the next one; columns that do not fit across go to a page of their own that repeats the code and description.
TEST(RsltGridPrint, EveryColumnReachesThePaperAndNoneOverprintsAnother)
{
    // `figures` is the number of value columns after code and description; `pagesAcross` tells
    // whether they are expected to need more than one page.
    struct Case {
        int figures;
        bool pagesAcross;
    };
    for (const Case c : {Case{2, false}, Case{16, true}}) {
        SCOPED_TRACE(c.figures);
        ui::GTestServices ui;
        grid::FlexGridModel g;
        const int cols = 2 + c.figures;
        g.setRows(3);
        g.setCols(cols);
        g.setTextMatrix(0, 0, "Cause");
        g.setTextMatrix(0, 1, "Description");
        g.setTextMatrix(1, 0, "A01");
        g.setTextMatrix(1, 1, "Diarrhoeal diseases and gastroenteritis");
        g.setTextMatrix(2, 0, "B02");
        g.setTextMatrix(2, 1, "Malaria");
        for (int k = 0; k < c.figures; ++k) {
            // Two columns share an age group, F before M, by integer division: k = 0 and 1 give
            // F0-4 and M0-4, k = 2 gives F5-9, and k = 15 gives M35-39.
            g.setTextMatrix(0, 2 + k, QString("%1%2-%3").arg(k % 2 ? "M" : "F").arg(k / 2 * 5).arg(k / 2 * 5 + 4));
            g.setTextMatrix(1, 2 + k, QString::number(1234.5678 + k, 'f', 4));
            // Column k = 3 is left empty in this row, so the wide case has one cell that need not
            // be printed: 3 x 18 - 1 = 53 filled cells. The narrow case never reaches k = 3 and
            // has 12.
            g.setTextMatrix(2, 2 + k, k == 3 ? QString() : QString::number(k));
        }
        ui.prompter.answerMsg(ui::vbOK, "Printed successfully");
        ASSERT_TRUE(rsltPrintGrid(g, ui.printer));
        const auto docs = ui.printer.endedDocuments();
        ASSERT_EQ(docs.size(), 1u);
        EXPECT_EQ(docs[0].pages.size() > 1, c.pagesAcross) << docs[0].pages.size();
        std::set<std::pair<int, int>> printed;
        for (const auto &page : docs[0].pages) {
            // Items of one printed line are gathered by their exact y position, so that neighbours
            // on the line can be compared.
            std::map<double, std::vector<const ui::RecordingPrinter::Item *>> byRow;
            for (const auto &it : page.items) {
                EXPECT_LE(it.x + ui.printer.textWidth(it.text), ui.printer.scaleWidth()) << it.text.toStdString();
                byRow[it.y].push_back(&it);
                // A printed item is traced back to its cell by its text. This works because every
                // filled cell has a text of its own; a duplicate in the test data would mark two
                // cells as printed at once. The set absorbs the code and description repeated on
                // further pages.
                for (int i = 0; i < 3; ++i)
                    for (int j = 0; j < cols; ++j)
                        if (!g.textMatrix(i, j).isEmpty() && g.textMatrix(i, j) == it.text)
                            printed.insert({i, j});
            }
            for (auto &[y, items] : byRow) {
                // Once sorted by x, comparing each item with the one before it is enough to find
                // an overlap. An item may end exactly where the next begins.
                std::sort(items.begin(), items.end(), [](auto *a, auto *b) { return a->x < b->x; });
                for (size_t k = 1; k < items.size(); ++k)
                    EXPECT_LE(items[k - 1]->x + ui.printer.textWidth(items[k - 1]->text), items[k]->x)
                        << items[k - 1]->text.toStdString() << " runs under " << items[k]->text.toStdString();
            }
            // Every page begins with the code and the description.
            EXPECT_TRUE(page.text().contains("Diarrhoeal diseases and gastroenteritis"));
        }
        size_t filled = 0;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < cols; ++j)
                filled += g.textMatrix(i, j).isEmpty() ? 0 : 1;
        EXPECT_EQ(printed.size(), filled) << "every cell with text is on paper";
    }
}

// A table taller and wider than a page goes on to pages down and across: every position lies on the page, and
// every cell with text is printed.
TEST(RsltGridPrint, ALargeTableGoesOnToPagesDownAndAcross)
{
    // The three sizes cover both directions together, then columns alone (1 x 41), then rows alone
    // (400 x 1), so that a fault in one direction is not hidden by the other.
    struct Case {
        int rows, cols;
    };
    for (const Case c : {Case{158, 40}, Case{1, 41}, Case{400, 1}}) {
        SCOPED_TRACE(testing::Message() << c.rows << "x" << c.cols);
        ui::GTestServices ui;
        grid::FlexGridModel g;
        g.setRows(c.rows);
        g.setCols(c.cols);
        // Each cell's text is its own position, such as "157:39", so a set of printed texts is
        // enough to tell which cells reached paper.
        for (int r = 0; r < c.rows; ++r)
            for (int k = 0; k < c.cols; ++k)
                g.setTextMatrix(r, k, QString("%1:%2").arg(r).arg(k));
        ui.prompter.answerMsg(ui::vbOK, "Printed successfully");
        EXPECT_TRUE(rsltPrintGrid(g, ui.printer));
        const auto docs = ui.printer.endedDocuments();
        ASSERT_EQ(docs.size(), 1u);
        std::set<QString> printed;
        for (const auto &page : docs[0].pages)
            for (const auto &it : page.items) {
                EXPECT_LE(it.x + ui.printer.textWidth(it.text), ui.printer.scaleWidth()) << it.text.toStdString();
                EXPECT_LE(it.y, ui.printer.scaleHeight()) << it.text.toStdString();
                printed.insert(it.text);
            }
        for (int r = 0; r < c.rows; ++r)
            for (int k = 0; k < c.cols; ++k)
                EXPECT_TRUE(printed.count(QString("%1:%2").arg(r).arg(k))) << r << ":" << k;
        EXPECT_FALSE(ui.printer.documentOpen());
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

// The Save As over an existing file killed at any moment of its write (SIGKILL in a child process): the file's name
// always holds either the old file or the whole new one, and what the killed save left beside it goes at the
// next save.
TEST(RsltGridExport, KilledWhileReplacingAFileTheNameHoldsTheOldOrTheWholeNewFile)
{
    // Large enough that a save takes measurable time and the kills below can land inside it.
    constexpr int kRows = 6000;
    grid::FlexGridModel big;
    big.setRows(kRows + 1);
    big.setCols(4);
    for (int c = 0; c < 4; ++c)
        big.setTextMatrix(0, c, QString("H%1").arg(c));
    for (int r = 1; r <= kRows; ++r) {
        big.setTextMatrix(r, 0, QString("C%1").arg(r));
        big.setTextMatrix(r, 1, QString("Cause %1").arg(r));
        big.setTextMatrix(r, 2, QString::number(r * 0.25));
        big.setTextMatrix(r, 3, QString::number(r));
    }
    grid::FlexGridModel small;
    fillGrid(small);
    for (const char *file : {"results.dbf", "results.mdb"}) {
        SCOPED_TRACE(file);
        const bool dbf = QString(file).endsWith(".dbf");
        auto dir = vorntest::makeTempDir();
        const QString path = dir->filePath(file);
        const QString location = dbf ? dir->path() : path;
        const QString table = dbf ? "results.dbf" : "results";
        // Each call sets up its own services and export state, so a save in a forked child depends
        // on no answers left over from the parent. The overwrite answer is queued only if the file
        // exists, as the question is not asked otherwise: OK for dBase, Yes for the database.
        auto save = [&](const grid::FlexGridModel &g) {
            ui::GTestServices ui;
            ui.prompter.setReportUnusedAnswers(false);
            RsltExportState st;
            ui.prompter.answerFile(path);
            if (QFileInfo::exists(path))
                ui.prompter.answerMsg(dbf ? ui::vbOK : ui::vbYes);
            ui.prompter.answerMsg(ui::vbOK, "Data exported successfully.");
            rsltSaveAs(g, st, dir->path());
        };
        save(small);
        const QByteArray old = readAll(path);
        ASSERT_FALSE(old.isEmpty());

        // How long a whole save takes here, so that the kills fall all over it.
        QElapsedTimer timer;
        timer.start();
        save(big);
        // In microseconds, and at least 1000, so that the delays derived from it still differ
        // between runs when a save is very fast.
        const qint64 whole = std::max<qint64>(timer.nsecsElapsed() / 1000, 1000);
        ASSERT_EQ(ImportToArr(location, table, &programBoxes).array().ubound(1), kRows - 1);
        // The timed save has replaced the file; the old bytes go back so that the first run starts
        // from the old file.
        ASSERT_TRUE(vorntest::writeTextFile(path, old));

        int sawOld = 0, sawNew = 0;
        for (int run = 0; run < 16; ++run) {
            const pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                // _exit() ends the child without running destructors or exit handlers; otherwise
                // the child could delete the temporary folder the parent is still using, or carry
                // on with the test run.
                save(big);
                _exit(0);
            }
            // Spreads the kills from the start of the save to just past its measured end: run 0
            // waits 0, run 7 half the time, run 14 the whole and run 15 about 7% more.
            usleep(useconds_t(whole * run / 14));
            kill(child, SIGKILL);
            // Waits until the child is really gone. Reading the file earlier could catch a write
            // still under way and blame the save for it.
            waitpid(child, nullptr, 0);
            const QByteArray now = readAll(path);
            if (now == old) {
                ++sawOld;
                continue;
            }
            // Anything but the old bytes must be the complete new file: it has to open as a table
            // and hold all 6000 rows, the last at index 5999.
            const vb::Variant back = ImportToArr(location, table, &programBoxes);
            ASSERT_TRUE(back.isArray()) << "run " << run << ": the name holds a damaged file";
            ASSERT_EQ(back.array().ubound(1), kRows - 1) << "run " << run << ": a part of the new file";
            ++sawNew;
            // Puts the old file back, so that the next run again replaces old with new. Runs that
            // found the old file skip this, as nothing has changed.
            ASSERT_TRUE(vorntest::writeTextFile(path, old));
        }
        // Just the old file is required to turn up, which the kill without delay in run 0 makes
        // likely. Whether a run gets as far as the new file depends on the machine's speed, so
        // sawNew has no such check.
        EXPECT_GT(sawOld, 0);
        EXPECT_EQ(sawOld + sawNew, 16);

        save(small);
        // Hidden entries and folders are listed too, so a leftover of any sort from the killed
        // saves would appear beside the one expected name.
        EXPECT_EQ(QDir(dir->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).join(','),
                  QFileInfo(path).fileName())
            << "the next save removes what the killed ones left";
    }
}
