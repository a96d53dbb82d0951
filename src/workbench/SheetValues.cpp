// How the input sheets read a cell's text as a number and write a number back.
#include "workbench/SheetValues.h"
#include "platform/value/Runtime.h"

namespace vorn {

std::optional<double> sheetNumber(const QString &text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return v;
}

QString sheetText(double value)
{
    return vb::CStr(vb::Variant(value));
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
