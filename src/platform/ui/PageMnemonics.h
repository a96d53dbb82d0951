// PageMnemonics: an Alt key that both a tab of a tab strip and a button on the page shown name presses the button;
// so does one that a button of a document window and a menu of the main window name, while the focus is in the
// document window. Qt would only move the focus between the two, or open the menu.
#pragma once

class QWidget;

namespace vorn::ui {

// For every tab strip and button of the window, now and later.
void pageButtonsTakeSharedAltKeys(QWidget *window);

} // namespace vorn::ui
