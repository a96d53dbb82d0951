// DapSets: the DAP grids of the study tab, on the one DAP grid (kernel/DapSetGrid.h).
#include "study/DapSets.h"
#include "kernel/DapSetGrid.h"
#include "platform/grid/FlexGridModel.h"
#include "platform/grid/GridColumns.h"

namespace vorn {

void filbuildandaddldap(grid::FlexGridModel &b, grid::FlexGridModel &a)
{
    fillDapGrid(b, builtInDapList());
    // The additional grid only reserves the ids of further sets: the value columns without a Select column.
    const grid::GridColumns columns = dapColumns();
    const grid::GridColumns values(columns.begin(), columns.begin() + grid::columnOfKey(columns, dapkey::select));
    a.setRows(10);
    a.setCols(int(values.size()));
    a.setFixedRows(1);
    a.setFixedCols(1);
    grid::layOutColumns(a, values);
    for (int r = 1; r < a.rows(); ++r)
        grid::setCellOf(a, r, dapkey::id, QString::number(r + 3));
}

void markDapSet(grid::FlexGridModel &b, const vb::Variant &MtxDAP)
{
    markDapSets(b, MtxDAP, true);
}

bool chooseBuiltInDap(grid::FlexGridModel &b, vb::Variant &MtxDAP)
{
    if (!isDapSelectColumn(b, b.col()))
        return false;
    const int row = b.row();
    // The same entry ranges as every DAP grid; the built-in sets lie within them.
    if (!checkDapRow(b, row).ok())
        return false;
    chooseOnlyDap(b, row);
    MtxDAP = vb::Variant(dapMatrixOfRows(b, {row}));
    return true;
}

} // namespace vorn
