/*
 * Checks how lists of age-group labels such as "M0-4" or "M10-w" are cut, compared and matched.
 * FnMapAgeGrps pairs two lists with the same groups, and FnMatchAgeGrps places the groups of a
 * finer list inside those of a coarser one. Both return an array whose element 0 tells whether the
 * lists align and whose element 3 holds the mapping, which the helpers aligned and mappingOf
 * unpack. Lists that do not align still give such an array, with element 3 empty, so a test has to
 * look at the flag before it reads the mapping.
 */
#include "kernel/AgeGroupAlign.h"
#include "KernelTestHelpers.h"
#include <gtest/gtest.h>

using namespace vorn;
using namespace kerneltest;
using vb::Variant;
using vb::VArray;

namespace {

struct MappingRow {
    QString fine, coarse;
    int index;
};

// Call this only on an aligned result: otherwise element 3 is empty and holds no array to walk
// through. The tests assert aligned first for that reason.
std::vector<MappingRow> mappingOf(const Variant &result)
{
    std::vector<MappingRow> rows;
    const VArray &m = result.array().at({3}).array();
    for (int r = 0; r <= m.ubound(1); ++r)
        rows.push_back({m.at({r, 0}).toString(), m.at({r, 1}).toString(), m.at({r, 2}).toInt()});
    return rows;
}

// Needs an array. A call that failed on its input returns an empty value, which the tests tell
// apart with isEmpty or isArray.
bool aligned(const Variant &result)
{
    return result.array().at({0}).toBool();
}

Variant list(const QStringList &labels)
{
    return Variant(textList(labels));
}

} // namespace

TEST(FnDelRowCol, RemovesOneElementOrRow)
{
    // Each cell holds row * 10 + column, so a value tells where it came from. After row 1 is
    // removed, cell (1, 1) must hold 21, the old row 2 moved up. The last argument is 2 for a
    // table and 1 for a plain list.
    VArray t = VArray::make2D(3, 2);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 2; ++c)
            t.at({r, c}) = Variant(r * 10 + c);
    const Variant rows = FnDelRowCol(Variant(t), 1, 2);
    ASSERT_EQ(rows.array().ubound(1), 1);
    EXPECT_EQ(rows.array().at({1, 1}).toInt(), 21);
    // Rows run from 0 to 2, so 3 and -1 lie just outside on either side and give an empty result.
    EXPECT_TRUE(FnDelRowCol(Variant(t), 3, 2).isEmpty());
    EXPECT_TRUE(FnDelRowCol(Variant(t), -1, 2).isEmpty());

    EXPECT_EQ(textsOf(FnDelRowCol(list({"a", "b", "c"}), 0, 1)), QStringList({"b", "c"}));

    // Taking the only row away would leave an array without rows. The result is empty, and the
    // recorder holds the error number 9 directly followed by its text.
    MessageRecorder messages;
    EXPECT_TRUE(FnDelRowCol(Variant(VArray::make2D(1, 2)), 0, 2, &messages).isEmpty());
    EXPECT_EQ(messages.texts, QStringList({"9Subscript out of range"}));
    EXPECT_THROW(FnDelRowCol(Variant(), 0, 1), vb::VbError);
}

TEST(FnMapAgeGrps, PairsEqualListsGroupByGroup)
{
    const QStringList labels{"F0-4", "F5-w", "M0-4", "M5-w"};
    const Variant r = FnMapAgeGrps(list(labels), list(labels));
    ASSERT_TRUE(aligned(r));
    EXPECT_EQ(r.array().at({1}).toInt(), 0);
    EXPECT_EQ(r.array().at({2}).toInt(), 1);
    const auto rows = mappingOf(r);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(rows[size_t(k)].fine, labels[k]);
        EXPECT_EQ(rows[size_t(k)].coarse, labels[k]);
        EXPECT_EQ(rows[size_t(k)].index, k);
    }
    // Pairing follows the bounds, not the positions.
    const auto swapped = mappingOf(FnMapAgeGrps(list({"M0-9", "M10-w"}), list({"M10-w", "M0-9"})));
    EXPECT_EQ(swapped[0].coarse, QStringLiteral("M10-w"));
    EXPECT_EQ(swapped[0].index, 1);
}

TEST(FnMapAgeGrps, ListsThatDoNotPairAreReportedAsNotAligned)
{
    struct Case {
        QStringList first, second;
    } cases[] = {
        {{"M0-4", "M5-w"}, {"M0-4", "M5-9", "M10-w"}}, // lengths differ
        {{"M0-4", "M5-w"}, {"M0-9", "M10-w"}},
        // The second group's bounds match no group: the list must not pass as aligned with a row unmapped.
        {{"M0-4", "M5-w"}, {"M0-4", "M5-9"}},
        {{"F0-4", "F5-14", "M0-4", "M5-14"}, {"F0-4", "F5-w", "M0-4", "M5-14"}},
    };
    for (const Case &c : cases) {
        const Variant r = FnMapAgeGrps(list(c.first), list(c.second));
        ASSERT_TRUE(r.isArray());
        EXPECT_FALSE(aligned(r)) << c.first.join(',').toStdString() << " / " << c.second.join(',').toStdString();
        // No partial mapping is handed out: a caller cannot pick up the groups that did pair.
        EXPECT_TRUE(r.array().at({3}).isEmpty());
    }
    // An argument that is no list is an error and not a mismatch: the whole result is empty and a
    // message is recorded, where lists that merely differ return an array and the flag false.
    MessageRecorder messages;
    EXPECT_TRUE(FnMapAgeGrps(Variant(), list({"M0-w"}), &messages).isEmpty());
    EXPECT_EQ(messages.texts, QStringList({"13Type mismatch"}));
}

TEST(FnMatchAgeGrps, MapsFineGroupsIntoTheCoarseGroupsThatHoldThem)
{
    const QStringList coarse{"F0-14", "F15-w", "M0-14", "M15-w"};
    const QStringList fine{"F0-4", "F5-14", "F15-w", "M0-4", "M5-14", "M15-w"};
    // The last figure is the position of the coarse group in its own list. M5-14 lies within
    // M0-14, which stands at position 2, so both M0-4 and M5-14 carry 2.
    const std::vector<MappingRow> expected{{"F0-4", "F0-14", 0}, {"F5-14", "F0-14", 0}, {"F15-w", "F15-w", 1},
                                           {"M0-4", "M0-14", 2}, {"M5-14", "M0-14", 2}, {"M15-w", "M15-w", 3}};
    // The function works out by itself which list is the coarser, so the mapping must be the same
    // in either order. Only elements 1 and 2 change: they give the argument position, 0 or 1, of
    // the coarse and the fine list.
    for (bool coarseFirst : {true, false}) {
        const Variant r = coarseFirst ? FnMatchAgeGrps(list(coarse), list(fine))
                                      : FnMatchAgeGrps(list(fine), list(coarse));
        ASSERT_TRUE(aligned(r));
        EXPECT_EQ(r.array().at({1}).toInt(), coarseFirst ? 0 : 1);
        EXPECT_EQ(r.array().at({2}).toInt(), coarseFirst ? 1 : 0);
        const auto rows = mappingOf(r);
        ASSERT_EQ(rows.size(), expected.size());
        for (size_t k = 0; k < rows.size(); ++k) {
            EXPECT_EQ(rows[k].fine, expected[k].fine);
            EXPECT_EQ(rows[k].coarse, expected[k].coarse);
            EXPECT_EQ(rows[k].index, expected[k].index);
        }
    }
}

TEST(FnMatchAgeGrps, SchemesThatDoNotNestAreReportedAsNotAligned)
{
    struct Case {
        QStringList coarse, fine;
    } cases[] = {
        {{"M0-9", "M10-w"}, {"M0-4", "M5-14", "M15-w"}}, // 5-14 crosses the coarse bound 10
        {{"M0-4", "M0-9"}, {"M0-1", "M2-4", "M5-9"}},    // one list holds M0-4 and M0-9
        {{"M0-9", "M10-w"}, {"M0-4", "M5-9", "M10-19"}}, // the open group is never closed
        // Every fine group left over starts where the coarse one does but reaches beyond it: not aligned,
        // although the last pairing before succeeded.
        {{"M0-4", "M5-9"}, {"M0-4", "F5-19", "M5-14"}},
    };
    for (const Case &c : cases) {
        const Variant r = FnMatchAgeGrps(list(c.coarse), list(c.fine));
        ASSERT_TRUE(r.isArray());
        EXPECT_FALSE(aligned(r)) << c.coarse.join(',').toStdString() << " / " << c.fine.join(',').toStdString();
        EXPECT_TRUE(r.array().at({3}).isEmpty());
    }
    // Equal lists have no finer and coarser side and do not align here; pairing them is the work
    // of FnMapAgeGrps.
    EXPECT_FALSE(aligned(FnMatchAgeGrps(list({"M0-w"}), list({"M0-w"}))));
}

TEST(FnGetAsgLbls, TakesTheLabelsOfTheFirstFilledCell)
{
    // The fifth dimension runs over the age groups and index 1 of the sixth holds the label. Three
    // groups fit, so three labels are expected.
    VArray a({vb::Dim{0, 1}, vb::Dim{0, 1}, vb::Dim{0, 0}, vb::Dim{0, 1}, vb::Dim{0, 2}, vb::Dim{0, 3}});
    const QStringList labels{"F0-4", "F5-w", "M0-4"};
    for (int m = 0; m < 3; ++m)
        a.at({1, 0, 0, 1, m, 1}) = Variant(labels[m]); // year 1, BPU 0, cause 1: the first filled
    // This cell has a lower fourth index than the filled one above but a higher second index. It
    // must lose, which shows that the second dimension is searched ahead of the fourth.
    a.at({1, 1, 0, 0, 0, 1}) = Variant("later");
    EXPECT_EQ(textsOf(FnGetAsgLbls(a)), labels);

    // With no cell filled there is still one entry per age group, here two, each reading
    // "<Empty>".
    VArray empty({vb::Dim{0, 0}, vb::Dim{0, 0}, vb::Dim{0, 0}, vb::Dim{0, 0}, vb::Dim{0, 1}, vb::Dim{0, 3}});
    EXPECT_EQ(textsOf(FnGetAsgLbls(empty)), QStringList({"<Empty>", "<Empty>"}));
    EXPECT_THROW(FnGetAsgLbls(VArray::make2D(2, 2)), vb::VbError);
}
