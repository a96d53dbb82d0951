// AgeFraction: the age that a fraction of an age-sex group's interval stands for, and the key entry of a fraction
// cell, for the age-fraction dialog.
#pragma once
#include <QString>
#include <optional>

namespace vorn {

// lower + fraction x (upper - lower), the bounds as the label readers give them: the upper one exclusive, so
// M15-29 spans 15 to 30 and 0.5 gives 22.5. An open group (F80-w) gives its lower bound whatever the fraction.
// Nothing for a label that is no age-sex group or a fraction outside 0 to 1.
std::optional<double> ageFromFraction(const QString &label, double fraction);

// A fraction cell's text after a key: digits are appended, a point only when the text has none, Backspace drops
// the last character; other keys change nothing.
QString fractionKey(const QString &text, int keyAscii);

// Enter on a fraction cell: the text as a number ("0.50" and ".5" give "0.5", empty stays empty), or nothing when
// it is not a number from 0 to 1 (the cell is then cleared).
std::optional<QString> confirmFraction(const QString &text);

} // namespace vorn
