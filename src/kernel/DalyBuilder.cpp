#include "kernel/DalyBuilder.h"
#include "kernel/AgeGroupAlign.h"
#include "kernel/CellIndex.h"
#include "kernel/KernelDetail.h"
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
        s.at({r, 0, 0}) = source.at({r, 0, 0});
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
        s.at({r, 0, 0}) = x.at({r, 0, 0});
        for (int a = 0; a <= nm; ++a) {
            s.at({r, a, 1}) = x.at({r, a, 1});
            s.at({r, a, 2}) = x.at({r, a, 2});
            s.at({r, a, 3}) = x.at({r, a, 2});
        }
    }
    return s;
}

// The other side's value joins the base group's: Null adds nothing, a Null base takes it, Empty counts 0.
void mergeValue(Variant &base, const Variant &other)
{
    if (other.isNull())
        return;
    if (base.isNull())
        base = other;
    else
        base = cellSum(base, other);
}

// Sequela rows: a missing base value takes the other side's, otherwise the two add.
void mergeSequelae(Variant &baseCell, const VArray &other, const std::vector<int> &target, bool otherIsYll)
{
    VArray &sd = baseCell.array();
    for (int s = 0; s <= other.ubound(1); ++s)
        for (int a = 0; a <= other.ubound(2); ++a) {
            if (size_t(a) >= target.size())
                throw VbError(vb::err::SubscriptOutOfRange);
            const int t = target[size_t(a)];
            for (int m = 2; m <= 3; ++m) {
                const Variant &so = other.at({s, a, otherIsYll ? 2 : m});
                if (so.isNull())
                    continue;
                Variant &d = sd.at({s, t, m});
                d = isMissing(d) ? so : cellSum(so, d);
            }
        }
}

std::vector<int> baseIndexes(const VArray &mapping, int otherLast)
{
    std::vector<int> t(size_t(otherLast + 1));
    for (int a = 0; a <= otherLast; ++a)
        t[size_t(a)] = mapping.at({a, 2}).toInt();
    return t;
}

VArray dalyOnYld(const VArray &ArrYld, const VArray &ArrYll, const VArray &ArrAsgYld, const VArray &mapping)
{
    const CellIndex yi(ArrYld), li(ArrYll);
    const int ny = yi.upper(1), nb = yi.upper(2), nk = yi.upper(3), nc = yi.upper(4), nm = yi.upper(5);
    const int nl = li.upper(5);
    if (yi.upper(6) < 3 || li.upper(6) < 2)
        throw VbError(vb::err::SubscriptOutOfRange);
    checkCounts({ny, nb, nk, nc, nm});
    const Variant *yd = ArrYld.data();
    const Variant *ld = ArrYll.data();
    const size_t yF = yi.stride(6), lF = li.stride(6);
    const std::vector<int> target = baseIndexes(mapping, nl);
    // The results of one year, DAP set and cause; D takes them in runs once all BPUs are done.
    Slab slab(nb + 1, nm + 1, 4);
    const size_t oF = slab.fieldStride();
    vb::CellCopier copier;

    return buildInBlocks({ny, nb, nk, nc, nm, 3}, slab, [&](int y, int c, int k) {
        for (int b = 0; b <= nb; ++b) {
            const size_t yBase = yi(y, b, k, c, 0, 0);
            const size_t lBase = li(y, b, k, c, 0, 0);
            Variant &sequelae = slab.at(b, 0)[0];
            const Variant &ySeq = yd[yBase];
            const Variant &lSeq = ld[lBase];
            if (ySeq.isArray())
                sequelae = ySeq;   // shared until someone changes it
            else if (lSeq.isArray())
                sequelae = Variant(relabelledSequelae(lSeq.array(), ArrAsgYld));
            for (int a = 0; a <= nm; ++a) {
                const Variant *src = yd + yBase + size_t(a) * yi.stride(5);
                Variant *dst = slab.at(b, a);
                copier.assign(dst[oF], src[yF]);
                dst[2 * oF] = src[2 * yF];
                dst[3 * oF] = src[3 * yF];
            }
            for (int a = 0; a <= nl; ++a) {
                const int t = target[size_t(a)];
                if (t < 0 || t > nm)
                    throw VbError(vb::err::SubscriptOutOfRange);
                const Variant &o = ld[lBase + size_t(a) * li.stride(5) + 2 * lF];
                Variant *dst = slab.at(b, t);
                mergeValue(dst[2 * oF], o);
                mergeValue(dst[3 * oF], o);
            }
            if (sequelae.isArray() && lSeq.isArray())
                mergeSequelae(sequelae, lSeq.array(), target, true);
        }
    });
}

VArray dalyOnYll(const VArray &ArrYld, const VArray &ArrYll, const VArray &ArrAsgYll, const VArray &mapping)
{
    const CellIndex yi(ArrYld), li(ArrYll);
    const int ny = li.upper(1), nb = li.upper(2), nk = li.upper(3), nc = li.upper(4), nl = li.upper(5);
    const int nm = yi.upper(5);
    if (yi.upper(6) < 3 || li.upper(6) < 2)
        throw VbError(vb::err::SubscriptOutOfRange);
    checkCounts({ny, nb, nk, nc, nl});
    const Variant *yd = ArrYld.data();
    const Variant *ld = ArrYll.data();
    const size_t yF = yi.stride(6), lF = li.stride(6);
    const std::vector<int> target = baseIndexes(mapping, nm);
    // The results of one year, DAP set and cause; D takes them in runs once all BPUs are done.
    Slab slab(nb + 1, nl + 1, 4);
    const size_t oF = slab.fieldStride();
    vb::CellCopier copier;

    return buildInBlocks({ny, nb, nk, nc, nl, 3}, slab, [&](int y, int c, int k) {
        for (int b = 0; b <= nb; ++b) {
            const size_t yBase = yi(y, b, k, c, 0, 0);
            const size_t lBase = li(y, b, k, c, 0, 0);
            for (int a = 0; a <= nl; ++a) {
                const Variant *src = ld + lBase + size_t(a) * li.stride(5);
                Variant *dst = slab.at(b, a);
                copier.assign(dst[oF], src[lF]);
                dst[2 * oF] = src[2 * lF];
                dst[3 * oF] = src[2 * lF];
            }
            Variant &sequelae = slab.at(b, 0)[0];
            const Variant &ySeq = yd[yBase];
            const Variant &lSeq = ld[lBase];
            if (lSeq.isArray())
                sequelae = Variant(fourFieldCopy(lSeq.array()));
            else if (ySeq.isArray())
                sequelae = Variant(relabelledSequelae(ySeq.array(), ArrAsgYll));
            for (int a = 0; a <= nm; ++a) {
                const int t = target[size_t(a)];
                if (t < 0 || t > nl)
                    throw VbError(vb::err::SubscriptOutOfRange);
                const Variant *src = yd + yBase + size_t(a) * yi.stride(5);
                Variant *dst = slab.at(b, t);
                mergeValue(dst[2 * oF], src[2 * yF]);
                mergeValue(dst[3 * oF], src[3 * yF]);
            }
            if (sequelae.isArray() && ySeq.isArray())
                mergeSequelae(sequelae, ySeq.array(), target, false);
        }
    });
}

} // namespace

Variant FnBuildDaly(const VArray &ArrYld, const VArray &ArrYll, const VArray &ArrAsgYld, const VArray &ArrAsgYll,
                    MessageSink *messages)
{
    const Variant yldLabels = FnGetAsgLbls(ArrYld, 1);
    const Variant yllLabels = FnGetAsgLbls(ArrYll, 1);
    const Variant R = yldLabels.array().ubound(1) == yllLabels.array().ubound(1)
                          ? FnMapAgeGrps(yldLabels, yllLabels, messages)
                          : FnMatchAgeGrps(yldLabels, yllLabels, messages);
    if (!R.isArray())
        return Variant();
    const VArray &r = R.array();
    if (!(r.at({0}).type() == vb::VarType::Boolean && r.at({0}).toBool()))
        return Variant::null();
    const Variant &base = r.at({1});
    if (!base.isNumberType())
        return Variant::null();
    const VArray &mapping = r.at({3}).array();
    const double side = base.toDouble();
    if (side == 0)
        return Variant(dalyOnYld(ArrYld, ArrYll, ArrAsgYld, mapping));
    if (side == 1)
        return Variant(dalyOnYll(ArrYld, ArrYll, ArrAsgYll, mapping));
    return Variant::null();
}

} // namespace vorn
