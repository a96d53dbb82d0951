// AgeFraction: the age that a fraction of an age-sex group's interval stands for, for the age-fraction dialog.
#pragma once
#include <QString>
#include <optional>

namespace vorn {

// lower + fraction x (upper - lower), the bounds as the label readers give them: the upper one exclusive, so
// M15-29 spans 15 to 30 and 0.5 gives 22.5. An open group (F80-w) gives its lower bound whatever the fraction.
// Nothing for a label that is no age-sex group or a fraction outside 0 to 1.
std::optional<double> ageFromFraction(const QString &label, double fraction);

} // namespace vorn
