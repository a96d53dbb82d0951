// ScreenFit: a window on a screen smaller than its controls need keeps them in reach: its content scrolls inside
// it, its row of closing buttons stays in view below the scrolling part.
#pragma once
#include <QSize>

class QWidget;

namespace vorn::ui {

// When the window's controls need more room than it has, puts its content in a scroll area (once per window),
// the buttons at the foot of its layout kept below it, and the size limits made for the full content dropped.
// True when the window's content scrolls (now or from before).
bool scrollWhereLarger(QWidget *window, const QSize &room);

// A shown window of its own kept on its screen's available area, frame included: made smaller where it is larger
// (its controls scrolling where they need more), then moved in.
void fitOnScreen(QWidget *window);

} // namespace vorn::ui
