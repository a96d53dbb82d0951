// The inputs built from the fixture study feed the burden kernel as they are: its input check passes and the
// YLL of a group is the deaths by cause times the YLL of one death at the average age at death.
#include "InputsFixture.h"
#include "TestDirs.h"
#include "compinputs/AgeAtDeath.h"
#include "compinputs/CauseOfDeath.h"
#include "compinputs/EpiInputs.h"
#include "kernel/BurdenFormulas.h"
#include "kernel/BurdenKernel.h"
#include "platform/value/Runtime.h"
#include "setup/StpBlockReaders.h"
#include <QDir>
#include <gtest/gtest.h>

using namespace vorn;
using namespace inputstest;
using vb::Variant;
using vb::VArray;

namespace {

// The fixture's inputs built and run through the kernel (DAP set r 0, K 0).
ResultArrays kernelResults(InputsFixture &f, KernelInputs &in)
{
    f.buildSingleYears();
    EXPECT_TRUE(FnArrAgd(f.ctx.ArrDth4D, f.ctx, f.settings, f.inputs, f.run));
    FnChkCSMTotals(f.db, f.ctx, &f.errors);
    EXPECT_TRUE(DBCProc(f.db, f.ctx, f.inputs, f.run));
    EXPECT_TRUE(FnArrADW(f.db, f.ctx, f.inputs, FnArrDwt(f.db, f.ctx, f.inputs, f.run), f.run));

    in.ArrADWIP = f.inputs.ArrADWIP.array();
    in.ArrAGD = f.inputs.ArrAGD.array();
    in.ArrDBC = f.inputs.ArrDBC.array();
    in.MtxLTS = LoadStdLifeExp(vorntest::shippedSetupFile(), QString::fromLatin1(kHdrLifeTableTAV)).array();
    in.VctrYrLst = f.ctx.VctrYrLst.array();
    in.VctrBPULst = f.ctx.VctrBPULst.array();
    in.MtxCobCd = f.ctx.MtxCobCd.array();
    in.ArrAsgYld = f.ctx.ArrAsgYld.array();
    in.ArrAsgYll = f.ctx.ArrAsgYll.array();
    VArray dap = VArray::make2D(1, 5);
    for (int c = 0; c < 3; ++c)
        dap.at({0, c}) = Variant(QStringLiteral("0"));
    in.MtxDAP = dap;

    ResultArrays results;
    VArray check;
    KernelContext kc;
    kc.errors = &f.errors;
    kc.messages = &f.messages;
    EXPECT_NO_THROW(BdnKernal(in, results, check, kc));
    return results;
}

} // namespace

TEST(KernelShapes, InputsFeedTheKernel)
{
    InputsFixture f;
    KernelInputs in;
    const ResultArrays results = kernelResults(f, in);
    ASSERT_TRUE(results.ArrYll.isAllocated());
    ASSERT_TRUE(results.ArrYld.isAllocated());
    ASSERT_TRUE(results.ArrDaly.isAllocated());

    // B1 in 2000, cause A01, group F15-44: with r = 0 and K = 0 the YLL of one death is the standard life
    // expectancy at the average age at death.
    const double deaths = in.ArrDBC.at({0, 0, 0, 0, 3, 2}).toDouble();
    const double age = in.ArrAGD.at({0, 0, 0, 0, 3, 1}).toDouble();
    const double le = FnGetLE(in.MtxLTS, float(age), QStringLiteral("F"));
    EXPECT_NEAR(results.ArrYll.at({0, 0, 0, 0, 3, 2}).toDouble(), deaths * le, 1e-3 * deaths * le);
    EXPECT_GT(results.ArrYld.at({0, 0, 0, 0, 0, 2}).toDouble(), 0.0);
}

// A refused population cell of one sex takes that sex's years of life lost of its unit and year with it (the
// single years of that sex hang on every one of its groups), and nothing of the other sex or of other units; the
// error list says so.
TEST(KernelShapes, ARefusedCellOfOneSexKeepsTheOtherSex)
{
    InputsFixture clean;
    KernelInputs cleanIn;
    const ResultArrays before = kernelResults(clean, cleanIn);
    ASSERT_TRUE(before.ArrYll.isAllocated());

    InputsFixture f;
    f.exec(QStringLiteral("UPDATE DatPOP SET F = -5 WHERE BPUID = 'B1' AND YEAR = 2000 AND Bai = 20"));
    KernelInputs in;
    const ResultArrays after = kernelResults(f, in);
    ASSERT_TRUE(after.ArrYll.isAllocated());
    const VArray &a = after.ArrYll, &b = before.ArrYll;
    int femaleNull = 0, kept = 0;
    for (int y = 0; y <= a.ubound(1); ++y)
        for (int u = 0; u <= a.ubound(2); ++u)
            for (int c = 0; c <= a.ubound(4); ++c)
                for (int m = 0; m <= a.ubound(5); ++m) {
                    const Variant v = a.value(y, u, 0, c, m, 2), w = b.value(y, u, 0, c, m, 2);
                    const bool female = vb::CStr(a.value(y, u, 0, c, m, 1)).startsWith(QLatin1Char('F'));
                    if (y == 0 && u == 0 && female) {
                        femaleNull += v.isNull();
                        continue;
                    }
                    EXPECT_TRUE(v.sameAs(w)) << y << u << c << m;
                    ++kept;
                }
    EXPECT_GT(femaleNull, 0);
    EXPECT_GT(kept, 0);
    bool said = false;
    for (const auto &e : f.errors.errors)
        said = said
               || e.description.contains(QStringLiteral("a value of the females is missing, so they have none; "
                                                        "the males keep theirs (BPU B1, year 2000"));
    EXPECT_TRUE(said);
}
