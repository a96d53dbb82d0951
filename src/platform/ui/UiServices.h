// The program-wide ui services (prompter, clipboard, printer, sounds, help, forms, title) and how tests swap them.
#pragma once
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

namespace vorn::ui {

class Prompter;
class Clipboard;
class Printer;
class SoundPlayer;
class HelpLauncher;
class FormRegistry;

// Called by the test doubles when a test goes wrong in a way the code under test cannot see (a box nobody
// expected, an answer never asked for, a modal form with no test hook). Tests route it into their framework.
using FailureHandler = std::function<void(const QString &message)>;

// The services in use. Each pointer is null until first asked for; the accessors below then create the real
// implementation. A setter installs a replacement the caller keeps alive (null goes back to the real one).
struct UiServices {
    Prompter *prompter = nullptr;
    Clipboard *clipboard = nullptr;
    Printer *printer = nullptr;
    SoundPlayer *sounds = nullptr;
    HelpLauncher *help = nullptr;
    FormRegistry *forms = nullptr;
    QString applicationTitle = QStringLiteral("VORN");   // the title of boxes that name none
    QPointer<QWidget> mainWindow;                        // parent of dialogs when no window is active
    FailureHandler testFailure;                          // empty outside tests
};

UiServices &uiServices();

Prompter &prompter();
Clipboard &clipboard();
Printer &printer();
SoundPlayer &sounds();
HelpLauncher &helpLauncher();
FormRegistry &forms();

// Each setter returns the replacement it displaced (null when the real one was in use).
Prompter *setPrompter(Prompter *p);
Clipboard *setClipboard(Clipboard *c);
Printer *setPrinter(Printer *p);
SoundPlayer *setSounds(SoundPlayer *s);
HelpLauncher *setHelpLauncher(HelpLauncher *h);
FormRegistry *setForms(FormRegistry *f);

QString applicationTitle();
void setApplicationTitle(const QString &title);
void setMainWindow(QWidget *w);
QWidget *mainWindow();

FailureHandler setTestFailureHandler(FailureHandler handler);
// Reports through the installed handler; without one the message goes to the warning log.
void reportTestFailure(const QString &message);

} // namespace vorn::ui
