/*
 * Runs the burden kernel on small studies built in memory and pins the YLD, YLL and DALY arrays,
 * their labels, the input check table, and the errors, messages and progress calls. Many cases
 * start from smallStudy, change an input, call BdnKernal or ChkKernelInputs, and read cells back
 * by six zero-based indexes: year, BPU, DAP set, cause, age group, measure. The overflow test uses
 * beyondPrecision instead, which sizes its inputs with the kernel's own formulas so that chosen
 * sums pass the limits of single or double precision. The label, dimension and null-counting tests
 * call their functions directly on arrays they make.
 */
#include "kernel/BurdenFormulas.h"
#include "kernel/BurdenKernel.h"
#include "kernel/YldBuilder.h"
#include "KernelTestHelpers.h"
#include "platform/value/CellIndex.h"
#include <gtest/gtest.h>
#include <cmath>
#include <cstdlib>

using namespace vorn;
using namespace kerneltest;
using vb::Variant;
using vb::VArray;

namespace {

using vorntest::kCauses;
using vorntest::kYld;
using vorntest::kYll;

// Logs all four kinds of call into one list, each with its own prefix, so a test can compare the
// exact interleaving of text, bar and repaint and not just how often each occurred.
struct ProgressRecorder : ui::Progress {
    QStringList calls;
    void setText(const QString &t) override { calls << QStringLiteral("stage ") + t; }
    void setMaximum(int m) override { calls << QStringLiteral("max %1").arg(m); }
    void setValue(int v) override { calls << QStringLiteral("bar %1").arg(v); }
    void repaintText() override { calls << QStringLiteral("repaint"); }
};

// The small study with two DAP sets.
KernelInputs smallStudy()
{
    KernelInputs in = vorntest::smallKernelInputs();
    // The columns are the set's label, r, K, beta and C, as beyondPrecision fills them. The labels
    // 1 and 4 are not consecutive, so a label made from the row number would show up in the tests.
    in.MtxDAP = dapMatrix({{"1", "0.03", "1", "0.04", "0.1658"}, {"4", "0", "0.5", "0.04", "0.1658"}});
    return in;
}

VArray withRank(int rank)
{
    // Each dimension holds a single cell, 0 to 0, so an array from here differs from a real input
    // by its rank without costing memory, even with seven dimensions.
    std::vector<vb::Dim> dims(size_t(rank), vb::Dim{0, 0});
    return VArray(dims);
}

// Turns the outcome of the check into a number, 0 meaning that nothing was thrown. The table is
// the caller's own, so it can be examined after a failure too; source receives the error's source
// and description joined by a bar, and is left untouched on success.
int checkError(const KernelInputs &in, VArray &table, QString *source = nullptr)
{
    try {
        ChkKernelInputs(in, table);
    } catch (const vb::VbError &e) {
        if (source)
            *source = e.source() + QLatin1Char('|') + e.description();
        return e.number();
    }
    return 0;
}

} // namespace

TEST(BdnKernal, FillsTheResultArraysAndLabelsAndReportsItsStages)
{
    const KernelInputs in = smallStudy();
    ResultArrays r;
    VArray check;
    ProgressRecorder progress;
    ErrorRecorder errors;
    BdnKernal(in, r, check, KernelContext{&errors, nullptr, &progress, 1});

    // The comparison is exact: the bar stands at 6 before the first stage and at 9 before the
    // last, no step follows the labels, and a setMaximum call would appear as an extra entry.
    EXPECT_EQ(progress.calls, QStringList({"bar 6", "stage Computing YLDs...", "repaint", "bar 7",
                                           "stage Computing YLLs...", "repaint", "bar 8", "stage Computing DALYs...",
                                           "repaint", "bar 9", "stage Building Labels...", "repaint"}));
    EXPECT_TRUE(errors.errors.empty());
    ASSERT_EQ(r.ArrYld.rank(), 6);
    ASSERT_EQ(r.ArrYll.rank(), 6);
    ASSERT_EQ(r.ArrDaly.rank(), 6);
    // Upper bounds, so one more than each is the count: 1 year, 2 BPUs, 2 DAP sets, 3 causes. YLD
    // has 6 groups and 4 measures, YLL 4 groups and 3 measures; the DALY takes its 4 groups from
    // YLL and its 4 measures from YLD.
    const int yldBounds[] = {0, 1, 1, 2, 5, 3}, yllBounds[] = {0, 1, 1, 2, 3, 2}, dalyBounds[] = {0, 1, 1, 2, 3, 3};
    for (int d = 0; d < 6; ++d) {
        // The bound functions number dimensions from 1, while the local tables are indexed from 0.
        EXPECT_EQ(r.ArrYld.ubound(d + 1), yldBounds[d]);
        EXPECT_EQ(r.ArrYll.ubound(d + 1), yllBounds[d]);
        EXPECT_EQ(r.ArrDaly.ubound(d + 1), dalyBounds[d]);
    }
    // The DALY array is laid on the coarser YLL groups: F0-14 takes F0-4 and F05-14.
    for (int k = 0; k < 2; ++k) {
        // Measure 2 is the first figure of each table: YLL, IYLD and IDALY. For DAP set k the
        // IDALY of group 0 must therefore be the YLL of group 0 plus the IYLD of groups 0 and 1.
        const double expected = r.ArrYll.at({0, 1, k, 2, 0, 2}).toDouble() + r.ArrYld.at({0, 1, k, 2, 0, 2}).toDouble()
                                + r.ArrYld.at({0, 1, k, 2, 1, 2}).toDouble();
        EXPECT_NEAR(r.ArrDaly.at({0, 1, k, 2, 0, 2}).toDouble(), expected, 1e-9 * expected);
        // Measure 0 of a cause with sequelae holds a nested table instead of a plain value, and
        // the DALY must carry one as well.
        EXPECT_TRUE(r.ArrDaly.at({0, 1, k, 1, 0, 0}).isArray());
    }

    // A label structure has one entry per array dimension, in the same order, so entry 0 lists the
    // years and entry 5 the measures.
    EXPECT_EQ(textsOf(r.VctrYldLbls.at({0})), QStringList({"2020"}));
    EXPECT_EQ(textsOf(r.VctrYldLbls.at({1})), QStringList({"B01", "B02"}));
    for (const VArray *labels : {&r.VctrYldLbls, &r.VctrYllLbls, &r.VctrDalyLbls}) {
        EXPECT_EQ(textsOf(labels->at({2})), QStringList({"1", "4"}));
        EXPECT_EQ(textsOf(labels->at({3})), kCauses);
    }
    EXPECT_EQ(textsOf(r.VctrYldLbls.at({4})), kYld);
    EXPECT_EQ(textsOf(r.VctrYllLbls.at({4})), kYll);
    EXPECT_EQ(textsOf(r.VctrDalyLbls.at({4})), kYll); // taken from the DALY cells themselves
    EXPECT_EQ(textsOf(r.VctrYldLbls.at({5})), QStringList({"Sqla", "ASG", "IYLD", "PYLD"}));
    EXPECT_EQ(textsOf(r.VctrYllLbls.at({5})), QStringList({"Sqla", "ASG", "YLL"}));
    EXPECT_EQ(textsOf(r.VctrDalyLbls.at({5})), QStringList({"Sqla", "ASG", "IDALY", "PDALY"}));

    // Outside the two computation modes the label and bar are left alone; the results are the same.
    ResultArrays again;
    ProgressRecorder quiet;
    // The last context value is the mode, 0 here against 1 above. Only the repaints remain, and
    // the error recorder may be left out.
    BdnKernal(in, again, check, KernelContext{nullptr, nullptr, &quiet, 0});
    EXPECT_EQ(quiet.calls, QStringList({"repaint", "repaint", "repaint", "repaint"}));
    EXPECT_TRUE(again.ArrDaly.sameAs(r.ArrDaly));
    EXPECT_TRUE(again.VctrDalyLbls.sameAs(r.VctrDalyLbls));
}

TEST(BdnKernal, ReadsTheTypedArraysByValueOnlyAndLeavesThemTyped)
{
    // Every stage runs where a read by reference of a typed array is an error.
    struct Probe : ui::Progress {
        QStringList stages;
        void setMaximum(int) override {}
        void setValue(int) override {}
        void setText(const QString &t) override
        {
            // The flag is sampled inside the callback because the kernel calls it in the middle of
            // its run; read after BdnKernal returns, it would already be off again.
            stages << t + (vb::ValueReadsOnly::active() ? QStringLiteral(" by value") : QString());
        }
    } probe;
    ResultArrays r;
    VArray check;
    BdnKernal(smallStudy(), r, check, KernelContext{nullptr, nullptr, &probe, 1});
    EXPECT_EQ(probe.stages, QStringList({"Computing YLDs... by value", "Computing YLLs... by value",
                                         "Computing DALYs... by value", "Building Labels... by value"}));
    // The restriction must end with the run, or later reads by reference in the same process would
    // fail.
    EXPECT_FALSE(vb::ValueReadsOnly::active());
    EXPECT_TRUE(r.ArrYld.isTyped());
    EXPECT_TRUE(r.ArrYll.isTyped());
    EXPECT_TRUE(r.ArrDaly.isTyped());
    // The sequela tables the DALY merged in place are typed again.
    EXPECT_TRUE(r.ArrYld.value(0, 1, 1, 1, 0, 0).array().isTyped());
    EXPECT_TRUE(r.ArrDaly.value(0, 1, 1, 1, 0, 0).array().isTyped());
}

TEST(ChkKernelInputs, ShapesOfTheNineInputs)
{
    struct Case {
        const char *what;
        std::function<void(KernelInputs &)> change;
        bool fails;
    } cases[] = {
        {"valid", [](KernelInputs &) {}, false},
        {"IOrP b", [](KernelInputs &in) { in.IOrP = "b"; }, false},
        {"IOrP p", [](KernelInputs &in) { in.IOrP = "p"; }, false},
        {"IOrP I", [](KernelInputs &in) { in.IOrP = "I"; }, false},
        {"IOrP empty", [](KernelInputs &in) { in.IOrP = ""; }, true},
        {"IOrP X", [](KernelInputs &in) { in.IOrP = "X"; }, true},
        {"IOrP BP", [](KernelInputs &in) { in.IOrP = "BP"; }, true},
        {"MtxLTS 1-D", [](KernelInputs &in) { in.MtxLTS = withRank(1); }, true},
        {"MtxLTS 3-D", [](KernelInputs &in) { in.MtxLTS = withRank(3); }, true},
        {"ArrADWIP 7-D", [](KernelInputs &in) { in.ArrADWIP = withRank(7); }, true},
        {"ArrAGD 7-D", [](KernelInputs &in) { in.ArrAGD = withRank(7); }, true},
        {"ArrDBC 7-D", [](KernelInputs &in) { in.ArrDBC = withRank(7); }, true},
        {"MtxDAP 7-D", [](KernelInputs &in) { in.MtxDAP = withRank(7); }, true},
        {"MtxDAP 1-D", [](KernelInputs &in) { in.MtxDAP = withRank(1); }, false},
        {"ArrAGD empty", [](KernelInputs &in) { in.ArrAGD = VArray(); }, true},
        {"VctrYrLst 2-D", [](KernelInputs &in) { in.VctrYrLst = VArray::make2D(1, 1); }, true},
        {"VctrBPULst empty", [](KernelInputs &in) { in.VctrBPULst = VArray(); }, true},
        {"one cause", [](KernelInputs &in) { in.MtxCobCd = VArray::make2D(1, 2); }, false},
    };
    for (const Case &c : cases) {
        KernelInputs in = smallStudy();
        c.change(in);
        VArray table;
        QString source;
        const int number = checkError(in, table, &source);
        EXPECT_EQ(number, c.fails ? kKernelCheckError : 0) << c.what;
        // A bad IOrP shares its error number with a bad shape but has its own source and
        // description; the ArrAGD failure in the next test comes with an empty source.
        if (QString::fromLatin1(c.what).startsWith(QStringLiteral("IOrP")) && c.fails) {
            EXPECT_EQ(source, QStringLiteral("BdnKernal|an error")) << c.what;
        }
        // The table has its full size, a heading row plus nine inputs by six columns, whether or
        // not the check threw.
        ASSERT_EQ(table.ubound(1), 9);
        ASSERT_EQ(table.ubound(2), 5);
    }
    // The loop compares only with the constant, so the number itself is pinned here.
    EXPECT_EQ(kKernelCheckError, -2147221484);
}

TEST(ChkKernelInputs, TheTableShowsEveryRowAndTheErrorTheFirstBadOne)
{
    KernelInputs in = smallStudy();
    // ArrAGD is row 2 of the table and IOrP row 5. With both bad, the error must be that of row 2,
    // yet row 5 must still be filled in.
    in.ArrAGD = VArray();
    in.IOrP = "X";
    VArray t;
    QString source;
    EXPECT_EQ(checkError(in, t, &source), kKernelCheckError);
    EXPECT_EQ(source, QStringLiteral("|Application-defined or object-defined error")) << "row 2 fails before row 5";
    // Copies the heading row into a one-dimensional array, so that textsOf can read it as a list.
    EXPECT_EQ(textsOf(Variant([&] {
                  VArray row = VArray::make1D(6);
                  for (int c = 0; c < 6; ++c)
                      row.at({c}) = t.at({0, c});
                  return row;
              }())),
              QStringList({"Parameter", "Parameter Address", "IsArray", "Dimensions", "DNLblMatch", "Remarks"}));
    EXPECT_EQ(t.at({2, 0}).toString(), QStringLiteral("ArrAGD"));
    EXPECT_TRUE(t.at({2, 2}).sameAs(Variant(false)));
    EXPECT_TRUE(t.at({2, 3}).sameAs(Variant(int16_t(0))));
    EXPECT_TRUE(t.at({2, 4}).sameAs(Variant(false)));
    EXPECT_EQ(t.at({5, 1}).toString(), QStringLiteral("X"));
    EXPECT_TRUE(t.at({4, 3}).sameAs(Variant(int16_t(2))));
    EXPECT_TRUE(t.at({4, 4}).sameAs(Variant(false))); // informational only
    EXPECT_TRUE(t.at({1, 4}).sameAs(Variant(true)));
    EXPECT_EQ(textsOf(t.at({9, 1})), kCauses); // the cause codes, not MtxCobCd
    // The Remarks column stays empty even in the rows that failed.
    for (int r = 1; r <= 9; ++r)
        EXPECT_TRUE(t.at({r, 5}).isEmpty());

    in = smallStudy();
    // A one-dimensional MtxCobCd also stops the check, but with an error number other than the
    // check's own.
    in.MtxCobCd = withRank(1);
    const int number = checkError(in, t);
    EXPECT_NE(number, kKernelCheckError);
    EXPECT_NE(number, 0);
}

TEST(BdnKernal, ResultShapesAreTheBoundsTheKernelMakes)
{
    // The run makes the result arrays' memory ready by these shapes: a shape that drifted from what the kernel
    // makes would leave the kernel paying for fresh memory again.
    for (const bool coarserYll : {true, false}) {
        KernelInputs in = smallStudy();
        if (!coarserYll) {
            // One YLL group per YLD group: the DALY keeps the YLD groups.
            in.ArrAsgYll = textList(kYld);
            // The arguments of sixD are upper bounds: two BPUs and six groups in both arrays, with
            // three causes in ArrDBC. The ages and death counts are the same everywhere because
            // only the bounds of the results are compared.
            in.ArrAGD = sixD(0, 1, 0, 0, 5, 1);
            in.ArrDBC = sixD(0, 1, 0, 2, 5, 2);
            for (int b = 0; b < 2; ++b)
                for (int m = 0; m < 6; ++m) {
                    in.ArrAGD.at({0, b, 0, 0, m, 0}) = Variant(kYld[m]);
                    in.ArrAGD.at({0, b, 0, 0, m, 1}) = Variant(40.0);
                    for (int c = 0; c < 3; ++c) {
                        in.ArrDBC.at({0, b, 0, c, m, 1}) = Variant(kYld[m]);
                        in.ArrDBC.at({0, b, 0, c, m, 2}) = Variant(2.0);
                    }
                }
        }
        ResultArrays r;
        VArray check;
        BdnKernal(in, r, check, KernelContext{});
        // These are counts, not upper bounds: one year, two each of BPUs and DAP sets, three
        // causes, six YLD groups, and four or six YLL groups. The shapes come back in the order
        // YLD, YLL, DALY, which the list below must follow.
        const auto shapes = resultShapes(1, 2, 2, 3, 6, coarserYll ? 4 : 6);
        ASSERT_EQ(shapes.size(), 3u);
        const VArray *made[] = {&r.ArrYld, &r.ArrYll, &r.ArrDaly};
        for (size_t i = 0; i < 3; ++i) {
            ASSERT_EQ(made[i]->rank(), 6) << coarserYll << i;
            for (int d = 0; d < 6; ++d) {
                EXPECT_EQ(made[i]->lbound(d + 1), shapes[i][size_t(d)].lower) << coarserYll << i << d;
                EXPECT_EQ(made[i]->ubound(d + 1), shapes[i][size_t(d)].upper) << coarserYll << i << d;
            }
        }
    }
}

TEST(BdnKernal, NoEarlierResultsSurviveAFailedComputation)
{
    const KernelInputs good = smallStudy();
    ResultArrays r;
    VArray check;
    BdnKernal(good, r, check, KernelContext{});
    ASSERT_TRUE(r.ArrDaly.isAllocated());
    const VArray earlierDaly = r.ArrDaly;

    // A failed input check changes nothing.
    KernelInputs badShape = good;
    badShape.MtxLTS = withRank(1);
    EXPECT_THROW(BdnKernal(badShape, r, check, KernelContext{}), vb::VbError);
    EXPECT_TRUE(r.ArrDaly.sameAs(earlierDaly));

    // Age schemes that cannot be aligned: the DALY and label stages fail. Nothing of the earlier run may be left
    // to be stored as this run's results.
    KernelInputs unaligned = good;
    for (int b = 0; b < 2; ++b)
        for (int m = 0; m < 4; ++m)
            for (int c = 0; c < 3; ++c)
                unaligned.ArrDBC.at({0, b, 0, c, m, 1}) = Variant(QStringList({"F0-2", "F3-w", "M0-2", "M3-w"})[m]);
    // F0-2 ends inside the YLD group F0-4 and F3-w begins there, so neither scheme can be built
    // from whole groups of the other.
    MessageRecorder messages;
    EXPECT_THROW(BdnKernal(unaligned, r, check, KernelContext{nullptr, &messages, nullptr, 1}), vb::VbError);
    // The YLD and YLL stages come before the DALY stage, yet their arrays must be released too;
    // otherwise a caller could take a partial run for a finished one.
    EXPECT_FALSE(r.ArrYld.isAllocated());
    EXPECT_FALSE(r.ArrYll.isAllocated());
    EXPECT_FALSE(r.ArrDaly.isAllocated());

    // A DAP set the YLD builder cannot read: its message, and again no arrays.
    BdnKernal(good, r, check, KernelContext{});
    KernelInputs badDap = good;
    // Row 1, column 1 is the r of the second DAP set. Text that is not a number gives Visual
    // Basic's error 13, and the message joins number and description without a space.
    badDap.MtxDAP.at({1, 1}) = Variant("three percent");
    // Drops the messages of the unaligned run, so that entry 0 below belongs to this one.
    messages.texts.clear();
    EXPECT_THROW(BdnKernal(badDap, r, check, KernelContext{nullptr, &messages, nullptr, 1}), vb::VbError);
    EXPECT_EQ(messages.texts.value(0), QStringLiteral("13Type mismatch"));
    EXPECT_FALSE(r.ArrYld.isAllocated());
    EXPECT_FALSE(r.ArrDaly.isAllocated());
}

TEST(BuildLabels, LayoutOfALargerStudyAndAFailureMidway)
{
    // One year, two BPUs, two DAP sets, ten causes and 34 YLD groups.
    QStringList groups;
    // The sexes alternate: i = 0 gives F0-4 and M0-4, i = 16 gives F80-84 and M80-84, which makes
    // 34 groups.
    for (int i = 0; i < 17; ++i) {
        groups << QStringLiteral("F%1-%2").arg(i * 5).arg(i * 5 + 4);
        groups << QStringLiteral("M%1-%2").arg(i * 5).arg(i * 5 + 4);
    }
    VArray adwip = sixD(0, 1, 0, 9, 33, 7);
    for (int b = 0; b < 2; ++b)
        for (int c = 0; c < 10; ++c)
            for (int m = 0; m < 34; ++m)
                adwip.at({0, b, 0, c, m, 1}) = Variant(groups[m]);
    ResultArrays r;
    r.ArrYld = FnBuildYld(adwip, dapMatrix({{"0", "0", "0", "", ""}, {"3", "0.03", "0", "", ""}}), "B");
    // The third bound is 1 because of the two DAP rows; the input array has only one position
    // there. The eight input fields become four measures.
    const int bounds[] = {0, 1, 1, 9, 33, 3};
    for (int d = 0; d < 6; ++d)
        EXPECT_EQ(r.ArrYld.ubound(d + 1), bounds[d]);

    LabelSources s;
    s.VctrYrLst = textList({"2020"});
    s.VctrBPULst = textList({"B01", "B02"});
    s.MtxCobCd = VArray::make2D(10, 2);
    s.ArrAsgYld = textList(groups);
    // More DAP rows than the array has DAP sets: the YLD structure fails midway, the others keep what they had.
    s.MtxDAP = dapMatrix({{"0", "0", "0", "", ""}, {"1", "0", "0", "", ""}, {"2", "0", "0", "", ""}});
    // A marker that shows whether the YLL labels were touched: it must survive a failure in the
    // YLD labels, which are made first.
    r.VctrYllLbls = textList({"kept"});
    EXPECT_THROW(BuildLabels(r, s), vb::VbError);
    EXPECT_EQ(textsOf(Variant(r.VctrYllLbls)), QStringList({"kept"}));

    s.MtxDAP = dapMatrix({{"0", "0", "0", "", ""}, {"3", "0.03", "0", "", ""}});
    MessageRecorder messages;
    EXPECT_THROW(BuildLabels(r, s, &messages), vb::VbError); // ArrYll holds no array
    EXPECT_EQ(messages.texts, QStringList({"The labels of the results could not be made: a result table (YLD, YLL or "
                                           "DALY) holds no figures, so the computation did not complete. Compute the "
                                           "burden again."}));
    // This time the YLD labels are complete before the missing ArrYll stops the work. The marker
    // must be gone, so that old YLL labels cannot be read as belonging to the new results.
    EXPECT_EQ(r.VctrYldLbls.at({4}).array().ubound(1), 33);
    EXPECT_EQ(textsOf(r.VctrYldLbls.at({2})), QStringList({"0", "3"}));
    EXPECT_FALSE(r.VctrYllLbls.isAllocated());
}

TEST(FnNoOfDims, CountsDimensionsOfWhatAValueHolds)
{
    EXPECT_EQ(FnNoOfDims(Variant(VArray::make1D(3))), 1);
    EXPECT_EQ(FnNoOfDims(Variant(sixD(0, 0, 0, 0, 0, 0))), 6);
    for (const Variant &v : {Variant(), Variant::null(), Variant(5), Variant("text")})
        EXPECT_EQ(FnNoOfDims(v), 0);
    // The shell has one entry per dimension, each an empty list with that dimension's upper bound:
    // entry 3 runs from 0 to 2, like the three causes.
    const Variant shell = FnLblShell(sixD(0, 1, 0, 2, 3, 3));
    ASSERT_EQ(shell.array().ubound(1), 5);
    EXPECT_EQ(shell.array().at({3}).array().ubound(1), 2);
    EXPECT_TRUE(shell.array().at({3}).array().at({2}).isEmpty());
}

namespace {

// A study of one BPU and three causes where a result goes beyond the precision of its cell: cause A01 has deaths
// whose YLL exceeds double precision in one YLL group; cause A02 two sequelae whose single-precision YLD sums
// exceed single precision; cause A03 YLLs each within double precision whose DALY sum is not. With finerYll the
// YLL groups F0-4 and F5-14 go into the YLD group F0-14 (the DALY on the YLD groups, summed cause by cause);
// otherwise the YLD groups go into the YLL group (the DALY on the YLL group, the sequelae summed row by row).
KernelInputs beyondPrecision(const char *r, const char *K, bool finerYll)
{
    const QStringList fine{"F0-4", "F5-14"}, coarse{"F0-14"};
    const QStringList yldGroups = finerYll ? coarse : fine, yllGroups = finerYll ? fine : coarse;
    KernelInputs in;
    in.VctrYrLst = VArray::make1D(1);
    in.VctrYrLst.at({0}) = Variant(int16_t(2020));
    in.VctrBPULst = textList({"B1"});
    in.MtxCobCd = VArray::make2D(3, 2);
    for (int c = 0; c < 3; ++c)
        in.MtxCobCd.at({c, 0}) = Variant(QStringList({"A01", "A02", "A03"})[c]);
    in.MtxCobCd.at({1, 1}) = Variant(textList({"S1", "S2"}));
    in.ArrAsgYld = textList(yldGroups);
    in.ArrAsgYll = textList(yllGroups);
    in.MtxDAP = dapMatrix({{"7", r, K, "0.04", "0.1658"}});
    in.MtxLTS = lifeTable(100);
    // The formulas below get the same r, K, beta and C as the DAP row, so dividing a target by
    // their result for one case or death gives the count that reaches this target in the kernel.
    const float rv = float(std::atof(r)), Kv = float(std::atof(K));
    const Variant beta(QStringLiteral("0.04")), C(QStringLiteral("0.1658"));

    const int nd = int(yldGroups.size()) - 1;
    in.ArrADWIP = sixD(0, 0, 0, 2, nd, 7);
    VArray x({vb::Dim{0, 1}, vb::Dim{0, nd}, vb::Dim{0, 7}});
    for (int m = 0; m <= nd; ++m) {
        const QByteArray label = yldGroups[m].toLatin1();
        // Keeps the onset inside its group: 3 for F0-4, 9 for F5-14 and 10 for F0-14.
        const float onset = finerYll ? 10 : float(3 + 6 * m);
        for (int c : {0, 2})
            setEpi(in.ArrADWIP, 0, 0, c, m, epi(label.constData(), onset, 4, 0.2, 100, onset + 1, 40));
        // Cases making each sequela's YLD 1.75e38: two of them are beyond single precision.
        const double perCase = FnlYLD(onset, 4, 1, rv, Kv, beta, C, 1, nullptr);
        const double perPrevalent = FnPYLD(onset + 1, 1, Kv, beta, C, 1, nullptr);
        for (int s = 0; s < 2; ++s) {
            x.at({s, 0, 0}) = Variant(s == 0 ? "S1" : "S2");
            // Single precision ends near 3.4e38. One sequela at 1.75e38 fits, while two add up to
            // 3.5e38 and do not.
            setEpi(x, s, m, epi(label.constData(), onset, 4, 1, 1.75e38 / perCase, onset + 1, 1.75e38 / perPrevalent));
        }
    }
    // The nested table covers all the YLD groups of A02 at once, so it is stored only in the cell
    // of group 0.
    in.ArrADWIP.at({0, 0, 0, 1, 0, 0}) = Variant(x);

    const int nl = int(yllGroups.size()) - 1;
    in.ArrAGD = sixD(0, 0, 0, 0, nl, 1);
    in.ArrDBC = sixD(0, 0, 0, 2, nl, 2);
    for (int m = 0; m <= nl; ++m) {
        // Gives 2.5 for F0-4 and 10 for F5-14, or 7 for the single group F0-14.
        const float age = finerYll ? float(2.5 + 7.5 * m) : 7;
        in.ArrAGD.at({0, 0, 0, 0, m, 0}) = Variant(yllGroups[m]);
        in.ArrAGD.at({0, 0, 0, 0, m, 1}) = Variant(double(age));
        const double perDeath = FnYLLF(age, FnGetLE(in.MtxLTS, age, "F"), rv, Kv, beta, C, nullptr);
        for (int c = 0; c < 3; ++c) {
            in.ArrDBC.at({0, 0, 0, c, m, 0}) = Variant::null();
            in.ArrDBC.at({0, 0, 0, c, m, 1}) = Variant(yllGroups[m]);
            // Double precision ends near 1.8e308. A01 overflows in its first group because 1e308
            // deaths are multiplied by the years lost per death. With finer groups each YLL of A03
            // is 0.95e308 and fits, but the two sum to 1.9e308; otherwise A03 has 10 deaths and
            // stays ordinary.
            const double deaths = c == 0 && m == 0 ? 1e308 : c == 2 && finerYll ? 0.95e308 / perDeath : 10.0;
            in.ArrDBC.at({0, 0, 0, c, m, 2}) = Variant(deaths);
        }
    }
    return in;
}

bool finiteNumber(const Variant &v)
{
    // The type is tested first, so a Null or a nested array is answered with false and not
    // converted.
    return (v.type() == vb::VarType::Single || v.type() == vb::VarType::Double) && std::isfinite(v.toDouble());
}

} // namespace

// Every branch of the formulas (no discounting nor age weighting, each alone, both): a result beyond the
// precision of its cell, in the YLL, the YLD or the DALY, has no value and is named; the cells beside it keep
// theirs.
TEST(BdnKernal, AResultBeyondItsPrecisionHasNoValueAndIsNamedOnEveryBranch)
{
    const char *branches[][2] = {{"0", "0"}, {"0", "1"}, {"0.03", "0"}, {"0.03", "1"}};
    const QString place = QStringLiteral(" (BPU B1, year 2020, cause %1, DAP set 7) has no value");
    for (const auto &branch : branches)
        for (const bool finerYll : {true, false}) {
            const std::string what = std::string("r=") + branch[0] + " K=" + branch[1] + (finerYll ? " finer YLL" : "");
            const KernelInputs in = beyondPrecision(branch[0], branch[1], finerYll);
            ResultArrays r;
            VArray check;
            ErrorRecorder errors;
            BdnKernal(in, r, check, KernelContext{&errors, nullptr, nullptr, 1});
            ASSERT_EQ(r.ArrDaly.rank(), 6) << what;
            QStringList named;
            // Only errors whose source starts with FnBuild are compared; anything else recorded is
            // passed over.
            for (const RecordedError &e : errors.errors)
                if (e.source.startsWith("FnBuild")) {
                    EXPECT_EQ(e.number, vb::err::Overflow) << what;
                    named << e.description;
                }

            EXPECT_TRUE(r.ArrYll.at({0, 0, 0, 0, 0, 2}).isNull()) << what;
            EXPECT_TRUE(finiteNumber(r.ArrYll.at({0, 0, 0, 1, 0, 2}))) << what;
            for (int m = 0; m <= r.ArrYld.ubound(5); ++m)
                for (int f = 2; f <= 3; ++f) {
                    EXPECT_TRUE(r.ArrYld.at({0, 0, 0, 1, m, f}).isNull()) << what << m << f;
                    EXPECT_TRUE(finiteNumber(r.ArrYld.at({0, 0, 0, 0, m, f}))) << what << m << f;
                }
            if (finerYll) {
                // A DALY lacking its YLL (cause A01) or its YLD (A02) has no value either.
                for (int c = 0; c <= 2; ++c)
                    for (int f = 2; f <= 3; ++f)
                        EXPECT_TRUE(r.ArrDaly.at({0, 0, 0, c, 0, f}).isNull()) << what << c << f;
                // The messages follow the stages: YLD, YLL, DALY. The missing DALYs of A01 and A02
                // are not named a second time, since their cause was reported earlier; only A03
                // overflows in the DALY itself.
                EXPECT_EQ(named,
                          QStringList({"Overflow: the IYLD of group F0-14, the sum of its sequelae" + place.arg("A02"),
                                       "Overflow: the PYLD of group F0-14, the sum of its sequelae" + place.arg("A02"),
                                       "Overflow: the YLL of group F0-4" + place.arg("A01"),
                                       "Overflow: the IDALY of group F0-14" + place.arg("A03"),
                                       "Overflow: the PDALY of group F0-14" + place.arg("A03")}))
                    << what;
            } else {
                // Each sequela's two YLD groups add into the one DALY group.
                const VArray &S = r.ArrDaly.at({0, 0, 0, 1, 0, 0}).array();
                // Two groups of 1.75e38 make 3.5e38 for each sequela, so here the nested cells
                // overflow as well as the sum over sequelae.
                for (int s = 0; s < 2; ++s)
                    for (int f = 2; f <= 3; ++f)
                        EXPECT_TRUE(S.at({s, 0, f}).isNull()) << what << s << f;
                EXPECT_TRUE(r.ArrDaly.at({0, 0, 0, 0, 0, 2}).isNull()) << what;
                EXPECT_TRUE(r.ArrDaly.at({0, 0, 0, 1, 0, 2}).isNull()) << what;
                QStringList expected;
                for (const char *g : {"F0-4", "F5-14"})
                    for (const char *m : {"IYLD", "PYLD"})
                        expected << QStringLiteral("Overflow: the %1 of group %2, the sum of its sequelae").arg(m, g)
                                        + place.arg("A02");
                expected << "Overflow: the YLL of group F0-14" + place.arg("A01");
                // Sequelae are named by their position counted from 1, not by their labels S1 and
                // S2. The empty cause total of A02 gets no message of its own.
                for (const char *s : {"1", "2"})
                    for (const char *m : {"IDALY", "PDALY"})
                        expected << QStringLiteral("Overflow: the %1 of group F0-14, sequela %2").arg(m, s)
                                        + place.arg("A02");
                EXPECT_EQ(named, expected) << what;
            }
        }
}

// The cells without value of a year and measure are counted per DAP set, typed as ordinary, and no other year's,
// measure's or DAP set's: the charts say so under each figure.
TEST(NullsByDap, CountsTheCellsWithoutValueOfOneYearAndMeasurePerDapSet)
{
    const std::vector<vb::Dim> dims = {{0, 1}, {0, 2}, {0, 2}, {0, 1}, {0, 3}, {0, 3}};
    VArray typed = VArray::typedEmpty(dims, kRsltDaly.layout());
    const vb::CellIndex at(typed);
    struct Hole {
        int year, bpu, dap, cause, group, measure;
    };
    // For measure 2 of year 0 the holes lie twice in DAP set 0 and once in set 2, giving 2, 0, 1.
    // The last three differ in year or measure and must not be counted there.
    const Hole holes[] = {{0, 0, 0, 0, 0, 2}, {0, 2, 0, 1, 3, 2}, {0, 1, 2, 1, 2, 2},
                          {1, 0, 1, 0, 0, 2}, {0, 0, 1, 0, 0, 3}, {1, 2, 2, 1, 3, 3}};
    {
        VArray::TypedWriter w(typed);
        // The last dimension varies slowest, so measures 2 and 3 form the tail of the array: 2 x 3
        // x 3 x 2 x 4 = 144 cells each, starting at 288.
        for (size_t flat = at.offset(6, 2); flat < at.size(); ++flat)
            w.setDouble(flat, 1.5);
        // The holes must be made after the fill, which would otherwise overwrite them.
        for (const Hole &h : holes)
            w.setNull(at(h.year, h.bpu, h.dap, h.cause, h.group, h.measure));
    }
    VArray ordinary = typed;
    ordinary.makeOrdinary();
    for (const VArray *a : {&typed, &ordinary}) {
        SCOPED_TRACE(a == &typed ? "typed" : "ordinary");
        EXPECT_EQ(nullsByDap(*a, 2), (std::vector<qint64>{2, 0, 1}));
        EXPECT_EQ(nullsByDap(*a, 3), (std::vector<qint64>{0, 1, 0}));
        // The third argument is the year; left out, it is year 0.
        EXPECT_EQ(nullsByDap(*a, 2, 1), (std::vector<qint64>{0, 1, 0}));
        EXPECT_EQ(nullsByDap(*a, 3, 1), (std::vector<qint64>{0, 0, 1}));
        // Measure 4 lies past the last one, 3, and gives an empty list, not three zeros. An array
        // without cells does the same.
        EXPECT_TRUE(nullsByDap(*a, 4).empty());
    }
    // Neither the counting nor converting the copy may change the typed array.
    EXPECT_TRUE(typed.isTyped());
    EXPECT_TRUE(nullsByDap(VArray(), 2).empty());
}
