#include "calculators/CalcNumbers.h"
#include "platform/value/Runtime.h"
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace vorn {

bool calcNumber(const QString &text, double &out)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    // A power of ten is a number too ("1e-300"): its range, not its form, decides whether it is taken.
    static const QRegularExpression shape(QStringLiteral("^([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
    if (!shape.match(t).hasMatch())
        return false;
    bool ok = false;
    out = t.toDouble(&ok);
    return ok && std::isfinite(out);
}

int calcDecimalPlaces(const vb::Variant &ToolDecPlcs)
{
    if (ToolDecPlcs.isEmpty() || ToolDecPlcs.isNull())
        return 0;
    const double v = ToolDecPlcs.isString() ? vb::Val(ToolDecPlcs.toString()) : vb::CDbl(ToolDecPlcs);
    return std::clamp(int(vb::roundHalfEven(v)), 0, 15);
}

vb::Variant decimalsSetting(const QString &boxText)
{
    if (boxText.isEmpty())
        return vb::Variant(int16_t(2));
    return vb::Variant(vb::Val(boxText));
}

QString calcRoundedText(double value, int d)
{
    return vb::CStr(vb::Variant(vb::Round(value, d)));
}

QString calcRoundedText(float value, int d)
{
    // Rounded from the Single's own value: its 7-digit text can sit on a half the value is not on (2748.645 for
    // 2748.64502), which would round the wrong way. The rounded figure is shown with the digits a Single holds.
    return vb::CStr(vb::Variant(float(vb::Round(double(value), d))));
}

QString GetString(const QString &text, const QString &separator, int part)
{
    const int p = text.indexOf(separator);
    if (text.isEmpty() || separator.isEmpty() || p < 0)
        return text;
    return part == 1 ? text.left(p) : text.mid(p + separator.size());
}

} // namespace vorn
