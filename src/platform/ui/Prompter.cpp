#include "platform/ui/Prompter.h"
#include "platform/ui/UiServices.h"

namespace vorn::ui {

std::vector<int> msgButtonResults(int buttons)
{
    switch (msgButtons(buttons)) {
    case vbOKCancel: return {vbOK, vbCancel};
    case vbAbortRetryIgnore: return {vbAbort, vbRetry, vbIgnore};
    case vbYesNoCancel: return {vbYes, vbNo, vbCancel};
    case vbYesNo: return {vbYes, vbNo};
    case vbRetryCancel: return {vbRetry, vbCancel};
    default: return {vbOK}; // vbOKOnly, and the values 6 and 7 the runtime treated as OK only
    }
}

int msgDefaultResult(int style)
{
    const std::vector<int> results = msgButtonResults(style);
    const size_t i = size_t(msgDefaultIndex(style));
    return i < results.size() ? results[i] : results.front();
}

QString effectiveTitle(const QString &title)
{
    return title.isEmpty() ? applicationTitle() : title;
}

} // namespace vorn::ui
