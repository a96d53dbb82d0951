// Text functions, Like and the array routines' cell equality.
#include "platform/value/Bytes.h"
#include "platform/value/Runtime.h"
#include "QtPrint.h"
#include "TestErrors.h"
#include <gtest/gtest.h>
#include <string>

using namespace vb;
using vorntest::errorOf;

// Positions count from 1. Lengths and starts that run past the end shorten the result or find
// nothing, whereas a negative length or a start of 0 raises InvalidCall.
TEST(Text, TrimCaseAndSlices)
{
    EXPECT_EQ(Trim("  a b  "), "a b");
    EXPECT_EQ(Trim("\ta\t"), "\ta\t"); // blanks only
    EXPECT_EQ(LTrim("  a "), "a ");
    EXPECT_EQ(RTrim("  a "), "  a");
    EXPECT_EQ(Trim("   "), "");
    // The sharp s has no single capital here and becomes SS, so six characters come back as seven:
    // the result's length can differ from the argument's.
    EXPECT_EQ(UCase("abcäß1"), QString::fromUtf8("ABCÄSS1"));
    EXPECT_EQ(LCase("ABC"), "abc");
    EXPECT_EQ(Left("abc", 2), "ab");
    EXPECT_EQ(Left("abc", 5), "abc");
    EXPECT_EQ(Right("abc", 2), "bc");
    EXPECT_EQ(Mid("abcdef", 2, 3), "bcd");
    EXPECT_EQ(Mid("abcdef", 4), "def");
    EXPECT_EQ(Mid("abc", 5), "");
    EXPECT_EQ(InStr("abcabc", "c"), 3);
    // The start only moves where the search begins; the answer still counts from the front of the
    // text, so it is 6 and not 3.
    EXPECT_EQ(InStr("abcabc", "c", 4), 6);
    EXPECT_EQ(InStr("abc", "C"), 0);
    EXPECT_EQ(InStrText("abc", "C"), 3);
    EXPECT_EQ(InStr("abc", ""), 1);
    // An empty search text is found at the start position itself, but only if there is text to
    // search: two empty texts give 0 below.
    EXPECT_EQ(InStr("abc", "", 3), 3);
    EXPECT_EQ(InStr("abc", "a", 4), 0);
    EXPECT_EQ(InStr("", ""), 0);
    EXPECT_EQ(errorOf([] { Left("a", -1); }), err::InvalidCall);
    EXPECT_EQ(errorOf([] { Right("a", -1); }), err::InvalidCall);
    EXPECT_EQ(errorOf([] { Mid("a", 0); }), err::InvalidCall);
    EXPECT_EQ(errorOf([] { InStr("a", "a", 0); }), err::InvalidCall);
}

TEST(Text, Like)
{
    // The pattern has to cover the whole text, so "a*c" fails on "abcd". In "*a" against "aaa" the
    // star must stop at two letters to leave one for the "a". Inside brackets a star or a lone
    // hyphen stands for itself, and an empty pair takes up no character, so "a[]b" matches "ab".
    // The blind flag makes case not matter.
    const struct {
        const char *s;
        const char *p;
        bool match;
        bool blind;
    } cases[] = {
        {"study.mdb", "*.mdb", true, false},
        {"study.MDB", "*.mdb", false, false},
        {"study.MDB", "*.mdb", true, true},
        {"abc", "a?c", true, false},
        {"ac", "a?c", false, false},
        {"a1c", "a#c", true, false},
        {"abc", "a#c", false, false},
        {"b", "[a-c]", true, false},
        {"d", "[a-c]", false, false},
        {"B", "[a-c]", true, true},
        {"x", "[!x]", false, false},
        {"y", "[!x]", true, false},
        {"*", "[*]", true, false},
        {"a-", "a[-]", true, false},
        {"", "*", true, false},
        {"", "", true, false},
        {"a", "", false, false},
        {"abc", "*", true, false},
        {"abc", "a*b*c*", true, false},
        {"abcd", "a*c", false, false},
        {"aaa", "*a", true, false},
        {"ab", "a[]b", true, false},
        {"F0-4", "[MFP]#-#", true, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Like(QString::fromLatin1(c.s), QString::fromLatin1(c.p), c.blind), c.match) << c.s << " Like " << c.p;
    // A bracket left open is an error raised by the call, not a mere mismatch.
    EXPECT_EQ(errorOf([] { Like("a", "[a"); }), 93);
}

TEST(CellEquality, Rules)
{
    const Variant empty, null = Variant::null();
    // Numbers compare by value across types: currency(20000) counts ten-thousandths and so equals
    // 2, and True equals -1, not 1. Equality is not transitive: Empty equals both 0 and "", yet
    // those two differ. Null equals nothing, itself included.
    const struct {
        Variant a;
        Variant b;
        bool equal;
    } cases[] = {
        {Variant(1), Variant(1.0), true},
        {Variant(int16_t(2)), Variant::currency(20000), true},
        {Variant(true), Variant(-1), true},
        {Variant(false), Variant(0.0), true},
        {Variant(true), Variant(1), false},
        {Variant(float(0.5)), Variant(0.5), true},
        {Variant("abc"), Variant("abc"), true},
        {Variant("abc"), Variant("ABC"), false},
        {Variant("a "), Variant("a"), false},
        {Variant("1"), Variant(1), false},
        {Variant(1), Variant("1"), false},
        {empty, Variant(""), true},
        {Variant(""), empty, true},
        {empty, Variant(0), true},
        {empty, Variant(false), true},
        {empty, empty, true},
        {empty, Variant(" "), false},
        {empty, Variant(1), false},
        {null, null, false},
        {null, empty, false},
        {null, Variant(""), false},
        {Variant(0), Variant(""), false},
        {Variant(VArray::make1D(1)), Variant(VArray::make1D(1)), false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(cellEquals(c.a, c.b), c.equal)
            << c.a.debugText().toStdString() << " = " << c.b.debugText().toStdString();
        // Both orders are checked because the two operands may have different types, and the
        // answer must not depend on which comes first.
        EXPECT_EQ(cellEquals(c.b, c.a), c.equal) << "swapped";
    }
    // Blank is not the same as equal to Empty: Null is blank though it equals nothing, and 0 is
    // not blank though it equals Empty.
    EXPECT_TRUE(isBlank(empty));
    EXPECT_TRUE(isBlank(null));
    EXPECT_TRUE(isBlank(Variant("")));
    EXPECT_FALSE(isBlank(Variant(" ")));
    EXPECT_FALSE(isBlank(Variant(0)));
    EXPECT_FALSE(isBlank(Variant(VArray::make1D(0))));
}

// The readers match each row's code, label and unit by their bytes, compared a few at a time: every length up to
// past the widest word, a difference in any byte, and a length apart.
TEST(Bytes, SameBytesComparesEveryLengthByEveryByte)
{
    const std::string text = "F05-14M45-wB1A01x9";
    for (size_t n = 0; n <= text.size(); ++n) {
        const std::string a = text.substr(0, n);
        std::string b = " " + a; // another place, another alignment
        // A view into b, so the byte changes below show through it; b must keep its size and
        // storage while the view is in use.
        const std::string_view same(b.data() + 1, n);
        EXPECT_TRUE(sameBytes(a, same)) << n;
        for (size_t i = 0; i < n; ++i) {
            // Flipping one bit guarantees a different byte, such as F to f; the same flip
            // afterwards restores it, so each pass tests a single difference.
            b[i + 1] = char(b[i + 1] ^ 0x20);
            EXPECT_FALSE(sameBytes(a, same)) << n << " " << i;
            b[i + 1] = char(b[i + 1] ^ 0x20);
        }
        // At length 0, n - 1 would wrap round to a huge size. Both sides start at the same bytes,
        // so only the length can tell them apart.
        if (n > 0) {
            EXPECT_FALSE(sameBytes(a, std::string_view(a.data(), n - 1))) << n;
        }
    }
}
