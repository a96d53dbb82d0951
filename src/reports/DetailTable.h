// DetailTable: the table of the PAG1 detail window: one slice (year, unit, DAP set, measure) of a six-axis result
// array as causes by age-sex groups, and the sequela rows of one cause.
#pragma once
#include "platform/ui/Notice.h"
#include "platform/ui/Progress.h"
#include "platform/value/Variant.h"
#include "results/ResultLookups.h"

namespace vorn::reports {

// The position in label vector 0 of labels whose label equals year; -1 when none does.
int yearPosition(const vb::VArray &labels, const vb::Variant &year);

// Heading row "CobCD", "Description", then the age-sex labels of label vector 4 in the array's order; one row per
// cause of label vector 3: its code, its description and the values of measure `measure` for (year, unit, dap),
// each rounded to `decimals` places (half to even), a missing value empty. An index the array does not hold raises
// error 9.
vb::Variant detailTable(const vb::VArray &arr, const vb::VArray &labels, int year, int unit, int dap, int measure,
                        const vb::Variant &decimals, NameLookup &names, ui::NoticeSink *notices,
                        ui::Progress *progress = nullptr);

} // namespace vorn::reports
