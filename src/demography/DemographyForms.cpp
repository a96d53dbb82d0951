/*
 * Connects the demographic windows to the program: it registers a factory for each with the form
 * registry and supplies the shared import dialog and the pyramid drawing hook.
 */
#include "demography/DemographyForms.h"
#include "platform/formats/FileKinds.h"
#include "demography/frmInterpolate.h"
#include "demography/frmPopDthAS.h"
#include "demography/frmPopPrymd.h"
#include "demography/frmShowRsltpopdth.h"
#include "demography/frmToolsPP.h"
#include "demography/frmoiagd.h"
#include "platform/ui/FormRegistry.h"
#include "util/ExportArr.h"

namespace vorn {

QString chooseImportSource(const DemographyEnv &env)
{
    ui::CommonDialog &d = *env.dialog;
    // The dialog object is shared with the main window, so the settings that matter here,
    // including the last file name, are set again before each showing.
    d.fileName.clear();
    d.dialogTitle = QStringLiteral("Import From");
    d.filter = formats::exchangeFileFilter(formats::Use::Read);
    d.initDir = env.settings->sImpDataPath;
    if (!d.showOpen())
        return QString();
    return d.fileName;
}

void registerDemographyForms(std::function<DemographyEnv()> env, std::function<void()> &drawPyramid)
{
    ui::FormRegistry &f = ui::forms();
    auto name = [](const char *n) { return QString::fromLatin1(n); };
    const ui::FormOptions child{true};
    // Each factory keeps its own copy of env and calls it when the window is made, so the window
    // gets the state of that moment, not of registration.
    f.registerForm(
        name(demogform::frmInterpolate), [env] { return new frmInterpolate(env()); }, child);
    f.registerForm(
        name(demogform::frmPopDthAS), [env] { return new frmPopDthAS(env()); }, child);
    f.registerForm(
        name(demogform::frmShowRsltpopdth), [env] { return new frmShowRsltpopdth(env()); }, child);
    f.registerForm(
        name(demogform::frmoiagd), [env] { return new frmoiagd(env()); }, child);
    f.registerForm(
        name(demogform::frmPopPrymd), [env] { return new frmPopPrymd(env()); }, child);
    f.registerForm(
        name(demogform::frmToolsPP), [env] { return new frmToolsPP(env()); }, child);
    if (!drawPyramid)
        drawPyramid = [] {
            // The window is looked up at each call; if the registry returns no frmPopPrymd,
            // nothing is drawn.
            if (auto *w = qobject_cast<frmPopPrymd *>(ui::forms().loaded(QString::fromLatin1(demogform::frmPopPrymd))))
                w->FnDrawPP();
        };
}

} // namespace vorn
