#include "calculators/CalcDataGrid.h"
#include "calculators/CalcCompute.h"
#include "platform/ui/KeyCodes.h"

namespace vorn {

namespace {
constexpr int kCtrlL = 12;
}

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

void CalcDataGridEditor::KeyPress(int &keyAscii)
{
    const int k = keyAscii;
    const int row = m_g.row(), col = m_g.col();
    const int lastCol = m_g.cols() - 1, lastRow = m_g.rows() - 1;
    QString t = m_g.text();
    if (k == ui::key::Return) {
        if (col < lastCol) {
            m_g.setCol(col + 1);
        } else if (row < lastRow) {
            m_g.setRow(row + 1);
            m_g.setCol(m_g.fixedCols());
        } else if (m_replace) {
            if (lastCellDone)
                lastCellDone();
        } else {
            m_g.setCol(m_g.fixedCols());
        }
        m_g.ensureVisible(m_g.row(), m_g.col());
        return;
    }
    if (k == ui::key::Back) {
        t.chop(1);
        m_g.setText(t);
        return;
    }
    if (k == kCtrlL) {
        m_g.setText(QString());
        return;
    }
    if (k == ui::key::Escape && m_replace) {
        m_g.setText(m_old);
        return;
    }
    if (col == 0)
        return;
    const bool digit = k >= '0' && k <= '9';
    if (digit || k == '.') {
        if (m_oldHeld) {
            t.clear();
            m_oldHeld = false;
        }
        // One decimal point: "1.2.3" is no number.
        if (k == '.' && t.contains(QLatin1Char('.')))
            return;
        m_g.setText(t + QChar(k));
        return;
    }
    // The text typed so far stays; the key is refused.
    ui::notify(m_messages, {m_invalidKey});
    if (takeFocus)
        takeFocus();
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
