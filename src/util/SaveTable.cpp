// SaveTable: figures read from grid texts.
#include "util/SaveTable.h"
#include <QLocale>
#include <QRegularExpression>

namespace vorn::util {

std::optional<double> figureOf(const QString &text)
{
    // Every part is optional, so the pattern alone also accepts "", "+" and "E5"; the checks below
    // refuse these. Commas must part groups of three: "1,234.5" passes, "12,34" does not.
    static const QRegularExpression number(
        QStringLiteral("^[-+]?(\\d{1,3}(,\\d{3})+|\\d+)?(\\.\\d+)?([eE][-+]?\\d+)?$"));
    static const QRegularExpression digit(QStringLiteral("\\d"));
    const QString t = text.trimmed();
    if (t.isEmpty() || !number.match(t).hasMatch() || !t.contains(digit))
        return std::nullopt;
    // The sign is set aside so that "-007" is refused like "007", while "-0.5" passes because a
    // point follows the zero.
    const QString digits = t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+')) ? t.mid(1) : t;
    if (digits.startsWith(QLatin1Char('e'), Qt::CaseInsensitive))
        return std::nullopt;
    // A leading zero before more digits is a code ("007"), not a figure.
    if (digits.size() > 1 && digits.startsWith(QLatin1Char('0')) && digits[1].isDigit())
        return std::nullopt;
    bool ok = false;
    // With the commas gone and the C locale, "1,234.5" gives 1234.5 whatever the user's regional
    // settings.
    const double d = QLocale::c().toDouble(QString(t).remove(QLatin1Char(',')), &ok);
    return ok ? std::optional<double>(d) : std::nullopt;
}

vb::Variant figuresAsNumbers(const vb::Variant &rows, int labelColumns, int headingRows)
{
    if (!rows.isArray() || rows.array().rank() != 2)
        return rows;
    vb::VArray out = rows.array();
    out.makeOrdinary();
    // The counts are added to the lower bounds, so arrays from 0 or 1 skip the same cells.
    for (int r = out.lbound(1) + headingRows; r <= out.ubound(1); ++r)
        for (int c = out.lbound(2) + labelColumns; c <= out.ubound(2); ++c) {
            vb::Variant &v = out(r, c);
            if (!v.isString())
                continue;
            // A blank text becomes Empty; words stay as they are.
            if (const std::optional<double> d = figureOf(v.toString()))
                v = vb::Variant(*d);
            else if (v.toString().trimmed().isEmpty())
                v = vb::Variant();
        }
    return vb::Variant(std::move(out));
}

} // namespace vorn::util
