// FlexGrid: the Qt widget that shows a FlexGridModel: fixed cells as grey headers, no editors, input to the model.
#pragma once
#include "platform/grid/FlexGridModel.h"
#include <QAbstractScrollArea>
#include <QColor>
#include <QPalette>
#include <QRect>

namespace vorn::grid {

// The widget owns its model; windows read and write the grid through model() and connect to its events.
// The widget paints the model, reports its visible size to it, and turns keys and mouse actions into the
// model's user* calls: every rule about cells, selection and event order lives in the model.
// Scrolling is by whole rows and columns; fixed rows and columns stay in place.
class FlexGrid : public QAbstractScrollArea
{
    Q_OBJECT
public:
    explicit FlexGrid(QWidget *parent = nullptr);

    FlexGridModel &model() { return *m_model; }
    const FlexGridModel &model() const { return *m_model; }

    // A cell's rectangle in viewport pixels; empty when the cell is scrolled out of the fixed area's reach.
    QRect cellRect(int row, int col) const;
    double twipsPerPixelX() const;
    double twipsPerPixelY() const;

    // An OLE colour (0x00BBGGRR, or a system colour 0x800000nn taken from the palette).
    static QColor colorOf(uint32_t oleColor, const QPalette &palette);

    // The typed edit of a cell: open from the first key typed into a cell (a character or Backspace) while the
    // cell's text differs from what it was then; Enter, another cell or the focus leaving ends it. Esc in an open
    // edit gives the cell its text back before the window's own handlers see the Esc, and the window does not
    // close on it (ui::kOpenEditProperty is true while an edit is open). A key the cell refuses leaves the edit
    // open showing what was typed while the cell keeps the text from before the edit; leaving the cell, or a
    // finished value it refuses when it is left, puts that text back: only what was typed is ever kept.
    bool hasOpenEdit() const;
    // A grid that shows figures only: typing, Delete, cut and paste are refused, copy stays.
    void setReadOnly(bool on);
    bool isReadOnly() const { return m_model->contract().readOnly; }

    // The one editing contract: a window declares what the columns hold (GridContract.h) and the grid handles
    // every key by it. Typing replaces the cell's text and is checked key by key; Enter checks the value and
    // moves down the same column (adding a row where the grid grows); Esc takes an open edit back; Ctrl+A
    // selects every cell; Ctrl+C copies, Ctrl+X cuts, Ctrl+V pastes (each cell checked as typing, rows added
    // where typing would add them), Delete empties the selection; what is refused is said, naming the cell.
    void declare(const GridContract &contract);
    // The contract's block edits, for the keys and the pop-up menu alike: each says why it refused (shown
    // already), empty when it was done. Delete on whole rows that hold more than one text asks before it
    // removes them (deleteRemovesRows); No keeps them. copySelection puts the selection on the clipboard as tabbed text.
    void copySelection();
    QString removeSelection(bool copyFirst);
    QString pasteText(const QString &text);
    // The current cell takes a finished text (the F2 box), checked as Enter checks a typed one.
    QString enterText(const QString &text);

    // Where a pop-up menu opened for the grid shows: under the current cell when the keyboard asked for it (Shift+F10,
    // the Menu key), else at the mouse.
    static QPoint menuPosition();

signals:
    void lostFocus();
    // A typed edit opened (before its first key reaches the model), and one Esc took back (after the window's own
    // handlers saw the Esc): a window that counts unstored edits puts its count back as it was.
    void editOpened();
    void editTakenBack();
    // The contract changed cells (typed, pasted, cut, deleted): the window's totals and unstored marks follow.
    void cellsEdited(int top, int left, int bottom, int right);
    // Enter took the value of a cell (before moving on).
    void cellEntered(int row, int col);
    // The contract refused a key or a paste; the text was shown.
    void refused(const QString &why);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    // The keyboard's menu request (the Menu key, Shift+F10) is the right button pressed on the current cell, so
    // every grid's pop-up menu opens from the keyboard as from the mouse.
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool event(QEvent *event) override;

private:
    void deliverKey(QKeyEvent *event, int code, int shift);
    void menuFromKeyboard(Qt::KeyboardModifiers modifiers);
    bool contractKey(QKeyEvent *event);
    void refuse(const QString &why);
    QString selectionRefusal() const;
    void openEdit();
    void endEdit();
    void markEdit();
    void typeKey(QKeyEvent *event);
    void leaveEdit();
    bool editStands() const;
    QString editText() const;
    QString heldWords() const;
    void scheduleSync();
    void syncFromModel();
    void reportClientSize();
    int xPx(double twips) const;
    int yPx(double twips) const;
    // The column whose right edge (or the row whose bottom edge) is under the pointer in the fixed area,
    // when the grid lets the user resize it; -1 otherwise.
    int resizableColAt(const QPoint &p) const;
    int resizableRowAt(const QPoint &p) const;

    FlexGridModel *m_model;
    bool m_syncPending = false;
    bool m_syncing = false;
    int m_resizingCol = -1, m_resizingRow = -1;
    struct TypedEdit {
        bool open = false;
        int row = -1, col = -1;
        QString before;
        QString typed;        // what was typed, as the cell shows it
        bool refused = false; // typed holds a key the cell refuses: the cell itself still holds before
    } m_edit;
    QString m_appliedFontName;
    double m_appliedFontSize = 0;
};

} // namespace vorn::grid
