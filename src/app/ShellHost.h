// ShellHost: what the shell's procedures (initialiser, File and menu commands) ask of the main window.
#pragma once
#include "app/MenuTree.h"
#include "platform/ui/Progress.h"
#include "studydb/StudyLoaders.h"
#include "studydb/StudyReport.h"
#include <QString>

namespace vorn {

// The main window implements it; tests may use a recording one. Boxes are not here: they go through
// ui::prompter(), windows through ui::forms().
class ShellHost
{
public:
    virtual ~ShellHost() = default;

    // ProgressBar1, the program's one progress bar.
    virtual void setProgressRange(int minimum, int maximum) = 0;
    virtual void setProgressValue(int value) = 0;
    virtual void setProgressVisible(bool visible) = 0;
    // What a long step is doing, shown beside the bar with the wait cursor and painted at once; empty ends it.
    virtual void showBusy(const QString &) {}
    // That a long step shown busy has ended, said in the same place without the wait cursor, until the next busy
    // text or for a few seconds.
    virtual void showDone(const QString &) {}

    // Menus and toolbar buttons by name (toolbar buttons as toolbarItemName(key)).
    virtual void setItemEnabled(const QString &item, bool enabled) = 0;
    virtual void setItemCaption(const QString &item, const QString &caption) = 0;

    // The initialiser's timer Timer1.
    virtual void setInitialiserArmed(bool armed) = 0;

    // Ends the program at once: no question, no unload handler.
    virtual void endProgram() = 0;

    // Places a loaded child window (twips; a negative value leaves that coordinate as it is).
    virtual void placeForm(const QString &form, double top, double left, double width, double height) = 0;
    // The main window's width in twips.
    virtual double widthTwips() const = 0;

    // Helpers built on the above.
    void applyPattern(MenuPattern pattern)
    {
        for (const MenuSwitch &s : patternSwitches(pattern))
            setItemEnabled(s.item, s.enabled);
    }
    void setPagCaptions(const PagCaptions &c)
    {
        setItemCaption(QString::fromLatin1(kLevelItemPag2), c.mnu_pag2);
        setItemCaption(QString::fromLatin1(kLevelItemPag1), c.mnu_Pag1Results);
        setItemCaption(QString::fromLatin1(kLevelItemBpu), c.mnu_bpu);
    }
};

// ProgressBar1 as work drives it, over a host; with none, over the main window of the moment (nothing happens
// while there is none).
class HostProgress : public ui::Progress
{
public:
    explicit HostProgress(ShellHost *host = nullptr) : m_host(host) {}
    void setMaximum(int maximum) override { host().setProgressRange(0, maximum); }
    void setValue(int value) override { host().setProgressValue(value); }
    void setShown(bool on) override { host().setProgressVisible(on); }

private:
    ShellHost &host() const;
    ShellHost *m_host;
};

// Shows a step's boxes in order through the prompter and applies its menu switches.
void presentReport(const StudyReport &report, ShellHost &host);

} // namespace vorn
