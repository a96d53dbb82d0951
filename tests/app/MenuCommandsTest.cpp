// The menu commands: what each checks and refuses with, the modes it sets, the window it opens, its error box.
#include "ShellFixture.h"
#include "app/MenuCommands.h"
#include "app/ShellForms.h"
#include "platform/ui/FormRegistry.h"
#include <QLabel>
#include <gtest/gtest.h>

using namespace vorn;
using namespace shelltest;
using vorn::ui::vbNo;
using vorn::ui::vbOK;
using vorn::ui::vbYes;

namespace {

// The commands' windows stand in as labels until their subsystems register them.
const char *const kWindows[] = {formname::defpopunits,       formname::frmCOB,      formname::frmShowRslt,
                                formname::frmPopDthAS,       formname::frmCompDALY, formname::frmLoadStatus,
                                formname::FrmShwCntMem,      formname::frmPopPrymd, formname::frmDale,
                                formname::FrmLifeTableEntry, formname::frmYLLCal,   formname::frmDALYCal,
                                formname::frmInterpolate,    formname::frmoiagd,    formname::frmToolsPP};

// What a command needs to run in a test: services that record windows and boxes, an application
// state and a recording host. Member order matters: scope takes state, so state must be built
// before it and destroyed after it. Hooks in the tests write through appState() while the checks
// read f.state, and both reach the same object.
struct CommandFixture {
    ui::GTestServices ui;
    AppState state;
    ScopedAppState scope{state};
    RecordingHost host;
    // How often each form's factory ran, by form name. Visibility can't tell a window brought
    // forward from one built again, but this count can.
    std::map<QString, int> created;

    // With registerWindows false the constructor stops after the shell's own forms. A test can
    // then register a factory of its own for a window, or see what a command does when its window
    // is not there.
    explicit CommandFixture(bool registerWindows = true)
    {
        ui.forms.setRequireModalHooks(true);
        registerShellForms();
        if (!registerWindows)
            return;
        for (const char *name : kWindows) {
            const QString n = QString::fromLatin1(name);
            // The factory runs after this loop has moved on, so it holds its own copy of n. It
            // also holds this, so the fixture has to stay where it was built.
            ui.forms.registerForm(n,
                                  [this, n] {
                                      ++created[n];
                                      return new QLabel(n);
                                  },
                                  {true});
        }
        for (const char *name : {formname::DEFINESTUDY1, formname::NewFrmInputs, formname::FRMBULDMAINCLDIC}) {
            const QString n = QString::fromLatin1(name);
            // Registered without the {true} given above. The tests see the difference in created:
            // frmYLLCal is built once for three commands, DEFINESTUDY1 once for each run.
            ui.forms.registerForm(n, [this, n] {
                ++created[n];
                return new QLabel(n);
            });
        }
    }
    // True when the item is a leaf that was dealt with, and that includes a refusal, an error box
    // and "not available". It is false for a name that is a menu and not a leaf.
    bool run(const char *item) { return runMenuCommand(state, host, QString::fromLatin1(item)); }
    bool shown(const char *form) const { return ui.forms.isVisible(QString::fromLatin1(form)); }
    bool loaded(const char *form) const { return ui.forms.isLoaded(QString::fromLatin1(form)); }
    // The latest box, or null when none was shown, so the loops below assert on it before they
    // read its text.
    const ui::ScriptedPrompter::Box *box() const { return ui.prompter.last(); }
};

// Stands for data that is in memory. The commands under test ask whether an array is there, so
// neither its size nor its contents matter here.
vb::Variant anArray()
{
    return vb::Variant(vb::VArray::make2D(1, 5));
}

// The same for the result arrays, which are held as a VArray and not in a Variant; the tests ask
// them isAllocated() where they ask a Variant isArray().
vb::VArray aResult()
{
    return vb::VArray::make1D(1);
}

} // namespace

TEST(MenuCommands, RefusalsWhenWhatTheyNeedIsNotInMemory)
{
    struct Case {
        const char *item;
        const char *text;
        int icon;
        const char *title;
        const char *window; // must stay unopened
    };
    const Case cases[] = {
        {"mnu_Daly",
         "No population units to compute DALYs, Define population units first and supply inputs before computing DALYs",
         0, "VORN", formname::frmCompDALY},
        {"mnu_sens",
         "No population units to compute DALYs, Define population units first and supply inputs before computing DALYs",
         0, "VORN", formname::frmCompDALY},
        {"mnu_studyInp",
         "You must set up the minimum study parameters, before you can input data.\rTo define study parameters go to Study - Set up.",
         0, "VORN", formname::NewFrmInputs},
        {"mnu_Population", "This screen cannot be shown now, Please enter population and ASDR values first",
         ui::vbInformation, "VORN", formname::frmPopDthAS},
        {"mnu_DthsByAgeSex", "This screen cannot be shown now, Please enter population and ASDR values first",
         ui::vbInformation, "VORN", formname::frmPopDthAS},
        {"mnu_CmpDale",
         "DALE is computed from the DALYs of a run. Compute the DALYs first (Compute > DALYs - Quick or DALYs - Sensitivity Analysis), or load stored ones with Compute > Load Stored Results, then compute DALE.",
         ui::vbInformation, "DALE Computation", nullptr},
        {"mnu_ShCntMem", "No results in memory ", ui::vbInformation, "Content in memory", formname::FrmShwCntMem},
        {"mnu_DaleShow", "Compute DALE to Proceed Further", ui::vbInformation, "VORN", formname::frmDale},
    };
    for (const Case &c : cases) {
        // A new fixture for each case, so that a window, a box or data left by one command can't
        // make the next one pass.
        CommandFixture f;
        int dale = 0;
        // The job is plugged in so that mnu_CmpDale stops at its own check and not for want of a
        // builder. The count must still be 0 at the end.
        f.state.hooks.CompDale = [&] { ++dale; };
        // Part of what is needed is there, which is not enough.
        f.state.results.ArrYll = aResult();
        // ArrYld and MtxDAP are left out. DaleRunsWithoutYllAndShowContentNeedsAllFour adds both
        // and the DALE run then goes through, which shows that these two arrays alone are not
        // enough.
        f.state.results.ArrDaly = aResult();
        // No text is given here, since the wording differs by case and is compared below.
        f.ui.prompter.answerMsg(vbOK);
        EXPECT_TRUE(f.run(c.item));
        ASSERT_NE(f.box(), nullptr) << c.item;
        EXPECT_EQ(f.box()->text, QString::fromUtf8(c.text)) << c.item;
        EXPECT_EQ(f.box()->icon, c.icon) << c.item;
        EXPECT_EQ(f.box()->title, QString::fromLatin1(c.title)) << c.item;
        EXPECT_EQ(f.box()->buttons, ui::vbOKOnly) << c.item;
        // The DALE computation opens no window of its own, so its row has null here and the hook
        // count is its check.
        if (c.window) {
            EXPECT_FALSE(f.loaded(c.window)) << c.item;
        }
        EXPECT_EQ(dale, 0);
    }
}

TEST(MenuCommands, ComputeSetsItsModeBeforeTheCheckAndOpensTheComputationWindow)
{
    CommandFixture f;
    f.ui.prompter.answerMsg(vbOK, QStringLiteral("No population units"));
    f.run("mnu_Daly");
    // CalChos is written before the check for population units, so a refused command still leaves
    // its mode behind. Whoever reads CalChos can't take it as proof that a computation window
    // opened.
    EXPECT_EQ(f.state.menu.CalChos, 1) << "set although the command was refused";

    // An array is all that the check asks for; with it the same window that was refused above
    // opens.
    f.state.ctx.VctrBPULst = vb::Variant(vb::VArray::make1D(2));
    f.run("mnu_sens");
    EXPECT_EQ(f.state.menu.CalChos, 2);
    EXPECT_TRUE(f.shown(formname::frmCompDALY));
    // The one box is the refusal of mnu_Daly. A second would mean that mnu_sens was refused too.
    EXPECT_EQ(f.ui.prompter.boxes().size(), 1u);
}

TEST(MenuCommands, WindowsOpenWithTheModesTheyRead)
{
    CommandFixture f;
    f.run("mnu_CauseGrps");
    EXPECT_EQ(f.state.menu.iselectrpt, 1);
    EXPECT_TRUE(f.shown(formname::frmCOB));
    // Both items open frmCOB, and the mode alone tells the window which of the two was chosen: 1
    // for the first, 2 for this one.
    f.run("mnu_popunits_outline");
    EXPECT_EQ(f.state.menu.iselectrpt, 2);

    f.state.ctx.ArrPop4D = anArray(); // population only: the deaths view opens too
    f.run("mnu_DthsByAgeSex");
    EXPECT_EQ(f.state.menu.iPopDth, 2);
    EXPECT_TRUE(f.shown(formname::frmPopDthAS));
    // back() on an empty list is undefined, so the test stops here if the host was never asked to
    // place a window.
    ASSERT_FALSE(f.host.placed.empty());
    EXPECT_EQ(f.host.placed.back().form, "frmPopDthAS");
    EXPECT_EQ(f.host.placed.back().top, 300);
    EXPECT_EQ(f.host.placed.back().left, 300);

    // Three items share one calculator, told apart by iCalMode 0, 1 and 2. The first element is
    // written as std::pair to fix the type; the braces after it take that type.
    for (auto [item, mode] : {std::pair{"mnu_yllcal", 0}, {"mnu_yldcal", 1}, {"mnu_pyldcal", 2}}) {
        f.run(item);
        EXPECT_EQ(f.state.menu.iCalMode, mode);
        EXPECT_EQ(f.host.placed.back().form, "frmYLLCal");
        EXPECT_EQ(f.host.placed.back().top, 0);
        // The width follows the host's, 300 twips less, so the check computes it from the host and
        // holds no fixed number.
        EXPECT_EQ(f.host.placed.back().width, f.host.widthTwips() - 300);
        EXPECT_EQ(f.host.placed.back().height, 2600);
    }
    EXPECT_EQ(f.created["frmYLLCal"], 1) << "the open calculator is brought forward";
    f.run("mnu_dcal");
    EXPECT_EQ(f.host.placed.back().form, "frmDALYCal");
    // The recording host keeps a negative top when the command gives none.
    EXPECT_LT(f.host.placed.back().top, 0) << "its top is left as it is";
    EXPECT_EQ(f.host.placed.back().height, 2250);

    // The view needs both the DAP sets and the computed DALE. With neither, the same item is
    // refused in the first test.
    f.state.ctx.MtxDAP = anArray();
    f.state.arrays.ArrDale = anArray();
    f.run("mnu_DaleShow");
    EXPECT_TRUE(f.shown(formname::frmDale));
    EXPECT_EQ(f.host.placed.back().top, 10);
    EXPECT_EQ(f.host.placed.back().left, 0);

    int drawn = 0;
    // Starts at a value other than 0, so that the check inside the hook proves a reset. It has to
    // happen before FnDrawPP is called, as the drawing would otherwise start from the unit left by
    // an earlier window.
    f.state.menu.iCrntBpu = 3;
    f.state.hooks.FnDrawPP = [&] {
        ++drawn;
        EXPECT_EQ(appState().menu.iCrntBpu, 0);
    };
    f.run("mnu_popPryd");
    EXPECT_TRUE(f.shown(formname::frmPopPrymd));
    EXPECT_EQ(drawn, 1);

    for (const char *item : {"mnu_lt", "Interpolation", "mnu_FiAGAtDthinOpInt", "mnu_toolsPP", "mnu_BPUES"})
        f.run(item);
    for (const char *w : {formname::FrmLifeTableEntry, formname::frmInterpolate, formname::frmoiagd,
                          formname::frmToolsPP, formname::defpopunits})
        EXPECT_TRUE(f.shown(w)) << w;
    // No answer was queued in this test, and none was needed: each command above got past its
    // checks without a question or an error.
    EXPECT_TRUE(f.ui.prompter.boxes().empty());
}

TEST(MenuCommands, StudySetupNeedsAUsableDatabasePathAndIsAFreshInstanceEachTime)
{
    CommandFixture f;
    // Stands for a database path that failed its check. The command then warns and opens
    // Preferences in place of the study window.
    f.state.menu.reply = false;
    f.ui.prompter.answerMsg(vbOK, QStringLiteral("Check paths and objects in the File Setup"));
    f.run("mnu_SSetup");
    EXPECT_EQ(f.box()->icon, ui::vbExclamation);
    EXPECT_TRUE(f.shown(formname::frmVORNSetup)) << "Preferences, modeless";
    EXPECT_FALSE(f.loaded(formname::DEFINESTUDY1));
    // Puts Preferences away so that the second half starts without the window the refusal opened.
    f.ui.forms.hide(QString::fromLatin1(formname::frmVORNSetup));

    f.state.menu.reply = true;
    int modal = 0;
    // A modal window waits for its user. The hook takes that part: it counts the showing and hides
    // the window so that run() can return.
    f.ui.forms.setModalHook(QString::fromLatin1(formname::DEFINESTUDY1), [&](QWidget *w) {
        ++modal;
        w->hide();
    });
    f.run("mnu_SSetup");
    f.run("mnu_SSetup");
    EXPECT_EQ(modal, 2);
    // Two runs make two instances, so nothing typed in the first can turn up in the second. A
    // single one shown twice would give modal 2 but created 1.
    EXPECT_EQ(f.created["DEFINESTUDY1"], 2);
}

TEST(MenuCommands, LoadStoredResultsAsksBeforeReplacingWhatIsInMemory)
{
    { // DAP sets but no results: the loader at once, no question.
        CommandFixture f;
        // The question needs both DAP sets and at least one result array. This block and the next
        // each supply one half, and neither gets a box.
        f.state.ctx.MtxDAP = anArray();
        f.run("mns_lsr");
        EXPECT_TRUE(f.shown(formname::frmLoadStatus));
        EXPECT_TRUE(f.state.ctx.MtxDAP.isArray());
        EXPECT_TRUE(f.ui.prompter.boxes().empty());
    }
    { // Results without DAP sets: no question either.
        CommandFixture f;
        f.state.results.ArrYld = aResult();
        f.run("mns_lsr");
        EXPECT_TRUE(f.shown(formname::frmLoadStatus));
        EXPECT_TRUE(f.ui.prompter.boxes().empty());
    }
    for (const int answer : {vbNo, vbYes}) {
        CommandFixture f;
        f.state.ctx.MtxDAP = anArray();
        f.state.results.ArrDaly = aResult();
        // The text is given with the answer so that Yes or No goes to this question and not to
        // some other box.
        f.ui.prompter.answerMsg(
            answer,
            QStringLiteral("Data Already exists for the Following Specifications. \r\n  Do You wish to overwrite "));
        f.run("mns_lsr");
        EXPECT_EQ(f.created["FrmShwCntMem"], 1) << "the content in memory is shown with the question";
        // Whichever way the question is answered, the content window is unloaded again and not
        // just hidden.
        EXPECT_FALSE(f.loaded(formname::FrmShwCntMem));
        EXPECT_EQ(f.box()->buttons, ui::vbYesNo);
        // Yes drops the DAP sets and opens the loader; No keeps them and opens nothing.
        EXPECT_EQ(f.state.ctx.MtxDAP.isArray(), answer == vbNo);
        EXPECT_EQ(f.shown(formname::frmLoadStatus), answer == vbYes);
        EXPECT_TRUE(f.state.results.ArrDaly.isAllocated()) << "the arrays are replaced only by loading";
    }
}

TEST(MenuCommands, ViewResultsBuildTheirArraysAndShowTheResultGrid)
{
    CommandFixture f;
    int dwtBuilt = 0, dbcBuilt = 0;
    std::vector<int> collapsed;
    bool adwOk = false;
    // The three builders below stand in for the real ones: they count their calls and leave an
    // array behind, which is what the commands look for afterwards.
    f.state.hooks.FnArrDwt = [&](vb::Variant &dwt) {
        ++dwtBuilt;
        dwt = anArray();
    };
    f.state.hooks.FnArrADW = [&](const vb::Variant &) {
        // On failure ArrADWIP stays empty, so the command has nothing to hold on to and must build
        // again at its next run.
        if (adwOk)
            appState().inputs.ArrADWIP = anArray();
        return adwOk;
    };
    f.state.hooks.DBCProc = [&] {
        ++dbcBuilt;
        appState().inputs.ArrDBC = anArray();
        return true;
    };
    f.state.hooks.Adwbpucollapse = [&](vb::Variant &, int16_t bpu, int16_t measure, int32_t dap) {
        // Each call adds three numbers in the order unit, measure, DAP, so two calls leave six in
        // one flat list.
        collapsed.insert(collapsed.end(), {bpu, measure, dap});
        // The grid is shown from in here, as the command leaves that to this hook; the window
        // title checked at the end belongs to the form shown on this line.
        ui::forms().show(QStringLiteral("frmShowRslt"));
    };

    // A mode left over from a sensitivity run. The command sets it to 0 even when it then fails to
    // build its array.
    f.state.menu.CalChos = 2;
    f.ui.prompter.answerMsg(vbOK, QStringLiteral("This Result cannot be shown as ArrDwip is not Formed"));
    f.run("mnu_ADW");
    EXPECT_EQ(f.box()->title, "Vorn Results");
    EXPECT_EQ(f.box()->icon, ui::vbInformation);
    EXPECT_EQ(f.state.menu.CalChos, 0);
    ASSERT_FALSE(f.host.shown.empty());
    EXPECT_FALSE(f.host.shown.back()) << "the bar the builder showed is hidden";
    EXPECT_TRUE(collapsed.empty());

    adwOk = true;
    f.run("mnu_ADW");
    f.run("mnu_ADW");
    // Of three runs the first builds and fails (1), the second builds and succeeds (2), and the
    // third finds ArrADWIP filled and builds nothing.
    EXPECT_EQ(dwtBuilt, 2) << "built once it succeeded, then shown as held";
    EXPECT_EQ(collapsed, (std::vector<int>{0, 4, 0, 0, 4, 0}));
    EXPECT_EQ(f.state.menu.iRsltKind, 0);

    collapsed.clear();
    f.run("mnu_DthASG");
    f.run("mnu_DthASG");
    // Unlike the weights above, ArrDBC is filled after the first run and the second run still
    // calls DBCProc, so the deaths are never shown from a held array.
    EXPECT_EQ(dbcBuilt, 2) << "rebuilt every time";
    EXPECT_EQ(collapsed, (std::vector<int>{0, 2, 0, 0, 2, 0}));
    EXPECT_EQ(f.state.menu.iRsltKind, 1);
    EXPECT_EQ(f.ui.forms.loaded("frmShowRslt")->windowTitle(), "Deaths By Age, Sex and Cause");
}

TEST(MenuCommands, DaleRunsWithoutYllAndShowContentNeedsAllFour)
{
    CommandFixture f;
    int dale = 0;
    f.state.hooks.CompDale = [&] { ++dale; };
    f.state.results.ArrYld = aResult();
    f.state.results.ArrDaly = aResult();
    f.state.ctx.MtxDAP = anArray();
    f.run("mnu_CmpDale");
    // ArrYll was not set, and the computation ran all the same.
    EXPECT_EQ(dale, 1);
    // Three of the four are there: ArrYld, ArrDaly and MtxDAP. The missing ArrYll is enough for
    // the refusal, and adding it lets the same item open its window.
    f.ui.prompter.answerMsg(vbOK, QStringLiteral("No results in memory "));
    f.run("mnu_ShCntMem");
    f.state.results.ArrYll = aResult();
    f.run("mnu_ShCntMem");
    EXPECT_TRUE(f.shown(formname::FrmShwCntMem));
}

TEST(MenuCommands, ErrorsEndACommandInItsOwnBox)
{
    struct Case {
        const char *item;
        const char *window;
        const char *text;
        int icon;
        const char *title;
    };
    // Each command words its error box in its own way: number first or last, with a suffix, or the
    // description alone. Title and icon differ as well, so a shared handler would have to keep
    // these forms apart.
    const Case cases[] = {
        {"mnu_BPUES", formname::defpopunits, "Disk full     61", ui::vbInformation, "Error "},
        {"mnu_lt", formname::FrmLifeTableEntry, "61     Disk full", 0, "VORN"},
        {"mnu_yllcal", formname::frmYLLCal, "61     Disk full     Error from Yll calculator", 0, "VORN"},
        {"mnu_Population", formname::frmPopDthAS, "Disk full     61", 0, "VORN"},
        {"mnu_Daly", formname::frmCompDALY, "Disk full", 0, "VORN"},
    };
    for (const Case &c : cases) {
        CommandFixture f(false);
        // This and the next line get the commands past their own checks, so that they reach the
        // factory that throws.
        f.state.ctx.ArrPop4D = anArray();
        f.state.ctx.VctrBPULst = anArray();
        // Error 61 is raised while the window is being built. It must end in a box inside the
        // command; if it left runMenuCommand, the test would fail on the exception.
        f.ui.forms.registerForm(QString::fromLatin1(c.window),
                                []() -> QWidget * { throw vb::VbError(61, QStringLiteral("Disk full")); });
        f.ui.prompter.answerMsg(vbOK);
        f.run(c.item);
        ASSERT_NE(f.box(), nullptr) << c.item;
        EXPECT_EQ(f.box()->text, QString::fromLatin1(c.text)) << c.item;
        EXPECT_EQ(f.box()->icon, c.icon) << c.item;
        EXPECT_EQ(f.box()->title, QString::fromLatin1(c.title)) << c.item;
    }
}

TEST(MenuCommands, LeavesOfUnbuiltWindowsSayNotAvailableAndPluggedCommandsRun)
{
    CommandFixture f(false);
    // With this data the refusals of the first test don't apply, and the one reason left for a box
    // is the missing window or builder.
    f.state.ctx.VctrBPULst = anArray();
    f.state.ctx.MtxDAP = anArray();
    f.state.ctx.ArrPop4D = anArray();
    f.state.results.ArrYld = aResult();
    f.state.results.ArrDaly = aResult();
    // Leaves whose window or builder is not there, past their own checks, and one no command serves at all.
    for (const char *item : {"mnu_Daly", "mnu_lt", "mnu_cgroups", "mnu_BPUES", "mns_lsr", "mnu_popPryd", "mnu_ADW",
                             "mnu_DthASG", "mnu_CauseGrps", "mnu_Population", "mnu_CmpDale", "mnu_iDalyAgSxCa",
                             "mnu_Pg2DalyAgSxCa", "mnu_pg1YllAgSxCa", "mnu_bpuGraphs"}) {
        f.ui.prompter.answerMsg(vbOK, QStringLiteral("This function is not available yet"));
        EXPECT_TRUE(f.run(item)) << item;
        ASSERT_NE(f.box(), nullptr) << item;
        EXPECT_EQ(f.box()->icon, ui::vbInformation) << item;
        EXPECT_EQ(f.box()->buttons, ui::vbOKOnly) << item;
    }
    // One box for each of the 15 names. For mns_lsr this also shows that the missing loader is
    // noticed before the overwrite question, which the data above would otherwise bring up.
    EXPECT_EQ(f.ui.prompter.boxes().size(), 15u) << "one box each";
    // No leaf may clear the DAP sets for a window that can't open.
    EXPECT_TRUE(f.state.ctx.MtxDAP.isArray());
    EXPECT_FALSE(f.run("mnu_res")) << "a menu, not a leaf";

    int imported = 0;
    // A command added to menuCommands under a leaf's name is run for that leaf, and the count of
    // boxes below stays at 15.
    f.state.hooks.menuCommands[QStringLiteral("mnu_GrpDic")] = [&] { ++imported; };
    EXPECT_TRUE(f.run("mnu_GrpDic"));
    EXPECT_EQ(imported, 1);
    EXPECT_EQ(f.ui.prompter.boxes().size(), 15u);
}
