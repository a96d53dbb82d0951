// NumberBox: a text box or a spin box that takes a value by a column rule, as a grid cell of its quantity does.
#pragma once
#include "platform/grid/GridContract.h"
#include <QString>

class QWidget;

namespace vorn::grid {

// Gives the box the rule: each key and each paste is checked as typing into a cell is (typing over a selection
// replaces it), Enter and leaving the box by Tab or the mouse check the whole value; a refusal names the box and
// says what to type, and the box keeps what it held. A spin box takes the rule's range as its own.
void takeNumbers(QWidget *box, const ColumnRule &rule, const QString &name);

// The rule a box was given, or null for a box given none.
const ColumnRule *numberRuleOf(const QWidget *box);

} // namespace vorn::grid
