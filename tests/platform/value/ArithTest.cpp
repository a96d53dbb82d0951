// Variant arithmetic: result types, Empty and Null, overflow and division by zero.
#include "platform/value/Arith.h"
#include "QtPrint.h"
#include "TestErrors.h"
#include <gtest/gtest.h>

using namespace vb;
using vorntest::errorOf;

// Checks add, sub, mul and div on Variants against tables of results and error numbers. In the
// first table each operator runs while its row is being built, so one that throws ends the test
// before any row is compared. The second test therefore keeps its failing calls as lambdas, which
// errorOf runs one at a time to get the error number. Its direct checks cover Null operands, whose
// result is Null.
TEST(Arith, ResultTypesAndValues)
{
    // A plain 2 makes a Long, so the Integer operand needs a typed constant.
    const int16_t i2 = 2;
    const struct {
        // Currency counts ten-thousandths: currency(15000) is 1.5, and 1.5 times 1.5 is 2.25,
        // written 22500. True counts as -1, so True plus True is the Integer -2.
        Variant r;
        Variant expected;
    } cases[] = {
        {add(Variant(i2), Variant(i2)), Variant(int16_t(4))},
        {add(Variant(), Variant(i2)), Variant(int16_t(2))},
        {add(Variant(), Variant()), Variant(int16_t(0))},
        {add(Variant(true), Variant(true)), Variant(int16_t(-2))},
        {add(Variant(i2), Variant(3)), Variant(5)},
        {add(Variant(i2), Variant(1.5f)), Variant(3.5f)},
        {add(Variant(2), Variant(1.5f)), Variant(3.5)}, // Long with Single gives Double
        {add(Variant(1.5f), Variant(0.25)), Variant(1.75)},
        {add(Variant::currency(15000), Variant(1)), Variant::currency(25000)},
        {add(Variant::date(10.0), Variant(1)), Variant::date(11.0)},
        {sub(Variant::date(10.5), Variant::date(10.0)), Variant(0.5)},
        {add(Variant("12"), Variant(3)), Variant(15.0)},
        {add(Variant("a"), Variant("b")), Variant("ab")},
        {add(Variant(), Variant("b")), Variant("b")},
        {sub(Variant(i2), Variant(5)), Variant(-3)},
        {mul(Variant(i2), Variant(i2)), Variant(int16_t(4))},
        {mul(Variant::currency(15000), Variant(2.0)), Variant::currency(30000)},
        {mul(Variant::currency(15000), Variant::currency(15000)), Variant::currency(22500)},
        {div(Variant(1), Variant(4)), Variant(0.25)},
        {div(Variant(i2), Variant(i2)), Variant(1.0)},
        {div(Variant(1.0f), Variant(3.0f)), Variant(float(1.0f / 3.0f))},
        {div(Variant(1.0f), Variant(i2)), Variant(0.5f)},
        {div(Variant("1"), Variant(4)), Variant(0.25)},
        // Integer and Long overflow widen.
        {add(Variant(int16_t(32767)), Variant(int16_t(1))), Variant(32768)},
        {mul(Variant(int16_t(300)), Variant(int16_t(300))), Variant(90000)},
        {add(Variant(2147483647), Variant(1)), Variant(2147483648.0)},
        {mul(Variant(3.0e38f), Variant(10.0f)), Variant(double(3.0e38f) * 10.0)},
    };
    // The result's type matters as much as its number: Integer 32767 plus 1 has to arrive as Long
    // 32768, and Long 2147483647 plus 1 as a Double.
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_TRUE(cases[i].r.sameAs(cases[i].expected))
            << "case " << i << ": " << cases[i].r.debugText().toStdString() << " expected "
            << cases[i].expected.debugText().toStdString();
}

TEST(Arith, NullAndErrors)
{
    EXPECT_TRUE(add(Variant::null(), Variant(1)).isNull());
    EXPECT_TRUE(sub(Variant(1), Variant::null()).isNull());
    EXPECT_TRUE(mul(Variant::null(), Variant()).isNull());
    // Null is settled before the divisor is looked at, so the zero here raises nothing.
    EXPECT_TRUE(div(Variant::null(), Variant(0)).isNull());
    // Two values without value: their sum (the persons of two refused sexes) has none, and is no type error.
    EXPECT_TRUE(add(Variant::null(), Variant::null()).isNull());
    EXPECT_TRUE(sub(Variant::null(), Variant::null()).isNull());
    EXPECT_TRUE(mul(Variant::null(), Variant::null()).isNull());
    EXPECT_TRUE(div(Variant::null(), Variant::null()).isNull());
    const struct {
        std::function<void()> f;
        // Zero by zero is Overflow, while 1 by zero, or by Empty counting as zero, is
        // DivisionByZero. An array is a type mismatch even beside Null, so operand types are
        // checked before Null is passed on.
        int error;
    } cases[] = {
        {[] { div(Variant(1), Variant(0)); }, err::DivisionByZero},
        {[] { div(Variant(1), Variant()); }, err::DivisionByZero},
        {[] { div(Variant(0), Variant(0.0)); }, err::Overflow},
        {[] { mul(Variant(1e308), Variant(10)); }, err::Overflow},
        {[] { add(Variant(1e308), Variant(1e308)); }, err::Overflow},
        {[] { mul(Variant::currency(INT64_MAX), Variant(2)); }, err::Overflow},
        {[] { add(Variant("a"), Variant(1)); }, err::TypeMismatch},
        {[] { mul(Variant(VArray::make1D(1)), Variant(1)); }, err::TypeMismatch},
        {[] { add(Variant::null(), Variant(VArray::make1D(1))); }, err::TypeMismatch},
        {[] { sub(Variant::error(5), Variant(1)); }, err::TypeMismatch},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(errorOf(cases[i].f), cases[i].error) << "case " << i;
}
