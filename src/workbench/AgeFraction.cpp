// The age-fraction dialog's arithmetic and key entry.
#include "workbench/AgeFraction.h"
#include "compinputs/AgeSexGroups.h"
#include "platform/value/VbError.h"
#include "workbench/SheetValues.h"
#include <QRegularExpression>

namespace vorn {

std::optional<double> ageFromFraction(const QString &label, double fraction)
{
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
    return lower + fraction * (upper.toDouble() - lower);
}

QString fractionKey(const QString &text, int keyAscii)
{
    if (keyAscii >= '0' && keyAscii <= '9')
        return text + QChar(keyAscii);
    if (keyAscii == '.')
        return text.contains(QLatin1Char('.')) ? text : text + QLatin1Char('.');
    if (keyAscii == 8) {
        QString t = text;
        t.chop(1);
        return t;
    }
    return text;
}

std::optional<QString> confirmFraction(const QString &text)
{
    if (text.trimmed().isEmpty())
        return QString();
    const auto v = sheetNumber(text);
    if (!v || *v < 0 || *v > 1)
        return std::nullopt;
    return sheetText(*v);
}

} // namespace vorn
