// The calculators' data grids: typing figures into them, the age check when a cell of the age row is left, and
// Delete, which empties cells and never removes a row.
#pragma once
#include "platform/ui/Notice.h"
#include "platform/grid/FlexGridModel.h"
#include "platform/grid/GridColumns.h"
#include "platform/grid/GridContract.h"
#include <QString>
#include <functional>

namespace vorn {

// The data grids' columns before one per age group: the quantity each row holds, never typed. The result grids
// lay theirs out the same way.
grid::GridColumns calcDataColumns();

class CalcDataGridEditor
{
public:
    // replaceOnType: typing into a filled cell replaces its text and Esc gives it back (the YLL and YLD window);
    // without it typing extends the text. invalidKeyText is the message a key that is no figure gets; messages
    // is where the window shows what is refused.
    CalcDataGridEditor(grid::FlexGridModel &grid, int &pendingCol, bool replaceOnType, QString invalidKeyText,
                       ui::NoticeSink *messages);

    // Whether the age row is checked when a cell is left (while entering data).
    std::function<bool()> checking;
    // Enter in the grid's last cell (the YLL and YLD window: the focus goes to the compute button).
    std::function<void()> lastCellDone;
    std::function<void()> takeFocus;

    // What the grid holds: figures after the label column; Delete is the editor's (it never removes a row).
    // The window's own words refuse a key the figures cannot take.
    grid::GridContract contract() const;
    void EnterCell();
    void LeaveCell();
    void KeyDown(int &keyCode);

private:
    grid::FlexGridModel &m_g;
    int &m_pending;
    bool m_replace;
    QString m_invalidKey;
    ui::NoticeSink *m_messages;
    QString m_old;
    bool m_oldHeld = false;
};

} // namespace vorn
