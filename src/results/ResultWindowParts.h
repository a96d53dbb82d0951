// What the result windows do alike with their grid and their place in the main window.
#pragma once
#include "platform/grid/FlexGrid.h"
#include "results/ComputeSession.h"
#include <QWidget>

namespace vorn {

// The shared pop-up menu on the grid's right button, and Escape closing the window from the grid or from
// anywhere else in the window.
void wireResultGrid(QWidget *window, grid::FlexGrid *grid, ComputeSession &session);

// Spreads the window over the whole of the main window's document area when it is a document there, so its
// frame and buttons are never beyond the main window's edge.
void fillDocumentArea(QWidget *window);

} // namespace vorn
