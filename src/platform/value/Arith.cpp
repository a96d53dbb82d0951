/*
 * Computes +, -, * and / on cells in two steps: each operand is sorted into a numeric kind, then
 * the kinds pick the arithmetic and the helper that builds the result. add, sub and mul share
 * arith(), with add first taking the cases that join text; div has its own path, since its numeric
 * result is a Double or a Single whatever the wider kind is. The helpers hold most of the range
 * checks: Integer, Long and Single results widen, while Double and Currency results throw.
 */
#include "platform/value/Arith.h"
#include "platform/value/Runtime.h"
#include <cmath>
#include <limits>

namespace vb {

namespace {

// Ranked so that the wider kind wins.
enum class K { Int, Lng, Sng, Dbl, Cur, Date };

K kindOf(const Variant &v)
{
    switch (v.type()) {
    case VarType::Empty:
    case VarType::Boolean:
    case VarType::Integer: return K::Int;
    case VarType::Long: return K::Lng;
    case VarType::Single: return K::Sng;
    case VarType::Double:
    case VarType::String: return K::Dbl;
    case VarType::Currency: return K::Cur;
    case VarType::Date: return K::Date;
    default: throw VbError(err::TypeMismatch);
    }
}

// A text operand is read as a Double (error 13 when it is not a number).
double numberOf(const Variant &v)
{
    return v.isString() ? textToDouble(v.toString()) : v.toDouble();
}

K resultKind(K a, K b)
{
    // A Single has 24 significant bits, so a Long such as 16777217 would not survive in it.
    if ((a == K::Sng && b == K::Lng) || (a == K::Lng && b == K::Sng))
        return K::Dbl;
    return std::max(a, b);
}

Variant fromDouble(double r)
{
    if (!std::isfinite(r))
        throw VbError(err::Overflow);
    return Variant(r);
}

Variant fromInteger(long double r, K k)
{
    // Two Integers try the narrow type first: 32767 + 1 comes back as the Long 32768. With a Long
    // operand the result is never narrowed, and 2147483647 + 1 becomes a Double.
    if (k == K::Int && r >= -32768 && r <= 32767)
        return Variant(int16_t(r));
    if (r >= -2147483648.0L && r <= 2147483647.0L)
        return Variant(int(r));
    return fromDouble(double(r));
}

Variant fromSingle(double r)
{
    if (std::isfinite(r) && std::fabs(r) <= double(std::numeric_limits<float>::max()))
        return Variant(float(r));
    return fromDouble(r);
}

Variant fromCurrency(long double scaled)
{
    const long double r = std::nearbyint(scaled);
    // Negated so that a NaN, which fails both comparisons, would throw as well.
    if (!(r >= -9223372036854775807.0L && r <= 9223372036854775807.0L))
        throw VbError(err::Overflow);
    return Variant::currency(int64_t(r));
}

enum class Op { Add, Sub, Mul };

Variant arith(const Variant &a, const Variant &b, Op op)
{
    if (a.isNull() || b.isNull()) {
        // Null with Null is Null (a sum of two values without value has none); an array or error value with Null
        // is still a mismatch.
        if (!(a.isNull() && b.isNull()))
            kindOf(a.isNull() ? b : a);
        return Variant::null();
    }
    const K ka = kindOf(a), kb = kindOf(b);
    K k = resultKind(ka, kb);
    if (k == K::Date && op == Op::Mul)
        k = K::Dbl;
    if (k == K::Date && op == Op::Sub && ka == K::Date && kb == K::Date)
        k = K::Dbl;

    auto apply = [op](long double x, long double y) { return op == Op::Add ? x + y : op == Op::Sub ? x - y : x * y; };
    switch (k) {
    case K::Int:
    case K::Lng: return fromInteger(apply(a.toLong(), b.toLong()), k);
    case K::Sng: return fromSingle(double(apply(a.toSingle(), b.toSingle())));
    case K::Dbl: return fromDouble(double(apply(numberOf(a), numberOf(b))));
    case K::Cur: {
        const long double x = (long double)a.toCurrencyScaled(), y = (long double)b.toCurrencyScaled();
        // Both operands carry the factor 10000, so a product carries it twice: 1.5 * 2 is 15000 *
        // 20000 / 10000 = 30000, which is 3. Sums and differences keep the single factor.
        return fromCurrency(op == Op::Mul ? x * y / 10000.0L : apply(x, y));
    }
    case K::Date: {
        const double r = double(apply(numberOf(a), numberOf(b)));
        if (!std::isfinite(r))
            throw VbError(err::Overflow);
        return Variant::date(r);
    }
    }
    return Variant();
}

} // namespace

Variant add(const Variant &a, const Variant &b)
{
    // Two texts join even when both are numeric: "1" + "2" is "12", while "1" + 2 goes on to
    // arith() and gives the Double 3.
    if (a.isString() && (b.isString() || b.isEmpty()))
        return Variant(a.toString() + (b.isEmpty() ? QString() : b.toString()));
    if (b.isString() && a.isEmpty())
        return b;
    return arith(a, b, Op::Add);
}

Variant sub(const Variant &a, const Variant &b)
{
    return arith(a, b, Op::Sub);
}
Variant mul(const Variant &a, const Variant &b)
{
    return arith(a, b, Op::Mul);
}

Variant div(const Variant &a, const Variant &b)
{
    if (a.isNull() || b.isNull()) {
        // Called only for its throw: the operand beside the Null must still be of a kind that can
        // be divided.
        if (!(a.isNull() && b.isNull()))
            kindOf(a.isNull() ? b : a);
        return Variant::null();
    }
    const K ka = kindOf(a), kb = kindOf(b);
    const double x = numberOf(a), y = numberOf(b);
    if (y == 0.0)
        throw VbError(x == 0.0 ? err::Overflow : err::DivisionByZero);
    const double r = x / y;
    // Two Integers, or a Long with a Single, divide as Doubles, so the Integers 1 / 2 give 0.5.
    const bool single = (ka == K::Sng && (kb == K::Sng || kb == K::Int)) || (kb == K::Sng && ka == K::Int);
    return single ? fromSingle(double(float(x) / float(y))) : fromDouble(r);
}

} // namespace vb
