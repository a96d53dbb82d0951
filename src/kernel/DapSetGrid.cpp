// The one DAP grid: its fill, its Select cells and the sets read from it.
#include "kernel/DapSetGrid.h"
#include "platform/grid/GridColumns.h"
#include "platform/value/Runtime.h"

namespace vorn {

namespace {

// Keeps the choice of DAP sets in the grid itself: a row is chosen when its Select cell reads
// True, and no other record of it is held here. fillDapGrid comes first, because the other
// functions find cells by the column keys it lays out; it leaves every set unchosen, so
// markDapSets has to follow it to bring back an earlier choice. Rows are read through dapSetOfRow,
// for checkDapRow as for dapMatrixOfRows, whose matrix has the layout that matrixSets takes in
// again.
const QString kTrue = QStringLiteral("True");
const QString kFalse = QStringLiteral("False");

// The value cells by DapEntryCheck's numbering (1 r, 2 K, 3 Beta, 4 C).
const char *const kValueKeys[4] = {dapkey::r, dapkey::K, dapkey::beta, dapkey::C};

bool sameId(const QString &a, const QString &b)
{
    // Compared as numbers, so "4" and "4.0" are one set. Blank ids match nothing; without the test
    // a blank would read as 0 and match a set with id 0.
    return !a.trimmed().isEmpty() && !b.trimmed().isEmpty() && vb::Val(a) == vb::Val(b);
}

std::vector<DapSetTexts> matrixSets(const vb::Variant &MtxDAP)
{
    std::vector<DapSetTexts> sets;
    // The order of the tests matters: the array is looked at only once the value is known to be
    // one, and the second bound only once there are two dimensions. Columns up to 4 are needed for
    // the five texts of a set.
    if (!MtxDAP.isArray() || MtxDAP.array().rank() != 2 || MtxDAP.array().ubound(2) < 4)
        return sets;
    const vb::VArray &m = MtxDAP.array();
    for (int i = m.lbound(1); i <= m.ubound(1); ++i)
        sets.push_back(dapSetOfMatrix(m, i));
    return sets;
}

} // namespace

std::vector<DapSetTexts> builtInDapList()
{
    const auto &sets = builtInDapSets();
    return {sets.begin(), sets.end()};
}

void fillDapGrid(grid::FlexGridModel &g, const std::vector<DapSetTexts> &sets,
                 const std::function<QString(int index)> &label)
{
    const grid::GridColumns columns = dapColumns();
    g.setRows(int(sets.size()) + 1);
    g.setCols(int(columns.size()));
    g.setFixedRows(1);
    g.setFixedCols(1);
    grid::layOutColumns(g, columns);
    for (int i = 0; i < int(sets.size()); ++i) {
        const DapSetTexts &s = sets[size_t(i)];
        const int row = i + 1;
        // A label takes the place of the id in the cell, so dapSetOfRow and markDapSets later read
        // the label as the row's id.
        grid::setCellOf(g, row, dapkey::id, label ? label(i) : s.id);
        grid::setCellOf(g, row, dapkey::r, s.r);
        grid::setCellOf(g, row, dapkey::K, s.K);
        grid::setCellOf(g, row, dapkey::beta, s.beta);
        grid::setCellOf(g, row, dapkey::C, s.C);
        grid::setCellOf(g, row, dapkey::select, kFalse);
    }
}

bool dapChosen(const grid::FlexGridModel &g, int row)
{
    return grid::cellOf(g, row, dapkey::select).compare(kTrue, Qt::CaseInsensitive) == 0;
}

void setDapChosen(grid::FlexGridModel &g, int row, bool chosen)
{
    grid::setCellOf(g, row, dapkey::select, chosen ? kTrue : kFalse);
}

void toggleDapChosen(grid::FlexGridModel &g, int row)
{
    // The comparison is exact, unlike dapChosen's: an empty cell becomes "False" first and needs a
    // second toggle to be chosen.
    setDapChosen(g, row, grid::cellOf(g, row, dapkey::select) == kFalse);
}

void chooseOnlyDap(grid::FlexGridModel &g, int row)
{
    // A row outside the grid's data rows matches none, which leaves nothing chosen.
    for (int r = g.fixedRows(); r < g.rows(); ++r)
        setDapChosen(g, r, r == row);
}

std::vector<int> chosenDapRows(const grid::FlexGridModel &g)
{
    std::vector<int> rows;
    for (int r = g.fixedRows(); r < g.rows(); ++r)
        if (dapChosen(g, r))
            rows.push_back(r);
    return rows;
}

bool isDapSelectColumn(const grid::FlexGridModel &g, int col)
{
    return col == grid::columnOfKey(g, dapkey::select);
}

DapSetTexts dapSetOfRow(const grid::FlexGridModel &g, int row)
{
    return {grid::cellOf(g, row, dapkey::id), grid::cellOf(g, row, dapkey::r), grid::cellOf(g, row, dapkey::K),
            grid::cellOf(g, row, dapkey::beta), grid::cellOf(g, row, dapkey::C)};
}

DapEntryCheck checkDapRow(const grid::FlexGridModel &g, int row, int *gridCol)
{
    const DapSetTexts s = dapSetOfRow(g, row);
    const DapEntryCheck check = checkDapEntry(s.r, s.K, s.beta, s.C);
    // The check counts its cells from 1, so a fault in Beta (3) takes kValueKeys[2]; the key then
    // gives the column in this grid, and -1 means no fault.
    if (gridCol)
        *gridCol = check.ok() ? -1 : grid::columnOfKey(g, kValueKeys[check.col - 1]);
    return check;
}

vb::VArray dapMatrixOfRows(const grid::FlexGridModel &g, const std::vector<int> &rows)
{
    if (rows.empty())
        return vb::VArray();
    vb::VArray m = vb::VArray::make2D(int(rows.size()), 5);
    for (size_t i = 0; i < rows.size(); ++i) {
        const DapSetTexts s = dapSetOfRow(g, rows[i]);
        int c = 0;
        for (const QString *t : {&s.id, &s.r, &s.K, &s.beta, &s.C})
            m.at({int(i), c++}) = vb::Variant(*t);
    }
    return m;
}

void markDapSets(grid::FlexGridModel &g, const vb::Variant &MtxDAP, bool firstOnly)
{
    std::vector<DapSetTexts> sets = matrixSets(MtxDAP);
    if (firstOnly && sets.size() > 1)
        sets.resize(1);
    // Rows are only ever marked, so earlier marks stay. When several rows share an id, the first
    // gets the mark.
    for (const DapSetTexts &s : sets)
        for (int r = g.fixedRows(); r < g.rows(); ++r)
            if (sameId(grid::cellOf(g, r, dapkey::id), s.id)) {
                setDapChosen(g, r, true);
                break;
            }
}

std::vector<DapSetTexts> dapSetsBeyond(const std::vector<DapSetTexts> &shown, const vb::Variant &MtxDAP)
{
    std::vector<DapSetTexts> out;
    for (const DapSetTexts &s : matrixSets(MtxDAP)) {
        bool known = false;
        for (const DapSetTexts &k : shown)
            known = known || sameId(k.id, s.id);
        // A blank id never equals a shown one, so without the second test such a set would be
        // listed as unknown.
        if (!known && !s.id.trimmed().isEmpty())
            out.push_back(s);
    }
    return out;
}

} // namespace vorn
