// FlexGrid: paints a FlexGridModel and hands the user's keys and mouse actions to it.
#include "platform/grid/FlexGrid.h"
#include "platform/grid/FlexGridGuard.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/KeyCodes.h"
#include "platform/ui/MsgBoxCodes.h"
#include "platform/ui/PageMnemonics.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/TabOrder.h"
#include "platform/value/VbError.h"
#include "platform/value/Runtime.h"
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <cmath>
#include <vector>

namespace vorn::grid {

using detail::guarded;

namespace {

// Pointer distance (pixels) from a grid line within which the fixed area offers resizing.
constexpr int ResizeGrip = 3;

// Shows a FlexGridModel in a scroll area and turns keys, mouse and scroll bars into calls on it.
// The model measures in twips, the widget in pixels, and the conversions here stand between them.
// A model change queues one syncFromModel, which sets font and scroll bars and repaints. A key
// goes to contractKey first, which handles editing, clipboard and Enter under the model's
// contract, and to deliverKey if it was not taken. m_edit holds the cell being typed in; cut,
// paste and entry reset it before they report through cellsEdited.
struct Span {
    int index;
    int from; // pixels, inclusive
    int to;   // pixels, exclusive
};

// Alignment codes run in threes, left, centre, right, and within each three top, middle, bottom.
// So code 4 has the remainder 1 and sits in the middle vertically. General alignment looks at the
// text: a number goes right, anything else, blank included, goes left.
Qt::Alignment qtAlignment(int code, const QString &text)
{
    if (code == flex::AlignGeneral) {
        double ignored = 0;
        const bool number = !text.trimmed().isEmpty() && vb::parseNumber(text, ignored);
        return (number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
    }
    Qt::Alignment h = code <= flex::AlignLeftBottom     ? Qt::AlignLeft
                      : code <= flex::AlignCenterBottom ? Qt::AlignHCenter
                                                        : Qt::AlignRight;
    Qt::Alignment v = code % 3 == 0 ? Qt::AlignTop : code % 3 == 1 ? Qt::AlignVCenter : Qt::AlignBottom;
    return h | v;
}

int mouseButtonOf(Qt::MouseButton b)
{
    switch (b) {
    case Qt::LeftButton: return flex::LeftButton;
    case Qt::RightButton: return flex::RightButton;
    case Qt::MiddleButton: return flex::MiddleButton;
    default: return 0;
    }
}

// A set of held buttons for mouse moves, where several can be down at once; mouseButtonOf serves
// events that concern a single button.
int mouseButtonsOf(Qt::MouseButtons b)
{
    return (b & Qt::LeftButton ? flex::LeftButton : 0) | (b & Qt::RightButton ? flex::RightButton : 0)
           | (b & Qt::MiddleButton ? flex::MiddleButton : 0);
}

} // namespace

FlexGrid::FlexGrid(QWidget *parent) : QAbstractScrollArea(parent), m_model(new FlexGridModel(this))
{
    // A grid whose window declares nothing shows figures: they are copied, never typed over.
    m_model->setContract(GridContract::figures());
    setFocusPolicy(Qt::StrongFocus);
    setProperty(ui::kGridStopProperty, true);
    viewport()->setMouseTracking(true); // MouseMove with no button held, for MouseRow/MouseCol and tooltips
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    connect(m_model, &FlexGridModel::changed, this, &FlexGrid::scheduleSync);
    // Moving the current cell by whatever means ends the open edit, as long as the model reports
    // the move.
    connect(m_model, &FlexGridModel::rowColChange, this, [this] {
        if (m_edit.open && (m_model->row() != m_edit.row || m_model->col() != m_edit.col))
            leaveEdit();
    });
    // syncFromModel sets the bars itself, which also raises valueChanged. Without the m_syncing
    // test those settings would come back to the model as scrolling by the user.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int v) {
        if (!m_syncing)
            guarded("scroll", [&] { m_model->userScroll(v, m_model->leftCol()); });
    });
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this](int v) {
        if (!m_syncing)
            guarded("scroll", [&] { m_model->userScroll(m_model->topRow(), v); });
    });
    syncFromModel();
}

double FlexGrid::twipsPerPixelX() const
{
    // There are 1440 twips to an inch, so 96 dots per inch give 15 twips per pixel. The lower
    // bound of 1 prevents a division by zero.
    return 1440.0 / std::max(1, logicalDpiX());
}

double FlexGrid::twipsPerPixelY() const
{
    return 1440.0 / std::max(1, logicalDpiY());
}

int FlexGrid::xPx(double twips) const
{
    return int(std::lround(twips / twipsPerPixelX()));
}

int FlexGrid::yPx(double twips) const
{
    return int(std::lround(twips / twipsPerPixelY()));
}

// Model changes arrive per cell while a window fills a grid; the view catches up once, afterwards.
void FlexGrid::scheduleSync()
{
    // One queued call is enough for any number of changes, because the sync reads the model's
    // state when it runs and not when it was queued.
    if (m_syncPending)
        return;
    m_syncPending = true;
    QMetaObject::invokeMethod(this, &FlexGrid::syncFromModel, Qt::QueuedConnection);
}

void FlexGrid::syncFromModel()
{
    // Cleared first, so that a change made during the sync, such as the new default row height,
    // can queue another one.
    m_syncPending = false;
    FlexGridModel &m = *m_model;
    // The applied name and size are remembered, so the follow-up sync finds nothing new and does
    // not set the row height again, which would undo heights set since.
    if (m.fontName() != m_appliedFontName || m.fontSize() != m_appliedFontSize) {
        m_appliedFontName = m.fontName();
        m_appliedFontSize = m.fontSize();
        QFont f = font();
        if (!m_appliedFontName.isEmpty())
            f.setFamily(m_appliedFontName);
        f.setPointSizeF(m_appliedFontSize);
        setFont(f);
        // The control's rows are as high as its font needs.
        const int px = QFontMetrics(f).height() + 3;
        // A font 16 pixels high gives rows of 19 pixels, or 285 twips at 15 twips per pixel.
        m.setDefaultRowHeight(int(std::lround(px * twipsPerPixelY())));
    }
    m_syncing = true;
    QScrollBar *v = verticalScrollBar();
    // The scroll value is the model row shown first below the fixed ones, so the range starts at
    // fixedRows. The maximum is held at that value or above, which keeps the range valid when
    // there is nothing to scroll.
    v->setRange(m.fixedRows(), std::max(m.fixedRows(), m.maxTopRow()));
    v->setValue(m.topRow());
    v->setPageStep(m.pageRows());
    QScrollBar *h = horizontalScrollBar();
    h->setRange(m.fixedCols(), std::max(m.fixedCols(), m.maxLeftCol()));
    h->setValue(m.leftCol());
    h->setPageStep(1);
    m_syncing = false;
    viewport()->update();
}

void FlexGrid::reportClientSize()
{
    m_model->setClientSize(int(std::lround(viewport()->width() * twipsPerPixelX())),
                           int(std::lround(viewport()->height() * twipsPerPixelY())));
}

void FlexGrid::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    reportClientSize();
}

// Gives the cell's place in viewport pixels, or an empty rectangle for a cell that does not exist
// or is scrolled off above or to the left. Both edges are rounded from twips, so neighbours meet
// without a gap: at 15 twips per pixel a column from 0 to 1000 covers pixels 0 to 66 and the next
// starts at 67. The -1 is there because QRect's corner is inclusive.
QRect FlexGrid::cellRect(int row, int col) const
{
    const FlexGridModel &m = *m_model;
    if (row < 0 || row >= m.rows() || col < 0 || col >= m.cols())
        return {};
    if ((row >= m.fixedRows() && row < m.topRow()) || (col >= m.fixedCols() && col < m.leftCol()))
        return {};
    const int y = m.rowPos(row), x = m.colPos(col);
    const int top = yPx(y), left = xPx(x);
    return QRect(QPoint(left, top), QPoint(xPx(x + m.colWidth(col)) - 1, yPx(y + m.rowHeight(row)) - 1));
}

QColor FlexGrid::colorOf(uint32_t ole, const QPalette &pal)
{
    // With the top bit set, the low byte is a system colour number, which is mapped to the
    // palette: 0x8000000F gives 15, the button colour. Otherwise red is in the lowest byte, so
    // 0x0000FF is pure red.
    if (ole & 0x80000000u) {
        switch (ole & 0xFFu) {
        case 5: return pal.color(QPalette::Base);
        case 8: return pal.color(QPalette::Text);
        case 13: return pal.color(QPalette::Highlight);
        case 14: return pal.color(QPalette::HighlightedText);
        case 15: return pal.color(QPalette::Button);
        case 16: return pal.color(QPalette::Dark);
        case 17: return pal.color(QPalette::Disabled, QPalette::Text);
        case 18: return pal.color(QPalette::ButtonText);
        case 20: return pal.color(QPalette::Light);
        case 21: return pal.color(QPalette::Shadow);
        case 22: return pal.color(QPalette::Midlight);
        case 23: return pal.color(QPalette::ToolTipText);
        case 24: return pal.color(QPalette::ToolTipBase);
        default: return pal.color(QPalette::Window);
        }
    }
    return QColor(int(ole & 0xFF), int((ole >> 8) & 0xFF), int((ole >> 16) & 0xFF));
}

void FlexGrid::paintEvent(QPaintEvent *)
{
    const FlexGridModel &m = *m_model;
    QPainter p(viewport());
    const QPalette &pal = palette();
    const int width = viewport()->width(), height = viewport()->height();
    p.fillRect(viewport()->rect(), pal.color(QPalette::Dark)); // the empty area beyond the cells

    std::vector<Span> rowSpans, colSpans;
    // Positions are summed in twips and rounded only at the edges. Three columns of 100 twips at
    // 15 per pixel end at 7, 13 and 20; adding rounded widths would drift to 21.
    double acc = 0;
    auto addRow = [&](int r) {
        const int h = m.rowHeight(r);
        rowSpans.push_back({r, yPx(acc), yPx(acc + h)});
        acc += h;
    };
    for (int r = 0; r < m.fixedRows(); ++r)
        addRow(r);
    // Rows between the fixed ones and topRow are skipped, and the loop ends at the first row that
    // would start below the viewport. The columns work the same way.
    for (int r = m.topRow(); r < m.rows() && yPx(acc) < height; ++r)
        addRow(r);
    acc = 0;
    auto addCol = [&](int c) {
        const int w = m.colWidth(c);
        colSpans.push_back({c, xPx(acc), xPx(acc + w)});
        acc += w;
    };
    for (int c = 0; c < m.fixedCols(); ++c)
        addCol(c);
    for (int c = m.leftCol(); c < m.cols() && xPx(acc) < width; ++c)
        addCol(c);

    const bool multiSel = m.selTop() != m.selBottom() || m.selLeft() != m.selRight();
    const QFont baseFont = font();
    QFont boldFont = baseFont;
    boldFont.setBold(true);
    for (const Span &rs : rowSpans) {
        // A row or column that rounds to no pixels is not painted.
        if (rs.to <= rs.from)
            continue;
        for (const Span &cs : colSpans) {
            if (cs.to <= cs.from)
                continue;
            const int r = rs.index, c = cs.index;
            const QRect rect(QPoint(cs.from, rs.from), QPoint(cs.to - 1, rs.to - 1));
            const bool fixed = r < m.fixedRows() || c < m.fixedCols();
            const bool current = r == m.row() && c == m.col();
            // The current cell keeps its normal colours within a selection and is marked by its
            // frame instead. A selection of one cell is not highlighted at all.
            const bool highlighted = !fixed && multiSel && !current && m.isSelected(r, c);
            const uint32_t back = m.backColorAt(r, c), fore = m.foreColorAt(r, c);
            // A colour of 0 from the model means the cell has none of its own, and the palette
            // decides.
            QColor bg = back ? colorOf(back, pal) : pal.color(fixed ? QPalette::Button : QPalette::Base);
            QColor fg = fore ? colorOf(fore, pal) : pal.color(fixed ? QPalette::ButtonText : QPalette::Text);
            if (highlighted) {
                bg = pal.color(QPalette::Highlight);
                fg = pal.color(QPalette::HighlightedText);
            }
            p.fillRect(rect, bg);
            p.setPen(pal.color(fixed ? QPalette::Shadow : QPalette::Mid));
            // Each cell draws only its right and bottom line, so neighbours do not double the line
            // between them.
            p.drawLine(rect.topRight(), rect.bottomRight());
            p.drawLine(rect.bottomLeft(), rect.bottomRight());
            // A cell being typed shows what was typed, in red while it holds a key the cell refuses.
            const bool typedOver = m_edit.refused && r == m_edit.row && c == m_edit.col && editStands();
            // Refused typing is shown from m_edit.typed, while the model still holds the text from
            // before.
            const QString text = typedOver ? m_edit.typed : m.textMatrix(r, c);
            if (typedOver)
                fg = QColor(176, 0, 0);
            if (!text.isEmpty()) {
                // The saved state takes the clip off again; left in place, it would cut off the
                // cells painted next.
                p.save();
                p.setClipRect(rect);
                p.setFont(m.boldAt(r, c) ? boldFont : baseFont);
                p.setPen(fg);
                const int wrap = m.wordWrap() ? int(Qt::TextWordWrap) : 0;
                p.drawText(rect.adjusted(2, 0, -3, -1), int(qtAlignment(m.alignmentAt(r, c), text)) | wrap, text);
                p.restore();
            }
            if (current && !fixed) {
                QPen focus(pal.color(QPalette::Text));
                // The frame is dotted while the grid has the focus and solid while it does not, so
                // the current cell can be seen either way.
                focus.setStyle(hasFocus() ? Qt::DotLine : Qt::SolidLine);
                p.setPen(focus);
                p.drawRect(rect.adjusted(1, 1, -2, -2));
            }
        }
    }
}

// ---------------------------------------------------------------- keys

namespace {

// A key that types into the cell: a printable character without Ctrl or Alt, or Backspace.
bool typesIntoCell(const QKeyEvent *e)
{
    // Tested before the modifiers, so Backspace counts as typing even with Ctrl or Alt held.
    if (e->key() == Qt::Key_Backspace)
        return true;
    if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return false;
    const QString t = e->text();
    return !t.isEmpty() && t.at(0).unicode() >= 32 && t.at(0).unicode() != 127;
}

// Whether rows hold more than one text: more than Delete on a single cell would take.
bool rowsHoldText(const FlexGridModel &m, int top, int bottom)
{
    int held = 0;
    for (int r = top; r <= bottom; ++r)
        for (int c = 0; c < m.cols(); ++c)
            held += m.textMatrix(r, c).trimmed().isEmpty() ? 0 : 1;
    return held > 1;
}

// Whatever the window does on a double-click a key does too: Space on a cell that takes no typed space, and
// Return in a grid that takes no typing (where it would only move down).
bool choosesByKey(const FlexGridModel &m, const QKeyEvent *e)
{
    // The keypad flag is ignored, so the keypad's Enter works like Return; Shift, Ctrl or Alt
    // rules the key out.
    if ((e->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier || !m.hasDoubleClickAction())
        return false;
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
        return m.contract().readOnly;
    if (e->key() != Qt::Key_Space)
        return false;
    const ColumnRule &rule = m.contract().rule(m.col());
    // In a writable text column without a list of choices, Space is an ordinary character and must
    // reach the cell.
    return cellReadOnly(m, m.row(), m.col()) || rule.kind != CellKind::Text || !rule.choices.isEmpty();
}

} // namespace

void FlexGrid::setReadOnly(bool on)
{
    // Changes one field on a copy, so the rest of the declared contract is kept, and sets it
    // through the model.
    GridContract c = m_model->contract();
    c.readOnly = on;
    m_model->setContract(c);
}

void FlexGrid::declare(const GridContract &contract)
{
    m_model->setContract(contract);
}

void FlexGrid::refuse(const QString &why)
{
    guarded("refusal", [&] {
        emit refused(why);
        ui::prompter().msgBox(why, ui::vbOKOnly + ui::vbExclamation, QStringLiteral("Vorn"));
    });
}

void FlexGrid::copySelection()
{
    // Writes tabs between cells and a line end after each row, the last included. A cell that
    // holds a tab or line break, or begins with a quote, is quoted and its quotes doubled, so that
    // it stays one cell when pasted. A quote further in, as in 5" pipe, needs no quoting.
    const FlexGridModel &m = *m_model;
    QString text;
    for (int r = m.selTop(); r <= m.selBottom(); ++r) {
        for (int c = m.selLeft(); c <= m.selRight(); ++c) {
            if (c > m.selLeft())
                text += QLatin1Char('\t');
            QString cell = m.textMatrix(r, c);
            if (cell.contains(QLatin1Char('\t')) || cell.contains(QLatin1Char('\n')) || cell.contains(QLatin1Char('\r'))
                || cell.startsWith(QLatin1Char('"')))
                cell = QLatin1Char('"') + cell.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
            text += cell;
        }
        text += QStringLiteral("\r\n");
    }
    ui::clipboard().clear();
    ui::clipboard().setText(text);
}

QString FlexGrid::selectionRefusal() const
{
    const FlexGridModel &m = *m_model;
    // A grid that takes nothing yet (a step of its window first) takes no cut or Delete either.
    if (m.contract().closed)
        if (const QString why = m.contract().closed(); !why.isEmpty())
            return why;
    // Fixed rows and columns inside the selection are left out, since they are not cleared. The
    // first read-only cell found refuses the whole action, and an empty result means it may go
    // ahead.
    for (int r = std::max(m.selTop(), m.fixedRows()); r <= m.selBottom(); ++r)
        for (int c = std::max(m.selLeft(), m.fixedCols()); c <= m.selRight(); ++c)
            if (cellReadOnly(m, r, c))
                return cellRefusal(m, r, c, QString(), false);
    return {};
}

// Clears the selected cells, or removes whole rows where the contract allows it, after copying
// them if this is a cut. Nothing changes until the refusal test and the question have passed. The
// result is empty on success, the reason if refused, or "kept" if the user declines.
QString FlexGrid::removeSelection(bool copyFirst)
{
    FlexGridModel &m = *m_model;
    const QString why = selectionRefusal();
    if (!why.isEmpty()) {
        refuse(why);
        return why;
    }
    const int top = std::max(m.selTop(), m.fixedRows()), bottom = m.selBottom();
    const int left = std::max(m.selLeft(), m.fixedCols()), right = m.selRight();
    // Whole rows means that the selection spans every column that is not fixed.
    const bool wholeRows = left == m.fixedCols() && right == m.cols() - 1;
    // Delete takes rows that hold figures away only when asked; a cut keeps them on the clipboard.
    if (wholeRows && m.contract().deleteRemovesRows && !copyFirst && rowsHoldText(m, top, bottom)) {
        // Rows are counted from 1 below the fixed ones: with one fixed row, model row 3 is called
        // "row 3", and with two it is "row 2".
        const QString rows
            = top == bottom
                  ? QStringLiteral("row %1").arg(top + 1 - m.fixedRows())
                  : QStringLiteral("rows %1 to %2").arg(top + 1 - m.fixedRows()).arg(bottom + 1 - m.fixedRows());
        if (ui::prompter().msgBox(QStringLiteral("Remove %1 with what they hold? Nothing brings them back.").arg(rows),
                                  ui::vbYesNo + ui::vbQuestion + ui::vbDefaultButton2, QStringLiteral("Vorn"))
            != ui::vbYes)
            return QStringLiteral("kept");
    }
    // The copy has to come before the cells are emptied.
    if (copyFirst)
        copySelection();
    // Resetting the edit now keeps the rowColChange handler from leaving it in the middle of the
    // removal, when its row may already hold something else.
    m_edit = {};
    if (wholeRows && m.contract().deleteRemovesRows) {
        // Going from the bottom up keeps the numbers of the rows still to be removed valid.
        for (int r = bottom; r >= top; --r) {
            try {
                m.removeItem(r);
            } catch (const vb::VbError &e) {
                // The model refuses to remove the last row left, so that one is emptied instead.
                // Other errors are passed on.
                if (e.number() != flex::ErrLastRow)
                    throw;
                for (int c = left; c <= right; ++c)
                    m.setTextMatrix(r, c, QString());
            }
        }
    } else {
        for (int r = top; r <= bottom; ++r)
            for (int c = left; c <= right; ++c)
                m.setTextMatrix(r, c, QString());
    }
    // The rows reported are those from before the removal, so they may now hold other content or
    // no longer exist.
    emit cellsEdited(top, left, bottom, right);
    markEdit();
    return {};
}

QString FlexGrid::pasteText(const QString &text)
{
    FlexGridModel &m = *m_model;
    // pasteBlock checks and writes in one call and returns the reason if it refuses. After a
    // success the signal reports the selection as it then stands.
    const QString why = pasteBlock(m, m.contract(), tabbedRows(text));
    if (!why.isEmpty()) {
        refuse(why);
        return why;
    }
    m_edit = {};
    markEdit();
    emit cellsEdited(m.selTop(), m.selLeft(), m.selBottom(), m.selRight());
    return {};
}

QString FlexGrid::enterText(const QString &text)
{
    FlexGridModel &m = *m_model;
    const int r = m.row(), c = m.col();
    // With no editable position current, nothing is entered and the empty result does not tell
    // this from success.
    if (r < m.fixedRows() || c < m.fixedCols() || r >= m.rows() || c >= m.cols())
        return {};
    const QString why = cellRefusal(m, r, c, text, true);
    if (!why.isEmpty()) {
        refuse(why);
        return why;
    }
    m_edit = {};
    // The text is checked as given but stored without outer blanks, so " 12 " is kept as "12".
    m.setTextMatrix(r, c, text.trimmed());
    markEdit();
    emit cellsEdited(r, c, r, c);
    return {};
}

// Returns true when the key is dealt with, refusals included, and false when keyPressEvent should
// pass it on to the model. The order matters: commands and choosing by key come before typing, as
// Space could otherwise be taken as text.
bool FlexGrid::contractKey(QKeyEvent *e)
{
    FlexGridModel &m = *m_model;
    const GridContract &contract = m.contract();
    // Shift and the keypad flag are ignored, so Ctrl+Shift+C copies as well, while Ctrl+Alt
    // combinations do not count.
    const bool ctrl = (e->modifiers() & ~Qt::KeypadModifier & ~Qt::ShiftModifier) == Qt::ControlModifier;
    const bool inCells = m.row() >= m.fixedRows() && m.col() >= m.fixedCols() && m.row() < m.rows()
                         && m.col() < m.cols();
    if (ctrl && e->key() == Qt::Key_A) {
        if (m.rows() > m.fixedRows() && m.cols() > m.fixedCols()) {
            // The current cell is set first as one corner of the selection, then the opposite
            // corner. With no cells outside the fixed area the key is taken without effect.
            m.setRow(m.fixedRows());
            m.setCol(m.fixedCols());
            m.setRowSel(m.rows() - 1);
            m.setColSel(m.cols() - 1);
        }
        return true;
    }
    if (ctrl && e->key() == Qt::Key_C) {
        copySelection();
        return true;
    }
    const bool del = e->key() == Qt::Key_Delete && !(e->modifiers() & ~Qt::KeypadModifier);
    if (del && contract.windowDeletes)
        return false; // the window asks, or takes rows off its own way
    if ((ctrl && e->key() == Qt::Key_X) || del) {
        // The argument makes Ctrl+X copy first and Delete not. On a fixed cell the key is
        // swallowed.
        if (inCells)
            removeSelection(!del);
        return true;
    }
    if (ctrl && e->key() == Qt::Key_V) {
        if (inCells)
            pasteText(ui::clipboard().text());
        return true;
    }
    if (inCells && choosesByKey(m, e)) {
        // The edit is reset before the window's action runs, since that action may change or
        // reload the cell.
        m_edit = {};
        m.userChooseByKey();
        return true;
    }
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        if (!inCells)
            return true;
        const int r = m.row(), c = m.col();
        if (!cellReadOnly(m, r, c)) {
            // Enter checks the finished text. If it is refused, the edit stays open and the
            // current cell does not move.
            const QString why = cellRefusal(m, r, c, editText(), true);
            if (!why.isEmpty()) {
                refuse(why + heldWords());
                return true;
            }
        }
        m_edit = {};
        emit cellEntered(r, c);
        // A window that moved the cell on Enter (to a place of its own) keeps it there.
        if (m.row() != r || m.col() != c)
            return true;
        // On the last row a new one is added only if the cell just entered holds text, so repeated
        // Enter does not pile up empty rows. Otherwise the current cell stays where it is.
        if (r + 1 < m.rows()) {
            m.setRow(r + 1);
        } else if (contract.grows && !contract.readOnly && !m.textMatrix(r, c).trimmed().isEmpty()) {
            m.setRows(m.rows() + 1);
            m.setRow(r + 1);
        }
        m.setCol(c);
        m.ensureVisible(m.row(), c);
        return true;
    }
    if (!typesIntoCell(e))
        return false;
    if (!inCells)
        return true;
    const int r = m.row(), c = m.col();
    // Refused here, before typeKey could open an edit on a cell that cannot take it.
    if (cellReadOnly(m, r, c)) {
        refuse(cellRefusal(m, r, c, QString(), false));
        return true;
    }
    typeKey(e);
    return true;
}

void FlexGrid::keyPressEvent(QKeyEvent *e)
{
    e->accept();
    // The keyboard's menu keys, which not every platform turns into a menu request itself.
    const Qt::KeyboardModifiers held = e->modifiers() & ~Qt::KeypadModifier;
    if ((e->key() == Qt::Key_Menu && held == Qt::NoModifier)
        || (e->key() == Qt::Key_F10 && held == Qt::ShiftModifier)) {
        menuFromKeyboard(held);
        return;
    }
    FlexGridModel &m = *m_model;
    const int code = ui::keyCodeOf(e->key(), e->modifiers());
    const int shift = ui::shiftStateOf(e->modifiers());
    if (e->key() == Qt::Key_Escape && hasOpenEdit()) {
        // The edit is copied because the old text and position are still needed after endEdit. The
        // text goes back before the key is delivered, so whoever handles Escape sees the restored
        // cell.
        const TypedEdit edit = m_edit;
        endEdit();
        guarded("key", [&] {
            m.setTextMatrix(edit.row, edit.col, edit.before);
            deliverKey(e, code, shift);
            emit cellsEdited(edit.row, edit.col, edit.row, edit.col);
            emit editTakenBack();
        });
        return;
    }
    bool taken = false;
    guarded("key", [&] { taken = contractKey(e); });
    if (!taken)
        guarded("key", [&] { deliverKey(e, code, shift); });
    // A key that moved the current cell also ends the record of the edit; otherwise later typing
    // could be joined to the cell left behind.
    if (m.row() != m_edit.row || m.col() != m_edit.col)
        m_edit = {};
    markEdit();
}

bool FlexGrid::event(QEvent *e)
{
    // Ctrl+A, C, X and V in a grid are the grid's, not the menus' shortcuts (Ctrl+X is File > Exit).
    if (e->type() == QEvent::ShortcutOverride) {
        auto *k = static_cast<QKeyEvent *>(e);
        const bool ctrl = (k->modifiers() & ~Qt::KeypadModifier & ~Qt::ShiftModifier) == Qt::ControlModifier;
        if (ctrl
            && (k->key() == Qt::Key_A || k->key() == Qt::Key_C || k->key() == Qt::Key_X || k->key() == Qt::Key_V)) {
            // Accepting the override makes Qt send the key on as an ordinary key press, which then
            // reaches contractKey.
            e->accept();
            return true;
        }
        // A button's Alt key or a menu's shortcut leaves the cell as a click would, before its action reads it.
        if (m_edit.open && ui::commandKey(k->key(), k->modifiers()))
            guarded("key", [&] { leaveEdit(); });
    }
    if (e->type() == ui::leaveForButtonEvent()) {
        if (m_edit.open)
            guarded("key", [&] { leaveEdit(); });
        return true;
    }
    return QAbstractScrollArea::event(e);
}

void FlexGrid::deliverKey(QKeyEvent *e, int code, int shift)
{
    // The key-down call comes before the characters, and a code of 0 means there is none to send.
    if (code)
        m_model->userKeyDown(code, shift);
    // The characters the old key-press event delivered: Enter 13, Backspace 8, Escape 27, Ctrl+letter 1..26,
    // printable characters by their code point. Delete and the movement keys bring none.
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: m_model->userKeyPress(flex::key::Return); break;
    case Qt::Key_Backspace: m_model->userKeyPress(flex::key::Back); break;
    case Qt::Key_Escape: m_model->userKeyPress(flex::key::Escape); break;
    case Qt::Key_Delete: break;
    default: {
        const QString text = e->text();
        // Some key events carry no text for Ctrl+letter, so the code is worked out from the key:
        // Ctrl+C gives 3. Where the text is there, the loop below sends its characters.
        if (text.isEmpty() && (shift & flex::CtrlMask) && e->key() >= Qt::Key_A && e->key() <= Qt::Key_Z) {
            m_model->userKeyPress(e->key() - Qt::Key_A + 1);
            break;
        }
        for (const QChar ch : text) {
            const int a = ch.unicode();
            if (a != 0 && a != 127)
                m_model->userKeyPress(a);
        }
        break;
    }
    }
}

void FlexGrid::keyReleaseEvent(QKeyEvent *e)
{
    // While a key is held, Qt can send a release with every repeat; these are dropped, so the
    // model sees only the real one.
    if (!e->isAutoRepeat()) {
        const int code = ui::keyCodeOf(e->key(), e->modifiers());
        if (code)
            guarded("key", [&] { m_model->userKeyUp(code, ui::shiftStateOf(e->modifiers())); });
    }
    e->accept();
}

// ---------------------------------------------------------------- mouse

int FlexGrid::resizableColAt(const QPoint &pt) const
{
    // Returns the column whose right edge is near the pointer, or -1. This works only over the
    // fixed rows. With a grip of 3, an edge at pixel 120 answers from 117 to 123. Fixed columns
    // are tried first, then those from leftCol on, since columns scrolled away have no edge on
    // screen.
    const FlexGridModel &m = *m_model;
    if (!(m.allowUserResizing() & flex::ResizeColumns) || m.fixedRows() == 0)
        return -1;
    if (pt.y() >= yPx(m.rowPos(m.fixedRows() - 1) + m.rowHeight(m.fixedRows() - 1)))
        return -1;
    auto check = [&](int c) { return std::abs(pt.x() - xPx(m.colPos(c) + m.colWidth(c))) <= ResizeGrip; };
    for (int c = 0; c < m.fixedCols(); ++c)
        if (check(c))
            return c;
    for (int c = m.leftCol(); c < m.cols() && xPx(m.colPos(c)) < viewport()->width(); ++c)
        if (check(c))
            return c;
    return -1;
}

int FlexGrid::resizableRowAt(const QPoint &pt) const
{
    // The same search with the axes swapped: over the fixed columns, for a row's bottom edge.
    const FlexGridModel &m = *m_model;
    if (!(m.allowUserResizing() & flex::ResizeRows) || m.fixedCols() == 0)
        return -1;
    if (pt.x() >= xPx(m.colPos(m.fixedCols() - 1) + m.colWidth(m.fixedCols() - 1)))
        return -1;
    auto check = [&](int r) { return std::abs(pt.y() - yPx(m.rowPos(r) + m.rowHeight(r))) <= ResizeGrip; };
    for (int r = 0; r < m.fixedRows(); ++r)
        if (check(r))
            return r;
    for (int r = m.topRow(); r < m.rows() && yPx(m.rowPos(r)) < viewport()->height(); ++r)
        if (check(r))
            return r;
    return -1;
}

void FlexGrid::mousePressEvent(QMouseEvent *e)
{
    // A click, on the cell itself too, ends an edit that holds a refused key: the cell keeps its text.
    if (m_edit.refused)
        guarded("mouse", [&] { leaveEdit(); });
    const QPoint pt = e->position().toPoint();
    if (e->button() == Qt::LeftButton) {
        // In the corner where both edges are in reach, the column wins. A press that starts
        // resizing is not passed to the model, and the matching release is held back too.
        m_resizingCol = resizableColAt(pt);
        m_resizingRow = m_resizingCol < 0 ? resizableRowAt(pt) : -1;
        if (m_resizingCol >= 0 || m_resizingRow >= 0)
            return;
    }
    // The pop-up menu acts on the cell right-clicked: outside the selection it becomes the current cell.
    if (e->button() == Qt::RightButton) {
        FlexGridModel &m = *m_model;
        // The cell is made current before the model hears of the press. A right-click inside the
        // selection leaves it alone, so the menu can act on all of it.
        const int r = m.hitRow(e->position().y() * twipsPerPixelY()),
                  c = m.hitCol(e->position().x() * twipsPerPixelX());
        if (r >= m.fixedRows() && c >= m.fixedCols() && r < m.rows() && c < m.cols() && !m.isSelected(r, c))
            guarded("mouse", [&] {
                m.setRow(r);
                m.setCol(c);
            });
    }
    guarded("mouse", [&] {
        m_model->userMouseDown(mouseButtonOf(e->button()), ui::shiftStateOf(e->modifiers()),
                               e->position().x() * twipsPerPixelX(), e->position().y() * twipsPerPixelY());
    });
}

void FlexGrid::mouseMoveEvent(QMouseEvent *e)
{
    const QPoint pt = e->position().toPoint();
    FlexGridModel &m = *m_model;
    if (m_resizingCol >= 0) {
        // The new width is the pointer's place less the column's left edge: at 15 twips per pixel,
        // pixel 150 is 2250 twips, and a left edge at 1500 leaves 750. Dragging past that edge
        // stops at 0.
        const int left = m.colPos(m_resizingCol);
        m.setColWidth(m_resizingCol, std::max(0, int(std::lround(pt.x() * twipsPerPixelX())) - left));
        return;
    }
    if (m_resizingRow >= 0) {
        const int top = m.rowPos(m_resizingRow);
        m.setRowHeight(m_resizingRow, std::max(0, int(std::lround(pt.y() * twipsPerPixelY())) - top));
        return;
    }
    // The cursor is changed only with no button held, so it keeps its shape during a drag.
    if (e->buttons() == Qt::NoButton) {
        if (resizableColAt(pt) >= 0)
            viewport()->setCursor(Qt::SplitHCursor);
        else if (resizableRowAt(pt) >= 0)
            viewport()->setCursor(Qt::SplitVCursor);
        else
            viewport()->unsetCursor();
    }
    guarded("mouse", [&] {
        m.userMouseMove(mouseButtonsOf(e->buttons()), ui::shiftStateOf(e->modifiers()),
                        e->position().x() * twipsPerPixelX(), e->position().y() * twipsPerPixelY());
    });
}

void FlexGrid::mouseReleaseEvent(QMouseEvent *e)
{
    // The model was not told of the press that began the resizing, so it gets no release either.
    if (e->button() == Qt::LeftButton && (m_resizingCol >= 0 || m_resizingRow >= 0)) {
        m_resizingCol = m_resizingRow = -1;
        return;
    }
    guarded("mouse", [&] {
        m_model->userMouseUp(mouseButtonOf(e->button()), ui::shiftStateOf(e->modifiers()),
                             e->position().x() * twipsPerPixelX(), e->position().y() * twipsPerPixelY());
    });
}

void FlexGrid::mouseDoubleClickEvent(QMouseEvent *e)
{
    // A double-click on a resizable edge is not one on a cell, so the window's double-click action
    // does not run.
    if (e->button() == Qt::LeftButton
        && (resizableColAt(e->position().toPoint()) >= 0 || resizableRowAt(e->position().toPoint()) >= 0))
        return;
    guarded("mouse", [&] {
        m_model->userDblClick(mouseButtonOf(e->button()), ui::shiftStateOf(e->modifiers()),
                              e->position().x() * twipsPerPixelX(), e->position().y() * twipsPerPixelY());
    });
}

} // namespace vorn::grid
