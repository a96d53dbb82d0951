// NLeadCause6D: the per-cause totals and shares of one result array, their ranking, the rounding of report
// columns and the summing of unit results into groups of units.
#pragma once
#include "platform/ui/Progress.h"
#include "platform/value/ValueView.h"
#include <vector>

namespace vorn::reports {

// The position of value in list (or in list(position) when that element is itself a list), by value equality;
// -1 when absent.
int FnFindInList(const vb::VArray &list, int position, const vb::Variant &value);

// FnNLeadCause6D: for the year `year` (a value of VctrYrLst) and DAP row `dap`, one row per cause of arr in its cause
// order: column 0 the cause code (label vector 3), column 1 the total of measure `measure` over every age-sex group
// of the cause-level cells (a nested sequela table is not read: after a run a DALY cause's table holds only its
// disability years) and over the BPU `unit` (a label of vector 1) or, with an
// Empty unit, over every BPU; column 2 the cause's share in percent of the sum of column 1, a number.
// Column 1 stays Empty for a cause whose cells are all Null; shares are 0 while that sum is not positive.
// The shares are taken of the requested year, DAP set and units only, so they add up to 100. A Null cell (a
// result without value) adds nothing, so the totals, shares and ranks lack it: *lacking, when given, is set to
// how many such cells the table left out.
// Returns "" (no table) when arr or labels hold no array, the measure is not 2 or 3, the unit or the year is not
// found. A DAP row or measure outside the array raises error 9.
vb::Variant FnNLeadCause6D(vb::ValueView arr, const vb::VArray &labels, int measure, const vb::Variant &unit,
                           const vb::Variant &year, const vb::VArray &VctrYrLst, int dap,
                           ui::Progress *progress = nullptr, qint64 *lacking = nullptr);

// The callers' ranking: whole rows, largest key (column `key`, read as a number) first; rows with equal keys keep
// the table's order, the causes' own order (5, 5', 7 gives 7, 5, 5').
void rankDescending(vb::VArray &table, int key);

// FormtDctplcs: column `col` of every row rounded to `decimals` places, half to even; Empty becomes 0, Null stays;
// a text that reads as a number becomes that number rounded; other text raises a type mismatch (13).
void FormtDctplcs(vb::VArray &table, int col, int decimals);

// The decimals a summary report shows: the setting's whole number when above 0, else 2.
int summaryDecimals(const vb::Variant &setting);

// FnAggr6DByGrp: a copy of arr's shape whose BPU axis runs over groups of BPU positions; values (measure 2 on) are
// summed skipping Null, the age-sex label (measure 1) is the last member's that has one, and nested sequela tables
// are summed entry by entry, matched by sequela code and age-sex label (a sequela one member lacks is added).
// Refuses with an unallocated array (no message) when arr holds none, a group is empty, or a member lies outside the
// BPU axis. Sequela tables whose age-sex groups do not match raise error 13 naming the cause.
vb::VArray FnAggr6DByGrp(vb::ValueView arr, const std::vector<std::vector<int>> &groups);

} // namespace vorn::reports
