// The menu walk: the program started as main starts it, on a copy of the demonstration study with one DALY run
// done through its window, and every menu leaf triggered through its QAction. Each leaf must open a window, show
// a message or do its job; a leaf that says "not available" has lost the window or the job it had, and is listed.
// The last two lines of the output are "silent leaves: N" and "not available: M"; the walk fails when either is
// not 0.
#include "CautiousPrompter.h"
#include "DemoProgram.h"
#include "ShellFixture.h"
#include "app/MenuTree.h"
#include "app/ShellForms.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/Prompter.h"
#include <QAction>
#include <QApplication>
#include <QSet>
#include <cstdio>
#include <gtest/gtest.h>
#include <map>

using namespace vorn;
using namespace demotest;

namespace {

// Compared with the whole text of a box. If the program's wording changes, this must change with
// it, or such a box would count as an ordinary message and the leaf would pass as working.
const QString kNotAvailable = QStringLiteral("This function is not available yet");

// What one leaf did, gathered by comparing the program before and after its trigger. The three
// lists hold the visible effects; the two flags take the leaf out of that reckoning.
struct Outcome {
    QStringList windows;  // forms shown (modal ones included)
    QStringList messages; // boxes other than the not-available one
    QStringList jobs;     // what changed without a window or a box
    bool notAvailable = false;
    bool disabled = false;
    // A disabled leaf is not silent: it was never triggered, and the test reports it by a check of
    // its own.
    bool silent() const
    {
        return !disabled && !notAvailable && windows.isEmpty() && messages.isEmpty() && jobs.isEmpty();
    }
    // One line for the printed list. Disabled comes first and "not available" second, and each
    // hides whatever else was recorded; the lists are joined only when neither flag is set.
    QString describe() const
    {
        if (disabled)
            return QStringLiteral("disabled");
        if (notAvailable)
            return QStringLiteral("not available");
        QStringList parts;
        if (!windows.isEmpty())
            parts << QStringLiteral("window ") + windows.join(QStringLiteral(", "));
        // Only the first message is printed, cut to 70 characters, so a leaf that shows several
        // boxes has more in messages than its line tells.
        if (!messages.isEmpty())
            parts << QStringLiteral("message \"") + messages.first().left(70) + QStringLiteral("\"");
        if (!jobs.isEmpty())
            parts << jobs.join(QStringLiteral(", "));
        return parts.isEmpty() ? QStringLiteral("SILENT") : parts.join(QStringLiteral("; "));
    }
};

// Carries the counts from the test to main. They start at -1 so that a walk that stopped at a
// failed ASSERT, or was filtered out, can't be taken for one that found nothing wrong.
struct WalkSummary {
    int silent = -1;
    int notAvailable = -1;
} g_summary;

// A form can be loaded and hidden, so being loaded is not enough to count as a window the user
// sees.
QSet<QString> visibleForms(const ui::FormRegistry &forms)
{
    QSet<QString> out;
    for (const QString &n : forms.loadedForms())
        if (forms.isVisible(n))
            out.insert(n);
    return out;
}

// One character for each entry of the menu tree, in tree order: + for enabled, - for disabled. Two
// such strings differ when any item was switched between the two calls.
QString menuState(const FRMMAINMENU &w)
{
    QString bits;
    for (const MenuItemDef &d : menuTree())
        bits += w.isItemEnabled(QString::fromLatin1(d.name)) ? QLatin1Char('+') : QLatin1Char('-');
    return bits;
}

} // namespace

TEST(MenuWalk, EveryLeafOpensAWindowShowsAMessageOrDoesItsJob)
{
    // Declared before run, so the copied study folder is still there while the program that has
    // its database open is taken down.
    DemoFolder demo;
    shelltest::ShellRun run(demo.path);
    vorntest::CautiousPrompter prompter;
    // The prompter that was in place is kept and set again at the end, because this one lives no
    // longer than the test.
    ui::Prompter *scripted = ui::setPrompter(&prompter);
    int modalShows = 0;
    QStringList modalNames;
    // These four are given hooks since a modal window would otherwise hold up the walk until
    // someone closed it.
    for (const char *form :
         {formname::frmVORNSetup, formname::DEFINESTUDY1, formname::FRMBULDMAINCLDIC, formname::NewFrmInputs}) {
        const QString n = QString::fromLatin1(form);
        // n is copied, as it ends with the loop pass while the hook stays registered. The counter
        // and the list are taken by reference and grow together, one name for each showing, so a
        // count taken earlier is also an index into modalNames.
        run.ui.forms.setModalHook(n, [&, n](QWidget *w) {
            ++modalShows;
            modalNames << n;
            w->hide();
        });
    }

    FRMMAINMENU *w = run.start();
    ASSERT_NE(w, nullptr);
    // The later steps need the population units of the demonstration study; without them most
    // result items would have nothing to work on.
    ASSERT_TRUE(run.state.ctx.VctrBPULst.isArray());
    // Results in memory, so the result items have something to show.
    ASSERT_FALSE(computeDalysThroughTheWindow(*w).isEmpty());
    // These two checks separate a run that failed from a leaf that failed: without results the
    // result items would refuse, and the walk would blame the menus.
    ASSERT_TRUE(run.state.results.ArrDaly.isAllocated());
    ASSERT_TRUE(run.state.ctx.MtxDAP.isArray());
    // Boxes from the start and the DALY run don't belong to any leaf.
    prompter.boxes.clear();
    // Windows left by the computation go as well. A leaf is credited with a window only if it was
    // not visible before, so one left open would make its leaf look silent.
    for (const QString &n : run.ui.forms.loadedForms())
        if (n != QLatin1String(formname::frmVORNSetup))
            run.ui.forms.unload(n);

    // Close and Exit end what the others need: they go last.
    QStringList leaves = menuLeafNames();
    for (const char *last : {"Cls", "mnu_exit"}) {
        // Taking each name out and adding it at the end leaves Cls next to last and mnu_exit last,
        // wherever they stood in the menus.
        leaves.removeAll(QString::fromLatin1(last));
        leaves << QString::fromLatin1(last);
    }

    std::map<QString, Outcome> outcomes;
    for (const QString &leaf : leaves) {
        QAction *action = w->item(leaf);
        ASSERT_NE(action, nullptr) << leaf.toStdString();
        // From here to the trigger the state is noted down. Each of these values has its
        // counterpart after the trigger, and the difference is what the leaf did.
        const size_t boxes = prompter.boxes.size();
        const QStringList loadedBefore = run.ui.forms.loadedForms();
        const QSet<QString> shownBefore = visibleForms(run.ui.forms);
        const int modal = modalShows;
        const int help = int(run.ui.help.launched().size());
        const int ended = run.programEnded;
        const bool dbOpen = run.state.db.dbMain.isOpen();
        const QString menus = menuState(*w);

        Outcome o;
        if (!action->isEnabled()) {
            // The leaf is left alone and fails at the end, where every leaf is expected to be
            // enabled with the demonstration study open.
            o.disabled = true;
        } else {
            action->trigger();
            // Runs what the action posted to the event queue, so that a window or box that comes a
            // moment later is put down to this leaf and not to the next one.
            QCoreApplication::processEvents();
        }
        // Starts at the count taken before the trigger, so earlier boxes are not read again. With
        // 5 boxes before and 7 after, it reads those at 5 and 6.
        for (size_t i = boxes; i < prompter.boxes.size(); ++i) {
            if (prompter.boxes[i].text == kNotAvailable)
                o.notAvailable = true;
            else
                o.messages << prompter.boxes[i].text;
        }
        // A window that was already visible is not counted, even if the leaf brought it forward.
        for (const QString &n : visibleForms(run.ui.forms))
            if (!shownBefore.contains(n))
                o.windows << n;
        // The hooks have hidden the modal windows by now, so visibleForms can't find them. Their
        // names are those added since the trigger: with modal at 2 and a third showing, mid(2)
        // gives that third name.
        o.windows << modalNames.mid(modal);
        if (modalShows == modal)
            modalNames = modalNames.mid(0, modal);
        if (int(run.ui.help.launched().size()) != help)
            o.jobs << QStringLiteral("help viewer started");
        // Ending the program is counted by the fixture and does not stop the walk, so the outcome
        // of mnu_exit can still be recorded.
        if (run.programEnded != ended)
            o.jobs << QStringLiteral("program ended");
        if (run.state.db.dbMain.isOpen() != dbOpen)
            o.jobs << QStringLiteral("database closed");
        // Catches a leaf whose effect is to enable or disable other items, which no window or box
        // would show.
        if (menuState(*w) != menus)
            o.jobs << QStringLiteral("menus switched");
        // Recorded before the windows are put back, so the cleaning up below can't alter the
        // outcome.
        outcomes[leaf] = o;
        std::printf("%-28s %-70s %s\n", qPrintable(leaf), qPrintable(captionPath(*w, leaf).join(QStringLiteral(" > "))),
                    qPrintable(o.describe()));

        // Each leaf starts from the same windows: what it opened goes again.
        for (const QString &n : run.ui.forms.loadedForms()) {
            // A form the leaf loaded is unloaded. One that was loaded but hidden is hidden again,
            // so it keeps its instance. Data and settings are not put back: what a leaf changes
            // there is still in force for the leaves after it.
            if (!loadedBefore.contains(n))
                run.ui.forms.unload(n);
            else if (!shownBefore.contains(n) && run.ui.forms.isVisible(n))
                run.ui.forms.hide(n);
        }
    }

    // What the program has built, each leaf as a user would see it.
    struct Expected {
        const char *leaf;
        const char *window; // null: a message
        const char *text;   // contained in the first message, when no window
    };
    // A stricter check than the walk's general one: a leaf named here must open this window or
    // begin with this message. The order of rows has no effect, as the leaves have run by now. A
    // leaf without a row is still held to the checks on silent, disabled and unavailable leaves.
    const Expected built[] = {
        {"mnu_New", nullptr, "[file dialog] New Database"},
        {"mnu_Open", nullptr, "[file dialog] Open VORN Database..."},
        {"mnu_All_Dic", nullptr, "[file dialog] Import From"},
        {"Mnu_SubMnu_UsrStdLftbl", nullptr, "[file dialog] Import User Defined Life Table data  from"},
        {"mnu_GrpDic", nullptr, "[file dialog] Import User Defined Dictionaries for Groups data  from"},
        {"mnu_SubGrpsDic", nullptr, "[file dialog] Import User Defined Dictionaries for SubGroups data  from"},
        {"mnu_ClusterDic", nullptr, "[file dialog] Import User Defined Dictionaries for Cluster Codes data  from"},
        {"mnu_causeOfBurdenCodes", nullptr,
         "[file dialog] Import User Defined Dictionaries for Cause of Burden Codes data  from"},
        {"mnu_Squ_Dic", nullptr, "[file dialog] Import User Defined Dictionaries for Sequela Codes data  from"},
        {"mnu_Sql_Cobcd_map", nullptr,
         "[file dialog] Import User Defined Maps for Sequela Codes and Cobcd codes data  from"},
        {"mnu_impbpu", nullptr, "[file dialog] Import Population Data from"},
        {"mnu_imppag1", nullptr, "[file dialog] Import Population Data from"},
        {"mnu_imppag2", nullptr, "[file dialog] Import Population Data from"},
        {"mnu_popunits_all", nullptr, "[file dialog] Import Population Data from"},
        {"mnu_ExpGDict", nullptr, "[file dialog] Save As"},
        {"mnu_ExpSGDict", nullptr, "[file dialog] Save As"},
        {"mnu_ExpClstrDict", nullptr, "[file dialog] Save As"},
        {"mnu_ExpCOBDict", nullptr, "[file dialog] Save As"},
        {"mnu_ExpSqlaDict", nullptr, "[file dialog] Save As"},
        {"mnu_ExpMapDict", nullptr, "[file dialog] Save As"},
        {"mnu_ExpAllDict", nullptr, "[file dialog] Save As"},
        {"mnu_expBPU", nullptr, "[file dialog] Save As"},
        {"mnu_expPAG1", nullptr, "[file dialog] Save As"},
        {"mnu_expPAG2", nullptr, "[file dialog] Save As"},
        {"mnu_expPopAll", nullptr, "[file dialog] Save As"},
        {"mnu_expTAVLTS", nullptr, "[file dialog] Save As"},
        {"mnu_expZEVLTS", nullptr, "[file dialog] Save As"},
        {"mnu_expUstrLTS", nullptr, "No User Defined Standard Life Table is available."},
        {"mnu_exp_Pop", nullptr, "[file dialog] Save As (Population)"},
        {"mnu_expASRD", nullptr, "[file dialog] Save As (Age Specific Death Rates)"},
        {"mnu_exp_CSMP", nullptr, "[file dialog] Save As (Cause Specific Mortality Proportions)"},
        {"mnu_exp_epi", nullptr, "[file dialog] Save As (Epidemiological Estimates)"},
        {"mnu_Dwt", nullptr, "[file dialog] Save As (Disability Weights)"},
        {"mnu_expAll", nullptr, "[file dialog] Save As (Population)"},
        {"Mnu_Submnu_DfltDicMps", nullptr, "Are you sure you want to purge the already existing dictionaries ? "},
        {"Mnu_Submnu_ExtStDt", nullptr, "Are you sure you want to purge the already existing data tables and Results"},
        {"mnu_exStdSetup", nullptr, "Are you sure you want to purge the already existing Study Define tables ?"},
        {"mnu_setup", formname::frmVORNSetup, nullptr},
        {"mnu_SSetup", formname::DEFINESTUDY1, nullptr},
        {"mnu_BPUES", formname::defpopunits, nullptr},
        {"mnu_studyInp", formname::NewFrmInputs, nullptr},
        {"mnu_ADW", formname::frmShowRslt, nullptr},
        {"mnu_DthASG", formname::frmShowRslt, nullptr},
        {"mnu_Daly", formname::frmCompDALY, nullptr},
        {"mnu_sens", formname::frmCompDALY, nullptr},
        {"mns_lsr", nullptr, "Data Already exists for the Following Specifications."},
        {"mnu_ShCntMem", formname::FrmShwCntMem, nullptr},
        {"mnu_IdYllAgSxCa", formname::frmShowRslt, nullptr},
        {"mnu_idalyYldAgSxCu", formname::frmShowRslt, nullptr},
        {"mnu_iDalyAgSxCa", formname::frmShowRslt, nullptr},
        {"mnu_BpPYllAgSxCa", formname::frmShowRslt, nullptr},
        {"mnu_BpPYldAgSxCa", formname::frmShowRslt, nullptr},
        {"mnu_BpPDalyAgSxCa", formname::frmShowRslt, nullptr},
        {"mnu_Pg2yllAgSxCa", formname::frmShowRslt, nullptr},
        {"mnu_Pg2YldAgSxCa", formname::frmShowRslt, nullptr},
        {"mnu_Pg2DalyAgSxCa", formname::frmShowRslt, nullptr},
        {"mnu_pg2PYllAgSxCa", formname::frmShowRslt, nullptr},
        {"mnu_pg2PYldAgSxCa", formname::frmShowRslt, nullptr},
        {"mnu_pg2PDalyAgSxCa", formname::frmShowRslt, nullptr},
        {"mnu_pg1YllAgSxCa", "Frm6DResults", nullptr},
        {"mnu_pg1YldAgSxCa", "Frm6DResults", nullptr},
        {"mnu_pg1DalyAgSxCa", "Frm6DResults", nullptr},
        {"mnu_pg1PYllAgSxCa", "Frm6DResults", nullptr},
        {"mnu_Pg1PyldAgSxCa", "Frm6DResults", nullptr},
        {"mnu_Pg1PDalyAgSxCa", "Frm6DResults", nullptr},
        {"mnu_bpuPDYllSpcauses", "frmDetailsForBpu", nullptr},
        {"mnu_nLdCauses", "frmDetailsForBpu", nullptr},
        {"mnu_BpPNLdCauses", "frmDetailsForBpu", nullptr},
        {"mnu_Pag2nLdCauses", "frmDetails", nullptr},
        {"mnu_Pg2PDalyAgSpCa", "frmDetails", nullptr},
        {"mnu_pg1DalySpCa", "frmDetails", nullptr},
        {"mnu_PPg1DalySpCa", "frmDetails", nullptr},
        {"mnu_bpuGraphs", "frmnew", nullptr},
        {"mnu_pag1Graphs", "frmnew", nullptr},
        // The PAG1 export comes first and, answered No, takes the default sheet names the BPU export then uses.
        {"mnu_bpuGraphExptDat", nullptr, "The data are stored in the file path :"},
        {"mnu_Pag1GraphExportdata", nullptr, "Sheet Names are not specified. Do you want to specify them? "},
        {"mnu_avorn", formname::frmAbout, nullptr},
        {"mnu_cgroups", formname::FRMBULDMAINCLDIC, nullptr},
        {"mnu_CauseGrps", formname::frmCOB, nullptr},
        {"mnu_popunits_outline", formname::frmCOB, nullptr},
        {"mnu_yllcal", formname::frmYLLCal, nullptr},
        {"mnu_yldcal", formname::frmYLLCal, nullptr},
        {"mnu_pyldcal", formname::frmYLLCal, nullptr},
        {"mnu_dcal", formname::frmDALYCal, nullptr},
        {"mnu_Population", formname::frmPopDthAS, nullptr},
        {"mnu_DthsByAgeSex", formname::frmPopDthAS, nullptr},
        {"mnu_popPryd", formname::frmPopPrymd, nullptr},
        {"Interpolation", formname::frmInterpolate, nullptr},
        {"mnu_FiAGAtDthinOpInt", formname::frmoiagd, nullptr},
        {"mnu_toolsPP", formname::frmToolsPP, nullptr},
        {"mnu_CmpDale", nullptr, "DALE Computation is done successfully"},
        {"mnu_DaleShow", formname::frmDale, nullptr},
        {"mnu_lt", formname::FrmLifeTableEntry, nullptr},
    };
    for (const Expected &e : built) {
        // The map's operator[] adds an empty outcome for an unknown name. A misspelt leaf in the
        // table therefore fails for want of its window or message and does not pass unnoticed.
        const Outcome &o = outcomes[QString::fromLatin1(e.leaf)];
        EXPECT_FALSE(o.notAvailable) << e.leaf;
        // Other windows may have opened too, since contains() asks for one among them. A message
        // is judged more strictly: the expected text must be in the first box.
        if (e.window)
            EXPECT_TRUE(o.windows.contains(QString::fromLatin1(e.window)))
                << e.leaf << ": " << o.describe().toStdString();
        else
            EXPECT_TRUE(!o.messages.isEmpty() && o.messages.first().contains(QString::fromLatin1(e.text)))
                << e.leaf << ": " << o.describe().toStdString();
    }
    // Closing the study is judged by any recorded change, such as the database state or the
    // switched menus, because no window or box is asked of it.
    EXPECT_FALSE(outcomes["Cls"].jobs.isEmpty()) << outcomes["Cls"].describe().toStdString();
    EXPECT_TRUE(outcomes["mnu_exit"].jobs.contains("program ended"));

    int silent = 0, unavailable = 0;
    std::printf("leaves not available:\n");
    for (const QString &leaf : leaves) {
        const Outcome &o = outcomes[leaf];
        // Checked for each leaf in the menus, not just for those in the table.
        EXPECT_FALSE(o.disabled) << leaf.toStdString() << " is disabled with the demo study open";
        if (o.silent()) {
            ++silent;
            // ADD_FAILURE marks the test as failed and goes on, so one run lists all the leaves at
            // fault.
            ADD_FAILURE() << "silent leaf " << leaf.toStdString();
        }
        if (o.notAvailable) {
            ++unavailable;
            ADD_FAILURE() << "leaf not available: " << leaf.toStdString();
            std::printf("  %-28s %s\n", qPrintable(leaf),
                        qPrintable(captionPath(*w, leaf).join(QStringLiteral(" > "))));
        }
    }
    EXPECT_EQ(silent, 0);
    EXPECT_EQ(unavailable, 0);
    // Reached only when no ASSERT has ended the test early; until then main sees -1 for both
    // counts.
    g_summary = {silent, unavailable};
    ui::setPrompter(scripted);
}

// The summary comes after the test framework's own lines.
int main(int argc, char **argv)
{
    // Lets the walk run on a machine without a display, and leaves a platform chosen by the caller
    // alone. It has to come before QApplication, which picks its platform plugin when it is built.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt widgets can't be created without it, so it is built before the tests run and outlives
    // them all.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int rc = RUN_ALL_TESTS();
    // Pushes out what the tests printed before the two summary lines are written.
    std::fflush(stdout);
    std::printf("silent leaves: %d\nnot available: %d\n", g_summary.silent, g_summary.notAvailable);
    // The counts are tested along with rc because a run in which the walk was filtered out gives
    // rc 0: the counts are then still -1, and the program returns 1.
    return rc != 0 || g_summary.silent != 0 || g_summary.notAvailable != 0 ? 1 : 0;
}
