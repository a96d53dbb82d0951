// The inputs built from the fixture study feed the burden kernel as they are: its input check passes and the
// YLL of a group is the deaths by cause times the YLL of one death at the average age at death.
#include "InputsFixture.h"
#include "TestDirs.h"
#include "compinputs/AgeAtDeath.h"
#include "compinputs/CauseOfDeath.h"
#include "compinputs/EpiInputs.h"
#include "kernel/BurdenFormulas.h"
#include "kernel/BurdenKernel.h"
#include "setup/StpBlockReaders.h"
#include <QDir>
#include <gtest/gtest.h>

using namespace vorn;
using namespace inputstest;
using vb::Variant;
using vb::VArray;

TEST(KernelShapes, InputsFeedTheKernel)
{
    InputsFixture f;
    f.buildSingleYears();
    ASSERT_TRUE(FnArrAgd(f.ctx.ArrDth4D, f.ctx, f.settings, f.inputs, f.run));
    FnChkCSMTotals(f.db, f.ctx, &f.errors);
    ASSERT_TRUE(DBCProc(f.db, f.ctx, f.inputs, f.run));
    ASSERT_TRUE(FnArrADW(f.db, f.ctx, f.inputs, FnArrDwt(f.db, f.ctx, f.inputs, f.run), f.run));

    KernelInputs in;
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
    ASSERT_NO_THROW(BdnKernal(in, results, check, kc));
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
