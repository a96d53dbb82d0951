/*
 * Works out YLL in two steps: first the YLL of one death per year, BPU, DAP set and age-sex group,
 * then its product with the deaths of each cause. The first result has the shape the second step
 * reads as yllPerDeath, labels included, so it has to be made first. Cells whose value overflows
 * become Null and are collected in an overflow log, which is finished on the normal and on the
 * error path alike. A VbError does not leave either builder: it is reported to messages and the
 * caller gets an array without content.
 */
#include "kernel/YllBuilder.h"
#include "kernel/BurdenFormulas.h"
#include "kernel/CellArith.h"
#include "platform/value/CellIndex.h"
#include "kernel/KernelDetail.h"
#include "kernel/ResultArrays.h"
#include "platform/value/Runtime.h"
#include <cmath>

namespace vorn {

using vb::Dim;
using vb::Variant;
using vb::VArray;
using vb::VbError;
using namespace kernel_detail;

VArray FnYllPerDth(const VArray &ArrAGD, const VArray &MtxDAP, const VArray &MtxLTS, vb::ErrorSink *errors,
                   ui::NoticeSink *messages, const CellNames *names)
{
    // Declared outside the try so that the handler can still finish it.
    OverflowLog overflows(errors, names, QStringLiteral("FnYllPerDth"));
    try {
        const int ny = ArrAGD.ubound(1), nb = ArrAGD.ubound(2), nm = ArrAGD.ubound(5);
        const int nk = MtxDAP.ubound(1);
        // The cause dimension has the single index 0, because the YLL of one death does not depend
        // on the cause. Of the last dimension, field 0 takes the label and field 1 the value.
        VArray perDeath({Dim{0, ny}, Dim{0, nb}, Dim{0, nk}, Dim{0, 0}, Dim{0, nm}, Dim{0, 2}});
        const vb::CellIndex in(ArrAGD);
        const vb::CellIndex out(perDeath);
        const Variant *src = ArrAGD.data();
        Variant *dst = perDeath.data();
        std::vector<DapRow> daps = dapRows(MtxDAP, nk, errors);
        // Has to come before the loops, which read through src and take the average age from field
        // 1 of the sixth dimension.
        if (in.rank() != 6 || in.upper(6) < 1)
            throw VbError(vb::err::SubscriptOutOfRange);

        for (int y = 0; y <= ny; ++y)
            for (int b = 0; b <= nb; ++b)
                for (int k = 0; k <= nk; ++k) {
                    clearUpperVectorState();
                    // One row serves its DAP set for all years and BPUs. It is taken by reference,
                    // so whatever its error collector has gathered stays with the set.
                    DapRow &dap = daps[size_t(k)];
                    for (int m = 0; m <= nm; ++m) {
                        const Variant &label = src[in(y, b, 0, 0, m, 0)];
                        const Variant &age = src[in(y, b, 0, 0, m, 1)];
                        Variant *o = dst + out(y, b, k, 0, m, 0);
                        // The label is written before the age is tested, so a group without an age
                        // still carries the label that FnBuildYll may fall back on.
                        o[0] = label;
                        // No average age at death, no YLL: an empty one is not age 0.
                        if (isMissing(age)) {
                            o[out.stride(6)] = Variant::null();
                            continue;
                        }
                        // The sex is the first character of the trimmed label: " M15" gives "M".
                        const QString sex = vb::Left(vb::Trim(vb::CStr(label)), 1);
                        const float a = age.toSingle();
                        const float L = FnGetLE(MtxLTS, a, sex);
                        FormulaStatus status;
                        const double v = FnYLLF(a, L, dap.r(), dap.K(), dap.weight(), dap.errors(), &status);
                        if (status.overflow) {
                            // The -1 stands in the cause position, as this value belongs to no
                            // cause.
                            overflows.record(QStringLiteral("the YLL of one death in group ") + vb::CStr(label), y, b,
                                             -1, k);
                            o[out.stride(6)] = Variant::null();
                        } else {
                            o[out.stride(6)] = Variant(v);
                        }
                    }
                }
        overflows.finish();
        return perDeath;
    } catch (const VbError &e) {
        // Overflows recorded before the error are still handed on, although the array itself is
        // given up.
        overflows.finish();
        reportBuilderError(messages, e);
        return VArray();
    }
}

namespace {

// A YLL that is no number (deaths times the YLL of one death beyond double precision, whatever branch of the
// formula gave the YLL of one death) has no value: the cell is Null and named.
class YllCells
{
public:
    YllCells(const VArray &ArrDBC, vb::ErrorSink *errors, const CellNames *names)
        : m_dbc(ArrDBC), m_overflows(errors, names, QStringLiteral("FnBuildYll"))
    {
    }

    // Only Double and Single values are tested; a value of another type, Null included, passes
    // unchanged. labelAt is a flat position in ArrDBC, and the label there is read only when an
    // overflow has to be named.
    Variant checked(Variant v, size_t labelAt, int y, int b, int k, int c)
    {
        if ((v.type() == vb::VarType::Double || v.type() == vb::VarType::Single) && !std::isfinite(v.toDouble()))
            [[unlikely]] {
            m_overflows.record(QStringLiteral("the YLL of group ") + vb::CStr(m_dbc.cellAt(labelAt)), y, b, c, k);
            return Variant::null();
        }
        return v;
    }
    void finish() { m_overflows.finish(); }

private:
    // Held by reference, so the deaths array has to outlive this object.
    const VArray &m_dbc;
    OverflowLog m_overflows;
};

} // namespace

VArray FnBuildYll(const VArray &ArrDBC, const VArray &yllPerDeath, ui::NoticeSink *messages, vb::ErrorSink *errors,
                  const CellNames *names)
{
    YllCells cells(ArrDBC, errors, names);
    try {
        const int ny = ArrDBC.ubound(1), nb = ArrDBC.ubound(2), nc = ArrDBC.ubound(4), nm = ArrDBC.ubound(5);
        const int nk = yllPerDeath.ubound(3);
        checkCounts({ny, nb, nk, nc, nm});
        const vb::CellIndex in(ArrDBC);
        const vb::CellIndex pd(yllPerDeath);
        // The deaths are read by value: they stay in memory with their cells typed.
        const Variant *perDeath = yllPerDeath.data();
        const size_t inF = in.stride(6);
        // Deaths are read from field 2 of ArrDBC and the YLL of one death from field 1 of
        // yllPerDeath, hence the different minimums.
        if (in.rank() != 6 || in.upper(6) < 2 || pd.rank() != 6 || pd.upper(6) < 1)
            throw VbError(vb::err::SubscriptOutOfRange);

        vb::CellCopier copier;
        auto label = [&](size_t flat) {
            if (const Variant *cell = ArrDBC.cellRef(flat))
                return copier.copy(*cell);
            return ArrDBC.cellAt(flat);
        };
        // The pass below adds up strides without checking an index, so these conditions have to
        // prove beforehand that yllPerDeath reaches as far as ArrDBC in years, BPUs and groups.
        // Where they fail, the block-wise build further down does the work with checks.
        if (fromZero(ArrDBC, 2) && ArrDBC.ubound(3) >= 0 && fromZero(yllPerDeath, 1) && pd.upper(1) >= ny
            && pd.upper(2) >= nb && pd.upper(4) >= 0 && pd.upper(5) >= nm) {
            // Every cell the result needs is there: the result is made in one pass in storage order.
            const size_t s1 = in.stride(1), s2 = in.stride(2), s4 = in.stride(4), s5 = in.stride(5);
            const size_t p1 = pd.stride(1), p2 = pd.stride(2), p3 = pd.stride(3), p5 = pd.stride(5);
            const size_t pF = pd.stride(6);
            // Runs along the years, or with a single year along the BPUs: storage order either way.
            const bool alongYears = ny > 0;
            // Cells of the result that lie between neighbours in each dimension, the year varying
            // fastest. With ny=1, nb=2, nk=1, nc=3, nm=4 they are 6, 12, 48 and 240, so flat 294
            // is year 0, BPU 0, DAP set 1, cause 0, group 1, field 1.
            const size_t o3 = size_t(ny + 1) * size_t(nb + 1), o4 = o3 * size_t(nk + 1), o5 = o4 * size_t(nc + 1);
            const size_t o6 = o5 * size_t(nm + 1);
            // Distance in each input from one cell of a run to the next. It must follow the same
            // dimension as the run order given to generateTypedRuns, or values land in the wrong
            // year or BPU.
            const size_t dStep = alongYears ? s1 : s2, pStep = alongYears ? p1 : p2;
            VArray yll = VArray::generateTypedRuns(
                {Dim{0, ny}, Dim{0, nb}, Dim{0, nk}, Dim{0, nc}, Dim{0, nm}, Dim{0, 2}},
                {alongYears ? 1 : 2, alongYears ? 2 : 1, 3, 4, 5, 6}, yllLayout(),
                [&](VArray::TypedRun &run, size_t flat, size_t, size_t count) {
                    const size_t y = flat % size_t(ny + 1), b0 = (flat / size_t(ny + 1)) % size_t(nb + 1);
                    const size_t k = (flat / o3) % size_t(nk + 1), c = (flat / o4) % size_t(nc + 1);
                    const size_t m = (flat / o5) % size_t(nm + 1), field = flat / o6;
                    // The DAP set does not enter d, since deaths are the same for all sets;
                    // likewise the cause does not enter p.
                    const size_t d = y * s1 + b0 * s2 + c * s4 + m * s5;
                    const Variant *p = perDeath + y * p1 + b0 * p2 + k * p3 + m * p5 + pF;
                    RunWriter out(run);
                    switch (field) {
                    case 0: out.putEmpty(count); break;
                    case 1: {
                        // A cause without cause-of-death rows has no labels in ArrDBC: its groups' own, as
                        // the YLL of one death (and the stored rows) carry them.
                        const size_t ownLabel = size_t(p - perDeath) - pF;
                        // Here b counts cells within the run, which are years when the run goes
                        // along the years, not necessarily BPUs.
                        for (size_t b = 0; b < count; ++b) {
                            const size_t at = d + b * dStep + inF;
                            if (const Variant *cell = ArrDBC.cellRef(at)) {
                                if (!cell->isEmpty())
                                    run.copy(*cell);
                                else
                                    out.copyOf(yllPerDeath, ownLabel + b * pStep);
                            } else if (Variant v = ArrDBC.cellAt(at); !v.isEmpty()) {
                                run.take(std::move(v));
                            } else {
                                out.copyOf(yllPerDeath, ownLabel + b * pStep);
                            }
                        }
                        break;
                    }
                    default: {
                        const VArray::NumberRun deathsRun(ArrDBC, d + 2 * inF, dStep, count);
                        for (size_t b = 0; b < count; ++b) {
                            // Deaths and the YLL of one death as numbers, as nearly always: their product as
                            // cellProduct makes it, without cells.
                            const Variant &one = p[b * pStep];
                            double deaths;
                            if (one.type() == vb::VarType::Double
                                && deathsRun.at(b, deaths) != VArray::NumberKind::Other) {
                                const double v = deaths * one.toDouble();
                                // A product such as 1e300 times 1e10 is infinite and falls through
                                // to the checked path below, which records it and writes Null.
                                // Ordinary ones, such as 12 deaths times 30.5 = 366, are written
                                // directly.
                                if (std::isfinite(v)) {
                                    run.real(v);
                                    continue;
                                }
                            }
                            out.put([&] {
                                const size_t at = d + b * dStep;
                                // Turns the place in the run back into year and BPU for the
                                // overflow message: with a single year and b0 = 0, the cell at b =
                                // 2 is year 0, BPU 2.
                                const int yy = int(alongYears ? y + b : y), bb = int(alongYears ? b0 : b0 + b);
                                return cells.checked(cellProduct(ArrDBC.cellAt(at + 2 * inF), p[b * pStep]), at + inF,
                                                     yy, bb, int(k), int(c));
                            });
                        }
                    }
                    }
                });
            cells.finish();
            return yll;
        }

        // The results of one year, DAP set and cause; yll takes them in runs once all BPUs are done.
        Slab slab(nb + 1, nm + 1, 3);
        const size_t oF = slab.fieldStride();
        const size_t inM = in.stride(5), pdM = pd.stride(5);
        const int pdLast = pd.upper(5);
        // The callback takes cause before DAP set, unlike the dimension order of the result.
        VArray yll = buildInBlocks({ny, nb, nk, nc, nm, 2}, yllLayout(), slab, [&](int y, int c, int k) {
            for (int b = 0; b <= nb; ++b) {
                // Once group 0 is in range, so are the later groups of ArrDBC; yllPerDeath may have fewer.
                size_t d = 0;
                // Stays at group 0 once set, while d moves on with each group; that is why the
                // reads through p add m times pdM and those through d do not.
                const Variant *p = nullptr;
                for (int m = 0; m <= nm; ++m) {
                    d = m == 0 ? in(y, b, 0, c, 0, 0) : d + inM;
                    Variant *o = slab.at(b, m);
                    o[oF] = label(d + inF);
                    if (m == 0)
                        p = perDeath + pd(y, b, k, 0, 0, 1);
                    else if (m > pdLast)
                        throw VbError(vb::err::SubscriptOutOfRange);
                    // A cause without cause-of-death rows: the group's own label, as above.
                    if (o[oF].isEmpty())
                        o[oF] = yllPerDeath.cellAt(size_t(p - perDeath) - pd.stride(6) + size_t(m) * pdM);
                    o[2 * oF] = cells.checked(cellProduct(ArrDBC.cellAt(d + 2 * inF), p[size_t(m) * pdM]), d + inF, y,
                                              b, k, c);
                }
            }
        });
        cells.finish();
        return yll;
    } catch (const VbError &e) {
        // Also reached when yllPerDeath has too few groups: one missing group costs the whole
        // result, not just its own cells.
        cells.finish();
        reportBuilderError(messages, e);
        return VArray();
    }
}

} // namespace vorn
