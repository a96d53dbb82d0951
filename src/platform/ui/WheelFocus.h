// WheelFocus: a wheel turned over a number box changes it only once the box has the focus, so a wheel passing over
// a window on its way to somewhere else changes no setting.
#pragma once

class QWidget;

namespace vorn::ui {

// For every spin box of the window, now and later.
void wheelChangesOnlyFocusedBoxes(QWidget *window);

} // namespace vorn::ui
