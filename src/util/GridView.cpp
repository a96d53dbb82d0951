// GridView: column widths fitted to a view and the floating F2 editor, the grid helpers that need its window.
#include "util/GridView.h"
#include "platform/ui/KeyCodes.h"
#include "platform/grid/FlexGrid.h"
#include "platform/grid/FlexGridModel.h"
#include "platform/ui/Twips.h"
#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>
#include <cmath>

namespace vorn {

void FnAutoColWidth(grid::FlexGridModel &grid, bool fit, QWidget *view)
{
    grid.setAllowUserResizing(grid::flex::ResizeBoth);
    grid.setFontSize(10);
    const double fs = grid.fontSize();
    int total = 0;
    for (int c = 0; c < grid.cols(); ++c) {
        qsizetype h = grid.rows() > 0 ? grid.textMatrix(0, c).size() : 0;
        if (h == 0)
            h = 3;
        qsizetype d = 0;
        for (int r = 1; r < grid.rows(); ++r)
            d = std::max(d, grid.textMatrix(r, c).size());
        // A header wider than its values sets the width; the doubled factor for long values under a wide header
        // is what the program's layouts were made with.
        double w;
        if (h > d && d > 1)
            w = fs * std::floor(fs + fs) * double(h + 1) + 75;
        else if (h > d)
            w = fs * std::floor(fs) * double(h + 2) + 75;
        else
            w = fs * std::floor(fs) * double(d) + 100;
        const int twips = int(std::lround(w));
        grid.setColWidth(c, twips);
        total += twips;
    }
    if (fit && view) {
        const int wanted = ui::twipsToPixelsX(total + 300);
        const QWidget *container = view->parentWidget();
        if (!container || wanted <= container->width())
            view->resize(wanted, view->height());
    }
}

void FnPlaceEditBox(grid::FlexGrid &grid, QLineEdit &box, int32_t topOffset, int32_t leftOffset)
{
    grid::FlexGridModel &m = grid.model();
    QFont f = box.font();
    f.setFamily(m.fontName());
    f.setPointSizeF(m.fontSize());
    box.setFont(f);
    m.cellLeft(); // scrolls the cell into view
    m.cellTop();
    const QRect cell = grid.cellRect(m.row(), m.col());
    const QPoint inGrid = grid.viewport()->mapTo(&grid, cell.topLeft());
    const QPoint at = grid.pos() + inGrid + ui::twipsToPixelsPoint(leftOffset, topOffset);
    box.setGeometry(QRect(at, cell.size()));
    box.setText(m.text());
    box.show();
    box.raise();
    box.setCursorPosition(int(box.text().size()));
    box.setFocus();
}

namespace {

// Enter and Escape in the box; typing, when set, takes each character in place of the grid's KeyPress.
bool editBoxKey(grid::FlexGrid &grid, QLineEdit &box, int keyAscii, const std::function<void(int &)> &typing)
{
    grid::FlexGridModel &m = grid.model();
    if (keyAscii == grid::flex::key::Return && m.hasContract() && !typing) {
        // The box's text is checked as a value typed into the cell; a refusal keeps the box open.
        if (!grid.enterText(box.text()).isEmpty())
            return true;
        box.hide();
        grid.setFocus();
        box.clear();
        return true;
    }
    if (keyAscii == grid::flex::key::Return) {
        box.hide();
        if (m.rows() > 0 && m.cols() > 0)
            m.setTextMatrix(m.row(), m.col(), QString());
        QCoreApplication::processEvents();
        grid.setFocus();
        QCoreApplication::processEvents();
        const QString typed = box.text();
        for (const QChar ch : typed) {
            if (typing) {
                int k = ch.unicode();
                typing(k);
            } else {
                m.userKeyPress(ch.unicode());
            }
        }
        QCoreApplication::processEvents();
        box.clear();
        return true;
    }
    if (keyAscii == grid::flex::key::Escape) {
        box.clear();
        box.hide();
        grid.setFocus();
        return true;
    }
    return false;
}

} // namespace

bool FnEditBoxKey(grid::FlexGrid &grid, QLineEdit &box, int keyAscii)
{
    return editBoxKey(grid, box, keyAscii, {});
}

GridEditor::GridEditor(QWidget *window) : QObject(window), m_window(window)
{
    m_box = new QLineEdit(window);
    m_box->setObjectName(QStringLiteral("txtGrid"));
    m_box->setStyleSheet(QStringLiteral("background: white"));
    m_box->hide();
    // The box is shown only while it holds an edit: Esc in it takes the edit back, it never closes the window.
    m_box->setProperty(ui::kOpenEditProperty, true);
    m_box->installEventFilter(this);
}

void GridEditor::attach(grid::FlexGrid &grid)
{
    attach(grid, Rules());
}

void GridEditor::attach(grid::FlexGrid &grid, Rules rules)
{
    m_rules.emplace_back(&grid, std::move(rules));
    connect(&grid.model(), &grid::FlexGridModel::keyDown, this, [this, g = &grid](int &keyCode, int) {
        if (keyCode != grid::flex::key::F2)
            return;
        const Rules *r = rulesOf(g);
        if (r && r->canOpen && !r->canOpen())
            return;
        keyCode = 0;
        open(*g);
    });
}

void GridEditor::open(grid::FlexGrid &g)
{
    m_grid = &g;
    FnPlaceEditBox(g, *m_box, 0, 0);
    // The box lies on the window; the grid may lie inside a frame or a tab of it.
    QWidget *holder = g.parentWidget();
    if (holder && holder != m_window) {
        const QPoint shift = m_window->isAncestorOf(holder)
                                 ? holder->mapTo(m_window, QPoint(0, 0))
                                 : m_window->mapFromGlobal(holder->mapToGlobal(QPoint(0, 0)));
        m_box->move(m_box->pos() + shift);
    }
    m_box->raise();
}

grid::FlexGrid *GridEditor::grid() const
{
    return m_grid;
}

bool GridEditor::isOpen() const
{
    return m_box->isVisibleTo(m_window);
}

const GridEditor::Rules *GridEditor::rulesOf(const grid::FlexGrid *grid) const
{
    for (const auto &[g, rules] : m_rules)
        if (g == grid)
            return &rules;
    return nullptr;
}

void GridEditor::commit(int keyAscii)
{
    grid::FlexGrid *g = m_grid;
    if (!g)
        return;
    const Rules *r = rulesOf(g);
    const auto work = [&] {
        if (keyAscii == grid::flex::key::Return && r && r->enter) {
            if (r->enter(m_box->text())) {
                m_box->clear();
                m_box->hide();
                g->setFocus();
            } else {
                m_box->setFocus();
            }
            return;
        }
        editBoxKey(*g, *m_box, keyAscii, r ? r->typing : std::function<void(int &)>());
    };
    if (m_guard)
        m_guard(work);
    else
        work();
}

bool GridEditor::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_box)
        return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress && m_grid) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        const int code = key == Qt::Key_Return || key == Qt::Key_Enter ? grid::flex::key::Return
                         : key == Qt::Key_Escape                       ? grid::flex::key::Escape
                                                                       : 0;
        if (code) {
            commit(code);
            return true;
        }
    } else if (event->type() == QEvent::FocusOut) {
        const Rules *r = rulesOf(m_grid);
        if (!r || !r->keepOnFocusOut)
            m_box->hide();
    }
    return QObject::eventFilter(watched, event);
}

} // namespace vorn
