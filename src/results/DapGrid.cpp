// The computation and loader windows' DAP grid: the one DAP grid (kernel/DapSetGrid.h) and how they choose.
#include "results/DapGrid.h"
#include "kernel/DapSetGrid.h"
#include "platform/grid/GridColumns.h"

namespace vorn {

void BuldDapArray(grid::FlexGridModel &grid)
{
    fillDapGrid(grid, builtInDapList());
}

void fillComputeDapGrid(grid::FlexGridModel &grid, const vb::Variant &MtxDAP, int16_t CalChos)
{
    std::vector<DapSetTexts> sets = builtInDapList();
    // In the other modes a typed set in MtxDAP gets no row, so it cannot be marked below.
    if (CalChos == kModeSensitivity)
        for (const DapSetTexts &typed : dapSetsBeyond(sets, MtxDAP))
            sets.push_back(typed);
    fillDapGrid(grid, sets);
    // Marking comes last because it needs the rows fillDapGrid has just written.
    markDapSets(grid, MtxDAP, CalChos == kModeQuick);
}

void dapGridDblClick(grid::FlexGridModel &grid, int16_t CalChos)
{
    if (!isDapSelectColumn(grid, grid.col()))
        return;
    // Quick mode computes a single set, so marking one row must clear the others.
    if (CalChos == kModeQuick)
        chooseOnlyDap(grid, grid.row());
    else
        toggleDapChosen(grid, grid.row());
}

void dapGridClick(grid::FlexGridModel &grid)
{
    if (isDapSelectColumn(grid, grid.col()))
        toggleDapChosen(grid, grid.row());
}

grid::GridContract dapGridContract(int16_t CalChos)
{
    if (CalChos != kModeSensitivity)
        return grid::GridContract::figures();
    grid::GridContract c = grid::GridContract::editable(grid::readOnlyCells(), true);
    return dapValueColumns(c);
}

void numberTypedDapSets(grid::FlexGridModel &grid)
{
    // Row 0 holds the headings. A set added in row 5 gets id 4; rows that already have an id keep
    // it and their mark, so calling this again changes nothing.
    for (int r = 1; r < grid.rows(); ++r)
        if (grid::cellOf(grid, r, dapkey::id).trimmed().isEmpty()) {
            grid::setCellOf(grid, r, dapkey::id, QString::number(r - 1));
            setDapChosen(grid, r, false);
        }
}

DapChoice dapChoiceForCompute(const grid::FlexGridModel &grid, int16_t CalChos)
{
    DapChoice choice;
    const std::vector<int> marked = chosenDapRows(grid);
    if (CalChos == kModeQuick) {
        if (!marked.empty())
            choice.MtxDAP = dapMatrixOfRows(grid, {marked.back()});
    } else if (CalChos == kModeSensitivity) {
        if (marked.empty()) {
            choice.message = QStringLiteral("please select atleast one dap for computation to proceed further");
            return choice;
        }
        choice.MtxDAP = dapMatrixOfRows(grid, marked);
    }
    // Reached without a matrix in quick mode with no mark, and in every mode other than quick and
    // sensitivity. Passing this test in quick mode also proves that marked is not empty, which
    // marked.back() below relies on.
    if (!choice.MtxDAP.isAllocated()) {
        choice.message = QStringLiteral("Please select DAP ");
        return choice;
    }
    // Typed sets are checked before anything runs: a set outside the entry ranges would run to the end with
    // figures that mean nothing.
    const std::vector<int> chosen = CalChos == kModeQuick ? std::vector<int>{marked.back()} : marked;
    // Rows are checked in grid order and the first refused one ends the search, so the message,
    // row and col describe a single cell.
    for (int r : chosen) {
        int col = -1;
        const DapEntryCheck check = checkDapRow(grid, r, &col);
        if (check.ok())
            continue;
        // The matrix was filled before the check, so it is emptied again: a refusal never carries
        // sets to compute.
        choice.MtxDAP = vb::VArray();
        choice.message = dapEntryMessage(QStringLiteral("DAP set ") + grid::cellOf(grid, r, dapkey::id), check);
        choice.row = r;
        choice.col = col;
        return choice;
    }
    return choice;
}

vb::VArray dapChoiceForLoad(const grid::FlexGridModel &grid)
{
    // No mode, range check or message applies here, so the caller has to deal with an unallocated
    // matrix.
    return dapMatrixOfRows(grid, chosenDapRows(grid));
}

} // namespace vorn
