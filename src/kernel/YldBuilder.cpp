#include "kernel/YldBuilder.h"
#include "kernel/BurdenFormulas.h"
#include "kernel/CellIndex.h"
#include "kernel/KernelDetail.h"

namespace vorn {

using vb::Dim;
using vb::Variant;
using vb::VArray;
using vb::VbError;
using namespace kernel_detail;

namespace {

struct Mode {
    bool incidence = true;
    bool prevalence = true;
};

Mode modeOf(const QString &IOrP)
{
    const QString m = IOrP.trimmed().toUpper();
    if (m == QLatin1String("I")) return Mode{true, false};
    if (m == QLatin1String("P")) return Mode{false, true};
    return Mode{true, true};
}

// The eight measures (or fields) of one group's inputs, laid out stride apart from first.
struct GroupInputs {
    const Variant *first;
    size_t stride;
    const Variant &operator[](int f) const { return first[size_t(f) * stride]; }

    bool anyGiven() const
    {
        for (int f = 2; f <= 7; ++f)
            if (!(*this)[f].isEmpty())
                return true;
        return false;
    }
    bool incidenceComplete() const
    {
        return !isMissing((*this)[2]) && !isMissing((*this)[3]) && !isMissing((*this)[4]) && !isMissing((*this)[5]);
    }
    bool prevalenceComplete() const
    {
        return !isMissing((*this)[6]) && !isMissing((*this)[7]) && !isMissing((*this)[4]);
    }
};

float incidenceYld(const GroupInputs &in, DapRow &dap)
{
    return FnlYLD(in[2].toSingle(), in[3].toSingle(), in[4].toSingle(), dap.r(), dap.K(), dap.weight(),
                  in[5].toSingle(), dap.errors());
}

float prevalenceYld(const GroupInputs &in, DapRow &dap)
{
    return FnPYLD(in[6].toSingle(), in[4].toSingle(), dap.K(), dap.weight(), in[7].toSingle(), dap.errors());
}

// A cause's value summed over its sequelae in row order, as the runtime adds cells: nothing added leaves the
// cell Empty, only the zeros of sequelae without inputs leave the Integer 0, any formula value makes it a Single
// summed in single precision.
struct CauseSum {
    enum State { Nothing, IntegerZero, Single } state = Nothing;
    float sum = 0;

    void add(float v)
    {
        sum = state == Single ? sum + v : v;
        state = Single;
    }
    void addZero()
    {
        if (state == Nothing)
            state = IntegerZero;
    }
    Variant value(const Variant &zero) const
    {
        return state == Single ? Variant(sum) : state == IntegerZero ? zero : Variant();
    }
};

} // namespace

VArray FnBuildYld(const VArray &ArrADWIP, const VArray &MtxDAP, const QString &IOrP, vb::ErrorSink *errors,
                  MessageSink *messages)
{
    // Taking the bounds is not covered by the build's handler: its errors go to the caller.
    const int ny = ArrADWIP.ubound(1), nb = ArrADWIP.ubound(2), nc = ArrADWIP.ubound(4), nm = ArrADWIP.ubound(5);
    const int nk = MtxDAP.ubound(1);
    VArray yld({Dim{0, ny}, Dim{0, nb}, Dim{0, nk}, Dim{0, nc}, Dim{0, nm}, Dim{0, 3}});

    try {
        const Mode mode = modeOf(IOrP);
        const CellIndex in(ArrADWIP);
        const CellIndex out(yld);
        const Variant *src = ArrADWIP.data();
        Variant *dst = yld.data();
        const size_t inM = in.stride(5), inF = in.stride(6);
        const size_t outM = out.stride(5), outF = out.stride(6);
        std::vector<DapRow> daps = dapRows(MtxDAP, nk, errors);
        const Variant zero(int16_t(0));
        std::vector<CauseSum> sumI, sumP;
        if (in.rank() != 6 || in.upper(6) < 7)
            throw VbError(vb::err::SubscriptOutOfRange);

        // The BPU varies fastest in storage (first index fastest, one year), so it is the innermost loop: each of a
        // cause's cells is then written next to the one written for the previous BPU.
        for (int y = 0; y <= ny; ++y)
            for (int c = 0; c <= nc; ++c)
                for (int k = 0; k <= nk; ++k) {
                    DapRow &dap = daps[size_t(k)];
                    for (int b = 0; b <= nb; ++b) {
                        const size_t inBase = in(y, b, 0, c, 0, 0);
                        const size_t outBase = out(y, b, k, c, 0, 0);
                        const Variant &sequelae = src[inBase];
                        if (!sequelae.isArray()) {
                            for (int m = 0; m <= nm; ++m) {
                                const GroupInputs g{src + inBase + size_t(m) * inM, inF};
                                Variant *o = dst + outBase + size_t(m) * outM;
                                o[1 * outF] = g[1];
                                // A group without any input has no burden; one with only part of its inputs has
                                // no value.
                                const bool given = g.anyGiven();
                                const Variant none = given ? Variant::null() : zero;
                                if (mode.incidence)
                                    o[2 * outF] = g.incidenceComplete() ? Variant(incidenceYld(g, dap)) : none;
                                else
                                    o[2 * outF] = Variant::null();
                                if (mode.prevalence)
                                    o[3 * outF] = g.prevalenceComplete() ? Variant(prevalenceYld(g, dap)) : none;
                                else
                                    o[3 * outF] = Variant::null();
                            }
                            continue;
                        }

                        const VArray &X = sequelae.array();
                        const CellIndex xi(X);
                        if (xi.rank() != 3 || xi.upper(3) < 7)
                            throw VbError(vb::err::SubscriptOutOfRange);
                        const int ns = X.ubound(1), nxm = X.ubound(2);
                        VArray S({Dim{0, ns}, Dim{0, nxm}, Dim{0, 3}});
                        const CellIndex si(S);
                        Variant *sd = S.data();
                        const Variant *xd = X.data();
                        if (nxm > nm)
                            throw VbError(vb::err::SubscriptOutOfRange);
                        const size_t sF = si.stride(3);
                        sumI.assign(size_t(nxm + 1), CauseSum());
                        sumP.assign(size_t(nxm + 1), CauseSum());
                        for (int s = 0; s <= ns; ++s) {
                            sd[si(s, 0, 0)] = xd[xi(s, 0, 0)];
                            for (int m = 0; m <= nxm; ++m) {
                                const GroupInputs g{xd + xi(s, m, 0), xi.stride(3)};
                                Variant *sv = sd + si(s, m, 0);
                                sv[1 * sF] = g[1];
                                if (g.anyGiven()) {
                                    if (mode.incidence && g.incidenceComplete()) {
                                        const float v = incidenceYld(g, dap);
                                        sv[2 * sF] = Variant(v);
                                        sumI[size_t(m)].add(v);
                                    } else {
                                        sv[2 * sF] = Variant::null();
                                    }
                                    if (mode.prevalence && g.prevalenceComplete()) {
                                        const float v = prevalenceYld(g, dap);
                                        sv[3 * sF] = Variant(v);
                                        sumP[size_t(m)].add(v);
                                    } else {
                                        sv[3 * sF] = Variant::null();
                                    }
                                } else {
                                    // A sequela without stored inputs: no burden, and the cause's cell holds a
                                    // number from now on.
                                    if (mode.incidence) {
                                        sv[2 * sF] = zero;
                                        sumI[size_t(m)].addZero();
                                    } else {
                                        sv[2 * sF] = Variant::null();
                                    }
                                    if (mode.prevalence) {
                                        sv[3 * sF] = zero;
                                        sumP[size_t(m)].addZero();
                                    } else {
                                        sv[3 * sF] = Variant::null();
                                    }
                                }
                            }
                        }
                        for (int m = 0; m <= nxm; ++m) {
                            Variant *o = dst + outBase + size_t(m) * outM;
                            o[outF] = xd[xi(0, m, 1)];
                            o[2 * outF] = mode.incidence ? sumI[size_t(m)].value(zero) : Variant::null();
                            o[3 * outF] = mode.prevalence ? sumP[size_t(m)].value(zero) : Variant::null();
                        }
                        dst[outBase] = Variant(S);
                    }
                }
        return yld;
    } catch (const VbError &e) {
        reportBuilderError(messages, e);
        return VArray();
    }
}

} // namespace vorn
