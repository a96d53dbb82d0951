// Conversions and number texts: CStr, Str, Val, IsNumeric, CInt/CLng/Round, Int/Fix, and their errors.
#include "platform/value/Runtime.h"
#include <QLocale>
#include <clocale>
#include "QtPrint.h"
#include "TestErrors.h"
#include <gtest/gtest.h>

using namespace vb;
using vorntest::errorOf;

namespace {

// Pins down how Variants turn into texts, numbers and Booleans and back, including rounding and
// the error number of each refused input. TextCase rows feed the CStr and Str test; the other
// tests carry their own tables or single checks, and failing calls go through errorOf. Val reads
// whatever number a text begins with, while CDbl and IsNumeric judge the whole text, so the same
// input can differ between them. The last test changes process-wide locale settings and has to put
// them back before it ends.
struct TextCase {
    Variant v;
    const char *cstr;
    const char *str;
};

std::vector<TextCase> textCases()
{
    return {
        {Variant(CSng(Variant(0.1))), "0.1", " .1"},
        {Variant(float(1.0 / 3.0)), "0.3333333", " .3333333"},
        {Variant(1.0 / 3.0), "0.333333333333333", " .333333333333333"},
        {Variant(2.0 / 3.0), "0.666666666666667", " .666666666666667"},
        {Variant(0.1 + 0.2), "0.3", " .3"},
        {Variant(0.1658), "0.1658", " .1658"},
        {Variant(-0.5), "-0.5", "-.5"},
        {Variant(1e-05), "1E-05", " 1E-05"},
        {Variant(-1e-05), "-1E-05", "-1E-05"},
        {Variant(0.0001), "0.0001", " .0001"},
        {Variant(1.5e20), "1.5E+20", " 1.5E+20"},
        {Variant(1e15), "1E+15", " 1E+15"},
        {Variant(123456789012345.0), "123456789012345", " 123456789012345"},
        {Variant(1234567890123456789.0), "1.23456789012346E+18", " 1.23456789012346E+18"},
        {Variant(1e-100), "1E-100", " 1E-100"},
        {Variant(float(1234567)), "1234567", " 1234567"},
        {Variant(float(12345678)), "1.234568E+07", " 1.234568E+07"},
        {Variant(float(1e-05)), "1E-05", " 1E-05"},
        {Variant(float(2.5)), "2.5", " 2.5"},
        {Variant(-0.0), "0", " 0"},
        {Variant(100.0), "100", " 100"},
        {Variant(int16_t(-7)), "-7", "-7"},
        {Variant(42), "42", " 42"},
        {Variant(true), "True", "True"},
        {Variant(false), "False", "False"},
        {Variant(), "", " 0"},
        {Variant::currency(12345), "1.2345", " 1.2345"},
        {Variant::currency(-15000), "-1.5", "-1.5"},
        {Variant::currency(20000), "2", " 2"},
        {Variant("12"), "12", " 12"},
        {Variant::date(45292.0), "01/01/2024", "01/01/2024"},
        {Variant::date(45292.75), "01/01/2024 18:00:00", "01/01/2024 18:00:00"},
        {Variant::date(0.5), "12:00:00", "12:00:00"},
        {Variant::error(13), "Error 13", "Error 13"},
    };
}

} // namespace

TEST(Conversion, CStrAndStr)
{
    for (const TextCase &c : textCases()) {
        EXPECT_EQ(CStr(c.v), QString::fromLatin1(c.cstr)) << c.v.debugText().toStdString();
        EXPECT_EQ(Str(c.v), QString::fromLatin1(c.str)) << c.v.debugText().toStdString();
    }
    // Null has no text, unlike Empty, which CStr turns into "" and Str into " 0".
    EXPECT_EQ(errorOf([] { CStr(Variant::null()); }), err::InvalidUseOfNull);
    EXPECT_EQ(errorOf([] { Str(Variant::null()); }), err::InvalidUseOfNull);
    // Str reads a text as a number first ("12" gives " 12"), so "abc" fails here although CStr
    // would accept it.
    EXPECT_EQ(errorOf([] { Str(Variant("abc")); }), err::TypeMismatch);
    EXPECT_EQ(errorOf([] { CStr(Variant(VArray::make1D(1))); }), err::TypeMismatch);
}

// Val skips blanks, tabs and line breaks even between digits ("1 2 3" is 123), stops at the first
// character that cannot continue the number, and gives 0 when there is none.
TEST(Conversion, Val)
{
    const struct {
        const char *text;
        // Hex of up to four digits is read as a signed 16-bit value, so &HFFFF is -1 while &H10000
        // is 65536. An exponent without digits is dropped: "1e+" is 1. Too small a number, as
        // 1e-400, becomes 0 without an error.
        double value;
    } cases[] = {
        {" 12abc", 12},     {"1 2 3", 123}, {"\t1\n2", 12}, {"&HFF", 255}, {"&hff", 255},  {"&HFFFF", -1},
        {"&H10000", 65536}, {"&O17", 15},   {"&17", 15},    {"&H", 0},     {"1e3", 1000},  {"1E-05", 1e-05},
        {"2d2", 200},       {"1e", 1},      {"1e+", 1},     {".", 0},      {"-.5", -0.5},  {"- 5", -5},
        {"+7", 7},          {"", 0},        {"abc", 0},     {"--5", 0},    {"1.2.3", 1.2}, {"1,5", 1},
        {"12.50%", 12.5},   {"007", 7},     {"\r5", 0},     {"1e-400", 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Val(QString::fromLatin1(c.text)), c.value) << c.text;
    EXPECT_EQ(errorOf([] { Val("1e400"); }), err::Overflow);
    // Nine hex digits starting with 1 need 33 bits, more than a Long's 32.
    EXPECT_EQ(errorOf([] { Val("&H123456789"); }), err::Overflow);
}

// The answer for a text follows CDbl: "12abc" and "1e400", which CDbl refuses, are not numeric,
// and neither is the empty text.
TEST(Conversion, IsNumeric)
{
    const struct {
        Variant v;
        bool numeric;
    } cases[] = {
        {Variant(), true},
        {Variant(""), false},
        {Variant(" 12 "), true},
        {Variant("12abc"), false},
        {Variant("1E-05"), true},
        {Variant("-.5"), true},
        {Variant("1."), true},
        {Variant("."), false},
        {Variant("+"), false},
        {Variant("&HFF"), true},
        {Variant("1,000"), false},
        {Variant("1 2"), false},
        {Variant("1e"), false},
        {Variant("   "), false},
        {Variant("1e400"), false},
        {Variant::null(), false},
        {Variant(true), true},
        {Variant(3), true},
        {Variant(2.5f), true},
        {Variant::currency(1), true},
        {Variant::date(1.0), false},
        {Variant::error(5), false},
        {Variant(VArray::make1D(1)), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IsNumeric(c.v), c.numeric) << c.v.debugText().toStdString();
}

// Empty converts as zero, or as "" for CStr, but an empty text is a type mismatch and Null an
// error of its own. Code that treats the three alike would change results.
TEST(Conversion, EmptyNullTextAndZero)
{
    EXPECT_EQ(CDbl(Variant()), 0.0);
    EXPECT_EQ(CInt(Variant()), 0);
    EXPECT_EQ(CStr(Variant()), "");
    EXPECT_FALSE(Variant().toBool());
    EXPECT_EQ(CDbl(Variant("1E-05")), 1e-05);
    EXPECT_EQ(CDbl(Variant(" 12 ")), 12.0);
    EXPECT_EQ(CDbl(Variant("&H10")), 16.0);
    EXPECT_EQ(CDbl(Variant(true)), -1.0);
    EXPECT_EQ(Variant::date(2.25).toDouble(), 2.25);
    const struct {
        std::function<void()> f;
        int error;
    } failures[] = {
        {[] { CDbl(Variant("")); }, err::TypeMismatch},
        {[] { CDbl(Variant("12abc")); }, err::TypeMismatch},
        {[] { CDbl(Variant("1,5")); }, err::TypeMismatch},
        {[] { CDbl(Variant("1e400")); }, err::Overflow},
        {[] { CDbl(Variant::null()); }, err::InvalidUseOfNull},
        {[] { CInt(Variant::null()); }, err::InvalidUseOfNull},
        {[] { Variant::null().toBool(); }, err::InvalidUseOfNull},
        {[] { Variant("yes").toBool(); }, err::TypeMismatch},
        {[] { CDbl(Variant(VArray::make1D(1))); }, err::TypeMismatch},
        {[] { CDbl(Variant::error(5)); }, err::TypeMismatch},
        {[] { CSng(Variant(1e300)); }, err::Overflow},
    };
    for (size_t i = 0; i < std::size(failures); ++i)
        EXPECT_EQ(errorOf(failures[i].f), failures[i].error) << "case " << i;
    // The words true and false count in any case and with blanks around them; another text has to
    // be a number, and nonzero means True. "yes" is neither and fails above.
    EXPECT_TRUE(Variant(" true ").toBool());
    EXPECT_FALSE(Variant("FALSE").toBool());
    EXPECT_TRUE(Variant("2").toBool());
    EXPECT_FALSE(Variant(0.0).toBool());
}

// A tie goes to the even neighbour: 0.5 gives 0, 1.5 gives 2 and 2.5 gives 2 again.
TEST(Conversion, RoundingHalfToEven)
{
    const struct {
        double x;
        // -32768.5 is a tie whose even neighbour is -32768, so it still fits an Integer.
        int cint;
    } cases[] = {
        {0.5, 0},   {1.5, 2},    {2.5, 2},    {3.5, 4},         {-0.5, 0},          {-1.5, -2},
        {-2.5, -2}, {2.4999, 2}, {2.5001, 3}, {32767.4, 32767}, {-32768.5, -32768},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(CInt(Variant(c.x)), c.cint) << c.x;
        EXPECT_EQ(CLng(Variant(c.x)), c.cint) << c.x;
    }
    EXPECT_EQ(CInt(Variant("2.5")), 2);
    EXPECT_EQ(CLng(Variant(2147483647.4)), 2147483647);
    // The range is checked after rounding: 32767.5 goes to the even 32768, one too many, while
    // 32767.4 above fits.
    EXPECT_EQ(errorOf([] { CInt(Variant(32767.5)); }), err::Overflow);
    EXPECT_EQ(errorOf([] { CInt(Variant(-32768.51)); }), err::Overflow);
    EXPECT_EQ(errorOf([] { CInt(Variant(40000)); }), err::Overflow);
    // The same edge for Long: the tie goes up to 2147483648, while .4 stays at the limit.
    EXPECT_EQ(errorOf([] { CLng(Variant(2147483647.5)); }), err::Overflow);
    EXPECT_EQ(errorOf([] { CInt(Variant("1e10")); }), err::Overflow);

    const struct {
        double x;
        int decimals;
        // Ties are judged on the decimal form, not the binary one. The Double nearest 2.675 lies
        // slightly below it and would give 2.67, yet the result is the even 2.68; 0.285 likewise
        // is a tie and gives 0.28.
        double r;
    } rounds[] = {
        {0.5, 0, 0},        {1.5, 0, 2},         {2.5, 0, 2},           {-2.5, 0, -2},
        {0.125, 2, 0.12},   {0.135, 2, 0.14},    {2.675, 2, 2.68},      {1.005, 2, 1.0},
        {0.285, 2, 0.28},   {1.23456, 3, 1.235}, {-1.23456, 3, -1.235}, {12.34, 5, 12.34},
        {99.995, 2, 100.0}, {0.00004, 4, 0.0},   {0.00005, 4, 0.0},     {0.00015, 4, 0.0002},
    };
    for (const auto &c : rounds)
        EXPECT_EQ(Round(c.x, c.decimals), c.r) << c.x << " " << c.decimals;
    EXPECT_EQ(errorOf([] { Round(1.5, -1); }), err::InvalidCall);
    // Scaled by 100 this is 1e19, beyond a 64-bit integer, so rounding by way of one would break
    // here.
    EXPECT_EQ(Round(1e17 + 0.0, 2), 1e17);

    // On cells the kind stays; a Single rounds as it prints.
    const struct {
        Variant v;
        int decimals;
        // Currency 12500 is 1.25, a tie at one decimal, and goes to 1.2, written 12000. Text and
        // Empty have no numeric kind to keep: "3.5" gives a Double and Empty the Integer 0.
        Variant r;
    } cells[] = {
        {Variant(float(2.675)), 2, Variant(float(2.68))},
        {Variant(float(0.125)), 2, Variant(float(0.12))},
        {Variant(2.5), 0, Variant(2.0)},
        {Variant("3.5"), 0, Variant(4.0)},
        {Variant(7), 1, Variant(7)},
        {Variant(), 0, Variant(int16_t(0))},
        {Variant::currency(12500), 2, Variant::currency(12500)},
        {Variant::currency(12500), 1, Variant::currency(12000)},
        {Variant::currency(-13500), 1, Variant::currency(-14000)},
        {Variant::currency(25000), 0, Variant::currency(20000)},
    };
    for (const auto &c : cells)
        EXPECT_TRUE(Round(c.v, c.decimals).sameAs(c.r))
            << c.v.debugText().toStdString() << " -> " << Round(c.v, c.decimals).debugText().toStdString();
    // Null passes through here, where CInt and CDbl raise an error.
    EXPECT_TRUE(Round(Variant::null(), 2).isNull());
}

// A value that fits 32 bits becomes a Long and a larger one a Double, as 2 to the 40th does. The
// unsigned 65535 must not wrap to the Integer -1.
TEST(Conversion, OtherIntegerTypesBecomeLongOrDouble)
{
    EXPECT_TRUE(Variant(qsizetype(5)).sameAs(Variant(5)));
    EXPECT_TRUE(Variant(size_t(7)).sameAs(Variant(7)));
    EXPECT_TRUE(Variant(int64_t(1) << 40).sameAs(Variant(double(int64_t(1) << 40))));
    EXPECT_TRUE(Variant(uint16_t(65535)).sameAs(Variant(65535)));
}

// Int goes down and Fix goes toward zero, so they part only below zero: -1.5 gives -2 and -1.
TEST(Conversion, IntAndFix)
{
    EXPECT_EQ(Int(-1.5), -2.0);
    EXPECT_EQ(Fix(-1.5), -1.0);
    EXPECT_EQ(Int(1.9), 1.0);
    EXPECT_EQ(Fix(1.9), 1.0);
    EXPECT_TRUE(Int(Variant(-1.5)).sameAs(Variant(-2.0)));
    EXPECT_TRUE(Fix(Variant(-1.5)).sameAs(Variant(-1.0)));
    EXPECT_TRUE(Int(Variant(-1.5f)).sameAs(Variant(-2.0f)));
    EXPECT_TRUE(Int(Variant(7)).sameAs(Variant(7)));
    EXPECT_TRUE(Int(Variant::null()).isNull());
    EXPECT_TRUE(Fix(Variant::null()).isNull());
    EXPECT_TRUE(Int(Variant()).sameAs(Variant(int16_t(0))));
    // A text is read as a number and gives a Double, while Empty gives the Integer 0.
    EXPECT_TRUE(Int(Variant("-2.5")).sameAs(Variant(-3.0)));
    EXPECT_TRUE(Fix(Variant::currency(-25000)).sameAs(Variant::currency(-20000)));
    // Taking the whole part of a date drops its time of day, here 18:00.
    EXPECT_TRUE(Int(Variant::date(45292.75)).sameAs(Variant::date(45292.0)));
    EXPECT_EQ(errorOf([] { Int(Variant("x")); }), err::TypeMismatch);
}

// Numbers read and write the same whatever the user's locale says.
TEST(Conversion, LocaleDoesNotMatter)
{
    // A default-built QLocale is the current default, kept here so that it can be restored at the
    // end.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const char *c = std::setlocale(LC_ALL, "de_DE.UTF-8");
    // setlocale gives null when the system lacks a locale, hence the second name. Without either,
    // the checks still run under Qt's German default.
    if (!c)
        c = std::setlocale(LC_NUMERIC, "de_DE");
    EXPECT_EQ(CStr(Variant(1.5)), "1.5");
    EXPECT_EQ(CStr(Variant(float(0.1))), "0.1");
    EXPECT_EQ(CStr(Variant(1e-05)), "1E-05");
    EXPECT_EQ(Val("1.5"), 1.5);
    // A German reading would make this 1.5. Val stops at the comma instead, and CDbl below refuses
    // the whole text.
    EXPECT_EQ(Val("1,5"), 1.0);
    EXPECT_EQ(CDbl(Variant("2.25")), 2.25);
    EXPECT_EQ(errorOf([] { CDbl(Variant("2,25")); }), err::TypeMismatch);
    EXPECT_EQ(Format(Variant(1234.5), "#,##0.00"), "1,234.50");
    EXPECT_EQ(Format(Variant(0.25), "Percent"), "25.00%");
    EXPECT_EQ(Round(2.675, 2), 2.68);
    // Day and month names stay English as well.
    EXPECT_EQ(FormatDate(45292.0, "dddd d mmmm yyyy"), "Monday 1 January 2024");
    // Later tests in the same process would otherwise run with German settings. A failed EXPECT
    // does not leave the test, so these lines are still reached.
    std::setlocale(LC_ALL, "C");
    QLocale::setDefault(before);
}
