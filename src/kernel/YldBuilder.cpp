#include "kernel/YldBuilder.h"
#include "kernel/BurdenFormulas.h"
#include "platform/value/CellIndex.h"
#include "kernel/CellNames.h"
#include "kernel/FormulaDetail.h"
#include "kernel/KernelDetail.h"
#include "kernel/ResultArrays.h"
#include "platform/value/Runtime.h"
#include <algorithm>
#include <cmath>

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
    if (m == QLatin1String("I"))
        return Mode{true, false};
    if (m == QLatin1String("P"))
        return Mode{false, true};
    return Mode{true, true};
}

// The eight measures (or fields) of one group's inputs, laid out stride apart from first in an input array. They
// are read by value: the inputs stay in memory with their cells typed.
struct GroupInputs {
    const VArray *array;
    size_t first;
    size_t stride;
    Variant operator[](int f) const { return array->cellAt(first + size_t(f) * stride); }
};

// A group's measures 2..7 read once for all DAP sets: which are Empty, which are missing (Empty or Null), and
// their values as Single, with the measures whose conversion fails marked (those take the cells' own path, so
// that they raise their error where and as they always did).
struct GroupState {
    static constexpr unsigned kAll = 0xfcu; // measures 2..7
    static constexpr unsigned kIncidence = (1u << 2) | (1u << 3) | (1u << 4) | (1u << 5);
    static constexpr unsigned kPrevalence = (1u << 6) | (1u << 7) | (1u << 4);

    float value[6]; // measures 2..7
    uint8_t empty = 0;
    uint8_t missing = 0;
    uint8_t unconverted = 0;

    GroupState() = default;
    explicit GroupState(const GroupInputs &g)
    {
        for (int f = 2; f <= 7; ++f) {
            // Inputs are Singles nearly always: read as numbers, without making cells.
            double number;
            if (g.array->numberAt(g.first + size_t(f) * g.stride, number) == VArray::NumberKind::Single) {
                value[f - 2] = float(number);
                continue;
            }
            const Variant v = g[f];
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
[[gnu::noinline]] float incidenceYld(const GroupInputs &in, DapRow &dap, FormulaStatus *status)
{
    return FnlYLD(in[2].toSingle(), in[3].toSingle(), in[4].toSingle(), dap.r(), dap.K(), dap.weight(),
                  in[5].toSingle(), dap.errors(), status);
}

[[gnu::noinline]] float prevalenceYld(const GroupInputs &in, DapRow &dap, FormulaStatus *status)
{
    return FnPYLD(in[6].toSingle(), in[4].toSingle(), dap.K(), dap.weight(), in[7].toSingle(), dap.errors(), status);
}

// The same from the converted measures.
inline float incidenceYld(const GroupInputs &in, const GroupState &state, DapRow &dap, FormulaStatus *status)
{
    if (state.unconverted & GroupState::kIncidence)
        return incidenceYld(in, dap, status);
    const float *v = state.value; // measures 2..7
    return FnlYLD(v[0], v[1], v[2], dap.yld(), v[3], dap.errors(), status);
}

inline float prevalenceYld(const GroupInputs &in, const GroupState &state, DapRow &dap, FormulaStatus *status)
{
    if (state.unconverted & GroupState::kPrevalence)
        return prevalenceYld(in, dap, status);
    const float *v = state.value;
    return FnPYLD(v[4], v[2], dap.yld(), v[5], dap.errors(), status);
}

// A formula's value, or none when its evaluation overflowed (the 0 of the failed step is no burden).
struct Computed {
    float value;
    bool overflow;
};

// The states of every group of one year and cause, for all BPUs: each DAP set reads them again. A BPU whose
// inputs do not have the shape the build expects gets none (the build meets the error on its own path).
class CauseStates
{
public:
    void read(const vb::VArray &ArrADWIP, const vb::CellIndex &in, int y, int c, int nm)
    {
        const int nb = in.upper(2);
        m_first.assign(size_t(nb + 1), kNone);
        m_states.clear();
        for (int b = 0; b <= nb; ++b) {
            size_t inBase;
            try {
                inBase = in(y, b, 0, c, 0, 0);
            } catch (const VbError &) {
                continue;
            }
            const Variant *sequelae = ArrADWIP.cellRef(inBase);
            if (b < nb)
                prefetchSequelae(ArrADWIP.cellRef(inBase + in.stride(2)));
            m_first[size_t(b)] = m_states.size();
            if (!sequelae || !sequelae->isArray()) {
                for (int m = 0; m <= nm; ++m)
                    m_states.emplace_back(GroupInputs{&ArrADWIP, inBase + size_t(m) * in.stride(5), in.stride(6)});
                continue;
            }
            const VArray &X = sequelae->array();
            if (X.rank() != 3 || X.ubound(3) < 7 || X.ubound(2) > nm || X.lbound(1) > 0 || X.lbound(2) > 0
                || X.lbound(3) > 0 || X.ubound(2) < 0) {
                m_first[size_t(b)] = kNone;
                continue;
            }
            const vb::CellIndex xi(X);
            for (int s = 0; s <= X.ubound(1); ++s) {
                const size_t xs = xi(s, 0, 0);
                for (int m = 0; m <= X.ubound(2); ++m)
                    m_states.emplace_back(GroupInputs{&X, xs + size_t(m) * xi.stride(2), xi.stride(3)});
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
    static void prefetchSequelae(const Variant *next)
    {
        if (next && next->isArray())
            next->array().prefetchCells();
    }

    static constexpr size_t kNone = size_t(-1);
    std::vector<size_t> m_first;
    std::vector<GroupState> m_states;
};

// One measure of a group as a block keeps it until it goes into its cell: nothing (Empty), no value (Null), no
// burden (the Integer 0) or a Single.
struct CellValue {
    enum Kind : uint8_t { Empty, Null, Zero, Value };
    Kind kind = Empty;
    float value = 0;

    static CellValue null() { return {Null, 0}; }
    [[gnu::always_inline]] void writeTo(RunWriter &out) const
    {
        VArray::TypedRun &run = out.run();
        switch (kind) {
        case Value: run.single(value); break;
        case Zero: run.integer(0); break;
        case Null: run.null(); break;
        default: run.empty();
        }
    }
};

// A cause's value summed over its sequelae in row order, as the runtime adds cells: nothing added (every
// sequela without a value) leaves the cell Null, only the zeros of sequelae without inputs leave the Integer 0, any formula value makes it a Single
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
    CellValue value() const
    {
        // A sum of nothing (every sequela without a value) has no value either.
        return state == Single        ? CellValue{CellValue::Value, sum}
               : state == IntegerZero ? CellValue{CellValue::Zero, 0}
                                      : CellValue::null();
    }
};

struct SequelaValues {
    CellValue incidence, prevalence;
};

// A run of the sequela table's incidence (field 2) or prevalence (field 3) figures, one per member.
void writeFigures(const SequelaValues *sv, size_t count, size_t field, RunWriter &out)
{
    const CellValue SequelaValues::*measure = field == 2 ? &SequelaValues::incidence : &SequelaValues::prevalence;
    for (size_t m = 0; m < count; ++m)
        (sv[m].*measure).writeTo(out);
}

// A BPU's group of the block being built: where its label is in the inputs (none: Empty) and its two measures.
struct GroupCells {
    const VArray *labels = nullptr;
    size_t label = 0;
    CellValue incidence, prevalence;
};

// A measure of a group of a cause without sequelae: Null when it is not asked for, the formula's value when its
// inputs are complete; otherwise no burden (0) for a group without any input and no value (Null) for one with
// only part of its inputs.
template <typename Formula>
inline CellValue groupMeasure(bool asked, const GroupState &state, bool complete, Formula &&formula)
{
    if (!asked)
        return CellValue::null();
    if (complete) {
        const Computed v = formula();
        return v.overflow ? CellValue::null() : CellValue{CellValue::Value, v.value};
    }
    return state.anyGiven() ? CellValue::null() : CellValue{CellValue::Zero, 0};
}

// A measure of a group of one sequela row, added to the cause's sum: no value when it is not asked for or its
// inputs are only partly given; a row without any stored input has no burden, and the cause's cell holds a
// number from then on.
template <typename Formula>
inline CellValue sequelaMeasure(bool asked, const GroupState &state, bool complete, CauseSum &sum, Formula &&formula)
{
    if (!asked)
        return CellValue::null();
    if (!state.anyGiven()) {
        sum.addZero();
        return {CellValue::Zero, 0};
    }
    if (!complete)
        return CellValue::null();
    const Computed v = formula();
    if (v.overflow)
        return CellValue::null();
    sum.add(v.value);
    return {CellValue::Value, v.value};
}

// FnBuildYld's work one block (year, cause and DAP set) at a time: each BPU's groups of the block are kept as
// their labels and numbers, a cause given per sequela gets its sequela array at group 0, and the cells are made
// only when the result takes the block's runs.
class YldBlocks
{
public:
    YldBlocks(const VArray &ArrADWIP, const VArray &MtxDAP, const QString &IOrP, vb::ErrorSink *errors,
              const CellNames *names, int nb, int nk, int nm)
        : m_inputs(ArrADWIP), m_in(ArrADWIP), m_mode(modeOf(IOrP)), m_nb(nb), m_nm(nm), m_groups(size_t(nm + 1)),
          m_daps(dapRows(MtxDAP, nk, errors)), m_block(size_t(nb + 1) * m_groups), m_sequelae(size_t(nb + 1)),
          m_firstTables(size_t(nb + 1)), m_firstInputs(size_t(nb + 1)),
          m_overflows(errors, names, QStringLiteral("FnBuildYld"))
    {
    }

    void compute(int y, int c, int k);
    // The cells of group m and measure f of the block computed last, BPU by BPU.
    void writeRun(int m, int f, RunWriter &out, size_t count);
    void finish() { m_overflows.finish(); }

private:
    void causeWithoutSequelae(int b, size_t inputs, const GroupState *states, DapRow &dap);
    void causeWithSequelae(int b, const VArray &X, const GroupState *states, DapRow &dap);
    void sequelaValues(const VArray &X, const vb::CellIndex &xi, int ns, int nxm, const GroupState *states,
                       DapRow &dap);
    // Kept out of the evaluation loops, which stay small enough for the formulas to go inline there.
    [[gnu::noinline]] VArray sequelaArray(const VArray &X, int ns, int nxm, size_t xM, size_t xF);
    // The table whose codes and labels this BPU's table of the block takes, if any.
    const VArray *codesAndLabels(const VArray &X, int ns, int nxm, size_t xM, size_t xF) const;
    // A cause's value summed over its sequelae; a sum beyond single precision has no value and is named.
    CellValue causeValue(bool incidence, const CauseSum &sum, const VArray &X, size_t label, int b)
    {
        const CellValue v = sum.value();
        if (v.kind == CellValue::Value && !std::isfinite(v.value)) [[unlikely]]
            return sumOverflow(incidence, X, label, b);
        return v;
    }
    [[gnu::noinline]] CellValue sumOverflow(bool incidence, const VArray &X, size_t label, int b);
    // Evaluates a measure of group m of BPU b (sequela row s, or -1), naming the cell when it overflows.
    template <typename Formula>
    Computed evaluate(bool incidence, int b, const GroupInputs &g, int s, Formula &&formula);

    const VArray &m_inputs;
    const vb::CellIndex m_in;
    const Mode m_mode;
    const int m_nb, m_nm;
    const size_t m_groups;
    std::vector<DapRow> m_daps;
    // The block being built: BPU b's groups from m_block[b * m_groups], its sequela array (or Empty).
    std::vector<GroupCells> m_block;
    std::vector<Variant> m_sequelae;
    VArray::SideList m_sideList; // of the sequela table made last
    // Each BPU's sequela table for the first DAP set of the year and cause being built: the tables of the other
    // DAP sets hold the same codes and labels.
    std::vector<VArray> m_firstTables;
    std::vector<const VArray *> m_firstInputs; // the sequela arrays they were made from
    CauseStates m_states;
    // The cause being built: where its sequela rows start, their values and the sums over them.
    std::vector<size_t> m_rows;
    std::vector<SequelaValues> m_values;
    std::vector<CauseSum> m_sumI, m_sumP;
    OverflowLog m_overflows;
    int m_y = 0, m_c = 0, m_k = 0; // the block being computed
    int m_bpu = 0;                 // the BPU whose sequela rows are evaluated
};

template <typename Formula>
Computed YldBlocks::evaluate(bool incidence, int b, const GroupInputs &g, int s, Formula &&formula)
{
    FormulaStatus status;
    const float v = formula(&status);
    if (status.overflow) [[unlikely]] {
        QString what = (incidence ? QStringLiteral("the IYLD of group ") : QStringLiteral("the PYLD of group "))
                       + vb::CStr(g[1]);
        if (s >= 0)
            what += QStringLiteral(", sequela %1").arg(s + 1);
        m_overflows.record(what, m_y, b, m_c, m_k);
    }
    return {v, status.overflow};
}

CellValue YldBlocks::sumOverflow(bool incidence, const VArray &X, size_t label, int b)
{
    m_overflows.record((incidence ? QStringLiteral("the IYLD of group ") : QStringLiteral("the PYLD of group "))
                           + vb::CStr(X.cellAt(label)) + QStringLiteral(", the sum of its sequelae"),
                       m_y, b, m_c, m_k);
    return CellValue::null();
}

void YldBlocks::compute(int y, int c, int k)
{
    m_y = y;
    m_c = c;
    m_k = k;
    if (k == 0) {
        m_states.read(m_inputs, m_in, y, c, m_nm);
        for (VArray &first : m_firstTables)
            first = VArray();
        std::fill(m_firstInputs.begin(), m_firstInputs.end(), nullptr);
    }
    DapRow &dap = m_daps[size_t(k)];
    for (int b = 0; b <= m_nb; ++b) {
        const size_t inputs = m_in(y, b, 0, c, 0, 0); // group 0, measure 0: the sequela array if any
        const Variant *sequelae = m_inputs.cellRef(inputs);
        if (sequelae && sequelae->isArray())
            causeWithSequelae(b, sequelae->array(), m_states.of(b), dap);
        else
            causeWithoutSequelae(b, inputs, m_states.of(b), dap);
    }
}

void YldBlocks::writeRun(int m, int f, RunWriter &out, size_t count)
{
    const GroupCells *g = m_block.data() + size_t(m);
    const size_t step = m_groups;
    switch (f) {
    case 0:
        if (m == 0)
            out.moveFrom(m_sequelae.data(), count);
        else
            out.putEmpty(count);
        break;
    case 1:
        for (size_t b = 0; b < count; ++b, g += step)
            if (g->labels)
                out.copyOf(*g->labels, g->label);
            else
                out.putEmpty();
        break;
    case 2:
        for (size_t b = 0; b < count; ++b, g += step)
            g->incidence.writeTo(out);
        break;
    default:
        for (size_t b = 0; b < count; ++b, g += step)
            g->prevalence.writeTo(out);
    }
}

// Each group's values from its own measures.
void YldBlocks::causeWithoutSequelae(int b, size_t inputs, const GroupState *states, DapRow &dap)
{
    const size_t inM = m_in.stride(5), inF = m_in.stride(6);
    const Mode mode = m_mode;
    const int nm = m_nm;
    GroupCells *out = m_block.data() + size_t(b) * m_groups;
    for (int m = 0; m <= nm; ++m) {
        const GroupInputs g{&m_inputs, inputs + size_t(m) * inM, inF};
        const GroupState &state = states[m];
        GroupCells &o = out[m];
        o.labels = &m_inputs;
        o.label = g.first + inF;
        o.incidence = groupMeasure(mode.incidence, state, state.incidenceComplete(), [&] {
            return evaluate(true, b, g, -1, [&](FormulaStatus *st) { return incidenceYld(g, state, dap, st); });
        });
        o.prevalence = groupMeasure(mode.prevalence, state, state.prevalenceComplete(), [&] {
            return evaluate(false, b, g, -1, [&](FormulaStatus *st) { return prevalenceYld(g, state, dap, st); });
        });
    }
}

// The sequela array of the rows' values; each group's value is the sum over the rows, its label the first row's.
// Groups past the sequela array's stay Empty.
void YldBlocks::causeWithSequelae(int b, const VArray &X, const GroupState *states, DapRow &dap)
{
    const vb::CellIndex xi(X);
    if (xi.rank() != 3 || xi.upper(3) < 7)
        throw VbError(vb::err::SubscriptOutOfRange);
    const int ns = X.ubound(1), nxm = X.ubound(2);
    // No sequela array of that shape, or more groups than the cause has.
    if (ns < -1 || nxm < -1 || nxm > m_nm)
        throw VbError(vb::err::SubscriptOutOfRange);
    // In X, once row s is in range, so are its groups 0..nxm and fields 0..7.
    const size_t xM = xi.stride(2), xF = xi.stride(3);
    m_bpu = b;
    sequelaValues(X, xi, ns, nxm, states, dap);
    m_sequelae[size_t(b)] = Variant(sequelaArray(X, ns, nxm, xM, xF));

    const size_t labels = nxm >= 0 ? xi(0, 0, 1) : 0;
    GroupCells *out = m_block.data() + size_t(b) * m_groups;
    for (int m = 0; m <= nxm; ++m) {
        GroupCells &o = out[m];
        o.labels = &X;
        o.label = labels + size_t(m) * xM;
        o.incidence = m_mode.incidence ? causeValue(true, m_sumI[size_t(m)], X, o.label, b) : CellValue::null();
        o.prevalence = m_mode.prevalence ? causeValue(false, m_sumP[size_t(m)], X, o.label, b) : CellValue::null();
    }
    for (int m = nxm + 1; m <= m_nm; ++m)
        out[m] = GroupCells();
}

// The values of every row's groups, into m_values row by row, and their sums by group.
void YldBlocks::sequelaValues(const VArray &X, const vb::CellIndex &xi, int ns, int nxm, const GroupState *states,
                              DapRow &dap)
{
    const size_t xM = xi.stride(2), xF = xi.stride(3);
    const Mode mode = m_mode;
    m_sumI.assign(size_t(nxm + 1), CauseSum());
    m_sumP.assign(size_t(nxm + 1), CauseSum());
    m_rows.resize(size_t(ns + 1));
    m_values.resize(size_t(ns + 1) * size_t(nxm + 1));
    CauseSum *sumI = m_sumI.data(), *sumP = m_sumP.data();
    SequelaValues *v = m_values.data();
    for (int s = 0; s <= ns; ++s) {
        const size_t xs = xi(s, 0, 0);
        m_rows[size_t(s)] = xs;
        for (int m = 0; m <= nxm; ++m, ++v) {
            const GroupInputs g{&X, xs + size_t(m) * xM, xF};
            const GroupState &state = *states++;
            v->incidence = sequelaMeasure(mode.incidence, state, state.incidenceComplete(), sumI[m], [&] {
                return evaluate(true, m_bpu, g, s, [&](FormulaStatus *st) { return incidenceYld(g, state, dap, st); });
            });
            v->prevalence = sequelaMeasure(mode.prevalence, state, state.prevalenceComplete(), sumP[m], [&] {
                return evaluate(false, m_bpu, g, s,
                                [&](FormulaStatus *st) { return prevalenceYld(g, state, dap, st); });
            });
        }
    }
}

namespace {

// Two input cells a sequela table takes as its codes or labels give the same cell there: equal texts, or both
// Empty or both Null.
bool sameText(const Variant *a, const Variant *b)
{
    if (a == b)
        return a != nullptr;
    if (!a || !b || a->type() != b->type())
        return false;
    return a->isString() || a->isEmpty() || a->isNull() ? a->sameAs(*b) : false;
}

} // namespace

const VArray *YldBlocks::codesAndLabels(const VArray &X, int ns, int nxm, size_t xM, size_t xF) const
{
    const size_t b = size_t(m_bpu);
    auto fits = [&](const VArray &t) {
        return t.isTyped() && t.rank() == 3 && t.ubound(1) == ns && t.ubound(2) == nxm;
    };
    // The first DAP set's table of this BPU was made from the same sequela array.
    if (m_k > 0)
        return fits(m_firstTables[b]) ? &m_firstTables[b] : nullptr;
    // The previous BPU's, when its sequela array holds the same codes and labels (as BPUs nearly always do).
    if (b == 0 || !fits(m_firstTables[b - 1]) || !m_firstInputs[b - 1] || X.dims() != m_firstInputs[b - 1]->dims())
        return nullptr;
    const VArray &Y = *m_firstInputs[b - 1];
    for (int s = 0; s <= ns; ++s) {
        const size_t row = m_rows[size_t(s)];
        if (!sameText(X.cellRef(row), Y.cellRef(row)))
            return nullptr;
        for (int m = 0; m <= nxm; ++m)
            if (!sameText(X.cellRef(row + size_t(m) * xM + xF), Y.cellRef(row + size_t(m) * xM + xF)))
                return nullptr;
    }
    return &m_firstTables[b - 1];
}

// The sequela array (0 To ns, 0 To nxm, 0 To 3), built a row's groups at a time: the codes (at group 0), the
// labels, the incidence and the prevalence values.
VArray YldBlocks::sequelaArray(const VArray &X, int ns, int nxm, size_t xM, size_t xF)
{
    size_t row = 0, field = 0;
    VArray &first = m_firstTables[size_t(m_bpu)];
    if (m_k == 0)
        m_firstInputs[size_t(m_bpu)] = &X;
    if (const VArray *like = codesAndLabels(X, ns, nxm, xM, xF)) {
        // The codes and labels as the first DAP set's table holds them; the values of this one.
        VArray table = VArray::generateTypedRunsLike(*like, {2, 1, 3},
                                                     [&](VArray::TypedRun &run, size_t, size_t, size_t count) {
                                                         const size_t r = row, f = field;
                                                         if (++row > size_t(ns)) {
                                                             row = 0;
                                                             ++field;
                                                         }
                                                         const SequelaValues *sv = m_values.data() + r * count;
                                                         RunWriter out(run);
                                                         switch (f) {
                                                         case 0:
                                                         case 1: run.keep(count); break;
                                                         default: writeFigures(sv, count, f, out);
                                                         }
                                                     });
        table.shareSideList(m_sideList);
        if (m_k == 0)
            first = table;
        return table;
    }
    // Read from the side list of the table made last where the texts are the same.
    VArray table = VArray::generateTypedRuns(
        {Dim{0, ns}, Dim{0, nxm}, Dim{0, 3}}, {2, 1, 3}, yldSequelaLayout(),
        [&](VArray::TypedRun &run, size_t, size_t, size_t count) {
            const size_t r = row, f = field;
            if (++row > size_t(ns)) {
                row = 0;
                ++field;
            }
            RunWriter out(run);
            const size_t in = m_rows[r];
            const SequelaValues *sv = m_values.data() + r * count;
            switch (f) {
            case 0:
                out.copyOf(X, in);
                out.putEmpty(count - 1);
                break;
            case 1:
                for (size_t m = 0; m < count; ++m)
                    out.copyOf(X, in + m * xM + xF);
                break;
            default: writeFigures(sv, count, f, out);
            }
        },
        &m_sideList);
    // Tens of thousands of these stay with the results, most holding the same codes and labels as the one before.
    table.shareSideList(m_sideList);
    if (m_k == 0)
        first = table;
    return table;
}

} // namespace

VArray FnBuildYld(const VArray &ArrADWIP, const VArray &MtxDAP, const QString &IOrP, vb::ErrorSink *errors,
                  ui::NoticeSink *messages, const CellNames *names)
{
    // Taking the bounds is not covered by the build's handler: its errors go to the caller.
    const int ny = ArrADWIP.ubound(1), nb = ArrADWIP.ubound(2), nc = ArrADWIP.ubound(4), nm = ArrADWIP.ubound(5);
    const int nk = MtxDAP.ubound(1);
    checkCounts({ny, nb, nk, nc, nm});

    try {
        YldBlocks blocks(ArrADWIP, MtxDAP, IOrP, errors, names, nb, nk, nm);
        // Every group's measures 0..7 are read without a check of their own.
        if (ArrADWIP.rank() != 6 || ArrADWIP.ubound(6) < 7)
            throw VbError(vb::err::SubscriptOutOfRange);
        VArray yld = buildInRuns(
            {ny, nb, nk, nc, nm, 3}, yldLayout(), [&](int y, int c, int k) { blocks.compute(y, c, k); },
            [&](int m, int f, RunWriter &out, size_t count) { blocks.writeRun(m, f, out, count); });
        blocks.finish();
        return yld;
    } catch (const VbError &e) {
        reportBuilderError(messages, e);
        return VArray();
    }
}

} // namespace vorn
