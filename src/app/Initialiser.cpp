// The initialiser and the setup-file question.
#include "app/Initialiser.h"
#include "app/frmgridtest.h"
#include "app/ShellForms.h"
#include "compinputs/AgeSexGroups.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/Notice.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/Sounds.h"
#include "platform/ui/UiServices.h"
#include "platform/value/Runtime.h"
#include "platform/files/SafeSave.h"
#include "setup/SetupFile.h"
#include "setup/frmVORNSetup.h"
#include "studydb/StudyLoaders.h"
#include <QFileInfo>

namespace vorn {

namespace {

constexpr int kModelessUnderModal = 401;

const QString kTrapiniText = QStringLiteral(
    "The VORN.STP file containing the paths for various locations is not present in your current directory "
    "Configure your application using New or Open under the File Menu of the VORN application.Select 'YES' to "
    "generate/update a 'VORN.STP' file and 'NO' to abort the application.");

// Reads the setup file into the settings, as openfile does for the program-folder step.
void readSetupFile(AppState &state)
{
    const OpenFileResult r = openfile(state.settings);
    ui::showNotices(r.notices);
    if (!r.reply)
        state.menu.reply = false;
    followErrorLogFolder(state);
    // What a save killed last time left beside the files it was replacing.
    for (const QString &folder : {state.programFolder, state.settings.sStatOutPath, state.settings.sImpDataPath})
        vb::SafeReplace::removeLeftovers(folder);
}

// What the initialiser needs of the program-folder step: whether the setup-file question was asked and how it
// was answered.
struct FolderStep {
    bool setupFound = false;
    bool questionAnsweredYes = false;
    bool programEnded = false;
};

FolderStep programFolderStep(AppState &state, ShellHost &host)
{
    FolderStep out;
    StudyReport report;
    out.setupFound = InitVORNFilePath(
        state.settings, state.programFolder,
        [&] {
            preferences(); // loaded hidden: it stays loaded as the view of the settings
            readSetupFile(state);
        },
        [&] {
            preferences();
            if (trapini(host))
                out.questionAnsweredYes = true;
            else
                out.programEnded = true;
        },
        report);
    presentReport(report, host);
    return out;
}

// The population and death arrays of the current study, by single year of age, when the computation inputs
// are linked in.
void buildPopulationArrays(AppState &state)
{
    const ShellHooks &h = state.hooks;
    if (!h.Build4DArrPopData || !h.Build4DArrSnglYr || !h.Build4DArrDthData)
        return;
    const vb::Variant pop = h.Build4DArrPopData();
    if (!pop.isArray())
        return;
    state.ctx.ArrPop4D = h.Build4DArrSnglYr(pop, QStringLiteral("DatPOP"));
    const vb::Variant deaths = h.Build4DArrDthData();
    state.ctx.ArrDth4D = h.Build4DArrSnglYr(deaths, QStringLiteral("DatASDR"));
}

// Step 5 with reply True: the current study, stopping at the first failed test.
void loadCurrentStudy(AppState &state, ShellHost &host)
{
    vb::ErrorSink *errors = &state.errors;
    StudyContext &ctx = state.ctx;
    {
        StudyReport r;
        const bool current = InitBDS(state.db, state.settings, ctx, r, errors);
        presentReport(r, host);
        if (!current)
            return;
    }
    db::Database &db = state.db.dbMain;
    {
        StudyReport r;
        InitStudyYear(db, ctx, r, errors);
        InitPAGSch(db, ctx, r, errors);
        InitAgeGrps(db, ctx.sBDSId, ctx, asgBuilder(), r, errors);
        presentReport(r, host);
    }
    // The population age starts choose how the first groups are merged before the Sprague interpolation: taken
    // from the study itself whether or not it holds population yet, as every later conversion takes them.
    if (state.hooks.InitPndAgeCode)
        state.hooks.InitPndAgeCode();
    host.setProgressValue(4);
    {
        StudyReport r;
        const bool causes = FnChkBDMDct(db, ctx, r, errors);
        presentReport(r, host);
        if (!causes)
            return;
    }
    {
        StudyReport r;
        InitCobcd(db, ctx, errors);
        InitBPU(db, QStringLiteral("_DctBPU"), ctx, r, errors);
        InitPAG1(db, QStringLiteral("_DctPAG1"), ctx, r, errors);
        LoadDmgphyPrmtrs(db, ctx.sBDSId, ctx.ArrDmgphyPrmtrs, errors);
        presentReport(r, host);
    }
    host.setProgressValue(5);
    if (ctx.VctrBPULst.isArray() && CheckDatpop(state, host))
        buildPopulationArrays(state);
}

bool samePath(const QString &a, const QString &b)
{
    return QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}

} // namespace

void presentReport(const StudyReport &report, ShellHost &host)
{
    ui::showNotices(report.messages);
    for (const MenuEffect &e : report.menus)
        host.setItemEnabled(e.item, e.enabled);
}

AsgBuilder asgBuilder()
{
    return [](const vb::Variant &ArrAgeDfn, int code, vb::Variant &result) {
        ui::PrompterNotices messages;
        return ASGDfn(ArrAgeDfn, code, result, vb::Variant(), &messages);
    };
}

bool trapini(ShellHost &host)
{
    const int answer = ui::prompter().msgBox(kTrapiniText, ui::vbYesNo + ui::vbExclamation,
                                             QStringLiteral("VORN Setup Error"));
    if (answer != ui::vbYes) {
        host.endProgram();
        return false;
    }
    host.applyPattern(MenuPattern::NoSetup);
    return true;
}

bool CheckDatpop(AppState &state, ShellHost &host)
{
    StudyReport r;
    const bool has = vorn::CheckDatpop(state.db.dbMain, state.ctx, r);
    presentReport(r, host);
    return has;
}

bool offerErrorList(AppState &state, const QString &during, const QString &title,
                    const std::function<void()> &afterAnswer)
{
    if (state.errors.isEmpty())
        return false;
    const vb::VArray list = state.errors.ArrErrStore();
    QString question;
    if (list.ubound(1) != 0)
        question = QStringLiteral("Few errors occured during %1, do you wish to view them").arg(during);
    else if (!vb::isBlank(list(0, 0)))
        question = QStringLiteral("An error occured during %1, do you wish to view it").arg(during);
    if (question.isEmpty()) {
        state.errors.clear();
        return false;
    }
    const bool yes = ui::prompter().msgBox(question, ui::vbYesNo, title) == ui::vbYes;
    if (afterAnswer)
        afterAnswer();
    if (yes)
        frmgridtest::showFresh(); // may raise 401: the list then stays
    state.errors.clear();
    return yes;
}

void Timer1_Timer(AppState &state, ShellHost &host)
{
    try {
        // 1.
        state.menu.reply = true;
        state.menu.bChkDB = true;
        host.setProgressRange(0, 7);
        ui::sounds().play(state.settings.sLBussy);

        // 2. Only the first line is read before the program-folder step.
        {
            VornSettings &s = state.settings;
            s.sCurDir = normaliseFolder(state.programFolder);
            bool show = false;
            if (firstLineOfSetupFile(s) == QLatin1String("[VORN]") && (!s.frmVrnsetupLoaded || s.anyChangeforApply)) {
                show = true;
                s.anyChangeforApply = false;
            }
            host.setProgressVisible(show);
            if (show)
                host.setProgressValue(1);
        }

        // 3.
        const FolderStep folder = programFolderStep(state, host);
        if (folder.programEnded)
            return;

        bool loadStudy = !folder.questionAnsweredYes;
        if (loadStudy) {
            // 4.
            const QString path = studyDatabasePath(state.settings);
            const StructureCheck check = ChkDBStructure(
                path, state.settings, [&](const QString &what) { host.showBusy(what); }, &state.db);
            host.showBusy(QString());
            // Reading every page takes seconds for a national study: the screen says it is over (a damaged file
            // says so in its box).
            if (check.pagesChecked && check.passed)
                host.showDone(QStringLiteral("Every page of the study database was checked: it is sound."));
            followErrorLogFolder(state); // the check gives an unset output folder the program folder
            // A database that is not there was told once already, by the reading of the setup file.
            if (state.menu.reply || QFileInfo(path).isFile())
                presentReport(check.report, host);
            state.menu.bChkDB = check.passed;
            host.setProgressValue(2);
            if (!check.passed) {
                host.applyPattern(MenuPattern::Failed);
                putAwayResultsOfAnotherYear(state); // no study is loaded: none of them is its
                state.ctx.MtxDAP = vb::Variant();
                host.setInitialiserArmed(false);
                host.setProgressVisible(false);
                return;
            }
            host.applyPattern(MenuPattern::Ready);
            applyColumnWidthStartValues(state.settings);
            // Results of a file other than the one checked are not this file's.
            if (state.db.dbMain.isOpen() && !samePath(state.db.dbMain.path(), path))
                forgetResultsOfTheDatabase(state);
            // The study's part of the context comes from the file: a study that is gone or not current leaves
            // nothing. The DAP sets chosen for the results in memory stay with those results.
            {
                vb::Variant chosenDap = state.ctx.MtxDAP;
                state.ctx = StudyContext();
                state.ctx.MtxDAP = chosenDap;
            }
            InitDatTables(state.ctx);
            InitDAP(state.ctx);
            host.setProgressValue(3);
            // Load from the file just checked: a dbMain left open on another file is closed, InitBDS reopens.
            if (state.db.dbMain.isOpen() && !samePath(state.db.dbMain.path(), path))
                CloseStudyDatabase(state.db);

            // 5.
            if (state.menu.reply) {
                loadCurrentStudy(state, host);
                host.setInitialiserArmed(false);
            } else if (!trapini(host)) {
                return;
            }
        }
        // Results in memory stay only while they are of the study's current year, units, causes and sequelae.
        putAwayResultsOfAnotherYear(state);

        // 6.
        host.setProgressValue(6);
        host.setPagCaptions(SetPAGCaptions(state.ctx));

        // 7.
        offerErrorList(state, QStringLiteral("Initalization of Vorn Data"),
                       QStringLiteral("Initalization of Vorn Data"), [&] { host.setProgressVisible(false); });

        // 8.
        ui::sounds().play(QString());
        host.setProgressValue(7);
        host.setProgressVisible(false);
        host.setInitialiserArmed(false);
        host.setProgressVisible(false);
    } catch (const vb::VbError &e) {
        if (e.number() == kModelessUnderModal)
            ui::forms().hide(QString::fromLatin1(formname::frmVORNSetup));
        else
            ui::prompter().msgBox(QStringLiteral("Err number : ") + QString::number(e.number())
                                  + QStringLiteral("     ") + e.description());
        host.setInitialiserArmed(false);
        host.setProgressVisible(false);
    } catch (const std::exception &e) {
        ui::prompter().msgBox(QStringLiteral("Err number : ") + QString::number(vb::err::InvalidCall)
                              + QStringLiteral("     ") + QString::fromLocal8Bit(e.what()));
        host.setInitialiserArmed(false);
        host.setProgressVisible(false);
    }
}

} // namespace vorn
