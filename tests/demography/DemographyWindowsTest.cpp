// The demographic tools as the user reaches them from the menus of the program on the demonstration study: the
// population and deaths by custom intervals and sexes stepped over two BPUs, the pyramid of a BPU at three scales
// saved as each picture kind and printed, the pyramid tool, the interpolator's runs, chart, import and save, and
// the open-interval calculator.
#include "DemoProgram.h"
#include "ShellFixture.h"
#include "TestDirs.h"
#include "demography/DemographyForms.h"
#include "charts/frmnew.h"
#include "demography/PopDeathRegroup.h"
#include "demography/frmInterpolate.h"
#include "demography/frmPopDthAS.h"
#include "demography/frmPopPrymd.h"
#include "demography/frmShowRsltpopdth.h"
#include "demography/frmToolsPP.h"
#include "demography/frmoiagd.h"
#include "platform/grid/FlexGrid.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/Printer.h"
#include "platform/value/Runtime.h"
#include "util/ImportToArr.h"
#include "util/mnupopup.h"
#include <QAction>
#include <QApplication>
#include <QProgressBar>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <cmath>
#include <QTest>
#include <gtest/gtest.h>

using namespace vorn;
using namespace demotest;
using vb::Variant;
using vb::VArray;

namespace {
// The exchange engine's boxes go to the program's prompter, as the windows send them.
vorn::ui::PrompterNotices programBoxes;

template <class T> T *open(shelltest::ShellRun &run, FRMMAINMENU &w, const QStringList &path, const char *form)
{
    QAction *a = menuPath(w, path);
    EXPECT_NE(a, nullptr) << path.join(" > ").toStdString();
    if (!a)
        return nullptr;
    a->trigger();
    return qobject_cast<T *>(run.ui.forms.loaded(QString::fromLatin1(form)));
}

// Keys as a person types them, into the widget that shows the grid (its editing contract takes them).
void type(grid::FlexGridModel &g, const QString &keys)
{
    auto *view = qobject_cast<grid::FlexGrid *>(g.parent());
    ASSERT_NE(view, nullptr);
    for (QChar c : keys) {
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            QTest::keyClick(view, Qt::Key_Return);
        else
            QTest::keyClicks(view, QString(c));
    }
}

// The sum over the age rows of one BPU and year whose start lies in [lo, hi] (hi < 0: open).
double sliceSum(const Variant &arr, int y, int b, int lo, int hi, int col)
{
    const VArray &a = arr.array();
    double s = 0;
    for (int k = a.lbound(3); k <= a.ubound(3); ++k) {
        const Variant &start = a(y, b, k, 0);
        if (start.isEmpty())
            continue;
        const double v = start.toDouble();
        if (v >= lo && (hi < 0 || v <= hi))
            s += a(y, b, k, col).toDouble();
    }
    return s;
}

QByteArray head(const QString &path, int n)
{
    return vorntest::readFileBytes(path).left(n);
}

} // namespace

TEST(DemographyWindows, PopulationAndDeathsByCustomIntervalsAndSexesForTwoBpus)
{
    DemoFolder demo;
    shelltest::ShellRun run(demo.path);
    FRMMAINMENU *w = run.start();
    ASSERT_NE(w, nullptr);
    const StudyContext &ctx = run.state.ctx;
    ASSERT_TRUE(ctx.ArrPop4D.isArray());
    ASSERT_GE(ctx.VctrBPULst.array().ubound(1), 1);
    const int y = demog::studyYearIndex(ctx.VctrYrLst, ctx.iBDSYear);

    for (int mode : {1, 2}) {
        auto *iv = open<frmPopDthAS>(run, *w,
                                     {"View", mode == 1 ? "Population by age and sex" : "Deaths by age and sex"},
                                     demogform::frmPopDthAS);
        ASSERT_NE(iv, nullptr);
        EXPECT_EQ(iv->windowTitle(), QStringLiteral("DEMO - 2021 : ")
                                         + (mode == 1 ? "Population by age and Sex" : "Deaths by Age and Sex"));
        // Custom intervals typed: Enter in the last end age adds the next interval from the age after it.
        grid::FlexGridModel &g = iv->msflgAGM();
        g.setRow(1);
        g.setCol(0);
        // The first start age, then the end ages down their column: each Enter starts the next interval.
        type(g, "0");
        QTest::keyClick(qobject_cast<grid::FlexGrid *>(g.parent()), Qt::Key_Right);
        type(g, "14\n");
        EXPECT_EQ(g.textMatrix(2, 0), "15");
        EXPECT_EQ(g.row(), 2);
        EXPECT_EQ(g.col(), 1);
        type(g, "49\n");
        type(g, "W");
        EXPECT_EQ(g.textMatrix(3, 1), "W");
        const Variant &source = mode == 1 ? ctx.ArrPop4D : ctx.ArrDth4D;
        ASSERT_TRUE(source.isArray());

        iv->option("MF")->click();
        iv->cmdOK_Click();
        EXPECT_TRUE(run.ui.prompter.boxes().empty()) << run.ui.prompter.texts().join(" | ").toStdString();
        auto *shown = qobject_cast<frmShowRsltpopdth *>(run.ui.forms.loaded(demogform::frmShowRsltpopdth));
        ASSERT_NE(shown, nullptr);
        // Inside the main window's document area, whole, at its place.
        QCoreApplication::processEvents();
        const QWidget *frame = shown->parentWidget();
        ASSERT_NE(frame, nullptr);
        const QRect room = w->findChild<QMdiArea *>()->viewport()->rect();
        EXPECT_TRUE(room.contains(frame->geometry()))
            << frame->x() << "," << frame->y() << " " << frame->width() << "x" << frame->height();
        EXPECT_FALSE(run.ui.forms.isVisible(demogform::frmPopDthAS));
        for (int b : {0, 1}) {
            grid::FlexGridModel &r = shown->msflgAsgPopDth();
            EXPECT_EQ(shown->lblcrntbpuid()->text(), "The Current BPUID :" + vb::CStr(ctx.VctrBPULst.array()(b)));
            EXPECT_EQ(shown->lblcrntbdsyear()->text(), "The Current Year :" + QString::number(ctx.iBDSYear));
            ASSERT_EQ(r.rows(), 4);
            ASSERT_EQ(r.cols(), 4);
            EXPECT_EQ(r.textMatrix(0, 2), "M");
            EXPECT_EQ(r.textMatrix(0, 3), "F");
            const int spans[3][2] = {{0, 14}, {15, 49}, {50, -1}};
            for (int i = 0; i < 3; ++i) {
                EXPECT_EQ(vb::Val(r.textMatrix(i + 1, 2)),
                          vb::roundHalfEven(sliceSum(source, y, b, spans[i][0], spans[i][1], 3)))
                    << "mode " << mode << " bpu " << b << " row " << i;
                EXPECT_EQ(vb::Val(r.textMatrix(i + 1, 3)),
                          vb::roundHalfEven(sliceSum(source, y, b, spans[i][0], spans[i][1], 2)));
            }
            if (b == 0) {
                EXPECT_FALSE(shown->cmdPrev()->isEnabled());
                shown->cmdNext_Click();
            }
        }
        // Close goes back to the intervals, and OK then starts again at the first BPU in another layout.
        shown->close();
        EXPECT_TRUE(run.ui.forms.isVisible(demogform::frmPopDthAS));
        iv->option("P")->click();
        iv->cmdOK_Click();
        shown = qobject_cast<frmShowRsltpopdth *>(run.ui.forms.loaded(demogform::frmShowRsltpopdth));
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->msflgAsgPopDth().textMatrix(0, 2), "Persons");
        EXPECT_EQ(vb::Val(shown->msflgAsgPopDth().textMatrix(3, 2)),
                  vb::roundHalfEven(sliceSum(source, y, 0, 50, -1, 4)));
        run.ui.forms.unload(demogform::frmShowRsltpopdth);
        run.ui.forms.unload(demogform::frmPopDthAS);
    }
}

TEST(DemographyWindows, OverlappingIntervalsAreRefusedBeforeAnythingIsSummed)
{
    DemoFolder demo;
    shelltest::ShellRun run(demo.path);
    FRMMAINMENU *w = run.start();
    ASSERT_NE(w, nullptr);
    auto *iv = open<frmPopDthAS>(run, *w, {"View", "Population by age and sex"}, demogform::frmPopDthAS);
    ASSERT_NE(iv, nullptr);
    grid::FlexGridModel &g = iv->msflgAGM();
    g.setRows(3);
    g.setTextMatrix(1, 0, "0");
    g.setTextMatrix(1, 1, "9");
    g.setTextMatrix(2, 0, "5");
    run.ui.prompter.answerMsg(ui::vbOK, "greater than previous row EAI");
    iv->cmdOK_Click();
    EXPECT_FALSE(run.ui.forms.isLoaded(demogform::frmShowRsltpopdth));
    EXPECT_EQ(g.row(), 2);
    EXPECT_EQ(g.textMatrix(2, 0), "5"); // the user's interval is left to correct
    // After a refusal a passing cell clears the mark again: Enter in the last end age adds the next row.
    g.setTextMatrix(2, 0, "10");
    EXPECT_EQ(g.textMatrix(2, 1), "w"); // OK made the last interval the open one
    g.setTextMatrix(2, 1, "");
    g.setRow(2);
    g.setCol(1);
    type(g, "19\n");
    EXPECT_EQ(g.rows(), 4);
    EXPECT_EQ(g.textMatrix(3, 0), "20");
}

TEST(DemographyWindows, ThePyramidOfABpuAgreesWithItsFiguresAtThreeScalesAndIsSavedAndPrinted)
{
    DemoFolder demo;
    shelltest::ShellRun run(demo.path);
    FRMMAINMENU *w = run.start();
    ASSERT_NE(w, nullptr);
    auto *p = open<frmPopPrymd>(run, *w, {"Results", "Population Pyramid"}, demogform::frmPopPrymd);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(run.ui.prompter.boxes().empty()) << run.ui.prompter.texts().join(" | ").toStdString();
    ASSERT_TRUE(p->hasDrawing());
    const StudyContext &ctx = run.state.ctx;
    EXPECT_EQ(p->lblBPU()->text(), vb::CStr(ctx.VctrBPULst.array()(0)));
    const Variant pop = run.state.hooks.Build4DArrPopData();
    const std::vector<demog::PyramidRow> rows = demog::pyramidRows(pop,
                                                                   demog::studyYearIndex(ctx.VctrYrLst, ctx.iBDSYear),
                                                                   1);
    ASSERT_GE(rows.size(), 2u);

    struct Scale {
        const char *scale;
        const char *unitWord; // in the caption
    };
    for (const Scale &s :
         {Scale{"1000", "Population in"}, Scale{"100", "Population in"}, Scale{"1000000", "Population in"}}) {
        run.state.settings.SCALE = QString::fromLatin1(s.scale);
        run.state.menu.iCrntBpu = 0;
        p->cmdNxt_Click();
        EXPECT_EQ(p->lblBPU()->text(), vb::CStr(ctx.VctrBPULst.array()(1)));
        const demog::PyramidScene &scene = p->scene();
        ASSERT_EQ(scene.maleBars.size(), rows.size());
        const double perUnit = scene.male.width() / (run.state.settings.XMAX == 0 ? 100 : run.state.settings.XMAX);
        for (size_t i = 0; i < rows.size(); ++i) {
            EXPECT_NEAR(scene.maleBars[i].rect.width() / perUnit * scene.totalFactor, rows[i].male,
                        1e-6 * rows[i].male + 1e-6)
                << s.scale << " group " << i;
            EXPECT_NEAR(scene.femaleBars[i].rect.width() / perUnit * scene.totalFactor, rows[i].female,
                        1e-6 * rows[i].female + 1e-6);
        }
        // The caption names what one unit of the axis stands for; the note, where that is not the scale, the same.
        EXPECT_EQ(scene.unitCaption, "Population in " + demog::unitsInWords(scene.totalFactor)) << s.scale;
        const double scaleValue = QString::fromLatin1(s.scale).toDouble();
        if (scene.totalFactor != scaleValue)
            EXPECT_TRUE(scene.note.startsWith("The population has been divided by "
                                              + demog::unitsInWords(scene.totalFactor).chopped(1) + " to fit"))
                << scene.note.toStdString();
        else
            EXPECT_FALSE(scene.note.startsWith("The population has been")) << scene.note.toStdString();
    }

    // A scale of 0 is refused with a message; nothing is drawn and the window stays.
    run.state.settings.SCALE = QStringLiteral("0");
    run.ui.prompter.answerMsg(ui::vbOK, "should be above 0");
    p->cmdTop_Click();
    EXPECT_FALSE(p->hasDrawing());
    run.state.settings.SCALE = QStringLiteral("1000");
    p->cmdTop_Click();
    ASSERT_TRUE(p->hasDrawing());

    // The main window's bar runs while the population is read and drawn, and is hidden after, also when the
    // reading fails.
    {
        auto keep = run.state.hooks.Build4DArrPopData;
        bool shownWhileReading = false;
        int maximum = 0, valueWhileReading = 0;
        run.state.hooks.Build4DArrPopData = [&] {
            shownWhileReading = w->isProgressShown();
            maximum = w->ProgressBar1()->maximum();
            valueWhileReading = w->ProgressBar1()->value();
            return keep();
        };
        p->cmdNxt_Click();
        EXPECT_TRUE(shownWhileReading);
        EXPECT_EQ(maximum, 20);
        EXPECT_EQ(valueWhileReading, 1);
        EXPECT_FALSE(w->isProgressShown());
        EXPECT_EQ(w->ProgressBar1()->value(), 3);
        ASSERT_TRUE(p->hasDrawing());
        run.state.hooks.Build4DArrPopData = []() -> Variant { throw vb::VbError(7); };
        run.ui.prompter.answerMsg(ui::vbOK, "");
        p->cmdTop_Click();
        EXPECT_FALSE(w->isProgressShown());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        run.state.hooks.Build4DArrPopData = keep;
    }

    // No population read: said, nothing drawn.
    {
        auto keep = run.state.hooks.Build4DArrPopData;
        run.state.hooks.Build4DArrPopData = [] { return Variant(); };
        run.ui.prompter.answerMsg(ui::vbOK, "There is no population available");
        p->cmdTop_Click();
        EXPECT_FALSE(p->hasDrawing());
        run.state.hooks.Build4DArrPopData = keep;
        p->cmdTop_Click();
        ASSERT_TRUE(p->hasDrawing());
    }

    // Save As: each entry writes the kind it names; a name ending in .emf is refused; the clipboard is left alone.
    auto dir = vorntest::makeTempDir();
    struct Kind {
        const char *file;
        int entry;
        QByteArray magic;
    };
    const Kind kinds[] = {
        {"p.bmp", 1, "BM"},   {"p.wmf", 2, QByteArray::fromHex("d7cdc69a")}, {"p.jpg", 3, QByteArray::fromHex("ffd8")},
        {"p.gif", 4, "GIF8"}, {"p.png", 1, QByteArray::fromHex("89504e47")}, {"p", 3, QByteArray::fromHex("ffd8")}};
    for (const Kind &k : kinds) {
        const QString path = QDir(dir->path()).filePath(QString::fromLatin1(k.file));
        run.ui.prompter.answerFile(path, k.entry).answerMsg(ui::vbOK, "Saved Sucessfully");
        p->cmdSaveAs_Click();
        const QString written = QString::fromLatin1(k.file) == "p" ? path + ".jpg" : path;
        EXPECT_EQ(head(written, int(k.magic.size())), k.magic) << k.file;
    }
    EXPECT_TRUE(run.ui.clipboard.image().isNull());
    run.ui.prompter.answerFile(QDir(dir->path()).filePath("p.emf"), 2)
        .answerMsg(ui::vbOK, "is not a kind of picture VORN writes");
    p->cmdSaveAs_Click();
    EXPECT_FALSE(QFile::exists(QDir(dir->path()).filePath("p.emf")));

    p->cmdCopy_Click();
    EXPECT_EQ(run.ui.clipboard.image().size(), p->picture().size());

    // Printed on paper (a PDF here), landscape for the print only.
    const QString pdf = QDir(dir->path()).filePath("pyramid.pdf");
    {
        ui::PaperPrinter paper(pdf);
        ui::setPrinter(&paper);
        p->cmdPrint_Click();
        EXPECT_EQ(paper.orientation(), 1);
        ui::setPrinter(&run.ui.printer);
    }
    EXPECT_EQ(head(pdf, 4), "%PDF");
    const QString pdfimages = QStandardPaths::findExecutable("pdfimages");
    if (!pdfimages.isEmpty()) {
        QProcess proc;
        proc.start(pdfimages, {"-list", pdf});
        ASSERT_TRUE(proc.waitForFinished(30000));
        EXPECT_GE(QString::fromUtf8(proc.readAllStandardOutput()).count("image"), 1);
    }
}

TEST(DemographyWindows, ThePyramidToolDrawsTypedFiguresWithoutNavigation)
{
    DemoFolder demo;
    shelltest::ShellRun run(demo.path);
    FRMMAINMENU *w = run.start();
    ASSERT_NE(w, nullptr);
    auto *tool = open<frmToolsPP>(run, *w, {"Tools", "Population Pyramid"}, demogform::frmToolsPP);
    ASSERT_NE(tool, nullptr);
    run.ui.prompter.answerInput("12").answerMsg(ui::vbOK, "divisible by 5");
    tool->Cmdupplmt_Click();
    run.ui.prompter.answerInput("85");
    tool->Cmdupplmt_Click();
    grid::FlexGridModel &g = tool->flexSource();
    ASSERT_EQ(g.rows(), 19);
    EXPECT_EQ(g.textMatrix(18, 0), "85");
    for (int r = 1; r < g.rows(); ++r) {
        g.setTextMatrix(r, 1, QString::number(5000 - 200 * r));
        g.setTextMatrix(r, 2, QString::number(5200 - 200 * r));
    }
    g.setTextMatrix(4, 2, "");
    run.ui.prompter.answerMsg(ui::vbOK, "Female Population for the BAI : 15 is invalid");
    tool->cmdShowChart_Click();
    EXPECT_EQ(g.row(), 4);
    EXPECT_EQ(g.col(), 2);
    // Typed into the cell the check pointed at.
    type(g, "4400\n");
    tool->cmdShowChart_Click();
    auto *p = qobject_cast<frmPopPrymd *>(run.ui.forms.loaded(demogform::frmPopPrymd));
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(run.ui.forms.isVisible(demogform::frmPopPrymd));
    EXPECT_NEAR(p->scene().maleBars[0].rect.width(), p->scene().male.width() / 100 * (5000 - 200) / 100, 1e-3);
    EXPECT_TRUE(p->frameNav()->isHidden());
    ASSERT_EQ(p->scene().maleBars.size(), 18u);
    EXPECT_EQ(p->scene().ageLabels[17].text, "85");
    EXPECT_EQ(p->scene().unitCaption, "Population in Hundreds");

    // Imported figures: one line a group, males and females; the ages follow the lines read.
    auto dir = vorntest::makeTempDir();
    const QString file = QDir(dir->path()).filePath("pop.txt");
    QByteArray text;
    for (int g = 0; g < 18; ++g)
        text += QByteArray::number(900 - 10 * g) + ";" + QByteArray::number(950 - 10 * g) + "\r\n";
    ASSERT_TRUE(vorntest::writeTextFile(file, text));
    run.ui.prompter.answerFile(file);
    tool->cmdImport_Click();
    ASSERT_EQ(g.rows(), 19);
    EXPECT_EQ(g.textMatrix(0, 1), "Males");
    EXPECT_EQ(g.textMatrix(18, 0), "85");
    EXPECT_EQ(g.textMatrix(18, 1), "730");
    EXPECT_EQ(g.textMatrix(18, 2), "780");
    tool->cmdShowChart_Click();
    EXPECT_EQ(p->scene().maleBars.size(), 18u);
}

TEST(DemographyWindows, TheInterpolatorRunsChartsImportsAndSaves)
{
    DemoFolder demo;
    shelltest::ShellRun run(demo.path);
    FRMMAINMENU *w = run.start();
    ASSERT_NE(w, nullptr);
    auto *ip = open<frmInterpolate>(run, *w, {"Tools", "Interpolator"}, demogform::frmInterpolate);
    ASSERT_NE(ip, nullptr);
    grid::FlexGridModel &s = ip->flexSource();
    // Typing before the age groups exist is refused.
    s.setRow(1);
    s.setCol(1);
    run.ui.prompter.answerMsg(ui::vbOK, "Pls. enter the upper age limit");
    s.userKeyPress('5');
    run.ui.prompter.answerInput("80");
    ip->Cmdupplmt_Click();
    ASSERT_EQ(s.rows(), 18);
    QStringList figures;
    for (int g = 0; g <= 16; ++g)
        figures << QString::number(12000 - 600 * g);
    s.setRow(1);
    s.setCol(1);
    type(s, figures[0] + "\n");
    for (int g = 1; g <= 16; ++g)
        s.setTextMatrix(g + 1, 1, figures[g]);
    EXPECT_EQ(s.textMatrix(1, 1), "12000");
    ip->flexSource_DblClick();
    EXPECT_EQ(s.textMatrix(17, 0), "80-w");
    grid::FlexGridModel &o = ip->FlexOPAgGrps();
    const QStringList ages{"0", "5", "15", "45", "60"};
    o.setRows(int(ages.size()) + 1);
    for (int i = 0; i < ages.size(); ++i)
        o.setTextMatrix(i + 1, 0, ages[i]);
    run.ui.prompter.reset();
    ip->CmdBuiltSngyr_Click();
    EXPECT_TRUE(run.ui.prompter.boxes().empty()) << run.ui.prompter.texts().join(" | ").toStdString();
    grid::FlexGridModel &d = ip->FlexDest();
    ASSERT_EQ(d.rows(), 6);
    EXPECT_EQ(d.textMatrix(0, 0), "Agex");
    EXPECT_EQ(d.textMatrix(0, 1), "Population");
    const int ends[] = {4, 14, 44, 59, 80};
    for (int i = 0; i < 5; ++i) {
        double total = 0;
        for (int g = ages[i].toInt() / 5; g <= ends[i] / 5; ++g)
            total += figures[g].toDouble();
        EXPECT_NEAR(vb::Val(d.textMatrix(i + 1, 1)), total, 0.005 * (ends[i] - ages[i].toInt() + 1)) << i;
    }
    // The single-year table is on the clipboard: 81 lines of age and figure.
    EXPECT_EQ(run.ui.clipboard.text().count("\r\n"), 81);

    // The output grid's pop-up "Single Year" lists every age the open source reaches.
    {
        mnupopup *menus = popupMenus();
        ASSERT_NE(menus, nullptr);
        menus->setMenuChooser([](QMenu &m) { return m.findChild<QAction *>("mnu_SingleYr"); });
        o.userMouseDown(grid::flex::RightButton, 0, 10, 10);
        ASSERT_EQ(o.rows(), 82);
        EXPECT_EQ(o.textMatrix(81, 0), "80");
        menus->setMenuChooser({});
    }

    // Typed output ages: a repeated age is emptied as the cell is left.
    {
        o.setRows(2);
        o.setTextMatrix(1, 0, "");
        o.setRow(1);
        o.setCol(0);
        run.ui.prompter.answerMsg(ui::vbOK, "repetative");
        type(o, "0\n5\n5\n");
        EXPECT_EQ(o.textMatrix(2, 0), "5");
        EXPECT_EQ(o.textMatrix(3, 0), "");
    }

    // Exact ages.
    ip->optExactAge()->click();
    o.setRows(4);
    o.setTextMatrix(1, 0, "0");
    o.setTextMatrix(2, 0, "80");
    o.setTextMatrix(3, 0, "");
    o.setRows(3);
    ip->CmdBuiltSngyr_Click();
    ASSERT_EQ(d.rows(), 3);
    EXPECT_EQ(vb::Val(d.textMatrix(2, 1)), figures[16].toDouble());

    // With the last group closed the single years end at 79: the output age 80 gets no row, and the user is told
    // why instead of the age vanishing.
    ip->flexSource_DblClick();
    ASSERT_EQ(s.textMatrix(17, 0), "80");
    o.setRows(3);
    o.setTextMatrix(1, 0, "0");
    o.setTextMatrix(2, 0, "80");
    run.ui.prompter.reset();
    run.ui.prompter.answerMsg(ui::vbOK, "No result for the output age(s) 80: the single years end at age 79.");
    ip->CmdBuiltSngyr_Click();
    EXPECT_EQ(run.ui.prompter.boxes().size(), 1u) << run.ui.prompter.texts().join(" | ").toStdString();
    ASSERT_EQ(d.rows(), 2);
    EXPECT_EQ(d.textMatrix(1, 0), "0");
    ip->flexSource_DblClick();
    ASSERT_EQ(s.textMatrix(17, 0), "80-w");

    // A bad output age in the middle is named; the list is not touched.
    ip->optAgeInt()->click();
    o.setRows(4);
    o.setTextMatrix(1, 0, "0");
    o.setTextMatrix(2, 0, "x");
    o.setTextMatrix(3, 0, "60");
    run.ui.prompter.answerMsg(ui::vbOK, "row 2");
    ip->CmdBuiltSngyr_Click();
    EXPECT_EQ(o.rows(), 4);
    EXPECT_EQ(o.textMatrix(3, 0), "60");
    o.setTextMatrix(2, 0, "15");

    // Save As to the five kinds, each read back.
    ip->CmdBuiltSngyr_Click();
    auto dir = vorntest::makeTempDir();
    for (const char *name : {"r.mdb", "r.wk1", "r.xls", "r.dbf", "r.txt"}) {
        const QString path = QDir(dir->path()).filePath(QString::fromLatin1(name));
        run.ui.prompter.answerFile(path).answerMsg(ui::vbOK, "Data exported successfully.");
        ip->CmdSv_Click();
        EXPECT_TRUE(QFile::exists(path)) << name;
    }
    const Variant back = ImportToArr(QDir(dir->path()).filePath("r.mdb"), "DstTable", &programBoxes);
    ASSERT_TRUE(back.isArray());
    EXPECT_EQ(vb::CStr(back.array()(2, 0)), "60");
    // Replacing asks first; No keeps the file.
    const QByteArray before = vorntest::readFileBytes(QDir(dir->path()).filePath("r.txt"));
    run.ui.prompter.answerFile(QDir(dir->path()).filePath("r.txt")).answerMsg(ui::vbNo, "File Already Exists");
    ip->CmdSv_Click();
    EXPECT_EQ(vorntest::readFileBytes(QDir(dir->path()).filePath("r.txt")), before);

    // A sudden jump: the warning, and Yes shows the source figures as a line.
    s.setTextMatrix(9, 1, "50000");
    run.ui.prompter.answerMsg(ui::vbYes, "sudden change");
    ip->CmdBuiltSngyr_Click();
    auto *chart = qobject_cast<charts::frmnew *>(run.ui.forms.loaded(QString::fromLatin1(charts::frmnew::kForm)));
    ASSERT_NE(chart, nullptr);
    const chart::ChartModel &m = chart->MSChart1();
    EXPECT_EQ(m.title.text, "Sprague Interpolator Error!!!");
    EXPECT_EQ(m.chartType, chart::type::Line2D);
    ASSERT_EQ(m.seriesCount(), 1);
    ASSERT_EQ(m.pointCount(), 17);
    EXPECT_EQ(m.value(1, 9), 50000);
    EXPECT_EQ(d.rows(), 4); // the last results stay

    // An import that cannot be read leaves the typed figures.
    const QString bad = QDir(dir->path()).filePath("bad.txt");
    ASSERT_TRUE(vorntest::writeTextFile(bad, "[Dths]\r\n1\r\n"));
    run.ui.prompter.answerFile(bad).answerMsg(ui::vbOK, "[pop]");
    ip->Command2_Click();
    EXPECT_EQ(s.textMatrix(9, 1), "50000");
    const QString good = QDir(dir->path()).filePath("good.txt");
    QByteArray text = "[pop]\r\n";
    for (int g = 0; g < 12; ++g)
        text += QByteArray::number(900 - 10 * g) + "\r\n";
    ASSERT_TRUE(vorntest::writeTextFile(good, text));
    run.ui.prompter.answerFile(good);
    ip->Command2_Click();
    ASSERT_EQ(s.rows(), 13);
    EXPECT_EQ(s.textMatrix(12, 0), "55");
    EXPECT_EQ(s.textMatrix(12, 1), "790");
    EXPECT_EQ(s.textMatrix(0, 1), "Population");
}

TEST(DemographyWindows, TheOpenIntervalCalculatorComputesEachStartOrSaysWhy)
{
    DemoFolder demo;
    shelltest::ShellRun run(demo.path);
    FRMMAINMENU *w = run.start();
    ASSERT_NE(w, nullptr);
    auto *c = open<frmoiagd>(run, *w, {"Tools", "Find Age at Death in an Open Interval"}, demogform::frmoiagd);
    ASSERT_NE(c, nullptr);
    EXPECT_FALSE(c->cmd_calculate()->isEnabled());
    c->cb_cdml()->setCurrentText("W");
    EXPECT_TRUE(c->cmd_calculate()->isEnabled());
    c->tb_pgr()->setText("0.02");
    // Leaving the boxes and start cells checks them one by one.
    c->tbsum10()->setText("12.0");
    run.ui.prompter.answerMsg(ui::vbOK, "integer value");
    c->tbsum10_LostFocus();
    EXPECT_EQ(c->tbsum10()->text(), "");
    c->tbsum10()->setText("10");
    c->tbsum45()->setText("11");
    run.ui.prompter.answerMsg(ui::vbOK, "Deaths above 45 should be less than Deaths above 10");
    c->tbsum45_LostFocus();
    EXPECT_EQ(c->tbsum45()->text(), "");
    {
        grid::FlexGridModel &g = c->MsGrdOiagd();
        g.setRow(1);
        g.setCol(0);
        run.ui.prompter.answerMsg(ui::vbOK, "Age Intervals should be 45,50");
        type(g, "47\n");
        EXPECT_EQ(g.textMatrix(1, 0), "");
        g.setRow(1);
        run.ui.prompter.answerMsg(ui::vbOK, "Boai already exist");
        type(g, "50\n50\n");
        EXPECT_EQ(g.textMatrix(1, 0), "50");
        EXPECT_EQ(g.textMatrix(2, 0), "");
        g.setRows(2);
        g.setTextMatrix(1, 0, "");
    }
    c->tbsum10()->setText("0");
    c->tbsum45()->setText("0");
    grid::FlexGridModel &g = c->MsGrdOiagd();
    g.setRow(1);
    g.setCol(0);
    type(g, "45\n60\n");
    run.ui.prompter.answerMsg(ui::vbOK, "more than 0");
    c->cmd_calculate_Click();
    EXPECT_EQ(g.cols(), 1);

    c->tbsum10()->setText("4000");
    c->tbsum45()->setText("2600");
    c->cmd_calculate_Click();
    ASSERT_EQ(g.cols(), 2);
    EXPECT_EQ(g.textMatrix(0, 1), "Age at Death - BOAI");
    const VArray &t = run.state.settings.ArrOAIGD.array();
    for (int r = 1; r <= 2; ++r) {
        const int start = g.textMatrix(r, 0).toInt();
        double expected = -1;
        for (int i = t.lbound(1); i <= t.ubound(1); ++i)
            if (vb::CStr(t(i, 0)) == "W" && vb::Val(vb::CStr(t(i, 1))) == start)
                expected = vb::Val(vb::CStr(t(i, 2))) + vb::Val(vb::CStr(t(i, 3))) * 0.02
                           + vb::Val(vb::CStr(t(i, 4))) * std::exp(2600.0 / 4000.0);
        EXPECT_NEAR(vb::Val(g.textMatrix(r, 1)), expected, 1e-9) << start;
    }

    // Without the deaths no start has an age at death: the cells are emptied and the message says what to enter.
    c->tbsum10()->clear();
    c->tbsum45()->clear();
    run.ui.prompter.answerMsg(ui::vbOK, "estimated from the deaths above 10 and the deaths above 45");
    QTest::mouseClick(c->cmd_calculate(), Qt::LeftButton);
    EXPECT_TRUE(run.ui.prompter.unexpected().empty());
    EXPECT_EQ(g.textMatrix(1, 1), "");
    EXPECT_EQ(g.textMatrix(2, 1), "");
}
