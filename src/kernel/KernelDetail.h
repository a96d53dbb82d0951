// Pieces the builders share: per-DAP-set error de-duplication, the DAP row as the formulas take it, and the
// building of result arrays block by block and run by run.
#pragma once
#include "kernel/BurdenFormulas.h"
#include "kernel/VectorState.h"
#include "platform/ui/Notice.h"
#include "platform/value/Step.h"
#include "platform/value/Variant.h"
#include <QSet>
#include <QString>
#include <array>
#include <initializer_list>
#include <new>
#include <vector>

namespace vorn::kernel_detail {

// Forwards each distinct (number, description, source) once. The formulas run once per group and cause; an
// invalid DAP parameter would otherwise record the same error hundreds of thousands of times, and the error log
// repeats the whole list at every record.
class OnceErrorSink : public vb::ErrorSink
{
public:
    explicit OnceErrorSink(vb::ErrorSink *target) : m_target(target) {}
    void record(int number, const QString &description, const QString &source) override
    {
        if (!m_target)
            return;
        const QString key = QString::number(number) + QChar(0x1f) + description + QChar(0x1f) + source;
        if (m_seen.contains(key))
            return;
        m_seen.insert(key);
        m_target->record(number, description, source);
    }

private:
    vb::ErrorSink *m_target;
    QSet<QString> m_seen;
};

// One DAP set's r and K (single precision) and Beta and C, converted on first use as the formulas need them.
class DapRow
{
public:
    DapRow(const vb::VArray &MtxDAP, int row, vb::ErrorSink *errors) : m_dap(&MtxDAP), m_row(row), m_errors(errors) {}

    float r()
    {
        if (!m_converted)
            convert();
        return m_r;
    }
    float K()
    {
        if (!m_converted)
            convert();
        return m_K;
    }
    const AgeWeight &weight()
    {
        if (!m_converted)
            convert();
        return m_w;
    }
    // The same prepared for the YLD formulas.
    const YldParameters &yld()
    {
        if (!m_converted)
            convert();
        return m_yld;
    }
    vb::ErrorSink *errors() { return &m_errors; }

private:
    void convert()
    {
        m_r = m_dap->at({m_row, 1}).toSingle();
        m_K = m_dap->at({m_row, 2}).toSingle();
        // Without age weighting Beta and C play no part, so they are not handed on to be checked (as the
        // calculators do).
        m_w = m_K == 0 ? AgeWeight::from(vb::Variant(), vb::Variant())
                       : AgeWeight::from(m_dap->at({m_row, 3}), m_dap->at({m_row, 4}));
        m_yld = YldParameters::from(m_r, m_K, m_w);
        m_converted = true;
    }

    const vb::VArray *m_dap;
    int m_row;
    OnceErrorSink m_errors;
    bool m_converted = false;
    float m_r = 0, m_K = 0;
    AgeWeight m_w;
    YldParameters m_yld;
};

inline std::vector<DapRow> dapRows(const vb::VArray &MtxDAP, int lastRow, vb::ErrorSink *errors)
{
    std::vector<DapRow> rows;
    rows.reserve(size_t(lastRow + 1));
    for (int k = 0; k <= lastRow; ++k)
        rows.emplace_back(MtxDAP, k, errors);
    return rows;
}

// The builders' error box: the number followed directly by the description, for positive numbers.
inline void reportBuilderError(ui::NoticeSink *messages, const vb::VbError &e)
{
    if (e.number() > 0)
        ui::notify(messages, {QString::number(e.number()) + e.description()});
}

inline bool isMissing(const vb::Variant &v)
{
    return v.isEmpty() || v.isNull();
}

// The bounds a builder takes from ubound() make an array: raises error 9 where making it would.
inline void checkCounts(std::initializer_list<int> uppers)
{
    for (int u : uppers)
        if (u < -1)
            throw vb::VbError(vb::err::SubscriptOutOfRange);
}

// The cells of one block of a result array (one year, DAP set and cause: every BPU, age-sex group and measure),
// BPU fastest, then group, then measure. A builder fills the block in its own order; buildInBlocks then moves
// the cells into the result a BPU run at a time, leaving the slab Empty for the next block.
class Slab
{
public:
    Slab(int bpus, int groups, int fields)
        : m_bpus(size_t(bpus)), m_groups(size_t(groups)), m_cells(m_bpus * m_groups * size_t(fields))
    {
    }

    // Measure f of group m for BPU b is at(b, m)[f * fieldStride()].
    vb::Variant *at(int b, int m) { return m_cells.data() + size_t(m) * m_bpus + size_t(b); }
    size_t fieldStride() const { return m_bpus * m_groups; }

private:
    size_t m_bpus, m_groups;
    std::vector<vb::Variant> m_cells;
};

// The cells of one run of a typed result array as VArray::generateTypedRuns hands it out, built once each, in run
// order. No write fails (make must not throw), so a run is always built whole, as generateTypedRuns asks.
class RunWriter
{
public:
    explicit RunWriter(vb::VArray::TypedRun &run) noexcept : m_run(run) {}

    // Sets the next cell as make() returns it.
    template <typename Make> void put(Make &&make) noexcept { m_run.take(make()); }
    void putEmpty(size_t count = 1) noexcept { m_run.empty(count); }
    // A copy of a cell of a, by reference where it has one (a text is then copied only if the result needs it).
    void copyOf(const vb::VArray &a, size_t flat) noexcept
    {
        if (const vb::Variant *cell = a.cellRef(flat))
            m_run.copy(*cell);
        else
            m_run.take(a.cellAt(flat));
    }
    // Moves count cells from src onwards into the next places; the src cells are left Empty.
    void moveFrom(vb::Variant *src, size_t count) noexcept
    {
        for (size_t i = 0; i < count; ++i) {
            m_run.take(std::move(src[i]));
            src[i] = vb::Variant();
        }
    }
    vb::VArray::TypedRun &run() noexcept { return m_run; }

private:
    vb::VArray::TypedRun &m_run;
};

// A typed result array (0 To uppers[0], ..., 0 To uppers[5]) of (year, BPU, DAP set, cause, group, measure), built block
// by block in the builders' loop order (year, then cause, then DAP set): computeBlock(y, c, k) computes the block,
// then writeRun(m, f, out, count) builds the block's cells of group m and measure f for BPUs 0 to count - 1 with
// out, once each, without the result being filled with Empty first. An upper bound below -1 raises error 9, as
// making the array would. With no cells at all the blocks are still computed, for the errors they raise.
template <typename Compute, typename Write>
vb::VArray buildInRuns(const std::array<int, 6> &uppers, vb::VArray::Layout layout, Compute &&computeBlock,
                       Write &&writeRun)
{
    checkCounts({uppers[0], uppers[1], uppers[2], uppers[3], uppers[4], uppers[5]});
    const int ny = uppers[0], nk = uppers[2], nc = uppers[3], nm = uppers[4], nf = uppers[5];
    // The runs come group by group, then measure by measure, then block by block.
    int y = 0, c = 0, k = -1, m = nm, f = nf;
    vb::VArray out = vb::VArray::generateTypedRuns({vb::Dim{0, uppers[0]}, vb::Dim{0, uppers[1]}, vb::Dim{0, uppers[2]},
                                                    vb::Dim{0, uppers[3]}, vb::Dim{0, uppers[4]},
                                                    vb::Dim{0, uppers[5]}},
                                                   {2, 5, 6, 3, 4, 1}, layout,
                                                   [&](vb::VArray::TypedRun &run, size_t, size_t, size_t count) {
                                                       if (++m > nm) {
                                                           m = 0;
                                                           if (++f > nf) {
                                                               f = 0;
                                                               if (++k > nk) {
                                                                   k = 0;
                                                                   if (++c > nc) {
                                                                       c = 0;
                                                                       ++y;
                                                                   }
                                                               }
                                                               clearUpperVectorState();
                                                               computeBlock(y, c, k);
                                                           }
                                                       }
                                                       RunWriter writer(run);
                                                       writeRun(m, f, writer, count);
                                                   });
    if (out.size() == 0)
        for (y = 0; y <= ny; ++y)
            for (c = 0; c <= nc; ++c)
                for (k = 0; k <= nk; ++k) {
                    clearUpperVectorState();
                    computeBlock(y, c, k);
                }
    return out;
}

// The same with the block's cells in slab: computeBlock(y, c, k) fills it, and its cells go into the result a BPU
// run at a time, leaving the slab Empty for the next block.
template <typename F>
vb::VArray buildInBlocks(const std::array<int, 6> &uppers, vb::VArray::Layout layout, Slab &slab, F &&computeBlock)
{
    const size_t fieldStride = slab.fieldStride();
    return buildInRuns(uppers, layout, computeBlock, [&](int m, int f, RunWriter &out, size_t count) {
        out.moveFrom(slab.at(0, m) + size_t(f) * fieldStride, count);
    });
}

// Six dimensions from 0, the last at least 0 To lastField: an array as the builders make them.
inline bool fromZero(const vb::VArray &a, int lastField)
{
    if (a.rank() != 6 || a.ubound(6) < lastField)
        return false;
    for (int d = 1; d <= 6; ++d)
        if (a.lbound(d) != 0)
            return false;
    return true;
}

} // namespace vorn::kernel_detail
