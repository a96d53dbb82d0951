// DaleComputation: CompDale and its builders; the life tables come from computeLifeTable (Standard method).
#include "lifetable/DaleComputation.h"
#include "compinputs/AgeSexGroups.h"
#include "compinputs/ErrList.h"
#include "compinputs/SingleYears.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/UiServices.h"
#include "platform/value/Runtime.h"
#include "platform/value/VbError.h"
#include <algorithm>
#include <map>

namespace vorn {

namespace {

const QString kDaleSource = QStringLiteral("Dale Calculation");

int sexColumn(const QString &sex)
{
    if (sex == QLatin1String("F"))
        return 1;
    if (sex == QLatin1String("M"))
        return 2;
    return 3;
}

int upper(const vb::Variant &v, int dim = 1)
{
    return v.isArray() && v.array().rank() >= dim ? v.array().ubound(dim) : -1;
}

QString ageRange(const QString &label)
{
    return label.mid(1);
}

} // namespace

vb::Variant Build5DArrAsdr(db::Database &db, const StudyContext &ctx, ui::NoticeSink *messages)
{
    db::Recordset all = db.openRecordset(
        QStringLiteral("SELECT BPUID, YEAR, Bai, F, M, P FROM DatASDR ORDER BY YEAR, BPUID, Bai"));
    if (all.eof()) {
        ui::notify(messages, ui::Notice(QStringLiteral("No data present in DatASDR TAble"), ui::vbInformation));
        return {};
    }
    const int years = upper(ctx.VctrYrLst), bpus = upper(ctx.VctrBPULst), daps = upper(ctx.MtxDAP);
    const int ages = upper(ctx.VctrPndAge);
    vb::VArray asdr({{0, years}, {0, bpus}, {0, daps}, {0, ages}, {0, 3}});
    // One pass over the table: rows of a year and BPU are contiguous in this order.
    std::map<QString, int> bpuIndex;
    for (int k = 0; k <= bpus; ++k)
        bpuIndex.emplace(vb::CStr(ctx.VctrBPULst.array()(k)).toUpper(), k);
    std::map<int, int> yearIndex;
    for (int i = 0; i <= years; ++i)
        yearIndex.emplace(int(vb::CDbl(ctx.VctrYrLst.array()(i))), i);
    int lastYear = -1, lastBpu = -1, row = 0;
    for (; !all.eof(); all.moveNext()) {
        const auto y = yearIndex.find(int(vb::CDbl(all.value(1))));
        const auto b = bpuIndex.find(vb::CStr(all.value(0)).toUpper());
        if (y == yearIndex.end() || b == bpuIndex.end())
            continue;
        if (y->second != lastYear || b->second != lastBpu) {
            lastYear = y->second;
            lastBpu = b->second;
            row = 0;
        }
        if (row > ages)
            throw vb::VbError(vb::err::SubscriptOutOfRange);
        for (int j = 0; j <= daps; ++j)
            for (int c = 0; c <= 3; ++c)
                asdr(y->second, b->second, j, row, c) = all.value(c == 0 ? 2 : 2 + c);
        ++row;
    }
    return vb::Variant(std::move(asdr));
}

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
                        if (label.isEmpty())
                            label = ArrYld(i, b, d, c, g, int(MeasureAsg));
                        for (int m = 0; m < 2; ++m) {
                            const vb::Variant &v = ArrYld(i, b, d, c, g, int(MeasureFirst) + m);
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
    std::stable_sort(ranges.begin(), ranges.end(), [](const QString &a, const QString &b) {
        return FnGetLwrAge(vb::Variant(QLatin1Char('F') + a)) < FnGetLwrAge(vb::Variant(QLatin1Char('F') + b));
    });
    const int rows = int(ranges.size()) - 1;
    vb::VArray out({{0, years}, {0, bpus}, {0, daps}, {0, 0}, {0, std::max(rows, 0)}, {0, 3}});
    for (int i = 0; i <= years; ++i)
        for (int b = 0; b <= bpus; ++b) {
            std::map<QString, double> popOf;
            for (int g = pop.lbound(3); g <= pop.ubound(3); ++g) {
                const vb::Variant &v = pop(i, b, g, 1);
                if (!v.isEmpty() && !v.isNull())
                    popOf[vb::CStr(pop(i, b, g, 0))] = vb::CDbl(v);
            }
            for (int d = 0; d <= daps; ++d) {
                std::map<QString, double> yldOf;
                for (int g = 0; g <= groups; ++g) {
                    const vb::Variant &v = yld(i, b, d, 0, g, 1);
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
                    const double pp = (pf == popOf.end() ? 0.0 : pf->second) + (pm == popOf.end() ? 0.0 : pm->second);
                    out(i, b, d, 0, r, 3) = pp == 0 ? vb::Variant::null() : vb::Variant((yf + ym) / pp);
                }
            }
        }
    return vb::Variant(std::move(out));
}

vb::Variant FnGetAsdrBySex(const vb::Variant &asdr, int year, int bpu, int dap, const QString &sex)
{
    const vb::VArray &a = asdr.array();
    const int col = sexColumn(sex);
    int stored = 0;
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
        const vb::Variant value = cell.isNull() || cell.isEmpty() ? cell : vb::Variant(vb::Round(cell.toDouble(), 4));
        const bool open = !vb::IsNumeric(up);
        for (int r = 0; r <= lt.ubound(1); ++r) {
            const double age = vb::CDbl(lt(r, 0));
            if (age >= lower && (open || age < up.toDouble()))
                out(r) = value;
        }
    }
    return vb::Variant(std::move(out));
}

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

vb::Variant computeDale(db::Database &db, const StudyContext &ctx, const ResultArrays &results, vb::ErrorSink *errors,
                        ui::NoticeSink *messages)
{
    vb::Variant asdr, allCauses, regrouped, perCapita;
    vb::step(
        errors, [&] { asdr = Build5DArrAsdr(db, ctx, messages); }, kDaleSource);
    vb::step(
        errors, [&] { allCauses = FnYldAllCauses(results.ArrYld); }, kDaleSource);
    vb::step(
        errors, [&] { regrouped = FnRegroupByAsg(ctx.ArrPop4D, 1, ctx, messages); }, kDaleSource);
    vb::step(
        errors,
        [&] {
        if (!allCauses.isArray() || !regrouped.isArray())
            throw vb::VbError(vb::err::TypeMismatch,
                              QStringLiteral("Error from Dale computation: the YLD results or the population by YLD "
                                             "age group are not in memory"));
        perCapita = FnYldPerCapita(allCauses, regrouped);
        },
        kDaleSource);
    if (!asdr.isArray())
        return {};

    const vb::VArray &a = asdr.array();
    const int years = a.ubound(1), bpus = a.ubound(2), daps = a.ubound(3);
    vb::VArray dale({{0, years}, {0, daps}, {0, bpus}, {0, 6}});
    const LifeTableSettings settings; // radix 1: expectancies do not depend on it
    LtInput in;
    in.hasImr = false; // the first year's probability comes from its own stored rate
    LtTable table;
    const QString sexes[3] = {QStringLiteral("F"), QStringLiteral("M"), QStringLiteral("P")};
    for (int i = 0; i <= years; ++i)
        for (int j = 0; j <= daps; ++j)
            for (int k = 0; k <= bpus; ++k) {
                const vb::Variant id = ctx.VctrBPULst.array()(k);
                dale(i, j, k, int(DaleId)) = id;
                for (int s = 0; s < 3; ++s) {
                    vb::step(
                        errors,
                        [&] {
                        const vb::Variant input = FnGetAsdrBySex(asdr, i, k, j, sexes[s]);
                        if (!perCapita.isArray())
                            throw vb::VbError(vb::err::TypeMismatch,
                                              QStringLiteral("No per-capita YLD for ") + vb::CStr(id));
                        const vb::Variant perRow = FnYldPcByLtAge(perCapita, i, k, j, sexes[s], input);
                        const vb::VArray &rows = input.array();
                        const vb::VArray &y = perRow.array();
                        in.x.clear();
                        in.M.clear();
                        in.yldPc.clear();
                        for (int r = 0; r <= rows.ubound(1); ++r) {
                            if (y(r).isNull())
                                throw vb::VbError(vb::err::DivisionByZero,
                                                  QStringLiteral("The population of an age group of ") + vb::CStr(id)
                                                      + QStringLiteral(" is 0 or missing in year ")
                                                      + vb::CStr(ctx.VctrYrLst.array()(i))
                                                      + QStringLiteral(": its DALE is not computed"));
                            in.x.push_back(vb::CDbl(rows(r, 0)));
                            in.M.push_back(vb::CDbl(rows(r, 1)));
                            in.yldPc.push_back(vb::CDbl(y(r)));
                        }
                        if (!FnChkYldPerCapita(perRow))
                            errors->record(-25,
                                           QStringLiteral("Please Check the incidence and population rate. Either the "
                                                          "population data could be an underestimate or incidence "
                                                          "rate or prevelance figures might have been inflated for ")
                                               + vb::CStr(id),
                                           kDaleSource);
                        computeLifeTable(in, LtStandard, settings, table);
                        dale(i, j, k, int(DaleE0F) + 2 * s) = vb::Variant(table.E[0]);
                        dale(i, j, k, int(DaleDaleF) + 2 * s) = vb::Variant(table.daleE[0]);
                        },
                        kDaleSource);
                }
            }
    return vb::Variant(std::move(dale));
}

void CompDale(DaleEnv &env)
{
    // Nothing of an earlier run (or another study) may stay on show as this run's result.
    env.ArrDale = vb::Variant();
    env.ArrDale = computeDale(env.db, env.ctx, env.results, &env.errors, env.messages);
    ui::Prompter &p = ui::prompter();
    if (env.errors.isEmpty()) {
        if (env.ArrDale.isArray())
            p.msgBox(QStringLiteral("DALE Computation is done Succesfully"), ui::vbInformation);
        return;
    }
    const QString question = env.errors.count() > 1
                                 ? QStringLiteral(
                                     "Few errors occured during DALE calculation, do you wish to view them ?")
                                 : QStringLiteral("An error occured during DALE calculation, do you wish to view it ?");
    if (p.msgBox(question, ui::vbYesNo, QStringLiteral("DALE Calculation")) == ui::vbYes && env.showErrorWindow)
        env.showErrorWindow();
    env.errors.clear();
}

} // namespace vorn
