// frmoiagd: the calculator of the average age at death in an open last age interval, one estimate per starting
// age typed into its grid.
#pragma once
#include "demography/DemographyForms.h"
#include "demography/OpenInterval.h"
#include <QWidget>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace vorn {

namespace grid {
class FlexGrid;
class FlexGridModel;
} // namespace grid
class GridEditor;

class frmoiagd : public QWidget
{
    Q_OBJECT
public:
    explicit frmoiagd(DemographyEnv env, QWidget *parent = nullptr);

    void cmd_calculate_Click();
    // The checks run as the user leaves a box or a start cell.
    void cb_cdml_LostFocus();
    void tb_pgr_LostFocus();
    void tbsum10_LostFocus();
    void tbsum45_LostFocus();
    void MsGrdOiagd_LeaveCell();

    QComboBox *cb_cdml() const { return m_family; }
    QLineEdit *tb_pgr() const { return m_pgr; }
    QLineEdit *tbsum10() const { return m_d10; }
    QLineEdit *tbsum45() const { return m_d45; }
    QPushButton *cmd_calculate() const { return m_calculate; }
    grid::FlexGridModel &MsGrdOiagd();
    grid::FlexGrid &grid() { return *m_grid; }

private:
    demog::OpenIntervalInputs inputs();
    bool deathCountRefused(QLineEdit *box);
    bool m_checking = false; // the window itself moves the cell: no cell check

    DemographyEnv m_env;
    QComboBox *m_family = nullptr;
    QLineEdit *m_pgr = nullptr, *m_d10 = nullptr, *m_d45 = nullptr;
    GridEditor *m_editor = nullptr;
    QPushButton *m_calculate = nullptr;
    grid::FlexGrid *m_grid = nullptr;
};

} // namespace vorn
