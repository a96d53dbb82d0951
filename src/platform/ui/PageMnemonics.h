// PageMnemonics: an Alt key that both a tab of a tab strip and a button on the page shown name presses the button.
// Qt would only move the focus between the two, so neither the tab nor the button would answer the key.
#pragma once

class QWidget;

namespace vorn::ui {

// For every tab strip and button of the window, now and later.
void pageButtonsTakeSharedAltKeys(QWidget *window);

} // namespace vorn::ui
