// The typing walk's grid part: every item of the grids' editing contract, run by real keys and clicks on each grid
// a window shows. It asks nothing of the grid's declaration: what a cell takes is found by typing into it.
#pragma once
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

namespace vorn::grid {
class FlexGridModel;
}

namespace gridwalk {

// Every cell's text, row by row: what a grid shows, to compare before and after a key.
QStringList textsOf(const vorn::grid::FlexGridModel &m);

struct GridFindings {
    std::string grid; // the grid's name in its window
    std::vector<std::string> findings;
};

// Runs the contract on every grid the window shows, on any page of its tab strips (nested ones too), each page
// shown by a click on its tab and each grid typed once; pages a person opens by choosing first are opened as a
// person at the keyboard opens them (Space on the first row of a grid that takes no typing and acts on a
// double-click, else a tick box ticked).
// The contract: Ctrl+A selects every cell; Ctrl+C copies; a grid that takes no typing refuses typing, cut, paste
// and Delete, saying why; in a cell that takes typing, typing replaces, Enter moves down the same column, a
// refused key is said naming the cell, a paste is taken only where typing the same text is, and a 5-row paste
// grows a grid that Enter grows; a right click makes its cell the current one.
// said: the texts of the boxes shown so far (the walk's prompter); alive: the window is still shown.
std::vector<GridFindings> typeEveryGrid(QWidget *window, QStringList &said, const std::function<bool()> &alive);

} // namespace gridwalk
