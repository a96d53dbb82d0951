// FlexGridModel: cells, selection, geometry and event order of the flexible grid, without widgets.
#include "platform/grid/FlexGridModel.h"
#include "platform/value/VbError.h"
#include <QMetaMethod>
#include <QStringList>

namespace vorn::grid {

namespace {

// Turns an error number into a thrown vb::VbError. Being noreturn, it lets the checks read "if
// bad, raise" with no return after them. A number without a case here is still thrown, with an
// empty text.
[[noreturn]] void raise(int number)
{
    QString text;
    switch (number) {
    case flex::ErrInvalidPropertyValue: text = QStringLiteral("Invalid property value"); break;
    case flex::ErrSubscript: text = QStringLiteral("Subscript out of range"); break;
    case flex::ErrInvalidRow: text = QStringLiteral("Invalid Row value"); break;
    case flex::ErrInvalidCol: text = QStringLiteral("Invalid Col value"); break;
    case flex::ErrLastRow: text = QStringLiteral("Cannot remove last non-fixed row"); break;
    default: break;
    }
    throw vb::VbError(number, text, QStringLiteral("FlexGrid"));
}

} // namespace

// The arrays are sized from the defaults of m_rows and m_cols, so those two have to be declared
// ahead of them in the class: members are initialised in declaration order. A width or height of
// -1 means "use the grid's default".
FlexGridModel::FlexGridModel(QObject *parent)
    : QObject(parent), m_cells(size_t(m_rows) * size_t(m_cols)), m_colWidths(size_t(m_cols), -1),
      m_rowHeights(size_t(m_rows), -1), m_colAlign(size_t(m_cols), int8_t(flex::AlignGeneral))
{
}

// ---------------------------------------------------------------- checks

void FlexGridModel::checkCell(int r, int c) const
{
    // A bad index passed to a cell, width or height call raises ErrSubscript. The setters for the
    // current cell, the selection and the scroll position raise ErrInvalidRow or ErrInvalidCol
    // instead, so the two kinds stay distinct for callers.
    if (r < 0 || r >= m_rows || c < 0 || c >= m_cols)
        raise(flex::ErrSubscript);
}

void FlexGridModel::checkRowIndex(int r) const
{
    if (r < 0 || r >= m_rows)
        raise(flex::ErrSubscript);
}

void FlexGridModel::checkColIndex(int c) const
{
    if (c < 0 || c >= m_cols)
        raise(flex::ErrSubscript);
}

// Every visible change ends here. While redraw is off the change is only remembered in m_dirty, so
// a loop filling 500 cells costs one changed() when setRedraw(true) comes, not 500.
void FlexGridModel::emitChanged()
{
    if (m_redraw)
        emit changed();
    else
        m_dirty = true;
}

// ---------------------------------------------------------------- size

void FlexGridModel::setRows(int n)
{
    if (n < 0)
        raise(flex::ErrInvalidPropertyValue);
    if (n == m_rows)
        return;
    // Row-major storage: whole rows are kept or dropped at the end.
    m_cells.resize(size_t(n) * size_t(m_cols));
    m_rowHeights.resize(size_t(n), -1);
    m_rows = n;
    // The fixed count has to shrink before clampAfterResize, which uses it as the lower bound of
    // the scroll position. Going from 5 rows with 2 fixed to 1 row leaves 1 fixed row.
    if (m_fixedRows > n)
        m_fixedRows = n;
    clampAfterResize();
    emitChanged();
}

// A cell's place in the row-major array depends on the column count, so the array is rebuilt: with
// 3 columns cell (1,0) is element 3, with 5 columns it is element 5. Columns past the new count
// are dropped from every row, and new ones start with empty cells, default width and general
// alignment.
void FlexGridModel::setCols(int n)
{
    if (n < 0)
        raise(flex::ErrInvalidPropertyValue);
    if (n == m_cols)
        return;
    std::vector<Cell> cells(size_t(m_rows) * size_t(n));
    const int keep = std::min(n, m_cols);
    // cell() still finds its element by the old column count here, so m_cols may change only after
    // this loop and the swap of the arrays.
    for (int r = 0; r < m_rows; ++r)
        for (int c = 0; c < keep; ++c)
            cells[size_t(r) * size_t(n) + size_t(c)] = std::move(cell(r, c));
    m_cells = std::move(cells);
    m_colWidths.resize(size_t(n), -1);
    m_colAlign.resize(size_t(n), int8_t(flex::AlignGeneral));
    m_cols = n;
    if (m_fixedCols > n)
        m_fixedCols = n;
    clampAfterResize();
    emitChanged();
}

// All rows may be fixed (n equal to m_rows); the grid then has no row to scroll or to select by
// mouse or keys, and the top row comes to rest at m_rows, one past the last.
void FlexGridModel::setFixedRows(int n)
{
    if (n < 0 || n > m_rows)
        raise(flex::ErrInvalidRow);
    m_fixedRows = n;
    clampAfterResize();
    emitChanged();
}

void FlexGridModel::setFixedCols(int n)
{
    if (n < 0 || n > m_cols)
        raise(flex::ErrInvalidCol);
    m_fixedCols = n;
    clampAfterResize();
    emitChanged();
}

// Pulls the current cell, the selection and the scroll position back inside the grid after it changed size.
void FlexGridModel::clampAfterResize()
{
    // An empty grid keeps index 0 as its current cell although no such cell exists, which is why
    // readers such as text() and clip() test for zero rows or columns first. No cell or selection
    // signals are sent from here; callers follow with emitChanged().
    const int lastRow = std::max(0, m_rows - 1), lastCol = std::max(0, m_cols - 1);
    m_row = std::min(m_row, lastRow);
    m_rowSel = std::min(m_rowSel, lastRow);
    m_col = std::min(m_col, lastCol);
    m_colSel = std::min(m_colSel, lastCol);
    // std::clamp needs its lower bound not to exceed the upper one, hence the max. The top row
    // never falls among the fixed rows, so loops can run over the fixed rows and then on from
    // m_topRow without meeting a row twice.
    m_topRow = std::clamp(m_topRow, m_fixedRows, std::max(m_fixedRows, maxTopRow()));
    m_leftCol = std::clamp(m_leftCol, m_fixedCols, std::max(m_fixedCols, maxLeftCol()));
}

// ---------------------------------------------------------------- cells

QString FlexGridModel::textMatrix(int row, int col) const
{
    checkCell(row, col);
    return cell(row, col).text;
}

void FlexGridModel::setTextMatrix(int row, int col, const QString &text)
{
    checkCell(row, col);
    cell(row, col).text = text;
    emitChanged();
}

QString FlexGridModel::text() const
{
    if (m_rows == 0 || m_cols == 0)
        return {};
    return cell(m_row, m_col).text;
}

// Applies f to the cells a property write is meant for: the whole selection under FillRepeat,
// otherwise the current cell alone. With rows 2 to 4 and columns 1 to 2 selected, FillRepeat
// reaches 6 cells. One changed() covers the whole block, and an empty grid is left alone without a
// signal.
template <typename F> void FlexGridModel::forTargetCells(F f)
{
    if (m_rows == 0 || m_cols == 0)
        return;
    if (m_fillStyle == flex::FillRepeat) {
        for (int r = selTop(); r <= selBottom(); ++r)
            for (int c = selLeft(); c <= selRight(); ++c)
                f(cell(r, c));
    } else {
        f(cell(m_row, m_col));
    }
    emitChanged();
}

void FlexGridModel::setText(const QString &text)
{
    forTargetCells([&](Cell &c) { c.text = text; });
}

// Resets text and cell formats alike, fixed cells included. The size, column widths, row heights,
// column alignments and selection stay as they are.
void FlexGridModel::clear()
{
    for (Cell &c : m_cells)
        c = Cell();
    emitChanged();
}

// Inserts a row before index, or at the end for -1 or m_rows. Tabs part the cells: "A\tB\tC" in a
// grid of two columns keeps A and B and drops C, while a short item leaves the remaining cells
// empty.
void FlexGridModel::addItem(const QString &item, int index)
{
    if (index == -1)
        index = m_rows;
    if (index < 0 || index > m_rows)
        raise(flex::ErrInvalidRow);
    std::vector<Cell> newRow(static_cast<size_t>(m_cols));
    const QStringList parts = item.split(QLatin1Char('\t'));
    for (int c = 0; c < m_cols && c < parts.size(); ++c)
        newRow[size_t(c)].text = parts[c];
    m_cells.insert(m_cells.begin() + std::ptrdiff_t(index) * m_cols, std::make_move_iterator(newRow.begin()),
                   std::make_move_iterator(newRow.end()));
    // Heights run parallel to the rows, so they shift with the cells; otherwise each row below
    // would take on its neighbour's height. The current cell and selection keep their indexes, not
    // their texts.
    m_rowHeights.insert(m_rowHeights.begin() + index, -1);
    ++m_rows;
    clampAfterResize();
    emitChanged();
}

void FlexGridModel::removeItem(int index)
{
    if (index < 0 || index >= m_rows)
        raise(flex::ErrInvalidRow);
    // One scrollable row has to remain: with 1 fixed row and 2 rows in all, removing row 1 is
    // refused. A fixed row may be removed at any count.
    if (index >= m_fixedRows && m_rows - m_fixedRows <= 1)
        raise(flex::ErrLastRow);
    m_cells.erase(m_cells.begin() + std::ptrdiff_t(index) * m_cols,
                  m_cells.begin() + std::ptrdiff_t(index + 1) * m_cols);
    m_rowHeights.erase(m_rowHeights.begin() + index);
    --m_rows;
    // Removing a header row takes it out of the fixed count too, or the first data row would slide
    // up into the fixed area.
    if (index < m_fixedRows)
        --m_fixedRows;
    clampAfterResize();
    emitChanged();
}

// Gives the selection as text, tabs between cells and CR between rows, with no CR after the last.
// A 2 by 2 block reads "A\tB\rC\tD", the form setClip takes back.
QString FlexGridModel::clip() const
{
    if (m_rows == 0 || m_cols == 0)
        return {};
    QString out;
    for (int r = selTop(); r <= selBottom(); ++r) {
        if (r > selTop())
            out += QLatin1Char('\r');
        for (int c = selLeft(); c <= selRight(); ++c) {
            if (c > selLeft())
                out += QLatin1Char('\t');
            out += cell(r, c).text;
        }
    }
    return out;
}

void FlexGridModel::setClip(const QString &clip)
{
    if (m_rows == 0 || m_cols == 0)
        return;
    // Rows end at CR; a CR LF pair or a lone LF (text from other programs) ends one row too.
    QString rowsText = clip;
    // CR LF has to be folded before the lone LF: in the other order each pair would become two CRs
    // and put an empty row between the lines.
    rowsText.replace(QLatin1String("\r\n"), QLatin1String("\r"));
    rowsText.replace(QLatin1Char('\n'), QLatin1Char('\r'));
    const QStringList lines = rowsText.split(QLatin1Char('\r'));
    // The selection bounds the write. Text beyond it is dropped, and selected cells the text does
    // not reach keep theirs: "A\tB\rC" over a 2 by 2 selection leaves the last cell untouched.
    for (int i = 0; i < lines.size() && selTop() + i <= selBottom(); ++i) {
        const QStringList cells = lines[i].split(QLatin1Char('\t'));
        for (int j = 0; j < cells.size() && selLeft() + j <= selRight(); ++j)
            cell(selTop() + i, selLeft() + j).text = cells[j];
    }
    emitChanged();
}

// ---------------------------------------------------------------- current cell and selection

void FlexGridModel::applySelection(int row, int col, int rowSel, int colSel)
{
    const bool moves = row != m_row || col != m_col;
    // Sent before the members change, so a handler still reads the cell being left as the current
    // one.
    if (moves)
        emit leaveCell();
    // Taken after leaveCell, so the comparison starts from whatever selection that signal's
    // handlers left behind.
    const int oldTop = selTop(), oldBottom = selBottom(), oldLeft = selLeft(), oldRight = selRight();
    m_row = row;
    m_col = col;
    m_rowSel = rowSel;
    m_colSel = colSel;
    // Compares the ordered bounds, not the corners: swapping the anchor and the opposite corner of
    // the same block moves the current cell but sends no selChange.
    const bool selMoves = oldTop != selTop() || oldBottom != selBottom() || oldLeft != selLeft()
                          || oldRight != selRight();
    emitChanged();
    if (moves) {
        emit enterCell();
        emit rowColChange();
    }
    if (selMoves)
        emit selChange();
}

// Moving the current cell from code also shrinks the selection to that one cell. To select a
// block, set the current row and column first, then setRowSel and setColSel; the other order loses
// the selection.
void FlexGridModel::setRow(int row)
{
    if (row < 0 || row >= m_rows)
        raise(flex::ErrInvalidRow);
    applySelection(row, m_col, row, m_col);
}

void FlexGridModel::setCol(int col)
{
    if (col < 0 || col >= m_cols)
        raise(flex::ErrInvalidCol);
    applySelection(m_row, col, m_row, col);
}

// Moves only the far corner. The current cell stays, so at most changed and selChange are sent.
void FlexGridModel::setRowSel(int row)
{
    if (row < 0 || row >= m_rows)
        raise(flex::ErrInvalidRow);
    applySelection(m_row, m_col, row, m_colSel);
}

void FlexGridModel::setColSel(int col)
{
    if (col < 0 || col >= m_cols)
        raise(flex::ErrInvalidCol);
    applySelection(m_row, m_col, m_rowSel, col);
}

bool FlexGridModel::isSelected(int row, int col) const
{
    return row >= selTop() && row <= selBottom() && col >= selLeft() && col <= selRight();
}

// ---------------------------------------------------------------- formats

int FlexGridModel::colAlignment(int col) const
{
    checkColIndex(col);
    return m_colAlign[size_t(col)];
}

void FlexGridModel::setColAlignment(int col, int code)
{
    if (code < flex::AlignLeftTop || code > flex::AlignGeneral)
        raise(flex::ErrInvalidPropertyValue);
    // Column -1 stands for all columns, as it does in setColWidth; row -1 does the same in
    // setRowHeight.
    if (col == -1) {
        std::fill(m_colAlign.begin(), m_colAlign.end(), int8_t(code));
    } else {
        checkColIndex(col);
        m_colAlign[size_t(col)] = int8_t(code);
    }
    emitChanged();
}

void FlexGridModel::setCellAlignment(int code)
{
    if (code < flex::AlignLeftTop || code > flex::AlignGeneral)
        raise(flex::ErrInvalidPropertyValue);
    forTargetCells([&](Cell &c) { c.align = int8_t(code); });
}

void FlexGridModel::setCellBackColor(uint32_t oleColor)
{
    forTargetCells([&](Cell &c) { c.back = oleColor; });
}

void FlexGridModel::setCellForeColor(uint32_t oleColor)
{
    forTargetCells([&](Cell &c) { c.fore = oleColor; });
}

void FlexGridModel::setCellFontBold(bool bold)
{
    forTargetCells([&](Cell &c) { c.bold = bold; });
}

// Sends no changed(), since the style only decides which cells later writes reach.
void FlexGridModel::setFillStyle(int style)
{
    if (style != flex::FillSingle && style != flex::FillRepeat)
        raise(flex::ErrInvalidPropertyValue);
    m_fillStyle = style;
}

int FlexGridModel::alignmentAt(int row, int col) const
{
    checkCell(row, col);
    const int own = cell(row, col).align;
    // A negative cell alignment means the cell has none of its own and follows its column.
    return own >= 0 ? own : m_colAlign[size_t(col)];
}

uint32_t FlexGridModel::backColorAt(int row, int col) const
{
    checkCell(row, col);
    return cell(row, col).back;
}

uint32_t FlexGridModel::foreColorAt(int row, int col) const
{
    checkCell(row, col);
    return cell(row, col).fore;
}

bool FlexGridModel::boldAt(int row, int col) const
{
    checkCell(row, col);
    return cell(row, col).bold;
}

void FlexGridModel::setFontName(const QString &name)
{
    m_fontName = name;
    emitChanged();
}

void FlexGridModel::setFontSize(double points)
{
    // Written as a negated comparison so that NaN is refused too; "points <= 0" would let it
    // through.
    if (!(points > 0.0) || points > 2048.0)
        raise(flex::ErrInvalidPropertyValue);
    m_fontSize = points;
    emitChanged();
}

void FlexGridModel::setAllowUserResizing(int mode)
{
    if (mode < flex::ResizeNone || mode > flex::ResizeBoth)
        raise(flex::ErrInvalidPropertyValue);
    m_allowUserResizing = mode;
}

void FlexGridModel::setWordWrap(bool on)
{
    m_wordWrap = on;
    emitChanged();
}

void FlexGridModel::setRedraw(bool on)
{
    m_redraw = on;
    if (on && m_dirty) {
        m_dirty = false;
        emit changed();
    }
}

// Sends changed() even while redraw is off. Clearing m_dirty first means a later setRedraw(true)
// does not repeat the signal for the same changes.
void FlexGridModel::refresh()
{
    m_dirty = false;
    emit changed();
}

// ---------------------------------------------------------------- geometry

int FlexGridModel::colWidth(int col) const
{
    checkColIndex(col);
    const int w = m_colWidths[size_t(col)];
    return w < 0 ? m_defColWidth : w;
}

// A width of -1 returns the column to the default width, while 0 is a real width that leaves the
// column no room. Widths decide how far the grid can scroll, so the scroll position is clamped
// again.
void FlexGridModel::setColWidth(int col, int twips)
{
    if (twips < -1)
        raise(flex::ErrInvalidPropertyValue);
    if (col == -1) {
        std::fill(m_colWidths.begin(), m_colWidths.end(), twips);
    } else {
        checkColIndex(col);
        m_colWidths[size_t(col)] = twips;
    }
    clampAfterResize();
    emitChanged();
}

int FlexGridModel::rowHeight(int row) const
{
    checkRowIndex(row);
    const int h = m_rowHeights[size_t(row)];
    return h < 0 ? m_defRowHeight : h;
}

void FlexGridModel::setRowHeight(int row, int twips)
{
    if (twips < -1)
        raise(flex::ErrInvalidPropertyValue);
    if (row == -1) {
        std::fill(m_rowHeights.begin(), m_rowHeights.end(), twips);
    } else {
        checkRowIndex(row);
        m_rowHeights[size_t(row)] = twips;
    }
    clampAfterResize();
    emitChanged();
}

// Reaches only the rows whose stored height is -1; a row given its own height keeps it. Negative
// values are refused here because the default has nothing further to fall back on.
void FlexGridModel::setDefaultRowHeight(int twips)
{
    if (twips < 0)
        raise(flex::ErrInvalidPropertyValue);
    if (twips == m_defRowHeight)
        return;
    m_defRowHeight = twips;
    clampAfterResize();
    emitChanged();
}

int FlexGridModel::fixedHeight() const
{
    int h = 0;
    for (int r = 0; r < m_fixedRows; ++r)
        h += rowHeight(r);
    return h;
}

int FlexGridModel::fixedWidth() const
{
    int w = 0;
    for (int c = 0; c < m_fixedCols; ++c)
        w += colWidth(c);
    return w;
}

int FlexGridModel::maxTopRow() const
{
    if (m_rows <= m_fixedRows)
        return m_fixedRows;
    // A client height of 0 means the size is not known yet, so any scrollable row may be the top
    // one.
    if (m_clientHeight <= 0)
        return m_rows - 1;
    // The last page: the highest top row from which the rows down to the last still fill the area.
    const int avail = m_clientHeight - fixedHeight();
    // Walks up from the last row while one more still fits. With a client height of 1000, one
    // fixed row and 10 rows of 240 each, 760 is free: rows 9, 8 and 7 use 720, row 6 would make
    // 960, so the answer is 7. The last row counts even when it is taller than the area.
    int t = m_rows - 1, used = rowHeight(t);
    while (t - 1 >= m_fixedRows && used + rowHeight(t - 1) <= avail)
        used += rowHeight(--t);
    return t;
}

int FlexGridModel::maxLeftCol() const
{
    if (m_cols <= m_fixedCols)
        return m_fixedCols;
    if (m_clientWidth <= 0)
        return m_cols - 1;
    const int avail = m_clientWidth - fixedWidth();
    int t = m_cols - 1, used = colWidth(t);
    while (t - 1 >= m_fixedCols && used + colWidth(t - 1) <= avail)
        used += colWidth(--t);
    return t;
}

// Common end of all scrolling after a size is set. Targets out of range are pulled in, not
// refused, and when nothing moves no signal is sent, so handlers of scroll() can call back with
// the same position without a loop.
void FlexGridModel::setTopLeft(int top, int left, bool fireScroll)
{
    top = std::clamp(top, m_fixedRows, std::max(m_fixedRows, maxTopRow()));
    left = std::clamp(left, m_fixedCols, std::max(m_fixedCols, maxLeftCol()));
    if (top == m_topRow && left == m_leftCol)
        return;
    m_topRow = top;
    m_leftCol = left;
    emitChanged();
    if (fireScroll)
        emit scroll();
}

// Refuses only rows the grid does not have. A valid row may still be adjusted: with 1 fixed row,
// asking for row 0 gives row 1, and a row past the last page gives the last page.
void FlexGridModel::setTopRow(int row)
{
    if (row < 0 || row >= m_rows)
        raise(flex::ErrInvalidRow);
    setTopLeft(row, m_leftCol, true);
}

void FlexGridModel::setLeftCol(int col)
{
    if (col < 0 || col >= m_cols)
        raise(flex::ErrInvalidCol);
    setTopLeft(m_topRow, col, true);
}

void FlexGridModel::userScroll(int topRow, int leftCol)
{
    setTopLeft(topRow, leftCol, true);
}

// Negative sizes become 0, which the geometry reads as "no limit known". A larger area can pull
// the top row back to keep the last page full; that shows as changed(), not as scroll().
void FlexGridModel::setClientSize(int widthTwips, int heightTwips)
{
    m_clientWidth = std::max(0, widthTwips);
    m_clientHeight = std::max(0, heightTwips);
    clampAfterResize();
    emitChanged();
}

int FlexGridModel::rowPos(int row) const
{
    checkRowIndex(row);
    int y = 0;
    if (row < m_fixedRows) {
        for (int r = 0; r < row; ++r)
            y += rowHeight(r);
        return y;
    }
    y = fixedHeight();
    if (row >= m_topRow) {
        for (int r = m_topRow; r < row; ++r)
            y += rowHeight(r);
    } else {
        // A row scrolled off above gets a position before the end of the fixed area, possibly
        // negative: with rows of 240, one fixed, and top row 3, row 1 is at 240 - 480 = -240.
        // Positions are thus defined for every row, visible or not.
        for (int r = row; r < m_topRow; ++r)
            y -= rowHeight(r);
    }
    return y;
}

int FlexGridModel::colPos(int col) const
{
    checkColIndex(col);
    int x = 0;
    if (col < m_fixedCols) {
        for (int c = 0; c < col; ++c)
            x += colWidth(c);
        return x;
    }
    x = fixedWidth();
    if (col >= m_leftCol) {
        for (int c = m_leftCol; c < col; ++c)
            x += colWidth(c);
    } else {
        for (int c = col; c < m_leftCol; ++c)
            x -= colWidth(c);
    }
    return x;
}

bool FlexGridModel::rowIsVisible(int row) const
{
    checkRowIndex(row);
    if (row < m_fixedRows)
        return true;
    if (row < m_topRow)
        return false;
    // Visible means wholly visible: a row cut off by the bottom edge counts as not visible.
    return m_clientHeight <= 0 || rowPos(row) + rowHeight(row) <= m_clientHeight;
}

bool FlexGridModel::colIsVisible(int col) const
{
    checkColIndex(col);
    if (col < m_fixedCols)
        return true;
    if (col < m_leftCol)
        return false;
    return m_clientWidth <= 0 || colPos(col) + colWidth(col) <= m_clientWidth;
}

// Scrolls by the least that shows the cell. A fixed or out-of-range index leaves that direction
// alone, which is why callers pass -1 for the one they do not want moved.
void FlexGridModel::ensureVisible(int row, int col)
{
    int top = m_topRow, left = m_leftCol;
    if (row >= m_fixedRows && row < m_rows) {
        if (row < top) {
            top = row;
        } else if (m_clientHeight > 0) {
            const int avail = m_clientHeight - fixedHeight();
            int used = 0;
            for (int r = top; r <= row; ++r)
                used += rowHeight(r);
            // Gives up rows at the top until the wanted row fits. With 760 free, rows of 240, top
            // 1 and target row 5, five rows need 1200; dropping rows 1 and 2 leaves 720, so the
            // top becomes 3. A row taller than the area ends up as the top row itself.
            while (top < row && used > avail)
                used -= rowHeight(top++);
        }
    }
    if (col >= m_fixedCols && col < m_cols) {
        if (col < left) {
            left = col;
        } else if (m_clientWidth > 0) {
            const int avail = m_clientWidth - fixedWidth();
            int used = 0;
            for (int c = left; c <= col; ++c)
                used += colWidth(c);
            while (left < col && used > avail)
                used -= colWidth(left++);
        }
    }
    setTopLeft(top, left, true);
}

// Not const: asking for the position first scrolls the current cell into view, which can send
// scroll(). The answer is valid for the position after that scroll.
int FlexGridModel::cellLeft()
{
    checkCell(m_row, m_col);
    ensureVisible(m_row, m_col);
    return colPos(m_col);
}

int FlexGridModel::cellTop()
{
    checkCell(m_row, m_col);
    ensureVisible(m_row, m_col);
    return rowPos(m_row);
}

int FlexGridModel::cellHeight() const
{
    checkCell(m_row, m_col);
    return rowHeight(m_row);
}

int FlexGridModel::hitRow(double y) const
{
    if (y < 0 || (m_clientHeight > 0 && y >= m_clientHeight))
        return -1;
    double acc = 0;
    for (int r = 0; r < m_fixedRows; ++r) {
        acc += rowHeight(r);
        // The comparison is strict, so a point on a border belongs to the next row, and a row of
        // height 0 is never hit.
        if (y < acc)
            return r;
    }
    // Jumps from the fixed rows straight to the top row, as they are shown. A point below the last
    // row gives -1, as does one outside the client area.
    for (int r = m_topRow; r < m_rows; ++r) {
        acc += rowHeight(r);
        if (y < acc)
            return r;
        if (m_clientHeight > 0 && acc >= m_clientHeight)
            break;
    }
    return -1;
}

int FlexGridModel::hitCol(double x) const
{
    if (x < 0 || (m_clientWidth > 0 && x >= m_clientWidth))
        return -1;
    double acc = 0;
    for (int c = 0; c < m_fixedCols; ++c) {
        acc += colWidth(c);
        if (x < acc)
            return c;
    }
    for (int c = m_leftCol; c < m_cols; ++c) {
        acc += colWidth(c);
        if (x < acc)
            return c;
        if (m_clientWidth > 0 && acc >= m_clientWidth)
            break;
    }
    return -1;
}

// ---------------------------------------------------------------- user input

int FlexGridModel::pageRows() const
{
    if (m_clientHeight <= 0)
        return 1;
    const int avail = m_clientHeight - fixedHeight();
    int n = 0, used = 0;
    for (int r = m_topRow; r < m_rows; ++r) {
        used += rowHeight(r);
        if (used > avail)
            break;
        ++n;
    }
    // At least 1, so PageUp and PageDown still move when not even one row fits whole.
    return std::max(1, n);
}

void FlexGridModel::navigate(int keyCode, int shift)
{
    if (m_rows <= m_fixedRows || m_cols <= m_fixedCols)
        return;
    const bool extend = shift & flex::ShiftMask;
    const bool ctrl = shift & flex::CtrlMask;
    // With Shift the far corner of the selection moves and the current cell stays as its anchor;
    // without it the current cell moves and the selection collapses onto it.
    int r = extend ? m_rowSel : m_row;
    int c = extend ? m_colSel : m_col;
    switch (keyCode) {
    case flex::key::Left: --c; break;
    case flex::key::Right: ++c; break;
    case flex::key::Up: --r; break;
    case flex::key::Down: ++r; break;
    case flex::key::Home:
        c = m_fixedCols;
        if (ctrl)
            r = m_fixedRows;
        break;
    case flex::key::End:
        c = m_cols - 1;
        if (ctrl)
            r = m_rows - 1;
        break;
    case flex::key::PageUp: r -= pageRows(); break;
    case flex::key::PageDown: r += pageRows(); break;
    // Keys that do not navigate leave here, before the clamp and the scroll, so typing a letter
    // does not move the view.
    default: return;
    }
    // The user never moves into the fixed cells.
    r = std::clamp(r, m_fixedRows, m_rows - 1);
    c = std::clamp(c, m_fixedCols, m_cols - 1);
    if (extend)
        applySelection(m_row, m_col, r, c);
    else
        applySelection(r, c, r, c);
    ensureVisible(r, c);
}

void FlexGridModel::userKeyDown(int keyCode, int shift)
{
    int code = keyCode;
    // The code is handed over as a local variable and read again afterwards: if it is 0 by then,
    // the grid does not navigate; if it is another key, that key is carried out.
    emit keyDown(code, shift);
    if (code != 0)
        navigate(code, shift);
}

// Returns the key as it stands after the handlers, so the caller goes on with that one and not the
// key it passed in.
int FlexGridModel::userKeyPress(int keyAscii)
{
    int key = keyAscii;
    emit keyPress(key);
    return key;
}

void FlexGridModel::userKeyUp(int keyCode, int shift)
{
    int code = keyCode;
    emit keyUp(code, shift);
}

void FlexGridModel::userMouseDown(int button, int shift, double x, double y)
{
    // The cell under the pointer is stored for every button, before any signal, so handlers can
    // ask for it. It stays the pressed cell even if the code below scrolls.
    m_mouseRow = hitRow(y);
    m_mouseCol = hitCol(x);
    m_afterDblClick = false;
    const bool hasData = m_rows > m_fixedRows && m_cols > m_fixedCols;
    // Only the left button selects. A right press leaves the current cell and selection alone and
    // just sends mouseDown, so a pop-up menu acts on what was selected before.
    if (button == flex::LeftButton && hasData && m_mouseRow >= 0 && m_mouseCol >= 0) {
        const int r = m_mouseRow, c = m_mouseCol;
        const bool inFixedRows = r < m_fixedRows, inFixedCols = c < m_fixedCols;
        const bool extend = shift & flex::ShiftMask;
        if (inFixedRows && inFixedCols) {
            // The corner selects the whole grid.
            m_drag = Drag::All;
            applySelection(m_fixedRows, m_fixedCols, m_rows - 1, m_cols - 1);
        } else if (inFixedCols) {
            // A row header selects its row, left to right.
            m_drag = Drag::Rows;
            // With Shift the current row stays the anchor: from row 2, a Shift press on the header
            // of row 5 selects rows 2 to 5. The current column moves to the first scrollable one
            // either way.
            applySelection(extend ? m_row : r, m_fixedCols, r, m_cols - 1);
            ensureVisible(r, -1);
        } else if (inFixedRows) {
            m_drag = Drag::Cols;
            applySelection(m_fixedRows, extend ? m_col : c, m_rows - 1, c);
            ensureVisible(-1, c);
        } else {
            m_drag = Drag::Cells;
            if (extend)
                applySelection(m_row, m_col, r, c);
            else
                applySelection(r, c, r, c);
            ensureVisible(r, c);
        }
    }
    // Sent after the selection has moved, so a handler already sees the pressed cell as current.
    emit mouseDown(button, shift, float(x), float(y));
}

// Where a drag's moving end goes for a pointer position; past the visible cells it steps one row or column
// on, so that dragging against an edge scrolls.
int FlexGridModel::dragTarget(double pos, bool isRow) const
{
    const int fixed = isRow ? m_fixedRows : m_fixedCols;
    const int count = isRow ? m_rows : m_cols;
    const int first = isRow ? m_topRow : m_leftCol;
    const int fixedExtent = isRow ? fixedHeight() : fixedWidth();
    const int client = isRow ? m_clientHeight : m_clientWidth;
    // Over the header the drag steps back one row or column from the first shown, stopping at the
    // first scrollable one.
    if (pos < fixedExtent)
        return std::max(fixed, first - 1);
    const int hit = isRow ? hitRow(pos) : hitCol(pos);
    if (hit >= fixed)
        return hit;
    if (client > 0 && pos >= client) {
        // Finds the last row that fits whole and goes one past it. With a client height of 1000,
        // rows of 240, one fixed and top row 1, rows 1 to 3 fit, so a pointer at 1100 gives row 4;
        // scrolling to it makes the top 2, and the next move gives row 5.
        int last = first, used = fixedExtent;
        for (int i = first; i < count; ++i) {
            used += isRow ? rowHeight(i) : colWidth(i);
            if (used > client)
                break;
            last = i;
        }
        return std::min(count - 1, last + 1);
    }
    // The pointer is in the empty space after the last row or column, so the drag reaches to the
    // end.
    return count - 1;
}

void FlexGridModel::userMouseMove(int buttons, int shift, double x, double y)
{
    m_mouseRow = hitRow(y);
    m_mouseCol = hitCol(x);
    if (m_drag != Drag::None && (buttons & flex::LeftButton)) {
        const int r = dragTarget(y, true), c = dragTarget(x, false);
        switch (m_drag) {
        case Drag::Cells:
            applySelection(m_row, m_col, r, c);
            ensureVisible(r, c);
            break;
        case Drag::Rows:
            // A drag that began on a row header changes rows only; keeping m_colSel keeps the rows
            // selected over their full width however the pointer strays sideways.
            applySelection(m_row, m_col, r, m_colSel);
            ensureVisible(r, -1);
            break;
        case Drag::Cols:
            applySelection(m_row, m_col, m_rowSel, c);
            ensureVisible(-1, c);
            break;
        case Drag::All:
        case Drag::None: break;
        }
    }
    emit mouseMove(buttons, shift, float(x), float(y));
}

void FlexGridModel::userMouseUp(int button, int shift, double x, double y)
{
    m_mouseRow = hitRow(y);
    m_mouseCol = hitCol(x);
    if (button == flex::LeftButton)
        m_drag = Drag::None;
    // The flag is read and cleared before any signal, so it holds back one click only. Press,
    // release, double click, release gives mouseDown, mouseUp, click, dblClick, mouseUp, with no
    // second click.
    const bool afterDbl = m_afterDblClick;
    m_afterDblClick = false;
    emit mouseUp(button, shift, float(x), float(y));
    if (button == flex::LeftButton && !afterDbl)
        emit click();
}

void FlexGridModel::userDblClick(int button, int shift, double x, double y)
{
    if (button != flex::LeftButton) {
        // Only the left button double-clicks; another button's second press is a plain press.
        userMouseDown(button, shift, x, y);
        return;
    }
    m_mouseRow = hitRow(y);
    m_mouseCol = hitCol(x);
    m_afterDblClick = true;
    emit dblClick();
}

// A choice made by key sends the same dblClick as the mouse. The mouse cell is set to the current
// one first, so a handler that asks where the double click fell gets the chosen cell and not the
// pointer's last place.
void FlexGridModel::userChooseByKey()
{
    m_mouseRow = m_row;
    m_mouseCol = m_col;
    emit dblClick();
}

bool FlexGridModel::hasDoubleClickAction() const
{
    // isSignalConnected is a protected member of QObject, so outside code cannot ask this itself
    // and needs this method.
    return isSignalConnected(QMetaMethod::fromSignal(&FlexGridModel::dblClick));
}

} // namespace vorn::grid
