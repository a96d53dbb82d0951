// A load gives back what the run computed, cell by cell and of the same types, on every layout of the study's
// groups: the same groups for YLD and YLL, the YLL's finer, the YLD's finer.
#include "LoaderTestSupport.h"

using namespace vorn;
using namespace resultstest;

TEST(LoadStroedResultsLayouts, LoadEqualsRunOnEveryGroupLayout)
{
    const QStringList fine = kYld, coarse = kYll;
    const struct {
        const char *what;
        QStringList yld, yll;
    } layouts[] = {
        {"same groups", fine, fine},
        {"YLL finer", coarse, fine},
        {"YLD finer", fine, coarse},
    };
    for (const auto &l : layouts) {
        StudyDbFixture f;
        const KernelInputs in = vorntest::smallKernelInputs(l.yld, l.yll);
        const ResultArrays computed = computeAndStore(f, kDap13, in);
        const LabelSources study{in.VctrYrLst, in.VctrBPULst, kDap13, in.MtxCobCd, in.ArrAsgYld, in.ArrAsgYll};
        ResultArrays loaded;
        RecordedErrors errors;
        const LoadOutcome out = LoadStroedResults(f.db(), study, "S1", loaded, nullptr, {}, nullptr, &errors);
        ASSERT_EQ(out.end, LoadEnd::Loaded) << l.what << ": " << out.errorDescription.toStdString();
        EXPECT_EQ(errors.descriptions(), QStringList()) << l.what;
        const std::string what = l.what;
        for (const auto &[want, got, name] : {std::tuple{&computed.ArrYld, &loaded.ArrYld, " YLD"},
                                              {&computed.ArrYll, &loaded.ArrYll, " YLL"},
                                              {&computed.ArrDaly, &loaded.ArrDaly, " DALY"}}) {
            ASSERT_EQ(got->ubound(5), want->ubound(5)) << what << name;
            expectSameCells(*want, *got, what + name);
        }
        // The labels the result windows show are the run's.
        expectSameCell(Variant(computed.VctrDalyLbls), Variant(loaded.VctrDalyLbls), what + " DALY labels");
    }
}
