// GridContract: the checks of typed and pasted cells, and a paste written as typing would write it.
#include "platform/grid/GridContract.h"
#include "platform/grid/FlexGridModel.h"
#include <cmath>

namespace vorn::grid {

// Heading and label are read only where the grid has fixed rows or columns and the cell lies
// inside it. Otherwise numbers stand in, counted from the first cell that is not fixed: with one
// fixed row and column and no texts, row 5 and column 3 give "column 3, row 5". The row may lie
// beyond the last, since pasteBlock names cells it has yet to add.
QString gridCellName(const FlexGridModel &grid, int row, int col)
{
    QString heading = grid.fixedRows() > 0 && col < grid.cols() ? grid.textMatrix(0, col).trimmed() : QString();
    if (heading.isEmpty())
        heading = QStringLiteral("column %1").arg(col + 1 - grid.fixedCols());
    QString label = grid.fixedCols() > 0 && row < grid.rows() && col > 0 ? grid.textMatrix(row, 0).trimmed()
                                                                         : QString();
    // A first column that only counts the rows names them as a grid without labels does.
    const QString counted = QString::number(row + 1 - grid.fixedRows());
    if (label.isEmpty() || label == counted)
        label = QStringLiteral("row ") + counted;
    return heading + QStringLiteral(", ") + label;
}

namespace {

// Fifteen significant digits keep a large bound readable: 1500000 is not turned into 1.5e+06, as
// the default six would do.
QString shown(double v)
{
    return QString::number(v, 'g', 15);
}

QString rangeText(const ColumnRule &r)
{
    const bool low = std::isfinite(r.min), high = std::isfinite(r.max);
    if (low && high)
        return QStringLiteral("from %1 to %2").arg(shown(r.min), shown(r.max));
    if (low)
        return QStringLiteral("of at least %1").arg(shown(r.min));
    return QStringLiteral("of at most %1").arg(shown(r.max));
}

} // namespace

// The text passes the rule's word, its characters, the parse and the bounds in that order. Empty
// text is taken, finished or not; required cells are pasteBlock's concern.
QString valueRefusal(const ColumnRule &r, const QString &what, const QString &text, bool complete)
{
    const QString t = text.trimmed();
    auto own = [](const QString &words, const QString &ours) {
        return words.isEmpty() ? ours : words + QLatin1Char('\n') + ours;
    };
    // The word is tried first because the character test would stop its letters. While typed, a
    // beginning of it is enough; finished, it must be whole.
    if (!r.word.isEmpty() && !t.isEmpty()
        && (complete ? t.compare(r.word, Qt::CaseInsensitive) == 0 : r.word.startsWith(t, Qt::CaseInsensitive)))
        return {};
    const QString kind = r.kind == CellKind::Whole ? QStringLiteral("a whole number") : QStringLiteral("a number");
    const bool minus = r.min < 0;
    // Place decides for signs and points: in a number from -5 to 5, "-1.5" passes, "1-5" stops at
    // the minus and "1.5.2" at the second point.
    for (int i = 0; i < t.size(); ++i) {
        const QChar ch = t.at(i);
        const bool point = ch == QLatin1Char('.');
        const bool ok = ch.isDigit() || (point && r.kind == CellKind::Number && t.indexOf(ch) == i)
                        || (ch == QLatin1Char('-') && minus && i == 0);
        if (ok)
            continue;
        // A comma is a decimal sign on many desktops: say how the decimal is typed rather than only refuse it.
        const QString how = ch == QLatin1Char(',') && r.kind == CellKind::Number
                                ? QStringLiteral(" The decimal is typed with a point: \"%1\".")
                                      .arg(QString(t).replace(QLatin1Char(','), QLatin1Char('.')))
                            : ch == QLatin1Char(',') || point ? QStringLiteral(" It takes digits only.")
                                                              : QString();
        // A second point, or a point where the rule has words for any point (a whole number).
        const bool pointWords = point && (r.kind == CellKind::Number || !r.saysPoint.isEmpty());
        return own(
            pointWords ? r.saysPoint : r.saysCharacter,
            QStringLiteral("Invalid Data. %1 takes %2: \"%3\" cannot be typed into it.").arg(what, kind, QString(ch))
                + how);
    }
    // A lone "-" or "." gets past the characters but is no number yet: it may stand while typed,
    // not when finished.
    bool parsed = false;
    const double v = t.toDouble(&parsed);
    if (!parsed) {
        if (complete && !t.isEmpty())
            return own(r.saysCharacter,
                       QStringLiteral("Invalid Data. %1 takes %2: \"%3\" is not one.").arg(what, kind, t));
        return {};
    }
    // While a value is typed, more digits only take it further from 0: a bound on that side refuses it now.
    const bool range = std::isfinite(r.min) || std::isfinite(r.max);
    // With a range from 10 to 120, a typed "1" may still become "15", while "130" is refused at
    // once. Below 0 the sides change: a minimum of -50 refuses "-60" at once, and a maximum of -10
    // lets "-1" wait for "-15".
    const bool beyond = v > r.max && (complete || v >= 0);
    const bool below = v < r.min && (complete || v < 0);
    if (range && (beyond || below))
        return own(r.saysRange, QStringLiteral("%1 takes %2 %3: %4 is outside.").arg(what, kind, rangeText(r), t));
    return {};
}

// The contract's readOnly closes the whole grid, whatever its column rules say. With 6 columns and
// derivedCols 2, columns 4 and 5 are closed. Derived rows count back from the grid's present end,
// so a row that a paste has yet to add is not taken for one.
bool cellReadOnly(const FlexGridModel &grid, int row, int col)
{
    const GridContract &c = grid.contract();
    return c.readOnly || c.rule(col).readOnly || col >= grid.cols() - c.derivedCols
           || (row < grid.rows() && row >= grid.rows() - c.derivedRows) || (c.keeps && c.keeps(row, col));
}

namespace {

QString kindRefusal(const FlexGridModel &grid, int row, int col, const QString &text, bool complete, bool windowCheck);

} // namespace

QString cellRefusal(const FlexGridModel &grid, int row, int col, const QString &text, bool complete)
{
    return kindRefusal(grid, row, col, text, complete, true);
}

namespace {

// Tests the cell first, then the value, and returns the first refusal. pasteBlock passes
// windowCheck false to hold the window's check back until its block is written; cellRefusal passes
// true.
QString kindRefusal(const FlexGridModel &grid, int row, int col, const QString &text, bool complete, bool windowCheck)
{
    const QString cell = gridCellName(grid, row, col);
    const GridContract &contract = grid.contract();
    if (cellReadOnly(grid, row, col)) {
        QString why = QStringLiteral(
                          "The cell %1 is read-only: it can be copied, not typed, cut, pasted over or deleted.")
                          .arg(cell);
        if (grid.hasDoubleClickAction())
            why += QStringLiteral(" Space%1 or a double-click on it %2.")
                       .arg(contract.readOnly ? QStringLiteral(", Return") : QString(),
                            contract.chooses.isEmpty() ? QStringLiteral("chooses it") : contract.chooses);
        return why;
    }
    if (contract.closed)
        if (const QString why = contract.closed(); !why.isEmpty())
            return why;
    const ColumnRule &r = contract.rule(col);
    if (r.maxLength > 0 && text.trimmed().size() > r.maxLength)
        return QStringLiteral("The cell %1 takes at most %2 %3.")
            .arg(cell)
            .arg(r.maxLength)
            .arg(r.maxLength == 1 ? QStringLiteral("character") : QStringLiteral("characters"));
    // A typed "m" passes if one of the words begins with it; a finished text must equal a word, in
    // any case. Empty text passes at the first word.
    if (!r.choices.isEmpty()) {
        const QString t = text.trimmed();
        for (const QString &word : r.choices)
            if (t.isEmpty()
                || (complete ? word.compare(t, Qt::CaseInsensitive) == 0 : word.startsWith(t, Qt::CaseInsensitive)))
                return {};
        const QString words = r.choices.size() == 1 ? r.choices.first()
                                                    : r.choices.mid(0, r.choices.size() - 1).join(QStringLiteral(", "))
                                                          + QStringLiteral(" or ") + r.choices.last();
        return QStringLiteral("The cell %1 takes %2: type its first letter.").arg(cell, words);
    }
    if (r.kind == CellKind::Text) {
        // tabbedRows can hand over a quoted cell with a tab or line end inside. The untrimmed text
        // is tested, so one at its edge is refused too.
        for (const QChar ch : text)
            if (ch.unicode() < 32 || ch.unicode() == 127)
                return QStringLiteral("The cell %1 takes text without tabs or line ends.").arg(cell);
        return complete && windowCheck && contract.check ? contract.check(row, col, text.trimmed()) : QString();
    }
    const QString t = text.trimmed();
    // (asked also before a paste is written: such a check reads the value alone)
    if (complete && contract.check && contract.checkFirst && !t.isEmpty())
        if (const QString own = contract.check(row, col, t); !own.isEmpty())
            return own;
    if (const QString why = valueRefusal(r, QStringLiteral("The cell ") + cell, t, complete); !why.isEmpty())
        return why;
    if (!r.word.isEmpty() && t.compare(r.word, Qt::CaseInsensitive) == 0)
        return {};
    if (complete && windowCheck && contract.check && !t.isEmpty())
        return contract.check(row, col, t);
    return {};
}

} // namespace

// Walks the text once, gathering characters into cell, cells into row and rows into the result.
// any tells, when the text ends, whether a last line without a line end still has to be stored.
std::vector<QStringList> tabbedRows(const QString &text)
{
    std::vector<QStringList> rows;
    QStringList row;
    QString cell;
    bool quoted = false, any = false;
    // A tab that ends a line ends its last cell (text copied cell by cell, each with its tab): no empty cell
    // follows it to be written over the cell beyond the block.
    bool afterTab = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        if (quoted) {
            // A doubled quote inside quotation marks stands for one, and the second is skipped so
            // that it does not close the cell. A quote left open takes the rest of the text into
            // its cell.
            if (ch == QLatin1Char('"') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"')) {
                cell += ch;
                ++i;
            } else if (ch == QLatin1Char('"')) {
                quoted = false;
            } else {
                cell += ch;
            }
            afterTab = false;
            continue;
        }
        const bool tab = ch == QLatin1Char('\t');
        // A quote opens a quoted cell only at the cell's start; the one in 5" stays as text.
        if (ch == QLatin1Char('"') && cell.isEmpty()) {
            quoted = any = true;
        } else if (tab) {
            row << cell;
            cell.clear();
            any = true;
        } else if (ch == QLatin1Char('\r') || ch == QLatin1Char('\n')) {
            // A carriage return and line feed count as one line end; otherwise each line would be
            // followed by an empty row.
            if (ch == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            // "1", tab, line end gives one cell. An empty line gives a row of one empty cell, so
            // the rows below it keep their place.
            if (!afterTab || !cell.isEmpty() || row.isEmpty())
                row << cell;
            rows.push_back(row);
            row.clear();
            cell.clear();
            any = false;
        } else {
            cell += ch;
            any = true;
        }
        afterTab = tab;
    }
    if (any || !cell.isEmpty()) {
        if (!afterTab || !cell.isEmpty() || row.isEmpty())
            row << cell;
        rows.push_back(row);
    }
    return rows;
}

// Size, single cells and required cells are checked before anything is written, so those refusals
// need no undoing. kindRefusal judges by grid.contract(), the rest by the contract passed in, so
// both must be the same declaration.
QString pasteBlock(FlexGridModel &grid, const GridContract &contract, std::vector<QStringList> rows)
{
    // A table copied with its heading row: the headings are the grid's own, only the rows below are pasted.
    if (rows.size() > 1 && grid.fixedRows() > 0) {
        // Headings are compared from the column where the paste starts; one cell that differs or
        // lies beyond the grid makes the row data. A single row is data even where it repeats
        // them.
        const int c0 = std::max(grid.col(), grid.fixedCols());
        bool headings = !rows.front().isEmpty();
        for (int j = 0; headings && j < rows.front().size(); ++j)
            headings = c0 + j < grid.cols()
                       && rows.front()[j].trimmed().compare(grid.textMatrix(0, c0 + j).trimmed(), Qt::CaseInsensitive)
                              == 0;
        if (headings)
            rows.erase(rows.begin());
    }
    if (rows.empty())
        return QStringLiteral("The clipboard holds nothing to paste.");
    const int r0 = std::max(grid.row(), grid.fixedRows()), c0 = std::max(grid.col(), grid.fixedCols());
    int width = 0;
    for (const QStringList &row : rows)
        width = std::max(width, int(row.size()));
    // From row 3 and column 2, two rows of at most three cells end at row 4 and column 4. Shorter
    // rows leave the cells past their end as they are.
    const int lastRow = r0 + int(rows.size()) - 1, lastCol = c0 + width - 1;
    if (lastCol >= grid.cols())
        return QStringLiteral("The paste is %1 columns wide; from %2 the grid has %3.")
            .arg(width)
            .arg(gridCellName(grid, r0, c0))
            .arg(grid.cols() - c0);
    if (lastRow >= grid.rows() && !contract.grows)
        return QStringLiteral("The paste has %1 rows; from %2 the grid has %3.")
            .arg(rows.size())
            .arg(gridCellName(grid, r0, c0))
            .arg(grid.rows() - r0);
    for (size_t i = 0; i < rows.size(); ++i)
        for (int j = 0; j < rows[i].size(); ++j) {
            const QString refusal = kindRefusal(grid, r0 + int(i), c0 + j, rows[i][j], true, false);
            if (!refusal.isEmpty())
                return refusal;
        }
    // A row pasted with something in it names what its required cells hold (an id).
    for (size_t i = 0; i < rows.size(); ++i) {
        bool any = false;
        for (const QString &t : rows[i])
            any = any || !t.trimmed().isEmpty();
        if (!any)
            continue;
        // Judges the cell as the paste would leave it. With a paste from column 3 and column 1
        // required, j is -2, so the cell's present text counts; in a row yet to be added it is
        // empty and the paste is refused. Only columns named in the contract are looked at, not
        // its other rule.
        for (const auto &[c, rule] : contract.columns) {
            if (!rule.required)
                continue;
            const int r = r0 + int(i), j = c - c0;
            const QString after = j >= 0 && j < rows[i].size() ? rows[i][j]
                                  : r < grid.rows()            ? grid.textMatrix(r, c)
                                                               : QString();
            if (after.trimmed().isEmpty())
                return QStringLiteral("The cell %1 must be filled: the row pasted there holds data.")
                    .arg(gridCellName(grid, r, c));
        }
    }
    // Written, then checked by the window's own rule with the whole block in place (an age against the one above
    // it); a refusal puts everything back.
    const int rowsBefore = grid.rows();
    // The old texts lie in one flat list, row by row, with an empty entry for each cell of a row
    // not there yet.
    std::vector<QString> before;
    for (size_t i = 0; i < rows.size(); ++i)
        for (int j = 0; j < rows[i].size(); ++j)
            before.push_back(r0 + int(i) < rowsBefore ? grid.textMatrix(r0 + int(i), c0 + j) : QString());
    if (lastRow >= grid.rows())
        grid.setRows(lastRow + 1);
    for (size_t i = 0; i < rows.size(); ++i)
        for (int j = 0; j < rows[i].size(); ++j)
            grid.setTextMatrix(r0 + int(i), c0 + j, rows[i][j].trimmed());
    if (contract.check)
        for (size_t i = 0; i < rows.size(); ++i)
            for (int j = 0; j < rows[i].size(); ++j) {
                const QString t = rows[i][j].trimmed();
                const QString why = t.isEmpty() ? QString() : contract.check(r0 + int(i), c0 + j, t);
                if (why.isEmpty())
                    continue;
                // k counts every pasted cell, put back or not, to stay in step with before.
                // Setting the row count back then drops the added rows.
                size_t k = 0;
                for (size_t ii = 0; ii < rows.size(); ++ii)
                    for (int jj = 0; jj < rows[ii].size(); ++jj, ++k)
                        if (r0 + int(ii) < rowsBefore)
                            grid.setTextMatrix(r0 + int(ii), c0 + jj, before[k]);
                grid.setRows(rowsBefore);
                return why;
            }
    grid.setRow(r0);
    grid.setCol(c0);
    grid.setRowSel(lastRow);
    // Rows without cells make width 0; max then keeps the selection's end at c0 instead of the
    // column before it.
    grid.setColSel(std::max(c0, c0 + width - 1));
    return {};
}

} // namespace vorn::grid
