// FlexGridModel: a widget-free grid with the flexible-grid control's cells, selection, geometry and events.
#pragma once
#include "platform/grid/GridContract.h"
#include "platform/ui/KeyCodes.h"
#include <QObject>
#include <QString>
#include <algorithm>
#include <cstdint>
#include <vector>

namespace vorn::grid {

// The control's published codes.
namespace flex {
// ColAlignment / CellAlignment.
enum Alignment : int {
    AlignLeftTop = 0,
    AlignLeftCenter = 1,
    AlignLeftBottom = 2,
    AlignCenterTop = 3,
    AlignCenterCenter = 4,
    AlignCenterBottom = 5,
    AlignRightTop = 6,
    AlignRightCenter = 7,
    AlignRightBottom = 8,
    AlignGeneral = 9 // text left, numbers right, both vertically centred
};
// FillStyle: whether the Cell* properties and Text act on the current cell or on the whole selection.
enum FillStyle : int { FillSingle = 0, FillRepeat = 1 };
// AllowUserResizing.
enum UserResizing : int { ResizeNone = 0, ResizeColumns = 1, ResizeRows = 2, ResizeBoth = 3 };

// Colours are OLE colours: 0x00BBGGRR, or 0x800000nn for system colour nn. CellBackColor and CellForeColor 0
// mean "the grid's own colour" (as in the control, where 0 resets a cell rather than making it black).
constexpr uint32_t DefaultColor = 0;
constexpr uint32_t SysButtonFace = 0x8000000F;

// Mouse buttons and shift states of the mouse and key events.
constexpr int LeftButton = 1, RightButton = 2, MiddleButton = 4;
using ui::AltMask;
using ui::CtrlMask;
using ui::ShiftMask;

// Key codes (KeyDown / KeyUp) and character codes (KeyPress): the shared ones.
namespace key = ui::key;

// Error numbers raised as vb::VbError.
constexpr int ErrInvalidPropertyValue = 380; // "Invalid property value"
constexpr int ErrSubscript = 381;            // "Subscript out of range" (cell, column or row index)
constexpr int ErrInvalidRow = 30009;         // "Invalid Row value"
constexpr int ErrInvalidCol = 30010;         // "Invalid Col value"
constexpr int ErrLastRow = 30015;            // "Cannot remove last non-fixed row"
} // namespace flex

// The grid's data and behaviour without any widget; FlexGrid shows it, tests drive it directly.
//
// Coordinates count the fixed rows and columns: (0, 0) is the top-left cell, fixed or not; fixed cells are
// ordinary addressable cells. Sizes and positions are in twips (1440 per logical inch).
//
// Events are Qt signals, fired in the control's order whether the user or the program moves the cell:
//   the current cell moves (setRow, setCol, a click, an arrow key):
//        leaveCell (Row/Col still the old cell), enterCell (the new cell), rowColChange, then selChange;
//        setting Row or Col collapses the selection to the new cell, so selChange follows whenever the
//        selected range was larger or elsewhere;
//   only the selection changes (setRowSel, setColSel, Shift+arrow, a drag): selChange;
//   TopRow or LeftCol changes (code, scroll bars, scrolling a cell into view): scroll;
//   key pressed: keyDown(keyCode&, shift), then the grid's own navigation unless a handler set keyCode to 0;
//        a character: keyPress(keyAscii&), which a handler may change or set to 0; release: keyUp;
//        the grid itself never edits a cell and does not move on Enter (its windows do that on KeyPress 13);
//   left button: MouseRow/MouseCol updated, the cell and selection change (events above), mouseDown,
//        dragging extends the selection (selChange) with mouseMove, release: mouseUp, then click;
//        a right or middle press moves nothing and fires mouseDown only;
//   double click: mouseDown, mouseUp, click, dblClick, mouseUp (no second click).
// Writing texts, sizes or colours fires no event. A change of Rows, Cols or RemoveItem that leaves the current
// cell or selection outside the grid pulls it back silently.
class FlexGridModel : public QObject
{
    Q_OBJECT
public:
    explicit FlexGridModel(QObject *parent = nullptr);

    // ---- size (Rows/Cols keep the surviving cells and blank the new ones)
    int rows() const { return m_rows; }
    void setRows(int n);
    int cols() const { return m_cols; }
    void setCols(int n);
    int fixedRows() const { return m_fixedRows; }
    void setFixedRows(int n); // 0..Rows
    int fixedCols() const { return m_fixedCols; }
    void setFixedCols(int n); // 0..Cols

    // ---- cells
    QString textMatrix(int row, int col) const;
    void setTextMatrix(int row, int col, const QString &text);
    QString text() const;              // the current cell
    void setText(const QString &text); // current cell, or the selection under FillRepeat
    void clear();                      // every text and cell format; size, widths and alignments stay
    // AddItem: a new row at index (-1: after the last), its cells from the tab-separated item, from column 0.
    void addItem(const QString &item, int index = -1);
    // RemoveItem: refuses (30015) to remove the last non-fixed row.
    void removeItem(int index);
    // Clip: the selection's texts, cells separated by TAB, rows by CR. Setting it fills the selection from the
    // top-left selected cell; what lies outside the selection is dropped, selected cells not reached keep
    // their text.
    QString clip() const;
    void setClip(const QString &clip);

    // ---- current cell and selection; the selection runs from (Row, Col), the anchor, to (RowSel, ColSel)
    int row() const { return m_row; }
    void setRow(int row);
    int col() const { return m_col; }
    void setCol(int col);
    int rowSel() const { return m_rowSel; }
    void setRowSel(int row);
    int colSel() const { return m_colSel; }
    void setColSel(int col);
    int selTop() const { return std::min(m_row, m_rowSel); }
    int selBottom() const { return std::max(m_row, m_rowSel); }
    int selLeft() const { return std::min(m_col, m_colSel); }
    int selRight() const { return std::max(m_col, m_colSel); }
    bool isSelected(int row, int col) const;

    // ---- formats
    int colAlignment(int col) const;
    void setColAlignment(int col, int code); // col -1: every column
    void setCellAlignment(int code);
    void setCellBackColor(uint32_t oleColor);
    void setCellForeColor(uint32_t oleColor);
    void setCellFontBold(bool bold);
    void setFillStyle(int style);
    // What a cell shows, for drawing: alignment code, colours (0 = the grid's), bold.
    int alignmentAt(int row, int col) const;
    uint32_t backColorAt(int row, int col) const;
    uint32_t foreColorAt(int row, int col) const;
    bool boldAt(int row, int col) const;

    QString fontName() const { return m_fontName; }
    void setFontName(const QString &name);
    double fontSize() const { return m_fontSize; }
    void setFontSize(double points);
    int allowUserResizing() const { return m_allowUserResizing; }
    void setAllowUserResizing(int mode);
    // What the columns hold, as the window declared it (GridContract.h); the view handles the keys by it.
    bool hasContract() const { return m_hasContract; }
    const GridContract &contract() const { return m_contract; }
    void setContract(const GridContract &contract)
    {
        m_contract = contract;
        m_hasContract = true;
    }
    // WordWrap: a text wider than its cell goes on over more lines, broken between words (the rows are as high
    // as their owner makes them).
    bool wordWrap() const { return m_wordWrap; }
    void setWordWrap(bool on);

    // Redraw False holds back repainting (changed() is not emitted) until it is set True again.
    bool redraw() const { return m_redraw; }
    void setRedraw(bool on);
    void refresh(); // repaint now, whatever Redraw says

    // ---- geometry, in twips
    int colWidth(int col) const;          // -1 never comes back: an unset column has the default
    void setColWidth(int col, int twips); // twips -1: back to the default; col -1: every column
    int rowHeight(int row) const;
    void setRowHeight(int row, int twips);
    int defaultColWidth() const { return m_defColWidth; }
    void setDefaultRowHeight(int twips);    // the view sets it from the font
    int topRow() const { return m_topRow; } // first non-fixed row shown
    void setTopRow(int row);                // clamped to the scrollable range
    int leftCol() const { return m_leftCol; }
    void setLeftCol(int col);
    // The visible area (the view reports its size); 0 means unknown: then every row from TopRow on and every
    // column from LeftCol on counts as visible.
    void setClientSize(int widthTwips, int heightTwips);
    int maxTopRow() const;
    int maxLeftCol() const;
    int pageRows() const; // whole non-fixed rows shown from TopRow (at least 1)
    // Distance of a row's top / a column's left edge from the grid's top-left corner as scrolled.
    int rowPos(int row) const;
    int colPos(int col) const;
    bool rowIsVisible(int row) const; // entirely inside the visible area
    bool colIsVisible(int col) const;
    // The current cell's place and size. Reading CellLeft or CellTop scrolls the cell into view first, so a
    // window can lay an editor over it.
    int cellLeft();
    int cellTop();
    int cellHeight() const;
    void ensureVisible(int row, int col); // scroll so that a non-fixed cell is shown
    // The row / column under a point of the grid (twips), -1 over the empty area beyond the cells.
    int hitRow(double y) const;
    int hitCol(double x) const;
    int mouseRow() const { return m_mouseRow; } // under the mouse at the last mouse event
    int mouseCol() const { return m_mouseCol; }

    // ---- what the user did (called by FlexGrid, or by a test in its place)
    void userKeyDown(int keyCode, int shift);
    int userKeyPress(int keyAscii); // returns the key as the handlers left it (0: cancelled)
    void userKeyUp(int keyCode, int shift);
    void userMouseDown(int button, int shift, double x, double y);
    void userMouseMove(int buttons, int shift, double x, double y);
    void userMouseUp(int button, int shift, double x, double y);
    void userDblClick(int button, int shift, double x, double y);
    // The key that stands for a double-click (Space, or Return in a grid that takes no typing): the double-click's
    // event on the current cell, which the window's handler finds under MouseRow/MouseCol as after a click.
    void userChooseByKey();
    // Whether the window acts on a double-click: then the keys above do the same.
    bool hasDoubleClickAction() const;
    void userScroll(int topRow, int leftCol); // scroll bars; out-of-range values are clamped

signals:
    // Mouse positions are twips from the grid's top-left corner; mouseMove's button is the set of buttons
    // held. Key handlers get the code by reference: setting it changes or (0) cancels the key.
    void leaveCell();
    void enterCell();
    void rowColChange();
    void selChange();
    void keyDown(int &keyCode, int shift);
    void keyPress(int &keyAscii);
    void keyUp(int &keyCode, int shift);
    void mouseDown(int button, int shift, float x, float y);
    void mouseMove(int button, int shift, float x, float y);
    void mouseUp(int button, int shift, float x, float y);
    void click();
    void dblClick();
    void scroll();
    // Something shown changed (texts, formats, size, scrolling, selection); the view repaints.
    void changed();

private:
    struct Cell {
        QString text;
        uint32_t back = flex::DefaultColor;
        uint32_t fore = flex::DefaultColor;
        int8_t align = -1;
        bool bold = false;
    };
    enum class Drag { None, Cells, Rows, Cols, All };

    Cell &cell(int r, int c) { return m_cells[size_t(r) * size_t(m_cols) + size_t(c)]; }
    const Cell &cell(int r, int c) const { return m_cells[size_t(r) * size_t(m_cols) + size_t(c)]; }
    void checkCell(int r, int c) const;
    void checkRowIndex(int r) const;
    void checkColIndex(int c) const;
    // Every cell the Cell* properties and Text act on: the current cell, or the selection under FillRepeat.
    template <typename F> void forTargetCells(F f);
    // Moves the current cell and the selection end, firing the cell and selection events.
    void applySelection(int row, int col, int rowSel, int colSel);
    void clampAfterResize();
    void setTopLeft(int top, int left, bool fireScroll);
    int fixedHeight() const;
    int fixedWidth() const;
    int dragTarget(double pos, bool isRow) const;
    void navigate(int keyCode, int shift);
    void emitChanged();

    int m_rows = 2, m_cols = 2, m_fixedRows = 1, m_fixedCols = 1;
    std::vector<Cell> m_cells;
    std::vector<int> m_colWidths, m_rowHeights; // -1: default
    std::vector<int8_t> m_colAlign;
    int m_row = 1, m_col = 1, m_rowSel = 1, m_colSel = 1;
    int m_topRow = 1, m_leftCol = 1;
    int m_defColWidth = 960, m_defRowHeight = 240;
    int m_clientWidth = 0, m_clientHeight = 0;
    int m_fillStyle = flex::FillSingle;
    int m_allowUserResizing = flex::ResizeNone;
    bool m_wordWrap = false;
    QString m_fontName = QStringLiteral("MS Sans Serif");
    double m_fontSize = 8.25;
    bool m_redraw = true, m_dirty = false;
    int m_mouseRow = -1, m_mouseCol = -1;
    Drag m_drag = Drag::None;
    bool m_afterDblClick = false;
    GridContract m_contract;
    bool m_hasContract = false;
};

} // namespace vorn::grid
