#include "calculators/CalcDap.h"
#include "calculators/CalcNumbers.h"
#include "kernel/DapEntry.h"
#include "platform/ui/KeyCodes.h"
#include "platform/value/Runtime.h"

namespace vorn {

namespace {

constexpr int kCustomRow = 5;
constexpr int kSelectCol = 5;

const char *const kBuiltIn[4][4] = {
    {"0", "0", "", ""}, {"0.03", "1", "0.04", "0.1658"}, {"0", "1", "0.04", "0.1658"}, {"0.03", "0", "", ""}};

QString setName(const grid::FlexGridModel &g, int row)
{
    return g.textMatrix(row, 0) + QStringLiteral(" DAP set");
}

} // namespace

void fillCalcDapGrid(grid::FlexGridModel &g, bool dalyLabels)
{
    const grid::GridColumns columns = dapColumns();
    g.setRows(6);
    g.setCols(int(columns.size()));
    g.setFixedRows(1);
    g.setFixedCols(1);
    grid::layOutColumns(g, columns);
    for (int k = 0; k < 4; ++k) {
        g.setTextMatrix(k + 1, 0,
                        (dalyLabels ? QStringLiteral("Built In-") : QStringLiteral("Built In ")) + QString::number(k));
        for (int c = 0; c < 4; ++c)
            g.setTextMatrix(k + 1, c + 1, QString::fromLatin1(kBuiltIn[k][c]));
    }
    g.setTextMatrix(kCustomRow, 0, QStringLiteral("Custom"));
    for (int c = 1; c <= 4; ++c)
        g.setTextMatrix(kCustomRow, c, QString());
    for (int r = 1; r <= kCustomRow; ++r)
        g.setTextMatrix(r, kSelectCol, QStringLiteral("False"));
}

CalcDapEditor::CalcDapEditor(grid::FlexGridModel &grid, int &pendingCol, bool dalyWindow, ui::NoticeSink *messages)
    : m_g(grid), m_pending(pendingCol), m_messages(messages), m_daly(dalyWindow)
{
}

void CalcDapEditor::Click()
{
    if (m_g.col() != kSelectCol)
        return;
    const int r = m_g.row();
    if (m_g.textMatrix(r, 1).isEmpty() || m_g.textMatrix(r, 2).isEmpty())
        return;
    const bool on = m_g.textMatrix(r, kSelectCol) == QLatin1String("False");
    m_g.setTextMatrix(r, kSelectCol, on ? QStringLiteral("True") : QStringLiteral("False"));
    selectionMade = true;
}

void CalcDapEditor::EnterCell()
{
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
    if (r == 0 || t.isEmpty() || m_g.textMatrix(0, c).toUpper() != QLatin1String("R"))
        return;
    const double v = vb::Val(t);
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
        if (g.textMatrix(row, kSelectCol).toUpper() != QLatin1String("TRUE"))
            continue;
        const DapEntryCheck check = checkDapEntry(g.textMatrix(row, 1), g.textMatrix(row, 2), g.textMatrix(row, 3),
                                                  g.textMatrix(row, 4));
        if (!check.ok()) {
            CalcDapChoice out;
            out.refusal = dapEntryMessage(setName(g, row), check);
            out.row = row;
            out.col = check.col;
            return out;
        }
        CalcDapSet set;
        set.index = row - 1;
        set.r = check.r;
        set.K = check.K;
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
    return prefix + vb::CStr(vb::Variant(set.r)) + QLatin1Char(',') + vb::CStr(vb::Variant(set.K)) + QLatin1Char(']');
}

} // namespace vorn
