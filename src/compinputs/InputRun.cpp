/*
 * Screens stored values before a builder computes with them, and words the error-list entry for
 * each refusal. The checks are layered: checkedGroupCount and checkedDeathRate first pass the
 * value through checkedValue and then apply a second rule that depends on the age group. A refusal
 * travels back as Null rather than as an exception, so a builder can carry on with its next value.
 * The place text made by inputWhere is built once by the caller and handed through the layers to
 * the end of each message.
 */
#include "compinputs/InputRun.h"
#include "platform/value/Runtime.h"
#include <cfloat>
#include <cmath>

namespace vorn {

QString inputWhere(const QString &bpu, const vb::Variant &year, const QString &table)
{
    QString s = QStringLiteral(" (");
    if (!bpu.isEmpty())
        s += QStringLiteral("BPU ") + bpu + QStringLiteral(", ");
    // A blank year is tested before CStr, so the text then reads "year , table DatPOP" and
    // building a message does not depend on converting a blank.
    s += QStringLiteral("year ") + (year.isEmpty() || year.isNull() ? QString() : vb::CStr(year));
    s += QStringLiteral(", table ") + table + QStringLiteral(")");
    return s;
}

void recordInputError(vb::ErrorSink *errors, int number, const QString &description, const QString &source)
{
    if (errors)
        errors->record(number, description, source);
}

// The tests run from general to particular: blank, convertible, finite, within single precision,
// within the range. The first one that fails records the single error for the value, so the later
// messages can rely on having a finite number to print.
vb::Variant checkedValue(const vb::Variant &v, double low, double high, const QString &field, const QString &where,
                         vb::ErrorSink *errors, const QString &source)
{
    if (v.isEmpty() || v.isNull())
        return v;
    double x = 0;
    // Holds what is returned: a stored number keeps its own type, while a text is replaced below
    // by the Double read from it.
    vb::Variant value = v;
    if (v.isString()) {
        try {
            x = vb::textToDouble(v.toString());
        } catch (const vb::VbError &e) {
            const QString what = e.number() == vb::err::Overflow ? QStringLiteral("is too large to be a number")
                                                                 : QStringLiteral("is not a number");
            recordInputError(errors, inputerr::NotNumeric,
                             QStringLiteral("The value \"%1\" of %2 %3").arg(v.toString(), field, what) + where,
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
    // Infinities and NaN come from files other programs wrote; the computation keeps its values in single
    // precision, so a larger magnitude would only overflow there.
    if (!std::isfinite(x)) {
        recordInputError(errors, inputerr::NotNumeric,
                         QStringLiteral("The value %1 of %2 is not a finite number")
                                 .arg(std::isnan(x) ? QStringLiteral("NaN")
                                      : x < 0       ? QStringLiteral("-Infinity")
                                                    : QStringLiteral("Infinity"),
                                      field)
                             + where,
                         source);
        return vb::Variant::null();
    }
    // This comes before the range test because the range may have no upper end. A value of 1E39 is
    // finite as a Double but above FLT_MAX (about 3.4E38), so it is refused here even when high is
    // infinite.
    if (std::fabs(x) > double(FLT_MAX)) {
        recordInputError(errors, inputerr::OutOfRange,
                         QStringLiteral("The value %1 of %2 is too large").arg(vb::CStr(vb::Variant(x)), field) + where,
                         source);
        return vb::Variant::null();
    }
    if (!(x >= low && x <= high)) {
        const QString lowText = vb::CStr(vb::Variant(low));
        // With an infinite high only the lower limit can be broken, so the text names that one
        // alone: -3 against 0 and infinity reads "below 0", while 1.2 against 0 and 1 reads
        // "outside 0 to 1".
        const QString range = std::isinf(high)
                                  ? QStringLiteral("below ") + lowText
                                  : QStringLiteral("outside %1 to %2").arg(lowText, vb::CStr(vb::Variant(high)));
        recordInputError(errors, inputerr::OutOfRange,
                         QStringLiteral("The value %1 of %2 is %3").arg(vb::CStr(vb::Variant(x)), field, range) + where,
                         source);
        return vb::Variant::null();
    }
    return value;
}

vb::Variant checkedValue(const vb::Variant &v, Quantity q, const QString &field, const QString &where,
                         vb::ErrorSink *errors, const QString &source)
{
    const Bound &b = boundOf(q);
    return checkedValue(v, b.low, b.high, field, where, errors, source);
}

vb::Variant checkedGroupCount(const vb::Variant &v, Quantity q, double from, double to, const QString &field,
                              const QString &where, vb::ErrorSink *errors, const QString &source)
{
    const vb::Variant checked = checkedValue(v, q, field, where, errors, source);
    // Blank values and values already refused leave here, since the group rule needs a number; a
    // refusal is thus recorded once, not twice.
    if (!checked.isNumberType())
        return checked;
    // An empty text from groupCountFault means the count is accepted. Otherwise the text finishes
    // the sentence begun below with the value and the field.
    if (const QString why = groupCountFault(q, checked.toDouble(), from, to); !why.isEmpty()) {
        recordInputError(errors, inputerr::OutOfRange,
                         QStringLiteral("The value %1 of %2 ").arg(vb::CStr(checked), field) + why + where, source);
        return vb::Variant::null();
    }
    return checked;
}

vb::Variant checkedDeathRate(const vb::Variant &rate, const QString &sex, const vb::Variant &age, double width,
                             const QString &where, vb::ErrorSink *errors, const QString &source, bool closesLifeTable)
{
    const QString ageText = age.isEmpty() || age.isNull() ? QString() : vb::CStr(age);
    const QString field = sex + QStringLiteral(" at age ") + ageText;
    // A number from 0 to 1; above 1 in the open group deathRateFault words its own reason.
    const vb::Variant v = checkedValue(rate, 0, width > 0 ? boundOf(Quantity::DeathRate).high : HUGE_VAL, field, where,
                                       errors, source);
    if (!v.isNumberType())
        return v;
    // The group's beginning age is passed on just for a caller that closes a life table and has a
    // numeric age. In the other cases -1 is passed in its place.
    const double from = closesLifeTable && vb::IsNumeric(age) ? vb::CDbl(age) : -1;
    if (const QString why = deathRateFault(v.toDouble(), width, from); !why.isEmpty()) {
        recordInputError(errors, inputerr::OutOfRange,
                         QStringLiteral("The value %1 of %2 ").arg(vb::CStr(v), field) + why + where, source);
        return vb::Variant::null();
    }
    return v;
}

vb::Variant checkedProduct(double x, double y, const QString &field, const QString &where, vb::ErrorSink *errors,
                           const QString &source)
{
    // Two factors that each fit single precision can have a product that does not: 1E30 times 1E10
    // is 1E40, finite as a Double but beyond FLT_MAX. The product is therefore tested itself, and
    // the message shows both factors because neither need look wrong alone.
    const double p = x * y;
    if (std::isfinite(p) && std::fabs(p) <= double(FLT_MAX))
        return vb::Variant(p);
    recordInputError(errors, inputerr::OutOfRange,
                     QStringLiteral("The value of %1 is too large (%2 times %3)")
                             .arg(field, vb::CStr(vb::Variant(x)), vb::CStr(vb::Variant(y)))
                         + where,
                     source);
    return vb::Variant::null();
}

} // namespace vorn
