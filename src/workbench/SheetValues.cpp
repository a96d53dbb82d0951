// How the input sheets read a cell's text as a number and write a number back.
#include "workbench/SheetValues.h"
#include "platform/value/Runtime.h"
#include <QLocale>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace vorn {

// Takes plain decimals only: "5.", ".5" and "-3" pass, while "1e3", "1,000" and an empty text give
// no number. The pattern decides the form and importNumber does the conversion.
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

namespace {

// value in plain decimals with `digits` significant digits (0: as many as it needs to read back as itself).
QString plainDecimals(double value, int digits)
{
    if (!std::isfinite(value))
        return vb::CStr(vb::Variant(value));
    // Also turns negative zero into "0".
    if (value == 0)
        return QStringLiteral("0");
    const int precision = digits > 0 ? digits : QLocale::FloatingPointShortest;
    QString t = QString::number(value, 'g', precision);
    const qsizetype e = t.indexOf(QLatin1Char('e'));
    if (e < 0)
        return t;
    int significant = 0;
    for (qsizetype i = 0; i < e; ++i)
        significant += t[i].isDigit() ? 1 : 0;
    // Moves the digits out of exponent form: 1.5e-07 has 2 digits and a power of -7, so 2 - 1 + 7
    // = 8 decimals give 0.00000015. For large values the result is negative and becomes 0.
    const int decimals = std::clamp(significant - 1 - int(std::floor(std::log10(std::abs(value)))), 0, 400);
    t = QString::number(value, 'f', decimals);
    // Zeros are cut only after a decimal point; without this test 100 would lose its own.
    if (t.contains(QLatin1Char('.'))) {
        while (t.endsWith(QLatin1Char('0')))
            t.chop(1);
        if (t.endsWith(QLatin1Char('.')))
            t.chop(1);
    }
    return t;
}

} // namespace

QString sheetText(double value)
{
    return plainDecimals(value, 15);
}

QString exactSheetText(double value)
{
    return plainDecimals(value, 0);
}

QString storedText(const vb::Variant &value)
{
    if (value.isNull() || value.isEmpty())
        return QString();
    if (value.type() == vb::VarType::Single) {
        const float f = float(value.toDouble());
        // Finds the fewest digits that read back as the same Single, so a stored 0.1 shows as
        // "0.1" and not 0.10000000149011612. Nine digits are enough for any Single.
        for (int digits = 6; digits < 9; ++digits)
            if (float(QString::number(double(f), 'g', digits).toDouble()) == f)
                return plainDecimals(double(f), digits);
        return plainDecimals(double(f), 9);
    }
    if (value.isNumberType())
        return exactSheetText(value.toDouble());
    return value.toString();
}

} // namespace vorn
