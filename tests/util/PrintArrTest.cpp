// Printing grids: positions, fonts, page breaks with repeated header, and a real PDF read back as text.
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

using namespace vorn;
using vorn::grid::FlexGridModel;
using vorn::ui::RecordingPrinter;

namespace {

// Header row "Age", "ex", "lx" over column 0 labels; data rows "r<i>" ...
void lifeTableGrid(FlexGridModel &g, int dataRows)
{
    g.setRows(dataRows + 1);
    g.setCols(4);
    g.setColWidth(0, 500);
    g.setColWidth(1, 1000);
    g.setColWidth(2, 1200);
    g.setColWidth(3, 900);
    const char *head[] = {"", "Age", "ex", "lx"};
    for (int c = 0; c < 4; ++c)
        g.setTextMatrix(0, c, head[c]);
    for (int r = 1; r <= dataRows; ++r) {
        g.setTextMatrix(r, 0, "label");
        g.setTextMatrix(r, 1, QString("r%1").arg(r));
        g.setTextMatrix(r, 2, QString::number(80.5 - r));
        g.setTextMatrix(r, 3, "");
    }
    g.setRow(1);
    g.setCol(1);
}

const RecordingPrinter::Item *find(const RecordingPrinter::Page &p, const QString &text)
{
    for (const auto &i : p.items)
        if (i.text == text)
            return &i;
    return nullptr;
}

} // namespace

TEST(PrintArr, PositionsAndFonts)
{
    ui::GTestServices ui;
    FlexGridModel g;
    lifeTableGrid(g, 2);
    PrintArr(g, "        Life Table");
    const auto docs = ui.printer.endedDocuments();
    ASSERT_EQ(docs.size(), 1u);
    ASSERT_EQ(docs[0].pages.size(), 1u);
    const auto &page = docs[0].pages[0];
    const double h = g.cellHeight();

    const auto *title = find(page, "        Life Table");
    ASSERT_TRUE(title);
    EXPECT_EQ(title->x, 1000);
    EXPECT_EQ(title->y, 500 + 2 * h);
    EXPECT_EQ(title->font.size, 12);
    EXPECT_TRUE(title->font.bold && title->font.underline);
    EXPECT_EQ(title->font.name, "Arial");

    const auto *age = find(page, "Age");
    ASSERT_TRUE(age);
    EXPECT_EQ(age->x, 500); // column 0 is not printed; its width is the indent
    EXPECT_EQ(age->y, 1000 + 2 * h);
    EXPECT_TRUE(age->font.bold && age->font.underline);
    EXPECT_EQ(age->font.size, 10);
    EXPECT_EQ(find(page, "ex")->x, 1500);

    const auto *r2 = find(page, "r2");
    ASSERT_TRUE(r2);
    EXPECT_EQ(r2->y, 1000 + 4 * h);
    EXPECT_EQ(r2->font.size, 8);
    EXPECT_FALSE(r2->font.bold || r2->font.underline);
    EXPECT_FALSE(find(page, "label"));

    const auto *pageNo = find(page, "Page No: 1");
    ASSERT_TRUE(pageNo);
    EXPECT_EQ(pageNo->x, ui.printer.scaleWidth() / 2 - 500);
    EXPECT_EQ(pageNo->y, ui.printer.paperHeight() - 1500);
    // The shared printer's scale is left as it was.
    EXPECT_EQ(ui.printer.scaleLeft(), 0);
}

TEST(PrintArr, PagesRepeatTitleAndHeader)
{
    ui::GTestServices ui;
    RecordingPrinter printer(11000, 15000);
    ui::setPrinter(&printer);
    FlexGridModel g;
    g.setDefaultRowHeight(240);
    // With h = 240 and 8 point rows (184 twips high) the row on line n ends at 1184 + 240n: beyond 13,000
    // first on line 50, grid row 48.
    lifeTableGrid(g, 60);
    PrintArr(g, "T");
    auto docs = printer.endedDocuments();
    ASSERT_EQ(docs.size(), 1u);
    ASSERT_EQ(docs[0].pages.size(), 2u);
    const auto &p1 = docs[0].pages[0], &p2 = docs[0].pages[1];
    EXPECT_TRUE(find(p1, "r48"));
    EXPECT_FALSE(find(p1, "r49"));
    EXPECT_TRUE(find(p1, "Page No: 1"));
    ASSERT_TRUE(find(p2, "T"));
    ASSERT_TRUE(find(p2, "Age"));
    EXPECT_EQ(find(p2, "Age")->y, 1000 + 2 * 240);
    EXPECT_EQ(find(p2, "r49")->y, 1000 + 3 * 240);
    EXPECT_TRUE(find(p2, "Page No: 2"));

    // A page full exactly after the last row gets no page of its own.
    FlexGridModel exact;
    exact.setDefaultRowHeight(240);
    lifeTableGrid(exact, 48);
    PrintArr(exact, "T");
    docs = printer.endedDocuments();
    ASSERT_EQ(docs.size(), 2u);
    EXPECT_EQ(docs[1].pages.size(), 1u);
    ui::setPrinter(&ui.printer);
}

TEST(PrintArr, OneColumnPrintsTitleAndPageNumberOnly)
{
    ui::GTestServices ui;
    FlexGridModel g;
    g.setCols(1);
    g.setTextMatrix(0, 0, "x");
    PrintArr(g, "Title");
    const auto docs = ui.printer.endedDocuments();
    ASSERT_EQ(docs.size(), 1u);
    EXPECT_EQ(docs[0].pages[0].text(), "Title\nPage No: 1");
}

TEST(PrintArr, AFailingPrinterIsReportedAndNoDocumentStaysOpen)
{
    ui::GTestServices ui;
    ui.printer.setAttached(false);
    ui.prompter.answerMsg(ui::vbOK);
    FlexGridModel g;
    PrintArr(g, "Title");
    EXPECT_FALSE(ui.printer.documentOpen());
    EXPECT_TRUE(ui.printer.endedDocuments().empty());
}

TEST(PrintArr, APdfWhoseTextReadsBack)
{
    const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
    if (pdftotext.isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    ui::GTestServices ui;
    auto dir = vorntest::makeTempDir();
    const QString pdf = dir->filePath("grid.pdf");
    {
        ui::PaperPrinter paper(pdf);
        ui::setPrinter(&paper);
        FlexGridModel g;
        lifeTableGrid(g, 70); // two pages
        PrintArr(g, "        Life Table");
        ui::setPrinter(&ui.printer);
    }
    ASSERT_TRUE(QFile::exists(pdf));
    QProcess proc;
    proc.start(pdftotext, {"-layout", pdf, "-"});
    ASSERT_TRUE(proc.waitForFinished(30000));
    ASSERT_EQ(proc.exitCode(), 0);
    const QString text = QString::fromUtf8(proc.readAllStandardOutput());
    EXPECT_EQ(text.count("Life Table"), 2) << text.toStdString();
    EXPECT_EQ(text.count(QRegularExpression("Age\\s+ex\\s+lx")), 2);
    EXPECT_TRUE(text.contains(QRegularExpression("r1\\s+79.5")));
    EXPECT_TRUE(text.contains("r70"));
    EXPECT_TRUE(text.contains("Page No: 1"));
    EXPECT_TRUE(text.contains("Page No: 2"));
    EXPECT_FALSE(text.contains("label"));
}
