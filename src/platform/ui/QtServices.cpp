// The gui half of the ui services: the accessors of the Qt-only services with their real implementations, and the
// Qt defaults of the prompter, the sound player and the clipboard reader.
#include "platform/ui/QtServices.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/HelpLauncher.h"
#include "platform/ui/Printer.h"
#include "platform/ui/QtPrompter.h"
#include "platform/ui/WavePlayer.h"
#include "platform/ui/UiServices.h"
#include <QWidget>

namespace vorn::ui {

namespace {

// The real implementations, made on first use. Never destroyed: at program end they may outlive the
// application object, and deleting a printer or a window then would be unsafe.
template <class T, class D> T &current(T *installed)
{
    if (installed)
        return *installed;
    static D *made = new D;
    return *made;
}

Prompter *makeQtPrompter()
{
    return new QtPrompter;
}
SoundPlayer *makeWavePlayer()
{
    return new WaveSoundPlayer;
}
QString readClipboardText()
{
    return clipboard().text();
}

} // namespace

void installQtServices()
{
    setDefaultMakers(&makeQtPrompter, &makeWavePlayer);
    setClipboardTextReader(&readClipboardText);
}

Clipboard &clipboard()
{
    return current<Clipboard, SystemClipboard>(uiServices().clipboard);
}
Printer &printer()
{
    return current<Printer, PaperPrinter>(uiServices().printer);
}
HelpLauncher &helpLauncher()
{
    return current<HelpLauncher, ProcessHelpLauncher>(uiServices().help);
}
FormRegistry &forms()
{
    return current<FormRegistry, FormRegistry>(uiServices().forms);
}

void setMainWindow(QWidget *w)
{
    uiServices().mainWindow = w;
}
QWidget *mainWindow()
{
    return qobject_cast<QWidget *>(uiServices().mainWindow.data());
}

} // namespace vorn::ui
