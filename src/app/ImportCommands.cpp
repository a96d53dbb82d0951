// The File > Import, Export and Zap items served by the exchange code.
#include "app/ImportCommands.h"
#include "app/ShellForms.h"
#include "platform/formats/FileKinds.h"
#include "exchange/DataExport.h"
#include "exchange/DictionaryImport.h"
#include "exchange/ExchangeRows.h"
#include "exchange/ImpAllDct.h"
#include "exchange/PopUnitImport.h"
#include "exchange/StudyDataExport.h"
#include "exchange/StudyZaps.h"
#include "exchange/UserLifeTable.h"
#include "platform/ui/CommonDialog.h"
#include "platform/ui/Notice.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/UiServices.h"
#include "util/ExportArr.h"
#include "util/ImportToArr.h"
#include <map>

namespace vorn {

namespace {

using Command = std::function<void(AppState &, ShellHost &)>;

// The chosen file's kind by its extension, without regard to case.
// Shows the open dialog; the chosen path, or empty when it was cancelled.
QString chooseImportFile(AppState &state, const QString &title, int flags)
{
    // The same CommonDialog1 serves the imports and the exports, so each field is set again on
    // every call; a field left out would keep what the last export put there, such as its filter,
    // folder or title.
    ui::CommonDialog &dlg = state.menu.CommonDialog1;
    dlg.fileName.clear();
    dlg.dialogTitle = title;
    dlg.filter = formats::exchangeFileFilter(formats::Use::Read);
    dlg.filterIndex = 0;
    dlg.initDir = state.settings.sImpDataPath;
    dlg.flags = flags;
    if (!dlg.showOpen())
        return {};
    // The path goes back as the dialog gave it, whereas chooseExportFile trims its own. Callers
    // take an empty result as a cancel and return without touching the database.
    return dlg.fileName;
}

// Shows the save dialog in the statistical-output folder; the chosen path, or empty when it was cancelled.
QString chooseExportFile(AppState &state, const QString &title)
{
    // This works on the dialog that chooseImportFile also uses, so flags are put back to 0 here;
    // otherwise the file-must-exist flag of an earlier import would still be set while a new file
    // is being named.
    ui::CommonDialog &dlg = state.menu.CommonDialog1;
    dlg.fileName.clear();
    dlg.dialogTitle = title;
    // Only the kinds an export writes: an Access .accdb file is read, never written.
    dlg.filter = formats::exchangeFileFilter(formats::Use::Write);
    dlg.filterIndex = 0;
    dlg.initDir = saveDialogFolder(state.settings);
    dlg.flags = 0;
    if (!dlg.showSave())
        return {};
    // Trimming means a name made only of blanks comes back empty, which the callers treat like a
    // cancelled dialog.
    return dlg.fileName.trimmed();
}

// Puts the expected column layout to the user as a Yes/No question before a file is read. Any
// answer other than Yes gives false, and the caller then stops with nothing changed.
bool confirmFormat(const QString &kind, const QString &layout)
{
    return ui::prompter().msgBox(QStringLiteral("Are you sure the Data in the %1 File is in the Format: ").arg(kind)
                                     + QStringLiteral("\r\n") + layout,
                                 ui::vbYesNo)
           == ui::vbYes;
}

// What the study context was loaded from has changed: nothing of it stays in memory (the initialiser leaves
// what it does not find as it was), and the initialiser loads it again. The results in memory stay with the DAP
// sets and inputs they were computed with: the initialiser keeps them while they are still of the study's year,
// units, causes and sequelae, and otherwise puts them away saying why.
void reloadStudyContext(AppState &state, ShellHost &host)
{
    // The copy has to be taken before the next line replaces the whole context, since MtxDAP is a
    // member of it. Timer1_Timer carries MtxDAP across its own reset in the same way.
    const vb::Variant chosenDap = state.ctx.MtxDAP;
    state.ctx = StudyContext();
    state.ctx.MtxDAP = chosenDap;
    // Nothing is loaded here. The context stays empty, sBDSId included, until the initialiser has
    // run, so code that needs the study's id must use it before calling this function.
    host.setInitialiserArmed(true);
}

// A zap deleted what the results in memory were computed from: they go, saying so, and the study is loaded again.
void reloadAfterZap(AppState &state, ShellHost &host, const QString &what)
{
    // An import leaves it to the initialiser to decide whether the results still match; a zap does
    // not wait for that. The text in what is the reason given to the user.
    putAwayResultsBecause(state, what);
    reloadStudyContext(state, host);
}

// Shared by each entry of dictionaryMembers(): the member supplies the dialog title and tells
// importDictionary what to read. Notices are shown for every outcome, but only Imported empties
// the context, so a refused or failed import leaves the loaded study in place.
void importOneDictionary(const DictionaryMember &m, AppState &state, ShellHost &host)
{
    const QString file = chooseImportFile(state, m.title, ui::cdlOFNFileMustExist | ui::cdlOFNHideReadOnly);
    if (file.isEmpty())
        return;
    ui::PrompterQuestions asks;
    const ImportResult r = importDictionary(m, file, state.db.dbMain, state.settings, asks);
    ui::showNotices(r.notices);
    if (r.outcome == ImportOutcome::Imported)
        reloadStudyContext(state, host);
}

// Runs one population-unit import from file choice to reload. The success text is a plain pointer
// kept in the command table for the life of the program, so it must be a string literal or
// something else that lives as long.
void importPopUnits(PopUnitKind kind, const char *success, AppState &state, ShellHost &host)
{
    const QString file = chooseImportFile(state, QStringLiteral("Import Population Data from"),
                                          ui::cdlOFNFileMustExist | ui::cdlOFNHideReadOnly);
    if (file.isEmpty())
        return;
    ui::PrompterQuestions asks;
    const exchange::Outcome r = FnImpPopUntsAll(kind, file, state.db.dbMain, state.settings, state.ctx.sBDSId, asks);
    ui::showNotices(r.notices);
    if (!r.ok)
        return;
    // Only PAG2, alone or as part of ALL, makes the study input item available. BPU and PAG1
    // imports leave the item as it was.
    if (kind == PopUnitKind::PAG2 || kind == PopUnitKind::ALL)
        host.setItemEnabled(QStringLiteral("mnu_studyInp"), true);
    // The box comes before the reload, so the initialiser is not armed until the user has answered
    // it.
    ui::prompter().msgBox(QString::fromLatin1(success), ui::vbOKOnly + ui::vbExclamation, QStringLiteral("VORN"));
    reloadStudyContext(state, host);
}

// FnExpShowDlg: the save dialog "Save As", then the export of the code.
void FnExpShowDlg(const char *code, AppState &state)
{
    const QString file = chooseExportFile(state, QStringLiteral("Save As"));
    if (file.isEmpty())
        return;
    // What the tables read say comes before the questions the writing asks.
    ui::PrompterQuestions asks;
    // Planning and writing are separate steps that share one asks object. A plan that is not ready
    // ends the command after its notices, and runExport is not called.
    const ExportPlan plan = planExport(QString::fromLatin1(code), file, state.db.dbMain, state.settings,
                                       state.ctx.sBDSId, asks);
    ui::showNotices(plan.notices);
    if (plan.ready)
        ui::showNotices(runExport(plan, asks).notices);
}

// False when the person cancelled the file choice (an export of every table stops there).
bool exportStudyData(StudyDataKind kind, AppState &state)
{
    const QString caption = studyDataCaption(kind);
    // VctrBPULst is an array only when the loaded study has its population units. The test comes
    // before the dialog, so the user is not asked for a file that could not be written.
    if (!state.ctx.VctrBPULst.isArray()) {
        ui::prompter().msgBox(QStringLiteral("The Basic Population Units are not defined.") + QStringLiteral("\r")
                                  + QStringLiteral("Export of ") + caption + QStringLiteral(" is not possible"),
                              ui::vbOKOnly + ui::vbInformation);
        // True means "carry on", not "exported": when mnu_expAll runs the kinds in turn, a kind
        // that cannot be exported does not end the loop.
        return true;
    }
    const QString file = chooseExportFile(state, QStringLiteral("Save As ") + caption);
    if (file.isEmpty())
        return false;
    ui::PrompterQuestions asks;
    ui::showNotices(ExportStudyData(kind, file, state.db.dbMain, state.ctx, asks).notices);
    // The outcome of the export does not affect the result. Its notices have told the user, and
    // mnu_expAll goes on to the next kind.
    return true;
}

void mnu_expUstrLTS_Click(AppState &state)
{
    ui::PrompterQuestions asks;
    // With no life table held, no file is asked for. The export function is still called, with an
    // empty path, so that its own notices explain the situation.
    if (!state.settings.DatLts.isArray()) {
        ui::showNotices(exportUserLifeTable(state.settings.DatLts, QString(), state.settings, asks).notices);
        return;
    }
    const QString file = chooseExportFile(state, QStringLiteral("Save As"));
    if (file.isEmpty())
        return;
    ui::showNotices(exportUserLifeTable(state.settings.DatLts, file, state.settings, asks).notices);
}

// Common course of the two deleting commands. The run function gets asks so that it can put
// questions to the user; if it returns without ok, results and context both stay. The what text
// completes the reason shown when the results are put away.
void zap(exchange::Outcome (*run)(db::Database &, ui::Questions &), const QString &what, AppState &state,
         ShellHost &host)
{
    ui::PrompterQuestions asks;
    const exchange::Outcome r = run(state.db.dbMain, asks);
    ui::showNotices(r.notices);
    if (r.ok)
        reloadAfterZap(state, host, what);
}

// Maps menu item names to commands. The table is built once, on the first call, and kept for the
// life of the program, so entries must not capture a state or host: both arrive as arguments on
// each call. Assigning an item name twice keeps the later command.
const std::map<QString, Command> &commands()
{
    using S = AppState &;
    using H = ShellHost &;
    static const std::map<QString, Command> table = [] {
        std::map<QString, Command> t;
        for (const DictionaryMember &m : dictionaryMembers()) {
            // The command stores this pointer rather than a copy, so the list behind
            // dictionaryMembers() must outlive the table.
            const DictionaryMember *member = &m;
            t[QString::fromLatin1(m.item)] = [member](S s, H h) { importOneDictionary(*member, s, h); };
        }
        t[QStringLiteral("mnu_All_Dic")] = [](S s, H h) { mnu_All_Dic_Click(s, h); };
        t[QStringLiteral("Mnu_SubMnu_UsrStdLftbl")] = [](S s, H h) { Mnu_SubMnu_UsrStdLftbl_Click(s, h); };
        const struct {
            const char *item;
            PopUnitKind kind;
            const char *success;
        } units[] = {
            {"mnu_impbpu", PopUnitKind::BPU, "BPU data Imported successfully"},
            {"mnu_imppag1", PopUnitKind::PAG1, "Population Aggregate Level 1 data Imported successfully"},
            {"mnu_imppag2", PopUnitKind::PAG2, "Population Aggregate Level 2 data Imported successfully"},
            {"mnu_popunits_all", PopUnitKind::ALL, "Population Aggregate Schema data Imported successfully"},
        };
        for (const auto &u : units) {
            // The units array is gone once the table is built, so kind and success are copied into
            // locals and captured by value. Capturing u by reference would leave the command
            // reading a dead object.
            const PopUnitKind kind = u.kind;
            const char *success = u.success;
            t[QString::fromLatin1(u.item)] = [kind, success](S s, H h) { importPopUnits(kind, success, s, h); };
        }
        const struct {
            const char *item;
            const char *code;
        } exports[] = {
            {"mnu_ExpGDict", "GRPDCT"},   {"mnu_ExpSGDict", "SGRPDCT"},   {"mnu_ExpClstrDict", "CLSTRDCT"},
            {"mnu_ExpCOBDict", "COBDCT"}, {"mnu_ExpSqlaDict", "SQLADCT"}, {"mnu_ExpMapDict", "MAPDCT"},
            {"mnu_ExpAllDict", "ALLDCT"}, {"mnu_expBPU", "BPUDCT"},       {"mnu_expPAG1", "PAG1DCT"},
            {"mnu_expPAG2", "PAG2DCT"},   {"mnu_expPopAll", "POPALL"},    {"mnu_expTAVLTS", "LTSTAV"},
            {"mnu_expZEVLTS", "LTSZEV"},
        };
        // The export commands ignore the host: they do not alter the study database, so there is
        // nothing to reload.
        for (const auto &e : exports) {
            const char *code = e.code;
            t[QString::fromLatin1(e.item)] = [code](S s, H) { FnExpShowDlg(code, s); };
        }
        t[QStringLiteral("mnu_expUstrLTS")] = [](S s, H) { mnu_expUstrLTS_Click(s); };
        const struct {
            const char *item;
            StudyDataKind kind;
        } data[] = {
            {"mnu_exp_Pop", StudyDataKind::Population},    {"mnu_expASRD", StudyDataKind::DeathRates},
            {"mnu_exp_CSMP", StudyDataKind::Proportions},  {"mnu_exp_epi", StudyDataKind::Estimates},
            {"mnu_Dwt", StudyDataKind::DisabilityWeights},
        };
        for (const auto &d : data) {
            const StudyDataKind kind = d.kind;
            t[QString::fromLatin1(d.item)] = [kind](S s, H) { exportStudyData(kind, s); };
        }
        // Each kind asks for its own file, in the order listed. Cancelling at the third dialog,
        // for example, skips the last three kinds, while whatever the first two wrote stays on
        // disk.
        t[QStringLiteral("mnu_expAll")] = [](S s, H) {
            for (StudyDataKind k : {StudyDataKind::Population, StudyDataKind::DeathRates, StudyDataKind::Proportions,
                                    StudyDataKind::Estimates, StudyDataKind::DisabilityWeights})
                if (!exportStudyData(k, s))
                    return; // Cancel in a Save As stops the whole export
        };
        // This does not go through zap: the context is reloaded but the results are not put away
        // here, so the initialiser decides whether they still fit the study.
        t[QStringLiteral("Mnu_Submnu_DfltDicMps")] = [](S s, H h) {
            ui::PrompterQuestions asks;
            const exchange::Outcome r = Mnu_Submnu_DfltDicMps(s.db.dbMain, s.ctx.sBDSId, asks);
            ui::showNotices(r.notices);
            if (r.ok)
                reloadStudyContext(s, h);
        };
        t[QStringLiteral("Mnu_Submnu_ExtStDt")] = [](S s, H h) {
            zap(&Mnu_Submnu_ExtStDt, QStringLiteral("the study's data they were computed from were deleted"), s, h);
        };
        t[QStringLiteral("mnu_exStdSetup")] = [](S s, H h) {
            zap(&mnu_exStdSetup, QStringLiteral("the study they were computed for was deleted"), s, h);
        };
        return t;
    }();
    return table;
}

} // namespace

std::function<void(AppState &, ShellHost &)> exchangeCommand(const QString &item)
{
    const auto &t = commands();
    // The lookup is exact and case-sensitive, and the item names vary in their capitals:
    // "mnu_expAll" is found, "mnu_expall" is not.
    auto it = t.find(item);
    // An unknown item gives an empty function, which must be tested before it is called; calling
    // it would throw std::bad_function_call.
    return it == t.end() ? Command() : it->second;
}

void mnu_All_Dic_Click(AppState &state, ShellHost &host)
{
    const QString file = chooseImportFile(state, QStringLiteral("Import From"), 0);
    if (file.isEmpty())
        return;
    HostProgress progress(&host);
    ui::PrompterQuestions asks;
    const std::optional<formats::Kind> kind = formats::kindOfPath(file, formats::Use::Read);
    // An empty optional never equals a kind, so an unrecognised file falls past this test to the
    // refusal below. Text has its own importer and returns from this branch.
    if (kind == formats::Kind::Text) {
        const ImportResult r = importAllDictionariesText(file, state.db.dbMain, state.settings, state.ctx.sBDSId, asks,
                                                         &progress);
        ui::showNotices(r.notices);
        if (r.outcome == ImportOutcome::Imported)
            reloadStudyContext(state, host);
        return;
    }
    // Both refusals end here, before FlImptNm is set or the database is touched. The message
    // depends on which one it is: a dBase file gets the single-table explanation, an unrecognised
    // file the text from unreadableKindText.
    if (!kind || kind == formats::Kind::Dbf) {
        // A dBase file holds one table, so it cannot carry the six dictionaries.
        ui::prompter().msgBox(kind == formats::Kind::Dbf
                                  ? QStringLiteral("All dictionaries cannot be imported from a dBase file, which holds "
                                                   "a single table: choose a text file, a worksheet or a database, or "
                                                   "import the dictionaries one by one.")
                                  : exchange::unreadableKindText(file),
                              ui::vbOKOnly + ui::vbInformation, QStringLiteral("VORN"));
        return;
    }
    // What the study's inputs would lose is asked by the import, from the codes the file holds.
    state.menu.FlImptNm = file;
    const ImpAllDctResult r = ImpAllDct(state.menu.FlImptNm, state.db.dbMain, state.settings, asks, &progress,
                                        state.ctx.sBDSId);
    ui::showNotices(r.notices);
    // The bar is hidden whatever the outcome, and before the reload arms the initialiser, which
    // sets the range and visibility of the progress bar for its own run.
    host.setProgressVisible(false);
    if (r.outcome == ImpAllDctResult::Outcome::Imported)
        reloadStudyContext(state, host);
}

// The host is not used: the table goes into the settings and not into the study database, so the
// study context stays valid and no reload is needed.
void Mnu_SubMnu_UsrStdLftbl_Click(AppState &state, ShellHost &)
{
    const QString file = chooseImportFile(state, QStringLiteral("Import User Defined Life Table data  from"),
                                          ui::cdlOFNFileMustExist | ui::cdlOFNHideReadOnly);
    if (file.isEmpty())
        return;
    const std::optional<formats::Kind> kind = formats::kindOfPath(file, formats::Use::Read);
    // These three flags choose both the question and the reader. A recognised kind for which all
    // three are false is handled as a database.
    const bool text = kind == formats::Kind::Text;
    const bool sheet = exchange::isWorksheet(kind);
    const bool dbf = kind == formats::Kind::Dbf;
    if (!kind) {
        ui::prompter().msgBox(QStringLiteral("The data could not be imported sucessfully because ")
                                  + exchange::unreadableKindText(file),
                              ui::vbOKOnly + ui::vbInformation);
        return;
    }
    if (text) {
        if (!confirmFormat(QStringLiteral("Text"), QStringLiteral(" [User Defined Tables]\r\n[BAI] delimited by | \r\n"
                                                                  "[EXM] delimited by | \r\n[EXF]  delimited by | ")))
            return;
    } else {
        // The column order in the question depends on the kind: text files list EXM before EXF,
        // while worksheets have females first and the other kinds EXF before EXM. Keep each text
        // in step with its reader, since the user confirms the file against it.
        const QString layout = sheet
                                   ? QStringLiteral("[Age] [Life Expectancy for Females] [Life Expectancy for Males] ")
                                   : QStringLiteral("[Age] [EXF] [EXM] ");
        if (!confirmFormat(sheet ? QStringLiteral("WK1") : dbf ? QStringLiteral("DBF") : QStringLiteral("MDB"), layout))
            return;
    }
    // The new table is assigned as the last step inside the try, so a VbError thrown by any reader
    // skips it and the table held before stays in use.
    try {
        LifeTableRead read;
        if (text) {
            read = RtvValues(file);
        } else if (sheet) {
            // ImportToArr reports through shown while it reads. Its array is not used directly:
            // acceptUserLifeTable checks it first and returns the table together with any notices.
            ui::PrompterNotices shown;
            read = acceptUserLifeTable(ImportToArr(file, state.settings.USRLTSTBLNM, &shown));
        } else {
            // The reader says the outcome and gives no table when the checks fail.
            read = RtvValuesDBF(file, state.settings);
        }
        // Notices are shown whether or not the table passed, so the user learns why a table was
        // refused even though the settings do not change.
        ui::showNotices(read.notices);
        // A table that fails is no reason to lose the one held before.
        if (read.table.isArray())
            state.settings.DatLts = read.table;
    } catch (const vb::VbError &e) {
        ui::prompter().msgBox(QStringLiteral("The data could not be imported sucessfully because ") + e.description(),
                              ui::vbOKOnly + ui::vbInformation);
    }
}

} // namespace vorn
