// ChoiceCombo: a combo box whose choice is made in its open list only. Its choice replaces what a window holds
// (another study's units over the grid, the sequela shown), so a key pressed or a wheel turned over the closed box
// must not make one.
#pragma once

class QComboBox;

namespace vorn {

// Letters, digits, the arrow and page keys and the mouse wheel no longer change the closed box's choice; Tab,
// Esc, Enter and the keys that open the list (F4, Alt+Down, Alt+Up, Space) keep their use.
void takeChoiceFromListOnly(QComboBox *combo);

} // namespace vorn
