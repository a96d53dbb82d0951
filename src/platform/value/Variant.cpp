#include "platform/value/Variant.h"
#include "platform/value/Runtime.h"
#include <atomic>
#include <cmath>
#include <limits>

namespace vb {

// Payload of String and Array cells. QString and VArray share their own data already; this layer only keeps the
// cell itself at 16 bytes.
struct Variant::Shared {
    std::atomic<int> ref{1};
    QString s;
    VArray a;
};

Variant::Variant() noexcept : m_type(VarType::Empty) { m_u.cy = 0; }
Variant::Variant(bool b) noexcept : m_type(VarType::Boolean) { m_u.cy = 0; m_u.b = b; }
Variant::Variant(int16_t i) noexcept : m_type(VarType::Integer) { m_u.cy = 0; m_u.i16 = i; }
Variant::Variant(int i) noexcept : m_type(VarType::Long) { m_u.cy = 0; m_u.i32 = i; }
Variant::Variant(float f) noexcept : m_type(VarType::Single) { m_u.cy = 0; m_u.f = f; }
Variant::Variant(double d) noexcept : m_type(VarType::Double) { m_u.d = d; }
Variant::Variant(const QString &s) : m_type(VarType::String)
{
    m_u.p = new Shared;
    m_u.p->s = s;
}
Variant::Variant(const char *s) : Variant(QString::fromUtf8(s)) {}
Variant::Variant(const VArray &a) : m_type(VarType::Array)
{
    m_u.p = new Shared;
    m_u.p->a = a;
}

Variant::Variant(const Variant &o) : m_type(o.m_type), m_u(o.m_u)
{
    if (m_type == VarType::String || m_type == VarType::Array)
        m_u.p->ref.fetch_add(1, std::memory_order_relaxed);
}

Variant::Variant(Variant &&o) noexcept : m_type(o.m_type), m_u(o.m_u)
{
    o.m_type = VarType::Empty;
    o.m_u.cy = 0;
}

Variant &Variant::operator=(const Variant &o)
{
    if (this != &o) {
        Variant tmp(o);
        *this = std::move(tmp);
    }
    return *this;
}

Variant &Variant::operator=(Variant &&o) noexcept
{
    if (this != &o) {
        release();
        m_type = o.m_type;
        m_u = o.m_u;
        o.m_type = VarType::Empty;
        o.m_u.cy = 0;
    }
    return *this;
}

Variant::~Variant() { release(); }

void Variant::release() noexcept
{
    if ((m_type == VarType::String || m_type == VarType::Array)
        && m_u.p->ref.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete m_u.p;
    m_type = VarType::Empty;
    m_u.cy = 0;
}

Variant Variant::null()
{
    Variant v;
    v.m_type = VarType::Null;
    return v;
}

Variant Variant::currency(int64_t scaledBy10000)
{
    Variant v;
    v.m_type = VarType::Currency;
    v.m_u.cy = scaledBy10000;
    return v;
}

Variant Variant::date(double serial)
{
    Variant v;
    v.m_type = VarType::Date;
    v.m_u.d = serial;
    return v;
}

Variant Variant::date(const QDateTime &dt)
{
    return date(dateTimeToSerial(dt));
}

Variant Variant::error(int number)
{
    Variant v;
    v.m_type = VarType::Error;
    v.m_u.errnum = number;
    return v;
}

bool Variant::isNumberType() const noexcept
{
    switch (m_type) {
    case VarType::Boolean: case VarType::Integer: case VarType::Long: case VarType::Single:
    case VarType::Double: case VarType::Currency: case VarType::Date:
        return true;
    default:
        return false;
    }
}

namespace {

[[noreturn]] void mismatch() { throw VbError(err::TypeMismatch); }
[[noreturn]] void overflow() { throw VbError(err::Overflow); }

} // namespace

// The value as a double for every kind that has one; strings are parsed as CDbl does.
double Variant::toDouble() const
{
    switch (m_type) {
    case VarType::Empty: return 0.0;
    case VarType::Null: throw VbError(err::InvalidUseOfNull);
    case VarType::Boolean: return m_u.b ? -1.0 : 0.0;
    case VarType::Integer: return m_u.i16;
    case VarType::Long: return m_u.i32;
    case VarType::Single: return m_u.f;
    case VarType::Double: return m_u.d;
    case VarType::Currency: return double(m_u.cy) / 10000.0;
    case VarType::Date: return m_u.d;
    case VarType::String: return textToDouble(m_u.p->s);
    default:
        mismatch();
    }
}

bool Variant::toBool() const
{
    switch (m_type) {
    case VarType::Boolean: return m_u.b;
    case VarType::String: {
        const QString t = m_u.p->s.trimmed();
        if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) return true;
        if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) return false;
        return toDouble() != 0.0;
    }
    default:
        return toDouble() != 0.0;
    }
}

int16_t Variant::toInt() const
{
    if (m_type == VarType::Integer) return m_u.i16;
    if (m_type == VarType::Boolean) return m_u.b ? -1 : 0;
    const double r = roundHalfEven(toDouble());
    if (!(r >= -32768.0 && r <= 32767.0)) overflow();
    return int16_t(r);
}

int32_t Variant::toLong() const
{
    if (m_type == VarType::Long) return m_u.i32;
    if (m_type == VarType::Integer) return m_u.i16;
    if (m_type == VarType::Boolean) return m_u.b ? -1 : 0;
    const double r = roundHalfEven(toDouble());
    if (!(r >= -2147483648.0 && r <= 2147483647.0)) overflow();
    return int32_t(r);
}

float Variant::toSingle() const
{
    if (m_type == VarType::Single) return m_u.f;
    const double d = toDouble();
    if (std::isfinite(d) && std::fabs(d) > double(std::numeric_limits<float>::max())) overflow();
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
    case VarType::String: return m_u.p->s;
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
        if (parseDate(m_u.p->s, serial))
            return serial;
        return toDouble();
    }
    default:
        return toDouble();
    }
}

int64_t Variant::toCurrencyScaled() const
{
    if (m_type == VarType::Currency) return m_u.cy;
    const double scaled = roundHalfEven(toDouble() * 10000.0);
    if (!(scaled >= -9.2233720368547758e18 && scaled < 9.2233720368547758e18)) overflow();
    return int64_t(scaled);
}

const VArray &Variant::array() const
{
    if (m_type != VarType::Array) mismatch();
    return m_u.p->a;
}

VArray &Variant::array()
{
    if (m_type != VarType::Array) mismatch();
    if (m_u.p->ref.load(std::memory_order_acquire) != 1) {
        auto *copy = new Shared;
        copy->a = m_u.p->a;
        if (m_u.p->ref.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete m_u.p;
        m_u.p = copy;
    }
    return m_u.p->a;
}

bool Variant::sameAs(const Variant &o) const
{
    if (m_type != o.m_type) return false;
    switch (m_type) {
    case VarType::Empty: case VarType::Null: return true;
    case VarType::Boolean: return m_u.b == o.m_u.b;
    case VarType::Integer: return m_u.i16 == o.m_u.i16;
    case VarType::Long: return m_u.i32 == o.m_u.i32;
    case VarType::Single: return m_u.f == o.m_u.f;
    case VarType::Double: case VarType::Date: return m_u.d == o.m_u.d;
    case VarType::Currency: return m_u.cy == o.m_u.cy;
    case VarType::String: return m_u.p->s == o.m_u.p->s;
    case VarType::Error: return m_u.errnum == o.m_u.errnum;
    case VarType::Array: return m_u.p->a.sameAs(o.m_u.p->a);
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
    case VarType::String: return QStringLiteral("String(\"%1\")").arg(m_u.p->s);
    case VarType::Error: return QStringLiteral("Error(%1)").arg(m_u.errnum);
    case VarType::Array: {
        QString t = QStringLiteral("Array(");
        const auto &d = m_u.p->a.dims();
        for (size_t i = 0; i < d.size(); ++i)
            t += QStringLiteral("%1%2 To %3").arg(i ? QStringLiteral(", ") : QString()).arg(d[i].lower).arg(d[i].upper);
        return t + QLatin1Char(')');
    }
    }
    return QString();
}

} // namespace vb
