// The shell's windows in the form registry, the Preferences dialog's wiring, and the program's start.
#include "app/ShellForms.h"
#include "app/AppState.h"
#include "app/FRMMAINMENU.h"
#include "app/frmAbout.h"
#include "app/frmSplash.h"
#include "app/frmgridtest.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/UiServices.h"
#include "setup/frmVORNSetup.h"
#include "util/mnupopup.h"
#include <QFileInfo>

namespace vorn {

void openAppliedDatabase(const QString &path)
{
    StudyDbState &db = appState().db;
    if (db.dbMain.isOpen() && !path.isEmpty() &&
        QFileInfo(db.dbMain.path()).absoluteFilePath() == QFileInfo(path).absoluteFilePath())
        return;
    try {
        if (path.isEmpty())
            CloseStudyDatabase(db);
        else
            OpenStudyDatabase(db, path);
    } catch (const vb::VbError &) {
        CloseStudyDatabase(db);
    }
}

void registerShellForms()
{
    ui::FormRegistry &f = ui::forms();
    f.registerForm(QString::fromLatin1(formname::frmSplash),
                   [] { return new frmSplash([] { FRMMAINMENU::showMainWindow(); }); });
    f.registerForm(QString::fromLatin1(formname::frmAbout), [] { return new frmAbout; }, {true});
    f.registerForm(QString::fromLatin1(formname::frmgridtest), [] { return new frmgridtest(ui::mainWindow()); });
    f.registerForm(QString::fromLatin1(formname::frmVORNSetup), [] {
        auto *dlg = new frmVORNSetup(appState().settings, ui::mainWindow());
        QObject::connect(dlg, &frmVORNSetup::databaseOpenRequested, dlg, [](const QString &path) { openAppliedDatabase(path); });
        QObject::connect(dlg, &frmVORNSetup::initialiserArmRequested, dlg, [] {
            if (FRMMAINMENU *m = FRMMAINMENU::instance())
                m->setInitialiserArmed(true);
        });
        return dlg;
    });
}

void registerProgramForms()
{
    // The grids' pop-up menus, sharing the program's local copy buffer; comments go into the open database.
    ui::forms().registerForm(QString::fromLatin1(kMnupopupForm), [] {
        auto *menus = new mnupopup(appState().clip);
        menus->commentDatabase = []() -> db::Database * {
            db::Database &db = appState().db.dbMain;
            return db.isOpen() ? &db : nullptr;
        };
        return menus;
    });
    // The windows of the subsystems built later register here under their names in formname.
}

frmVORNSetup *preferences()
{
    return ui::forms().form<frmVORNSetup>(QString::fromLatin1(formname::frmVORNSetup));
}

void startProgram()
{
    registerShellForms();
    registerProgramForms();
    ui::forms().show(QString::fromLatin1(formname::frmSplash));
}

} // namespace vorn
