// GridView: the grid helpers that work on the grid's window: column widths fitted to a view and the floating F2 editor.
#pragma once
#include <QObject>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

class QLineEdit;
class QWidget;

namespace vorn::grid {
class FlexGrid;
class FlexGridModel;
}

namespace vorn {

// Sizes every column to its header (row 0) and its longest text at FontSize 10 (twips; see the formula in the
// implementation). With fit and a view, the view is made as wide as its columns plus 300 twips unless that is
// wider than the widget that holds it.
void FnAutoColWidth(grid::FlexGridModel &grid, bool fit, QWidget *view = nullptr);

// F2: lays the window's text box over the current cell (grid's position plus the cell's plus the offsets, in
// twips; the offsets are the Top and Left of a frame holding the grid, else 0), gives it the cell's text and the
// grid's font, shows it with the caret at the end and focuses it.
void FnPlaceEditBox(grid::FlexGrid &grid, QLineEdit &box, int32_t topOffset, int32_t leftOffset);

// The text box's KeyPress. Enter: the box is hidden, the cell emptied and the box's text typed into the grid
// through its own KeyPress handling (so the grid's typing rules apply), then the box is emptied; the cell does
// not move. Escape: the box is emptied and hidden, the cell keeps its text. True when the key was one of the two
// (the caller then drops it).
bool FnEditBoxKey(grid::FlexGrid &grid, QLineEdit &box, int keyAscii);

// The floating F2 editor of a window's grids: one text box on the window (named "txtGrid"), laid over the current
// cell of the grid it is opened on.
//
//   auto *editor = new GridEditor(this);
//   editor->attach(*grid);                 // F2 on the grid opens the editor
//   GridEditor::Rules values;
//   values.canOpen = [this] { ... };       // only where the window allows it (its value cells)
//   editor->attach(*sheet, values);
//   editor->setGuard([](const std::function<void()> &f) { ui::guardHandler(f, ui::plainError()); });
//
// In the box, Enter commits as FnEditBoxKey does: the box goes, the cell is emptied and the box's text is typed
// into the grid one character at a time through the grid's typing rule, so what the window refuses when typed
// into the cell it refuses here too; the cell does not move. The typing rule is the window's handler of
// FlexGridModel::keyPress, or the attach's typing hook when the rule lives elsewhere. Escape drops the box and the
// cell keeps the text it had. The box losing the focus hides it, unless the grid was attached with keepOnFocusOut
// (the window then takes the box's text itself, e.g. when the cell is left). A window whose F2 does more than open
// the editor calls open() from its own key handler instead of attach().
class GridEditor : public QObject
{
public:
    // Runs Enter's and Escape's work, e.g. under the window's error guard; a plain call when none is set.
    using Guard = std::function<void(const std::function<void()> &)>;

    struct Rules {
        // F2 opens the editor only when this says yes (always when empty); F2 is used up when it opens it.
        std::function<bool()> canOpen;
        // Each character Enter types, in place of the grid's own KeyPress (the rule changes or drops it, 0 = drop).
        std::function<void(int &keyAscii)> typing;
        // Enter's work in place of typing the box's text: it takes the text and says whether the box goes (it is then
        // emptied and the grid focused) or stays open, e.g. after refusing the text.
        std::function<bool(const QString &text)> enter;
        bool keepOnFocusOut = false;
    };

    explicit GridEditor(QWidget *window);
    void attach(grid::FlexGrid &grid);
    void attach(grid::FlexGrid &grid, Rules rules);
    // Lays the box over grid's current cell with the cell's text, caret at the end, and focuses it.
    void open(grid::FlexGrid &grid);
    void setGuard(Guard guard) { m_guard = std::move(guard); }

    QLineEdit *box() const { return m_box; }
    // The grid the editor was last opened on (null before the first F2 or once that grid is gone).
    grid::FlexGrid *grid() const;
    bool isOpen() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void commit(int keyAscii);
    const Rules *rulesOf(const grid::FlexGrid *grid) const;

    QWidget *m_window;
    QLineEdit *m_box;
    QPointer<grid::FlexGrid> m_grid;
    std::vector<std::pair<QPointer<grid::FlexGrid>, Rules>> m_rules;
    Guard m_guard;
};

} // namespace vorn
