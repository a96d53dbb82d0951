// Single years of age: Build4DArrSnglYr turns a population or deaths array by age group into the study's
// ArrPop4D / ArrDth4D by single year; FnRegroupByAsg sums a single-year array into a scheme's age-sex groups.
#pragma once
#include "compinputs/InputRun.h"
#include "compinputs/Sprague.h"
#include "setup/VornSettings.h"
#include "studydb/StudyContext.h"

namespace vorn {

// Single-year layout: (year, BPU, age, 0..4), every dimension from 0; column 0 the age (Integer, equal to the third
// index), 1 the width 1 (Integer) or "W" on the last age, 2 females, 3 males, 4 persons (Doubles). With the
// upper-interval setting 1 the last age holds the whole open interval; with 0 the open interval is left out.
//
// Each BPU and year of the array by group (the population or deaths array) is converted on its own rows:
// the first 1 + vFiveYrChoice groups are merged into 0-4, the series is interpolated with SpragueInterpolate and,
// when that gives a negative single year or the merged groups are not five-year groups from 0, spread evenly over
// its own starts instead. The single years of each typed first group (0 and 1-4, or 0, 1 and 2-4) are then
// scaled to the group's typed total, so the infants' figures are the ones typed. A pair that cannot be converted (fewer than six groups, a missing value, another length
// than the pairs before it) records NoSingleYears naming BPU, year and `table`, and stays empty. Empty when no pair
// was converted; a message naming what was missing (population, deaths) and `table` goes to messages when byGroup
// holds no array. A vFiveYrChoice other than
// 0, 1 or 2 raises VbError 5.
// The fewest age groups a pair may have once its first 1 + vFiveYrChoice groups are merged into 0-4.
inline constexpr int kMinSingleYearGroups = 6;

vb::Variant Build4DArrSnglYr(const vb::Variant &byGroup, const VornSettings &settings, const StudyContext &ctx,
                             const SpragueCoefficients &panels, const InputRun &run,
                             const QString &table = QStringLiteral("DatPOP"));

// The single-year values summed into the labels of ASGDfn(ArrAgeDfn, code) in sorted order: (year, BPU, group,
// 0..1) with column 0 the label and column 1 the sum of the label's sex (F column 2, M 3, P 4) over its ages (an
// open label from its start on). A BPU and year without single years keeps its sums Empty. The empty text after
// any error.
vb::Variant FnRegroupByAsg(const vb::Variant &singleYears, int code, const StudyContext &ctx,
                           ui::NoticeSink *messages = nullptr);

} // namespace vorn
