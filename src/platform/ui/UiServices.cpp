#include "platform/ui/UiServices.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/HelpLauncher.h"
#include "platform/ui/Printer.h"
#include "platform/ui/QtPrompter.h"
#include "platform/ui/Sounds.h"
#include <QtGlobal>

namespace vorn::ui {

namespace {

// The real implementations, made on first use. Never destroyed: at program end they may outlive the
// application object, and deleting a printer or a window then would be unsafe.
struct Defaults {
    QtPrompter *prompter = nullptr;
    SystemClipboard *clipboard = nullptr;
    PaperPrinter *printer = nullptr;
    WaveSoundPlayer *sounds = nullptr;
    ProcessHelpLauncher *help = nullptr;
    FormRegistry *forms = nullptr;
};

Defaults &defaults()
{
    static Defaults *d = new Defaults;
    return *d;
}

template <class T, class D> T &current(T *installed, D *&made)
{
    if (installed)
        return *installed;
    if (!made)
        made = new D;
    return *made;
}

template <class T> T *swap(T *&slot, T *value)
{
    T *old = slot;
    slot = value;
    return old;
}

} // namespace

UiServices &uiServices()
{
    static UiServices *s = new UiServices;
    return *s;
}

Prompter &prompter() { return current<Prompter>(uiServices().prompter, defaults().prompter); }
Clipboard &clipboard() { return current<Clipboard>(uiServices().clipboard, defaults().clipboard); }
Printer &printer() { return current<Printer>(uiServices().printer, defaults().printer); }
SoundPlayer &sounds() { return current<SoundPlayer>(uiServices().sounds, defaults().sounds); }
HelpLauncher &helpLauncher() { return current<HelpLauncher>(uiServices().help, defaults().help); }
FormRegistry &forms() { return current<FormRegistry>(uiServices().forms, defaults().forms); }

Prompter *setPrompter(Prompter *p) { return swap(uiServices().prompter, p); }
Clipboard *setClipboard(Clipboard *c) { return swap(uiServices().clipboard, c); }
Printer *setPrinter(Printer *p) { return swap(uiServices().printer, p); }
SoundPlayer *setSounds(SoundPlayer *s) { return swap(uiServices().sounds, s); }
HelpLauncher *setHelpLauncher(HelpLauncher *h) { return swap(uiServices().help, h); }
FormRegistry *setForms(FormRegistry *f) { return swap(uiServices().forms, f); }

QString applicationTitle() { return uiServices().applicationTitle; }
void setApplicationTitle(const QString &title) { uiServices().applicationTitle = title; }
void setMainWindow(QWidget *w) { uiServices().mainWindow = w; }
QWidget *mainWindow() { return uiServices().mainWindow; }

FailureHandler setTestFailureHandler(FailureHandler handler)
{
    FailureHandler old = std::move(uiServices().testFailure);
    uiServices().testFailure = std::move(handler);
    return old;
}

void reportTestFailure(const QString &message)
{
    if (uiServices().testFailure)
        uiServices().testFailure(message);
    else
        qWarning("ui test failure: %s", qPrintable(message));
}

} // namespace vorn::ui
