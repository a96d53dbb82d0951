// The menu commands of the main window and their dispatch by item name.
#include "app/MenuCommands.h"
#include "app/FileCommands.h"
#include "app/ShellForms.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/GuardHandler.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/UiServices.h"
#include <QMdiSubWindow>
#include <map>

namespace vorn {

namespace {

const QString kFiveBlanks = QStringLiteral("     ");

QString name(const char *form)
{
    return QString::fromLatin1(form);
}

bool registered(const char *form)
{
    return ui::forms().isRegistered(name(form));
}

// Shows a modeless window when it is built; false when it is not.
bool showForm(const char *form)
{
    if (!registered(form))
        return false;
    ui::forms().show(name(form));
    return true;
}

void showModalForm(const char *form)
{
    if (registered(form))
        ui::forms().showModal(name(form));
}

bool inMemory(const vb::Variant &v)
{
    return v.isArray();
}

bool inMemory(const vb::VArray &a)
{
    return a.isAllocated();
}

void refuse(const QString &text, int style = ui::vbOKOnly, const QString &title = {})
{
    ui::prompter().msgBox(text, style, title);
}

// The error boxes of the commands.
ui::ErrorFormatter boxA()
{
    return [](const vb::VbError &e) {
        return ui::ErrorBox{QString::number(e.number()) + kFiveBlanks + e.description(), ui::vbOKOnly, {}};
    };
}
ui::ErrorFormatter boxAPlus()
{
    return [](const vb::VbError &e) {
        return ui::ErrorBox{QString::number(e.number()) + kFiveBlanks + e.description() + kFiveBlanks +
                                QStringLiteral("Error from Yll calculator"),
                            ui::vbOKOnly, {}};
    };
}
ui::ErrorFormatter boxB()
{
    return [](const vb::VbError &e) {
        return ui::ErrorBox{e.description() + kFiveBlanks + QString::number(e.number()), ui::vbOKOnly + ui::vbInformation,
                            QStringLiteral("Error ")};
    };
}
ui::ErrorFormatter boxC()
{
    return [](const vb::VbError &e) {
        return ui::ErrorBox{e.description() + kFiveBlanks + QString::number(e.number()), ui::vbOKOnly, {}};
    };
}
ui::ErrorFormatter boxD()
{
    return ui::plainError();
}
ui::ErrorFormatter boxE()
{
    return [](const vb::VbError &e) {
        return ui::ErrorBox{QStringLiteral("The error can be ") + e.description(), ui::vbOKOnly, {}};
    };
}
ui::ErrorFormatter boxF()
{
    return [](const vb::VbError &e) {
        return ui::ErrorBox{QStringLiteral("Error from Show content in memory ") + kFiveBlanks + e.description(),
                            ui::vbOKOnly, {}};
    };
}

void setCalculatorSize(ShellHost &host, const char *form, double top, double height)
{
    host.placeForm(name(form), top, -1, host.widthTwips() - 300, height);
}

void showCalculator(AppState &state, ShellHost &host, int16_t mode)
{
    state.menu.iCalMode = mode;
    if (showForm(formname::frmYLLCal))
        setCalculatorSize(host, formname::frmYLLCal, 0, 2600);
}

} // namespace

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
    if (!state.menu.reply) {
        refuse(QStringLiteral("Check paths and objects in the File Setup"), ui::vbOKOnly + ui::vbExclamation);
        preferences();
        ui::forms().show(name(formname::frmVORNSetup));
        return;
    }
    if (!registered(formname::DEFINESTUDY1))
        return;
    // A fresh instance every time: nothing of an earlier opening's state is reused. The modeless one File > New
    // opened may refuse to go (its first study not yet defined): it is brought to the front instead.
    if (!ui::forms().unload(name(formname::DEFINESTUDY1))) {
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
    if (state.ctx.sBDSId.isEmpty()) {
        refuse(QStringLiteral("You must set up the minimum study parameters, before you can input data.") +
               QStringLiteral("\r") + QStringLiteral("To define study parameters go to Study - Set up."));
        return;
    }
    showModalForm(formname::NewFrmInputs);
}

void mnu_CauseGrps_Click(AppState &state)
{
    state.menu.iselectrpt = 1;
    showForm(formname::frmCOB);
}

void mnu_popunits_outline_Click(AppState &state)
{
    state.menu.iselectrpt = 2;
    showForm(formname::frmCOB);
}

void mnu_ADW_Click(AppState &state, ShellHost &host)
{
    state.menu.CalChos = 0;
    state.menu.iRsltKind = 0;
    const ShellHooks &h = state.hooks;
    if (!h.Adwbpucollapse)
        return;
    // Shown as held when it is in memory already: it is built once.
    if (!inMemory(state.arrays.ArrADWIP)) {
        if (!h.FnArrDwt || !h.FnArrADW)
            return;
        vb::Variant dwt;
        h.FnArrDwt(dwt);
        if (!h.FnArrADW(dwt)) {
            refuse(QStringLiteral("This Result cannot be shown as ArrDwip is not Formed"), ui::vbOKOnly + ui::vbInformation,
                   QStringLiteral("Vorn Results"));
            host.setProgressVisible(false);
            return;
        }
    }
    h.Adwbpucollapse(state.arrays.ArrADWIP, 0, 4, 0);
}

void mnu_DthASG_Click(AppState &state, ShellHost &host)
{
    state.menu.CalChos = 0;
    state.menu.iRsltKind = 1;
    const ShellHooks &h = state.hooks;
    if (!h.Adwbpucollapse || !h.DBCProc)
        return;
    // Rebuilt every time.
    if (!h.DBCProc()) {
        refuse(QStringLiteral("This Result cannot be shown as ArrDbc is not Formed"), ui::vbOKOnly + ui::vbInformation,
               QStringLiteral("Vorn Results"));
        host.setProgressVisible(false);
        return;
    }
    h.Adwbpucollapse(state.arrays.ArrDBC, 0, 2, 0);
    if (QWidget *w = ui::forms().loaded(name(formname::frmShowRslt))) {
        w->setWindowTitle(QStringLiteral("Deaths By Age, Sex and Cause"));
        if (QMdiSubWindow *sub = ui::forms().subWindow(name(formname::frmShowRslt)))
            sub->setWindowTitle(w->windowTitle());
    }
}

namespace {

void showPopulationView(AppState &state, ShellHost &host, int16_t what)
{
    // Only the population array is tested, for the deaths view too.
    if (!inMemory(state.ctx.ArrPop4D)) {
        refuse(QStringLiteral("This screen cannot be shown now, Please enter population and ASDR values first"),
               ui::vbOKOnly + ui::vbInformation, QStringLiteral("VORN"));
        return;
    }
    state.menu.iPopDth = what;
    if (showForm(formname::frmPopDthAS))
        host.placeForm(name(formname::frmPopDthAS), 300, 300, -1, -1);
}

void showComputation(AppState &state, int16_t mode)
{
    // The mode is set before the check, so a refused command leaves it too.
    state.menu.CalChos = mode;
    if (!inMemory(state.ctx.VctrBPULst)) {
        refuse(QStringLiteral("No population units to compute DALYs, Define population units first and supply "
                              "inputs before computing DALYs"));
        return;
    }
    showForm(formname::frmCompDALY);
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
        refuse(QStringLiteral("Either Compute DALY from Compute DALY or For Sentivity Analysis Menu items or Load "
                              "Stored Results from Load Stored Results Menu for Proceeding further. The Array Mtxdap "
                              "may not be formed."),
               ui::vbOKOnly + ui::vbInformation, QStringLiteral("DALE Computation"));
        return;
    }
    if (state.hooks.CompDale)
        state.hooks.CompDale();
}

void mns_lsr_Click(AppState &state)
{
    // Nothing is asked or emptied while there is no loader to load with.
    if (!registered(formname::frmLoadStatus))
        return;
    const ResultArrays &r = state.results;
    const bool anyResult = inMemory(r.ArrYll) || inMemory(r.ArrYld) || inMemory(r.ArrDaly);
    if (inMemory(state.ctx.MtxDAP) && anyResult) {
        showForm(formname::FrmShwCntMem);
        const int answer = ui::prompter().msgBox(QStringLiteral("Data Already exists for the Following Specifications. ") +
                                                     QStringLiteral("\r\n") + QStringLiteral("  Do You wish to overwrite "),
                                                 ui::vbYesNo);
        if (answer != ui::vbYes) {
            ui::forms().unload(name(formname::FrmShwCntMem));
            return;
        }
        state.ctx.MtxDAP = vb::Variant();
        ui::forms().unload(name(formname::FrmShwCntMem));
    }
    showForm(formname::frmLoadStatus);
}

void mnu_ShCntMem_Click(AppState &state)
{
    const ResultArrays &r = state.results;
    if (!inMemory(r.ArrDaly) || !inMemory(r.ArrYld) || !inMemory(r.ArrYll) || !inMemory(state.ctx.MtxDAP)) {
        refuse(QStringLiteral("No results in memory "), ui::vbOKOnly + ui::vbInformation, QStringLiteral("Content in memory"));
        return;
    }
    showForm(formname::FrmShwCntMem);
}

void mnu_popPryd_Click(AppState &state)
{
    if (!registered(formname::frmPopPrymd))
        return;
    // Loading the window shows it; the pyramid of the first BPU is drawn into it.
    ui::forms().load(name(formname::frmPopPrymd));
    state.menu.iCrntBpu = 0;
    if (state.hooks.FnDrawPP)
        state.hooks.FnDrawPP();
}

void mnu_DaleShow_Click(AppState &state, ShellHost &host)
{
    if (!inMemory(state.ctx.MtxDAP) || !inMemory(state.arrays.ArrDale)) {
        refuse(QStringLiteral("Compute DALE to Proceed Further"), ui::vbOKOnly + ui::vbInformation);
        return;
    }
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

bool runMenuCommand(AppState &state, ShellHost &host, const QString &item)
{
    auto plugged = state.hooks.menuCommands.find(item);
    if (plugged != state.hooks.menuCommands.end() && plugged->second) {
        const std::function<void()> command = plugged->second;
        ui::guardHandler(command, boxD());
        return true;
    }

    using Command = std::function<void()>;
    struct Entry {
        Command run;
        ui::ErrorFormatter box;
    };
    AppState &s = state;
    ShellHost &h = host;
    const std::map<QString, Entry> commands = {
        {"mnu_New", {[&] { mnu_New_Click(s, h); }, boxD()}},
        {"mnu_Open", {[&] { mnu_Open_Click(s, h); }, boxD()}},
        {"Cls", {[&] { Cls_Click(s, h); }, boxD()}},
        {"mnu_exit", {[&] { mnu_exit_Click(h); }, boxD()}},
        {"mnu_vornh", {[&] { mnu_vornh_Click(s); }, boxD()}},
        {"mnu_cgroups", {[&] { mnu_cgroups_Click(s); }, boxB()}},
        {"mnu_setup", {[&] { mnu_setup_Click(s); }, boxE()}},
        {"mnu_SSetup", {[&] { mnu_SSetup_Click(s); }, boxB()}},
        {"mnu_BPUES", {[&] { mnu_BPUES_Click(s); }, boxB()}},
        {"mnu_studyInp", {[&] { mnu_studyInp_Click(s); }, boxB()}},
        {"mnu_CauseGrps", {[&] { mnu_CauseGrps_Click(s); }, boxD()}},
        {"mnu_popunits_outline", {[&] { mnu_popunits_outline_Click(s); }, boxD()}},
        {"mnu_ADW", {[&] { mnu_ADW_Click(s, h); }, boxD()}},
        {"mnu_Population", {[&] { mnu_Population_Click(s, h); }, boxC()}},
        {"mnu_DthsByAgeSex", {[&] { mnu_DthsByAgeSex_Click(s, h); }, boxC()}},
        {"mnu_DthASG", {[&] { mnu_DthASG_Click(s, h); }, boxD()}},
        {"mnu_Daly", {[&] { mnu_Daly_Click(s); }, boxD()}},
        {"mnu_sens", {[&] { mnu_sens_Click(s); }, boxD()}},
        {"mnu_CmpDale", {[&] { mnu_CmpDale_Click(s); }, boxD()}},
        {"mns_lsr", {[&] { mns_lsr_Click(s); }, boxE()}},
        {"mnu_ShCntMem", {[&] { mnu_ShCntMem_Click(s); }, boxF()}},
        {"mnu_popPryd", {[&] { mnu_popPryd_Click(s); }, boxD()}},
        {"mnu_DaleShow", {[&] { mnu_DaleShow_Click(s, h); }, boxD()}},
        {"mnu_lt", {[&] { mnu_lt_Click(s); }, boxA()}},
        {"mnu_yllcal", {[&] { mnu_yllcal_Click(s, h); }, boxAPlus()}},
        {"mnu_yldcal", {[&] { mnu_yldcal_Click(s, h); }, boxA()}},
        {"mnu_pyldcal", {[&] { mnu_pyldcal_Click(s, h); }, boxA()}},
        {"mnu_dcal", {[&] { mnu_dcal_Click(s, h); }, boxA()}},
        {"Interpolation", {[&] { Interpolation_Click(s); }, boxA()}},
        {"mnu_FiAGAtDthinOpInt", {[&] { mnu_FiAGAtDthinOpInt_Click(s); }, boxA()}},
        {"mnu_toolsPP", {[&] { mnu_toolsPP_Click(s); }, boxD()}},
        {"mnu_avorn", {[&] { mnu_avorn_Click(s, h); }, boxD()}},
    };
    auto it = commands.find(item);
    if (it == commands.end())
        return false;
    ui::guardHandler(it->second.run, it->second.box);
    return true;
}

} // namespace vorn
