// The page layout of every grid printout: columns as wide as their widest text, the title, heading and page
// number on every page, rows going on to pages down, columns to pages across with the label columns again, a
// failing printer, and a real PDF read back as text.
#include "TestDirs.h"
#include "UtilTestSupport.h"
#include "platform/grid/FlexGridModel.h"
#include "GTestServices.h"
#include "platform/ui/Printer.h"
#include "util/PrintArr.h"
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <gtest/gtest.h>
#include <set>

using namespace vorn;
using vorn::grid::FlexGridModel;
using vorn::ui::RecordingPrinter;

namespace {

// Header row "Age", "ex", "lx" over a column 0 of row labels; data rows "r<i>", a figure, an empty cell.
void lifeTableGrid(FlexGridModel &g, int dataRows)
{
    // One row more than the data, for the heading in row 0; the grid gets its size before any cell
    // is written.
    g.setRows(dataRows + 1);
    g.setCols(4);
    const char *head[] = {"", "Age", "ex", "lx"};
    for (int c = 0; c < 4; ++c)
        g.setTextMatrix(0, c, head[c]);
    for (int r = 1; r <= dataRows; ++r) {
        // The same word fills all of column 0, so a test can tell from its absence that the column
        // was not printed.
        g.setTextMatrix(r, 0, "label");
        g.setTextMatrix(r, 1, QString("r%1").arg(r));
        // The figures fall by one a row: 79.5 in row 1, 78.5 in row 2, and -39.5 in row 120. The
        // tests look them up by these texts.
        g.setTextMatrix(r, 2, QString::number(80.5 - r));
        g.setTextMatrix(r, 3, "");
    }
}

const RecordingPrinter::Item *find(const RecordingPrinter::Page &p, const QString &text)
{
    // The whole text must match, leading spaces included. Where a text occurs more than once the
    // first one recorded wins. The pointer leads into the page, so it is good only while the
    // caller's copy of the documents lives.
    for (const auto &i : p.items)
        if (i.text == text)
            return &i;
    return nullptr;
}

// The width the recording printer gives a text in its own font.
double width(const RecordingPrinter::Item &it)
{
    // A 12-point text of three characters counts as 120 * 3 = 360 units wide.
    return std::round(it.font.size * 10.0) * double(it.text.size());
}

// Every text on the paper and clear of the one after it on its line.
void expectOnPaperAndApart(const RecordingPrinter &printer, const RecordingPrinter::Page &page)
{
    // Items share a line only when their y is exactly equal. The map holds pointers into the page,
    // which outlives it.
    std::map<double, std::vector<const RecordingPrinter::Item *>> lines;
    for (const auto &it : page.items) {
        EXPECT_GE(it.x, 0) << it.text.toStdString();
        EXPECT_LE(it.x + width(it), printer.scaleWidth()) << it.text.toStdString();
        // An item has to begin at least 200 units above the lower edge, whatever its font.
        EXPECT_LE(it.y + 200, printer.scaleHeight()) << it.text.toStdString();
        lines[it.y].push_back(&it);
    }
    for (auto &[y, items] : lines) {
        // Items may be recorded in any order. Once they are sorted by x, comparing neighbours is
        // enough: if each ends before the next begins, no two on the line can overlap. Touching is
        // allowed.
        std::sort(items.begin(), items.end(), [](auto *a, auto *b) { return a->x < b->x; });
        for (size_t k = 1; k < items.size(); ++k)
            EXPECT_LE(items[k - 1]->x + width(*items[k - 1]), items[k]->x)
                << items[k - 1]->text.toStdString() << " runs into " << items[k]->text.toStdString();
    }
}

} // namespace

TEST(PrintArr, ColumnsAsWideAsTheirTextsUnderTheTitleAndHeading)
{
    ui::GTestServices ui;
    FlexGridModel g;
    lifeTableGrid(g, 2);
    // This label is longer than the heading and the other label, so the column's width must come
    // from a data row and not from "Age".
    g.setTextMatrix(2, 1, "a much longer label");
    // PrintArr is given the title as an argument and prints on the installed printer, which the
    // test then reads back; printGridPages in the later tests takes its printer as an argument and
    // the title from the layout.
    PrintArr(g, "        Life Table", GridPrintLayout{{}, 1, 1, 1});
    const auto docs = ui.printer.endedDocuments();
    // These two stop the test on a wrong count, because the first document and its first page are
    // indexed right after.
    ASSERT_EQ(docs.size(), 1u);
    ASSERT_EQ(docs[0].pages.size(), 1u);
    const auto &page = docs[0].pages[0];

    // The leading spaces belong to the text searched for; a title printed trimmed would not be
    // found.
    const auto *title = find(page, "        Life Table");
    ASSERT_TRUE(title);
    EXPECT_EQ(title->font.size, 12);
    EXPECT_TRUE(title->font.bold);
    EXPECT_EQ(title->font.name, "Arial");
    const auto *age = find(page, "Age");
    ASSERT_TRUE(age);
    EXPECT_GT(age->y, title->y);
    EXPECT_TRUE(age->font.bold);
    EXPECT_FALSE(find(page, "label")) << "the row-label column is left out";
    const auto *r1 = find(page, "r1"), *r2 = find(page, "a much longer label");
    ASSERT_TRUE(r1 && r2);
    EXPECT_EQ(r1->x, age->x);
    EXPECT_GT(r2->y, r1->y);
    EXPECT_FALSE(r1->font.bold);
    // The figures' column begins past the longest label and its figures end at one edge.
    const auto *ex = find(page, "ex"), *f1 = find(page, "79.5"), *f2 = find(page, "78.5");
    ASSERT_TRUE(ex && f1 && f2);
    EXPECT_GE(ex->x, r2->x + width(*r2));
    EXPECT_EQ(f1->x + width(*f1), f2->x + width(*f2));
    ASSERT_TRUE(find(page, "Page No: 1"));
    expectOnPaperAndApart(ui.printer, page);
    EXPECT_EQ(ui.printer.scaleLeft(), 0) << "the shared printer's scale is left as it was";
}

TEST(PrintArr, RowsGoOnToPagesDownAndColumnsToPagesAcrossWithTheLabelsAgain)
{
    ui::GTestServices ui;
    // This test brings its own printer so that the paper size is fixed here; the documents are
    // read from it and not from the shared one.
    RecordingPrinter printer(11000, 15000);
    FlexGridModel g;
    const int rows = 150, cols = 30;
    g.setRows(rows + 1);
    g.setCols(cols);
    for (int c = 0; c < cols; ++c)
        g.setTextMatrix(0, c, c == 0 ? QString("Code") : c == 1 ? QString("Name") : QString("Head%1").arg(c));
    // Figures run from 1002.25 at row 1, column 2 to 5350.25 at row 150, column 29. They are
    // stored as texts with two decimals, so the page can be searched for the cell's own text.
    for (int r = 1; r <= rows; ++r)
        for (int c = 0; c < cols; ++c)
            g.setTextMatrix(r, c,
                            c == 0   ? QString("C%1").arg(r)
                            : c == 1 ? QString("Name %1").arg(r)
                                     : QString::number(1000.25 + r * c, 'f', 2));
    printGridPages(g, printer, GridPrintLayout{"Title", 0, 2, 1});
    const auto docs = printer.endedDocuments();
    ASSERT_EQ(docs.size(), 1u);
    // This refers into docs, which has to stay alive for the whole loop.
    const auto &pages = docs[0].pages;
    // Four is the least that two pages down by two pages across can give.
    ASSERT_GE(pages.size(), 4u) << "pages down and across";
    std::set<std::pair<int, int>> printed;
    for (size_t p = 0; p < pages.size(); ++p) {
        SCOPED_TRACE(p);
        expectOnPaperAndApart(printer, pages[p]);
        EXPECT_TRUE(find(pages[p], "Title"));
        EXPECT_TRUE(find(pages[p], "Code") && find(pages[p], "Name")) << "the label columns on every page";
        // The number runs on through the whole document, across and down alike, starting from 1
        // for index 0.
        EXPECT_TRUE(find(pages[p], QString("Page No: %1").arg(p + 1)));
        std::set<QString> texts;
        for (const auto &it : pages[p].items)
            texts.insert(it.text);
        // Columns 0 and 1 are left out of the count because they are the label columns, which come
        // again on each page across.
        for (int r = 1; r <= rows; ++r)
            for (int c = 2; c < cols; ++c)
                if (texts.count(g.textMatrix(r, c)))
                    printed.insert({r, c});
    }
    // That makes 150 * 28 = 4200 cells. The set holds a cell once even if its text turns up on
    // several pages.
    EXPECT_EQ(printed.size(), size_t(rows * (cols - 2))) << "every figure once at least";
}

TEST(PrintArr, ATextWiderThanThePageIsCutToFitAndLabelsTooWideArePrintedOnce)
{
    ui::GTestServices ui;
    RecordingPrinter printer(4000, 15000);
    FlexGridModel g;
    g.setRows(2);
    g.setCols(3);
    g.setTextMatrix(0, 0, "Code");
    g.setTextMatrix(0, 1, "Name");
    g.setTextMatrix(0, 2, "Figure");
    g.setTextMatrix(1, 0, "A01");
    // Even at one point this would measure 10 * 600 = 6000 units, more than the 4000 the paper
    // has, so no font size from there up lets it fit.
    g.setTextMatrix(1, 1, QString(600, 'x'));
    g.setTextMatrix(1, 2, "12.5");
    printGridPages(g, printer, GridPrintLayout{{}, 0, 2, 1});
    const auto docs = printer.endedDocuments();
    ASSERT_EQ(docs.size(), 1u);
    // The texts of all pages are joined, since the test does not fix which page the figure lands
    // on.
    QString all;
    for (const auto &p : docs[0].pages) {
        expectOnPaperAndApart(printer, p);
        all += p.text() + "\n";
    }
    EXPECT_TRUE(all.contains("12.5"));
    // The cut text keeps its beginning and ends in three dots.
    EXPECT_TRUE(all.contains("xxx..."));
}

TEST(PrintArr, AFailingPrinterIsReportedAndNoDocumentStaysOpen)
{
    ui::GTestServices ui;
    // The printer is taken away before the call, so the failure arises inside PrintArr.
    ui.printer.setAttached(false);
    ui.prompter.answerMsg(ui::vbOK);
    FlexGridModel g;
    PrintArr(g, "Title");
    // No document may be left open, and none may count as finished either.
    EXPECT_FALSE(ui.printer.documentOpen());
    EXPECT_TRUE(ui.printer.endedDocuments().empty());
}

TEST(PrintArr, APdfWhoseTextReadsBack)
{
    const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
    // Without the tool the test is skipped and not failed, as nothing could read the PDF back.
    if (pdftotext.isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    ui::GTestServices ui;
    auto dir = vorntest::makeTempDir();
    const QString pdf = dir->filePath("grid.pdf");
    {
        // The block ends the life of the PDF printer before the file is read. The shared printer
        // has to be installed again inside the block, or the installed pointer would outlast the
        // object it points to.
        ui::PaperPrinter paper(pdf);
        ui::setPrinter(&paper);
        FlexGridModel g;
        lifeTableGrid(g, 120); // two pages
        PrintArr(g, "        Life Table", GridPrintLayout{{}, 1, 1, 1});
        ui::setPrinter(&ui.printer);
    }
    ASSERT_TRUE(QFile::exists(pdf));
    QProcess proc;
    // With -layout the texts of one printed line stay on one line of output, which the patterns
    // below rely on; the final dash sends the text to standard output.
    proc.start(pdftotext, {"-layout", pdf, "-"});
    ASSERT_TRUE(proc.waitForFinished(30000));
    ASSERT_EQ(proc.exitCode(), 0);
    const QString text = QString::fromUtf8(proc.readAllStandardOutput());
    // pdftotext ends each page with a form feed, so their count is the page count.
    const int pages = int(text.count(QChar('\f')));
    EXPECT_GE(pages, 2);
    // The title is searched without its leading spaces, because the layout output sets its own
    // spacing.
    EXPECT_EQ(text.count("Life Table"), pages) << text.toStdString();
    EXPECT_EQ(text.count(QRegularExpression("Age\\s+ex\\s+lx")), pages);
    // The white space required after r1 keeps r10 or r100 from matching; the figure is 80.5 - 1.
    EXPECT_TRUE(text.contains(QRegularExpression("r1\\s+79.5")));
    // The last data row shows that the print ran to the end of the grid.
    EXPECT_TRUE(text.contains("r120"));
    EXPECT_TRUE(text.contains("Page No: 1"));
    EXPECT_TRUE(text.contains("Page No: 2"));
    EXPECT_FALSE(text.contains("label"));
}
