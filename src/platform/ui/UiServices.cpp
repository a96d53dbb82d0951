// The headless half of the ui services: the registry of installed services, the prompter and sound accessors with
// their gui-free defaults, the recording sound double, the application title and the test-failure channel.
#include "platform/ui/UiServices.h"
#include "platform/ui/Sounds.h"
#include <QtGlobal>
#include <vector>

namespace vorn::ui {

namespace {

// Without the gui library nobody can answer a box: it goes to the log and gets the answer Enter would give.
class LogPrompter : public Prompter
{
public:
    int msgBox(const QString &prompt, int style, const QString &title) override
    {
        qWarning("%s: %s", qPrintable(effectiveTitle(title)), qPrintable(prompt));
        return msgDefaultResult(style);
    }
    QString inputBox(const QString &prompt, const QString &title, const QString &, bool *cancelled) override
    {
        qWarning("%s: %s", qPrintable(effectiveTitle(title)), qPrintable(prompt));
        if (cancelled)
            *cancelled = true;
        return {};
    }
    FileDialogResult getOpenFileName(const FileDialogRequest &) override { return {}; }
    FileDialogResult getSaveFileName(const FileDialogRequest &) override { return {}; }
};

class SilentSoundPlayer : public SoundPlayer
{
public:
    bool play(const QString &) override { return false; }
};

Prompter *makeLogPrompter()
{
    return new LogPrompter;
}
SoundPlayer *makeSilentPlayer()
{
    return new SilentSoundPlayer;
}

// The defaults, made on first use. Never destroyed: at program end they may outlive the application object, and
// deleting a window-backed one then would be unsafe.
struct Defaults {
    PrompterMaker makePrompter = &makeLogPrompter;
    SoundPlayerMaker makeSounds = &makeSilentPlayer;
    Prompter *prompter = nullptr;
    SoundPlayer *sounds = nullptr;
    ClipboardTextReader clipboardText = nullptr;
    // Defaults replaced by new makers: kept reachable, never destroyed, for the reason above.
    std::vector<Prompter *> retiredPrompters;
    std::vector<SoundPlayer *> retiredSounds;
};

Defaults &defaults()
{
    static Defaults *d = new Defaults;
    return *d;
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

Prompter &prompter()
{
    if (Prompter *p = uiServices().prompter)
        return *p;
    Defaults &d = defaults();
    if (!d.prompter)
        d.prompter = d.makePrompter();
    return *d.prompter;
}

SoundPlayer &sounds()
{
    if (SoundPlayer *s = uiServices().sounds)
        return *s;
    Defaults &d = defaults();
    if (!d.sounds)
        d.sounds = d.makeSounds();
    return *d.sounds;
}

void setDefaultMakers(PrompterMaker prompter, SoundPlayerMaker sounds)
{
    Defaults &d = defaults();
    d.makePrompter = prompter ? prompter : &makeLogPrompter;
    d.makeSounds = sounds ? sounds : &makeSilentPlayer;
    if (d.prompter)
        d.retiredPrompters.push_back(d.prompter);
    if (d.sounds)
        d.retiredSounds.push_back(d.sounds);
    d.prompter = nullptr;
    d.sounds = nullptr;
}

void setClipboardTextReader(ClipboardTextReader reader)
{
    defaults().clipboardText = reader;
}

QString clipboardText()
{
    const ClipboardTextReader read = defaults().clipboardText;
    return read ? read() : QString();
}

Prompter *setPrompter(Prompter *p)
{
    return swap(uiServices().prompter, p);
}
Printer *setPrinter(Printer *p)
{
    return swap(uiServices().printer, p);
}
SoundPlayer *setSounds(SoundPlayer *s)
{
    return swap(uiServices().sounds, s);
}

QString applicationTitle()
{
    return uiServices().applicationTitle;
}
void setApplicationTitle(const QString &title)
{
    uiServices().applicationTitle = title;
}

void reportTestFailure(const QString &message)
{
    if (uiServices().testFailure)
        uiServices().testFailure(message);
    else
        qWarning("ui test failure: %s", qPrintable(message));
}

} // namespace vorn::ui
