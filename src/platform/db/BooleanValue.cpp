// The Boolean rule.
#include "platform/db/BooleanValue.h"
#include "platform/value/Runtime.h"

namespace vorn::db {

namespace {

// The comparisons are exact, without rounding: 2, 0.5 and NaN give none, and -0.0 counts as 0.
std::optional<bool> ofNumber(double d)
{
    if (d == 1 || d == -1)
        return true;
    if (d == 0)
        return false;
    return std::nullopt;
}

} // namespace

std::optional<bool> booleanValue(const vb::Variant &v)
{
    if (v.type() == vb::VarType::Boolean)
        return v.toBool();
    if (v.isString()) {
        const QString t = v.toString().trimmed();
        for (const char *word : {"yes", "true"})
            if (t.compare(QLatin1String(word), Qt::CaseInsensitive) == 0)
                return true;
        for (const char *word : {"no", "false"})
            if (t.compare(QLatin1String(word), Qt::CaseInsensitive) == 0)
                return false;
        double d = 0;
        // Text that is empty once trimmed is never parsed and gives none; " -1 " reaches ofNumber
        // as -1 and gives true.
        if (!t.isEmpty() && vb::parseNumber(t, d))
            return ofNumber(d);
        return std::nullopt;
    }
    // Dates are excluded explicitly, so one whose numeric value is 0 or 1 still gives none.
    if (v.isNumberType() && v.type() != vb::VarType::Date)
        return ofNumber(v.toDouble());
    return std::nullopt;
}

} // namespace vorn::db
