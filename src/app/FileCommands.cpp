// File > New, Open, Close, Exit and Help, the toolbar, and the abandoning of a new database.
#include "app/FileCommands.h"
#include "app/Initialiser.h"
#include "app/MenuCommands.h"
#include "app/ShellForms.h"
#include "platform/ui/HelpLauncher.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/Sounds.h"
#include "platform/ui/UiServices.h"
#include "platform/files/SafeSave.h"
#include "setup/SetupFile.h"
#include "setup/frmVORNSetup.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>

namespace vorn {

namespace {

// Carries out the File menu and toolbar commands on the shared AppState and shows their effect
// through ShellHost. Creating a database first copies the setup file to the temporary folder;
// AbandonNewDatabase puts that copy back before it deletes the new file, and bNewDB marks the span
// in which it may do so. Creating and opening both apply the new database names through the
// Preferences window and put the old ones back when it refuses them. Commands that drop the
// database forget its results first and then close it.
const QString kRefusedOpen = QStringLiteral(
    "The file chosen by you does not appear to be a VORN Database. Please open a valid VORN Database or use "
    "File->New menu to create a valid database. Click OK to continue");

bool samePath(const QString &a, const QString &b)
{
    // The absolute paths are compared as text, so letter case counts and links are not followed.
    return QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}

QString liveSetupFile(const AppState &state)
{
    return QDir(state.programFolder).filePath(QString::fromLatin1(kSetupFileName));
}

QString backupSetupFile(const AppState &state)
{
    return QDir(normaliseFolder(state.settings.txtTempArea)).filePath(QString::fromLatin1(kSetupFileName));
}

// Study on; View, Compute and Results off: what File > Open leaves for the initialiser to switch.
void studyOnResultsOff(ShellHost &host)
{
    // Callers apply a whole menu pattern first; these switches then override it for four menus, so
    // the order matters.
    host.setItemEnabled(QStringLiteral("mnu_study"), true);
    for (const char *item : {"mnu_Reports", "mnu_Compute", "mnu_res"})
        host.setItemEnabled(QString::fromLatin1(item), false);
}

// Copies a file over another through a temporary file, so a failed copy never leaves the target half-written.
void copyOver(const QString &from, const QString &to)
{
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        throw vb::VbError(
            vb::err::FileNotFound,
            QStringLiteral("%1 could not be read: %2").arg(QDir::toNativeSeparators(from), in.errorString()));
    // The source is held whole in memory before the target is touched.
    const QByteArray bytes = in.readAll();
    QString why;
    if (!vb::SafeSave::writeFile(to, bytes, &why))
        throw vb::VbError(vb::err::PathFileAccess,
                          QStringLiteral("%1 could not be written: %2").arg(QDir::toNativeSeparators(to), why));
}

// Makes the backup File > New restores from. Refuses a temporary folder that would put the live file at risk.
bool backUpSetupFile(const AppState &state)
{
    const QString temp = normaliseFolder(state.settings.txtTempArea);
    // With the program folder as temporary folder, backup and live file would be one file, and
    // nothing would be left to restore from. An empty setting is refused too, as it would resolve
    // against the current directory.
    if (temp.isEmpty() || !QFileInfo(temp).isDir() || samePath(temp, state.programFolder)) {
        ui::prompter().msgBox(
            QStringLiteral("The temporary folder \"%1\" cannot hold the copy of the setup file. Please set an "
                           "existing folder other than the program folder in File - Preferences.")
                .arg(QDir::toNativeSeparators(temp)),
            ui::vbOKOnly + ui::vbExclamation);
        return false;
    }
    try {
        if (!QFileInfo(liveSetupFile(state)).isFile())
            throw vb::VbError(
                vb::err::FileNotFound,
                QStringLiteral("The setup file %1 is missing.").arg(QDir::toNativeSeparators(liveSetupFile(state))));
        copyOver(liveSetupFile(state), backupSetupFile(state));
    } catch (const vb::VbError &e) {
        ui::prompter().msgBox(e.description());
        return false;
    }
    return true;
}

// The program-folder step as File > New runs it: the setup file just written read back.
void rereadSetupFile(AppState &state, ShellHost &host)
{
    // Both callbacks run inside InitVORNFilePath and the report is shown after it returns. The
    // reading can only clear reply, so the caller has to set it to true beforehand.
    StudyReport report;
    InitVORNFilePath(
        state.settings, state.programFolder,
        [&] {
            const OpenFileResult r = openfile(state.settings);
            ui::showNotices(r.notices);
            if (!r.reply)
                state.menu.reply = false;
        },
        [&] { trapini(host); }, report);
    presentReport(report, host);
}

// The database folder and file of the settings, kept to be put back when an apply is refused.
struct DatabaseNames {
    QString folder, file;
};

DatabaseNames currentNames(const VornSettings &s)
{
    return {s.txtwklocation, s.txtVORNObj};
}

void restoreNames(VornSettings &s, const DatabaseNames &n)
{
    // One saved folder fills both fields, since the commands here keep sWkLocation equal to
    // txtwklocation when they name a database.
    s.txtwklocation = n.folder;
    s.sWkLocation = n.folder;
    s.txtVORNObj = n.file;
}

} // namespace

void mnu_New_Click(AppState &state, ShellHost &host)
{
    // Set before anything else, so each early way out has to clear it again; left on, it would let
    // AbandonNewDatabase delete a database that is not new.
    state.db.bNewDB = true;
    if (!backUpSetupFile(state)) {
        state.db.bNewDB = false;
        return;
    }

    const DatabaseNames before = currentNames(state.settings);
    ui::FileDialogRequest request;
    request.title = QStringLiteral("New Database");
    request.filter = studyFileFilter();
    request.initialDir = state.settings.sWkLocation;
    const ui::FileDialogResult chosen = ui::prompter().getSaveFileName(request);
    // Stays false unless the callback runs and Ok_Click accepts, so a created database whose names
    // were never applied is treated like a refused one.
    bool applied = false;
    ui::PrompterQuestions questions;
    const NewDatabaseOutcome created = CreateNewDatabase(state.db, state.settings,
                                                         chosen.cancelled ? QString() : chosen.fileName, questions,
                                                         [&] { applied = preferences()->Ok_Click(); });
    ui::showNotices(created.notices);
    if (created.created && !applied) {
        // The setup file could not name the new database: the program stays on the old one.
        restoreNames(state.settings, before);
        state.db.bNewDB = false;
    }
    // A cancelled dialog reaches CreateNewDatabase as an empty name; whether to go on is read from
    // this flag, not from the dialog's result.
    if (!state.db.bNewDB)
        return;

    // The initialiser stays off while the new study is being set up; AbandonNewDatabase arms it
    // again.
    host.setInitialiserArmed(false);
    state.menu.bChkDB = true;
    state.menu.reply = true;
    host.setProgressRange(0, 7);
    ui::sounds().play(state.settings.sLBussy);
    rereadSetupFile(state, host);
    if (state.hooks.showStudySetupForNewDatabase)
        state.hooks.showStudySetupForNewDatabase();
}

bool AbandonNewDatabase(AppState &state, ShellHost &host)
{
    // Only the database File > New has just made may be deleted.
    if (!state.db.bNewDB)
        return false;
    auto fail = [](const vb::VbError &e) {
        ui::prompter().msgBox(QString::number(e.number()) + e.description());
        return false;
    };
    // The setup file is restored first: if that fails, the new database is still open and bNewDB
    // still set, so nothing has been lost.
    try {
        copyOver(backupSetupFile(state), liveSetupFile(state));
    } catch (const vb::VbError &e) {
        return fail(e);
    }
    // The path is taken before the close, while dbMain can still give it; with no open database
    // the settings supply it.
    const QString newDatabase = state.db.dbMain.isOpen() ? state.db.dbMain.path() : studyDatabasePath(state.settings);
    forgetResultsOfTheDatabase(state);
    CloseStudyDatabase(state.db);
    // A file already gone counts as deleted. When removal fails, bNewDB stays set, so a later call
    // passes the guard and tries again.
    if (QFileInfo::exists(newDatabase) && !QFile::remove(newDatabase))
        return fail(vb::VbError(
            vb::err::PermissionDenied,
            QStringLiteral("The database %1 could not be deleted.").arg(QDir::toNativeSeparators(newDatabase))));
    state.db.bNewDB = false;
    host.setInitialiserArmed(true);
    return true;
}

void mnu_Open_Click(AppState &state, ShellHost &host)
{
    ui::CommonDialog &dlg = state.menu.CommonDialog1;
    // The dialog object persists between shows, so the name from the last use is cleared before it
    // is shown again.
    dlg.fileName.clear();
    dlg.dialogTitle = QStringLiteral("Open VORN Database...");
    dlg.flags = ui::cdlOFNHideReadOnly | ui::cdlOFNFileMustExist;
    dlg.filter = studyFileFilter();
    dlg.initDir = state.settings.sWkLocation;
    if (!dlg.showOpen() || dlg.fileName.isEmpty())
        return;

    // The chosen file is checked before any setting changes, so a refused file leaves the database
    // names as they were.
    const StructureCheck check = ChkDBStructure(dlg.fileName, state.settings);
    presentReport(check.report, host);
    if (check.passed) {
        host.applyPattern(MenuPattern::Ready);
        const QFileInfo chosen(dlg.fileName);
        const QString title = dlg.fileTitle.isEmpty() ? chosen.fileName() : dlg.fileTitle;
        const DatabaseNames before = currentNames(state.settings);
        // The name is kept as chosen: file names differ by case here.
        state.settings.txtwklocation = normaliseFolder(chosen.absolutePath());
        state.settings.sWkLocation = state.settings.txtwklocation;
        state.settings.txtVORNObj = title;
        frmVORNSetup *prefs = preferences();
        // Ok_Click runs after the three names are set; a refusal puts back the old ones, but the
        // menus are still switched as for an opened study.
        if (!prefs->Ok_Click())
            restoreNames(state.settings, before);
        prefs->txtVORNObj->setEnabled(true);
        studyOnResultsOff(host);
    } else {
        host.applyPattern(MenuPattern::OpenRefused);
        state.ctx.MtxDAP = vb::Variant();
        // A study's own refusal says what to do with it; File > New would only replace it.
        if (!check.isStudy)
            ui::prompter().msgBox(kRefusedOpen, ui::vbOKOnly + ui::vbExclamation);
        studyOnResultsOff(host);
    }
}

void Cls_Click(AppState &state, ShellHost &host)
{
    forgetResultsOfTheDatabase(state);
    CloseStudyDatabase(state.db);
    host.applyPattern(MenuPattern::Closed);
    state.settings.txtVORNObj.clear();
    state.ctx.MtxDAP = vb::Variant();
    // Written after the name is cleared, so the setup file no longer names the closed database.
    // The folder is kept.
    preferences()->Write_To_Vorn_Stp();
}

void closeDatabaseFromToolbar(AppState &state, ShellHost &host)
{
    // Unlike Cls_Click, this also clears the folder and does not write the setup file itself.
    // sWkLocation stays, so the next file dialog still starts in the last folder.
    forgetResultsOfTheDatabase(state);
    CloseStudyDatabase(state.db);
    host.applyPattern(MenuPattern::ToolbarClosed);
    state.settings.txtwklocation.clear();
    state.settings.txtVORNObj.clear();
    state.ctx.MtxDAP = vb::Variant();
}

void mnu_exit_Click(ShellHost &host)
{
    host.endProgram();
}

void mnu_vornh_Click(AppState &state)
{
    // The program folder stands in when no current directory is set.
    const QString folder = state.settings.sCurDir.isEmpty() ? state.programFolder : state.settings.sCurDir;
    ui::showHelp(QDir(folder).filePath(QStringLiteral("vornhelp.hlp")));
}

void Toolbar1_ButtonClick(AppState &state, ShellHost &host, const QString &key)
{
    // The first three keys run the matching menu command, so button and menu item behave alike.
    // Closing has its own handler with a different menu pattern, and an unknown key does nothing.
    if (key == QLatin1String("Setup"))
        runMenuCommand(state, host, QStringLiteral("mnu_setup"));
    else if (key == QLatin1String("Open File"))
        runMenuCommand(state, host, QStringLiteral("mnu_Open"));
    else if (key == QLatin1String("Dictionaries"))
        runMenuCommand(state, host, QStringLiteral("mnu_cgroups"));
    else if (key == QLatin1String("Close Database"))
        closeDatabaseFromToolbar(state, host);
    else if (key == QLatin1String("Exit"))
        mnu_exit_Click(host);
}

} // namespace vorn
