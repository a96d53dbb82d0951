// The shell's windows in the form registry, the Preferences dialog's wiring, and the program's start.
#include "app/ShellForms.h"
#include "platform/formats/CodePageAsk.h"
#include "dictionary/DictionaryForms.h"
#include "demography/DemographyForms.h"
#include "app/AppState.h"
#include "app/FileCommands.h"
#include "app/FRMMAINMENU.h"
#include "app/ProgramHooks.h"
#include "app/frmAbout.h"
#include "app/frmSplash.h"
#include "app/frmgridtest.h"
#include "calculators/CalculatorForms.h"
#include "platform/grid/FlexGrid.h"
#include "platform/ui/FormRegistry.h"
#include "platform/value/ArrayReserve.h"
#include "lifetable/DaleComputation.h"
#include "lifetable/LifeTableForms.h"
#include "app/MenuCommands.h"
#include "results/ComputeHost.h"
#include "results/FrmShwCntMem.h"
#include "results/HeldResults.h"
#include "results/frmCompDALY.h"
#include "results/frmLoadStatus.h"
#include "charts/ChartsMenu.h"
#include "studydb/StudyDatabase.h"
#include "studydb/StudyLoaders.h"
#include "reports/ReportsMenu.h"
#include "reports/Frm6DResults.h"
#include "reports/frmSummaryReport.h"
#include "charts/frmnew.h"
#include "results/frmShowRslt.h"
#include "platform/ui/UiServices.h"
#include "platform/ui/YearHeading.h"
#include "setup/frmVORNSetup.h"
#include "study/DEFINESTUDY1.h"
#include "study/PopUnitsForms.h"
#include "study/StudySetupEnv.h"
#include "util/mnupopup.h"
#include "workbench/EpiTables.h"
#include "workbench/WorkbenchForms.h"
#include <QApplication>
#include <QSessionManager>
#include <QFileInfo>
#include <QTabWidget>

namespace vorn {

namespace {

// The result windows, the results, the DAP sets they were computed for, the inputs they were computed from and
// DALE's figures made of them.
void dropResultsInMemory(AppState &state)
{
    // The windows first: a window closing may still read what it shows.
    ui::FormRegistry &f = ui::forms();
    for (const char *form : {frmShowRslt::kFormName, FrmShwCntMem::kFormName, frmSummaryReport::kUnitForm,
                             frmSummaryReport::kAggregateForm, Frm6DResults::kFormName, charts::frmnew::kForm})
        f.unload(QString::fromLatin1(form));
    state.results = ResultArrays();
    state.inputs = CompInputs();
    state.arrays = ComputedArrays();
    state.ctx.MtxDAP = vb::Variant();
    if (state.computeHost)
        state.computeHost->MtxKrnlChk = vb::VArray();
    refreshDaleWindow(f);
    vb::giveBackFreeMemory();
}

} // namespace

void forgetResultsOfTheDatabase(AppState &state)
{
    dropResultsInMemory(state);
    state.epiMemory = EpiHeld();
    state.ctx.ArrPop4D = vb::Variant();
    state.ctx.ArrDth4D = vb::Variant();
    state.errors.clear();
}

namespace {

bool putAway(AppState &state, const QString &word)
{
    if (word.isEmpty())
        return false;
    dropResultsInMemory(state);
    ui::showNotices({ui::Notice{word, ui::Severity::Information, QStringLiteral("Results in memory")}});
    return true;
}

} // namespace

bool putAwayResultsOfAnotherYear(AppState &state)
{
    return putAway(state, resultsOfAnotherYear(state.results, state.ctx));
}

void putAwayResultsOfAnotherStudy(AppState &state)
{
    if (!putAway(state, resultsOfAnotherStudy(state.results))) {
        state.arrays.ArrDale = vb::Variant();
        refreshDaleWindow(ui::forms());
    }
}

void putAwayResultsBecause(AppState &state, const QString &why)
{
    if (!putAway(state, resultsPutAway(state.results, why))) {
        state.arrays.ArrDale = vb::Variant();
        refreshDaleWindow(ui::forms());
    }
}

void openAppliedDatabase(const QString &path)
{
    StudyDbState &db = appState().db;
    if (db.dbMain.isOpen() && !path.isEmpty()
        && QFileInfo(db.dbMain.path()).absoluteFilePath() == QFileInfo(path).absoluteFilePath()) {
        // The same study: what memory holds of it stays. Opened read-only while another program held it, it is
        // opened for changes once that program has let it go.
        if (db.readOnlyNotice.isEmpty() || vb::studyLockHolder(path))
            return;
    } else {
        forgetResultsOfTheDatabase(appState());
    }
    try {
        if (path.isEmpty())
            CloseStudyDatabase(db);
        else
            OpenStudyDatabase(db, path);
        if (!db.readOnlyNotice.isEmpty())
            ui::prompter().msgBox(db.readOnlyNotice, ui::vbOKOnly + ui::vbExclamation);
    } catch (const vb::VbError &) {
        CloseStudyDatabase(db);
    }
}

namespace {

// What the shell procedures need of a main window when there is none: nothing is shown or switched.
class NoWindowHost : public ShellHost
{
public:
    void setProgressRange(int, int) override {}
    void setProgressValue(int) override {}
    void setProgressVisible(bool) override {}
    void setItemEnabled(const QString &, bool) override {}
    void setItemCaption(const QString &, const QString &) override {}
    void setInitialiserArmed(bool) override {}
    void endProgram() override {}
    void placeForm(const QString &, double, double, double, double) override {}
    double widthTwips() const override { return 0; }
};

ShellHost &mainHost()
{
    static NoWindowHost none;
    if (FRMMAINMENU *m = FRMMAINMENU::instance())
        return *m;
    return none;
}

// The computation, stored-results and result windows, children of the main window, over one session.
void registerResultWindows(AppState &state)
{
    if (!state.computeHost) {
        state.computeHost = std::make_shared<ComputeHost>(ComputeHost::Program{
            state.settings, state.db, state.ctx, state.results, state.errors, state.menu.CalChos, state.menu.SqlaDblClk,
            state.menu.iRsltKind, state.inputs});
        static HostProgress progress;
        ComputeSession &session = state.computeHost->session;
        session.mainProgress = &progress;
        // The error window with the error list, or with the kernel's table of failed input checks.
        session.showErrorWindow = [](const vb::VArray *table) { frmgridtest::showFresh(table); };
        session.doPop = [](grid::FlexGrid &grid, int) {
            if (mnupopup *menus = popupMenus())
                menus->doPop(grid);
        };
    }
    ComputeSession *session = &state.computeHost->session;
    ui::FormRegistry &f = ui::forms();
    auto name = [](const char *n) { return QString::fromLatin1(n); };
    f.registerForm(name(formname::frmCompDALY), [session] { return new frmCompDALY(*session); }, {true});
    f.registerForm(name(formname::frmLoadStatus), [session] { return new frmLoadStatus(*session); }, {true});
    f.registerForm(name(formname::FrmShwCntMem), [session] { return new FrmShwCntMem(*session); }, {true});
    f.registerForm(name(formname::frmShowRslt), [session] { return new frmShowRslt(*session); }, {true});
}

} // namespace

ShellHost &HostProgress::host() const
{
    return m_host ? *m_host : mainHost();
}

void followErrorLogFolder(AppState &state)
{
    const VornSettings &s = state.settings;
    if (normaliseFolder(s.sStatOutPath).isEmpty() && normaliseFolder(s.sCurDir).isEmpty()) {
        state.errors.setStatOutPath(QString());
        return;
    }
    state.errors.setStatOutPath(QFileInfo(statOutFilePath(s, QStringLiteral("errorsrec.stp"))).absolutePath());
}

void recordSessionEnd(AppState &state)
{
    recordCleanClose(state.db);
}

void endProgramAtOnce()
{
    // No unload handler runs, but the study file is left as sound as it was found: the next start checks its
    // structure alone instead of reading every page.
    recordSessionEnd(appState());
    const auto &end = appState().hooks.endProgram;
    if (end) {
        end();
        return;
    }
    // No window's unload handler runs.
    for (QWidget *w : QApplication::topLevelWidgets())
        w->hide();
    QCoreApplication::exit(0);
}

StudySetupEnv studySetupEnv(AppState &state)
{
    StudySetupHooks h;
    h.armInitialiser = [] { mainHost().setInitialiserArmed(true); };
    h.setMenuEnabled = [](const QString &item, bool enabled) { mainHost().setItemEnabled(item, enabled); };
    h.setToolbarButtonEnabled = [](const QString &key, bool enabled) {
        mainHost().setItemEnabled(toolbarItemName(key), enabled);
    };
    h.setPagCaptions = [](const PagCaptions &c) { mainHost().setPagCaptions(c); };
    // The state is the one the window was made for: a test's state outlives the windows it opens.
    // Another study made current: its results are not this one's, nor is its DALE.
    h.resetResultArrays = [&state] { putAwayResultsOfAnotherStudy(state); };
    h.unitsReloaded = [&state] { putAwayResultsOfAnotherYear(state); };
    h.abandonNewDatabase = [&state] { return AbandonNewDatabase(state, mainHost()); };
    h.setNameForInputs = [&state](const QString &title) { state.studySetup.sTxtNameforInputs = title; };
    return StudySetupEnv{state.settings, state.db, state.ctx, std::move(h)};
}

void showStudySetupForNewDatabase()
{
    ui::FormRegistry &f = ui::forms();
    const QString name = QString::fromLatin1(formname::DEFINESTUDY1);
    if (!f.isRegistered(name))
        return;
    // A fresh instance for the new database's first study.
    if (!f.unload(name))
        return;
    auto *w = f.form<DEFINESTUDY1>(name);
    if (!w)
        return;
    for (int tab = 0; tab < w->SSTabDstudy->count(); ++tab)
        w->SSTabDstudy->setTabEnabled(tab, tab <= 2);
    f.show(name);
}

void registerShellForms()
{
    ui::FormRegistry &f = ui::forms();
    // A click on the splash ends the program: no other window is open yet.
    f.registerForm(QString::fromLatin1(formname::frmSplash),
                   [] { return new frmSplash([] { FRMMAINMENU::showMainWindow(); }, [] { endProgramAtOnce(); }); });
    f.registerForm(QString::fromLatin1(formname::frmAbout), [] { return new frmAbout; }, {true});
    f.registerForm(QString::fromLatin1(formname::frmgridtest), [] { return new frmgridtest(ui::mainWindow()); });
    f.registerForm(QString::fromLatin1(formname::frmVORNSetup), [] {
        auto *dlg = new frmVORNSetup(appState().settings, ui::mainWindow());
        QObject::connect(dlg, &frmVORNSetup::databaseOpenRequested, dlg, [](const QString &path) {
            // Applied settings: the error list's log goes where they now say.
            followErrorLogFolder(appState());
            openAppliedDatabase(path);
        });
        QObject::connect(dlg, &frmVORNSetup::initialiserArmRequested, dlg, [] {
            if (FRMMAINMENU *m = FRMMAINMENU::instance())
                m->setInitialiserArmed(true);
        });
        return dlg;
    });
}

namespace {

// The study's figures by single year made again from its figures by age group (read by byGroup), for the Inputs
// window after a Confirm. No array by age group means the study's lists are not loaded: nothing to convert, and
// nothing to say.
void makeSingleYearsAgain(vb::Variant &singleYears, std::function<vb::Variant()> ShellHooks::*byGroup,
                          const char *table)
{
    ShellHooks &h = appState().hooks;
    if (!(h.*byGroup) || !h.Build4DArrSnglYr)
        return;
    if (h.InitPndAgeCode)
        h.InitPndAgeCode();
    const vb::Variant groups = (h.*byGroup)();
    singleYears = groups.isArray() ? h.Build4DArrSnglYr(groups, QString::fromLatin1(table)) : vb::Variant();
}

} // namespace

void registerProgramForms()
{
    // The windows of one year's figures name the study and the year of the figures in memory.
    ui::setYearHeadingSource([] { return yearHeading(appState().ctx, appState().results); });
    // The grids' pop-up menus, sharing the program's local copy buffer; comments go into the open database.
    ui::forms().registerForm(QString::fromLatin1(kMnupopupForm), [] {
        auto *menus = new mnupopup(appState().clip);
        menus->commentDatabase = []() -> db::Database * {
            db::Database &db = appState().db.dbMain;
            return db.isOpen() ? &db : nullptr;
        };
        return menus;
    });
    // Study Setup: a separate top-level window, modal from the Study menu, modeless after File > New.
    ui::forms().registerForm(QString::fromLatin1(formname::DEFINESTUDY1),
                             [] { return new DEFINESTUDY1(studySetupEnv(appState()), ui::mainWindow()); });
    // A test may have put its own recorder in first.
    if (!appState().hooks.showStudySetupForNewDatabase)
        appState().hooks.showStudySetupForNewDatabase = [] { showStudySetupForNewDatabase(); };
    registerPopUnitsForms([] { return studySetupEnv(appState()); });
    registerResultWindows(appState());
    registerReportForms(ui::forms(), appState().computeHost->session, appState().hooks.menuCommands);
    charts::registerChartForms(ui::forms(),
                               {&appState().computeHost->session, [] { return appState().programFolder; },
                                [] { return SetPAGCaptions(appState().ctx).mnu_Pag1Results; },
                                [] { ui::forms().show(QString::fromLatin1(formname::frmVORNSetup)); }},
                               appState().hooks.menuCommands);
    if (!appState().hooks.CompDale)
        appState().hooks.CompDale = [] {
            AppState &s = appState();
            ui::PrompterNotices notices;
            DaleEnv env{
                s.db.dbMain, s.ctx, s.results, s.errors, s.arrays.ArrDale, &notices, [] { frmgridtest::showFresh(); }};
            runDaleComputation(env);
            refreshDaleWindow(ui::forms());
        };
    registerLifeTableForms(ui::forms(),
                           {&appState().settings, &appState().ctx, &appState().arrays.ArrDale,
                            [] { return appState().db.dbMain.isOpen() ? appState().db.dbMain.path() : QString(); },
                            [](grid::FlexGrid &g) {
                                if (mnupopup *menus = popupMenus())
                                    menus->doPop(g);
                            },
                            [] { Interpolation_Click(appState()); }});
    registerDictionaryForms(
        {[]() -> db::Database * { return appState().db.dbMain.isOpen() ? &appState().db.dbMain : nullptr; }},
        {[]() -> db::Database * { return appState().db.dbMain.isOpen() ? &appState().db.dbMain : nullptr; },
         [] { return appState().ctx.sBDSId; }, [] { return int(appState().menu.iselectrpt); }});
    registerCalculatorForms({appState().settings, appState().errors, appState().menu.iCalMode,
                             [] { return preferences() ? preferences()->chosenLifeTableType() : 0; }});
    plugProgramHooks(appState());
    static HostProgress workbenchProgress;
    registerWorkbenchForms([] {
        return WorkbenchEnv{
            [] { return appState().db.dbMain.isOpen() ? &appState().db.dbMain : nullptr; }, &appState().ctx,
            &appState().settings, [] { return appState().studySetup.sTxtNameforInputs; },
            // The first-interval choice follows the study's age groups before each conversion.
            [] { makeSingleYearsAgain(appState().ctx.ArrPop4D, &ShellHooks::Build4DArrPopData, "DatPOP"); },
            [] { makeSingleYearsAgain(appState().ctx.ArrDth4D, &ShellHooks::Build4DArrDthData, "DatASDR"); },
            &appState().epiMemory, &workbenchProgress};
    });
    static HostProgress pyramidProgress;
    registerDemographyForms(
        [] {
            AppState &s = appState();
            return DemographyEnv{&s.settings,
                                 &s.ctx,
                                 &s.menu.iPopDth,
                                 &s.menu.iCrntBpu,
                                 &s.menu.CommonDialog1,
                                 [] {
                                     return appState().hooks.Build4DArrPopData ? appState().hooks.Build4DArrPopData()
                                                                               : vb::Variant();
                                 },
                                 &pyramidProgress};
        },
        appState().hooks.FnDrawPP);
    // The windows of the subsystems built later register here under their names in formname.
}

frmVORNSetup *preferences()
{
    return ui::forms().form<frmVORNSetup>(QString::fromLatin1(formname::frmVORNSetup));
}

void watchSessionEnd()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || app->property("vornWatchesSessionEnd").toBool())
        return;
    app->setProperty("vornWatchesSessionEnd", true);
    // The application quitting by a road that closes no window, and the desktop session ending (log out, shut
    // down), which may end the program without another event.
    QObject::connect(app, &QCoreApplication::aboutToQuit, app, [] { recordSessionEnd(appState()); });
    if (auto *gui = qobject_cast<QGuiApplication *>(app))
        QObject::connect(gui, &QGuiApplication::commitDataRequest, gui,
                         [](QSessionManager &) { recordSessionEnd(appState()); });
}

void startProgram()
{
    // A code page chosen for a file serves the files of this run only.
    formats::forgetCodePage();
    watchSessionEnd();
    registerShellForms();
    registerProgramForms();
    ui::forms().show(QString::fromLatin1(formname::frmSplash));
}

} // namespace vorn
