// GridContract: what a grid's columns hold, declared once by its window; the grid layer alone turns keys, paste,
// cut and Delete into cell changes by it, and says why when it refuses one.
#pragma once
#include <QString>
#include <QStringList>
#include <functional>
#include <limits>
#include <map>
#include <vector>

namespace vorn::grid {

class FlexGridModel;

enum class CellKind {
    Text,   // any printable text
    Number, // digits and one "."; a "-" first where the range goes below 0
    Whole,  // digits only; a "-" first where the range goes below 0
};

struct ColumnRule {
    CellKind kind = CellKind::Number;
    double min = -std::numeric_limits<double>::infinity();
    double max = std::numeric_limits<double>::infinity();
    bool readOnly = false;
    QString word;          // a word the cell takes besides its kind (an open interval's "w"), in any case
    int maxLength = 0;     // the longest text the cell takes (0: any)
    bool required = false; // a pasted row that holds anything holds this cell too (an id)
    // The only words the cell takes (a model region): a letter typed chooses the first word it begins.
    QStringList choices;
    // The window's own words for a refusal, shown first where it has them: a second point, any other character
    // its kind refuses, a finished value out of range.
    QString saysPoint, saysCharacter, saysRange;
};

// A grid's declaration. An undeclared grid is read-only: a window that lets a person type says what is typed.
struct GridContract {
    bool readOnly = true; // figures: copied, never typed, cut, pasted over or deleted
    bool grows = false;   // Enter on the last row and a paste beyond it add rows
    ColumnRule other;     // the columns not named in columns
    std::map<int, ColumnRule> columns;
    // Options a window may need.
    bool deleteRemovesRows = false; // Delete on whole rows removes them (else it empties their cells)
    bool windowDeletes = false;     // Delete goes to the window's keyDown (it asks, or removes its own way)
    // Columns and rows at the end that the window derives (totals): read-only however many the grid has.
    int derivedCols = 0, derivedRows = 0;
    // Cells the window keeps as they are beyond those (a row of built-in sets): read-only where it says yes.
    std::function<bool(int row, int col)> keeps;
    // A check of the window's own on a finished value (Enter, a paste): why it refuses it, empty when it takes it.
    std::function<QString(int row, int col, const QString &text)> check;
    // The check speaks first on a finished value (a paste, Enter): its message, which names the cell in the
    // window's own words, is given in place of the grid's for a value of the wrong kind. Such a check reads the
    // value alone, not its neighbours.
    bool checkFirst = false;
    // Where the grid's figures belong beyond the cell's own headings (the unit and the table), for a comment
    // stored against a cell; the window's title when not given.
    std::function<QString()> place;
    // Why the grid takes no typing or paste yet (a step the window needs first); empty when it does.
    std::function<QString()> closed;
    // What the window's double-click (and Space, and Return in a grid of figures) does, for a refusal that says
    // how a cell is chosen ("selects or deselects the district"); "chooses it" when not given.
    QString chooses;

    const ColumnRule &rule(int col) const
    {
        const auto it = columns.find(col);
        return it == columns.end() ? other : it->second;
    }

    // The declarations windows make.
    static GridContract figures() { return {}; }
    static GridContract editable(ColumnRule other, bool grows = false)
    {
        GridContract c;
        c.readOnly = false;
        c.other = other;
        c.grows = grows;
        return c;
    }
    GridContract &column(int col, ColumnRule r)
    {
        columns[col] = r;
        return *this;
    }
};

inline ColumnRule numberIn(double min, double max)
{
    ColumnRule r;
    r.min = min;
    r.max = max;
    return r;
}
inline ColumnRule wholeIn(double min, double max)
{
    ColumnRule r = numberIn(min, max);
    r.kind = CellKind::Whole;
    return r;
}
inline ColumnRule textCells(int maxLength = 0)
{
    ColumnRule r;
    r.kind = CellKind::Text;
    r.maxLength = maxLength;
    return r;
}
inline ColumnRule oneOf(QStringList words)
{
    ColumnRule r = textCells();
    r.choices = std::move(words);
    return r;
}
inline ColumnRule readOnlyCells()
{
    ColumnRule r = textCells();
    r.readOnly = true;
    return r;
}

// The name a message gives a cell: its column's heading (row 0) and its row's (column 0), as "Male, 5-9";
// "column N" and "row N" where the grid has no heading there.
QString gridCellName(const FlexGridModel &grid, int row, int col);

// Whether a cell takes no typing, cut, paste or Delete: the grid's figures, a read-only column, a derived cell.
bool cellReadOnly(const FlexGridModel &grid, int row, int col);

// Why a value of the rule refuses text, in a sentence beginning with what ("The cell Male, 5-9", "The box
// IMR"); empty when it takes it. A text being typed (complete false) is checked as the start of a value: its
// characters and the bound on the side more digits lead to; a finished one whole. The rule's own words come
// first, on a line of their own. Grid cells and number boxes both ask it.
QString valueRefusal(const ColumnRule &rule, const QString &what, const QString &text, bool complete);

// Why the cell refuses text, naming the cell; empty when it takes it. A text being typed (complete false) is
// checked as the start of a value: its characters and its upper bound; a finished one (Enter, a paste) whole.
QString cellRefusal(const FlexGridModel &grid, int row, int col, const QString &text, bool complete);

// Tab-separated rows as the clipboard holds them (a quoted cell may hold a tab or a line end).
std::vector<QStringList> tabbedRows(const QString &text);

// Writes a block from the current cell on, as typing would: every cell is checked first and the first refused
// one is returned (nothing changes then); rows beyond the last are added when the grid grows, refused
// otherwise. A first row that repeats the grid's headings is left out. Empty when the block was written; the
// current cell and selection then cover it.
QString pasteBlock(FlexGridModel &grid, const GridContract &contract, std::vector<QStringList> rows);

} // namespace vorn::grid
