// FocusChecks: an input check run when the user moves the focus away from a control (Tab, a click), after the
// focus has moved, so that the message box it may show does not interrupt the focus change.
#pragma once
#include <functional>

class QWidget;

namespace vorn::demog {

void onUserFocusOut(QWidget *control, std::function<void()> check);

} // namespace vorn::demog
