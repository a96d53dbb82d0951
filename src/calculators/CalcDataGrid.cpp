#include "calculators/CalcDataGrid.h"
#include "setup/EntryRule.h"
#include "calculators/CalcCompute.h"
#include "platform/ui/KeyCodes.h"

namespace vorn {

CalcDataGridEditor::CalcDataGridEditor(grid::FlexGridModel &grid, int &pendingCol, bool replaceOnType,
                                       QString invalidKeyText, ui::NoticeSink *messages)
    : m_g(grid), m_pending(pendingCol), m_replace(replaceOnType), m_invalidKey(std::move(invalidKeyText)),
      m_messages(messages)
{
}

void CalcDataGridEditor::EnterCell()
{
    if (m_pending != 0) {
        const int c = m_pending;
        m_pending = 0;
        if (c < m_g.cols())
            m_g.setCol(c);
    }
    m_old = m_g.text();
    m_oldHeld = m_replace && !m_old.isEmpty();
}

namespace {

// What a row of the data grids holds, by the label the windows give it (the rows are the quantities, the columns
// the age groups): ages, durations, disability weights, deaths, cases.
grid::ColumnRule rowRule(const QString &label)
{
    const QString l = label.trimmed().toLower();
    if (l.startsWith(QLatin1String("age")))
        return entryRule(Quantity::Age);
    if (l == QLatin1String("duration"))
        return entryRule(Quantity::Duration);
    if (l.contains(QLatin1String("weight")))
        return entryRule(Entry::Share);
    if (l == QLatin1String("deaths"))
        return entryRule(Quantity::Deaths);
    return entryRule(Quantity::Population);
}

} // namespace

grid::GridColumns calcDataColumns()
{
    return {{QString(), 2000, grid::readOnlyCells()}};
}

grid::GridContract CalcDataGridEditor::contract() const
{
    grid::ColumnRule figures = entryRule(Quantity::Population);
    // A second point is a key the figures cannot take as much as a letter is: both get the window's words.
    figures.saysCharacter = m_invalidKey;
    figures.saysPoint = m_invalidKey;
    grid::GridContract c = grid::GridContract::editable(figures);
    grid::declareColumns(c, calcDataColumns());
    c.windowDeletes = true;
    // A finished figure (Enter, a paste) within its row's range.
    c.check = [g = &m_g](int row, int col, const QString &text) {
        return grid::valueRefusal(rowRule(g->textMatrix(row, 0)),
                                  QStringLiteral("The cell ") + grid::gridCellName(*g, row, col), text, true);
    };
    return c;
}

void CalcDataGridEditor::LeaveCell()
{
    m_old.clear();
    m_oldHeld = false;
    if (!checking || !checking())
        return;
    const int row = m_g.row(), col = m_g.col();
    const QString t = m_g.textMatrix(row, col);
    if (row != 1 || col < 1 || t.isEmpty())
        return;
    if (calcAgeCellValid(t, m_g.textMatrix(0, col)))
        return;
    ui::notify(m_messages, {QStringLiteral("Not a valid entry")});
    m_g.setTextMatrix(row, col, QString());
    m_pending = col;
    if (takeFocus)
        takeFocus();
}

void CalcDataGridEditor::KeyDown(int &keyCode)
{
    if (keyCode != ui::key::Delete)
        return;
    // The rows are the sheet's own (inputs by position, results under them): Delete empties, never removes.
    for (int r = std::max(m_g.selTop(), m_g.fixedRows()); r <= m_g.selBottom(); ++r)
        for (int c = std::max(m_g.selLeft(), m_g.fixedCols()); c <= m_g.selRight(); ++c)
            m_g.setTextMatrix(r, c, QString());
}

} // namespace vorn
