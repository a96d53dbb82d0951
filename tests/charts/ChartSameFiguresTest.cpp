// The chart calculators' tables over an array whose sums depend on the order of their additions: every table,
// cell by cell, as the calculators gave it when they read the array one cell at a time (data/).
#include "GoldenLines.h"
#include "QtPrint.h"
#include "TestErrors.h"
#include "charts/ChartCalculators.h"
#include "platform/value/VbError.h"
#include <gtest/gtest.h>

using namespace vorn::charts;
using vb::Variant;
using vb::VArray;
using vb::VarType;

namespace {

// Figures of very different sizes, so that adding them in another order changes the last bits; some cells Null,
// Empty, Integer or numbers written as text, some labels of no sex or of an age no list holds.
VArray orderSensitiveArray()
{
    VArray a({{0, 1}, {0, 5}, {0, 2}, {0, 3}, {0, 5}, {0, 3}});
    const char *labels[] = {"F0", "F5", "F15", "M0", "M5", "M15"};
    quint32 seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) & 0xffff;
    };
    for (int y = 0; y <= 1; ++y)
        for (int b = 0; b <= 5; ++b)
            for (int d = 0; d <= 2; ++d)
                for (int c = 0; c <= 3; ++c)
                    for (int g = 0; g <= 5; ++g) {
                        const unsigned r = next();
                        a(y, b, d, c, g, 1) = r % 17 == 0   ? Variant(QStringLiteral("X5"))
                                              : r % 19 == 0 ? Variant::null()
                                                            : Variant(QString::fromLatin1(labels[g]));
                        for (int m = 2; m <= 3; ++m) {
                            const unsigned s = next();
                            const double scale = s % 3 == 0 ? 1e9 : s % 3 == 1 ? 1e-3 : 1.0;
                            Variant v(double(s) / 7.0 * scale);
                            if (s % 23 == 0)
                                v = Variant::null();
                            else if (s % 29 == 0)
                                v = Variant();
                            else if (s % 31 == 0)
                                v = Variant(QStringLiteral("%1.25").arg(s % 100));
                            else if (s % 37 == 0)
                                v = Variant(int16_t(s % 50));
                            a(y, b, d, c, g, m) = v;
                        }
                    }
    return a;
}

VArray textList(std::initializer_list<const char *> items)
{
    VArray l({{0, int(items.size()) - 1}});
    int i = 0;
    for (const char *s : items)
        l(i++) = Variant(QString::fromLatin1(s));
    return l;
}

void dump(QStringList &out, const char *name, const std::function<VArray()> &table)
{
    out << QString::fromLatin1(name);
    try {
        const VArray t = table();
        QStringList cells;
        for (size_t i = 0; i < t.size(); ++i)
            cells << vorntest::kindAndText(t.cellAt(i));
        out << cells.join(QLatin1Char(' '));
    } catch (const vb::VbError &e) {
        out << QStringLiteral("error %1").arg(e.number());
    }
}

// Every calculator that reads the array's cells, on the array as given.
QStringList allTables(const VArray &a)
{
    const VArray bpus = textList({"B0", "B1", "B2", "B3", "B4", "B5"});
    const VArray pags = textList({"A", "B", "C", "D"});
    // Members out of order, one aggregate without any.
    const MemberLists members = {{4, 1, 3}, {}, {0, 5}, {2}};
    // A duplicate age: both columns take the group's figures.
    const VArray ages = textList({"P0", "P5", "P15", "P5"});
    VArray pop({{0, 1}, {0, 5}, {0, 1}});
    for (int y = 0; y <= 1; ++y)
        for (int b = 0; b <= 5; ++b)
            pop(y, b, 1) = b == 2 ? Variant::null() : b == 3 ? Variant(0.0) : Variant(1234.5 * (b + 1) + y);
    QStringList out;
    for (int m = 2; m <= 3; ++m) {
        out << QStringLiteral("measure %1").arg(m);
        for (bool pct : {true, false}) {
            dump(out, "PctByBpu", [&] { return FnGphPctByBpu(a, pct, m, bpus); });
            dump(out, "PctByAge", [&] { return FnGphPctByAge(a, pct, m, ages, bpus); });
            dump(out, "PctByPag1", [&] { return FnGphPctByPag1(a, pct, m, members, pags); });
            dump(out, "PctByAgePag1", [&] { return FnGphPctByAgePag1(a, pct, m, ages, members, pags); });
        }
        dump(out, "MFRatio", [&] { return FnGphMFRatio(a, m, bpus); });
        dump(out, "Rates", [&] { return FnGphRates(a, pop, m, bpus); });
        dump(out, "MFRatioPag1", [&] { return FnGphMFRatioPag1(a, m, members, pags); });
        dump(out, "RatesPag1", [&] { return FnGphRatesPag1(a, pop, m, members, pags); });
    }
    return out;
}

} // namespace

TEST(ChartCalculators, SameFiguresWhateverTheArraysForm)
{
    const VArray plain = orderSensitiveArray();
    const QStringList expected = vorntest::goldenLines(QStringLiteral(CHART_TEST_DATA "/calculator-tables.txt"));
    vorntest::expectSameLines(allTables(plain), expected);
    // The result arrays are kept typed: read as they are, they give the same tables.
    const VArray typed = plain.typed(
        VArray::Layout({VArray::Width::Zero, VArray::Width::Zero, VArray::Width::Eight, VArray::Width::Eight}), false);
    ASSERT_TRUE(typed.isTyped());
    vorntest::expectSameLines(allTables(typed), expected);
    EXPECT_TRUE(typed.isTyped()) << "reading the cells keeps the array compact";
}

TEST(ChartCalculators, ACellThatCannotBeReadStopsOnlyTheTablesThatReadIt)
{
    using vorntest::errorOf;
    VArray a = orderSensitiveArray();
    // BPU 1 belongs to no aggregate in this list: the aggregates never read it.
    a(0, 1, 0, 2, 3, 2) = Variant(VArray::make1D(2));
    const VArray bpus = textList({"B0", "B1", "B2", "B3", "B4", "B5"});
    const VArray pags = textList({"A", "B"});
    const MemberLists members = {{4, 3}, {0, 5}};
    const VArray ages = textList({"P0", "P5"});
    for (int m : {2, 3}) {
        const int expected = m == 2 ? vb::err::TypeMismatch : 0;
        EXPECT_EQ(errorOf([&] { FnGphPctByBpu(a, true, m, bpus); }), expected) << m;
        EXPECT_EQ(errorOf([&] { FnGphMFRatio(a, m, bpus); }), expected) << m;
        EXPECT_EQ(errorOf([&] { FnGphPctByAge(a, true, m, ages, bpus); }), expected) << m;
        EXPECT_EQ(errorOf([&] { FnGphPctByPag1(a, true, m, members, pags); }), 0) << m;
        EXPECT_EQ(errorOf([&] { FnGphMFRatioPag1(a, m, members, pags); }), 0) << m;
        EXPECT_EQ(errorOf([&] { FnGphPctByAgePag1(a, true, m, ages, members, pags); }), 0) << m;
    }
    // A label that holds an array is read only where its figure counts (sexes and ages, not the totals).
    VArray l = orderSensitiveArray();
    l(0, 2, 1, 0, 0, 1) = Variant(VArray::make1D(2));
    l(0, 2, 1, 0, 0, 2) = Variant(1.0);
    EXPECT_EQ(errorOf([&] { FnGphPctByBpu(l, true, 2, bpus); }), 0);
    EXPECT_NE(errorOf([&] { FnGphMFRatio(l, 2, bpus); }), 0);
}
