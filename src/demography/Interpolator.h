// Interpolator: five-year population or death figures into single years of age (the Sprague routine of the
// computation inputs), the single-year table, its regrouping into exact ages or age intervals, the checks on the
// output ages, the sudden-change signal and the table of its error chart.
#pragma once
#include "compinputs/Sprague.h"
#include "platform/value/Variant.h"
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace vorn::demog {

// The decimal places of the single years: the leading number of LfTbDecPlcs, 2 when it is empty.
int singleYearDecimals(const vb::Variant &LfTbDecPlcs);

// One single-year value as the table holds it: with decimals > 0 the text of "#." and that many "#" (no leading
// zero, a decimal point always written, rounded); otherwise the whole part (towards minus infinity) as a number.
vb::Variant formatSingleYear(double value, int decimals);

// The single-year table (0 .. ages - 1, 0 .. 1 or 2): column 0 the age, then the population (or the one series)
// and, when given, the deaths, each formatted by formatSingleYear. The deaths cells of ages the deaths series
// does not reach stay Empty.
vb::VArray singleYearTable(const vb::VArray &first, const vb::VArray *deaths, int decimals);

// The whole number before the first "-" of the last source label (80-w gives 80): the highest output age allowed.
int upperAgeLimit(const QString &lastLabel);

// What is wrong with a list of output ages, naming the row (1-based, as the output grid numbers them); an empty
// message when the list may be used: every age a whole number, rising, none above upperLimit.
struct OutputAgeCheck {
    int row = 0;
    QString message;
    bool aboveLimit = false; // an age beyond the source's upper age limit, told before the other checks
    bool ok() const { return message.isEmpty(); }
};
OutputAgeCheck checkOutputAges(const QStringList &ages, int upperLimit);

// Exact ages: one row per output age whose text equals a table age written as text, with that age's figures;
// the rows of ages the table lacks are left out.
vb::VArray regroupByExactAge(const vb::VArray &table, const QStringList &ages);
// Age intervals: row r sums the single years a(r) .. a(r+1) - 1; the last listed age opens an interval to the end
// of the table (left out when the table ends below it). Each row is labelled with the text of its starting age;
// sums are double-precision additions of the table's figures read as numbers. Rows that stay empty are left out.
vb::VArray regroupByAgeInterval(const vb::VArray &table, const QStringList &ages);

// One run of the interpolator over the source grid's columns.
struct InterpolationInput {
    QStringList labels;     // source age-group labels, youngest first; the last may end in "-w" (open)
    QStringList population; // the first series (population, or deaths when only deaths are given)
    QStringList deaths;     // the second series of "Both"; empty for one series
    bool both = false;
    QStringList outputAges;
    bool exactAge = false;
    int decimals = 2;
};

struct InterpolationResult {
    enum class Status {
        Done,         // table and regrouped are set
        NoData,       // "Please fill the data"
        TooFewGroups, // fewer than six values in a series
        SuddenChange, // a single year came out negative (suddenSeries names the series)
        Failed,       // message holds the error's description
    };
    Status status = Status::Failed;
    int16_t openFlag = 0; // the last label ends in "-w"
    vb::VArray singleYears;
    vb::VArray regrouped;
    int suddenSeries = 0; // 1 the first series, 2 the deaths
    QString message;
    QStringList missingAges; // output ages that got no row (Done only)
    int lastAge = 0;         // the single-year table's last age (Done only)
    // Age intervals over a closed last source group that holds a figure: that figure is in none of the sums
    // (Done only). Its label and its row in the source grid (1-based); row 0 when nothing was left out.
    QString droppedGroup;
    int droppedRow = 0;
};

// What the user is told when a run left something out: the output ages that got no row (which, where the single
// years end and, for a closed last source group, that its own ages are not reached), and the figure of a closed
// last group that no interval counts, naming its row. Empty when nothing was left out.
QString leftOutNotice(const InterpolationResult &r);

inline const QString &noDataMessage()
{
    static const QString s = QStringLiteral("Please fill the data");
    return s;
}
inline const QString &tooFewGroupsMessage()
{
    static const QString s = QStringLiteral("Interpolation is not possible as it requires minimum of 6 Rows data");
    return s;
}
QString suddenChangeQuestion();

// The blank figures of a series are dropped first (as the grid's empty cells are); the open flag comes from the
// last label. The output ages must have passed checkOutputAges.
InterpolationResult interpolate(const InterpolationInput &input, const SpragueCoefficients &panels);

// The error chart's points: one per source group, labelled "lower-next lower" ("80" or "80-w" for the last),
// the figure read as a number (0 when blank or not a number).
struct ChartPoint {
    QString label;
    double value = 0;
};
std::vector<ChartPoint> suddenChangeChart(const QStringList &labels, const QStringList &figures);

} // namespace vorn::demog
