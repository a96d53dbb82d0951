// frmgridtest: the error window "Errors to be rectified", the error list as a grid; also the computation's check table.
#pragma once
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

    grid::FlexGrid *MSFlexGrid1 = nullptr;
    QPushButton *cmdClose = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    // Widens the columns whose text is cut and the window with them (within the screen), then places the window
    // over the main window; done when first shown, so the computation's check table is fitted too.
    void fitAndPlace();

    void MSFlexGrid1_KeyDown(int &keyCode, int shift);
    void MSFlexGrid1_KeyPress(int &keyAscii);
    void MSFlexGrid1_MouseDown(int button, int shift, float x, float y);

    bool m_fitted = false;
};

} // namespace vorn
