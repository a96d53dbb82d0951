// Progress: the one way long-running work shows how far it got, whatever display it goes to.
#pragma once
#include <QString>

namespace vorn::ui {

// A bar (maximum, value), a status text and, where the display keeps one, a list of finished steps. The windows
// implement it over their controls (the computation window's bar and label, the main window's bar, the loader's
// list), tests record it, headless runs pass none. Work reports per stage or block, never per cell.
class Progress
{
public:
    virtual ~Progress() = default;
    virtual void setMaximum(int maximum) = 0;
    virtual void setValue(int value) = 0;
    // The status label's text; displays without a label ignore it.
    virtual void setText(const QString &) {}
    // Paints the label at once, for work that processes no window messages while it runs.
    virtual void repaintText() {}
    // Shows or hides the display (the main window's bar is shown only while work runs). Not "setVisible", which
    // windows that are their own display already have.
    virtual void setShown(bool) {}
    // One finished step in the display's list.
    virtual void addLine(const QString &) {}
    // Seconds since the current stage began, for texts that show them; 0 where no clock runs.
    virtual double elapsed() const { return 0.0; }
};

} // namespace vorn::ui
