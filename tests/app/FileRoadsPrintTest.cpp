// The roads that write a printout: every text of a grid on the paper, and the file chosen in the print dialog.
#include "FileRoads.h"
#include "charts/frmnew.h"
#include "demography/DemographyForms.h"
#include "demography/frmPopPrymd.h"
#include "dictionary/frmCOB.h"
#include "lifetable/frmDale.h"
#include "lifetable/frmLifeTable.h"
#include "platform/grid/FlexGrid.h"
#include "platform/ui/Printer.h"
#include "reports/frmSummaryReport.h"
#include "results/frmShowRslt.h"
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <set>

using namespace vorn;
using namespace fileroads;

namespace {

// A PDF file in the place of the printer, the printer dialog answered at once.
class PdfPrinter : public ui::PaperPrinter
{
public:
    using ui::PaperPrinter::PaperPrinter;
    // Returning true stands for a pressed Print button, so the click on Print does not wait for a
    // person.
    bool showPrinterDialog() override { return true; }
};

// One printed word with its box: x0, y0 is the top-left corner and x1, y1 the bottom-right, so y
// grows downwards. Pages count from 1.
struct Word {
    int page;
    double x0, y0, x1, y1;
    QString text;
};

// The width and height are those of the last page read, and the bounds check measures the words of
// every page against them.
struct PdfText {
    double width = 0, height = 0;
    std::vector<Word> words;
    int pages = 0;
};

// Gives an empty string when the program is not on the search path; the page test skips on that.
QString tool(const char *name)
{
    return QStandardPaths::findExecutable(QString::fromLatin1(name));
}

// The words of the PDF with their boxes (pdftotext -bbox), in points from the page's top-left corner.
PdfText readPdf(const QString &pdf)
{
    PdfText out;
    QProcess p;
    p.start(tool("pdftotext"), {"-bbox", pdf, "-"});
    // A tool that fails or runs past the minute leaves little or no output; with no page in it,
    // the caller's check on the page count fails instead of passing on nothing.
    p.waitForFinished(60000);
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    static const QRegularExpression page("<page width=\"([0-9.]+)\" height=\"([0-9.]+)\">");
    static const QRegularExpression word("<word xMin=\"([-0-9.]+)\" yMin=\"([-0-9.]+)\" xMax=\"([-0-9.]+)\" "
                                         "yMax=\"([-0-9.]+)\">([^<]*)</word>");
    // Finding only the start of either tag walks pages and words in document order, so each word
    // gets the number of the page opened before it.
    static const QRegularExpression any("<page |<word ");
    qsizetype at = 0;
    for (auto m = any.globalMatch(html); m.hasNext();) {
        const auto hit = m.next();
        at = hit.capturedStart();
        if (hit.captured(0) == "<page ") {
            const auto pm = page.match(html, at);
            out.width = pm.captured(1).toDouble();
            out.height = pm.captured(2).toDouble();
            ++out.pages;
        } else {
            const auto wm = word.match(html, at);
            // A search from an offset may also hit further on. Without the test on the start, a
            // word tag that does not fit the pattern would be read as the next word, and that one
            // would then be counted twice.
            if (wm.hasMatch() && wm.capturedStart() == at) {
                QString t = wm.captured(5);
                // The tool writes markup, so its entities are turned back into characters before
                // the words are compared with the grid's texts.
                t.replace("&amp;", "&").replace("&lt;", "<").replace("&gt;", ">").replace("&quot;", "\"");
                out.words.push_back({out.pages, wm.captured(1).toDouble(), wm.captured(2).toDouble(),
                                     wm.captured(3).toDouble(), wm.captured(4).toDouble(), t});
            }
        }
    }
    return out;
}

// Every word on its page and clear of the words beside it; every word of the grid's texts printed.
void expectFitsItsPages(const PdfText &pdf, const grid::FlexGridModel *g, int firstColumn, const std::string &where)
{
    ASSERT_GT(pdf.pages, 0) << where;
    ASSERT_FALSE(pdf.words.empty()) << where;
    // Filled while the bounds are checked, and used at the end to look up the grid's words.
    std::multiset<QString> printed;
    for (const Word &w : pdf.words) {
        printed.insert(w.text);
        EXPECT_GE(w.x0, 0) << where << ": " << w.text.toStdString();
        EXPECT_LE(w.x1, pdf.width) << where << ": " << w.text.toStdString() << " ends at " << w.x1 << " on a page of "
                                   << pdf.width;
        EXPECT_LE(w.y1, pdf.height) << where << ": " << w.text.toStdString();
    }
    for (size_t i = 0; i < pdf.words.size(); ++i)
        for (size_t j = i + 1; j < pdf.words.size(); ++j) {
            const Word &a = pdf.words[i], &b = pdf.words[j];
            // Two boxes meet when they overlap by more than half a point both across and down.
            // With one word ending at 20, a neighbour starting at 19.6 is let through, while one
            // starting at 19.4 counts as a collision if they share a line.
            const bool meet = a.page == b.page && a.x0 < b.x1 - 0.5 && b.x0 < a.x1 - 0.5 && a.y0 < b.y1 - 0.5
                              && b.y0 < a.y1 - 0.5;
            EXPECT_FALSE(meet) << where << ": " << a.text.toStdString() << " runs into " << b.text.toStdString();
        }
    if (!g)
        return;
    // Texts are compared word by word, since a cell may be wrapped over several lines. A word cut
    // at the cell's edge is printed as another word and so is not found. The look-up ignores
    // position and number: one printing of a word answers for all cells that hold it.
    for (int r = 0; r < g->rows(); ++r)
        for (int c = firstColumn; c < g->cols(); ++c)
            for (const QString &w : g->textMatrix(r, c).split(' ', Qt::SkipEmptyParts))
                EXPECT_TRUE(printed.count(w) > 0) << where << ": the text " << g->textMatrix(r, c).toStdString()
                                                  << " of row " << r << " column " << c << " is not printed whole";
}

// The size of each picture on the paper (pdfimages -list), against the page's.
void expectPicturesFit(const QString &pdf, const std::string &where)
{
    QProcess info;
    info.start(tool("pdfinfo"), {pdf});
    info.waitForFinished(30000);
    const auto size = QRegularExpression("Page size:\\s+([0-9.]+) x ([0-9.]+) pts")
                          .match(QString::fromUtf8(info.readAllStandardOutput()));
    ASSERT_TRUE(size.hasMatch()) << where;
    QProcess list;
    list.start(tool("pdfimages"), {"-list", pdf});
    list.waitForFinished(30000);
    int images = 0;
    for (const QString &line : QString::fromUtf8(list.readAllStandardOutput()).split('\n')) {
        // Runs of blanks that pad the columns are made single before the split. The title line and
        // the ruler under it drop out because their third field is not "image", and the length
        // test guards the reads up to field 13.
        const QStringList f = line.simplified().split(' ');
        if (f.size() < 14 || f[2] != "image")
            continue;
        ++images;
        // Pixels divided by pixels per inch give inches, and 72 points make an inch: 1200 pixels
        // at 150 per inch are 576 points, which fits a page 595 points wide.
        const double w = f[3].toDouble() / f[12].toDouble() * 72, h = f[4].toDouble() / f[13].toDouble() * 72;
        EXPECT_LE(w, size.captured(1).toDouble() + 0.5) << where;
        EXPECT_LE(h, size.captured(2).toDouble() + 0.5) << where;
    }
    // Without this a printout that holds no picture would pass, as the loop would have nothing to
    // measure.
    EXPECT_GE(images, 1) << where;
}

// A printing window as the user reaches it: the window, its grid (none for a picture or an outline) and its
// Print button.
struct Printing {
    QWidget *window = nullptr;
    const grid::FlexGridModel *grid = nullptr;
    QPushButton *print = nullptr;
};

// One window that prints. Both tests below walk the same table, and the first also compares its
// files with the callers found in the sources, so a new printing window needs a row here.
struct PrintRoad {
    const char *file;
    const char *what;
    // Only -1 leads to the picture check. An outline takes the text check with a null grid, so its
    // words are held to the page but not compared with cells, and the -2 is never used as a
    // column.
    int firstColumn; // the first grid column a printout shows (-1: a picture; -2: an outline of lines)
    // Opens the window and gives its grid (null for a picture) and its Print button.
    std::function<Printing(Demo &)> open;
    const char *said; // the box after printing; empty: none
};

// Each opener passes a null button on when its window did not open, and the tests stop on that
// before they touch the window. The life table starts at column 1, so its column 0 is not looked
// for on the paper.
const PrintRoad kPrintRoads[] = {
    {"results/frmShowRslt.cpp", "the result grid", 0,
     [](Demo &d) -> Printing {
         auto *win = d.open<frmShowRslt>("mnu_iDalyAgSxCa", frmShowRslt::kFormName);
         return {win, win ? &win->msflgADW() : nullptr, win ? win->print() : nullptr};
     },
     "Printed successfully"},
    {"reports/frmSummaryReport.cpp", "a summary report", 0,
     [](Demo &d) -> Printing {
         auto *win = d.open<frmSummaryReport>("mnu_bpuiDalyPdDalyspcauses", frmSummaryReport::kUnitForm);
         return {win, win ? &win->MSFlexGrid1() : nullptr, win ? win->cmdPrint() : nullptr};
     },
     "Printed successfully"},
    {"lifetable/frmDale.cpp", "DALE Results", 0,
     [](Demo &d) -> Printing {
         auto *win = d.open<frmDale>("mnu_DaleShow", "frmDale");
         return {win, win ? &win->flxdale->model() : nullptr, win ? win->cmdPrint : nullptr};
     },
     ""},
    {"lifetable/frmLifeTable.cpp", "the life table", 1,
     [](Demo &d) -> Printing {
         frmLifeTable *win = lifeTable(d);
         return {win, win ? &win->grdLTF->model() : nullptr, win ? win->IdPrn : nullptr};
     },
     ""},
    {"demography/frmPopPrymd.cpp", "the population pyramid", -1,
     [](Demo &d) -> Printing {
         auto *win = d.open<frmPopPrymd>("mnu_popPryd", demogform::frmPopPrymd);
         return {win, nullptr, win ? buttonCaptioned(win, "Print") : nullptr};
     },
     ""},
    {"charts/frmnew.cpp", "a chart", -1,
     [](Demo &d) -> Printing {
         auto *win = d.open<charts::frmnew>("mnu_bpuGraphs", charts::frmnew::kForm);
         return {win, nullptr, win ? buttonCaptioned(win, "Print") : nullptr};
     },
     ""},
    {"dictionary/frmCOB.cpp", "the causes outline", -2,
     [](Demo &d) -> Printing {
         auto *win = d.open<frmCOB>("mnu_CauseGrps", "frmCOB");
         return {win, nullptr, win ? buttonCaptioned(win, "Print") : nullptr};
     },
     "printed Sucessfully"},
};

} // namespace

TEST(FileRoads, EveryPrintoutKeepsItsTextsOnThePage)
{
    std::set<QString> covered;
    for (const PrintRoad &r : kPrintRoads)
        covered.insert(QString::fromLatin1(r.file));
    covered.insert("results/RsltGridExport.cpp"); // the result grid's printout, which its window calls
    // The files that define the printing functions are left out of the search. Comparing joined
    // strings makes a failure show both lists, so the file that differs can be read off.
    EXPECT_EQ(joined(callersOf({"printer", "PrintArr", "printGridPages"},
                               {"util/PrintArr.cpp", "platform/ui/Printer.cpp", "platform/ui/QtServices.cpp"})),
              joined(covered));
    // The skip comes after the comparison with the sources, which needs no tools and so runs on
    // every machine.
    if (tool("pdftotext").isEmpty() || tool("pdfimages").isEmpty() || tool("pdfinfo").isEmpty())
        GTEST_SKIP() << "poppler-utils is not installed";

    Demo d;
    ASSERT_NE(d.w, nullptr);
    int n = 0;
    for (const PrintRoad &road : kPrintRoads) {
        SCOPED_TRACE(road.what);
        const Printing printing = road.open(d);
        QPushButton *print = printing.print;
        ASSERT_NE(print, nullptr);
        // Each road prints to a numbered file of its own, so one that writes nothing cannot pass
        // on the file of the road before.
        const QString pdf = QDir(d.out->path()).filePath(QStringLiteral("print%1.pdf").arg(++n));
        {
            PdfPrinter paper(pdf);
            // The program is handed a pointer to a local object, so its usual printer has to be
            // put back before the block ends.
            ui::setPrinter(&paper);
            // The first character of an empty text is the terminating zero, so a road without a
            // closing box queues no answer.
            if (*road.said)
                d.run.ui.prompter.answerMsg(ui::vbOK, road.said);
            click(print);
            ui::setPrinter(&d.run.ui.printer);
        }
        EXPECT_TRUE(d.run.ui.prompter.unexpected().empty()) << d.run.ui.prompter.texts().join(" | ").toStdString();
        d.run.ui.prompter.reset();
        ASSERT_TRUE(QFile::exists(pdf)) << road.what;
        if (road.firstColumn == -1)
            expectPicturesFit(pdf, road.what);
        else
            expectFitsItsPages(readPdf(pdf), printing.grid, road.firstColumn, road.what);
        // Closed only after the checks, because printing.grid points into the window's own grid.
        printing.window->close();
    }
}

namespace {

// The print dialog as a person answers it on a machine without a printer: "Print to File (PDF)" chosen, the
// file's name typed, Print. Each dialog shown from now on is answered so, each with a file of its own.
class PrintDialogAnswer
{
public:
    explicit PrintDialogAnswer(const QDir &dir) : m_dir(dir)
    {
        // The click on Print does not come back while the modal dialog is up, so the answer has to
        // come from a timer that fires in the dialog's own event loop.
        QObject::connect(&m_poll, &QTimer::timeout, &m_poll, [this] { answer(); });
        m_poll.start(5);
    }
    // The paths typed so far, one for each dialog that offered a file, so the size tells how many
    // were answered.
    QStringList files;

private:
    void answer()
    {
        auto *dlg = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget());
        // Most ticks find no print dialog and do nothing. The flag keeps a tick that arrives
        // during the typing or the click from answering the same dialog a second time.
        if (!dlg || !dlg->isVisible() || m_answering)
            return;
        m_answering = true;
        auto *printers = dlg->findChild<QComboBox *>("printers");
        auto *name = dlg->findChild<QLineEdit *>("filename");
        auto *buttons = dlg->findChild<QDialogButtonBox *>();
        // A dialog without the expected parts is rejected as well as reported; left open, it would
        // hold up the test.
        if (!printers || !name || !buttons || printers->findText("Print to File (PDF)") < 0) {
            ADD_FAILURE() << "the print dialog offers no file";
            dlg->reject();
        } else {
            // The file entry is chosen before the name is typed, and selectAll lets the typing
            // replace a name already in the field.
            printers->setCurrentIndex(printers->findText("Print to File (PDF)"));
            files << m_dir.filePath(QStringLiteral("dialog%1.pdf").arg(files.size() + 1));
            name->setFocus();
            name->selectAll();
            QTest::keyClicks(name, files.last());
            QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
        }
        m_answering = false;
    }
    QDir m_dir;
    QTimer m_poll;
    bool m_answering = false;
};

} // namespace

// With no printer on the machine (no print server), every Print button reaches the print dialog, and the file
// chosen there holds the printout.
TEST(FileRoads, EveryPrintoutGoesToTheFileChosenInThePrintDialog)
{
    if (!QPrinterInfo::defaultPrinter().isNull())
        GTEST_SKIP() << "a default printer is installed";
    Demo d;
    ASSERT_NE(d.w, nullptr);
    for (const PrintRoad &road : kPrintRoads) {
        SCOPED_TRACE(road.what);
        const Printing printing = road.open(d);
        ASSERT_NE(printing.print, nullptr);
        // Declared before the dialog's answerer, so the folder outlives it. Both are new for each
        // road, which makes the expected file dialog1.pdf every time.
        QTemporaryDir out;
        PrintDialogAnswer dialog(QDir(out.path()));
        {
            // Made without a file, unlike PdfPrinter above, and with its own showPrinterDialog, so
            // the real dialog has to supply the path.
            ui::PaperPrinter paper;
            ui::setPrinter(&paper);
            if (*road.said)
                d.run.ui.prompter.answerMsg(ui::vbOK, road.said);
            click(printing.print);
            ui::setPrinter(&d.run.ui.printer);
        }
        EXPECT_TRUE(d.run.ui.prompter.unexpected().empty()) << d.run.ui.prompter.texts().join(" | ").toStdString();
        d.run.ui.prompter.reset();
        // No entry means that no dialog came up or that it offered no file; two mean that it was
        // shown again. Stopping here also keeps first() from being called on an empty list.
        ASSERT_EQ(dialog.files.size(), 1) << "the print dialog was shown once";
        // QFileInfo gives size 0 for a file that does not exist, so this covers a missing file as
        // well as an empty one.
        EXPECT_GT(QFileInfo(dialog.files.first()).size(), 0) << road.what;
        printing.window->close();
    }
}
