// EpiGridKeys: the epidemiological and disability-weight grids' declaration (figures from the first value column,
// typed as the grid contract types them) and what the sheets add: leaving a cell rewrites it as its number (0.50
// as 0.5, .5 as 0.5); Delete empties the selected value cells (rows stay, so every row keeps its age-sex group);
// F2 opens a text box over the cell; the right button opens the grids' shared edit menu, or a column's own helper.
#pragma once
#include "platform/grid/GridContract.h"
#include <QObject>
#include <QString>
#include <functional>
#include <map>

class QLineEdit;

namespace vorn {

class GridEditor;

namespace grid {
class FlexGrid;
}

class EpiGridKeys : public QObject
{
public:
    // firstValueCol: the first column that takes values, each by the rule values unless declareColumns gives it its
    // own; edited is called after every change of a cell.
    EpiGridKeys(grid::FlexGrid &grid, int firstValueCol, grid::ColumnRule values, std::function<void()> edited);
    // The value columns' own rules from now on (by column).
    void declareColumns(const std::map<int, grid::ColumnRule> &columns);
    // Forget the text kept at the current cell (the grid was refilled).
    void reset();
    // A cell is being typed (keys changed it since it was entered) while the grid has the focus, or the F2 box is
    // open.
    bool editOpen() const;
    // The F2 box, once opened.
    QLineEdit *editBox() const;
    // A right-button press on this column runs action in place of the edit menu (the age column's helper).
    void setRightPressAction(int column, std::function<void()> action);

private:
    void enterCell();
    void leaveCell();
    void keyDown(int &key);

    grid::FlexGrid &m_grid;
    int m_first;
    grid::ColumnRule m_values;
    std::function<void()> m_edited;
    GridEditor *m_editor = nullptr;
    int m_actionCol = -1;
    std::function<void()> m_rightPress;
};

} // namespace vorn
