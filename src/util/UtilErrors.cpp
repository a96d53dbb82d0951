// UtilErrors: one way for the helpers to turn a caught exception into the box the user sees.
#include "util/UtilErrors.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/UiServices.h"
#include <new>

namespace vorn::util {

vb::VbError asVbError(const std::exception &e)
{
    if (auto *v = dynamic_cast<const vb::VbError *>(&e))
        return *v;
    if (dynamic_cast<const std::bad_alloc *>(&e))
        return vb::VbError(vb::err::OutOfMemory);
    return vb::VbError(vb::err::InvalidCall, QString::fromLocal8Bit(e.what()));
}

QString errorDescription(const vb::VbError &e)
{
    return e.description().isEmpty() ? vb::errorText(e.number()) : e.description();
}

void showError(const vb::VbError &e, const QString &title)
{
    if (e.number() <= 0)
        return;
    ui::prompter().msgBox(errorDescription(e), ui::vbOKOnly, title);
}

} // namespace vorn::util
