// Typing into the epidemiological and disability-weight grids.
#include "workbench/EpiGridKeys.h"
#include "platform/grid/FlexGrid.h"
#include "platform/grid/GridFit.h"
#include "platform/ui/KeyCodes.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/GuardHandler.h"
#include "util/GridView.h"
#include "util/mnupopup.h"
#include <QApplication>
#include <QLineEdit>
#include "workbench/EpiTables.h"

namespace vorn {

EpiGridKeys::EpiGridKeys(grid::FlexGrid &grid, int firstValueCol, std::function<void()> edited)
    : QObject(&grid), m_grid(grid), m_first(firstValueCol), m_edited(std::move(edited))
{
    grid::FlexGridModel &g = grid.model();
    connect(&g, &grid::FlexGridModel::enterCell, this, [this] { enterCell(); });
    connect(&g, &grid::FlexGridModel::leaveCell, this, [this] { leaveCell(); });
    connect(&g, &grid::FlexGridModel::keyPress, this, [this](int &key) { keyPress(key); });
    connect(&g, &grid::FlexGridModel::keyDown, this, [this](int &key, int) { keyDown(key); });
    connect(&g, &grid::FlexGridModel::mouseDown, this, [this](int button, int, float, float) {
        if (button != grid::flex::RightButton)
            return;
        const grid::FlexGridModel &m = m_grid.model();
        if (m_rightPress && m.mouseCol() == m_actionCol && m.mouseRow() >= m.fixedRows()) {
            m_rightPress();
            m_edited();
            return;
        }
        if (mnupopup *menus = popupMenus()) {
            menus->doPop(m_grid);
            // A paste or a removal may have changed cells.
            m_edited();
        }
    });
    reset();
}

void EpiGridKeys::setRightPressAction(int column, std::function<void()> action)
{
    m_actionCol = column;
    m_rightPress = std::move(action);
}

void EpiGridKeys::reset()
{
    enterCell();
}

QLineEdit *EpiGridKeys::editBox() const
{
    return m_editor ? m_editor->box() : nullptr;
}

bool EpiGridKeys::editOpen() const
{
    if (m_editor && m_editor->box()->isVisible())
        return true;
    const QWidget *focus = QApplication::focusWidget();
    return m_typing && focus && (focus == &m_grid || m_grid.isAncestorOf(focus));
}

void EpiGridKeys::enterCell()
{
    m_typing = false;
    m_oldText = m_grid.model().text();
    m_fresh = !m_oldText.isEmpty();
}

void EpiGridKeys::leaveCell()
{
    grid::FlexGridModel &g = m_grid.model();
    if (g.col() < m_first || g.row() < g.fixedRows())
        return;
    const QString t = g.text();
    if (t.trimmed().isEmpty())
        return;
    // The number the text begins with, as the cell keeps it.
    if (const auto whole = sheetNumber(t)) {
        if (epiNumberText(*whole) != t) {
            g.setText(epiNumberText(*whole));
            m_edited();
        }
        return;
    }
    QString lead;
    bool point = false;
    for (QChar ch : t.trimmed()) {
        if (ch.isDigit() || (ch == QLatin1Char('.') && !point)) {
            point = point || ch == QLatin1Char('.');
            lead += ch;
        } else {
            break;
        }
    }
    const QString rewritten = epiNumberText(sheetNumber(QStringLiteral("0") + lead).value_or(0));
    if (rewritten != t) {
        g.setText(rewritten);
        m_edited();
    }
}

void EpiGridKeys::keyDown(int &key)
{
    grid::FlexGridModel &g = m_grid.model();
    if (key == ui::key::F2 && g.col() >= m_first && g.row() >= g.fixedRows()) {
        key = 0;
        if (!m_editor) {
            m_editor = new GridEditor(m_grid.parentWidget() ? m_grid.parentWidget() : &m_grid);
            m_editor->setGuard([this](const std::function<void()> &work) {
                ui::guardHandler(work, ui::plainError());
                // What the box gave the cell is a finished edit: Esc after it no longer takes it back.
                m_typing = false;
                m_grid.setFocus();
            });
        }
        m_editor->open(m_grid);
        return;
    }
    if (key != ui::key::Delete)
        return;
    key = 0;
    bool changed = false;
    for (int r = std::max(g.selTop(), g.fixedRows()); r <= g.selBottom(); ++r)
        for (int c = std::max(g.selLeft(), m_first); c <= g.selRight(); ++c)
            if (!g.textMatrix(r, c).isEmpty()) {
                g.setTextMatrix(r, c, QString());
                changed = true;
            }
    if (changed)
        m_edited();
}

void EpiGridKeys::keyPress(int &key)
{
    grid::FlexGridModel &g = m_grid.model();
    const int k = key;
    key = 0;
    const int r = g.row(), c = g.col();
    if (k == ui::key::Return) {
        m_typing = false;
        if (c + 1 < g.cols())
            g.setCol(c + 1);
        else if (r + 1 < g.rows()) {
            g.setRow(r + 1);
            g.setCol(m_first);
        }
        g.ensureVisible(g.row(), g.col());
        return;
    }
    if (c < m_first || r < g.fixedRows())
        return;
    QString text = g.text();
    if (k == ui::key::Escape) {
        if (!m_typing)
            return;
        text = m_oldText;
        m_typing = false;
    } else if (k == ui::key::Back) {
        if (text.isEmpty())
            return;
        text.chop(1);
    } else if ((k >= '0' && k <= '9') || k == '.') {
        if (m_fresh)
            text.clear();
        m_fresh = false;
        if (k == '.' && text.contains(QLatin1Char('.'))) {
            ui::prompter().msgBox(QStringLiteral("Please enter valid input"), ui::vbInformation);
            m_grid.setFocus();
            return;
        }
        text += QChar(k);
    } else {
        return;
    }
    if (k != ui::key::Escape)
        m_typing = true;
    if (text != g.text()) {
        g.setText(text);
        grid::widenColsToText(m_grid);
        m_edited();
    } else if (k == ui::key::Escape) {
        m_edited(); // the grid may have given the cell its text back already: what is unstored is weighed again
    }
}

} // namespace vorn
