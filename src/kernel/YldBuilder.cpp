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
};

// A group's measures 2..7 read once for all DAP sets: which are Empty, which are missing (Empty or Null), and
// their values as Single, with the measures whose conversion fails marked (those take the cells' own path, so
// that they raise their error where and as they always did).
struct GroupState {
    static constexpr unsigned kAll = 0xfcu;                                   // measures 2..7
    static constexpr unsigned kIncidence = (1u << 2) | (1u << 3) | (1u << 4) | (1u << 5);
    static constexpr unsigned kPrevalence = (1u << 6) | (1u << 7) | (1u << 4);

    float value[6];     // measures 2..7
    uint8_t empty = 0;
    uint8_t missing = 0;
    uint8_t unconverted = 0;

    GroupState() = default;
    explicit GroupState(const GroupInputs &g)
    {
        // Inputs are Singles nearly always.
        bool singles = true;
        for (int f = 2; f <= 7; ++f)
            singles &= g[f].type() == vb::VarType::Single;
        if (singles) {
            for (int f = 2; f <= 7; ++f)
                value[f - 2] = g[f].toSingle();
            return;
        }
        for (int f = 2; f <= 7; ++f) {
            const Variant &v = g[f];
            const uint8_t bit = uint8_t(1u << f);
            if (v.isEmpty())
                empty |= bit;
            if (isMissing(v)) {
                missing |= bit;
                continue;
            }
            try {
                value[f - 2] = v.toSingle();
            } catch (const VbError &) {
                unconverted |= bit;
            }
        }
    }
    bool anyGiven() const { return empty != kAll; }
    bool incidenceComplete() const { return (missing & kIncidence) == 0; }
    bool prevalenceComplete() const { return (missing & kPrevalence) == 0; }
};

// The formulas on the cells themselves: the path of inputs that do not convert, kept out of the loops.
[[gnu::noinline]] float incidenceYld(const GroupInputs &in, DapRow &dap)
{
    return FnlYLD(in[2].toSingle(), in[3].toSingle(), in[4].toSingle(), dap.r(), dap.K(), dap.weight(),
                  in[5].toSingle(), dap.errors());
}

[[gnu::noinline]] float prevalenceYld(const GroupInputs &in, DapRow &dap)
{
    return FnPYLD(in[6].toSingle(), in[4].toSingle(), dap.K(), dap.weight(), in[7].toSingle(), dap.errors());
}

// The same from the converted measures.
inline float incidenceYld(const GroupInputs &in, const GroupState &state, DapRow &dap)
{
    if (state.unconverted & GroupState::kIncidence)
        return incidenceYld(in, dap);
    const float *v = state.value;   // measures 2..7
    return FnlYLD(v[0], v[1], v[2], dap.r(), dap.K(), dap.weight(), v[3], dap.errors());
}

inline float prevalenceYld(const GroupInputs &in, const GroupState &state, DapRow &dap)
{
    if (state.unconverted & GroupState::kPrevalence)
        return prevalenceYld(in, dap);
    const float *v = state.value;
    return FnPYLD(v[4], v[2], dap.K(), dap.weight(), v[5], dap.errors());
}

// One sequela row's values for one group, before they go into the sequela array.
struct SequelaValues {
    enum Kind : uint8_t { Value, Null, Zero };
    Kind incidenceKind = Null, prevalenceKind = Null;
    float incidence = 0, prevalence = 0;

    static Variant cell(Kind kind, float value, const Variant &zero)
    {
        return kind == Value ? Variant(value) : kind == Zero ? zero : Variant::null();
    }
};

// The states of every group of one year and cause, for all BPUs: each DAP set reads them again. A BPU whose
// inputs do not have the shape the build expects gets none (the build meets the error on its own path).
class CauseStates
{
public:
    void read(const vb::VArray &ArrADWIP, const CellIndex &in, int y, int c, int nm)
    {
        const int nb = in.upper(2);
        m_first.assign(size_t(nb + 1), kNone);
        m_states.clear();
        const Variant *src = ArrADWIP.data();
        for (int b = 0; b <= nb; ++b) {
            size_t inBase;
            try {
                inBase = in(y, b, 0, c, 0, 0);
            } catch (const VbError &) {
                continue;
            }
            const Variant &sequelae = src[inBase];
            if (b < nb)
                prefetchSequelae(src[inBase + in.stride(2)]);
            m_first[size_t(b)] = m_states.size();
            if (!sequelae.isArray()) {
                for (int m = 0; m <= nm; ++m)
                    m_states.emplace_back(GroupInputs{src + inBase + size_t(m) * in.stride(5), in.stride(6)});
                continue;
            }
            const VArray &X = sequelae.array();
            if (X.rank() != 3 || X.ubound(3) < 7 || X.ubound(2) > nm || X.lbound(1) > 0 || X.lbound(2) > 0
                || X.lbound(3) > 0 || X.ubound(2) < 0) {
                m_first[size_t(b)] = kNone;
                continue;
            }
            const CellIndex xi(X);
            for (int s = 0; s <= X.ubound(1); ++s) {
                const Variant *xs = X.data() + xi(s, 0, 0);
                for (int m = 0; m <= X.ubound(2); ++m)
                    m_states.emplace_back(GroupInputs{xs + size_t(m) * xi.stride(2), xi.stride(3)});
            }
        }
    }
    // The states of BPU b, group-fastest (sequela row by row), or null.
    const GroupState *of(int b) const
    {
        const size_t first = m_first[size_t(b)];
        return first == kNone ? nullptr : m_states.data() + first;
    }

private:
    // The next BPU's inputs lie elsewhere in memory; asking for them early hides the wait.
    static void prefetchSequelae(const Variant &next)
    {
        if (!next.isArray())
            return;
        const VArray &X = next.array();
        const char *p = reinterpret_cast<const char *>(X.data());
        const size_t bytes = X.size() * sizeof(Variant);
        for (size_t off = 0; off < bytes; off += 64)
            __builtin_prefetch(p + off);
    }

    static constexpr size_t kNone = size_t(-1);
    std::vector<size_t> m_first;
    std::vector<GroupState> m_states;
};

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
    checkCounts({ny, nb, nk, nc, nm});

    try {
        const Mode mode = modeOf(IOrP);
        const CellIndex in(ArrADWIP);
        const Variant *src = ArrADWIP.data();
        const size_t inM = in.stride(5), inF = in.stride(6);
        std::vector<DapRow> daps = dapRows(MtxDAP, nk, errors);
        const Variant zero(int16_t(0));
        std::vector<CauseSum> sumI, sumP;
        if (in.rank() != 6 || in.upper(6) < 7)
            throw VbError(vb::err::SubscriptOutOfRange);
        // The results of one year, DAP set and cause; yld takes them in runs once all BPUs are done.
        Slab slab(nb + 1, nm + 1, 4);
        const size_t oF = slab.fieldStride();
        // The labels repeat in every DAP set and cause.
        vb::CellCopier copier;

        CauseStates states;
        std::vector<const Variant *> rows;
        std::vector<SequelaValues> values;

        auto computeBlock = [&](int y, int c, int k) {
            if (k == 0)
                states.read(ArrADWIP, in, y, c, nm);
            DapRow &dap = daps[size_t(k)];
            for (int b = 0; b <= nb; ++b) {
                const size_t inBase = in(y, b, 0, c, 0, 0);
                const Variant &sequelae = src[inBase];
                const GroupState *st = states.of(b);
                if (!sequelae.isArray()) {
                    for (int m = 0; m <= nm; ++m) {
                        const GroupInputs g{src + inBase + size_t(m) * inM, inF};
                        const GroupState &state = st[m];
                        Variant *o = slab.at(b, m);
                        copier.assign(o[1 * oF], g[1]);
                        // A group without any input has no burden; one with only part of its inputs has
                        // no value.
                        const Variant none = state.anyGiven() ? Variant::null() : zero;
                        if (mode.incidence)
                            o[2 * oF] = state.incidenceComplete() ? Variant(incidenceYld(g, state, dap)) : none;
                        else
                            o[2 * oF] = Variant::null();
                        if (mode.prevalence)
                            o[3 * oF] = state.prevalenceComplete() ? Variant(prevalenceYld(g, state, dap)) : none;
                        else
                            o[3 * oF] = Variant::null();
                    }
                    continue;
                }

                const VArray &X = sequelae.array();
                const CellIndex xi(X);
                if (xi.rank() != 3 || xi.upper(3) < 7)
                    throw VbError(vb::err::SubscriptOutOfRange);
                const int ns = X.ubound(1), nxm = X.ubound(2);
                if (ns < -1 || nxm < -1)
                    throw VbError(vb::err::SubscriptOutOfRange);   // no sequela array of that shape
                const Variant *xd = X.data();
                if (nxm > nm)
                    throw VbError(vb::err::SubscriptOutOfRange);
                // In X, once row s is in range, so are its groups 0..nxm and fields 0..7.
                const size_t xM = xi.stride(2), xF = xi.stride(3);
                sumI.assign(size_t(nxm + 1), CauseSum());
                sumP.assign(size_t(nxm + 1), CauseSum());
                rows.resize(size_t(ns + 1));
                values.resize(size_t(ns + 1) * size_t(nxm + 1));
                SequelaValues *v = values.data();
                for (int s = 0; s <= ns; ++s) {
                    const Variant *xs = xd + xi(s, 0, 0);
                    rows[size_t(s)] = xs;
                    for (int m = 0; m <= nxm; ++m, ++v) {
                        const GroupInputs g{xs + size_t(m) * xM, xF};
                        const GroupState &state = *st++;
                        if (state.anyGiven()) {
                            if (mode.incidence && state.incidenceComplete()) {
                                v->incidence = incidenceYld(g, state, dap);
                                v->incidenceKind = SequelaValues::Value;
                                sumI[size_t(m)].add(v->incidence);
                            } else {
                                v->incidenceKind = SequelaValues::Null;
                            }
                            if (mode.prevalence && state.prevalenceComplete()) {
                                v->prevalence = prevalenceYld(g, state, dap);
                                v->prevalenceKind = SequelaValues::Value;
                                sumP[size_t(m)].add(v->prevalence);
                            } else {
                                v->prevalenceKind = SequelaValues::Null;
                            }
                        } else {
                            // A sequela without stored inputs: no burden, and the cause's cell holds a
                            // number from now on.
                            if (mode.incidence) {
                                v->incidenceKind = SequelaValues::Zero;
                                sumI[size_t(m)].addZero();
                            } else {
                                v->incidenceKind = SequelaValues::Null;
                            }
                            if (mode.prevalence) {
                                v->prevalenceKind = SequelaValues::Zero;
                                sumP[size_t(m)].addZero();
                            } else {
                                v->prevalenceKind = SequelaValues::Null;
                            }
                        }
                    }
                }
                // The sequela array (0 To ns, 0 To nxm, 0 To 3), built a row's groups at a time: the codes (at
                // group 0), the labels, the incidence and the prevalence values.
                size_t row = 0, field = 0;
                VArray S = VArray::generateRuns(
                    {Dim{0, ns}, Dim{0, nxm}, Dim{0, 3}}, {2, 1, 3},
                    [&](Variant *o, size_t, size_t stride, size_t count) {
                        const size_t r = row, f = field;
                        if (++row > size_t(ns)) {
                            row = 0;
                            ++field;
                        }
                        const SequelaValues *sv = values.data() + r * count;
                        const Variant *in = rows[r];
                        switch (f) {
                        case 0:
                            new (o) Variant(copier.copy(in[0]));
                            for (size_t m = 1; m < count; ++m)
                                new (o + m * stride) Variant();
                            break;
                        case 1:
                            for (size_t m = 0; m < count; ++m)
                                new (o + m * stride) Variant(copier.copy(in[m * xM + xF]));
                            break;
                        case 2:
                            for (size_t m = 0; m < count; ++m, ++sv)
                                new (o + m * stride) Variant(sv->cell(sv->incidenceKind, sv->incidence, zero));
                            break;
                        default:
                            for (size_t m = 0; m < count; ++m, ++sv)
                                new (o + m * stride) Variant(sv->cell(sv->prevalenceKind, sv->prevalence, zero));
                        }
                    });
                // The cause's labels are those of its first sequela row.
                const Variant *labels = nxm >= 0 ? xd + xi(0, 0, 1) : nullptr;
                for (int m = 0; m <= nxm; ++m) {
                    Variant *o = slab.at(b, m);
                    copier.assign(o[oF], labels[size_t(m) * xM]);
                    o[2 * oF] = mode.incidence ? sumI[size_t(m)].value(zero) : Variant::null();
                    o[3 * oF] = mode.prevalence ? sumP[size_t(m)].value(zero) : Variant::null();
                }
                *slab.at(b, 0) = Variant(std::move(S));
            }
        };
        VArray yld = buildInBlocks({ny, nb, nk, nc, nm, 3}, slab, computeBlock);
        return yld;
    } catch (const VbError &e) {
        reportBuilderError(messages, e);
        return VArray();
    }
}

} // namespace vorn
