// The program-wide ui services (prompter, clipboard, printer, sounds, help, forms, title) and how tests swap them.
// This part needs no gui: the Qt implementations live in the gui library, which installs its defaults with
// installQtServices() (QtServices.h); the gui services' accessors are declared beside their interfaces.
#pragma once
#include "platform/ui/Prompter.h"
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

namespace vorn::ui {

class Clipboard;
class Printer;
class SoundPlayer;
class HelpLauncher;
class FormRegistry;

// Called by the test doubles when a test goes wrong in a way the code under test cannot see (a box nobody
// expected, an answer never asked for, a modal form with no test hook). Tests route it into their framework.
using FailureHandler = std::function<void(const QString &message)>;

// The services in use. Each pointer is null until first asked for; the accessors then create the real
// implementation. A setter installs a replacement the caller keeps alive (null goes back to the real one).
struct UiServices {
    Prompter *prompter = nullptr;
    Clipboard *clipboard = nullptr;
    Printer *printer = nullptr;
    SoundPlayer *sounds = nullptr;
    HelpLauncher *help = nullptr;
    FormRegistry *forms = nullptr;
    QString applicationTitle = QStringLiteral("VORN"); // the title of boxes that name none
    QPointer<QObject> mainWindow;                      // parent of dialogs when no window is active (a QWidget)
    FailureHandler testFailure;                        // empty outside tests
};

UiServices &uiServices();

SoundPlayer &sounds();

// Each setter returns the replacement it displaced (null when the real one was in use).
Printer *setPrinter(Printer *p);
SoundPlayer *setSounds(SoundPlayer *s);

// What prompter() and sounds() make when nothing is installed. Without makers (a program without the gui
// library) a box is written to the warning log and answered with its default button, and sounds are silent.
// Installing makers drops the defaults made so far, so the next use makes the new kind.
using PrompterMaker = Prompter *(*)();
using SoundPlayerMaker = SoundPlayer *(*)();
void setDefaultMakers(PrompterMaker prompter, SoundPlayerMaker sounds);

// The clipboard's text for code without a gui (an array read from the clipboard): the clipboard service's text
// once the gui library has installed its reader (installQtServices), else "".
using ClipboardTextReader = QString (*)();
void setClipboardTextReader(ClipboardTextReader reader);
QString clipboardText();

QString applicationTitle();
void setApplicationTitle(const QString &title);

// Reports through the installed handler; without one the message goes to the warning log.
void reportTestFailure(const QString &message);

} // namespace vorn::ui
