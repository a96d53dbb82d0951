// ComputeProgress: the DALY computation window's progress display with its step clock (aStart, aEnd).
#pragma once
#include "platform/ui/Progress.h"
#include <QString>

namespace vorn {

// The kernel, the input builders and the result writers all report into the computation window through this.
// The clock is monotonic (seconds since an arbitrary start), so a step that runs across midnight still gets its
// true length.
class ComputeProgress : public ui::Progress
{
public:
    // The window's public step clock: aStart when the current step began, aEnd when it ended.
    double aStart = 0;
    double aEnd = 0;
    static double now();
    void startStep() { aStart = now(); }
    void endStep() { aEnd = now(); }
    // Seconds since aStart.
    double elapsed() const override { return now() - aStart; }
    // aEnd - aStart rounded to 2 decimals, in the shortest general form ("0", "2.5", "13.27").
    QString stepSeconds() const;
};

// Progress that goes nowhere (headless runs and benchmarks).
class NullComputeProgress : public ComputeProgress
{
public:
    void setMaximum(int) override {}
    void setValue(int) override {}
};

// Seconds rounded to 2 decimals in the shortest general form, as the step texts and the timing log show them.
QString secondsText(double seconds);

} // namespace vorn
