// PopDeathRegroup: the population or the deaths of one BPU of the current study summed into the analyst's age
// intervals by sex, the checks on the interval list, the interval presets and the top age of the five-year preset.
#pragma once
#include "platform/value/Variant.h"
#include <QString>
#include <vector>

namespace vorn::demog {

// One row of the interval grid: beginning and end age as typed; an end "w" (either case) or, on the last row,
// an empty end marks the open interval.
struct AgeInterval {
    QString bai;
    QString eai;
};

bool isOpenMark(const QString &eai);

// The sex layouts of the result: the option buttons' codes "M", "F", "P", "MF", "ALL".
enum class SexLayout { None, Male, Female, Persons, MaleFemale, All };
SexLayout sexLayoutOf(const QString &code);

// What is wrong with the interval list, naming the row (1-based, as the grid numbers them); empty when it may
// be summed: each BAI and EAI whole years, BAI <= EAI, each interval starting above the end of the one before,
// only the last one open.
struct IntervalCheck {
    int row = 0;
    int col = 0;
    QString message;
    bool ok() const { return message.isEmpty(); }
};
IntervalCheck checkIntervals(const std::vector<AgeInterval> &intervals);

// The index into VctrYrLst of the study year (0 when the year is not in the list).
int studyYearIndex(const vb::Variant &VctrYrLst, int iBDSYear);

// The result table of one BPU (b) and one year (y) of a four-dimensional population or death array: row 0 the
// headers ("BAI", "EAI", then "M", "F", "Persons" as the layout has them), one row per interval with its two texts
// and the sums of the rows whose start age lies in it (open: from the BAI on), each rounded to a whole number,
// halves to even. "Persons" of "All" is the male plus the female sum before rounding; "Persons Only" reads the
// persons column. A source that is not an array gives zeros.
vb::VArray regroupByInterval(const vb::Variant &source, int y, int b, const std::vector<AgeInterval> &intervals,
                             SexLayout layout);

// The top age of the five-year preset: the smaller start age of the last two age rows of the first BPU in year y
// (0 with fewer than two rows).
int presetTopAge(const vb::Variant &ArrPop4D, int y);

std::vector<AgeInterval> fiveAgeGroups();
std::vector<AgeInterval> sevenAgeGroups();
// 0-4, 5-9, ... while the end is below topAge + 5, the last one open.
std::vector<AgeInterval> fiveYearAgeGroups(int topAge);

} // namespace vorn::demog
