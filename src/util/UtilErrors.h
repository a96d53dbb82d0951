// UtilErrors: how the grid and array helpers report an error they catch (a description box, or a titled variant).
#pragma once
#include "platform/ui/Notice.h"
#include "platform/value/VbError.h"
#include <QString>
#include <exception>

namespace vorn::util {

// Sends the description to notices as an OK box titled `title` (the application's title when empty) when the
// number is positive; errors without a positive number pass silently, as the old handlers let them.
void notifyError(const vb::VbError &e, ui::NoticeSink *notices, const QString &title = {});

} // namespace vorn::util
