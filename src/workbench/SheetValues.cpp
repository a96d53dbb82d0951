// How the input sheets read a cell's text as a number and write a number back.
#include "workbench/SheetValues.h"
#include "platform/value/Runtime.h"
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace vorn {

std::optional<double> sheetNumber(const QString &text)
{
    static const QRegularExpression plain(QStringLiteral("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)$"));
    const QString t = text.trimmed();
    if (!plain.match(t).hasMatch())
        return std::nullopt;
    return importNumber(t);
}

std::optional<double> importNumber(const QString &text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

QString sheetText(double value)
{
    if (!std::isfinite(value))
        return vb::CStr(vb::Variant(value));
    if (value == 0)
        return QStringLiteral("0");
    QString t = QString::number(value, 'g', 15);
    if (!t.contains(QLatin1Char('e')))
        return t;
    const int decimals = std::clamp(14 - int(std::floor(std::log10(std::abs(value)))), 0, 40);
    t = QString::number(value, 'f', decimals);
    if (t.contains(QLatin1Char('.'))) {
        while (t.endsWith(QLatin1Char('0')))
            t.chop(1);
        if (t.endsWith(QLatin1Char('.')))
            t.chop(1);
    }
    return t;
}

QString storedText(const vb::Variant &value)
{
    if (value.isNull() || value.isEmpty())
        return QString();
    if (value.isNumberType())
        return sheetText(value.toDouble());
    return value.toString();
}

} // namespace vorn
