// ChartCalculators: sums over causes and age-sex groups, turned into shares, ratios and rates.
#include "charts/ChartCalculators.h"
#include "platform/value/Runtime.h"
#include "platform/value/VbError.h"

namespace vorn::charts {

using vb::Variant;
using vb::VArray;

namespace {

const Variant kZero(int16_t(0));

// The bounds the loops run over; the counters were 16-bit, so a bound of 32,767 or more overflows.
struct Bounds {
    int years, units, daps, causes, groups;
};

int checked(int upper)
{
    if (upper >= 32767)
        throw vb::VbError(vb::err::Overflow);
    return upper;
}

Bounds boundsOf(const VArray &a)
{
    if (a.rank() != 6)
        throw vb::VbError(vb::err::TypeMismatch);
    return {checked(a.ubound(1)), checked(a.ubound(2)), checked(a.ubound(3)), checked(a.ubound(4)),
            checked(a.ubound(5))};
}

const VArray &list(const Variant &v)
{
    return v.array(); // 13 when not an array
}

// A running sum kept in a table cell, read back through its text as the rest of the cells are.
double num(const Variant &v)
{
    return cellNumber(v).value_or(0.0);
}

bool zeroOrEmpty(const Variant &v)
{
    return v.isEmpty() || (!v.isNull() && num(v) == 0.0);
}

QString labelOf(const VArray &a, int y, int b, int d, int c, int g)
{
    const Variant l = a.value(y, b, d, c, g, 1);
    return l.isNull() || l.isEmpty() ? QString() : vb::CStr(l);
}

// The sum of the value cells of one (year, unit, DAP) over causes and age-sex groups.
double unitSum(const VArray &a, const Bounds &n, int y, int b, int d, int m)
{
    double sum = 0;
    for (int c = 0; c <= n.causes; ++c)
        for (int g = 0; g <= n.groups; ++g)
            if (auto v = cellNumber(a.value(y, b, d, c, g, m)))
                sum += *v;
    return sum;
}

double divide(double a, double b)
{
    if (b == 0)
        throw vb::VbError(vb::err::DivisionByZero);
    return a / b;
}

QString fmt(double v, const char *pattern)
{
    return vb::Format(Variant(v), QString::fromLatin1(pattern));
}

void sexSums(const VArray &a, const Bounds &n, int y, int b, int d, int m, Variant &female, Variant &male)
{
    for (int c = 0; c <= n.causes; ++c)
        for (int g = 0; g <= n.groups; ++g) {
            const auto v = cellNumber(a.value(y, b, d, c, g, m));
            if (!v)
                continue;
            const QString label = labelOf(a, y, b, d, c, g);
            if (label.startsWith(QLatin1Char('M')))
                male = Variant(num(male) + *v);
            else if (label.startsWith(QLatin1Char('F')))
                female = Variant(num(female) + *v);
        }
}

void ratioColumn(VArray &out, int y, int u, int d)
{
    const Variant &f = out(y, u, d, 1);
    const Variant &m = out(y, u, d, 2);
    out(y, u, d, 3) = zeroOrEmpty(f) || zeroOrEmpty(m) ? kZero : Variant(fmt(divide(num(m), num(f)), "0.000"));
}

void ageSums(const VArray &a, const Bounds &n, int y, int b, int d, int m, const QStringList &ages, VArray &out,
             int row)
{
    for (int c = 0; c <= n.causes; ++c)
        for (int g = 0; g <= n.groups; ++g) {
            const auto v = cellNumber(a.value(y, b, d, c, g, m));
            if (!v)
                continue;
            const QString age = labelOf(a, y, b, d, c, g).mid(1);
            for (int k = 0; k < ages.size(); ++k)
                if (age == ages[k])
                    out(y, row, d, k + 1) = Variant(num(out(y, row, d, k + 1)) + *v);
        }
}

void agePercentages(VArray &out, int y, int u, int d, int n, bool bPct)
{
    double total = 0;
    for (int k = 1; k <= n; ++k)
        total += num(out(y, u, d, k));
    out(y, u, d, n + 1) = Variant(total);
    if (!bPct)
        return;
    for (int k = 1; k <= n; ++k) {
        Variant &cell = out(y, u, d, k);
        cell = zeroOrEmpty(cell) ? kZero : Variant(fmt(divide(num(cell), total) * 100, "0.000"));
    }
}

QStringList ageKeys(const VArray &vAgeLbls)
{
    QStringList keys;
    if (!vAgeLbls.isAllocated())
        return keys;
    for (int k = vAgeLbls.lbound(1); k <= vAgeLbls.ubound(1); ++k)
        keys << (vAgeLbls(k).isNull() ? QString() : vb::CStr(vAgeLbls(k))).mid(1);
    return keys;
}

void groupShares(VArray &out, int u, int d, int g, bool bPct)
{
    if (!bPct)
        return;
    double total = 0;
    for (int j = 1; j <= g; ++j)
        total += num(out(0, u, d, j));
    for (int j = 1; j <= g; ++j) {
        Variant &cell = out(0, u, d, j);
        cell = total == 0 ? kZero : Variant(fmt(divide(num(cell) * 100, total), "0.000"));
    }
}

} // namespace

std::optional<double> cellNumber(const Variant &cell)
{
    if (cell.isNull())
        return std::nullopt;
    if (cell.isArray())
        throw vb::VbError(vb::err::TypeMismatch);
    if (cell.isEmpty())
        return 0.0;
    if (cell.isNumberType())
        return cell.toDouble();
    return vb::Val(vb::CStr(cell));
}

VArray FnGphPctByBpu(const VArray &a, bool bPct, int m, const Variant &VctrBPULst)
{
    const Bounds n = boundsOf(a);
    const VArray &bpus = list(VctrBPULst);
    VArray out({{0, n.years}, {0, n.units}, {0, n.daps}, {0, 1}});
    for (int y = 0; y <= n.years; ++y)
        for (int b = 0; b <= n.units; ++b)
            for (int d = 0; d <= n.daps; ++d) {
                out(y, b, d, 0) = bpus(b);
                out(y, b, d, 1) = Variant(unitSum(a, n, y, b, d, m));
            }
    if (!bPct)
        return out;
    for (int y = 0; y <= n.years; ++y)
        for (int d = 0; d <= n.daps; ++d) {
            double total = 0;
            for (int b = 0; b <= n.units; ++b)
                total += num(out(y, b, d, 1));
            for (int b = 0; b <= n.units; ++b)
                out(y, b, d, 1) = total == 0 ? kZero : Variant(fmt(divide(num(out(y, b, d, 1)), total) * 100, "0.00"));
        }
    return out;
}

VArray FnGphMFRatio(const VArray &a, int m, const Variant &VctrBPULst)
{
    const Bounds n = boundsOf(a);
    const VArray &bpus = list(VctrBPULst);
    VArray out({{0, n.years}, {0, n.units}, {0, n.daps}, {0, 3}});
    for (int y = 0; y <= n.years; ++y)
        for (int b = 0; b <= n.units; ++b)
            for (int d = 0; d <= n.daps; ++d) {
                out(y, b, d, 0) = bpus(b);
                sexSums(a, n, y, b, d, m, out(y, b, d, 1), out(y, b, d, 2));
                ratioColumn(out, y, b, d);
            }
    return out;
}

VArray FnGphPctByAge(const VArray &a, bool bPct, int m, const VArray &vAgeLbls, const Variant &VctrBPULst)
{
    const Bounds n = boundsOf(a);
    const VArray &bpus = list(VctrBPULst);
    const QStringList ages = ageKeys(vAgeLbls);
    const int k = int(ages.size());
    VArray out({{0, n.years}, {0, n.units}, {0, n.daps}, {0, k + 1}});
    for (int y = 0; y <= n.years; ++y)
        for (int b = 0; b <= n.units; ++b)
            for (int d = 0; d <= n.daps; ++d) {
                out(y, b, d, 0) = bpus(b);
                ageSums(a, n, y, b, d, m, ages, out, b);
                agePercentages(out, y, b, d, k, bPct);
            }
    return out;
}

VArray FnGphRates(const VArray &a, const Variant &arrPop, int m, const Variant &VctrBPULst)
{
    const Bounds n = boundsOf(a);
    const VArray &pop = list(arrPop);
    const VArray sums = FnGphPctByBpu(a, false, m, VctrBPULst);
    VArray out({{0, n.years}, {0, n.units}, {0, n.daps}, {0, 1}});
    for (int y = 0; y <= n.years; ++y)
        for (int d = 0; d <= n.daps; ++d)
            for (int b = 0; b <= n.units; ++b) {
                out(y, b, d, 0) = sums(y, b, d, 0);
                const double sum = num(sums(y, b, d, 1));
                const Variant &p = pop(y, b, 1);
                const double people = p.isNull() ? 0.0 : num(p);
                out(y, b, d, 1) = sum == 0 || people == 0 ? kZero : Variant(sum / people * 1000);
            }
    return out;
}

VArray FnGphGrpShares(const VArray &a, bool bPct, const Variant &groupsV, const Variant &VctrBPULst)
{
    const Bounds n = boundsOf(a);
    const VArray &bpus = list(VctrBPULst);
    const VArray &groups = list(groupsV);
    if (groups.rank() != 3)
        throw vb::VbError(vb::err::TypeMismatch);
    const int g = groups.ubound(2) + 1;
    const int units = checked(bpus.ubound(1));
    VArray out({{0, n.years}, {0, units}, {0, n.daps}, {0, g}});
    for (int d = 0; d <= n.daps; ++d)
        for (int b = 0; b <= units; ++b) {
            out(0, b, d, 0) = bpus(b);
            for (int j = 0; j < g; ++j)
                out(0, b, d, 1 + j) = groups(d, j, 1 + b);
            groupShares(out, b, d, g, bPct);
        }
    return out;
}

std::optional<int> FnGetBpuIndex(const Variant &id, const Variant &VctrBPULst)
{
    if (!VctrBPULst.isArray())
        return std::nullopt;
    const VArray &bpus = VctrBPULst.array();
    for (int i = bpus.lbound(1); i <= bpus.ubound(1); ++i)
        if (!id.isEmpty() && vb::cellEquals(bpus(i), id))
            return i;
    return std::nullopt;
}

VArray FnGphPctByPag1(const VArray &a, bool bPct, int m, const MemberLists &members, const Variant &VctrPAG1Lst)
{
    const Bounds n = boundsOf(a);
    const VArray &pags = list(VctrPAG1Lst);
    const int units = checked(int(members.size()) - 1);
    VArray out({{0, n.years}, {0, units}, {0, n.daps}, {0, 1}});
    for (int p = 0; p <= units; ++p)
        for (int b : members[size_t(p)])
            for (int d = 0; d <= n.daps; ++d) {
                out(0, p, d, 0) = pags(p);
                out(0, p, d, 1) = Variant(num(out(0, p, d, 1)) + unitSum(a, n, 0, b, d, m));
            }
    if (!bPct)
        return out;
    for (int d = 0; d <= n.daps; ++d) {
        double total = 0;
        for (int p = 0; p <= units; ++p)
            total += num(out(0, p, d, 1));
        for (int p = 0; p <= units; ++p)
            out(0, p, d, 1) = total == 0 ? kZero : Variant(fmt(divide(num(out(0, p, d, 1)), total) * 100, "0.00"));
    }
    return out;
}

VArray FnGphRatesPag1(const VArray &a, const Variant &arrPop, int m, const MemberLists &members,
                      const Variant &VctrPAG1Lst)
{
    const Bounds n = boundsOf(a);
    const VArray &pop = list(arrPop);
    const VArray sums = FnGphPctByPag1(a, false, m, members, VctrPAG1Lst);
    const int units = int(members.size()) - 1;
    VArray out({{0, n.years}, {0, units}, {0, n.daps}, {0, 1}});
    for (int p = 0; p <= units; ++p) {
        double people = 0;
        for (int b : members[size_t(p)])
            people += cellNumber(pop(0, b, 1)).value_or(0.0);
        for (int d = 0; d <= n.daps; ++d) {
            out(0, p, d, 0) = sums(0, p, d, 0);
            const double sum = num(sums(0, p, d, 1));
            out(0, p, d, 1) = members[size_t(p)].empty() || sum == 0 || people == 0 ? kZero
                                                                                    : Variant(sum / people * 1000);
        }
    }
    return out;
}

VArray FnGphPctByAgePag1(const VArray &a, bool bPct, int m, const VArray &vAgeLbls, const MemberLists &members,
                         const Variant &VctrPAG1Lst)
{
    const Bounds n = boundsOf(a);
    const VArray &pags = list(VctrPAG1Lst);
    const QStringList ages = ageKeys(vAgeLbls);
    const int k = int(ages.size());
    const int units = checked(int(members.size()) - 1);
    VArray out({{0, n.years}, {0, units}, {0, n.daps}, {0, k + 1}});
    for (int p = 0; p <= units; ++p) {
        if (members[size_t(p)].empty()) {
            out(0, p, 0, 0) = pags(p);
            for (int c = 1; c <= k + 1; ++c)
                out(0, p, 0, c) = kZero;
            continue;
        }
        for (int d = 0; d <= n.daps; ++d) {
            out(0, p, d, 0) = pags(p);
            for (int b : members[size_t(p)])
                ageSums(a, n, 0, b, d, m, ages, out, p);
        }
    }
    for (int p = 0; p <= units; ++p)
        for (int d = 0; d <= n.daps; ++d)
            agePercentages(out, 0, p, d, k, bPct);
    return out;
}

VArray FnGphMFRatioPag1(const VArray &a, int m, const MemberLists &members, const Variant &VctrPAG1Lst)
{
    const Bounds n = boundsOf(a);
    const VArray &pags = list(VctrPAG1Lst);
    const int units = checked(int(members.size()) - 1);
    VArray out({{0, n.years}, {0, units}, {0, n.daps}, {0, 3}});
    for (int p = 0; p <= units; ++p) {
        if (members[size_t(p)].empty()) {
            out(0, p, 0, 0) = pags(p);
            out(0, p, 0, 1) = kZero;
            out(0, p, 0, 2) = kZero;
            continue;
        }
        for (int d = 0; d <= n.daps; ++d) {
            out(0, p, d, 0) = pags(p);
            for (int b : members[size_t(p)])
                sexSums(a, n, 0, b, d, m, out(0, p, d, 1), out(0, p, d, 2));
        }
    }
    for (int y = 0; y <= n.years; ++y)
        for (int p = 0; p <= units; ++p)
            for (int d = 0; d <= n.daps; ++d)
                ratioColumn(out, y, p, d);
    return out;
}

VArray FnGphGrpSharesPag1(const VArray &a, bool bPct, const Variant &groupsV, const MemberLists &members,
                          const Variant &VctrPAG1Lst)
{
    const Bounds n = boundsOf(a);
    const VArray &pags = list(VctrPAG1Lst);
    const VArray &groups = list(groupsV);
    if (groups.rank() != 3)
        throw vb::VbError(vb::err::TypeMismatch);
    const int g = groups.ubound(2) + 1;
    const int units = checked(int(members.size()) - 1);
    VArray out({{0, n.years}, {0, units}, {0, n.daps}, {0, g}});
    for (int d = 0; d <= n.daps; ++d)
        for (int p = 0; p <= units; ++p) {
            out(0, p, d, 0) = pags(p);
            for (int j = 0; j < g; ++j)
                out(0, p, d, 1 + j) = groups(d, j, 1 + p);
            groupShares(out, p, d, g, bPct);
        }
    return out;
}

} // namespace vorn::charts
