#include "kernel/DalyBuilder.h"
#include "kernel/AgeGroupAlign.h"
#include "kernel/CellArith.h"
#include "platform/value/CellIndex.h"
#include "kernel/KernelDetail.h"
#include "kernel/CellNames.h"
#include "kernel/ResultArrays.h"
#include "platform/value/Runtime.h"
#include <cmath>
#include <vector>

namespace vorn {

using vb::Dim;
using vb::Variant;
using vb::VArray;
using vb::VbError;
using namespace kernel_detail;

namespace {

// A new sequela array on another scheme's groups: the codes of source's rows and the labels of the scheme,
// values Empty.
VArray relabelledSequelae(const VArray &source, const VArray &labels)
{
    const int ns = source.ubound(1);
    const int nm = labels.ubound(1);
    VArray s({Dim{0, ns}, Dim{0, nm}, Dim{0, 3}});
    for (int r = 0; r <= ns; ++r) {
        s.at({r, 0, 0}) = source.value({r, 0, 0});
        for (int a = 0; a <= nm; ++a)
            s.at({r, a, 1}) = labels.at({a});
    }
    return s;
}

// A YLL sequela array with four fields: the YLL in both value fields.
VArray fourFieldCopy(const VArray &x)
{
    const int ns = x.ubound(1), nm = x.ubound(2);
    VArray s({Dim{0, ns}, Dim{0, nm}, Dim{0, 3}});
    for (int r = 0; r <= ns; ++r) {
        s.at({r, 0, 0}) = x.value({r, 0, 0});
        for (int a = 0; a <= nm; ++a) {
            s.at({r, a, 1}) = x.value({r, a, 1});
            s.at({r, a, 2}) = x.value({r, a, 2});
            s.at({r, a, 3}) = x.value({r, a, 2});
        }
    }
    return s;
}

// The other side's value joins the base group's. A DALY needs every part it is made of: a Null on either side (a
// YLL or a YLD without value) makes the DALY Null, whatever the other parts hold. Empty counts 0.
inline void mergeValue(Variant &base, const Variant &other)
{
    using vb::VarType;
    const VarType tb = base.type(), to = other.type();
    // The cells a run holds nearly always: a Single YLD and a Double YLL, which add as Doubles.
    if ((tb == VarType::Single || tb == VarType::Double) && (to == VarType::Single || to == VarType::Double)) {
        if (tb == VarType::Single && to == VarType::Single)
            base = Variant(base.toSingle() + other.toSingle());
        else
            base = Variant(base.toDouble() + other.toDouble());
        return;
    }
    if (base.isNull())
        return;
    if (other.isNull())
        base = other;
    else
        base = cellSum(base, other);
}

inline bool nonFinite(const Variant &v)
{
    using vb::VarType;
    return (v.type() == VarType::Double || v.type() == VarType::Single) && !std::isfinite(v.toDouble());
}

// A DALY that is no number (a sum beyond double, or for a sequela single, precision) has no value: the cell is
// Null and named, as the YLD and YLL builders do with theirs.
class DalyOverflows
{
public:
    DalyOverflows(vb::ErrorSink *errors, const CellNames *names) : m_log(errors, names, QStringLiteral("FnBuildDaly"))
    {
    }
    // measure 2 IDALY, 3 PDALY; sequela row s, or -1 for the cause's cell.
    void name(int measure, const Variant &label, int s, int y, int b, int k, int c)
    {
        QString what = (measure == 2 ? QStringLiteral("the IDALY of group ") : QStringLiteral("the PDALY of group "))
                       + vb::CStr(label);
        if (s >= 0)
            what += QStringLiteral(", sequela %1").arg(s + 1);
        m_log.record(what, y, b, c, k);
    }
    void finish() { m_log.finish(); }

private:
    OverflowLog m_log;
};

// The place (year, BPU, DAP set, cause) of a flat position of a result array's first four dimensions.
struct Place {
    int y, b, k, c;
};
inline Place placeOf(const std::vector<Dim> &dims, size_t flat)
{
    size_t n[4];
    for (int d = 0; d < 4; ++d)
        n[d] = size_t(dims[size_t(d)].count());
    const int y = int(flat % n[0]);
    flat /= n[0];
    const int b = int(flat % n[1]);
    flat /= n[1];
    const int k = int(flat % n[2]);
    return {y, b, k, int((flat / n[2]) % n[3])};
}

// Sequela rows: an Empty base value takes the other side's, otherwise the two add; Null on either side is Null.
void mergeSequelae(Variant &baseCell, const VArray &other, const std::vector<int> &target, bool otherIsYll,
                   DalyOverflows &overflows, const Place &at)
{
    VArray &sd = baseCell.array();
    sd.makeOrdinary(); // changed in place below, then typed again (keepTyped)
    for (int s = 0; s <= other.ubound(1); ++s)
        for (int a = 0; a <= other.ubound(2); ++a) {
            if (size_t(a) >= target.size())
                throw VbError(vb::err::SubscriptOutOfRange);
            const int t = target[size_t(a)];
            for (int m = 2; m <= 3; ++m) {
                const Variant so = other.value({s, a, otherIsYll ? 2 : m});
                Variant &d = sd.at({s, t, m});
                // A sequela's group sum lacking one of its groups has no value either; the base rows start Empty.
                if (d.isNull())
                    continue;
                d = so.isNull() ? so : d.isEmpty() ? so : cellSum(so, d);
                if (nonFinite(d)) [[unlikely]] {
                    overflows.name(m, sd.at({s, t, 1}), s, at.y, at.b, at.k, at.c);
                    d = Variant::null();
                }
            }
        }
}

// A sequela table the DALY made or changed is kept typed, as the results are (a shared YLD one already is).
void keepTyped(Variant &sequelae)
{
    if (sequelae.isArray() && !sequelae.array().isTyped())
        sequelae = Variant(sequelae.array().typed(VArray::Width::Eight, false));
}

std::vector<int> baseIndexes(const VArray &mapping, int otherLast)
{
    std::vector<int> t(size_t(otherLast + 1));
    for (int a = 0; a <= otherLast; ++a)
        t[size_t(a)] = mapping.at({a, 2}).toInt();
    return t;
}

// A DALY cell from a YLD cell and the YLL cells joining it when all of them hold a Single or a Double: set in run
// as mergeValue would make it (Singles add as Singles, a Double makes the sum a Double), true then. False, with
// nothing set, for any other cell and for a sum that is no number (those take the cells' own path).
// The cells are cell b of the runs yld and join.
inline bool numberSum(const VArray::NumberRun &yld, const std::vector<VArray::NumberRun> &join, size_t b,
                      VArray::TypedRun &run)
{
    using K = VArray::NumberKind;
    double sum;
    K kind = yld.at(b, sum);
    if (kind == K::Other)
        return false;
    for (const VArray::NumberRun &other : join) {
        double o;
        const K ko = other.at(b, o);
        if (ko == K::Other)
            return false;
        if (kind == K::Single && ko == K::Single) {
            sum = float(sum) + float(o);
        } else {
            sum += o;
            kind = K::Double;
        }
    }
    if (!std::isfinite(sum))
        return false;
    if (kind == K::Single)
        run.single(float(sum));
    else
        run.real(sum);
    return true;
}

// The YLD as FnBuildYld makes it (four fields) and a YLL of the same years, BPUs, DAP sets and causes: the DALY on
// the YLD groups is then made in one pass in storage order, each cell from the cells in the same place of the two
// arrays. Same result as dalyOnBase.
bool streamable(const VArray &ArrYld, const VArray &ArrYll)
{
    if (!fromZero(ArrYld, 3) || ArrYld.ubound(6) != 3 || !fromZero(ArrYll, 2))
        return false;
    for (int d = 1; d <= 4; ++d)
        if (ArrYld.ubound(d) != ArrYll.ubound(d))
            return false;
    return true;
}

VArray dalyOnYldStream(const VArray &ArrYld, const VArray &ArrYll, const VArray &ArrAsgYld, const VArray &mapping,
                       DalyOverflows &overflows)
{
    const vb::CellIndex bi(ArrYld), oi(ArrYll);
    const int nm = bi.upper(5), no = oi.upper(5);
    const size_t bM = bi.stride(5), oM = oi.stride(5), oF = oi.stride(6);
    const std::vector<int> target = baseIndexes(mapping, no);
    // The YLL groups that join each YLD group, in order.
    std::vector<std::vector<size_t>> joining(size_t(nm + 1));
    for (int a = 0; a <= no; ++a) {
        const int t = target[size_t(a)];
        if (t < 0 || t > nm) {
            if (ArrYld.size() != 0)
                throw VbError(vb::err::SubscriptOutOfRange);
            continue;
        }
        joining[size_t(t)].push_back(size_t(a) * oM + 2 * oF);
    }
    // Read by value: the arrays may be typed, and a reference into one would turn it into ordinary cells.
    auto yd = [&](size_t flat) { return ArrYld.cellAt(flat); };
    auto od = [&](size_t flat) { return ArrYll.cellAt(flat); };
    const size_t groups = size_t(nm + 1);
    const auto &dims = ArrYld.dims();
    // Each run goes over the years, BPUs, DAP sets and causes of one group and field, in storage order: both arrays
    // have the same strides in the first four dimensions.
    std::vector<VArray::NumberRun> joinRuns;
    return VArray::generateTypedSpans(
        dims, 4, dalyLayout(), [&](VArray::TypedRun &run, size_t flat, size_t stride, size_t count) {
            const size_t q = flat % bM, group = (flat / bM) % groups, field = flat / (bM * groups);
            RunWriter out(run);
            switch (field) {
            case 0:
                if (group != 0) {
                    out.putEmpty(count);
                    break;
                }
                for (size_t b = 0; b < count; ++b) {
                    const Variant ySeq = yd(flat + b * stride);
                    const Variant oSeq = od(q + b * stride);
                    Variant sequelae = ySeq.isArray()   ? ySeq // shared until changed
                                       : oSeq.isArray() ? Variant(relabelledSequelae(oSeq.array(), ArrAsgYld))
                                                        : Variant();
                    if (sequelae.isArray() && oSeq.isArray())
                        mergeSequelae(sequelae, oSeq.array(), target, true, overflows,
                                      placeOf(dims, flat + b * stride));
                    keepTyped(sequelae);
                    out.put([&] { return std::move(sequelae); });
                }
                break;
            case 1:
                for (size_t b = 0; b < count; ++b)
                    out.copyOf(ArrYld, flat + b * stride);
                break;
            default: {
                const std::vector<size_t> &join = joining[group];
                const VArray::NumberRun yldRun(ArrYld, flat, stride, count);
                joinRuns.resize(join.size());
                for (size_t j = 0; j < join.size(); ++j)
                    joinRuns[j] = VArray::NumberRun(ArrYll, q + join[j], stride, count);
                for (size_t b = 0; b < count; ++b) {
                    // Numbers on both sides, as nearly always: added as mergeValue adds them, without cells.
                    if (numberSum(yldRun, joinRuns, b, run))
                        continue;
                    out.put([&] {
                        Variant v = yd(flat + b * stride);
                        for (size_t offset : join)
                            mergeValue(v, od(q + b * stride + offset));
                        if (nonFinite(v)) [[unlikely]] {
                            const Place at = placeOf(dims, flat + b * stride);
                            overflows.name(int(field), yd(q + b * stride + group * bM + bM * groups), -1, at.y, at.b,
                                           at.k, at.c);
                            return Variant::null();
                        }
                        return v;
                    });
                }
            }
            }
        });
}

// The DALY on the base side's groups (YLD when baseIsYld, else YLL), the other side's groups merged into the
// base groups that contain them. A YLL array holds one value (field 2) for both DALY measures.
VArray dalyOnBase(const VArray &base, const VArray &other, bool baseIsYld, const VArray &baseLabels,
                  const VArray &mapping, DalyOverflows &overflows)
{
    const vb::CellIndex bi(base), oi(other);
    const int ny = bi.upper(1), nb = bi.upper(2), nk = bi.upper(3), nc = bi.upper(4), nm = bi.upper(5);
    const int no = oi.upper(5);
    if (bi.upper(6) < (baseIsYld ? 3 : 2) || oi.upper(6) < (baseIsYld ? 2 : 3))
        throw VbError(vb::err::SubscriptOutOfRange);
    checkCounts({ny, nb, nk, nc, nm});
    // Read by value: the arrays may be typed, and a reference into one would turn it into ordinary cells.
    auto bd = [&](size_t flat) { return base.cellAt(flat); };
    auto od = [&](size_t flat) { return other.cellAt(flat); };
    const size_t bB = bi.stride(2), bM = bi.stride(5), bF = bi.stride(6);
    const size_t oB = oi.stride(2), oM = oi.stride(5), oF = oi.stride(6);
    // Where the two DALY measures come from on each side.
    const size_t baseField[2] = {2, baseIsYld ? 3u : 2u};
    const size_t otherField[2] = {2, baseIsYld ? 2u : 3u};
    const std::vector<int> target = baseIndexes(mapping, no);
    // The results of one year, DAP set and cause; the result takes them in runs once all BPUs are done.
    Slab slab(nb + 1, nm + 1, 4);
    const size_t sF = slab.fieldStride();
    std::vector<size_t> baseAt(size_t(nb + 1)), otherAt(size_t(nb + 1));

    return buildInBlocks({ny, nb, nk, nc, nm, 3}, dalyLayout(), slab, [&](int y, int c, int k) {
        for (int b = 0; b <= nb; ++b) {
            baseAt[size_t(b)] = bi(y, b, k, c, 0, 0);
            otherAt[size_t(b)] = oi(y, b, k, c, 0, 0);
        }
        // Group by group with the BPU innermost: BPUs lie next to each other on both sides and in the slab.
        for (int a = 0; a <= nm && nb >= 0; ++a) {
            const size_t src = baseAt[0] + size_t(a) * bM;
            Variant *dst = slab.at(0, a);
            for (size_t b = 0; b <= size_t(nb); ++b)
                dst[sF + b] = bd(src + b * bB + bF);
            for (int m = 0; m < 2; ++m)
                for (size_t b = 0; b <= size_t(nb); ++b)
                    dst[size_t(2 + m) * sF + b] = bd(src + b * bB + baseField[m] * bF);
        }
        for (int a = 0; a <= no && nb >= 0; ++a) {
            const int t = target[size_t(a)];
            if (t < 0 || t > nm)
                throw VbError(vb::err::SubscriptOutOfRange);
            const size_t src = otherAt[0] + size_t(a) * oM;
            Variant *dst = slab.at(0, t);
            for (int m = 0; m < 2; ++m)
                for (size_t b = 0; b <= size_t(nb); ++b)
                    mergeValue(dst[size_t(2 + m) * sF + b], od(src + b * oB + otherField[m] * oF));
        }
        for (int a = 0; a <= nm && nb >= 0; ++a) {
            Variant *dst = slab.at(0, a);
            for (int m = 2; m <= 3; ++m)
                for (int b = 0; b <= nb; ++b)
                    if (nonFinite(dst[size_t(m) * sF + size_t(b)])) [[unlikely]] {
                        overflows.name(m, dst[sF + size_t(b)], -1, y, b, k, c);
                        dst[size_t(m) * sF + size_t(b)] = Variant::null();
                    }
        }
        for (int b = 0; b <= nb; ++b) {
            Variant &sequelae = slab.at(b, 0)[0];
            const Variant bSeq = bd(baseAt[size_t(b)]);
            const Variant oSeq = od(otherAt[size_t(b)]);
            if (bSeq.isArray())
                sequelae = baseIsYld ? bSeq : Variant(fourFieldCopy(bSeq.array())); // YLD shared until changed
            else if (oSeq.isArray())
                sequelae = Variant(relabelledSequelae(oSeq.array(), baseLabels));
            if (sequelae.isArray() && oSeq.isArray())
                mergeSequelae(sequelae, oSeq.array(), target, baseIsYld, overflows, Place{y, b, k, c});
            keepTyped(sequelae);
        }
    });
}

} // namespace

int dalyGroupSide(const Variant &yldLabels, const Variant &yllLabels, VArray &mapping, ui::NoticeSink *messages)
{
    const Variant R = yldLabels.array().ubound(1) == yllLabels.array().ubound(1)
                          ? FnMapAgeGrps(yldLabels, yllLabels, messages)
                          : FnMatchAgeGrps(yldLabels, yllLabels, messages);
    if (!R.isArray())
        return kNoAlignment;
    const VArray &r = R.array();
    if (!(r.at({0}).type() == vb::VarType::Boolean && r.at({0}).toBool()))
        return kUnaligned;
    const Variant &base = r.at({1});
    if (!base.isNumberType())
        return kUnaligned;
    const double side = base.toDouble();
    if (side != 0 && side != 1)
        return kUnaligned;
    mapping = r.at({3}).array();
    return int(side);
}

Variant dalySequelaeOnYllGroups(const VArray &yldSequelae, const VArray &ArrAsgYll, const VArray &mapping)
{
    DalyOverflows overflows(nullptr, nullptr);
    Variant sequelae(relabelledSequelae(yldSequelae, ArrAsgYll));
    mergeSequelae(sequelae, yldSequelae, baseIndexes(mapping, yldSequelae.ubound(2)), false, overflows, Place{});
    overflows.finish();
    keepTyped(sequelae);
    return sequelae;
}

Variant FnBuildDaly(const VArray &ArrYld, const VArray &ArrYll, const VArray &ArrAsgYld, const VArray &ArrAsgYll,
                    ui::NoticeSink *messages, vb::ErrorSink *errors, const CellNames *names)
{
    VArray mapping;
    const int side = dalyGroupSide(FnGetAsgLbls(ArrYld, 1), FnGetAsgLbls(ArrYll, 1), mapping, messages);
    if (side == kNoAlignment)
        return Variant();
    if (side < 0)
        return Variant::null();
    DalyOverflows overflows(errors, names);
    VArray daly;
    try {
        if (side == 0)
            daly = streamable(ArrYld, ArrYll) ? dalyOnYldStream(ArrYld, ArrYll, ArrAsgYld, mapping, overflows)
                                              : dalyOnBase(ArrYld, ArrYll, true, ArrAsgYld, mapping, overflows);
        else
            daly = dalyOnBase(ArrYll, ArrYld, false, ArrAsgYll, mapping, overflows);
    } catch (...) {
        overflows.finish();
        throw;
    }
    overflows.finish();
    return Variant(std::move(daly));
}

} // namespace vorn
