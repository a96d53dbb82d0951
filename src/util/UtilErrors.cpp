// UtilErrors: one way for the helpers to turn a caught exception into the box the user sees.
#include "util/UtilErrors.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/UiServices.h"

namespace vorn::util {

void showError(const vb::VbError &e, const QString &title)
{
    if (e.number() <= 0)
        return;
    ui::prompter().msgBox(vb::errorDescription(e), ui::vbOKOnly, title);
}

} // namespace vorn::util
