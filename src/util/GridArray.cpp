// GridArray: array <-> grid filling, recordset reading and column alignment (column widths are in GridView).
#include "util/GridArray.h"
#include "platform/db/Recordset.h"
#include "platform/grid/FlexGridModel.h"
#include "platform/value/Runtime.h"
#include <cmath>

namespace vorn {

namespace {

// Runs one statement of a fill; a runtime error skips it and the fill goes on.
template <class F> void skipOnError(F &&fn)
{
    try {
        fn();
    } catch (const vb::VbError &e) {
        // Only a VbError with a positive number is swallowed. A zero or negative number is
        // rethrown, and an exception of another type is not caught here, so both reach the handler
        // around the whole fill.
        if (e.number() <= 0)
            throw;
    }
}

// Null turns into empty text here and never reaches CStr. The fills call this inside skipOnError,
// so a value CStr cannot convert costs only its own cell.
QString shownText(const vb::Variant &v)
{
    return v.isNull() ? QString() : vb::CStr(v);
}

// Keeps the grid from repainting during a fill and always lets it repaint afterwards, also after a failure.
class HeldRedraw
{
public:
    explicit HeldRedraw(grid::FlexGridModel &g, bool hold) : m_g(g)
    {
        if (hold)
            m_g.setRedraw(false);
    }
    ~HeldRedraw() { m_g.setRedraw(true); }

private:
    grid::FlexGridModel &m_g;
};

} // namespace

void FnArrToGrid(const vb::Variant &arr, grid::FlexGridModel &grid, int16_t fixedCols, int16_t fixedRows,
                 const vb::Variant &header)
{
    if (!arr.isArray() || arr.array().rank() != 2)
        return;
    grid.clear();
    if (fixedCols == 0 && fixedRows == 0) {
        FnFillGrid(arr, grid, header);
        return;
    }
    const vb::VArray &a = arr.array();
    // With hold false the constructor leaves redraw as it is. The object is here for its
    // destructor, which turns redraw on at every exit, the early return below included.
    HeldRedraw redraw(grid, false);
    try {
        grid.setAllowUserResizing(grid::flex::ResizeBoth);
        // The array is read from index 0, so upper bounds of 4 and 2 give 5 rows and 3 columns.
        const int rows = a.ubound(1) + 1, cols = a.ubound(2) + 1;
        if (rows < 1 || cols < 1)
            return;
        grid.setRows(rows);
        grid.setCols(cols);
        // At least one row stays non-fixed: of 3 rows, a request for 5 fixed ones gives 2, and a
        // negative request gives 0. The columns follow the same rule.
        grid.setFixedRows(fixedRows >= rows ? rows - 1 : std::max<int>(fixedRows, 0));
        grid.setFixedCols(fixedCols >= cols ? cols - 1 : std::max<int>(fixedCols, 0));
        for (int c = 0; c < cols; ++c)
            for (int r = 0; r < rows; ++r)
                skipOnError([&] { grid.setTextMatrix(r, c, shownText(a(r, c))); });
    } catch (const std::exception &) {
        // Anything but a cell error ends the fill quietly, as the grid's callers expect.
    }
}

void FnFillGrid(const vb::Variant &arr, grid::FlexGridModel &grid, const vb::Variant &header)
{
    if (!arr.isArray() || arr.array().rank() != 2)
        return;
    const vb::VArray &a = arr.array();
    HeldRedraw redraw(grid, true);
    try {
        grid.clear();
        grid.setAllowUserResizing(grid::flex::ResizeBoth);
        // The grid's own fixed counts set both its new size and the offset of each data cell, so
        // they are read before resizing. With an upper bound of 9 and one fixed row the grid gets
        // 11 rows, and array row 0 lands in grid row 1.
        const int fr = grid.fixedRows(), fc = grid.fixedCols();
        grid.setRows(a.ubound(1) + fr + 1);
        grid.setCols(a.ubound(2) + fc + 1);
        if (header.isArray()) {
            const vb::VArray &h = header.array();
            const int hr = fr >= 1 ? fr - 1 : 0;
            for (int k = 0; k <= h.ubound(1); ++k)
                skipOnError([&] { grid.setTextMatrix(hr, fc + k, shownText(h(k))); });
        }
        // The number is the grid row, not the array row: below two fixed rows the first data row
        // is numbered 2.
        if (fc >= 1)
            for (int r = fr; r < grid.rows(); ++r)
                skipOnError([&] { grid.setTextMatrix(r, fc - 1, QString::number(r)); });
        for (int c = fc; c < grid.cols(); ++c)
            for (int r = fr; r < grid.rows(); ++r)
                skipOnError([&] { grid.setTextMatrix(r, c, shownText(a(r - fr, c - fc))); });
    } catch (const std::exception &) {
    }
}

vb::Variant FnGridToArr(const grid::FlexGridModel &grid)
{
    const int n = grid.rows() - grid.fixedRows(), m = grid.cols() - grid.fixedCols();
    if (n < 1 || m < 1)
        throw vb::VbError(vb::err::SubscriptOutOfRange);
    vb::VArray out = vb::VArray::make2D(n, m);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < m; ++j)
            out(i, j) = vb::Variant(grid.textMatrix(grid.fixedRows() + i, grid.fixedCols() + j));
    return vb::Variant(out);
}

vb::Variant FnRsToArr(db::Recordset &rs)
{
    if (rs.recordCount() == 0)
        return vb::Variant(false);
    // The count above only tells an empty recordset from a filled one. The array is sized from a
    // count read after moveLast, because a DAO-style recordset may count just the records visited
    // so far; moveFirst then takes the cursor back for the loop.
    rs.moveLast();
    rs.moveFirst();
    const int n = rs.recordCount(), m = rs.fieldCount();
    vb::VArray data = vb::VArray::make2D(n, m);
    vb::VArray names = vb::VArray::make1D(m);
    // The eof test ends the copy early if fewer records arrive than were counted; the remaining
    // rows then stay as make2D created them.
    for (int i = 0; i < n && !rs.eof(); ++i) {
        for (int j = 0; j < m; ++j) {
            data(i, j) = rs.value(j);
            names(j) = vb::Variant(rs.fieldName(j));
        }
        rs.moveNext();
    }
    vb::VArray result = vb::VArray::make1D(2);
    result(0) = vb::Variant(data);
    result(1) = vb::Variant(names);
    return vb::Variant(result);
}

void SetGridColAlign(grid::FlexGridModel &grid, int16_t code)
{
    for (int c = 0; c < grid.cols(); ++c)
        grid.setColAlignment(c, code);
}

} // namespace vorn
