// ResultGridData: what the result grid frmShowRslt shows, computed without a window: the display settings of a
// result kind, the working tables of the BPU and PAG2 views, the cross-tabulated grid table, the sequela tables and
// the opening and closing of sequela rows in the grid.
#pragma once
#include "platform/value/ValueView.h"
#include "kernel/ResultArrays.h"
#include "platform/grid/FlexGridModel.h"
#include "platform/ui/Notice.h"
#include "results/ResultLookups.h"
#include "setup/VornSettings.h"
#include "studydb/StudyContext.h"
#include <array>
#include <cstdint>
#include <functional>

namespace vorn {

// Result kinds (iRsltKind) of the BPU view.
namespace rsltkind {
inline constexpr int16_t DisabilityWeights = 0; // ArrADWIP, measure 4
inline constexpr int16_t Deaths = 1;            // ArrDBC, measure 2
inline constexpr int16_t IYLD = 3, PYLD = 4, YLL = 5, IDALY = 6, PDALY = 7;
} // namespace rsltkind

// AdwOrDbcPag2Cpl, the result of the PAG2 view: 1 YLL, 2 IYLD, 3 IDALY, 4 PYLD, 5 PDALY; iPag2Kind the family:
// 1 YLL, 2 YLD, 3 DALY.

// How a kind is shown: the labels for cells without one, the decimal places, the widths of columns 0 to 2 and
// whether the DAP combo box is shown. Kinds 0 and 1 sum a cause's sequela array.
struct ResultKindView {
    vb::VArray labels;
    vb::Variant decimals;
    std::array<int32_t, 3> widths{};
    bool showDap = true;
    bool sumSequelae = false;
};
ResultKindView resultKindView(int16_t iRsltKind, const VornSettings &settings, const StudyContext &study,
                              const ResultArrays &results);
// The label list of a PAG2 family: 1 ArrAsgYll, 2 ArrAsgYld, 3 the labels held in ArrDaly.
vb::VArray pag2Labels(int16_t family, const StudyContext &study, const ResultArrays &results);

// Progress of the main window's bar: called with each position.
using BarPosition = std::function<void(int)>;

// The working table of the BPU view: one row per cause (MtxCobCd order) and age-sex index, columns cause code,
// description, label (measure 1, or the kind's list when Empty) and the value of the measure. Raises on a BPU,
// DAP or measure index outside the array, and for more than one year.
vb::Variant bpuWorkingTable(vb::ValueView arr, int bpu, int measure, int dap, const ResultKindView &view,
                            const vb::VArray &MtxCobCd, NameLookup &names, const BarPosition &bar = {});
// The working table of the PAG2 view: every BPU of the array summed cell by cell, matching cause code and label;
// BPU 0's Null counts as 0, later Nulls add nothing.
vb::Variant pag2WorkingTable(vb::ValueView arr, int measure, int dap, const vb::VArray &labels,
                             const vb::VArray &MtxCobCd, NameLookup &names, const BarPosition &bar = {});
// The grid's table: cross-tabulated by cause (rows) and label (columns), the description moved to column 1 and the
// values rounded; "Causes" and "Description" head columns 0 and 1. Raises when the table cannot be built. A
// refused cross-tabulation is told through notices.
vb::Variant resultGridTable(const vb::Variant &working, const vb::Variant &decimals, ui::NoticeSink *notices);

// Sequela tables: one row per sequela row and age-sex index of the cause's sequela array in cell
// (year, BPU, DAP, cause, 0, 0): code, name, label, value of the measure. Empty when that cell holds none.
vb::Variant AdwbpucollapseSqla(vb::ValueView arr, int bpu, int measure, int causeIndex, int year, int dap,
                               NameLookup &names);
// The same summed over every BPU of the study (by position; Nulls of later BPUs add nothing).
vb::Variant AdwbpucollapseSqlaPag2(vb::ValueView arr, int measure, int causeIndex, int year, int dap, int bpuCount,
                                   NameLookup &names, const BarPosition &bar = {});

// The double-click on the grid's first column: closes an open cause (true: the grid changed) or says the current
// row is a closed cause to open (opening is true). Sequela rows and empty cells do nothing.
struct SequelaClick {
    bool open = false;
    bool closed = false;
};
SequelaClick sequelaClick(grid::FlexGridModel &grid, int mouseCol);
// Inserts the sequela rows of a sequela table below the current row: "code(name)" in column 1, column 0 empty,
// the values rounded to decimals (blank for Null). Returns false, changing nothing, when the table is not an array.
bool insertSequelaRows(grid::FlexGridModel &grid, const vb::Variant &sequelaTable, const vb::Variant &decimals,
                       ui::NoticeSink *notices);

} // namespace vorn
