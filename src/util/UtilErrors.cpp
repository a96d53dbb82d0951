// UtilErrors: one way for the helpers to turn a caught exception into the box the user sees.
#include "util/UtilErrors.h"
#include "platform/ui/Notice.h"

namespace vorn::util {

void notifyError(const vb::VbError &e, ui::NoticeSink *notices, const QString &title)
{
    if (e.number() <= 0)
        return;
    ui::notify(notices, ui::Notice(vb::errorDescription(e), ui::Severity::Plain, title));
}

} // namespace vorn::util
