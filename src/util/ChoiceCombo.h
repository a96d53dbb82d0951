// ChoiceCombo: a combo box whose choice is made in its open list only. Its choice replaces what a window holds
// (another study's units over the grid, the sequela shown), so a key pressed or a wheel turned over the closed box
// must not make one.
#pragma once
#include <QtCore/qnamespace.h>

class QComboBox;

namespace vorn {

// Letters, digits, every arrow, page, Home and End key (with or without Shift, Ctrl, Alt or Meta) and the mouse
// wheel no longer change the closed box's choice; Tab, Esc, Enter and the keys that open the list (F4, Alt+Down,
// Alt+Up, Space) keep their use.
void takeChoiceFromListOnly(QComboBox *combo);

// Whether a key would step a closed combo box's choice: the arrow, page, Home and End keys, except Alt+Up and
// Alt+Down, which open the list.
bool stepsComboChoice(int key, Qt::KeyboardModifiers modifiers);

// Every combo box of the program: a navigation key held with Ctrl, Alt or Meta never picks (Ctrl+End is no
// choice a person makes); the plain keys keep their use in the boxes that are only selectors. Installed once on
// the application.
void keepModifiedKeysFromCombos();

} // namespace vorn
