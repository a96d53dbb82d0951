// The calculators' computations: the typed figures read from the data grids and checked, one row of results per
// chosen DAP set through the burden formulas, and the rows written under the inputs.
#pragma once
#include "calculators/CalcAgeDefs.h"
#include "calculators/CalcDap.h"
#include "platform/grid/FlexGridModel.h"
#include "platform/value/Step.h"
#include "platform/value/Variant.h"
#include <QString>
#include <vector>

namespace vorn {

enum class CalcKind { YLL, IYLD, PYLD };

// The input rows of a kind (row 1 onwards; row 0 holds the age-sex-group labels, column 0 the row labels).
int calcInputRows(CalcKind kind);
// The first result row: the input rows plus one.
inline int calcFirstResultRow(CalcKind kind)
{
    return calcInputRows(kind) + 1;
}

// What a computation needs besides the grids.
struct CalcContext {
    vb::Variant lifeTable;           // the standard life table chosen in the Preferences (YLL); not an array: none
    vb::ErrorSink *errors = nullptr; // the program's error list: what the formulas record goes there too
};

// One computation's values, or why it was refused. Nothing is written for a refused computation.
struct CalcResult {
    QString refusal;        // the message naming the cell to correct; empty when computed
    int row = -1, col = -1; // that cell, when there is one
    bool missing = false;   // the refusal is of a figure not given or not a number
    // [set][group] unrounded: doubles for YLL and DALY, single-precision values for IYLD and PYLD.
    std::vector<std::vector<double>> values;
    bool ok() const { return refusal.isEmpty(); }
};

// YLL, IYLD or PYLD of the YLL and YLD window's data grid for each set, in set order.
CalcResult computeCalcRows(const grid::FlexGridModel &data, CalcKind kind, const std::vector<CalcDapSet> &sets,
                           const CalcContext &ctx);

// The DALY calculator: IYLD of the YLD grid, YLL of the YLL grid and their sum on the target groups, each from
// the unrounded values.
struct DalyResult {
    CalcResult yld, yll, daly;
    bool refusedInYld = false; // which grid the refused cell is in (when yld or yll was refused)
    QString refusal() const;
};
DalyResult computeDalyRows(const grid::FlexGridModel &yldData, const grid::FlexGridModel &yllData,
                           const CalcAgeMap &map, const std::vector<CalcDapSet> &sets, const CalcContext &ctx);

// The grid cut to firstRow + values.size() rows and one row per set: the heading prefix r "," K "]" in column
// 0, the values rounded to d places in the columns after it; rowHeight > 0 sets each result row's height.
void writeResultRows(grid::FlexGridModel &g, int firstRow, const QString &prefix, const std::vector<CalcDapSet> &sets,
                     const std::vector<std::vector<double>> &values, int d, bool singles, int rowHeight);

// A typed age checked against the group heading its column (the data grids' row 1, while entering data).
bool calcAgeCellValid(const QString &text, const QString &label);

} // namespace vorn
