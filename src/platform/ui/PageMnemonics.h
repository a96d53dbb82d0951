// PageMnemonics: an Alt key that both a tab of a tab strip and a button on the page shown name presses the button;
// so does one that a button of a document window and a menu of the main window name, while the focus is in the
// document window. Qt would only move the focus between the two, or open the menu.
#pragma once
#include <QEvent>

class QWidget;

namespace vorn::ui {

// Sent to the control the key was pressed in before the button runs, as a shortcut would leave it: a cell or a
// box being typed keeps only a value it takes, and accepts the event when it keeps the key instead (the button
// then does not run). Sent ignored; it does not go on to the control's parents.
QEvent::Type leaveForButtonEvent();

// For every tab strip and button of the window, now and later.
void pageButtonsTakeSharedAltKeys(QWidget *window);

} // namespace vorn::ui
