// The menu commands of the main window and their dispatch by item name.
#include "app/MenuCommands.h"
#include "app/FileCommands.h"
#include "app/ImportCommands.h"
#include "app/ShellForms.h"
#include "dictionary/frmCOB.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/GuardHandler.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/UiServices.h"
#include "results/ComputeHost.h"
#include "results/ResultGridData.h"
#include "results/ResultsMenu.h"
#include <QMdiSubWindow>
#include <QSet>
#include <map>

namespace vorn {

namespace {

// Keeps number and description apart in the error boxes built by the formatters below.
const QString kFiveBlanks = QStringLiteral("     ");

QString name(const char *form)
{
    return QString::fromLatin1(form);
}

// Lets a command fall back to the not available box instead of asking the registry for a window it
// does not have.
bool registered(const char *form)
{
    return ui::forms().isRegistered(name(form));
}

// Shows a modeless window when it is built; when it is not, says so and returns false.
bool showForm(const char *form)
{
    if (!registered(form)) {
        showNotAvailable();
        return false;
    }
    ui::forms().show(name(form));
    return true;
}

// The caller is not told whether the window was shown, so this suits commands that have nothing
// left to do afterwards.
void showModalForm(const char *form)
{
    if (registered(form))
        ui::forms().showModal(name(form));
    else
        showNotAvailable();
}

// The session the computation and result commands work on: the program's, or a view of this state's own
// variables while the result windows are not registered (the commands then refuse or say what is missing).
ComputeSession menuSession(AppState &state)
{
    if (state.computeHost)
        return state.computeHost->session;
    // The session holds pointers into state, so what a command changes through it lands in the
    // program's own variables. It must not outlive state; the commands here build one for each run
    // and drop it.
    ComputeSession s;
    s.settings = &state.settings;
    s.studyDb = &state.db;
    s.study = &state.ctx;
    s.results = &state.results;
    s.errors = &state.errors;
    s.CalChos = &state.menu.CalChos;
    s.SqlaDblClk = &state.menu.SqlaDblClk;
    s.iRsltKind = &state.menu.iRsltKind;
    return s;
}

// A Variant counts as filled only when it holds an array; Empty or a text, such as a filter's
// empty result, does not.
bool inMemory(const vb::Variant &v)
{
    return v.isArray();
}

bool inMemory(const vb::VArray &a)
{
    return a.isAllocated();
}

// Shows the reason a command does not go on. It does not end the command: the caller has to return
// after it.
void refuse(const QString &text, int style = ui::vbOKOnly, const QString &title = {})
{
    ui::prompter().msgBox(text, style, title);
}

// The error boxes of the commands.
ui::ErrorFormatter numberThenDescription()
{
    // Error 13 with the description "Type mismatch" reads "13", five blanks, "Type mismatch".
    return [](const vb::VbError &e) {
        return ui::Notice{QString::number(e.number()) + kFiveBlanks + e.description(), ui::Severity::Plain, {}};
    };
}
ui::ErrorFormatter yllCalculatorError()
{
    return [](const vb::VbError &e) {
        return ui::Notice{QString::number(e.number()) + kFiveBlanks + e.description() + kFiveBlanks
                              + QStringLiteral("Error from Yll calculator"),
                          ui::Severity::Plain,
                          {}};
    };
}
ui::ErrorFormatter descriptionThenNumberTitled()
{
    // The order is the reverse of numberThenDescription: the description comes first and the
    // number last, with an information icon and a title.
    return [](const vb::VbError &e) {
        return ui::Notice{e.description() + kFiveBlanks + QString::number(e.number()), ui::Severity::Information,
                          QStringLiteral("Error ")};
    };
}
ui::ErrorFormatter descriptionThenNumber()
{
    return [](const vb::VbError &e) {
        return ui::Notice{e.description() + kFiveBlanks + QString::number(e.number()), ui::Severity::Plain, {}};
    };
}
ui::ErrorFormatter descriptionOnly()
{
    return ui::plainError();
}
ui::ErrorFormatter errorCanBe()
{
    return [](const vb::VbError &e) {
        return ui::Notice{QStringLiteral("The error can be ") + e.description(), ui::Severity::Plain, {}};
    };
}
ui::ErrorFormatter showContentError()
{
    // The text already ends in a blank, so six blanks, not five, stand before the description. The
    // number is left out.
    return [](const vb::VbError &e) {
        return ui::Notice{QStringLiteral("Error from Show content in memory ") + kFiveBlanks + e.description(),
                          ui::Severity::Plain,
                          {}};
    };
}

// The width follows the main window: a host 12000 twips wide gives a calculator of 11700. The left
// position is passed as -1.
void setCalculatorSize(ShellHost &host, const char *form, double top, double height)
{
    host.placeForm(name(form), top, -1, host.widthTwips() - 300, height);
}

// One window serves three calculators, told apart by iCalMode: 0 for YLL, 1 for YLD and 2 for the
// mnu_pyldcal item. The mode is set before the window is shown and stays set when the window is
// not registered.
void showCalculator(AppState &state, ShellHost &host, int16_t mode)
{
    state.menu.iCalMode = mode;
    if (showForm(formname::frmYLLCal))
        setCalculatorSize(host, formname::frmYLLCal, 0, 2600);
}

} // namespace

void showNotAvailable()
{
    ui::prompter().msgBox(QStringLiteral("This function is not available yet"), ui::vbOKOnly + ui::vbInformation);
}

void mnu_cgroups_Click(AppState &)
{
    showModalForm(formname::FRMBULDMAINCLDIC);
}

void mnu_setup_Click(AppState &)
{
    preferences();
    ui::forms().showModal(name(formname::frmVORNSetup));
}

void mnu_SSetup_Click(AppState &state)
{
    // reply is False when the initialiser found the settings or their database unusable. A study
    // cannot be defined then, so the Preferences window is opened modeless in place of the study
    // window.
    if (!state.menu.reply) {
        refuse(QStringLiteral("Check paths and objects in the File Setup"), ui::vbOKOnly + ui::vbExclamation);
        preferences();
        ui::forms().show(name(formname::frmVORNSetup));
        return;
    }
    if (!registered(formname::DEFINESTUDY1)) {
        showNotAvailable();
        return;
    }
    // A fresh instance every time: nothing of an earlier opening's state is reused. The modeless one File > New
    // opened may refuse to go (its first study not yet defined): it is brought to the front instead.
    if (!ui::forms().unload(name(formname::DEFINESTUDY1))) {
        // unload returned false, so the earlier window is still open with its unfinished study; a
        // second, modal showing of it is avoided by returning here.
        ui::forms().activate(name(formname::DEFINESTUDY1));
        return;
    }
    ui::forms().showModal(name(formname::DEFINESTUDY1));
}

void mnu_BPUES_Click(AppState &)
{
    showForm(formname::defpopunits);
}

void mnu_studyInp_Click(AppState &state)
{
    // An empty sBDSId means there is no current study to enter data for. This is tested before the
    // window's registration, so the user hears about the missing study first.
    if (state.ctx.sBDSId.isEmpty()) {
        refuse(QStringLiteral("You must set up the minimum study parameters, before you can input data.")
               + QStringLiteral("\r") + QStringLiteral("To define study parameters go to Study - Set up."));
        return;
    }
    showModalForm(formname::NewFrmInputs);
}

namespace {

// The outline window builds its tree when it opens; one open already is rebuilt for the outline now chosen.
void showOutline(int kind)
{
    // Taken before showForm on purpose: afterwards the window is loaded in either case, and a tree
    // just built on opening would be built a second time.
    auto *open = qobject_cast<frmCOB *>(ui::forms().loaded(name(formname::frmCOB)));
    if (!showForm(formname::frmCOB) || !open)
        return;
    // Errors of the rebuild are caught and shown here, so they do not reach the guard around the
    // menu command. Kind 1 rebuilds the cause groups, any other the population units.
    ui::guardHandler(
        [&] {
            if (kind == 1)
                open->proccob();
            else
                open->procPopSch();
        },
        ui::plainError());
}

} // namespace

void mnu_CauseGrps_Click(AppState &state)
{
    // Set before the window is shown, since a window opened now builds its tree during that call.
    state.menu.iselectrpt = 1;
    showOutline(1);
}

void mnu_popunits_outline_Click(AppState &state)
{
    state.menu.iselectrpt = 2;
    showOutline(2);
}

void mnu_ADW_Click(AppState &state, ShellHost &host)
{
    // Both selectors are written before any test, so they stay at 0 even when the command ends in
    // a refusal.
    state.menu.CalChos = 0;
    state.menu.iRsltKind = 0;
    const ShellHooks &h = state.hooks;
    if (!h.Adwbpucollapse) {
        showNotAvailable();
        return;
    }
    // Shown as held when it is in memory already: it is built once.
    if (!inMemory(state.inputs.ArrADWIP)) {
        if (!h.FnArrDwt || !h.FnArrADW) {
            showNotAvailable();
            return;
        }
        vb::Variant dwt;
        h.FnArrDwt(dwt);
        // dwt goes through FnArrDwt first and is then handed to FnArrADW, so the two calls cannot
        // change places. On false the user gets the refusal box, and the progress bar is hidden so
        // that it does not stay on screen.
        if (!h.FnArrADW(dwt)) {
            refuse(QStringLiteral("This Result cannot be shown as ArrDwip is not Formed"),
                   ui::vbOKOnly + ui::vbInformation, QStringLiteral("Vorn Results"));
            host.setProgressVisible(false);
            return;
        }
    }
    // The array is read from state.inputs and not from a result of the hooks, so both paths, held
    // already or just built, show the same variable.
    h.Adwbpucollapse(state.inputs.ArrADWIP, 0, 4, 0);
}

void mnu_DthASG_Click(AppState &state, ShellHost &host)
{
    state.menu.CalChos = 0;
    state.menu.iRsltKind = 1;
    const ShellHooks &h = state.hooks;
    // Both hooks are tested up front, so nothing is computed when there is no way to show it.
    if (!h.Adwbpucollapse || !h.DBCProc) {
        showNotAvailable();
        return;
    }
    // Rebuilt every time.
    if (!h.DBCProc()) {
        refuse(QStringLiteral("This Result cannot be shown as ArrDbc is not Formed"), ui::vbOKOnly + ui::vbInformation,
               QStringLiteral("Vorn Results"));
        host.setProgressVisible(false);
        return;
    }
    h.Adwbpucollapse(state.inputs.ArrDBC, 0, 2, 0);
    // The title can be set only after Adwbpucollapse has had its chance to open the result window.
    // loaded gives null when the window is not open, and the titling is then skipped.
    if (QWidget *w = ui::forms().loaded(name(formname::frmShowRslt))) {
        w->setWindowTitle(QStringLiteral("Deaths By Age, Sex and Cause"));
        // Inside the main window the frame around the form is a widget with a title of its own, so
        // it is given the same text.
        if (QMdiSubWindow *sub = ui::forms().subWindow(name(formname::frmShowRslt)))
            sub->setWindowTitle(w->windowTitle());
    }
}

namespace {

// Opens the one window behind two menu items; what is 1 for the population and 2 for the deaths by
// age and sex.
void showPopulationView(AppState &state, ShellHost &host, int16_t what)
{
    // Only the population array is tested, for the deaths view too.
    if (!inMemory(state.ctx.ArrPop4D)) {
        refuse(QStringLiteral("This screen cannot be shown now, Please enter population and ASDR values first"),
               ui::vbOKOnly + ui::vbInformation, QStringLiteral("VORN"));
        return;
    }
    // Written only after the test has passed, so a refused command leaves the earlier choice in
    // place, and before showForm, so the window opens with the new one.
    state.menu.iPopDth = what;
    if (showForm(formname::frmPopDthAS))
        host.placeForm(name(formname::frmPopDthAS), 300, 300, -1, -1);
}

// Mode 1 is the quick DALY computation, 2 the sensitivity analysis. Without the computation window
// the mode is still recorded in CalChos before the user is told; otherwise CalChos is left to the
// command that is called.
void showComputation(AppState &state, int16_t mode)
{
    if (!registered(formname::frmCompDALY)) {
        state.menu.CalChos = mode;
        showNotAvailable();
        return;
    }
    ComputeSession session = menuSession(state);
    // The argument type picks the overload: a ComputeSession leads to the results menu's command.
    // Passing state here would call this file's own mnu_Daly_Click, which comes straight back to
    // showComputation.
    if (mode == 1)
        vorn::mnu_Daly_Click(session);
    else
        vorn::mnu_sens_Click(session);
}

} // namespace

void mnu_Population_Click(AppState &state, ShellHost &host)
{
    showPopulationView(state, host, 1);
}

void mnu_DthsByAgeSex_Click(AppState &state, ShellHost &host)
{
    showPopulationView(state, host, 2);
}

void mnu_Daly_Click(AppState &state)
{
    showComputation(state, 1);
}

void mnu_sens_Click(AppState &state)
{
    showComputation(state, 2);
}

void mnu_CmpDale_Click(AppState &state)
{
    // ArrYll is not needed by DALE.
    if (!inMemory(state.results.ArrYld) || !inMemory(state.results.ArrDaly) || !inMemory(state.ctx.MtxDAP)) {
        refuse(QStringLiteral("DALE is computed from the DALYs of a run. Compute the DALYs first (Compute > DALYs - "
                              "Quick or DALYs - Sensitivity Analysis), or load stored ones with Compute > Load "
                              "Stored Results, then compute DALE."),
               ui::vbOKOnly + ui::vbInformation, QStringLiteral("DALE Computation"));
        return;
    }
    if (state.hooks.CompDale)
        state.hooks.CompDale();
    else
        showNotAvailable();
}

void mns_lsr_Click(AppState &state)
{
    // Nothing is asked or emptied while there is no loader to load with.
    if (!registered(formname::frmLoadStatus)) {
        showNotAvailable();
        return;
    }
    // Built only after the registration test; the session overload then does the loading.
    ComputeSession session = menuSession(state);
    vorn::mns_lsr_Click(session);
}

void mnu_ShCntMem_Click(AppState &state)
{
    if (!registered(formname::FrmShwCntMem)) {
        showNotAvailable();
        return;
    }
    ComputeSession session = menuSession(state);
    vorn::mnu_ShCntMem_Click(session);
}

// Opens one detail table of the result grid. The meaning of detail.code depends on detail.pag2:
// code 3 is IDALY for a PAG2 table but IYLD for a BPU table, so the flag and the code must be
// changed together.
void showResultDetail(AppState &state, const ResultDetail &detail)
{
    if (!registered(formname::frmShowRslt)) {
        showNotAvailable();
        return;
    }
    ComputeSession session = menuSession(state);
    if (detail.pag2)
        showPag2Detail(session, detail.code, detail.yllUnderPdaly);
    else
        showBpuDetail(session, detail.code, detail.yllUnderIdaly);
}

void mnu_popPryd_Click(AppState &state)
{
    if (!registered(formname::frmPopPrymd)) {
        showNotAvailable();
        return;
    }
    // Loading the window shows it; the pyramid of the first BPU is drawn into it.
    ui::forms().load(name(formname::frmPopPrymd));
    // Reset before FnDrawPP runs, so the drawing starts at index 0, the first BPU, whatever was
    // chosen in an earlier opening.
    state.menu.iCrntBpu = 0;
    if (state.hooks.FnDrawPP)
        state.hooks.FnDrawPP();
}

void mnu_DaleShow_Click(AppState &state, ShellHost &host)
{
    // ArrDale is the outcome of a DALE computation, so this command refuses until one has filled
    // it; MtxDAP has to be in memory as well.
    if (!inMemory(state.ctx.MtxDAP) || !inMemory(state.arrays.ArrDale)) {
        refuse(QStringLiteral("Compute DALE to Proceed Further"), ui::vbOKOnly + ui::vbInformation);
        return;
    }
    // The window is placed only when it was really shown.
    if (showForm(formname::frmDale))
        host.placeForm(name(formname::frmDale), 10, 0, -1, -1);
}

void mnu_lt_Click(AppState &)
{
    showForm(formname::FrmLifeTableEntry);
}

void mnu_yllcal_Click(AppState &state, ShellHost &host)
{
    showCalculator(state, host, 0);
}

void mnu_yldcal_Click(AppState &state, ShellHost &host)
{
    showCalculator(state, host, 1);
}

void mnu_pyldcal_Click(AppState &state, ShellHost &host)
{
    showCalculator(state, host, 2);
}

void mnu_dcal_Click(AppState &, ShellHost &host)
{
    // Unlike the other calculators this one has its own window and needs no mode; its top is
    // passed as -1 and only the height and the derived width are given.
    if (showForm(formname::frmDALYCal))
        setCalculatorSize(host, formname::frmDALYCal, -1, 2250);
}

void Interpolation_Click(AppState &)
{
    showForm(formname::frmInterpolate);
}

void mnu_FiAGAtDthinOpInt_Click(AppState &)
{
    showForm(formname::frmoiagd);
}

void mnu_toolsPP_Click(AppState &)
{
    showForm(formname::frmToolsPP);
}

void mnu_avorn_Click(AppState &, ShellHost &)
{
    showForm(formname::frmAbout);
}

namespace {

using Command = std::function<void(AppState &, ShellHost &)>;

// Pairs a command with the box its errors are shown in, so the wording of a failure is chosen per
// menu item and not inside the command.
struct Entry {
    Command run;
    ui::ErrorFormatter box;
};

// d is captured by value because the command stays in the static table long after this call has
// returned.
Command detail(ResultDetail d)
{
    return [d](AppState &s, ShellHost &) { showResultDetail(s, d); };
}

// The shell's commands by item name, made once: they reach the program's state through their arguments.
const std::map<QString, Entry> &shellCommands()
{
    using S = AppState &;
    using H = ShellHost &;
    // Built on the first call and kept for the whole run. The lambdas hold no reference to state
    // or host, so the table stays valid whichever state a later call passes in. The name is the
    // key: an item given twice would keep only its first entry.
    static const std::map<QString, Entry> commands = {
        {QStringLiteral("mnu_New"), {[](S s, H h) { mnu_New_Click(s, h); }, descriptionOnly()}},
        {QStringLiteral("mnu_Open"), {[](S s, H h) { mnu_Open_Click(s, h); }, descriptionOnly()}},
        {QStringLiteral("Cls"), {[](S s, H h) { Cls_Click(s, h); }, descriptionOnly()}},
        {QStringLiteral("mnu_exit"), {[](S, H h) { mnu_exit_Click(h); }, descriptionOnly()}},
        {QStringLiteral("mnu_vornh"), {[](S s, H) { mnu_vornh_Click(s); }, descriptionOnly()}},
        {QStringLiteral("mnu_cgroups"), {[](S s, H) { mnu_cgroups_Click(s); }, descriptionThenNumberTitled()}},
        {QStringLiteral("mnu_setup"), {[](S s, H) { mnu_setup_Click(s); }, errorCanBe()}},
        {QStringLiteral("mnu_SSetup"), {[](S s, H) { mnu_SSetup_Click(s); }, descriptionThenNumberTitled()}},
        {QStringLiteral("mnu_BPUES"), {[](S s, H) { mnu_BPUES_Click(s); }, descriptionThenNumberTitled()}},
        {QStringLiteral("mnu_studyInp"), {[](S s, H) { mnu_studyInp_Click(s); }, descriptionThenNumberTitled()}},
        {QStringLiteral("mnu_CauseGrps"), {[](S s, H) { mnu_CauseGrps_Click(s); }, descriptionOnly()}},
        {QStringLiteral("mnu_popunits_outline"), {[](S s, H) { mnu_popunits_outline_Click(s); }, descriptionOnly()}},
        {QStringLiteral("mnu_ADW"), {[](S s, H h) { mnu_ADW_Click(s, h); }, descriptionOnly()}},
        {QStringLiteral("mnu_Population"), {[](S s, H h) { mnu_Population_Click(s, h); }, descriptionThenNumber()}},
        {QStringLiteral("mnu_DthsByAgeSex"), {[](S s, H h) { mnu_DthsByAgeSex_Click(s, h); }, descriptionThenNumber()}},
        {QStringLiteral("mnu_DthASG"), {[](S s, H h) { mnu_DthASG_Click(s, h); }, descriptionOnly()}},
        {QStringLiteral("mnu_Daly"), {[](S s, H) { mnu_Daly_Click(s); }, descriptionOnly()}},
        {QStringLiteral("mnu_sens"), {[](S s, H) { mnu_sens_Click(s); }, descriptionOnly()}},
        {QStringLiteral("mnu_CmpDale"), {[](S s, H) { mnu_CmpDale_Click(s); }, descriptionOnly()}},
        {QStringLiteral("mns_lsr"), {[](S s, H) { mns_lsr_Click(s); }, errorCanBe()}},
        {QStringLiteral("mnu_ShCntMem"), {[](S s, H) { mnu_ShCntMem_Click(s); }, showContentError()}},
        // The result grid's detail tables: BPU kinds 3 IYLD, 4 PYLD, 5 YLL, 6 IDALY, 7 PDALY; PAG2 codes
        // 1 YLL, 2 IYLD, 3 IDALY, 4 PYLD, 5 PDALY. Their launchers show their own failure boxes.
        {QStringLiteral("mnu_IdYllAgSxCa"), {detail({false, rsltkind::YLL, true, false}), descriptionOnly()}},
        {QStringLiteral("mnu_idalyYldAgSxCu"), {detail({false, rsltkind::IYLD, false, false}), descriptionOnly()}},
        {QStringLiteral("mnu_iDalyAgSxCa"), {detail({false, rsltkind::IDALY, false, false}), descriptionOnly()}},
        {QStringLiteral("mnu_BpPYllAgSxCa"), {detail({false, rsltkind::YLL, false, false}), descriptionOnly()}},
        {QStringLiteral("mnu_BpPYldAgSxCa"), {detail({false, rsltkind::PYLD, false, false}), descriptionOnly()}},
        {QStringLiteral("mnu_BpPDalyAgSxCa"), {detail({false, rsltkind::PDALY, false, false}), descriptionOnly()}},
        {QStringLiteral("mnu_Pg2yllAgSxCa"), {detail({true, 1, false, false}), descriptionOnly()}},
        {QStringLiteral("mnu_Pg2YldAgSxCa"), {detail({true, 2, false, false}), descriptionOnly()}},
        {QStringLiteral("mnu_Pg2DalyAgSxCa"), {detail({true, 3, false, false}), descriptionOnly()}},
        {QStringLiteral("mnu_pg2PYllAgSxCa"), {detail({true, 1, false, true}), descriptionOnly()}},
        {QStringLiteral("mnu_pg2PYldAgSxCa"), {detail({true, 4, false, false}), descriptionOnly()}},
        {QStringLiteral("mnu_pg2PDalyAgSxCa"), {detail({true, 5, false, false}), descriptionOnly()}},
        {QStringLiteral("mnu_popPryd"), {[](S s, H) { mnu_popPryd_Click(s); }, descriptionOnly()}},
        {QStringLiteral("mnu_DaleShow"), {[](S s, H h) { mnu_DaleShow_Click(s, h); }, descriptionOnly()}},
        {QStringLiteral("mnu_lt"), {[](S s, H) { mnu_lt_Click(s); }, numberThenDescription()}},
        {QStringLiteral("mnu_yllcal"), {[](S s, H h) { mnu_yllcal_Click(s, h); }, yllCalculatorError()}},
        {QStringLiteral("mnu_yldcal"), {[](S s, H h) { mnu_yldcal_Click(s, h); }, numberThenDescription()}},
        {QStringLiteral("mnu_pyldcal"), {[](S s, H h) { mnu_pyldcal_Click(s, h); }, numberThenDescription()}},
        {QStringLiteral("mnu_dcal"), {[](S s, H h) { mnu_dcal_Click(s, h); }, numberThenDescription()}},
        {QStringLiteral("Interpolation"), {[](S s, H) { Interpolation_Click(s); }, numberThenDescription()}},
        {QStringLiteral("mnu_FiAGAtDthinOpInt"),
         {[](S s, H) { mnu_FiAGAtDthinOpInt_Click(s); }, numberThenDescription()}},
        {QStringLiteral("mnu_toolsPP"), {[](S s, H) { mnu_toolsPP_Click(s); }, descriptionOnly()}},
        {QStringLiteral("mnu_avorn"), {[](S s, H h) { mnu_avorn_Click(s, h); }, descriptionOnly()}},
    };
    return commands;
}

bool isMenuLeaf(const QString &item)
{
    // Filled once, at the first question, because the leaf names are looked up again for each item
    // that has no command.
    static const QSet<QString> leaves = [] {
        // The list is kept in a variable so that begin and end belong to the same object; two
        // separate calls of menuLeafNames would give iterators of different lists.
        const QStringList names = menuLeafNames();
        return QSet<QString>(names.begin(), names.end());
    }();
    return leaves.contains(item);
}

} // namespace

// Runs the command for a menu item. The sources are tried in a fixed order: a command plugged into
// the hooks, the shell's table, the import and export commands, and last the list of known leaves.
// The first match wins, so a plugged command replaces a shell command of the same name. True means
// the item was dealt with, even when it ended in an error box or the not available message; false
// means the name is unknown.
bool runMenuCommand(AppState &state, ShellHost &host, const QString &item)
{
    auto plugged = state.hooks.menuCommands.find(item);
    // An entry holding an empty function counts as not plugged, and the search goes on in the
    // shell's table.
    if (plugged != state.hooks.menuCommands.end() && plugged->second) {
        // A copy is run, not the entry in the map: a command that changes menuCommands while it
        // runs could otherwise destroy the function being executed.
        const std::function<void()> command = plugged->second;
        ui::guardHandler(command, descriptionOnly());
        return true;
    }
    const std::map<QString, Entry> &commands = shellCommands();
    auto it = commands.find(item);
    if (it != commands.end()) {
        // A reference is enough here, unlike for the plugged commands, since the table is constant
        // and lives as long as the program.
        const Entry &e = it->second;
        ui::guardHandler([&] { e.run(state, host); }, e.box);
        return true;
    }
    // exchangeCommand gives an empty function for names it does not know, which makes the
    // condition false and leads on to the leaf test.
    if (const auto exchange = exchangeCommand(item)) {
        ui::guardHandler([&] { exchange(state, host); }, descriptionOnly());
        return true;
    }
    // A real menu item without a command still gets an answer, the not available box; any other
    // name is handed back to the caller as unhandled.
    if (!isMenuLeaf(item))
        return false;
    showNotAvailable();
    return true;
}

} // namespace vorn
