// KernelProgress: how the burden kernel reports its stage and progress to the computation window (or to nothing).
#pragma once
#include <QString>

namespace vorn {

// The computation window implements this over its status label and progress bar; headless runs pass none.
class KernelProgress
{
public:
    virtual ~KernelProgress() = default;
    virtual void setStage(const QString &text) = 0;   // the status label's caption
    virtual void setBar(int value) = 0;               // the progress bar's value (range 0 to 13, the window's)
    // Shows the label at once: no window messages are processed while the kernel runs.
    virtual void repaintStage() {}
};

} // namespace vorn
