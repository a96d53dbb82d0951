// The error list a person is offered: a run offers what it found, not entries recorded before it; the window shows
// every description whole and comes in front, owned by the main window, whichever road shows it.
#include "DemoProgram.h"
#include "QtPrint.h"
#include "ShellFixture.h"
#include "TypingDriver.h"
#include "app/Initialiser.h"
#include "app/ShellForms.h"
#include "app/frmgridtest.h"
#include "results/ComputeHost.h"
#include "platform/grid/FlexGrid.h"
#include "platform/ui/FormRegistry.h"
#include <QApplication>
#include <QDir>
#include <QFontMetrics>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

using namespace vorn;
using namespace shelltest;

namespace {

const QString kTypedEntry = QStringLiteral("There is no population available for C2 (BPU C2, year 2000, table DatPOP)");

frmgridtest *errorWindow()
{
    return qobject_cast<frmgridtest *>(ui::forms().loaded(QString::fromLatin1(formname::frmgridtest)));
}

// The boxes shown so far, each by its first sentence.
std::string boxes(const ShellRun &run)
{
    QStringList first;
    for (const QString &t : run.ui.prompter.texts())
        first << (t.contains(QLatin1Char('.')) ? t.left(t.indexOf(QLatin1Char('.')) + 1) : t);
    return first.join(QStringLiteral(" | ")).toStdString();
}

// The start's offer of the error list, taken: its window is left open.
void offerAListAtStart(ShellRun &run)
{
    run.state.errors.StoreError(3022, QStringLiteral("Duplicate key"), QStringLiteral("InitCobcd"));
    run.ui.prompter.answerMsg(ui::vbYes, QStringLiteral("do you wish to view it"));
    ASSERT_TRUE(offerErrorList(run.state, QStringLiteral("Initalization of Vorn Data"), QStringLiteral("Init"), {}));
    ASSERT_NE(errorWindow(), nullptr);
}

QStringList descriptions(const grid::FlexGridModel &g)
{
    QStringList out;
    for (int r = 1; r < g.rows(); ++r)
        out << g.textMatrix(r, 2);
    return out;
}

// What the shown grid cuts of its texts, measured as the view paints them (a wrapping grid breaks lines between
// words): cells whose text needs more room than the cell gives, and columns out of view.
QStringList cutCells(const grid::FlexGrid &view)
{
    const grid::FlexGridModel &m = view.model();
    QStringList faults;
    const QFontMetrics fm(view.font());
    const int flags = int(Qt::AlignLeft | Qt::AlignVCenter) | (m.wordWrap() ? int(Qt::TextWordWrap) : 0);
    for (int c = 0; c < m.cols(); ++c) {
        const QRect head = view.cellRect(0, c);
        if (head.isEmpty() || head.right() >= view.viewport()->width()) {
            faults << QStringLiteral("column %1 out of view").arg(c);
            continue;
        }
        for (int r = 0; r < m.rows(); ++r) {
            const QRect cell = view.cellRect(r, c);
            if (cell.isEmpty())
                continue; // scrolled out of view: rows are reached by scrolling
            const QRect inside = cell.adjusted(2, 0, -3, -1);
            const QRect need = fm.boundingRect(inside, flags, m.textMatrix(r, c));
            if (need.width() > inside.width() || need.height() > inside.height())
                faults << QStringLiteral("cell %1,%2 cuts '%3'").arg(r).arg(c).arg(m.textMatrix(r, c));
        }
    }
    return faults;
}

} // namespace

// A run offers only what it found: an entry recorded while the inputs were typed stays out of its list, and a
// run that finds nothing asks nothing. The window comes in front, owned by the main window.
TEST(ErrorList, ARunOffersWhatItFoundNotWhatWasRecordedBeforeIt)
{
    demotest::DemoFolder folder;
    ShellRun run(folder.path);
    FRMMAINMENU *w = run.start();
    ASSERT_NE(w, nullptr);

    // Recorded by the inputs' conversions while a unit had no population yet.
    run.state.errors.StoreError(-6, kTypedEntry, QStringLiteral("Build4DArrPopData"));
    run.ui.prompter.answerMsg(ui::vbOK, QStringLiteral("Calculation of DALY is complete."));
    ASSERT_FALSE(demotest::computeDalysThroughTheWindow(*w).isEmpty());
    EXPECT_EQ(boxes(run), "Calculation of DALY is complete.") << "a run that found nothing offers no list";
    EXPECT_TRUE(run.state.errors.isEmpty());
    run.ui.prompter.reset();

    // The next run finds one fault of its own (its timing log cannot be written); the entry typed before it is
    // not among its findings.
    run.state.errors.StoreError(-6, kTypedEntry, QStringLiteral("Build4DArrPopData"));
    run.state.settings.sStatOutPath = QDir(folder.path).filePath(QStringLiteral("no such folder"));
    run.ui.prompter.answerMsg(ui::vbYes,
                              QStringLiteral("An error occured during DALY calculation, do you wish to view it"));
    run.ui.prompter.answerMsg(ui::vbOK, QStringLiteral("Calculation of DALY is complete."));
    ASSERT_FALSE(demotest::computeDalysThroughTheWindow(*w).isEmpty());
    EXPECT_EQ(boxes(run), "An error occured during DALY calculation, do you wish to view it | Calculation of DALY is "
                          "complete.");
    frmgridtest *list = errorWindow();
    ASSERT_NE(list, nullptr);
    const QStringList shown = descriptions(list->MSFlexGrid1->model());
    ASSERT_EQ(shown.size(), 1) << shown.join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(shown.first().contains(QStringLiteral("Time.stp"))) << shown.first().toStdString();
    EXPECT_EQ(list->parentWidget(), w) << "owned by the main window";
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == list; }, 20000))
        << "the error list is the window in front";
}

// Compute > DALE after the DALYs: an entry recorded before it is not among its findings, so a DALE that met no
// fault says it is done and asks nothing about errors.
TEST(ErrorList, DaleOffersWhatItFoundNotWhatWasRecordedBeforeIt)
{
    demotest::DemoFolder folder;
    ShellRun run(folder.path);
    FRMMAINMENU *w = demotest::startWithDalys(run);
    ASSERT_NE(w, nullptr);
    run.state.errors.StoreError(-6, kTypedEntry, QStringLiteral("Build4DArrPopData"));
    run.ui.prompter.answerMsg(ui::vbOK, QStringLiteral("DALE Computation is done successfully"));
    ASSERT_TRUE(typing::trigger(*w, demotest::captionPath(*w, QStringLiteral("mnu_CmpDale"))));
    EXPECT_EQ(boxes(run), "DALE Computation is done successfully");
    EXPECT_TRUE(run.state.errors.isEmpty());
}

// Every road shows the list as it is when it is offered: a window left open from the start's offer is not shown
// again with its old entries, and long descriptions are read whole in a window within the screen.
TEST(ErrorList, EveryOfferShowsItsOwnEntriesWholeInFront)
{
    ProgramFolder pf;
    pf.writeSetup();
    ProgramFolder::buildStudy(pf.dbPath());
    ShellRun run(pf.path);
    FRMMAINMENU *w = run.start();
    ASSERT_NE(w, nullptr);

    ASSERT_NO_FATAL_FAILURE(offerAListAtStart(run));

    // Left open, then a second offer with long descriptions.
    const QString longer = QStringLiteral(
        "The population rows do not match the study's population age groups: the stored rows start "
        "at 0, 1, 5, 10, 15, 20, 25, 30, 35, 40, 45, 50, 55, 60, 65, 70, 75, 80 and 85, the study's "
        "groups at 0, 5, 15, 30, 45, 60 and 70 (BPU C2, year 2000, table DatPOP)");
    run.state.errors.StoreError(-6, kTypedEntry, QStringLiteral("Build4DArrPopData"));
    run.state.errors.StoreError(-7, longer, QStringLiteral("Build4DArrPopData"));
    run.ui.prompter.answerMsg(ui::vbYes, QStringLiteral("do you wish to view them"));
    ASSERT_TRUE(offerErrorList(run.state, QStringLiteral("Initalization of Vorn Data"), QStringLiteral("Init"), {}));
    frmgridtest *list = errorWindow();
    ASSERT_NE(list, nullptr);
    typing::settle();
    EXPECT_EQ(descriptions(list->MSFlexGrid1->model()), (QStringList{kTypedEntry, longer}));
    EXPECT_EQ(cutCells(*list->MSFlexGrid1).join(QStringLiteral("; ")).toStdString(), "");
    EXPECT_TRUE(list->screen()->availableGeometry().contains(list->frameGeometry()));
    EXPECT_EQ(list->parentWidget(), w);
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == list; }, 20000));
}

// The computation's failed input check shows its table in the error window: over a list left open, the window
// shows the table alone, fitted anew.
TEST(ErrorList, TheComputationsCheckTableReplacesAListLeftOpen)
{
    ProgramFolder pf;
    pf.writeSetup();
    ProgramFolder::buildStudy(pf.dbPath());
    ShellRun run(pf.path);
    FRMMAINMENU *w = run.start();
    ASSERT_NE(w, nullptr);
    ASSERT_NO_FATAL_FAILURE(offerAListAtStart(run));

    vb::VArray table({{0, 1}, {0, 1}});
    table(0, 0) = vb::Variant(QStringLiteral("Input"));
    table(0, 1) = vb::Variant(QStringLiteral("Check"));
    table(1, 0) = vb::Variant(QStringLiteral("ArrDBC"));
    const QString failed = QStringLiteral("Failed: the deaths by cause do not add up to the deaths of all causes");
    table(1, 1) = vb::Variant(failed);
    ASSERT_TRUE(run.state.computeHost && run.state.computeHost->session.showErrorWindow);
    run.state.computeHost->session.showErrorWindow(&table);
    frmgridtest *list = errorWindow();
    ASSERT_NE(list, nullptr);
    typing::settle();
    QStringList cells;
    const grid::FlexGridModel &g = list->MSFlexGrid1->model();
    for (int r = 0; r < g.rows(); ++r)
        for (int c = 0; c < g.cols(); ++c)
            cells << g.textMatrix(r, c);
    EXPECT_FALSE(cells.contains(QStringLiteral("Duplicate key"))) << cells.join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(cells.contains(QStringLiteral("ArrDBC")) && cells.contains(failed))
        << cells.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(cutCells(*list->MSFlexGrid1).join(QStringLiteral("; ")).toStdString(), "");
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == list; }, 20000));
}
