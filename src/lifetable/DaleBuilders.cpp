// DaleBuilders: the stored death rates and the per-capita YLD as the DALE computation reads them.
#include "lifetable/DaleComputation.h"
#include "compinputs/AgeSexGroups.h"
#include "compinputs/ArraySort.h"
#include "compinputs/ErrList.h"
#include "compinputs/SingleYears.h"
#include "platform/value/Arith.h"
#include "platform/value/Runtime.h"
#include "platform/value/VbError.h"
#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include "lifetable/DaleDetail.h"

namespace vorn {

namespace dale {

// Gives -1 when v is no array or has fewer than dim dimensions, so a loop from 0 to this bound
// simply does not run and callers can test for a missing list with < 0.
int upper(const vb::Variant &v, int dim)
{
    return v.isArray() && v.array().rank() >= dim ? v.array().ubound(dim) : -1;
}

// Drops the leading sex letter, so the two sexes of one age group share a key: "F5-14" and "M5-14"
// both give "5-14".
QString ageRange(const QString &label)
{
    return label.mid(1);
}

// Fills out.cells as a flat (year, BPU, row, column) block, columns 0 Bai, 1 F, 2 M, 3 P. The DAP
// set is no dimension, as the rates do not depend on it. Returns false, with a notice and out
// untouched, when the table has no rows. Table rows whose year or BPU is not in the study's lists
// are skipped.
bool readAsdr(db::Database &db, const StudyContext &ctx, ui::NoticeSink *messages, AsdrRows &out)
{
    db::Recordset all = db.openRecordset(
        QStringLiteral("SELECT BPUID, YEAR, Bai, F, M, P FROM DatASDR ORDER BY YEAR, BPUID, Bai"));
    if (all.eof()) {
        ui::notify(messages, ui::Notice(QStringLiteral("No data present in DatASDR TAble"), ui::Severity::Information));
        return false;
    }
    const int years = upper(ctx.VctrYrLst), bpus = upper(ctx.VctrBPULst), daps = upper(ctx.MtxDAP);
    const int ages = upper(ctx.VctrPndAge);
    if (years < 0 || bpus < 0 || daps < 0 || ages < 0)
        vb::VArray({{0, years}, {0, bpus}, {0, daps}, {0, ages}, {0, 3}}); // refuses the bounds as the array would
    out.years = years;
    out.bpus = bpus;
    out.ages = ages;
    // Cells start Empty and stay so where nothing is stored; later readers take the first Empty
    // age as the end of a BPU's rows.
    out.cells.assign(size_t(years + 1) * size_t(bpus + 1) * size_t(ages + 1) * 4, vb::Variant());
    std::map<QString, int> bpuIndex;
    // Upper case on both sides makes the match ignore case. emplace keeps the first index if an ID
    // is listed twice.
    for (int k = 0; k <= bpus; ++k)
        bpuIndex.emplace(vb::CStr(ctx.VctrBPULst.array()(k)).toUpper(), k);
    std::map<int, int> yearIndex;
    for (int i = 0; i <= years; ++i)
        yearIndex.emplace(int(vb::CDbl(ctx.VctrYrLst.array()(i))), i);
    // One pass over the table: rows of a year and BPU are contiguous in this order, so the last lookups are kept.
    int lastYear = -1, lastBpu = -1, row = 0;
    QString seenBpu;
    int seenBpuIndex = -1, seenYear = 0, seenYearIndex = -1;
    bool haveSeen = false;
    for (; !all.eof(); all.moveNext()) {
        const QString bpuText = vb::CStr(all.value(0));
        const int yearValue = int(vb::CDbl(all.value(1)));
        // A failed lookup is remembered too, as -1, so a long run of rows for a BPU outside the
        // study costs one search.
        if (!haveSeen || bpuText != seenBpu) {
            const auto b = bpuIndex.find(bpuText.toUpper());
            seenBpu = bpuText;
            seenBpuIndex = b == bpuIndex.end() ? -1 : b->second;
        }
        if (!haveSeen || yearValue != seenYear) {
            const auto y = yearIndex.find(yearValue);
            seenYear = yearValue;
            seenYearIndex = y == yearIndex.end() ? -1 : y->second;
        }
        haveSeen = true;
        if (seenYearIndex < 0 || seenBpuIndex < 0)
            continue;
        // The row counter restarts for each year and BPU. This relies on the query's ORDER BY: if
        // the rows of one pair came in two stretches, the second would overwrite the first from
        // row 0.
        if (seenYearIndex != lastYear || seenBpuIndex != lastBpu) {
            lastYear = seenYearIndex;
            lastBpu = seenBpuIndex;
            row = 0;
        }
        // Without this check a surplus row would land in the next BPU's cells, since the block is
        // flat.
        if (row > ages)
            throw vb::VbError(vb::err::SubscriptOutOfRange);
        // With bpus = 2 and ages = 3, year 1, BPU 0, row 2 gives ((1 * 3 + 0) * 4 + 2) * 4 = 56,
        // the row's first cell. The order must match the one AsdrRows::at reads.
        const size_t at = ((size_t(lastYear) * size_t(bpus + 1) + size_t(lastBpu)) * size_t(ages + 1) + size_t(row))
                          * 4;
        for (int c = 0; c <= 3; ++c)
            out.cells[at + size_t(c)] = all.value(c == 0 ? 2 : 2 + c);
        ++row;
    }
    return true;
}

} // namespace dale

namespace {

using dale::ageRange;
using dale::AsdrRows;
using dale::readAsdr;
using dale::upper;

// Anything but an exact "F" or "M" falls to column 3, persons. The numbering serves both the death
// rates and the per-capita YLD, which keep their label or age in column 0.
int sexColumn(const QString &sex)
{
    if (sex == QLatin1String("F"))
        return 1;
    if (sex == QLatin1String("M"))
        return 2;
    return 3;
}

} // namespace

// Spreads the rows of readAsdr into (year, BPU, DAP set, row, 0 age / 1 F / 2 M / 3 P), repeating
// the same rates under every DAP set. Returns an Empty Variant when the table has no rows.
vb::Variant Build5DArrAsdr(db::Database &db, const StudyContext &ctx, ui::NoticeSink *messages)
{
    AsdrRows rows;
    if (!readAsdr(db, ctx, messages, rows))
        return {};
    const int daps = upper(ctx.MtxDAP);
    vb::VArray asdr({{0, rows.years}, {0, rows.bpus}, {0, daps}, {0, rows.ages}, {0, 3}});
    for (int y = 0; y <= rows.years; ++y)
        for (int b = 0; b <= rows.bpus; ++b)
            for (int r = 0; r <= rows.ages; ++r)
                for (int c = 0; c <= 3; ++c) {
                    const vb::Variant &v = rows.at(y, b, r, c);
                    if (!v.isEmpty())
                        for (int j = 0; j <= daps; ++j)
                            asdr(y, b, j, r, c) = v;
                }
    return vb::Variant(std::move(asdr));
}

// Collapses the cause dimension to the single index 0. The last dimension becomes 0 label, 1 the
// sum of measure MeasureFirst, 2 the sum of the measure after it.
vb::Variant FnYldAllCauses(const vb::VArray &ArrYld)
{
    if (ArrYld.rank() != 6)
        throw vb::VbError(vb::err::SubscriptOutOfRange);
    const int years = ArrYld.ubound(1), bpus = ArrYld.ubound(2), daps = ArrYld.ubound(3);
    const int causes = ArrYld.ubound(4), groups = ArrYld.ubound(5);
    vb::VArray out({{0, years}, {0, bpus}, {0, daps}, {0, 0}, {0, groups}, {0, 2}});
    for (int i = 0; i <= years; ++i)
        for (int b = 0; b <= bpus; ++b)
            for (int d = 0; d <= daps; ++d)
                for (int g = 0; g <= groups; ++g) {
                    vb::Variant sums[2];
                    vb::Variant label;
                    for (int c = 0; c <= causes; ++c) {
                        // The first cause with a label supplies it, so causes whose cells are
                        // Empty do not leave the group unnamed.
                        if (label.isEmpty())
                            label = ArrYld.value(i, b, d, c, g, int(MeasureAsg));
                        for (int m = 0; m < 2; ++m) {
                            const vb::Variant v = ArrYld.value(i, b, d, c, g, int(MeasureFirst) + m);
                            // Null and Empty are passed over: 1.5, Null and 2 sum to 3.5. With no
                            // value at all the sum stays Empty, not 0.
                            if (!v.isEmpty() && !v.isNull())
                                sums[m] = vb::Variant((sums[m].isEmpty() ? 0.0 : sums[m].toDouble()) + vb::CDbl(v));
                        }
                    }
                    out(i, b, d, 0, g, 0) = label;
                    out(i, b, d, 0, g, 1) = sums[0];
                    out(i, b, d, 0, g, 2) = sums[1];
                }
    return vb::Variant(std::move(out));
}

// Divides the output of FnYldAllCauses by the population (year, BPU, group, 0 label / 1 value).
// The two are paired by label text, so their group orders may differ. Returns (year, BPU, DAP set,
// 0, age range, 0 "A" label / 1 F / 2 M / 3 persons), unrounded.
vb::Variant FnYldPerCapita(const vb::Variant &allCauses, const vb::Variant &regroupedPop)
{
    const vb::VArray &yld = allCauses.array();
    const vb::VArray &pop = regroupedPop.array();
    const int years = yld.ubound(1), bpus = yld.ubound(2), daps = yld.ubound(3), groups = yld.ubound(5);
    // The age ranges, in ascending age, from the labels of the first cell; the same list in every cell.
    std::vector<QString> ranges;
    for (int g = 0; g <= groups; ++g) {
        const QString label = vb::CStr(yld(0, 0, 0, 0, g, 0));
        if (label.isEmpty() || std::find(ranges.begin(), ranges.end(), ageRange(label)) != ranges.end())
            continue;
        if (label.startsWith(QLatin1Char('F')) || label.startsWith(QLatin1Char('M')))
            ranges.push_back(ageRange(label));
    }
    // Sorts by the numeric lower age, as text order would put "15-29" before "5-14". The letter is
    // put back because FnGetLwrAge is given whole labels.
    std::stable_sort(ranges.begin(), ranges.end(), [](const QString &a, const QString &b) {
        return FnGetLwrAge(vb::Variant(QLatin1Char('F') + a)) < FnGetLwrAge(vb::Variant(QLatin1Char('F') + b));
    });
    const int rows = int(ranges.size()) - 1;
    // Without ranges rows is -1; the bound is held at 0 and the fill loop below does not run.
    vb::VArray out({{0, years}, {0, bpus}, {0, daps}, {0, 0}, {0, std::max(rows, 0)}, {0, 3}});
    for (int i = 0; i <= years; ++i)
        for (int b = 0; b <= bpus; ++b) {
            std::map<QString, double> popOf;
            for (int g = pop.lbound(3); g <= pop.ubound(3); ++g) {
                const vb::Variant &v = pop(i, b, g, 1);
                // A missing population leaves no entry, which rate turns into Null. If a label
                // occurs twice, the last group with a value counts.
                if (!v.isEmpty() && !v.isNull())
                    popOf[vb::CStr(pop(i, b, g, 0))] = vb::CDbl(v);
            }
            for (int d = 0; d <= daps; ++d) {
                std::map<QString, double> yldOf;
                for (int g = 0; g <= groups; ++g) {
                    const vb::Variant &v = yld(i, b, d, 0, g, 1);
                    // Unlike the population, a missing YLD counts as 0, so a populated group
                    // without YLD gets a rate of 0 and not Null.
                    yldOf[vb::CStr(yld(i, b, d, 0, g, 0))] = v.isEmpty() || v.isNull() ? 0.0 : vb::CDbl(v);
                }
                for (int r = 0; r <= rows; ++r) {
                    const QString f = QLatin1Char('F') + ranges[size_t(r)];
                    const QString m = QLatin1Char('M') + ranges[size_t(r)];
                    out(i, b, d, 0, r, 0) = vb::Variant(QLatin1Char('A') + ranges[size_t(r)]);
                    const auto pf = popOf.find(f), pm = popOf.find(m);
                    const double yf = yldOf.count(f) ? yldOf[f] : 0.0, ym = yldOf.count(m) ? yldOf[m] : 0.0;
                    // No population for a group: its per-capita value is unknown, not infinite.
                    auto rate = [](double y, auto it, auto end) {
                        return it == end || it->second == 0 ? vb::Variant::null() : vb::Variant(y / it->second);
                    };
                    out(i, b, d, 0, r, 1) = rate(yf, pf, popOf.end());
                    out(i, b, d, 0, r, 2) = rate(ym, pm, popOf.end());
                    // Persons are pooled, not averaged: YLD 10 and 60 over populations 100 and 300
                    // give 70 / 400 = 0.175, where the mean of the two rates would be 0.15.
                    const double pp = (pf == popOf.end() ? 0.0 : pf->second) + (pm == popOf.end() ? 0.0 : pm->second);
                    out(i, b, d, 0, r, 3) = pp == 0 ? vb::Variant::null() : vb::Variant((yf + ym) / pp);
                }
            }
        }
    return vb::Variant(std::move(out));
}

// Cuts one sex out of the array of Build5DArrAsdr as (row, 0 age / 1 rate), only as long as the
// rows stored.
vb::Variant FnGetAsdrBySex(const vb::Variant &asdr, int year, int bpu, int dap, const QString &sex)
{
    const vb::VArray &a = asdr.array();
    const int col = sexColumn(sex);
    int stored = 0;
    // The bound is tested first, so a BPU that fills every row ends the loop without reading past
    // the array.
    while (stored <= a.ubound(4) && !a(year, bpu, dap, stored, 0).isEmpty())
        ++stored;
    if (stored == 0)
        throw vb::VbError(vb::err::SubscriptOutOfRange,
                          QStringLiteral("No death rates are stored for this BPU and year"));
    vb::VArray out({{0, stored - 1}, {0, 1}});
    for (int r = 0; r < stored; ++r) {
        out(r, 0) = a(year, bpu, dap, r, 0);
        out(r, 1) = a(year, bpu, dap, r, col);
    }
    return vb::Variant(std::move(out));
}

// Spreads the age-group values of FnYldPerCapita over the life-table rows, whose ages stand in
// column 0 of ltInput. Gives one value per row; a row that no group covers is never assigned, and
// where groups overlap the later one wins.
vb::Variant FnYldPcByLtAge(const vb::Variant &perCapita, int year, int bpu, int dap, const QString &sex,
                           const vb::Variant &ltInput)
{
    const vb::VArray &pc = perCapita.array();
    const vb::VArray &lt = ltInput.array();
    const int col = sexColumn(sex);
    vb::VArray out({{0, lt.ubound(1)}});
    for (int a = 0; a <= pc.ubound(5); ++a) {
        const vb::Variant label = pc(year, bpu, dap, 0, a, 0);
        if (label.isEmpty())
            continue;
        const double lower = vb::roundHalfEven(FnGetLwrAge(label));
        const vb::Variant up = FnGetUprAge(label); // exclusive: one past the group's last year
        const vb::Variant &cell = pc(year, bpu, dap, 0, a, col);
        // Null and Empty pass through unchanged, so an unknown rate does not become 0. Numbers are
        // rounded to 4 decimals: 0.123456 gives 0.1235.
        const vb::Variant value = cell.isNull() || cell.isEmpty() ? cell : vb::Variant(vb::Round(cell.toDouble(), 4));
        // An upper age that is not a number marks the open last group, which takes every age from
        // its lower bound on.
        const bool open = !vb::IsNumeric(up);
        for (int r = 0; r <= lt.ubound(1); ++r) {
            const double age = vb::CDbl(lt(r, 0));
            // With bounds 5 and 15 a group takes ages 5 to 14, and 15 falls to the next group.
            // Testing open first keeps a text bound from being converted.
            if (age >= lower && (open || age < up.toDouble()))
                out(r) = value;
        }
    }
    return vb::Variant(std::move(out));
}

// False when perRow is no array or holds a number above 1. Exactly 1 passes, and Empty cells are
// ignored. It walks the flat storage, so the array may have any rank.
bool FnChkYldPerCapita(const vb::Variant &perRow)
{
    if (!perRow.isArray())
        return false;
    const vb::VArray &a = perRow.array();
    for (size_t i = 0; i < a.size(); ++i) {
        const vb::Variant &v = a.data()[i];
        if (vb::IsNumeric(v) && !v.isEmpty() && vb::CDbl(v) > 1)
            return false;
    }
    return true;
}

} // namespace vorn
