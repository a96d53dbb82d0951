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

// Listens to a grid model's signals and turns them into cell changes: typing, tidying a number on
// leaving its cell, emptying a selection, the F2 box and the right button. The changes made here
// are reported through the edited callback, so the owner can follow the sheet's state. Cells left
// of m_first are declared read-only, and neither they nor the fixed rows are rewritten or emptied.
// The object is a child of the grid, so the reference it holds does not outlive the grid.
EpiGridKeys::EpiGridKeys(grid::FlexGrid &grid, int firstValueCol, grid::ColumnRule values, std::function<void()> edited)
    : QObject(&grid), m_grid(grid), m_first(firstValueCol), m_values(std::move(values)), m_edited(std::move(edited))
{
    grid::FlexGridModel &g = grid.model();
    connect(&g, &grid::FlexGridModel::enterCell, this, [this] { enterCell(); });
    connect(&g, &grid::FlexGridModel::leaveCell, this, [this] { leaveCell(); });
    declareColumns({});
    connect(&grid, &grid::FlexGrid::cellsEdited, this, [this] {
        grid::widenColsToText(m_grid);
        m_edited();
    });
    connect(&g, &grid::FlexGridModel::keyDown, this, [this](int &key, int) { keyDown(key); });
    connect(&g, &grid::FlexGridModel::mouseDown, this, [this](int button, int, float, float) {
        if (button != grid::flex::RightButton)
            return;
        const grid::FlexGridModel &m = m_grid.model();
        // Only a data row of the action column runs the helper; its heading still gets the menu.
        // Until setRightPressAction is called m_rightPress is empty, so every right press goes to
        // the menu.
        if (m_rightPress && m.mouseCol() == m_actionCol && m.mouseRow() >= m.fixedRows()) {
            m_rightPress();
            m_edited();
            return;
        }
        if (mnupopup *menus = popupMenus())
            menus->doPop(m_grid);
    });
    reset();
}

void EpiGridKeys::declareColumns(const std::map<int, grid::ColumnRule> &columns)
{
    // Figures from the first value column on, each column by its quantity; the age-sex groups before it are the
    // sheet's own. A second point is refused in the sheets' own words.
    grid::ColumnRule other = m_values;
    // Set on a copy, so m_values stays as given and each later declaration starts from it again.
    other.saysPoint = QStringLiteral("Please enter valid input");
    grid::GridContract values = grid::GridContract::editable(other);
    for (int c = 0; c < m_first; ++c)
        values.column(c, grid::readOnlyCells());
    for (auto [c, rule] : columns) {
        rule.saysPoint = other.saysPoint;
        values.column(c, rule);
    }
    values.windowDeletes = true;
    m_grid.declare(values);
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
    // The box is kept after its first use, so its visibility is tested, not its existence.
    if (m_editor && m_editor->box()->isVisible())
        return true;
    const QWidget *focus = QApplication::focusWidget();
    return m_grid.hasOpenEdit() && focus && (focus == &m_grid || m_grid.isAncestorOf(focus));
}

void EpiGridKeys::enterCell() {}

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
        // Writes only when the text changes, so walking through tidy cells does not mark the sheet
        // as edited.
        if (epiNumberText(*whole) != t) {
            g.setText(epiNumberText(*whole));
            m_edited();
        }
        return;
    }
    // For text that is no number as a whole, digits are gathered up to the first other character
    // or second point: "12.5.3x" gives "12.5".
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
    // The leading zero turns ".5" into "0.5" and gives text without leading digits, such as "abc",
    // the value 0.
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
        // Made at the first F2 and reused. Its guard shows an error raised by the work and then
        // gives the focus back to the grid.
        if (!m_editor) {
            m_editor = new GridEditor(m_grid.parentWidget() ? m_grid.parentWidget() : &m_grid);
            m_editor->setGuard([this](const std::function<void()> &work) {
                ui::guardHandler(work, ui::plainError());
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
    // The selection is clipped to value cells: with m_first 2, a selection over columns 0 to 3
    // empties only 2 and 3. The callback then runs once for the whole block, and not at all if it
    // was already empty.
    for (int r = std::max(g.selTop(), g.fixedRows()); r <= g.selBottom(); ++r)
        for (int c = std::max(g.selLeft(), m_first); c <= g.selRight(); ++c)
            if (!g.textMatrix(r, c).isEmpty()) {
                g.setTextMatrix(r, c, QString());
                changed = true;
            }
    if (changed)
        m_edited();
}

} // namespace vorn
