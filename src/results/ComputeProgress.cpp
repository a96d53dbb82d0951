// The computation window's step clock and the seconds texts of the step labels and the timing log.
#include "results/ComputeProgress.h"
#include "platform/value/Runtime.h"
#include <chrono>

namespace vorn {

double ComputeProgress::now()
{
    using clock = std::chrono::steady_clock;
    return std::chrono::duration<double>(clock::now().time_since_epoch()).count();
}

QString ComputeProgress::stepSeconds() const
{
    return secondsText(aEnd - aStart);
}

QString secondsText(double seconds)
{
    double r = vb::Round(seconds, 2);
    if (r == 0)
        r = 0; // no "-0"
    return vb::CStr(vb::Variant(r));
}

} // namespace vorn
