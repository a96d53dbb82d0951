// InputSheetPage: a page of the inputs window whose sheets are typed cell by cell (the demographic and
// cause-of-death tabs). Digits and a point replace the current value cell's text (the first key) or extend it,
// Enter goes on to the next value cell, Esc gives the cell being typed its text back, F2 opens the window's edit
// box over the cell and Delete empties the value cells of the selection. A paste or a cut (Ctrl+V, Ctrl+X or the
// grid's pop-up menu) and Delete are block edits: what they put into value cells is checked as the sheet checks
// it, a refused cell puts the whole block back, and the derived cells follow.
#pragma once
#include "platform/grid/GridColumns.h"
#include "platform/grid/GridContract.h"
#include "platform/ui/Progress.h"
#include "workbench/SheetImports.h"
#include "workbench/WorkbenchSetup.h"
#include "workbench/WorkbenchTabs.h"
#include <QStringList>
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace vorn {

class GridEditor;

namespace grid {
class FlexGrid;
}

// What the inputs window shares with its sheet pages; it lives as long as the window.
struct SheetPageShared {
    GridEditor *editor = nullptr;            // the window's F2 box
    const WorkbenchSetup *setup = nullptr;   // what the window read when it opened (causes, labels, BPUs)
    std::function<void()> fitSheets;         // widens every sheet's columns to their text
    std::function<void()> rebuildPopulation; // the computation's population arrays from the stored rows
    std::function<void()> rebuildDeaths;     // the computation's death arrays from the stored rows
    ui::Progress *progress = nullptr;        // the main window's bar (null: none)
    QString lastImport;                      // the import dialog starts at the file chosen last
};

class InputSheetPage : public WorkbenchPage
{
public:
    // The focus is on one of the page's sheets and a cell of it is being typed.
    bool editOpen() const override;
    // Some sheet of the page holds values typed or imported that are not confirmed.
    bool dirty() const;
    // The user chose to lose the values not confirmed.
    void dropEdits();

protected:
    // Where a sheet's value cells lie and how its keys work.
    struct Rules {
        int firstCol = 2;    // the first value column
        int colsAfter = 0;   // columns after the last value column (derived ones)
        int rowsAfter = 0;   // rows after the last value row (a totals row)
        bool nextRow = true; // Enter in the last value column goes on to the next row's first
        int minusCol = -1;   // the column whose values may start with '-'
        // What the value cells take: the entry rule of the sheet's quantity, and columns of another one.
        grid::ColumnRule values = {};
        std::map<int, grid::ColumnRule> columns = {};
        // The sheet's columns from column 0 on, given what its figures take: declared in place of the read-only
        // columns before firstCol, and laid out by columnsOf.
        grid::GridColumns (*columnTable)(const grid::ColumnRule &values) = nullptr;
        bool deleteKey = true; // Delete empties the selection's value cells
        // Delete on a selection from the first value column to the one before the last removes the current row; a
        // selection from the first value column to the last (either way) changes nothing.
        bool deleteRow = false;
        const char *table = "";         // what the sheet holds, as a comment on a cell names it
        QStringList firstColWords = {}; // the words column 0 takes in place of a label (a model region)
    };

    InputSheetPage(WorkbenchContext &context, SheetPageShared &shared, QWidget *parent = nullptr);

    // Takes grid as the page's next sheet (its index is returned) and wires its keys and its pop-up menu.
    int addSheet(grid::FlexGrid *grid, Rules rules);
    // The sheet's value cells take another rule from now on (the figures are typed per another number).
    void setValueRule(int sheet, const grid::ColumnRule &rule);
    // The sheet's column table as its figures are typed now (empty when it has none).
    grid::GridColumns columnsOf(int sheet) const;
    grid::FlexGrid *gridOf(int sheet) const { return m_sheets[size_t(sheet)].grid; }
    bool isValueCell(int sheet, int row, int col) const;
    bool isDirty(int sheet) const { return m_sheets[size_t(sheet)].dirty; }
    void setDirty(int sheet, bool on) { m_sheets[size_t(sheet)].dirty = on; }
    // The sheet's values were stored: nothing is being typed on it any more.
    void stored(int sheet);
    // Confirm's question answered No: says that nothing was stored and the sheet keeps what it shows.
    static void declined();
    // Every sheet, as another BPU is chosen: scrolled back to its start, so nothing of the last BPU's place stays.
    void scrollSheetsHome();
    // The file, format and (for a database) table of an import the user confirms; nothing when they cancel.
    std::optional<ImportRequest> askImport(const QString &what, const QString &format, const QString &tableTitle);
    const WorkbenchSetup &setup() const { return *m_shared.setup; }
    void fitSheets() { m_shared.fitSheets(); }

    // After a cell of sheet's row was typed or given back its text.
    virtual void cellChanged(int sheet, int row) = 0;
    // After Delete, a paste or a cut changed cells (or rows) of sheet.
    virtual void cleared(int sheet) = 0;
    // The right button on sheet: the grid pop-up menu.
    virtual void popupMenu(int sheet);
    // Enter in sheet's current cell, once a cell being typed is finished: true when the page moved on itself.
    virtual bool enterKey(int sheet)
    {
        (void)sheet;
        return false;
    }
    // Why the sheet refuses text put into a value cell by a paste (row from 1); nothing when it takes it.
    virtual std::optional<QString> pastedFault(int sheet, int row, int col, const QString &text) const
    {
        (void)sheet, (void)row, (void)col, (void)text;
        return std::nullopt;
    }
    // Runs edit (a paste, a cut, Delete) on sheet as one block edit: cells other than value cells keep their
    // texts, pastedFault decides on each value cell it changed (a refusal is shown and the block put back), and the
    // sheet then counts as changed and its derived cells follow.
    void blockEdit(int sheet, const std::function<void()> &edit);
    // The text a value cell takes when typed: digits with at most one point, a leading '-' where the sheet allows.
    bool typable(int sheet, int col, const QString &text) const;

    SheetPageShared &m_shared;

private:
    struct Sheet {
        grid::FlexGrid *grid = nullptr;
        Rules rules;
        bool dirty = false;
        bool dirtyBefore = false; // before the cell being typed was opened, for Esc to put back
    };

    void declareSheet(int sheet);
    void keyDown(int sheet, int &keyCode, int shift);
    void deleteKey(int sheet);

    std::vector<Sheet> m_sheets;
};

} // namespace vorn
