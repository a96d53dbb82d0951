/*
 * Keeps a column of starting ages strictly rising, first cell by cell while the user types and
 * then as a whole before age groups are built from it. The editor's private refusal check serves
 * both the grid contract, for text not yet in the cell, and LeaveCell, for text already there.
 * EnterCell has to run before LeaveCell, because it stores the text that a refused entry falls
 * back to. The later functions copy the column out, turn the raw mapping array into a CalcAgeMap
 * and test an age against a group's label.
 */
#include "calculators/CalcAgeDefs.h"
#include "setup/EntryRule.h"
#include "compinputs/AgeSexGroups.h"
#include "platform/ui/KeyCodes.h"
#include "kernel/AgeGroupAlign.h"
#include "platform/value/Runtime.h"

namespace vorn {

namespace {
// The oldest age a starting age may be: the bounds table's.
double highestAge()
{
    // The contract gives the grid this same entry rule, so the limit quoted in the messages and
    // the one the cells enforce cannot drift apart.
    return wholeEntryRule(Quantity::Age).max;
}
} // namespace

CalcAgeGridEditor::CalcAgeGridEditor(grid::FlexGridModel &grid, int firstRow, ui::NoticeSink *messages)
    : m_g(grid), m_first(firstRow), m_messages(messages)
{
}

void CalcAgeGridEditor::EnterCell()
{
    m_old = m_g.text();
    m_oldHeld = !m_old.isEmpty();
}

QString CalcAgeGridEditor::refusal(int row) const
{
    return refusal(row, m_g.textMatrix(row, m_g.col()));
}

grid::GridContract CalcAgeGridEditor::contract() const
{
    grid::GridContract c = grid::GridContract::editable(wholeEntryRule(Quantity::Age), true);
    c.windowDeletes = true;
    // The lambda holds this, so the editor must outlive every copy of the contract. The column
    // argument is ignored: the check reads neighbours in the grid's current column.
    c.check = [this](int row, int, const QString &text) { return refusal(row, text); };
    return c;
}

QString CalcAgeGridEditor::refusal(int row, const QString &t) const
{
    // An empty cell passes, so a row can be cleared. A gap left this way between ages is caught
    // later by ageListProblem.
    if (t.isEmpty())
        return {};
    if (vb::Val(t) > highestAge())
        return QStringLiteral("A starting age cannot be above %1").arg(boundNumber(highestAge()));
    if (row > m_first) {
        const QString above = m_g.textMatrix(row - 1, m_g.col());
        // Val of an empty text is 0, so without this test an age of 5 under an empty row would
        // pass as greater than 0.
        if (above.isEmpty())
            return QStringLiteral("Fill the starting ages from the top: the row above is empty");
        if (!(vb::Val(t) > vb::Val(above)))
            return QStringLiteral("Each starting age must be greater than the one above it");
    }
    if (row + 1 < m_g.rows()) {
        const QString below = m_g.textMatrix(row + 1, m_g.col());
        // With rows 0, 5 and 10, typing 12 over the 5 passes the test against 0 but is refused
        // here, since 12 is not below 10. An empty row below sets no limit.
        if (!below.isEmpty() && !(vb::Val(t) < vb::Val(below)))
            return QStringLiteral("Each starting age must be less than the one below it (%1)").arg(below);
    }
    return {};
}

void CalcAgeGridEditor::LeaveCell()
{
    // The stored text serves one leave only: a second refused leave without an EnterCell between
    // them would put back an empty cell.
    const QString old = m_old;
    m_old.clear();
    m_oldHeld = false;
    const QString why = refusal(m_g.row());
    if (why.isEmpty())
        return;
    m_g.setText(old);
    ui::notify(m_messages, {why, ui::Severity::Exclamation});
}

void CalcAgeGridEditor::KeyDown(int &keyCode)
{
    if (keyCode != ui::key::Delete)
        return;
    // Taking a whole row out of a rising list leaves it rising and without a gap. The first data
    // row is only emptied, so the grid keeps a row to type in.
    const int r = m_g.row();
    if (r > m_first && m_g.rows() - m_g.fixedRows() > 1)
        m_g.removeItem(r);
    else
        m_g.setText(QString());
}

void copyAgeColumn(const grid::FlexGridModel &g, int firstRow, vb::VArray &defs, int col)
{
    // Grid row firstRow lands in row 0 of defs: with firstRow 1, grid row 3 goes to defs row 2.
    // The caller must have sized defs for that many rows.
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

QString ageListProblem(const grid::FlexGridModel &g, int firstRow, const QString &column)
{
    // If every row is blank, last ends at firstRow - 1, the loop below is skipped and no problem
    // is reported; hasAgeDefinition is the test for a column without ages.
    int last = g.rows() - 1;
    while (last >= firstRow && g.textMatrix(last, 0).trimmed().isEmpty())
        --last;
    const QString lead = column.isEmpty() ? QString() : column + QStringLiteral(" starting ages: ");
    for (int r = firstRow; r <= last; ++r) {
        const int shown = r - firstRow + 1;
        const QString t = g.textMatrix(r, 0).trimmed();
        if (t.isEmpty())
            return lead + QStringLiteral("row %1 is empty between starting ages. Fill it or delete it.").arg(shown);
        if (vb::Val(t) > highestAge())
            return lead
                   + QStringLiteral("the starting age in row %1 (%2) is above %3.")
                         .arg(shown)
                         .arg(t, boundNumber(highestAge()));
        // The text above cannot be empty here, because the previous pass would have returned on
        // it.
        if (r > firstRow) {
            const QString above = g.textMatrix(r - 1, 0).trimmed();
            if (!(vb::Val(t) > vb::Val(above)))
                return lead
                       + QStringLiteral("the starting age in row %1 (%2) is not greater than the one in row %3 (%4): "
                                        "the age groups would run backwards. Correct it before building them.")
                             .arg(shown)
                             .arg(t)
                             .arg(shown - 1)
                             .arg(above);
        }
    }
    return {};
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
    // The flag in element 0 must be a true Boolean and element 3 a table; otherwise the default
    // map, not feasible, goes back.
    if (a.at({0}).type() != vb::VarType::Boolean || !a.at({0}).toBool() || !a.at({3}).isArray())
        return m;
    m.yldIsTarget = vb::CLng(a.at({1})) == 0;
    const vb::VArray &table = a.at({3}).array();
    // Targets are pushed in table order, so the vector counts source groups from 0 whatever the
    // table's lower bound. Values are not range-checked here; computeDalyRows skips a target
    // outside its row.
    for (int i = table.lbound(1); i <= table.ubound(1); ++i)
        m.sourceToTarget.push_back(vb::CLng(table.at({i, 2})));
    m.feasible = true;
    return m;
}

bool ageInGroup(double age, const QString &label)
{
    const double lower = FnGetLwrAge(vb::Variant(label));
    const vb::Variant upper = FnGetUprAge(vb::Variant(label));
    // A text as upper bound marks the open group and an Empty one a label without a usable bound,
    // which holds no age. For a group from 0 to under 5, 4.9 is inside and 5 is not.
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
