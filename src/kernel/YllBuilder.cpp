#include "kernel/YllBuilder.h"
#include "kernel/BurdenFormulas.h"
#include "kernel/CellIndex.h"
#include "kernel/KernelDetail.h"
#include "platform/value/Runtime.h"

namespace vorn {

using vb::Dim;
using vb::Variant;
using vb::VArray;
using vb::VbError;
using namespace kernel_detail;

VArray FnYllPerDth(const VArray &ArrAGD, const VArray &MtxDAP, const VArray &MtxLTS, vb::ErrorSink *errors,
                   MessageSink *messages)
{
    try {
        const int ny = ArrAGD.ubound(1), nb = ArrAGD.ubound(2), nm = ArrAGD.ubound(5);
        const int nk = MtxDAP.ubound(1);
        VArray perDeath({Dim{0, ny}, Dim{0, nb}, Dim{0, nk}, Dim{0, 0}, Dim{0, nm}, Dim{0, 2}});
        const CellIndex in(ArrAGD);
        const CellIndex out(perDeath);
        const Variant *src = ArrAGD.data();
        Variant *dst = perDeath.data();
        std::vector<DapRow> daps = dapRows(MtxDAP, nk, errors);
        if (in.rank() != 6 || in.upper(6) < 1)
            throw VbError(vb::err::SubscriptOutOfRange);

        for (int y = 0; y <= ny; ++y)
            for (int b = 0; b <= nb; ++b)
                for (int k = 0; k <= nk; ++k) {
                    DapRow &dap = daps[size_t(k)];
                    for (int m = 0; m <= nm; ++m) {
                        const Variant &label = src[in(y, b, 0, 0, m, 0)];
                        const Variant &age = src[in(y, b, 0, 0, m, 1)];
                        Variant *o = dst + out(y, b, k, 0, m, 0);
                        o[0] = label;
                        // No average age at death, no YLL: an empty one is not age 0.
                        if (isMissing(age)) {
                            o[out.stride(6)] = Variant::null();
                            continue;
                        }
                        const QString sex = vb::Left(vb::Trim(vb::CStr(label)), 1);
                        const float a = age.toSingle();
                        const float L = FnGetLE(MtxLTS, a, sex);
                        o[out.stride(6)] = Variant(FnYLLF(a, L, dap.r(), dap.K(), dap.weight(), dap.errors()));
                    }
                }
        return perDeath;
    } catch (const VbError &e) {
        reportBuilderError(messages, e);
        return VArray();
    }
}

VArray FnBuildYll(const VArray &ArrDBC, const VArray &yllPerDeath, MessageSink *messages)
{
    try {
        const int ny = ArrDBC.ubound(1), nb = ArrDBC.ubound(2), nc = ArrDBC.ubound(4), nm = ArrDBC.ubound(5);
        const int nk = yllPerDeath.ubound(3);
        VArray yll({Dim{0, ny}, Dim{0, nb}, Dim{0, nk}, Dim{0, nc}, Dim{0, nm}, Dim{0, 2}});
        const CellIndex in(ArrDBC);
        const CellIndex pd(yllPerDeath);
        const CellIndex out(yll);
        const Variant *deaths = ArrDBC.data();
        const Variant *perDeath = yllPerDeath.data();
        Variant *dst = yll.data();
        const size_t inF = in.stride(6), outF = out.stride(6);
        if (in.rank() != 6 || in.upper(6) < 2 || pd.rank() != 6 || pd.upper(6) < 1)
            throw VbError(vb::err::SubscriptOutOfRange);

        // BPU innermost among the outer loops: it varies fastest in storage.
        for (int y = 0; y <= ny; ++y)
            for (int c = 0; c <= nc; ++c)
                for (int k = 0; k <= nk; ++k)
                    for (int b = 0; b <= nb; ++b)
                        for (int m = 0; m <= nm; ++m) {
                            const Variant *d = deaths + in(y, b, 0, c, m, 0);
                            Variant *o = dst + out(y, b, k, c, m, 0);
                            o[outF] = d[inF];
                            o[2 * outF] = cellProduct(d[2 * inF], perDeath[pd(y, b, k, 0, m, 1)]);
                        }
        return yll;
    } catch (const VbError &e) {
        reportBuilderError(messages, e);
        return VArray();
    }
}

} // namespace vorn
