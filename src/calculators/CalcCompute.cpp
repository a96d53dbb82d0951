/*
 * Turns the typed figures of a data grid into one row of results per DAP set. Each group's column
 * is read and checked before the first formula runs, so a refusal leaves no partial values. The
 * helpers signal a refusal by throwing Refusal, which computeCalcRows turns into the message and
 * cell of a CalcResult. computeDalyRows runs that path for both grids and adds the two results by
 * group position. Writing to the grid is a separate step, for results that were not refused.
 */
#include "calculators/CalcCompute.h"
#include "calculators/CalcDataGrid.h"
#include "calculators/CalcNumbers.h"
#include "compinputs/AgeSexGroups.h"
#include "kernel/BurdenFormulas.h"
#include "platform/value/Runtime.h"
#include "platform/value/VbError.h"
#include "setup/Bounds.h"
#include <cmath>
#include <optional>

namespace vorn {

namespace {

// Records what the formulas record, forwarding it to the program's list, so a failed evaluation is seen.
struct WatchingSink : vb::ErrorSink {
    // May be null; errors are then counted but passed to no one.
    vb::ErrorSink *next = nullptr;
    QString first;
    int count = 0;
    void record(int number, const QString &description, const QString &source) override
    {
        // Only the first error's text is kept, as the later ones may just follow from it, but all
        // are counted. A record without a description gets the standard text for its number.
        if (count++ == 0)
            first = description.isEmpty() ? vb::errorDescription(vb::VbError(number)) : description;
        if (next)
            next->record(number, description, source);
    }
};

// Thrown by the reading and checking helpers and caught in computeCalcRows. Row and column are
// grid positions, with -1 where no single row or cell is to blame.
struct Refusal {
    QString message;
    int row, col;
    bool missing = false; // a figure not given, or not a number
};

// The figures of one group's column: all empty (nothing typed: the group counts 0), or every one a number.
struct Column {
    bool empty = true;
    std::vector<double> v; // by input row, v[0] for row 1
};

// Reads the column in two passes: the first finds out whether anything was typed at all, the
// second demands a number in every input row. A group with only some of its figures is refused
// rather than computed with zeros.
Column readColumn(const grid::FlexGridModel &g, int col, int inputRows, CalcKind kind)
{
    Column out;
    const QString label = g.textMatrix(0, col);
    auto cell = [&](int row) { return g.textMatrix(row, col).trimmed(); };
    for (int row = 1; row <= inputRows; ++row)
        out.empty = out.empty && cell(row).isEmpty();
    if (out.empty)
        return out;
    auto where = [&](int row) { return label + QStringLiteral(", ") + g.textMatrix(row, 0) + QStringLiteral(": "); };
    for (int row = 1; row <= inputRows; ++row) {
        const QString t = cell(row);
        double v = 0;
        if (t.isEmpty())
            throw Refusal{where(row) + QStringLiteral("enter a figure (the other figures of this group are given)"),
                          row, col, true};
        if (!calcNumber(t, v))
            throw Refusal{where(row) + QStringLiteral("\"") + t + QStringLiteral("\" is not a number"), row, col, true};
        out.v.push_back(v);
    }
    // The age row names the age it holds: at death for YLL, at onset for the disability kinds.
    if (!ageInGroup(out.v[0], label))
        throw Refusal{(kind == CalcKind::YLL ? QStringLiteral("Please enter the correct AGD values\r\n")
                                             : QStringLiteral("Please enter the correct Age at Onset values\r\n"))
                          + where(1) + vb::CStr(vb::Variant(out.v[0])) + QStringLiteral(" is outside the age group (")
                          + ageGroupText(label) + QLatin1Char(')'),
                      1, col};
    return out;
}

// The disability weight's row of an epidemiological kind (2 for PYLD, 3 for IYLD).
void checkWeight(const grid::FlexGridModel &g, int col, int row, double w)
{
    if (w > 1)
        throw Refusal{g.textMatrix(0, col) + QStringLiteral(", ") + g.textMatrix(row, 0)
                          + QStringLiteral(": the value should be from 0 to 1"),
                      row, col};
}

// The figures of a group within the bounds table's ranges: ages (an age at death past the standard tables' last
// age loses their last expectancy, as in the run), durations, counts of deaths or prevalent cases (no more than a
// group of its width holds) and incident episodes (per person-year of those people); a disability ends by the
// last age.
void checkBounds(const grid::FlexGridModel &g, int col, CalcKind kind, const std::vector<double> &v)
{
    using Q = Quantity;
    // These lists follow the input rows, entry 0 for row 1. A nullopt marks the disability weight,
    // which has no quantity here and is left to checkWeight.
    static const std::vector<std::optional<Q>> yll{Q::Age, Q::Deaths};
    static const std::vector<std::optional<Q>> iyld{Q::Age, Q::Duration, std::nullopt, Q::Incidence};
    static const std::vector<std::optional<Q>> pyld{Q::Age, std::nullopt, Q::Population};
    const auto &rows = kind == CalcKind::YLL ? yll : kind == CalcKind::IYLD ? iyld : pyld;
    auto refuse = [&](int row, const QString &why) {
        throw Refusal{g.textMatrix(0, col) + QStringLiteral(", ") + g.textMatrix(row, 0) + QStringLiteral(": ")
                          + boundNumber(v[size_t(row - 1)]) + QLatin1Char(' ') + why,
                      row, col};
    };
    const vb::Variant label(g.textMatrix(0, col));
    const double from = FnGetLwrAge(label);
    const vb::Variant upper = FnGetUprAge(label);
    // -1 tells the count checks that the group has no numeric upper age, as with the open last
    // group.
    const double to = upper.isNumberType() ? upper.toDouble() : -1;
    for (size_t i = 0; i < rows.size() && i < v.size(); ++i) {
        if (!rows[i])
            continue;
        const Quantity q = *rows[i];
        // Deaths, population and episodes are judged against the group's width, so they need its
        // ages; an age or a duration is judged by its value alone.
        const QString why = q == Q::Population || q == Q::Deaths ? groupCountFault(q, v[i], from, to)
                            : q == Q::Incidence                  ? groupEpisodeFault(v[i], from, to)
                                                                 : boundFault(q, v[i]);
        if (!why.isEmpty())
            refuse(int(i) + 1, why);
    }
    // Onset and duration can each be in range and still run too long together. This runs after the
    // single checks, and the refusal points at the duration in row 2.
    if (kind == CalcKind::IYLD && v.size() >= 2)
        if (const QString why = onsetDurationFault(v[0], v[1]); !why.isEmpty())
            refuse(2, why);
}

} // namespace

int calcInputRows(CalcKind kind)
{
    switch (kind) {
    case CalcKind::YLL: return 2;
    case CalcKind::IYLD: return 4;
    case CalcKind::PYLD: return 3;
    }
    return 0;
}

bool calcAgeCellValid(const QString &text, const QString &label)
{
    double v = 0;
    // The number test must come first: v starts at 0, so unreadable text would otherwise count as
    // age 0 and fit a group starting there. readColumn applies the same two tests when computing.
    return calcNumber(text, v) && ageInGroup(v, label);
}

namespace {

vorn::AgeWeight weightOf(const CalcDapSet &s)
{
    // Without age weighting Beta and C play no part, so they are not handed on to be checked.
    if (s.K == 0)
        return AgeWeight::from(vb::Variant(), vb::Variant());
    return AgeWeight::from(s.Beta, s.C);
}

std::vector<std::vector<double>> evaluate(const grid::FlexGridModel &g, CalcKind kind,
                                          const std::vector<CalcDapSet> &sets, const CalcContext &ctx)
{
    // Column 0 holds the row labels, so grid column c is a group and its figures sit at cols[c -
    // 1].
    const int n = g.cols() - 1;
    const int rows = calcInputRows(kind);
    std::vector<Column> cols;
    for (int c = 1; c <= n; ++c) {
        cols.push_back(readColumn(g, c, rows, kind));
        // An empty column has no figures in v, so the checks that index it must be skipped.
        if (!cols.back().empty)
            checkBounds(g, c, kind, cols.back().v);
        // Grid rows count from 1 and v from 0: the weight is row 3, v[2], for IYLD and row 2,
        // v[1], for PYLD.
        if (!cols.back().empty && kind != CalcKind::YLL)
            checkWeight(g, c, kind == CalcKind::IYLD ? 3 : 2, cols.back().v[kind == CalcKind::IYLD ? 2 : 1]);
    }
    // Tested after the columns, so a wrong cell is reported before a missing table. The table is
    // required even if every group is empty.
    if (kind == CalcKind::YLL && !ctx.lifeTable.isArray())
        throw Refusal{QStringLiteral("No standard life table is chosen in the Preferences (Life Table page)"), -1, -1};

    std::vector<std::vector<double>> out;
    for (const CalcDapSet &set : sets) {
        const AgeWeight w = weightOf(set);
        // Rate and K are narrowed to single precision before the formulas see them, as are the
        // figures passed to them below.
        const float r = float(set.r), K = float(set.K);
        std::vector<double> row;
        for (int c = 1; c <= n; ++c) {
            const Column &col = cols[size_t(c - 1)];
            // The 0 keeps the group's place: the DALY sum and writeResultRows both find groups by
            // position.
            if (col.empty) {
                row.push_back(0);
                continue;
            }
            // A new sink and status for each group, so an error counted below belongs to this
            // group and can be reported under its label.
            WatchingSink sink;
            sink.next = ctx.errors;
            FormulaStatus status;
            double v = 0;
            const std::vector<double> &x = col.v;
            try {
                switch (kind) {
                case CalcKind::YLL: {
                    const QString label = g.textMatrix(0, c);
                    const float age = float(x[0]);
                    const float L = FnGetLE(ctx.lifeTable.array(), age, vb::Left(vb::Trim(label), 1));
                    // FnYLLF is given no number of deaths, so its result is multiplied by them
                    // here: 30 for one death and 4 deaths give 120. x[1] is a double, so the
                    // product is one too.
                    v = FnYLLF(age, L, r, K, w, &sink, &status) * x[1];
                    break;
                }
                case CalcKind::IYLD:
                    // The order differs from the grid's: onset, duration and weight come first,
                    // and the incidence from row 4 follows r, K and the age weight.
                    v = FnlYLD(float(x[0]), float(x[1]), float(x[2]), r, K, w, float(x[3]), &sink, &status);
                    break;
                // No discount rate is passed, so two sets that differ only in r give the same PYLD
                // row.
                case CalcKind::PYLD: v = FnPYLD(float(x[0]), float(x[1]), K, w, float(x[2]), &sink, &status); break;
                }
            } catch (const vb::VbError &e) {
                // A thrown error is recorded like one the formula reports itself, so it reaches
                // the program's list and trips the test below.
                sink.record(e.number(), e.description(), QStringLiteral("Calculator"));
            }
            // A recorded error, the overflow flag, an infinity or a NaN in one group refuses the
            // whole computation. If nothing was recorded, the message uses the overflow text.
            if (sink.count > 0 || status.overflow || !std::isfinite(v))
                throw Refusal{
                    QStringLiteral("The computation failed for ") + g.textMatrix(0, c) + QStringLiteral(": ")
                        + (sink.first.isEmpty() ? vb::errorDescription(vb::VbError(vb::err::Overflow)) : sink.first),
                    -1, c};
            row.push_back(v);
        }
        out.push_back(std::move(row));
    }
    return out;
}

} // namespace

CalcResult computeCalcRows(const grid::FlexGridModel &data, CalcKind kind, const std::vector<CalcDapSet> &sets,
                           const CalcContext &ctx)
{
    CalcResult res;
    try {
        // The values are assigned only once evaluate returns, so a refused result has none. Only
        // Refusal is caught here; other exceptions go on to the caller.
        res.values = evaluate(data, kind, sets, ctx);
    } catch (const Refusal &r) {
        res.refusal = r.message;
        res.row = r.row;
        res.col = r.col;
        res.missing = r.missing;
    }
    return res;
}

QString DalyResult::refusal() const
{
    // Same order as the computation, so the message is that of the step that stopped it.
    if (!yld.ok())
        return yld.refusal;
    if (!yll.ok())
        return yll.refusal;
    return daly.refusal;
}

DalyResult computeDalyRows(const grid::FlexGridModel &yldData, const grid::FlexGridModel &yllData,
                           const CalcAgeMap &map, const std::vector<CalcDapSet> &sets, const CalcContext &ctx)
{
    DalyResult out;
    // A figure missing from either grid: the DALY needs every input, and says so first.
    auto needsInput = [](CalcResult &r) {
        if (r.missing)
            r.refusal = QStringLiteral("Please fill the Requried input and then compute DALYs\r") + r.refusal;
    };
    // The YLD grid goes first and a refusal ends the run. yll and daly then have no refusal of
    // their own and no values, so ok() on them proves nothing; ask DalyResult::refusal() first.
    out.yld = computeCalcRows(yldData, CalcKind::IYLD, sets, ctx);
    if (!out.yld.ok()) {
        needsInput(out.yld);
        out.refusedInYld = true;
        return out;
    }
    out.yll = computeCalcRows(yllData, CalcKind::YLL, sets, ctx);
    if (!out.yll.ok()) {
        needsInput(out.yll);
        return out;
    }
    // Tested only after both grids have been computed, so wrong figures are reported first and yld
    // and yll keep their values.
    if (!map.feasible) {
        out.daly.refusal = QStringLiteral("The YLL and YLD age groups do not combine: build the age intervals again");
        return out;
    }
    for (size_t k = 0; k < sets.size(); ++k) {
        const std::vector<double> &target = map.yldIsTarget ? out.yld.values[k] : out.yll.values[k];
        const std::vector<double> &source = map.yldIsTarget ? out.yll.values[k] : out.yld.values[k];
        // The sum starts as a copy, leaving the yld and yll rows unchanged for display.
        std::vector<double> sum = target;
        // Several source groups may share a target: with the map {0, 0, 1}, source {1, 2, 3} and
        // target {10, 20} give {13, 23}. A group without a valid target adds nothing.
        for (size_t j = 0; j < source.size() && j < map.sourceToTarget.size(); ++j) {
            const int t = map.sourceToTarget[j];
            if (t >= 0 && size_t(t) < sum.size())
                sum[size_t(t)] += source[j];
        }
        out.daly.values.push_back(std::move(sum));
    }
    return out;
}

void writeResultRows(grid::FlexGridModel &g, int firstRow, const QString &prefix, const std::vector<CalcDapSet> &sets,
                     const std::vector<std::vector<double>> &values, int d, bool singles, int rowHeight)
{
    const int first = int(calcDataColumns().size());
    // Rows left from a longer earlier run are cut off here. sets must have an entry for each row
    // of values, since the headings are read by the same index.
    g.setRows(firstRow + int(values.size()));
    for (size_t k = 0; k < values.size(); ++k) {
        const int row = firstRow + int(k);
        g.setTextMatrix(row, 0, calcHeading(prefix, sets[k]));
        // Values beyond the grid's last column are dropped.
        for (size_t c = 0; c < values[k].size() && first + int(c) < g.cols(); ++c) {
            const double v = values[k][c];
            // With singles set, rounding works on the float itself, not on the extra digits it
            // shows once widened: a single 0.1 held as a double is about 0.1000000015.
            g.setTextMatrix(row, first + int(c), singles ? calcRoundedText(float(v), d) : calcRoundedText(v, d));
        }
        if (rowHeight > 0)
            g.setRowHeight(row, rowHeight);
    }
}

} // namespace vorn
