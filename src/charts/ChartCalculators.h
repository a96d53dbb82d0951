// ChartCalculators: the tables of the result charts from a result array (year, BPU, DAP set, cause, age-sex
// group, measure): shares of the total, male-female ratios, shares by age group, rates per 1,000 and shares of the
// cause groups, by BPU and by first-level aggregate (PAG1).
//
// Every table is (year, unit, DAP set, column), column 0 the unit's id. A value is a Double (sums, rates, totals),
// a text formatted "0.00" or "0.000" (shares and ratios) or the Integer 0 (a value forced to zero); cells nothing
// writes stay Empty. Cells are read as numbers through their text (Null adds nothing, a text that is not a number
// reads 0); a cell that holds an array raises 13, a bound of 32,767 or more raises 6.
#pragma once
#include "platform/value/Variant.h"
#include <optional>
#include <vector>

namespace vorn::charts {

// Member BPU indexes of each PAG1, in the order of the PAG1 list; an empty list for a PAG1 without BPUs.
using MemberLists = std::vector<std::vector<int>>;

vb::VArray FnGphPctByBpu(const vb::VArray &arrResult, bool bPct, int iMeasure, const vb::Variant &VctrBPULst);
vb::VArray FnGphMFRatio(const vb::VArray &arrResult, int iMeasure, const vb::Variant &VctrBPULst);
vb::VArray FnGphPctByAge(const vb::VArray &arrResult, bool bPct, int iMeasure, const vb::VArray &vAgeLbls,
                         const vb::Variant &VctrBPULst);
// arrPop: (year, BPU, 0..1), column 1 the population; a population of 0, Empty or Null gives the rate 0.
vb::VArray FnGphRates(const vb::VArray &arrResult, const vb::Variant &arrPop, int iMeasure,
                      const vb::Variant &VctrBPULst);
// groups: the cause-group sums (DAP set, group, column): column 0 the group's code, column 1 + b BPU b's sum.
vb::VArray FnGphGrpShares(const vb::VArray &arrResult, bool bPct, const vb::Variant &groups,
                          const vb::Variant &VctrBPULst);

// The first index of the BPU id in the list; none when it is not there.
std::optional<int> FnGetBpuIndex(const vb::Variant &vBpuId, const vb::Variant &VctrBPULst);

// The PAG1 twins read year 0 only and fill year row 0 only.
vb::VArray FnGphPctByPag1(const vb::VArray &arrResult, bool bPct, int iMeasure, const MemberLists &members,
                          const vb::Variant &VctrPAG1Lst);
// A member population that is Null counts as 0.
vb::VArray FnGphRatesPag1(const vb::VArray &arrResult, const vb::Variant &arrPop, int iMeasure,
                          const MemberLists &members, const vb::Variant &VctrPAG1Lst);
vb::VArray FnGphPctByAgePag1(const vb::VArray &arrResult, bool bPct, int iMeasure, const vb::VArray &vAgeLbls,
                             const MemberLists &members, const vb::Variant &VctrPAG1Lst);
vb::VArray FnGphMFRatioPag1(const vb::VArray &arrResult, int iMeasure, const MemberLists &members,
                            const vb::Variant &VctrPAG1Lst);
// groups: (DAP set, group, column), column 1 + p PAG1 p's sum.
vb::VArray FnGphGrpSharesPag1(const vb::VArray &arrResult, bool bPct, const vb::Variant &groups,
                              const MemberLists &members, const vb::Variant &VctrPAG1Lst);

// The cell-reading rule: the number a cell's text begins with (Empty and non-numbers 0); Null gives none.
std::optional<double> cellNumber(const vb::Variant &cell);

} // namespace vorn::charts
