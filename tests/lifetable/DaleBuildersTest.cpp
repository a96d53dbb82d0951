// The DALE builders: YLD paired with population by label, per-capita YLD spread over the life-table rows.
#include "lifetable/DaleComputation.h"
#include "platform/value/Runtime.h"
#include <gtest/gtest.h>

using namespace vorn;

namespace {

// One year, one BPU, one DAP set; YLD groups in male-first order so that pairing by position would go wrong.
struct Fixture {
    vb::Variant allCauses;
    vb::Variant pop;
    Fixture(double femalePop0)
    {
        const char *labels[] = {"M0-4", "M5-w", "F0-4", "F5-w"};
        const double yld[] = {10, 40, 5, 30};
        vb::VArray y({{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 3}, {0, 2}});
        for (int g = 0; g < 4; ++g) {
            y(0, 0, 0, 0, g, 0) = vb::Variant(QString::fromLatin1(labels[g]));
            y(0, 0, 0, 0, g, 1) = vb::Variant(yld[g]);
        }
        allCauses = vb::Variant(y);
        // Population in the sorted (female-first) order.
        const char *pl[] = {"F0-4", "F5-w", "M0-4", "M5-w"};
        const double pv[] = {femalePop0, 300, 100, 400};
        vb::VArray p({{0, 0}, {0, 0}, {0, 3}, {0, 1}});
        for (int g = 0; g < 4; ++g) {
            p(0, 0, g, 0) = vb::Variant(QString::fromLatin1(pl[g]));
            p(0, 0, g, 1) = vb::Variant(pv[g]);
        }
        pop = vb::Variant(p);
    }
};

} // namespace

TEST(DaleBuilders, PerCapitaPairsGroupsByLabel)
{
    Fixture f(50);
    const vb::Variant pc = FnYldPerCapita(f.allCauses, f.pop);
    const vb::VArray &a = pc.array();
    EXPECT_EQ(vb::CStr(a(0, 0, 0, 0, 0, 0)), QStringLiteral("A0-4"));
    EXPECT_DOUBLE_EQ(a(0, 0, 0, 0, 0, 1).toDouble(), 5.0 / 50);   // F0-4
    EXPECT_DOUBLE_EQ(a(0, 0, 0, 0, 0, 2).toDouble(), 10.0 / 100); // M0-4
    EXPECT_DOUBLE_EQ(a(0, 0, 0, 0, 0, 3).toDouble(), 15.0 / 150);
    EXPECT_DOUBLE_EQ(a(0, 0, 0, 0, 1, 2).toDouble(), 40.0 / 400); // M5-w

    // A group without population is unknown (Null), not a failure of the whole array.
    const vb::Variant zero = FnYldPerCapita(Fixture(0).allCauses, Fixture(0).pop);
    EXPECT_TRUE(zero.array()(0, 0, 0, 0, 0, 1).isNull());
    EXPECT_FALSE(zero.array()(0, 0, 0, 0, 0, 2).isNull());
}

// Both bounds of a YLD group hold its value: rows 0, 1 and 4 take 0-4, row 5 and beyond the open group.
TEST(DaleBuilders, RowsTakeTheGroupHoldingTheirAge)
{
    Fixture f(50);
    const vb::Variant pc = FnYldPerCapita(f.allCauses, f.pop);
    vb::VArray lt({{0, 3}, {0, 1}});
    const double ages[] = {0, 1, 4, 5};
    for (int r = 0; r < 4; ++r)
        lt(r, 0) = vb::Variant(ages[r]);
    const vb::Variant rows = FnYldPcByLtAge(pc, 0, 0, 0, QStringLiteral("F"), vb::Variant(lt));
    EXPECT_DOUBLE_EQ(rows.array()(0).toDouble(), 0.1);
    EXPECT_DOUBLE_EQ(rows.array()(2).toDouble(), 0.1);
    EXPECT_DOUBLE_EQ(rows.array()(3).toDouble(), 0.1); // 30 / 300
    EXPECT_TRUE(FnChkYldPerCapita(rows));
    vb::VArray high({{0, 0}});
    high(0) = vb::Variant(1.2);
    EXPECT_FALSE(FnChkYldPerCapita(vb::Variant(high)));
}

// The sum over causes reads a compact result array as it is: the same sums as from ordinary cells, the array still
// compact after.
TEST(DaleBuilders, YldOverAllCausesReadsTypedResultsByValue)
{
    vb::VArray y({{0, 0}, {0, 0}, {0, 0}, {0, 1}, {0, 1}, {0, 3}});
    vb::VArray sequelae({{0, 0}, {0, 1}, {0, 3}});
    sequelae(0, 0, 0) = vb::Variant(QStringLiteral("S1"));
    y(0, 0, 0, 0, 0, 0) = vb::Variant(sequelae);
    const char *labels[] = {"F0-4", "F5-w"};
    for (int c = 0; c < 2; ++c)
        for (int g = 0; g < 2; ++g) {
            y(0, 0, 0, c, g, 1) = vb::Variant(QString::fromLatin1(labels[g]));
            y(0, 0, 0, c, g, 2) = vb::Variant(float(1.5 + c + g));
            y(0, 0, 0, c, g, 3) = c == 1 && g == 1 ? vb::Variant::null() : vb::Variant(float(0.25 * (c + 1)));
        }
    const vb::VArray typed = y.typed(vb::VArray::Width::Four, true);
    ASSERT_TRUE(typed.isTyped());

    const vb::Variant fromTyped = FnYldAllCauses(typed);
    EXPECT_TRUE(typed.isTyped());
    EXPECT_TRUE(typed.cellAt(0).array().isTyped()) << "the sequela table too";
    ASSERT_TRUE(fromTyped.isArray());
    EXPECT_TRUE(fromTyped.array().sameAs(FnYldAllCauses(y).array()));
    const vb::VArray &sums = fromTyped.array();
    EXPECT_EQ(vb::CStr(sums(0, 0, 0, 0, 1, 0)), "F5-w");
    EXPECT_DOUBLE_EQ(sums(0, 0, 0, 0, 1, 1).toDouble(), 2.5 + 3.5);
    EXPECT_DOUBLE_EQ(sums(0, 0, 0, 0, 1, 2).toDouble(), 0.25) << "a Null adds nothing";
}
