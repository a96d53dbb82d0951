// UtilErrors: how the grid and array helpers show an error they catch (description box, or a titled variant).
#pragma once
#include "platform/value/VbError.h"
#include <QString>
#include <exception>

namespace vorn::util {

// Shows the description in an OK box titled `title` (the application's title when empty) when the number is
// positive; errors without a positive number pass silently, as the old handlers let them.
void showError(const vb::VbError &e, const QString &title = {});

} // namespace vorn::util
