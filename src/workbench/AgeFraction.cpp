// The age-fraction dialog's arithmetic.
#include "workbench/AgeFraction.h"
#include "compinputs/AgeSexGroups.h"
#include "platform/value/VbError.h"
#include "workbench/SheetValues.h"
#include <QRegularExpression>

namespace vorn {

std::optional<double> ageFromFraction(const QString &label, double fraction)
{
    // Lets through a sex letter, an age and an optional end, such as M15-29, p5 or F80-w, but not
    // 15-29, so the label readers below see only that shape.
    static const QRegularExpression shape(QStringLiteral("^\\s*[FMPfmp]\\d+(-(\\d+|[wW]))?\\s*$"));
    if (!shape.match(label).hasMatch() || fraction < 0 || fraction > 1)
        return std::nullopt;
    const vb::Variant l(label.trimmed());
    const double lower = FnGetLwrAge(l);
    const vb::Variant upper = FnGetUprAge(l);
    if (upper.isEmpty())
        return std::nullopt;
    if (upper.toString().toUpper() == QLatin1String("W"))
        return lower;
    // For F5-14 and 0.2 this is 5 + 0.2 x (15 - 5) = 7.
    return lower + fraction * (upper.toDouble() - lower);
}

} // namespace vorn
