#include "calculators/CalcAgeDefs.h"
#include "compinputs/AgeSexGroups.h"
#include "kernel/AgeGroupAlign.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/UiServices.h"
#include "platform/value/Runtime.h"

namespace vorn {

namespace {
constexpr int kCtrlL = 12;
constexpr double kHighestAge = 1000;
} // namespace

CalcAgeGridEditor::CalcAgeGridEditor(grid::FlexGridModel &grid, int firstRow) : m_g(grid), m_first(firstRow) {}

void CalcAgeGridEditor::EnterCell()
{
    m_old = m_g.text();
    m_oldHeld = !m_old.isEmpty();
}

QString CalcAgeGridEditor::refusal(int row) const
{
    const QString t = m_g.textMatrix(row, m_g.col());
    if (t.isEmpty())
        return {};
    if (vb::Val(t) > kHighestAge)
        return QStringLiteral("A starting age cannot be above 1000");
    if (row > m_first) {
        const QString above = m_g.textMatrix(row - 1, m_g.col());
        if (above.isEmpty())
            return QStringLiteral("Fill the starting ages from the top: the row above is empty");
        if (!(vb::Val(t) > vb::Val(above)))
            return QStringLiteral("Each starting age must be greater than the one above it");
    }
    return {};
}

void CalcAgeGridEditor::KeyPress(int &keyAscii)
{
    const int k = keyAscii;
    QString t = m_g.text();
    if (k == ui::key::Return) {
        const QString why = refusal(m_g.row());
        if (!why.isEmpty()) {
            m_g.setText(QString());
            ui::prompter().msgBox(why, ui::vbOKOnly + ui::vbExclamation);
            return;
        }
        if (m_g.row() == m_g.rows() - 1)
            m_g.setRows(m_g.rows() + 1);
        m_g.setRow(m_g.row() + 1);
        m_g.ensureVisible(m_g.row(), m_g.col());
    } else if (k == ui::key::Back) {
        t.chop(1);
        m_g.setText(t);
    } else if (k == kCtrlL) {
        m_g.setText(QString());
    } else if (k == ui::key::Escape) {
        m_g.setText(m_old);
    } else if (k >= '0' && k <= '9') {
        if (m_oldHeld) {
            t.clear();
            m_oldHeld = false;
        }
        m_g.setText(t + QChar(k));
    }
}

void CalcAgeGridEditor::LeaveCell()
{
    m_old.clear();
    m_oldHeld = false;
    const QString why = refusal(m_g.row());
    if (why.isEmpty())
        return;
    m_g.setText(QString());
    ui::prompter().msgBox(why, ui::vbOKOnly + ui::vbExclamation);
}

void CalcAgeGridEditor::KeyDown(int &keyCode)
{
    if (keyCode != ui::key::Delete)
        return;
    const int r = m_g.row();
    if (r > m_first && m_g.rows() - m_g.fixedRows() > 1)
        m_g.removeItem(r);
    else
        m_g.setText(QString());
}

void copyAgeColumn(const grid::FlexGridModel &g, int firstRow, vb::VArray &defs, int col)
{
    for (int r = firstRow; r < g.rows(); ++r)
        defs.at({r - firstRow, col}) = vb::Variant(g.textMatrix(r, 0));
}

bool hasAgeDefinition(const grid::FlexGridModel &g, int firstRow)
{
    for (int r = firstRow; r < g.rows(); ++r)
        if (!g.textMatrix(r, 0).isEmpty())
            return true;
    return false;
}

vb::Variant calcAgeMapArray(const vb::Variant &yldLabels, const vb::Variant &yllLabels)
{
    if (yldLabels.array().ubound(1) == yllLabels.array().ubound(1))
        return FnMapAgeGrps(yldLabels, yllLabels);
    return FnMatchAgeGrps(yldLabels, yllLabels);
}

CalcAgeMap calcAgeMap(const vb::Variant &ArrAgeMapCal)
{
    CalcAgeMap m;
    if (!ArrAgeMapCal.isArray())
        return m;
    const vb::VArray &a = ArrAgeMapCal.array();
    if (a.at({0}).type() != vb::VarType::Boolean || !a.at({0}).toBool() || !a.at({3}).isArray())
        return m;
    m.yldIsTarget = vb::CLng(a.at({1})) == 0;
    const vb::VArray &table = a.at({3}).array();
    for (int i = table.lbound(1); i <= table.ubound(1); ++i)
        m.sourceToTarget.push_back(vb::CLng(table.at({i, 2})));
    m.feasible = true;
    return m;
}

bool ageInGroup(double age, const QString &label)
{
    const double lower = FnGetLwrAge(vb::Variant(label));
    const vb::Variant upper = FnGetUprAge(vb::Variant(label));
    if (upper.isString())
        return age >= lower;
    if (upper.isEmpty())
        return false;
    return age >= lower && age < upper.toDouble();
}

QString ageGroupText(const QString &label)
{
    const double lower = FnGetLwrAge(vb::Variant(label));
    const vb::Variant upper = FnGetUprAge(vb::Variant(label));
    const QString from = vb::CStr(vb::Variant(lower));
    if (upper.isString())
        return from + QStringLiteral(" and over");
    return from + QStringLiteral(" to under ") + vb::CStr(upper);
}

} // namespace vorn
