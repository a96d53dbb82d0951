// The calculators' DAP grid: four built-in discounting and age-weighting sets and one custom set, their choice,
// the editing of the custom row and the sets handed to a computation.
#pragma once
#include "platform/grid/FlexGridModel.h"
#include "platform/grid/GridContract.h"
#include "platform/ui/Notice.h"
#include "platform/value/Variant.h"
#include <QString>
#include <functional>
#include <vector>

namespace vorn {

// One chosen DAP set as the computation takes it. Beta and C are Empty when their cells are empty.
struct CalcDapSet {
    int index = 0; // 0 to 3 the built-in sets, 4 the custom set
    double r = 0;
    double K = 0;
    vb::Variant Beta;
    vb::Variant C;
};

// Fills the grid as the window loads it: 6 rows, the DAP grids' columns (dapColumns), one fixed row and column,
// the built-in rows labelled "Built In 0".. (YLL and YLD window) or "Built In-0".. (DALY window), "Custom",
// every set "False".
void fillCalcDapGrid(grid::FlexGridModel &g, bool dalyLabels);

// The DAP grid's handlers. The pending column is the window's (shared with its data grids).
class CalcDapEditor
{
public:
    // messages: where the window shows a refused value.
    CalcDapEditor(grid::FlexGridModel &grid, int &pendingCol, bool dalyWindow, ui::NoticeSink *messages);

    // The grid takes the focus again after a refused value.
    std::function<void()> takeFocus;

    // What the grid holds: only the custom row's r, K, Beta and C are typed, in their entry ranges.
    static grid::GridContract contract();
    void Click();
    void EnterCell();
    void LeaveCell();

    // Set by every toggle of a selection.
    bool selectionMade = false;

private:
    grid::FlexGridModel &m_g;
    int &m_pending;
    ui::NoticeSink *m_messages;
    bool m_daly;
    QString m_saved;
    bool m_replace = false;
};

// The chosen sets, in grid order, read from the grid as it stands (so a value cleared after it was chosen is not
// used). A chosen set outside the DAP entry ranges (kernel/DapEntry.h) gives the message naming the cell, and no
// sets.
struct CalcDapChoice {
    std::vector<CalcDapSet> sets;
    QString refusal;
    int row = -1, col = -1; // the refused cell
};
CalcDapChoice chosenDapSets(const grid::FlexGridModel &g);

// The heading of a result row: prefix r "," K "]" (YLL[0.03,1]).
QString calcHeading(const QString &prefix, const CalcDapSet &set);

} // namespace vorn
