/*
 * Checks the shapes of a run's inputs, then chains the builders into one run. YLDs come first,
 * then YLLs by way of a per-death table, and the DALYs are merged from both results, so the order
 * of the stages is fixed. Labels are built last, from the filled results and the study's lists.
 * One set of cell names is shared by the three builders, so cells they report are named alike.
 * Errors go to the caller as exceptions, while recorded errors, messages and progress go through
 * the context.
 */
#include "kernel/BurdenKernel.h"
#include "kernel/DalyBuilder.h"
#include "kernel/YldBuilder.h"
#include "kernel/YllBuilder.h"

namespace vorn {

using vb::Variant;
using vb::VArray;
using vb::VbError;

namespace {

// An unallocated array becomes an Empty cell, which the check table then shows as no array with 0
// dimensions.
Variant cellOf(const VArray &a)
{
    return a.isAllocated() ? Variant(a) : Variant();
}

// Outside modes 1 and 2 the bar and text keep their values, but the label is still repainted.
void showStage(const KernelContext &ctx, int bar, const QString &text)
{
    if (!ctx.progress)
        return;
    if (ctx.CalChos == 1 || ctx.CalChos == 2) {
        ctx.progress->setValue(bar);
        ctx.progress->setText(text);
    }
    ctx.progress->repaintText();
}

bool isMode(const QString &IOrP)
{
    const QString m = IOrP.toUpper();
    return m == QLatin1String("B") || m == QLatin1String("P") || m == QLatin1String("I");
}

} // namespace

void ChkKernelInputs(const KernelInputs &in, VArray &MtxKrnlChk)
{
    MtxKrnlChk = VArray::make2D(10, 6);
    VArray &t = MtxKrnlChk;
    const char *headers[] = {"Parameter", "Parameter Address", "IsArray", "Dimensions", "DNLblMatch", "Remarks"};
    for (int c = 0; c < 6; ++c)
        t.at({0, c}) = Variant(QString::fromLatin1(headers[c]));
    const char *names[] = {"ArrADWIP",  "ArrAGD",     "ArrDBC", "MtxLTS",  "IOrP",
                           "VctrYrLst", "VctrBPULst", "MtxDAP", "MtxCobCd"};
    for (int r = 1; r <= 9; ++r)
        t.at({r, 0}) = Variant(QString::fromLatin1(names[r - 1]));
    // Same order as the names above; the null stands for row 5, the text IOrP, and the loop below
    // must not dereference it.
    const VArray *arrays[] = {&in.ArrADWIP, &in.ArrAGD,    &in.ArrDBC,     &in.MtxLTS,
                              nullptr,      &in.VctrYrLst, &in.VctrBPULst, &in.MtxDAP};
    for (int r = 1; r <= 8; ++r)
        t.at({r, 1}) = r == 5 ? Variant(in.IOrP) : cellOf(*arrays[r - 1]);
    // Row 9 holds the cause codes, not MtxCobCd itself.
    const VArray &cob = in.MtxCobCd;
    VArray causes = VArray::make1D(cob.ubound(1) + 1);
    for (int i = 0; i <= cob.ubound(1); ++i)
        causes.at({i}) = cob.at({i, 0});
    t.at({9, 1}) = Variant(causes);

    for (int r = 1; r <= 9; ++r) {
        const Variant &v = t.at({r, 1});
        const bool isArray = v.isArray() && v.array().isAllocated();
        t.at({r, 2}) = Variant(isArray);
        if (isArray) {
            t.at({r, 3}) = Variant(int16_t(v.array().rank()));
            t.at({r, 4}) = Variant(v.array().ubound(1) == in.VctrYrLst.ubound(1));
        } else {
            t.at({r, 3}) = Variant(int16_t(0));
            t.at({r, 4}) = Variant(false);
        }
    }

    // The tests start only once the table is filled, so after a failure the caller still finds all
    // nine rows described. The DNLblMatch column is informative: no test reads it.
    for (int r = 1; r <= 9; ++r) {
        const bool isArray = t.at({r, 2}).toBool();
        const int dims = t.at({r, 3}).toInt();
        // An unallocated ArrAGD, for example, has IsArray False and fails here, while a
        // six-dimensional array passes. Row 5 is exempt because it holds text.
        bool fails = (r != 5 && !isArray) || dims >= 7;
        if (r == 4 && dims != 2)
            fails = true;
        if (r == 5 && !isMode(in.IOrP))
            fails = true;
        if ((r == 6 || r == 7 || r == 9) && dims != 1)
            fails = true;
        if (!fails)
            continue;
        if (r == 5)
            throw VbError(kKernelCheckError, QStringLiteral("an error"), QStringLiteral("BdnKernal"));
        throw VbError(kKernelCheckError);
    }
}

void BdnKernal(const KernelInputs &in, ResultArrays &results, VArray &MtxKrnlChk, const KernelContext &ctx)
{
    ChkKernelInputs(in, MtxKrnlChk);

    // From here on the earlier results must not survive: a stage that fails would otherwise leave them to be
    // stored under this run's DAP sets.
    results.clearArrays();
    // The typed inputs and results are read by value here: a read by reference would be an error.
    const vb::ValueReadsOnly valueReads;
    try {
        CellNames names;
        names.years = in.VctrYrLst;
        names.bpus = in.VctrBPULst;
        names.causes = in.MtxCobCd;
        names.daps = in.MtxDAP;
        showStage(ctx, 6, QStringLiteral("Computing YLDs..."));
        results.ArrYld = FnBuildYld(in.ArrADWIP, in.MtxDAP, in.IOrP, ctx.errors, ctx.messages, &names);

        showStage(ctx, 7, QStringLiteral("Computing YLLs..."));
        {
            // The per-death table is needed only for this stage; the block frees it before the
            // DALYs are built.
            const VArray perDeath = FnYllPerDth(in.ArrAGD, in.MtxDAP, in.MtxLTS, ctx.errors, ctx.messages, &names);
            results.ArrYll = FnBuildYll(in.ArrDBC, perDeath, ctx.messages, ctx.errors, &names);
        }

        showStage(ctx, 8, QStringLiteral("Computing DALYs..."));
        const Variant daly = FnBuildDaly(results.ArrYld, results.ArrYll, in.ArrAsgYld, in.ArrAsgYll, ctx.messages,
                                         ctx.errors, &names);
        // Age groups that cannot be aligned give Empty or Null instead of an array: ArrDaly is
        // then unallocated, and the run goes on with its YLDs and YLLs.
        results.ArrDaly = daly.isArray() ? daly.array() : VArray();

        showStage(ctx, 9, QStringLiteral("Building Labels..."));
        LabelSources sources{in.VctrYrLst, in.VctrBPULst, in.MtxDAP, in.MtxCobCd, in.ArrAsgYld, in.ArrAsgYll};
        BuildLabels(results, sources, ctx.messages);
    } catch (...) {
        // A later stage can fail with ArrYld or ArrYll already filled, so the clearing before the
        // stages is not enough.
        results.clearArrays();
        throw;
    }
}

} // namespace vorn
