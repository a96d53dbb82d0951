// The DAP grid's fill, its selection cells and the DAP matrix read from it.
#include "results/DapGrid.h"
#include "kernel/DapEntry.h"
#include "util/GridEdit.h"

namespace vorn {

namespace {

const QString kTrue = QStringLiteral("True");
const QString kFalse = QStringLiteral("False");

vb::VArray rowsToMatrix(const grid::FlexGridModel &grid, const std::vector<int> &rows)
{
    if (rows.empty())
        return vb::VArray();
    vb::VArray m = vb::VArray::make2D(int(rows.size()), 5);
    for (size_t i = 0; i < rows.size(); ++i)
        for (int c = 0; c < 5; ++c)
            m.at({int(i), c}) = vb::Variant(grid.textMatrix(rows[i], c));
    return m;
}

std::vector<int> markedRows(const grid::FlexGridModel &grid)
{
    std::vector<int> rows;
    for (int r = 1; r < grid.rows(); ++r)
        if (grid.textMatrix(r, 5) == kTrue)
            rows.push_back(r);
    return rows;
}

} // namespace

void BuldDapArray(grid::FlexGridModel &grid)
{
    static const char *const cells[5][6] = {
        {"DAP Id", "r", "K", "Beta", "C", "Select"},   {"0", "0", "0", "", "", "False"},
        {"1", "0.03", "1", "0.04", "0.1658", "False"}, {"2", "0", "1", "0.04", "0.1658", "False"},
        {"3", "0.03", "0", "", "", "False"},
    };
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 6; ++c)
            grid.setTextMatrix(r, c, QString::fromLatin1(cells[r][c]));
}

void dapGridDblClick(grid::FlexGridModel &grid, int16_t CalChos)
{
    if (grid.col() != 5)
        return;
    if (CalChos == kModeQuick) {
        for (int r = 1; r < grid.rows(); ++r)
            grid.setTextMatrix(r, 5, kFalse);
        grid.setTextMatrix(grid.row(), 5, kTrue);
        return;
    }
    const int r = grid.row();
    grid.setTextMatrix(r, 5, grid.textMatrix(r, 5) == kFalse ? kTrue : kFalse);
}

void dapGridClick(grid::FlexGridModel &grid)
{
    if (grid.col() != 5)
        return;
    const int r = grid.row();
    grid.setTextMatrix(r, 5, grid.textMatrix(r, 5) == kFalse ? kTrue : kFalse);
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
    for (int r = 1; r < grid.rows(); ++r)
        if (grid.textMatrix(r, 0).trimmed().isEmpty()) {
            grid.setTextMatrix(r, 0, QString::number(r - 1));
            grid.setTextMatrix(r, 5, kFalse);
        }
}

DapChoice dapChoiceForCompute(const grid::FlexGridModel &grid, int16_t CalChos)
{
    DapChoice choice;
    const std::vector<int> marked = markedRows(grid);
    if (CalChos == kModeQuick) {
        if (!marked.empty())
            choice.MtxDAP = rowsToMatrix(grid, {marked.back()});
    } else if (CalChos == kModeSensitivity) {
        if (marked.empty()) {
            choice.message = QStringLiteral("please select atleast one dap for computation to proceed further");
            return choice;
        }
        choice.MtxDAP = rowsToMatrix(grid, marked);
    }
    if (!choice.MtxDAP.isAllocated()) {
        choice.message = QStringLiteral("Please select DAP ");
        return choice;
    }
    // Typed sets are checked before anything runs: a set outside the entry ranges would run to the end with
    // figures that mean nothing.
    const std::vector<int> chosen = CalChos == kModeQuick ? std::vector<int>{marked.back()} : marked;
    for (int r : chosen) {
        const DapEntryCheck check = checkDapEntry(grid.textMatrix(r, 1), grid.textMatrix(r, 2), grid.textMatrix(r, 3),
                                                  grid.textMatrix(r, 4));
        if (check.ok())
            continue;
        choice.MtxDAP = vb::VArray();
        choice.message = dapEntryMessage(QStringLiteral("DAP set ") + grid.textMatrix(r, 0), check);
        choice.row = r;
        choice.col = check.col;
        return choice;
    }
    return choice;
}

vb::VArray dapChoiceForLoad(const grid::FlexGridModel &grid)
{
    return rowsToMatrix(grid, markedRows(grid));
}

} // namespace vorn
