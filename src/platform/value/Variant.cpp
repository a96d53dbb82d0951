#include "platform/value/Variant.h"
#include "platform/value/Runtime.h"
#include <atomic>
#include <cmath>
#include <limits>

namespace vb {

Variant::Variant(const QString &s) : m_type(VarType::String)
{
    // A new box starts with a count of 1, which is this cell's own reference; copies add to it and
    // release() takes away.
    m_u.s = new StringBox;
    m_u.s->s = s;
}
// Without this overload a string literal would turn into a Boolean cell, since a pointer converts
// to bool before it converts to QString.
Variant::Variant(const char *s) : Variant(QString::fromUtf8(s)) {}

void Variant::freeString(StringBox *s) noexcept
{
    delete s;
}

void CellCopier::giveBack(Slot &slot) noexcept
{
    // The credit is tested before the box is touched: a slot without credit holds no reference, so
    // its box may already be gone. If the count before the subtraction equals the credit, no cell
    // holds the text any more and the box is freed here. With count 5 and credit 3, two holders
    // remain and it stays.
    if (slot.box && slot.credit > 0 && slot.box->ref.fetch_sub(slot.credit, std::memory_order_acq_rel) == slot.credit)
        Variant::freeString(slot.box);
    // Clears the box as well, so that a later text at the same address starts again with the
    // smallest batch.
    slot = Slot();
}

void CellCopier::flush() noexcept
{
    for (Slot &slot : m_slots)
        giveBack(slot);
}

void Variant::mismatch()
{
    throw VbError(err::TypeMismatch);
}

Variant Variant::date(const QDateTime &dt)
{
    return date(dateTimeToSerial(dt));
}

namespace {

[[noreturn]] void overflow()
{
    throw VbError(err::Overflow);
}

} // namespace

// The value as a double for every kind that has one; strings are parsed as CDbl does. The header handles the
// plain number kinds.
double Variant::toDoubleOther() const
{
    switch (m_type) {
    case VarType::Empty: return 0.0;
    case VarType::Null: throw VbError(err::InvalidUseOfNull);
    // True counts as -1, so toInt and toLong return -1 for it too.
    case VarType::Boolean: return m_u.b ? -1.0 : 0.0;
    case VarType::Integer: return m_u.i16;
    case VarType::Long: return m_u.i32;
    case VarType::Single: return m_u.f;
    case VarType::Double: return m_u.d;
    case VarType::Currency: return double(m_u.cy) / 10000.0;
    case VarType::Date: return m_u.d;
    case VarType::String: return textToDouble(m_u.s->s);
    default: mismatch();
    }
}

bool Variant::toBool() const
{
    switch (m_type) {
    case VarType::Boolean: return m_u.b;
    case VarType::String: {
        const QString t = m_u.s->s.trimmed();
        if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
            return true;
        if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
            return false;
        return toDouble() != 0.0;
    }
    default: return toDouble() != 0.0;
    }
}

int16_t Variant::toInt() const
{
    if (m_type == VarType::Integer)
        return m_u.i16;
    if (m_type == VarType::Boolean)
        return m_u.b ? -1 : 0;
    const double r = roundHalfEven(toDouble());
    // Tested after rounding: 32767.4 becomes 32767 and passes, 32767.5 becomes 32768 and
    // overflows. The negated form also catches NaN, for which both comparisons are false.
    if (!(r >= -32768.0 && r <= 32767.0))
        overflow();
    return int16_t(r);
}

int32_t Variant::toLong() const
{
    if (m_type == VarType::Long)
        return m_u.i32;
    if (m_type == VarType::Integer)
        return m_u.i16;
    if (m_type == VarType::Boolean)
        return m_u.b ? -1 : 0;
    const double r = roundHalfEven(toDouble());
    if (!(r >= -2147483648.0 && r <= 2147483647.0))
        overflow();
    return int32_t(r);
}

float Variant::toSingleOther() const
{
    const double d = toDouble();
    // Only finite values can overflow; infinities and NaN pass through to the float.
    if (std::isfinite(d) && std::fabs(d) > double(std::numeric_limits<float>::max()))
        overflow();
    return float(d);
}

QString Variant::toString() const
{
    switch (m_type) {
    case VarType::Empty: return QString();
    case VarType::Null: throw VbError(err::InvalidUseOfNull);
    case VarType::Boolean: return m_u.b ? QStringLiteral("True") : QStringLiteral("False");
    case VarType::Integer: return QString::number(m_u.i16);
    case VarType::Long: return QString::number(m_u.i32);
    case VarType::Single: return formatSingle(m_u.f);
    case VarType::Double: return formatDouble(m_u.d);
    case VarType::Currency: return formatCurrency(m_u.cy);
    case VarType::Date: return formatDateGeneral(m_u.d);
    case VarType::String: return m_u.s->s;
    case VarType::Error: return QStringLiteral("Error %1").arg(m_u.errnum);
    default: mismatch();
    }
}

double Variant::toDateSerial() const
{
    switch (m_type) {
    case VarType::Date: return m_u.d;
    case VarType::String: {
        double serial = 0;
        // Text is tried as a date first, and as a plain number only when that fails.
        if (parseDate(m_u.s->s, serial))
            return serial;
        return toDouble();
    }
    default: return toDouble();
    }
}

int64_t Variant::toCurrencyScaled() const
{
    // Returned as stored, because a trip through double would lose digits of large amounts.
    if (m_type == VarType::Currency)
        return m_u.cy;
    const double scaled = roundHalfEven(toDouble() * 10000.0);
    // The upper bound is exclusive: it is 2^63, one more than int64_t can hold, while -2^63 still
    // fits. In range, 1.23456 is scaled to 12345.6 and rounded to 12346.
    if (!(scaled >= -9.2233720368547758e18 && scaled < 9.2233720368547758e18))
        overflow();
    return int64_t(scaled);
}

bool Variant::sameAs(const Variant &o) const
{
    // Kinds must match before values count, so an Integer 1 and a Long 1 differ.
    if (m_type != o.m_type)
        return false;
    switch (m_type) {
    case VarType::Empty:
    case VarType::Null: return true;
    case VarType::Boolean: return m_u.b == o.m_u.b;
    case VarType::Integer: return m_u.i16 == o.m_u.i16;
    case VarType::Long: return m_u.i32 == o.m_u.i32;
    case VarType::Single: return m_u.f == o.m_u.f;
    case VarType::Double:
    case VarType::Date: return m_u.d == o.m_u.d;
    case VarType::Currency: return m_u.cy == o.m_u.cy;
    // Copies share one box, so equal pointers spare the text comparison.
    case VarType::String: return m_u.s == o.m_u.s || m_u.s->s == o.m_u.s->s;
    case VarType::Error: return m_u.errnum == o.m_u.errnum;
    case VarType::Array: return m_u.a.sameAs(o.m_u.a);
    }
    return false;
}

QString Variant::debugText() const
{
    switch (m_type) {
    case VarType::Empty: return QStringLiteral("Empty");
    case VarType::Null: return QStringLiteral("Null");
    case VarType::Boolean: return QStringLiteral("Boolean(%1)").arg(toString());
    case VarType::Integer: return QStringLiteral("Integer(%1)").arg(toString());
    case VarType::Long: return QStringLiteral("Long(%1)").arg(toString());
    case VarType::Single: return QStringLiteral("Single(%1)").arg(toString());
    case VarType::Double: return QStringLiteral("Double(%1)").arg(toString());
    case VarType::Currency: return QStringLiteral("Currency(%1)").arg(toString());
    case VarType::Date: return QStringLiteral("Date(%1)").arg(toString());
    case VarType::String: return QStringLiteral("String(\"%1\")").arg(m_u.s->s);
    case VarType::Error: return QStringLiteral("Error(%1)").arg(m_u.errnum);
    case VarType::Array: {
        QString t = QStringLiteral("Array(");
        const VArray &a = m_u.a;
        // Lists bounds only, not cells, as in "Array(0 To 2, 1 To 3)"; an unallocated array has
        // rank 0 and gives "Array()".
        for (int i = 1; i <= a.rank(); ++i)
            t += QStringLiteral("%1%2 To %3")
                     .arg(i > 1 ? QStringLiteral(", ") : QString())
                     .arg(a.lbound(i))
                     .arg(a.ubound(i));
        return t + QLatin1Char(')');
    }
    }
    return QString();
}

} // namespace vb
