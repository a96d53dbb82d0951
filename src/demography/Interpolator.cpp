/*
 * Turns typed age-group figures into a table of single years and regroups that table by the
 * requested output ages. In interpolate, blank figures are dropped and the series lengths checked,
 * each series goes through SpragueInterpolate, and singleYearTable formats the years before one of
 * the regroupBy functions reads them. Sums by interval are therefore built from the formatted
 * figures, not from full precision. The status tells the caller which parts of the result to use,
 * and leftOutNotice words what a finished result does not cover. interpolate does not call
 * checkOutputAges itself.
 */
#include "demography/Interpolator.h"
#include "platform/value/Runtime.h"
#include "platform/value/VbError.h"
#include <cmath>

namespace vorn::demog {

using vb::Variant;
using vb::VArray;

namespace {

// Collects the Sprague routine's error box as text.
class TextSink : public ui::NoticeSink
{
public:
    // SpragueInterpolate returns a bare Empty after an error, so this text is the only place where
    // the reason is found. A later notice replaces an earlier one.
    void notify(const ui::Notice &notice) override { text = notice.text; }
    QString text;
};

bool blank(const QString &s)
{
    return s.trimmed().isEmpty();
}

VArray toArray(const QStringList &values)
{
    VArray a = VArray::make1D(int(values.size()));
    for (int i = 0; i < values.size(); ++i)
        a(i) = Variant(values[i].trimmed());
    return a;
}

QStringList withoutBlanks(const QStringList &values)
{
    QStringList out;
    for (const QString &v : values)
        if (!blank(v))
            out << v;
    return out;
}

int wholeAge(const QString &text)
{
    // Val reads the leading number, so a text such as "80-84" gives 80. Halves go to the even
    // number: 2.5 becomes 2.
    return int(vb::roundHalfEven(vb::Val(text)));
}

int lastAge(const VArray &table)
{
    // The -1 for an unallocated table makes loops running up to lastAge do nothing.
    return table.isAllocated() ? table.ubound(1) : -1;
}

// A table's rows without the rows that stayed empty.
VArray compact(const std::vector<std::vector<Variant>> &rows, int cols)
{
    // Rows are counted first because the array is allocated at its final size. With no row kept
    // the result stays unallocated, so callers test isAllocated before asking for its bounds.
    int kept = 0;
    for (const auto &r : rows)
        if (!r.empty())
            ++kept;
    if (kept == 0)
        return {};
    VArray out = VArray::make2D(kept, cols);
    int k = 0;
    for (const auto &r : rows) {
        if (r.empty())
            continue;
        for (int c = 0; c < cols; ++c)
            out(k, c) = r[size_t(c)];
        ++k;
    }
    return out;
}

} // namespace

int singleYearDecimals(const Variant &LfTbDecPlcs)
{
    // An unset or blank setting means two decimals. A typed 0 is kept as 0, which makes
    // formatSingleYear cut to whole numbers.
    if (LfTbDecPlcs.isEmpty() || LfTbDecPlcs.isNull())
        return 2;
    const QString text = LfTbDecPlcs.toString();
    if (text.trimmed().isEmpty())
        return 2;
    return int(vb::Val(text));
}

Variant formatSingleYear(double value, int decimals)
{
    // Two decimals give the pattern "#.##" and a text result. Without decimals the result is a
    // Double rounded down, so 12.9 becomes 12.
    if (decimals > 0)
        return Variant(vb::Format(Variant(value), QStringLiteral("#.") + QString(decimals, QLatin1Char('#'))));
    return Variant(std::floor(value));
}

VArray singleYearTable(const VArray &first, const VArray *deaths, int decimals)
{
    const int n = first.ubound(1);
    const int cols = deaths ? 3 : 2;
    // Row i is age i, and the columns are age, first series and, when given, deaths. An upper
    // bound of 84 gives 85 rows.
    VArray table = VArray::make2D(n + 1, cols);
    for (int i = 0; i <= n; ++i) {
        table(i, 0) = Variant(int16_t(i));
        table(i, 1) = formatSingleYear(first(i).toDouble(), decimals);
        // Ages beyond the end of the deaths series keep an empty cell instead of raising a
        // subscript error.
        if (deaths && i <= deaths->ubound(1))
            table(i, 2) = formatSingleYear((*deaths)(i).toDouble(), decimals);
    }
    return table;
}

int upperAgeLimit(const QString &lastLabel)
{
    // Only the start of the last group counts: "80-84" gives 80 and "85-w" gives 85.
    const int dash = lastLabel.indexOf(QLatin1Char('-'));
    return wholeAge(dash >= 0 ? lastLabel.left(dash) : lastLabel);
}

OutputAgeCheck checkOutputAges(const QStringList &ages, int upperLimit)
{
    // Starting at -1 lets 0 pass as the first age while the ages must still rise strictly: 0, 5, 5
    // fails in row 3. Checking stops at the first bad row, counted from 1.
    double previous = -1;
    for (int i = 0; i < ages.size(); ++i) {
        const QString text = ages[i].trimmed();
        const int row = i + 1;
        double v = 0;
        if (text.isEmpty())
            return {row, QStringLiteral("No Output Age groups")};
        if (!vb::parseNumber(text, v) || v != std::floor(v) || v < 0)
            return {row, QStringLiteral("The output age in row %1 (\"%2\") is not a whole number of years.")
                             .arg(row)
                             .arg(ages[i])};
        // Tested before the order of the ages, so an age that is too high gets this message even
        // when it also breaks the order. An age equal to the limit is accepted.
        if (v > upperLimit)
            return {row, QStringLiteral("Your Output Age group should be within your upper age limit"), true};
        if (v <= previous)
            return {row, QStringLiteral("The entered  age group may be either repetative [or] may be less than the "
                                        "Previous age group")};
        previous = v;
    }
    // An empty list never enters the loop, so it is reported here against row 1.
    if (ages.isEmpty())
        return {1, QStringLiteral("No Output Age groups")};
    return {};
}

VArray regroupByExactAge(const VArray &table, const QStringList &ages)
{
    const int cols = table.ubound(2) + 1;
    std::vector<std::vector<Variant>> rows(size_t(ages.size()));
    for (int r = 0; r < ages.size(); ++r) {
        for (int i = 0; i <= lastAge(table); ++i) {
            // The match is on text, so the age has to be written as CStr writes the table's
            // number: "5" finds age 5, "05" finds nothing. An age without a match leaves its row
            // empty and compact drops it.
            if (ages[r] != vb::CStr(table(i, 0)))
                continue;
            auto &row = rows[size_t(r)];
            row.assign(size_t(cols), Variant());
            for (int c = 0; c < cols; ++c)
                row[size_t(c)] = table(i, c);
        }
    }
    return compact(rows, cols);
}

// Each listed age starts an interval that ends one year before the next listed age. Ages 0, 5 and
// 15 on a table ending at 84 give sums over 0 to 4, 5 to 14 and 15 to 84, labelled with the listed
// ages as typed.
VArray regroupByAgeInterval(const VArray &table, const QStringList &ages)
{
    const int cols = table.ubound(2) + 1;
    const int last = lastAge(table);
    std::vector<std::vector<Variant>> rows(size_t(ages.size()));
    auto add = [&](std::vector<Variant> &row, const QString &label, int from, int to) {
        // The bounds are clamped to the table, so an interval reaching past its end sums just the
        // ages that exist.
        for (int i = std::max(from, 0); i <= std::min(to, last); ++i) {
            // The row is created at the first age found, not beforehand. An interval wholly
            // outside the table thus stays empty and is dropped, instead of showing a false total
            // of 0.
            if (row.empty()) {
                row.assign(size_t(cols), Variant());
                row[0] = Variant(label);
                for (int c = 1; c < cols; ++c)
                    row[size_t(c)] = Variant(0.0);
            }
            // Cells may be formatted texts or Doubles; going through CStr and Val reads both, and
            // an empty cell adds 0.
            for (int c = 1; c < cols; ++c)
                row[size_t(c)] = Variant(row[size_t(c)].toDouble() + vb::Val(vb::CStr(table(i, c))));
        }
    };
    const int n = int(ages.size());
    for (int r = 0; r + 1 < n; ++r)
        add(rows[size_t(r)], ages[r], wholeAge(ages[r]), wholeAge(ages[r + 1]) - 1);
    // The last listed age opens an interval to the end of the table.
    if (n > 0 && last >= vb::Val(ages[n - 1]))
        add(rows[size_t(n - 1)], ages[n - 1], wholeAge(ages[n - 1]), last);
    return compact(rows, cols);
}

QString suddenChangeQuestion()
{
    return QStringLiteral("There appears to be sudden change in the figures between the age groups. Sprague "
                          "Interpolation may not be appropriate.")
           + QChar(13)
           + QStringLiteral("Check data or try an alternate interpolation method. Do you want to view the chart?");
}

InterpolationResult interpolate(const InterpolationInput &input, const SpragueCoefficients &panels)
{
    InterpolationResult result;
    // The "-w" ending of the last label marks an open interval. It gives the table one more row,
    // holding the last figure whole.
    result.openFlag = !input.labels.isEmpty() && input.labels.last().trimmed().endsWith(QLatin1String("-w")) ? 1 : 0;
    QStringList first = withoutBlanks(input.population);
    QStringList second = input.both ? withoutBlanks(input.deaths) : QStringList();
    if (first.isEmpty() && second.isEmpty()) {
        result.status = InterpolationResult::Status::NoData;
        result.message = noDataMessage();
        return result;
    }
    // The same minimum that SpragueInterpolate needs, tested here so that its Integer 0 is not
    // reported as a failure below. Deaths without any population also end here, since the check
    // above wants both series empty.
    if (first.size() < 6 || (input.both && second.size() < 6)) {
        result.status = InterpolationResult::Status::TooFewGroups;
        result.message = tooFewGroupsMessage();
        return result;
    }
    // A deaths column shorter than the population's would read as zeros in the groups it lacks.
    if (input.both && first.size() != second.size()) {
        result.status = InterpolationResult::Status::Failed;
        result.message = QStringLiteral("The Population and Deaths columns should hold figures for the same age groups "
                                        "(%1 and %2 figures).")
                             .arg(first.size())
                             .arg(second.size());
        return result;
    }
    try {
        TextSink sink;
        // Runs one series and returns true only when a full array came back. The years stored in
        // output before a negative one are not used.
        auto run = [&](const QStringList &values, int series, VArray &out) {
            Variant output;
            const Variant r = SpragueInterpolate(toArray(values), result.openFlag, output, panels, &sink);
            if (r.isArray()) {
                out = r.array();
                return true;
            }
            // Empty is ruled out before the conversion, since it stands for an error and not for a
            // number. The Integer 1 means that a single year came out negative.
            if (!r.isEmpty() && r.toInt() == 1) {
                result.status = InterpolationResult::Status::SuddenChange;
                result.suddenSeries = series;
                result.message = suddenChangeQuestion();
            } else {
                result.status = InterpolationResult::Status::Failed;
                // The fallback keeps the message from being blank when the interpolator failed
                // without sending a notice.
                result.message = sink.text.isEmpty() ? vb::errorText(vb::err::TypeMismatch) : sink.text;
            }
            return false;
        };
        VArray pop, dths;
        // Population goes first, and if it fails the deaths are not tried, so suddenSeries names
        // the first series with a negative year.
        if (!run(first, 1, pop))
            return result;
        if (input.both && !run(second, 2, dths))
            return result;
        result.singleYears = singleYearTable(pop, input.both ? &dths : nullptr, input.decimals);
        result.regrouped = input.exactAge ? regroupByExactAge(result.singleYears, input.outputAges)
                                          : regroupByAgeInterval(result.singleYears, input.outputAges);
        result.status = InterpolationResult::Status::Done;
        // Output ages the table does not reach (a closed last group's own ages) get no row: name them.
        QStringList shown;
        if (result.regrouped.isAllocated())
            for (int r = 0; r <= result.regrouped.ubound(1); ++r)
                shown << vb::CStr(result.regrouped(r, 0));
        // Both regrouping functions put the age in column 0, so a requested age absent from that
        // column got no row.
        for (const QString &age : input.outputAges)
            if (!shown.contains(age))
                result.missingAges << age;
        // Eighteen figures with a closed last group end at age 84; with an open one they end at
        // 85.
        result.lastAge = lastAge(result.singleYears);
        // A closed last group's own ages are not single years of the table: its figure reaches no interval.
        const bool lastFigure = !input.population.isEmpty() && !input.population.last().trimmed().isEmpty();
        const bool lastDeaths = input.both && !input.deaths.isEmpty() && !input.deaths.last().trimmed().isEmpty();
        // Filled only for intervals, where the totals would otherwise lack this figure unnoticed.
        // With exact ages, an age past the table is listed in missingAges instead. The row counts
        // from 1.
        if (result.openFlag == 0 && !input.exactAge && (lastFigure || lastDeaths) && !input.labels.isEmpty()) {
            result.droppedGroup = input.labels.last().trimmed();
            result.droppedRow = int(input.labels.size());
        }
    } catch (const vb::VbError &e) {
        // SpragueInterpolate turns its own VbErrors into Empty, so this covers the steps around
        // it, such as formatting and regrouping. The tables may be partly filled by then, so the
        // status has to be read first.
        result.status = InterpolationResult::Status::Failed;
        result.message = e.description();
    }
    return result;
}

QString leftOutNotice(const InterpolationResult &r)
{
    QString dropped;
    // %1 stands twice in the text, and the first arg call fills both places. droppedRow above 0 is
    // the sign that a group was dropped.
    if (r.droppedRow > 0)
        dropped = QStringLiteral("The figure of the last source age group %1 (row %2) is in none of the results: a "
                                 "closed last group only shapes the single years before it, which end at age %3. "
                                 "Double-click the source grid to mark it open (%1-w) and count it in the last "
                                 "interval.")
                      .arg(r.droppedGroup)
                      .arg(r.droppedRow)
                      .arg(r.lastAge);
    // With no missing ages the result is the dropped-group text alone, which is empty when nothing
    // was left out.
    if (r.missingAges.isEmpty())
        return dropped;
    // Each age without data named as such first, then why.
    QString text;
    for (const QString &age : r.missingAges)
        text += QStringLiteral("Data for ") + age + QStringLiteral(" Age group is not available\r");
    text += QStringLiteral("No result for the output age(s) %1: the single years end at age %2.")
                .arg(r.missingAges.join(QStringLiteral(", ")))
                .arg(r.lastAge);
    if (r.openFlag == 0)
        text += QStringLiteral("\rThe last source age group is closed, so its figures only shape the single years "
                               "before it. Double-click the source grid to mark it open (and over).");
    if (!dropped.isEmpty())
        text += QStringLiteral("\r") + dropped;
    return text;
}

std::vector<ChartPoint> suddenChangeChart(const QStringList &labels, const QStringList &figures)
{
    std::vector<ChartPoint> points;
    for (int i = 0; i < labels.size(); ++i) {
        ChartPoint p;
        // Labels are read as group starts: "0", "5" and "10" become "0-5", "5-10" and, for the
        // last, "10".
        p.label = i + 1 < labels.size() ? labels[i] + QLatin1Char('-') + labels[i + 1] : labels[i];
        double v = 0;
        // A missing or unreadable figure leaves the point's value at its default, so there is
        // still one point for each label.
        if (i < figures.size() && vb::parseNumber(figures[i].trimmed(), v))
            p.value = v;
        points.push_back(p);
    }
    return points;
}

} // namespace vorn::demog
