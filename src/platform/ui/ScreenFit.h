// ScreenFit: where a window of its own goes on its screen, and how a window on a screen smaller than its controls
// need keeps them in reach: its content scrolls inside it, its row of closing buttons stays in view below the
// scrolling part. Every window that places itself does it here.
#pragma once
#include <QPoint>
#include <QRect>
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

// The free area of the screen the window is on (the primary screen's before it has one).
QRect freeScreenArea(const QWidget &window);
// Places a window near `wanted` (the top left of its frame) with the whole of it, title bar included, on the
// screen's free area; too large a window keeps its top left corner, and so its title bar, on the screen. Before
// the window system has framed the window its frame is not known, and a position given then may be taken for
// the inside's: the title bar's height is then kept free above it.
void placeOnScreen(QWidget &window, QPoint wanted);
// Made no larger than the screen's free area (down to what its controls need), frame included, and placed over
// the middle of `over` (the screen's free area when null or hidden), never past an edge.
void centreOnScreen(QWidget &window, const QWidget *over = nullptr);
// centreOnScreen over the main window the window belongs to (its parent's window), when that is shown.
void centreOverMainWindow(QWidget &window);

} // namespace vorn::ui
