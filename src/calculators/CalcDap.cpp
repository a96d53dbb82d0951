/*
 * Fills the DAP grid, handles its clicks and edits, and reads the chosen rows back as sets for a
 * computation. The row layout is shared knowledge: headings in row 0, the built-in sets next and
 * the custom set in row 5. A refused r is cleared in LeaveCell, which leaves its column in the
 * window's pending variable for the next EnterCell to return to. chosenDapSets checks each chosen
 * row again, so it does not rely on those handlers having run.
 */
#include "calculators/CalcDap.h"
#include "calculators/CalcNumbers.h"
#include "kernel/DapSetGrid.h"
#include "platform/grid/GridColumns.h"
#include "platform/ui/KeyCodes.h"
#include "platform/value/Runtime.h"

namespace vorn {

namespace {

// The row of the set a person types: after the built-in sets.
constexpr int kCustomRow = 5;

QString setName(const grid::FlexGridModel &g, int row)
{
    return grid::cellOf(g, row, dapkey::id) + QStringLiteral(" DAP set");
}

} // namespace

void fillCalcDapGrid(grid::FlexGridModel &g, bool dalyLabels)
{
    std::vector<DapSetTexts> sets = builtInDapList();
    // The empty entry becomes the custom row. kCustomRow must match its place, so a change in the
    // number of built-in sets needs a change there too.
    sets.push_back({});
    const int custom = int(sets.size()) - 1;
    fillDapGrid(g, sets, [&](int i) {
        return i == custom
                   ? QStringLiteral("Custom")
                   : (dalyLabels ? QStringLiteral("Built In-") : QStringLiteral("Built In ")) + QString::number(i);
    });
}

CalcDapEditor::CalcDapEditor(grid::FlexGridModel &grid, int &pendingCol, bool dalyWindow, ui::NoticeSink *messages)
    : m_g(grid), m_pending(pendingCol), m_messages(messages), m_daly(dalyWindow)
{
}

void CalcDapEditor::Click()
{
    if (!isDapSelectColumn(m_g, m_g.col()))
        return;
    const int r = m_g.row();
    const DapSetTexts set = dapSetOfRow(m_g, r);
    // A set without r or K cannot be toggled, which in practice concerns a custom row not yet
    // filled in.
    if (set.r.isEmpty() || set.K.isEmpty())
        return;
    toggleDapChosen(m_g, r);
    selectionMade = true;
}

void CalcDapEditor::EnterCell()
{
    // 0 means nothing is pending. The variable is cleared before the move, so a cell entry raised
    // by setCol does not move again.
    if (m_pending != 0) {
        const int c = m_pending;
        m_pending = 0;
        m_g.setCol(c);
    }
    const QString t = m_g.text();
    if (!t.isEmpty()) {
        m_saved = t;
        m_replace = true;
    }
}

grid::GridContract CalcDapEditor::contract()
{
    grid::GridContract c = grid::GridContract::editable(grid::readOnlyCells());
    dapValueColumns(c);
    c.keeps = [](int row, int) { return row != kCustomRow; };
    return c;
}

void CalcDapEditor::LeaveCell()
{
    const int r = m_g.row(), c = m_g.col();
    const grid::GridColumns columns = dapColumns();
    if (r == kCustomRow && c >= 0 && c < int(columns.size()) && !columns[size_t(c)].rule.readOnly && m_replace) {
        m_saved.clear();
        m_replace = false;
    }
    const QString t = m_g.textMatrix(r, c);
    // Only r is checked here, and an empty cell is let through; the remaining values are checked
    // in chosenDapSets.
    if (r == 0 || t.isEmpty() || grid::keyOf(m_g, c) != QLatin1String(dapkey::r))
        return;
    const double v = vb::Val(t);
    // 0 passes and 1 does not: 0.03 stays, while 1 or 3 is reported and cleared.
    if (v < 0 || v >= 1) {
        ui::notify(m_messages, {QStringLiteral("The value should be between 0 and 1"), ui::Severity::Information,
                                QStringLiteral("VORN")});
        m_g.setTextMatrix(r, c, QString());
        m_pending = c;
        if (takeFocus)
            takeFocus();
    }
}

CalcDapChoice chosenDapSets(const grid::FlexGridModel &g)
{
    CalcDapChoice chosen;
    for (int row = 1; row < g.rows() && row <= kCustomRow; ++row) {
        if (!dapChosen(g, row))
            continue;
        int col = -1;
        const DapEntryCheck check = checkDapRow(g, row, &col);
        if (!check.ok()) {
            // A new object is returned, so sets already collected from earlier rows are not handed
            // out with the refusal.
            CalcDapChoice out;
            out.refusal = dapEntryMessage(setName(g, row), check);
            out.row = row;
            out.col = col;
            return out;
        }
        CalcDapSet set;
        set.index = row - 1;
        set.r = check.r;
        set.K = check.K;
        // With K 0 Beta and C stay Empty even if their cells are filled, as no age weighting is
        // applied.
        if (check.K > 0) {
            set.Beta = vb::Variant(check.beta);
            set.C = vb::Variant(check.C);
        }
        chosen.sets.push_back(set);
    }
    return chosen;
}

QString calcHeading(const QString &prefix, const CalcDapSet &set)
{
    // The prefix must bring the opening bracket: "YLL[" with 0.03 and 1 gives "YLL[0.03,1]".
    return prefix + vb::CStr(vb::Variant(set.r)) + QLatin1Char(',') + vb::CStr(vb::Variant(set.K)) + QLatin1Char(']');
}

} // namespace vorn
