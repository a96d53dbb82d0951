#include "compinputs/InputRun.h"
#include "platform/value/Runtime.h"
#include <cmath>

namespace vorn {

QString inputWhere(const QString &bpu, const vb::Variant &year, const QString &table)
{
    QString s = QStringLiteral(" (");
    if (!bpu.isEmpty())
        s += QStringLiteral("BPU ") + bpu + QStringLiteral(", ");
    s += QStringLiteral("year ") + (year.isEmpty() || year.isNull() ? QString() : vb::CStr(year));
    s += QStringLiteral(", table ") + table + QStringLiteral(")");
    return s;
}

void recordInputError(vb::ErrorSink *errors, int number, const QString &description, const QString &source)
{
    if (errors)
        errors->record(number, description, source);
}

vb::Variant checkedValue(const vb::Variant &v, double low, double high, const QString &field, const QString &where,
                         vb::ErrorSink *errors, const QString &source)
{
    if (v.isEmpty() || v.isNull())
        return v;
    double x = 0;
    vb::Variant value = v;
    if (v.isString()) {
        if (!vb::parseNumber(v.toString(), x)) {
            recordInputError(errors, inputerr::NotNumeric,
                             QStringLiteral("The value \"%1\" of %2 is not a number").arg(v.toString(), field) + where,
                             source);
            return vb::Variant::null();
        }
        value = vb::Variant(x);
    } else if (v.isNumberType()) {
        x = v.toDouble();
    } else {
        recordInputError(errors, inputerr::NotNumeric,
                         QStringLiteral("The value of %1 is not a number").arg(field) + where, source);
        return vb::Variant::null();
    }
    if (!(x >= low && x <= high)) {
        const QString lowText = vb::CStr(vb::Variant(low));
        const QString range = std::isinf(high) ? QStringLiteral("below ") + lowText
                                               : QStringLiteral("outside %1 to %2").arg(lowText, vb::CStr(vb::Variant(high)));
        recordInputError(errors, inputerr::OutOfRange,
                         QStringLiteral("The value %1 of %2 is %3").arg(vb::CStr(vb::Variant(x)), field, range) + where,
                         source);
        return vb::Variant::null();
    }
    return value;
}

} // namespace vorn
