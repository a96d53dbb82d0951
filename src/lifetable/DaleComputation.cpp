// DaleComputation: CompDale; the life tables come from computeLifeTable (Standard method).
#include "lifetable/DaleComputation.h"
#include "compinputs/AgeSexGroups.h"
#include "compinputs/ArraySort.h"
#include "compinputs/ErrList.h"
#include "compinputs/InputRun.h"
#include "compinputs/PopDeathArrays.h"
#include "compinputs/SingleYears.h"
#include "platform/value/Arith.h"
#include "platform/value/Runtime.h"
#include "platform/value/VbError.h"
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <set>
#include "lifetable/DaleDetail.h"

namespace vorn {

namespace {

using dale::ageRange;
using dale::AsdrRows;
using dale::readAsdr;
using dale::upper;

const QString kDaleSource = QStringLiteral("Dale Calculation");

constexpr double kNoValue = std::numeric_limits<double>::quiet_NaN();

// Round(x, 4) without going through decimal digits where no tie can be near: the nearest whole number of
// x 10^4 divided by 10^4 is the correctly rounded value that the decimal route parses. Small values only, so the
// error of the product stays far below the margin.
double round4(double x)
{
    if (std::isfinite(x) && std::fabs(x) < 100) {
        const double y = x * 1e4;
        const double f = y - std::floor(y);
        if (std::fabs(f - 0.5) > 1e-6) {
            const double n = std::nearbyint(y);
            return n == 0 ? 0.0 : n / 1e4;
        }
    }
    return vb::Round(x, 4);
}

// The population of every year, BPU and YLD age group (FnRegroupByAsg of the single years, scheme 1) as numbers:
// each BPU's ages are read once and every group sums its own slice of them, in the same order and with the same
// cell arithmetic as the general regrouping. Anything that regrouping would treat otherwise (ages out of order,
// bounds not from 0) goes to it instead.
struct GroupedPopulation {
    std::vector<QString> labels; // the scheme's labels, sorted
    std::vector<double> value;   // (year, BPU, group)
    std::vector<char> present;   // value holds a number
    int years = 0, bpus = 0;
    size_t at(int y, int b, int g) const { return (size_t(y) * size_t(bpus) + size_t(b)) * labels.size() + size_t(g); }
};

bool fromRegrouped(const vb::Variant &regrouped, GroupedPopulation &out)
{
    if (!regrouped.isArray() || regrouped.array().rank() != 4)
        return false;
    const vb::VArray &p = regrouped.array();
    if (p.lbound(1) != 0 || p.lbound(2) != 0 || p.lbound(3) != 0)
        return false;
    out.years = p.ubound(1) + 1;
    out.bpus = p.ubound(2) + 1;
    const int groups = p.ubound(3) + 1;
    out.labels.assign(size_t(groups), QString());
    for (int g = 0; g < groups; ++g)
        out.labels[size_t(g)] = vb::CStr(p(0, 0, g, 0));
    out.value.assign(size_t(out.years) * size_t(out.bpus) * size_t(groups), 0.0);
    out.present.assign(out.value.size(), 0);
    for (int y = 0; y < out.years; ++y)
        for (int b = 0; b < out.bpus; ++b)
            for (int g = 0; g < groups; ++g) {
                if (vb::CStr(p(y, b, g, 0)) != out.labels[size_t(g)])
                    return false;
                const vb::Variant &v = p(y, b, g, 1);
                if (!v.isEmpty() && !v.isNull()) {
                    out.value[out.at(y, b, g)] = vb::CDbl(v);
                    out.present[out.at(y, b, g)] = 1;
                }
            }
    return true;
}

enum class Grouping { Done, Missing, General };

// General: the general regrouping must be used. An error the regrouping would meet leaves the population missing.
Grouping groupPopulation(const vb::Variant &singleYears, const StudyContext &ctx, ui::NoticeSink *messages,
                         GroupedPopulation &out)
{
    if (!singleYears.isArray() || singleYears.array().rank() != 4)
        return Grouping::General;
    const vb::VArray &in = singleYears.array();
    for (int d = 1; d <= 4; ++d)
        if (in.lbound(d) != 0)
            return Grouping::General;
    vb::Variant labels;
    try {
        if (!ASGDfn(ctx.ArrAgeDfn, 1, labels, vb::Variant(), messages) || !labels.isArray())
            return Grouping::Missing;
    } catch (const vb::VbError &) {
        return Grouping::Missing;
    }
    SortArray(labels, -1, 1);
    const vb::VArray &lab = labels.array();
    const int groups = lab.ubound(1) - lab.lbound(1) + 1;
    struct Group {
        double lower = 0, upper = 0;
        bool open = false;
        int column = 0;
    };
    std::vector<Group> defs(size_t(std::max(groups, 0)));
    out.labels.assign(size_t(std::max(groups, 0)), QString());
    for (int g = 0; g < groups; ++g) {
        const vb::Variant label = lab.at({lab.lbound(1) + g});
        Group &gr = defs[size_t(g)];
        gr.lower = FnGetLwrAge(label);
        const vb::Variant up = FnGetUprAge(label);
        gr.open = up.isString();
        if (!gr.open)
            gr.upper = up.toDouble();
        const QString text = vb::CStr(label);
        out.labels[size_t(g)] = text;
        const QString first = text.left(1).toUpper();
        gr.column = first == QLatin1String("F")   ? 2
                    : first == QLatin1String("M") ? 3
                    : first == QLatin1String("P") ? 4
                                                  : 0;
    }
    out.years = in.ubound(1) + 1;
    out.bpus = in.ubound(2) + 1;
    out.value.assign(size_t(out.years) * size_t(out.bpus) * out.labels.size(), 0.0);
    out.present.assign(out.value.size(), 0);
    std::vector<double> ages;
    const int ageRows = in.ubound(3) + 1;
    for (int y = 0; y < out.years; ++y)
        for (int b = 0; b < out.bpus; ++b) {
            const vb::Variant &firstAge = in(y, b, 0, 0);
            if (firstAge.isEmpty() || firstAge.isNull())
                continue;
            ages.clear();
            for (int a = 0; a < ageRows; ++a) {
                const vb::Variant &cell = in(y, b, a, 0);
                if (cell.isEmpty() || cell.isNull())
                    break;
                ages.push_back(vb::Val(vb::CStr(cell)));
                if (ages.size() > 1 && !(ages[ages.size() - 2] < ages.back()))
                    return Grouping::General;
            }
            for (int g = 0; g < groups; ++g) {
                const Group &gr = defs[size_t(g)];
                if (gr.column == 0)
                    continue;
                // Ascending ages: the group's ages are those from its lower bound to the first at or past its upper.
                const auto from = std::lower_bound(ages.begin(), ages.end(), gr.lower);
                const auto to = gr.open ? ages.end() : std::lower_bound(ages.begin(), ages.end(), gr.upper);
                vb::Variant sum;
                for (auto it = from; it < to; ++it)
                    sum = vb::add(in(y, b, int(it - ages.begin()), gr.column), sum);
                if (!sum.isEmpty() && !sum.isNull()) {
                    out.value[out.at(y, b, g)] = vb::CDbl(sum);
                    out.present[out.at(y, b, g)] = 1;
                }
            }
        }
    return Grouping::Done;
}

// Per-capita IYLD of every year, BPU and DAP set for each life-table age group ("A" ranges, ascending), females,
// males and persons, rounded to 4 decimals; NaN where the group's population is 0 or missing.
struct PerCapitaYld {
    std::vector<QString> range; // the groups' age ranges, as their labels give them
    std::vector<double> lower, upper;
    std::vector<char> open;
    std::vector<double> value; // (year, BPU, DAP, group, sex 0..2)
    int years = 0, bpus = 0, daps = 0;
    int groups() const { return int(lower.size()); }
    void check(int y, int b, int d) const
    {
        if (y < 0 || y >= years || b < 0 || b >= bpus || d < 0 || d >= daps)
            throw vb::VbError(vb::err::SubscriptOutOfRange);
    }
    double at(int y, int b, int d, int g, int sex) const
    {
        return value[(((size_t(y) * size_t(bpus) + size_t(b)) * size_t(daps) + size_t(d)) * lower.size() + size_t(g))
                         * 3
                     + size_t(sex)];
    }
};

void setBounds(const std::vector<QString> &ranges, PerCapitaYld &pc)
{
    pc.range = ranges;
    pc.lower.clear();
    pc.upper.clear();
    pc.open.clear();
    for (const QString &r : ranges) {
        const vb::Variant label(QLatin1Char('A') + r);
        pc.lower.push_back(vb::roundHalfEven(FnGetLwrAge(label)));
        const vb::Variant up = FnGetUprAge(label);
        const bool open = !vb::IsNumeric(up);
        pc.open.push_back(open ? 1 : 0);
        pc.upper.push_back(open ? 0.0 : up.toDouble());
    }
}

double rounded(const vb::Variant &cell)
{
    return cell.isNull() || cell.isEmpty() ? kNoValue : vb::Round(cell.toDouble(), 4);
}

// The general builders, for shapes the single pass does not take.
void perCapitaByBuilders(const vb::VArray &ArrYld, const vb::Variant &regrouped, PerCapitaYld &pc)
{
    const vb::Variant v = FnYldPerCapita(FnYldAllCauses(ArrYld), regrouped);
    const vb::VArray &a = v.array();
    pc.years = a.ubound(1) + 1;
    pc.bpus = a.ubound(2) + 1;
    pc.daps = a.ubound(3) + 1;
    std::vector<QString> ranges;
    for (int g = 0; g <= a.ubound(5); ++g)
        if (!a(0, 0, 0, 0, g, 0).isEmpty())
            ranges.push_back(vb::CStr(a(0, 0, 0, 0, g, 0)).mid(1));
    setBounds(ranges, pc);
    pc.value.assign(size_t(pc.years) * size_t(pc.bpus) * size_t(pc.daps) * ranges.size() * 3, kNoValue);
    for (int y = 0; y < pc.years; ++y)
        for (int b = 0; b < pc.bpus; ++b)
            for (int d = 0; d < pc.daps; ++d)
                for (int g = 0; g < int(ranges.size()); ++g)
                    for (int s = 0; s < 3; ++s)
                        pc.value[(((size_t(y) * size_t(pc.bpus) + size_t(b)) * size_t(pc.daps) + size_t(d))
                                      * ranges.size()
                                  + size_t(g))
                                     * 3
                                 + size_t(s)]
                            = rounded(a(y, b, d, 0, g, 1 + s));
}

// One pass over ArrYld: IYLD summed over the causes of every year, BPU, DAP set and YLD group (cells of one cause
// and group lie together for all years, BPUs and DAP sets, so the pass reads the measure's cells in storage
// order), then paired by label with the population. Same sums, in the same cause order, as the builders.
bool perCapitaInOnePass(const vb::VArray &Y, const GroupedPopulation &pop, PerCapitaYld &pc)
{
    for (int d = 1; d <= 6; ++d)
        if (Y.lbound(d) != 0)
            return false;
    const size_t n1 = size_t(Y.ubound(1) + 1), n2 = size_t(Y.ubound(2) + 1), n3 = size_t(Y.ubound(3) + 1);
    const size_t C = size_t(Y.ubound(4) + 1), G = size_t(Y.ubound(5) + 1);
    if (Y.ubound(6) < int(MeasureFirst) || n1 == 0 || n2 == 0 || n3 == 0 || G == 0)
        return false;
    const size_t N = n1 * n2 * n3; // cells of one cause, group and measure
    const size_t causeStride = N, groupStride = N * C, measureStride = N * C * G;
    // Read by value: the array may be typed, and a reference into one would turn it into ordinary cells.
    auto cell = [&](size_t flat) { return Y.cellAt(flat); };

    // Labels: the first cause's label that is not Empty, for every cell and group.
    std::vector<vb::Variant> label(N * G);
    std::vector<bool> found(N * G, false);
    for (size_t g = 0; g < G; ++g)
        for (size_t c = 0; c < C; ++c) {
            bool missing = false;
            const size_t base = size_t(MeasureAsg) * measureStride + g * groupStride + c * causeStride;
            for (size_t k = 0; k < N; ++k)
                if (!found[g * N + k]) {
                    vb::Variant l = cell(base + k);
                    if (!l.isEmpty()) {
                        label[g * N + k] = std::move(l);
                        found[g * N + k] = true;
                    } else {
                        missing = true;
                    }
                }
            if (!missing)
                break;
        }
    auto labelText = [&](size_t g, size_t k) { return found[g * N + k] ? vb::CStr(label[g * N + k]) : QString(); };

    std::vector<double> sums(N * G, 0.0);
    for (size_t g = 0; g < G; ++g)
        for (size_t c = 0; c < C; ++c) {
            const size_t base = size_t(MeasureFirst) * measureStride + g * groupStride + c * causeStride;
            double *sum = sums.data() + g * N;
            for (size_t k = 0; k < N; ++k) {
                const vb::Variant v = cell(base + k);
                if (v.type() == vb::VarType::Double)
                    sum[k] += v.toDouble();
                else if (!v.isEmpty() && !v.isNull())
                    sum[k] += vb::CDbl(v);
            }
        }

    // The ranges, in ascending age, from the labels of the first cell.
    std::vector<QString> ranges;
    for (size_t g = 0; g < G; ++g) {
        const QString l = labelText(g, 0);
        if (l.isEmpty() || std::find(ranges.begin(), ranges.end(), ageRange(l)) != ranges.end())
            continue;
        if (l.startsWith(QLatin1Char('F')) || l.startsWith(QLatin1Char('M')))
            ranges.push_back(ageRange(l));
    }
    std::stable_sort(ranges.begin(), ranges.end(), [](const QString &a, const QString &b) {
        return FnGetLwrAge(vb::Variant(QLatin1Char('F') + a)) < FnGetLwrAge(vb::Variant(QLatin1Char('F') + b));
    });
    const size_t R = ranges.size();
    setBounds(ranges, pc);
    pc.years = int(n1);
    pc.bpus = int(n2);
    pc.daps = int(n3);
    pc.value.assign(N * R * 3, kNoValue);
    if (R == 0)
        return true;

    // Which range and sex a label names (the last group of a label counts, as in a map filled in group order).
    std::map<QString, std::pair<int, int>> named;
    for (size_t r = 0; r < R; ++r) {
        named[QLatin1Char('F') + ranges[r]] = {int(r), 0};
        named[QLatin1Char('M') + ranges[r]] = {int(r), 1};
    }
    auto slotsOf = [&](const std::vector<QString> &labels) {
        std::vector<int> slot(R * 2, -1);
        for (size_t g = 0; g < labels.size(); ++g) {
            const auto it = named.find(labels[g]);
            if (it != named.end())
                slot[size_t(it->second.first) * 2 + size_t(it->second.second)] = int(g);
        }
        return slot;
    };
    std::vector<QString> ref(G), cellLabels(G);
    for (size_t g = 0; g < G; ++g)
        ref[g] = labelText(g, 0);
    const std::vector<int> refSlots = slotsOf(ref);

    std::vector<double> popOf(R * 2);
    std::vector<char> popHas(R * 2);
    for (size_t i = 0; i < n1; ++i)
        for (size_t b = 0; b < n2; ++b) {
            if (int(i) >= pop.years || int(b) >= pop.bpus)
                throw vb::VbError(vb::err::SubscriptOutOfRange);
            // The last group of a label with a value gives its population.
            std::fill(popHas.begin(), popHas.end(), 0);
            for (size_t g = 0; g < pop.labels.size(); ++g) {
                const size_t at = pop.at(int(i), int(b), int(g));
                if (!pop.present[at])
                    continue;
                const auto it = named.find(pop.labels[g]);
                if (it == named.end())
                    continue;
                const size_t s = size_t(it->second.first) * 2 + size_t(it->second.second);
                popOf[s] = pop.value[at];
                popHas[s] = 1;
            }
            for (size_t d = 0; d < n3; ++d) {
                const size_t k = i + n1 * (b + n2 * d);
                bool same = true;
                for (size_t g = 0; g < G && same; ++g) {
                    same = found[g * N + k] ? vb::CStr(label[g * N + k]) == ref[g] : ref[g].isEmpty();
                }
                std::vector<int> own;
                if (!same) {
                    for (size_t g = 0; g < G; ++g)
                        cellLabels[g] = labelText(g, k);
                    own = slotsOf(cellLabels);
                }
                const std::vector<int> &slot = same ? refSlots : own;
                double *out = pc.value.data() + ((i * n2 + b) * n3 + d) * R * 3;
                for (size_t r = 0; r < R; ++r) {
                    const int gf = slot[r * 2], gm = slot[r * 2 + 1];
                    const double yf = gf < 0 ? 0.0 : sums[size_t(gf) * N + k];
                    const double ym = gm < 0 ? 0.0 : sums[size_t(gm) * N + k];
                    const bool hf = popHas[r * 2], hm = popHas[r * 2 + 1];
                    const double pf = popOf[r * 2], pm = popOf[r * 2 + 1];
                    out[r * 3] = !hf || pf == 0 ? kNoValue : round4(yf / pf);
                    out[r * 3 + 1] = !hm || pm == 0 ? kNoValue : round4(ym / pm);
                    const double pp = (hf ? pf : 0.0) + (hm ? pm : 0.0);
                    out[r * 3 + 2] = pp == 0 ? kNoValue : round4((yf + ym) / pp);
                }
            }
        }
    return true;
}

// The stored death rates of one year and BPU (the same under every DAP set), read once for all DAP sets and
// sexes: ages, the three rates, and the first cell that is not a number (with its error).
struct StoredRates {
    int stored = 0;
    std::vector<double> x;
    std::vector<double> M[3];
    // The first conversion failures in row order: the age column, and each sex's (age or rate) cell.
    int badAgeRow = -1;
    vb::VbError badAge{0};
    int badRow[3] = {-1, -1, -1};
    vb::VbError bad[3] = {vb::VbError(0), vb::VbError(0), vb::VbError(0)};
    // A sex whose rate was refused and named as the DALY run names it: no further error for it.
    bool named[3] = {false, false, false};
    std::vector<int> groupOf; // the per-capita group holding each row's age, -1 for none
};

// Rates that are not numbers from 0 to 1 are recorded, once for every DAP set, naming sex, age, BPU and year.
void readRates(const AsdrRows &a, int year, int bpu, const PerCapitaYld *pc, const QString &where,
               vb::ErrorSink *errors, StoredRates &out)
{
    out.stored = 0;
    while (out.stored <= a.ages && !a.at(year, bpu, out.stored, 0).isEmpty())
        ++out.stored;
    out.x.assign(size_t(out.stored), 0.0);
    for (auto &m : out.M)
        m.assign(size_t(out.stored), 0.0);
    out.badAgeRow = -1;
    for (int s = 0; s < 3; ++s) {
        out.badRow[s] = -1;
        out.named[s] = false;
    }
    static const QString sexes[] = {QStringLiteral("F"), QStringLiteral("M"), QStringLiteral("P")};
    for (int r = 0; r < out.stored; ++r) {
        bool ageOk = true;
        try {
            out.x[size_t(r)] = vb::CDbl(a.at(year, bpu, r, 0));
        } catch (const vb::VbError &e) {
            ageOk = false;
            if (out.badAgeRow < 0) {
                out.badAgeRow = r;
                out.badAge = e;
            }
            for (int s = 0; s < 3; ++s)
                if (out.badRow[s] < 0) {
                    out.badRow[s] = r;
                    out.bad[s] = e;
                }
        }
        double width = 0;
        if (ageOk && r + 1 < out.stored && vb::IsNumeric(a.at(year, bpu, r + 1, 0)))
            width = vb::CDbl(a.at(year, bpu, r + 1, 0)) - out.x[size_t(r)];
        for (int s = 0; s < 3 && ageOk; ++s) {
            const vb::Variant &cell = a.at(year, bpu, r, 1 + s);
            if (!cell.isEmpty() && !cell.isNull()) {
                const vb::Variant rate = checkedDeathRate(cell, sexes[s], a.at(year, bpu, r, 0), width, where, errors,
                                                          kDaleSource, true);
                if (rate.isNull()) {
                    if (out.badRow[s] < 0)
                        out.badRow[s] = r;
                    out.named[s] = true;
                } else {
                    out.M[s][size_t(r)] = rate.toDouble();
                }
                continue;
            }
            try {
                out.M[s][size_t(r)] = vb::CDbl(cell);
            } catch (const vb::VbError &e) {
                if (out.badRow[s] < 0) {
                    out.badRow[s] = r;
                    out.bad[s] = e;
                }
            }
        }
    }
    // The open age group's person-years are its survivors over its rate: a missing rate there closes no life table
    // (a stored one too low was refused above by the one rule for a rate). Named once, for all DAP sets.
    const int open = out.stored - 1;
    for (int s = 0; s < 3 && open >= 0 && out.badAgeRow < 0; ++s) {
        if (out.badRow[s] >= 0 || out.M[s][size_t(open)] != 0)
            continue;
        const QString age = vb::CStr(a.at(year, bpu, open, 0));
        recordInputError(errors, inputerr::OutOfRange,
                         QStringLiteral("The value of %1 at age %2 is missing").arg(sexes[s], age)
                             + QStringLiteral(": the death rate of the open age group must be above 0") + where,
                         kDaleSource);
        out.badRow[s] = open;
        out.named[s] = true;
    }
    out.groupOf.assign(size_t(out.stored), -1);
    if (!pc || out.badAgeRow >= 0)
        return;
    // Later groups take the rows they hold from earlier ones.
    for (int g = 0; g < pc->groups(); ++g)
        for (int r = 0; r < out.stored; ++r) {
            const double age = out.x[size_t(r)];
            if (age >= pc->lower[size_t(g)] && (pc->open[size_t(g)] || age < pc->upper[size_t(g)]))
                out.groupOf[size_t(r)] = g;
        }
}

} // namespace

namespace {

// Names why a BPU and year have no population by group: the stored values at fault as the DALY run names them
// (the population of that unit read again, its faults kept). Returns how many it named.
int nameMissingPopulation(db::Database &db, const StudyContext &ctx, int y, int b, vb::ErrorSink *errors)
{
    if (!errors)
        return 0;
    StudyContext one = ctx;
    one.VctrYrLst = vb::Variant(vb::VArray::make1D(1));
    one.VctrBPULst = vb::Variant(vb::VArray::make1D(1));
    one.VctrYrLst.array()(0) = ctx.VctrYrLst.array()(y);
    one.VctrBPULst.array()(0) = ctx.VctrBPULst.array()(b);
    // The faults found, each passed on with what it costs.
    struct Passed : vb::ErrorSink {
        vb::ErrorSink *to;
        int count = 0;
        explicit Passed(vb::ErrorSink *t) : to(t) {}
        void record(int number, const QString &description, const QString &) override
        {
            ++count;
            to->record(number, description + QStringLiteral(": the DALE of this unit is not computed"), kDaleSource);
        }
    } passed(errors);
    vb::step(
        errors, [&] { Build4DArrPopData(db, one, &passed); }, kDaleSource);
    return passed.count;
}

} // namespace

vb::Variant computeDale(db::Database &db, const StudyContext &ctx, const ResultArrays &results, vb::ErrorSink *errors,
                        ui::NoticeSink *messages)
{
    AsdrRows asdr;
    bool haveAsdr = false;
    bool yldOk = false, popOk = false;
    GroupedPopulation pop;
    PerCapitaYld perCapita;
    bool havePerCapita = false;
    vb::step(
        errors, [&] { haveAsdr = readAsdr(db, ctx, messages, asdr); }, kDaleSource);
    vb::step(
        errors,
        [&] {
            if (results.ArrYld.rank() != 6)
                throw vb::VbError(vb::err::SubscriptOutOfRange);
            yldOk = true;
        },
        kDaleSource);
    vb::step(
        errors,
        [&] {
            try {
                const Grouping g = groupPopulation(ctx.ArrPop4D, ctx, messages, pop);
                popOk = g == Grouping::Done
                        || (g == Grouping::General
                            && fromRegrouped(FnRegroupByAsg(ctx.ArrPop4D, 1, ctx, messages), pop));
            } catch (const vb::VbError &) {
                popOk = false; // as the regrouping: no population by group after any failure
            }
        },
        kDaleSource);
    vb::step(
        errors,
        [&] {
            if (!yldOk || !popOk)
                throw vb::VbError(
                    vb::err::TypeMismatch,
                    QStringLiteral("Error from Dale computation: the YLD results or the population by YLD "
                                   "age group are not in memory"));
            if (!perCapitaInOnePass(results.ArrYld, pop, perCapita))
                perCapitaByBuilders(results.ArrYld, FnRegroupByAsg(ctx.ArrPop4D, 1, ctx, messages), perCapita);
            havePerCapita = true;
        },
        kDaleSource);
    if (!haveAsdr)
        return {};

    const AsdrRows &a = asdr;
    const int years = a.years, bpus = a.bpus, daps = upper(ctx.MtxDAP);
    vb::VArray dale({{0, years}, {0, daps}, {0, bpus}, {0, 6}});
    const LifeTableSettings settings; // radix 1: expectancies do not depend on it
    // The rates and the life table of a year, BPU and sex are the same under every DAP set: each is built once,
    // and only the health-adjusted columns are worked out per DAP set.
    struct Table {
        bool built = false;
        bool failed = false; // named once, with its place: the same table fails under every DAP set
        LtTable table;
    };
    std::vector<StoredRates> rates(size_t(bpus + 1));
    std::vector<Table> tables(size_t(bpus + 1) * 3);
    LtInput in;
    in.hasImr = false; // the first year's probability comes from its own stored rate
    std::vector<double> yldPc;
    std::set<std::array<int, 4>> missingPopulation;  // (year, BPU, sex, group) already named
    std::map<std::pair<int, int>, int> storedFaults; // (year, BPU): the stored population values named at fault
    static const QString sexNames[] = {QStringLiteral("F"), QStringLiteral("M"), QStringLiteral("P")};
    for (int i = 0; i <= years; ++i) {
        for (int k = 0; k <= bpus; ++k) {
            readRates(a, i, k, havePerCapita ? &perCapita : nullptr,
                      inputWhere(vb::CStr(ctx.VctrBPULst.array()(k)), ctx.VctrYrLst.array()(i),
                                 QStringLiteral("DatASDR")),
                      errors, rates[size_t(k)]);
            for (int s = 0; s < 3; ++s)
                tables[size_t(k) * 3 + size_t(s)].built = false;
        }
        for (int j = 0; j <= daps; ++j)
            for (int k = 0; k <= bpus; ++k) {
                const vb::Variant id = ctx.VctrBPULst.array()(k);
                dale(i, j, k, int(DaleId)) = id;
                const StoredRates &rt = rates[size_t(k)];
                for (int s = 0; s < 3; ++s) {
                    vb::step(
                        errors,
                        [&] {
                            if (rt.stored == 0)
                                throw vb::VbError(vb::err::SubscriptOutOfRange,
                                                  QStringLiteral("No death rates are stored for this BPU and year"));
                            if (!havePerCapita)
                                throw vb::VbError(vb::err::TypeMismatch,
                                                  QStringLiteral("No per-capita YLD for ") + vb::CStr(id));
                            perCapita.check(i, k, j);
                            if (perCapita.groups() > 0 && rt.badAgeRow >= 0)
                                throw rt.badAge;
                            yldPc.assign(size_t(rt.stored), 0.0);
                            bool aboveOne = false, noPopulation = false;
                            // A unit without any population by group (one stored value refused keeps the whole
                            // unit from its single years) is named once, with the stored values at fault, not
                            // group by group.
                            bool none = perCapita.groups() > 0;
                            for (int g = 0; g < perCapita.groups() && none; ++g)
                                none = std::isnan(perCapita.at(i, k, j, g, s));
                            if (none) {
                                if (missingPopulation.insert({i, k, -1, -1}).second)
                                    storedFaults[{i, k}] = nameMissingPopulation(db, ctx, i, k, errors);
                                if (storedFaults[{i, k}] == 0 && missingPopulation.insert({i, k, s, -1}).second)
                                    errors->record(vb::err::DivisionByZero,
                                                   QStringLiteral("The population of %1 is 0 or missing in every age "
                                                                  "group: the DALE of %1 is not computed")
                                                           .arg(sexNames[s])
                                                       + inputWhere(vb::CStr(id), ctx.VctrYrLst.array()(i),
                                                                    QStringLiteral("DatPOP")),
                                                   kDaleSource);
                                return;
                            }
                            for (int r = 0; r < rt.stored; ++r) {
                                const int g = rt.groupOf[size_t(r)];
                                const double y = g < 0 ? 0.0 : perCapita.at(i, k, j, g, s);
                                if (std::isnan(y)) {
                                    // The population is the same under every DAP set: each group is named once.
                                    noPopulation = true;
                                    if (missingPopulation.insert({i, k, s, g}).second)
                                        errors->record(
                                            vb::err::DivisionByZero,
                                            QStringLiteral("The population of %1 in the age group %2 is 0 or missing: "
                                                           "the DALE of %1 is not computed")
                                                    .arg(sexNames[s], perCapita.range[size_t(g)])
                                                + inputWhere(vb::CStr(id), ctx.VctrYrLst.array()(i),
                                                             QStringLiteral("DatPOP")),
                                            kDaleSource);
                                    continue;
                                }
                                if (rt.badRow[s] == r) {
                                    if (rt.named[s])
                                        return; // recorded when the rates were read
                                    throw rt.bad[s];
                                }
                                yldPc[size_t(r)] = y;
                                aboveOne = aboveOne || y > 1;
                            }
                            if (noPopulation)
                                return;
                            if (aboveOne)
                                errors->record(
                                    -25,
                                    QStringLiteral("Please Check the incidence and population rate. Either the "
                                                   "population data could be an underestimate or incidence "
                                                   "rate or prevelance figures might have been inflated for ")
                                        + vb::CStr(id),
                                    kDaleSource);
                            Table &t = tables[size_t(k) * 3 + size_t(s)];
                            if (!t.built) {
                                t.built = true;
                                t.failed = false;
                                in.x = rt.x;
                                in.M = rt.M[s];
                                in.yldPc.clear();
                                try {
                                    computeLifeTable(in, LtStandard, settings, t.table);
                                    if (const QString note = constantHazardNote(t.table); !note.isEmpty())
                                        errors->record(inputerr::ConstantHazard,
                                                       QStringLiteral("The life table of %1: ").arg(sexNames[s]) + note
                                                           + inputWhere(vb::CStr(id), ctx.VctrYrLst.array()(i),
                                                                        QStringLiteral("DatASDR")),
                                                       kDaleSource);
                                } catch (const vb::VbError &e) {
                                    t.failed = true;
                                    const QString text = e.description().isEmpty() ? vb::errorDescription(e)
                                                                                   : e.description();
                                    errors->record(e.number(),
                                                   QStringLiteral("The life table of %1 is refused: ").arg(sexNames[s])
                                                       + text
                                                       + inputWhere(vb::CStr(id), ctx.VctrYrLst.array()(i),
                                                                    QStringLiteral("DatASDR")),
                                                   kDaleSource);
                                }
                            }
                            if (t.failed)
                                return;
                            healthAdjustLifeTable(yldPc, t.table);
                            dale(i, j, k, int(DaleE0F) + 2 * s) = vb::Variant(t.table.E[0]);
                            dale(i, j, k, int(DaleDaleF) + 2 * s) = vb::Variant(t.table.daleE[0]);
                        },
                        kDaleSource);
                }
            }
    }
    return vb::Variant(std::move(dale));
}

DaleOutcome CompDale(DaleEnv &env)
{
    // Nothing of an earlier run (or another study) may stay on show as this run's result, and the errors it offers
    // are the ones it meets: entries recorded before it (while inputs were typed) stay in the log file only.
    env.ArrDale = vb::Variant();
    env.errors.clear();
    env.ArrDale = computeDale(env.db, env.ctx, env.results, &env.errors, env.messages);
    return {env.ArrDale.isArray(), env.errors.count()};
}

} // namespace vorn
