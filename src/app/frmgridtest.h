// frmgridtest: the error window "Errors to be rectified", the error list as a grid; also the computation's check table.
#pragma once
#include "platform/value/Variant.h"
#include <QWidget>

class QPushButton;

namespace vorn {

namespace grid {
class FlexGrid;
}

// Filled from the error list when it loads; Close or Esc unloads it. Rows the user removes or cells typed change
// only the grid, never the list.
class frmgridtest : public QWidget
{
    Q_OBJECT
public:
    explicit frmgridtest(QWidget *parent = nullptr);

    // Every road that shows the error window comes here. A window left open from an earlier showing is replaced, so
    // the window holds the list as it is now (or the given table: the computation's check table), fitted anew;
    // it opens owned by the main window and comes in front.
    static void showFresh(const vb::VArray *table = nullptr);

    grid::FlexGrid *MSFlexGrid1 = nullptr;
    QPushButton *cmdClose = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    // Widens the columns whose text is cut and the window with them (within the screen), then places the window
    // over the main window; done when first shown, so the computation's check table is fitted too.
    void fitAndPlace();

    void MSFlexGrid1_KeyDown(int &keyCode, int shift);
    void MSFlexGrid1_MouseDown(int button, int shift, float x, float y);

    bool m_fitted = false;
};

} // namespace vorn
