// Calculator age definitions: the starting-age grids' cell rules, the program-wide definitions and labels that
// Build Age Intervals makes, and the check that the DALY calculator's YLL and YLD groups combine.
#pragma once
#include "platform/grid/FlexGridModel.h"
#include "platform/grid/GridContract.h"
#include "platform/ui/Notice.h"
#include "platform/value/Variant.h"
#include <QString>
#include <vector>

namespace vorn {

// What both calculator windows share for the whole run.
struct CalculatorShared {
    vb::Variant ArrAgeDfnCal; // (rows, 0 To 2): column 0 the YLL starting ages, 1 the YLD ones, as typed
    vb::Variant ArrAsgCal;    // the YLL and YLD window's age-sex-group labels
};

// The cell rules of one starting-age grid: digits only, an age at most 1000, each row's age above the one before
// and below the one after (typing over a row never makes the list go down). firstRow is the first data row (0
// without a header row, 1 under one). A value the rules remove is told through messages.
class CalcAgeGridEditor
{
public:
    CalcAgeGridEditor(grid::FlexGridModel &grid, int firstRow, ui::NoticeSink *messages);

    // What the grid holds: whole starting ages, checked by the rules above; Enter on the last row adds one.
    grid::GridContract contract() const;
    void EnterCell();
    void LeaveCell();
    // Delete: removes the current row, or empties the first data row's cell.
    void KeyDown(int &keyCode);

private:
    // The row's value (the cell's, or text put there) breaks a rule: the message, else empty.
    QString refusal(int row) const;
    QString refusal(int row, const QString &text) const;

    grid::FlexGridModel &m_g;
    int m_first;
    ui::NoticeSink *m_messages;
    QString m_old;
    bool m_oldHeld = false;
};

// The texts of one grid column from firstRow on, into column col of a definitions array of rows rows.
void copyAgeColumn(const grid::FlexGridModel &g, int firstRow, vb::VArray &defs, int col);
// True when some data cell of the column holds text.
bool hasAgeDefinition(const grid::FlexGridModel &g, int firstRow);
// What keeps a starting-age column from making age groups, naming the row as the user counts them (the first data
// row is row 1): an empty row between ages, an age not above the one before it, one above 1000. Empty rows at the
// end are no ages. Empty when the column may be built; the label of the column (e.g. "YLL") leads the message.
QString ageListProblem(const grid::FlexGridModel &g, int firstRow, const QString &column = {});

// How the DALY calculator combines its two sets of groups (from FnMapAgeGrps or FnMatchAgeGrps).
struct CalcAgeMap {
    bool feasible = false;
    bool yldIsTarget = true;         // the DALY rows are laid out on the YLD groups, else on the YLL groups
    std::vector<int> sourceToTarget; // for each group of the other list (by position), its target group
};
// ArrAgeMapCal: FnMapAgeGrps for lists of one length, else FnMatchAgeGrps (YLD labels first).
vb::Variant calcAgeMapArray(const vb::Variant &yldLabels, const vb::Variant &yllLabels);
CalcAgeMap calcAgeMap(const vb::Variant &ArrAgeMapCal);

// The one rule for a typed age: lower <= age < upper + 1 (the label's last year plus one), any age from the lower
// bound on in the open group.
bool ageInGroup(double age, const QString &label);
// The group's ages as the messages say them: "0 to under 5", "60 and over".
QString ageGroupText(const QString &label);

} // namespace vorn
