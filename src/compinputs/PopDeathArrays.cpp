/*
 * Reads population counts and death rates by age group for each year and BPU of the study and lays
 * them out in arrays that share one row layout. Both array builders read a pair's rows in
 * ascending age, compare the ages with the study's own, check the values through the InputRun
 * functions and hand the finished columns to placeRows. Deaths are not read but computed, so the
 * death builder needs the population rows of the same pair as well. Build3DArrPopData then adds
 * such an array up over its age groups. InitPndAgeCode sets the first-interval choice separately,
 * from the study's age definitions.
 */
#include "compinputs/PopDeathArrays.h"
#include "compinputs/InputDetail.h"
#include "platform/value/Arith.h"
#include <algorithm>
#include <limits>

namespace vorn {

using vb::Variant;
using vb::VArray;
using vb::VbError;
using namespace inputdetail;

namespace {

// One stored row, used for both tables: f and m are head counts when it comes from DatPOP and
// death rates when it comes from DatASDR.
struct AgeRow {
    Variant bai;
    Variant f;
    Variant m;
};

// The ascending order is relied on everywhere below: widths are differences between neighbouring
// rows, ages are compared position by position, and the last row is taken as the open group. The
// table name is put into the text because a placeholder can stand only for a value.
std::vector<AgeRow> readAgeRows(db::Database &db, const QString &table, const Variant &bpu, const Variant &year)
{
    db::Recordset rs = db.openRecordset(
        QStringLiteral("SELECT Bai, F, M FROM %1 WHERE BPUID = ? AND YEAR = ? ORDER BY Bai").arg(table), {bpu, year});
    std::vector<AgeRow> rows;
    for (; !rs.eof(); rs.moveNext())
        rows.push_back({rs.value(0), rs.value(1), rs.value(2)});
    return rows;
}

// Turns the beginning ages into Doubles, so that they compare by number whatever type the database
// column gave them.
std::vector<double> startsOf(const std::vector<AgeRow> &rows)
{
    std::vector<double> s;
    for (const AgeRow &r : rows)
        s.push_back(r.bai.toDouble());
    return s;
}

QStringList startTexts(const std::vector<double> &starts)
{
    QStringList t;
    for (double s : starts)
        t << vb::CStr(Variant(s));
    return t;
}

// What differs between the stored beginning ages and the study's: "missing 1; not in the study 12".
QString startDifference(const std::vector<double> &stored, const std::vector<double> &study)
{
    // Each list is searched for the entries of the other. With 0, 5, 10, 12 stored and 0, 1, 5, 10
    // in the study, 1 is missing and 12 is extra.
    std::vector<double> missing, extra;
    for (double s : study)
        if (std::find(stored.begin(), stored.end(), s) == stored.end())
            missing.push_back(s);
    for (double s : stored)
        if (std::find(study.begin(), study.end(), s) == study.end())
            extra.push_back(s);
    return differenceText(startTexts(missing), startTexts(extra));
}

// Beginning age, width ("W" on the last row) and the three values of the rows of one year and BPU.
void placeRows(VArray &arr, int y, int b, const std::vector<AgeRow> &rows, const std::vector<Variant> &f,
               const std::vector<Variant> &m)
{
    const int n = int(rows.size());
    for (int r = 0; r < n; ++r) {
        arr.at({y, b, r, 0}) = rows[size_t(r)].bai;
        // Starts of 0, 1 and 5 give widths 1, 4 and "W": the last group has no next start to
        // subtract from.
        arr.at({y, b, r, 1}) = r + 1 < n ? vb::sub(rows[size_t(r) + 1].bai, rows[size_t(r)].bai)
                                         : Variant(QStringLiteral("W"));
        arr.at({y, b, r, 2}) = f[size_t(r)];
        arr.at({y, b, r, 3}) = m[size_t(r)];
        // Persons are the sum of the two columns just written, not a stored figure, so the three
        // value columns of a row agree with one another.
        arr.at({y, b, r, 4}) = vb::add(f[size_t(r)], m[size_t(r)]);
    }
}

} // namespace

// Blank and non-numeric entries are dropped, so a blank cannot pass for a start at age 0. The
// order of VctrPndAge is kept as it is, and the builders compare the result with rows sorted by
// age, so that list has to be ascending for the comparison to succeed.
std::vector<double> pndStarts(const StudyContext &ctx)
{
    std::vector<double> starts;
    if (!ctx.VctrPndAge.isArray())
        return starts;
    const VArray &p = ctx.VctrPndAge.array();
    for (int i = p.lbound(1); i <= p.ubound(1); ++i) {
        const Variant &cell = p.at({i});
        if (!cell.isEmpty() && !cell.isNull() && vb::IsNumeric(cell))
            starts.push_back(cell.toDouble());
    }
    return starts;
}

Variant Build4DArrPopData(db::Database &db, const StudyContext &ctx, vb::ErrorSink *errors)
{
    if (!ctx.VctrYrLst.isArray() || !ctx.VctrBPULst.isArray() || !ctx.ArrAsgYld.isArray() || !ctx.VctrPndAge.isArray())
        return Variant();
    const VArray &years = ctx.VctrYrLst.array();
    const VArray &bpus = ctx.VctrBPULst.array();
    const std::vector<double> study = pndStarts(ctx);
    const QString source = QStringLiteral("Build4DArrPopData");
    const QString table = QStringLiteral("DatPOP");

    // The third dimension has room for the entries of VctrPndAge. Rows are placed only for a pair
    // whose ages equal the study's starts, which come from those same entries, so placeRows stays
    // inside it.
    VArray arr({{0, years.ubound(1)}, {0, bpus.ubound(1)}, {0, ctx.VctrPndAge.array().ubound(1)}, {0, 4}});
    // Tells an array with at least one usable pair from one that would hold nothing but Empty
    // cells; in the second case the caller gets Empty instead of an array.
    bool found = false;
    for (int y = 0; y <= years.ubound(1); ++y) {
        for (int b = 0; b <= bpus.ubound(1); ++b) {
            // One pair is one step. A return inside the lambda ends that pair alone, and the loops
            // go on to the next BPU.
            vb::step(
                errors,
                [&] {
                    const Variant &year = years.at({y});
                    const QString bpu = textOf(bpus.at({b}));
                    const QString where = inputWhere(bpu, year, table);
                    const std::vector<AgeRow> rows = readAgeRows(db, table, bpus.at({b}), year);
                    if (rows.empty()) {
                        recordInputError(errors, inputerr::NoPopulation,
                                         QStringLiteral("There is no population available for ") + bpu + where, source);
                        return;
                    }
                    const std::vector<double> stored = startsOf(rows);
                    // The vectors must agree in length, order and value. Accepting a partial match
                    // would shift counts into the wrong age groups, since later code goes by row
                    // position.
                    if (stored != study) {
                        recordInputError(errors, inputerr::RowsMismatch,
                                         QStringLiteral("The population rows do not match the study's population age "
                                                        "groups: ")
                                             + startDifference(stored, study) + where,
                                         source);
                        return;
                    }
                    // Set once the ages match and before the counts are looked at, so a pair whose
                    // counts are all refused still counts as found and keeps its ages with Null
                    // values.
                    found = true;
                    std::vector<Variant> f, m;
                    for (size_t i = 0; i < rows.size(); ++i) {
                        const AgeRow &r = rows[i];
                        const QString age = QStringLiteral(" at age ") + textOf(r.bai);
                        // The end of the group is the next row's start. For starts 0, 1 and 5 the
                        // second group runs from 1 to 5, and the last gets -1, which is below its
                        // start and so marks the open group.
                        const double to = i + 1 < stored.size() ? stored[i + 1] : -1;
                        f.push_back(checkedGroupCount(r.f, Quantity::Population, stored[i], to,
                                                      QStringLiteral("F") + age, where, errors, source));
                        m.push_back(checkedGroupCount(r.m, Quantity::Population, stored[i], to,
                                                      QStringLiteral("M") + age, where, errors, source));
                    }
                    // The rows are written after both columns are complete, so an error raised
                    // while checking leaves no half-filled pair behind.
                    placeRows(arr, y, b, rows, f, m);
                },
                source);
        }
    }
    return found ? Variant(arr) : Variant();
}

Variant Build4DArrDthData(db::Database &db, const StudyContext &ctx, const InputRun &run)
{
    // As for the population: without the study's lists there is nothing to read, which is no type error.
    if (!ctx.VctrYrLst.isArray() || !ctx.VctrBPULst.isArray())
        return Variant();
    const QString source = QStringLiteral("Build4DArrDthData");
    const QString table = QStringLiteral("DatASDR");
    try {
        const VArray &years = ctx.VctrYrLst.array();
        const VArray &bpus = ctx.VctrBPULst.array();
        // The parameters must follow the order of the placeholders in the query: first the BPU
        // list, then the year list.
        db::Params params;
        appendParams(params, ctx.VctrBPULst);
        appendParams(params, ctx.VctrYrLst);
        db::Recordset distinct = db.openRecordset(
            QStringLiteral("SELECT DISTINCT Bai FROM DatASDR WHERE BPUID IN (%1) AND YEAR IN (%2)")
                .arg(placeholders(countOf(ctx.VctrBPULst)), placeholders(countOf(ctx.VctrYrLst))),
            params);
        // Counts the distinct beginning ages over all the study's pairs, which sets the number of
        // rows in the array.
        const int m = distinct.recordCount();
        if (m == 0)
            return Variant(QString());
        distinct.close();

        const std::vector<double> study = pndStarts(ctx);
        // A pair with fewer ages than the whole study leaves its trailing rows Empty. Readers of
        // the array must therefore stop at the first blank beginning age and not assume that all m
        // rows are filled.
        VArray arr({{0, years.ubound(1)}, {0, bpus.ubound(1)}, {0, m - 1}, {0, 4}});
        for (int y = 0; y <= years.ubound(1); ++y) {
            for (int b = 0; b <= bpus.ubound(1); ++b) {
                const Variant &year = years.at({y});
                const QString bpu = textOf(bpus.at({b}));
                const QString where = inputWhere(bpu, year, table);
                const std::vector<AgeRow> rates = readAgeRows(db, table, bpus.at({b}), year);
                if (rates.empty()) {
                    recordInputError(run.errors, inputerr::NoDeathRates,
                                     QStringLiteral("There are no death rates available for ") + bpu + where, source);
                    continue;
                }
                const std::vector<double> stored = startsOf(rates);
                // Without any population start in the study there is nothing to compare with, and
                // the rates are taken with the ages they have. The match with the population rows
                // below is required in either case.
                if (!study.empty() && stored != study) {
                    recordInputError(run.errors, inputerr::RowsMismatch,
                                     QStringLiteral("The death-rate rows do not match the study's population age "
                                                    "groups: ")
                                         + startDifference(stored, study) + where,
                                     source);
                    continue;
                }
                // Missing or mismatched population is reported by the population builder.
                const std::vector<AgeRow> pop = readAgeRows(db, QStringLiteral("DatPOP"), bpus.at({b}), year);
                // Rates and counts are multiplied by row index, so row r must be the same age
                // group in both lists.
                if (startsOf(pop) != stored)
                    continue;
                std::vector<Variant> f, mm;
                for (size_t r = 0; r < rates.size(); ++r) {
                    // The open group has width 0 here but an end of -1 below: checkedDeathRate and
                    // checkedGroupCount mark it differently, and the two must not be swapped.
                    const double width = r + 1 < stored.size() ? stored[r + 1] - stored[r] : 0;
                    const Variant rf = checkedDeathRate(rates[r].f, QStringLiteral("F"), rates[r].bai, width, where,
                                                        run.errors, source);
                    const Variant rm = checkedDeathRate(rates[r].m, QStringLiteral("M"), rates[r].bai, width, where,
                                                        run.errors, source);
                    const double to = r + 1 < stored.size() ? stored[r + 1] : -1;
                    // The same count check as in Build4DArrPopData, but with a null sink and no
                    // names. That builder records the refusal, and here only the resulting Null
                    // matters.
                    const Variant pf = checkedGroupCount(pop[r].f, Quantity::Population, stored[r], to, QString(),
                                                         QString(), nullptr, source);
                    const Variant pm = checkedGroupCount(pop[r].m, Quantity::Population, stored[r], to, QString(),
                                                         QString(), nullptr, source);
                    // A rate of 0.01 on 2000 people gives 20 deaths. If either factor was refused
                    // the deaths are Null and not 0, so that a refused input is not read as nobody
                    // having died.
                    f.push_back(rf.isNull() || pf.isNull() ? Variant::null() : Variant(rf.toDouble() * pf.toDouble()));
                    mm.push_back(rm.isNull() || pm.isNull() ? Variant::null() : Variant(rm.toDouble() * pm.toDouble()));
                }
                placeRows(arr, y, b, rates, f, mm);
            }
        }
        // Unlike the population builder, this returns the array even when no pair was filled; its
        // cells are then all Empty.
        return Variant(arr);
    } catch (const VbError &e) {
        // The try block surrounds both loops, so one raised error also discards the pairs already
        // filled. Values refused by the checks do not come here, because those are recorded and
        // turned into Null.
        ui::notify(run.messages, {e.description(), ui::Severity::Plain});
        return Variant();
    }
}

int16_t firstIntervalChoice(double first, double second, double third)
{
    // The result is also the number of extra rows that Build4DArrSnglYr merges into the group 0-4:
    // 2 for the groups 0, 1 and 2-4, and 1 for 0 and 1-4. With 0 the first row stands alone.
    if (first == 0 && second == 1 && third == 2)
        return 2;
    if (first == 0 && second == 1 && third == 5)
        return 1;
    return 0;
}

void InitPndAgeCode(db::Database &db, const StudyContext &ctx, VornSettings &settings, ui::NoticeSink *messages)
{
    try {
        // Rows without a population start (a PND list shorter than another list) are not starts.
        db::Recordset rs = db.openRecordset(
            QStringLiteral("SELECT PND FROM _DfnAgeGrps WHERE BDSId = ? AND PND IS NOT NULL ORDER BY PND"),
            {Variant(ctx.sBDSId)});
        if (rs.eof())
            return;
        double first[3];
        for (int i = 0; i < 3; ++i) {
            // A study with one or two starts ends here as an error that is shown to the user,
            // whereas one with none has already left quietly above.
            if (rs.eof())
                throw VbError(vb::err::SubscriptOutOfRange);
            first[i] = rs.value(0).toDouble();
            rs.moveNext();
        }
        // The setting is written after all three starts are read, so an error on the way leaves
        // the earlier choice in place.
        settings.vFiveYrChoice = Variant(firstIntervalChoice(first[0], first[1], first[2]));
    } catch (const VbError &e) {
        ui::notify(messages,
                   {QString::number(e.number()) + QStringLiteral(" ") + e.description(), ui::Severity::Plain});
    }
}

Variant Build3DArrPopData(const Variant &byGroup, int16_t mode, const StudyContext &ctx, ui::NoticeSink *messages)
{
    if ((mode != 0 && mode != 1) || !byGroup.isArray())
        return Variant();
    try {
        const VArray &in = byGroup.array();
        const VArray &bpus = ctx.VctrBPULst.array();
        // Mode 1 needs room for the id and one total, mode 0 for the id and three totals. The
        // cells start Empty and serve as the running sums.
        VArray out({{0, in.ubound(1)}, {0, in.ubound(2)}, {0, mode == 1 ? 1 : 3}});
        for (int y = 0; y <= in.ubound(1); ++y) {
            for (int b = 0; b <= in.ubound(2); ++b) {
                out.at({y, b, 0}) = bpus.at({b});
                for (int g = 0; g <= in.ubound(3); ++g) {
                    const Variant &f = in.at({y, b, g, 2});
                    const Variant &m = in.at({y, b, g, 3});
                    if (mode == 1) {
                        out.at({y, b, 1}) = vb::add(vb::add(out.at({y, b, 1}), f), m);
                    } else {
                        out.at({y, b, 1}) = vb::add(out.at({y, b, 1}), f);
                        out.at({y, b, 2}) = vb::add(out.at({y, b, 2}), m);
                        // Recomputed from the two running totals at each group, so the last group
                        // leaves the final figure. Females 10 and 20 with males 5 and 15 give
                        // persons 15 after the first group and 50 after the second.
                        out.at({y, b, 3}) = vb::add(out.at({y, b, 1}), out.at({y, b, 2}));
                    }
                }
            }
        }
        return Variant(out);
    } catch (const VbError &e) {
        ui::notify(messages, {e.description(), ui::Severity::Plain});
        return Variant();
    }
}

} // namespace vorn
