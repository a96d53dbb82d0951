// frmYLLCal: the YLL, IYLD and PYLD calculator: DAP sets, starting ages, Build Age Intervals, Input Data and one
// result row per chosen set under the typed figures.
#pragma once
#include "calculators/CalcAgeDefs.h"
#include "calculators/CalcCompute.h"
#include "calculators/CalcDap.h"
#include "calculators/CalcDataGrid.h"
#include "calculators/CalculatorForms.h"
#include "platform/grid/FlexGrid.h"
#include <QWidget>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

namespace vorn {

class GridEditor;

class frmYLLCal : public QWidget
{
    Q_OBJECT
public:
    frmYLLCal(const CalculatorEnv &env, CalculatorShared &shared, QWidget *parent = nullptr);
    ~frmYLLCal() override;

    bool bYLLCalcActive() const { return m_active; }

    void ID_BUILD_Click();
    void CmdInputData_Click();
    void ID_COMPUTE_YLL_Click();
    void ID_COMPUTE_YLD_Click();
    void ID_COMPUTE_PYLD_Click();
    void SetAgeDefData();
    // The compute button of the mode shown now.
    QPushButton *computeButton() const;

    QLabel *Label6 = nullptr;
    grid::FlexGrid *flexBuiltInDAP = nullptr;
    QLabel *Label1 = nullptr;
    grid::FlexGrid *AgeDef = nullptr;
    QPushButton *ID_BUILD = nullptr;
    QPushButton *CmdInputData = nullptr;
    QPushButton *ID_COMPUTE_YLL = nullptr;
    QPushButton *ID_COMPUTE_YLD = nullptr;
    QPushButton *ID_COMPUTE_PYLD = nullptr;
    QLabel *Label3 = nullptr;
    QComboBox *cbCOBLst = nullptr;
    QLabel *Label4 = nullptr;
    QLineEdit *txtUserIden = nullptr;
    QLabel *Label5 = nullptr;
    QLineEdit *ID_DecPlcs = nullptr;
    QLabel *Label2 = nullptr;
    grid::FlexGrid *flexData = nullptr;
    QLabel *Image3 = nullptr, *Image4 = nullptr, *Image5 = nullptr, *Image6 = nullptr, *Image7 = nullptr;
    QMenu *mnu_File = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Form_Load();
    void cbCOBLst_Commit();
    void ID_DecPlcs_LostFocus();
    void computeYld(CalcKind kind);
    // The sets chosen in the DAP grid, or none after telling the user what to correct.
    bool chooseSets(std::vector<CalcDapSet> &sets);
    // A refused computation: the earlier result rows go (they belong to other figures), the message is shown
    // and the cell to correct becomes the current one.
    void refuse(CalcKind kind, const CalcResult &res);
    // The data sheet shows all its rows and columns, the window grown to hold it while figures are entered.
    void fitSheet();
    void fitSheetNow();
    void wireDataGrid();
    void wireAgeGrid();
    void wireDapGrid();

    const CalculatorEnv &m_env;
    CalculatorShared &m_shared;
    int16_t m_mode = 0; // the mode of the last Build (the menu's at load)
    bool m_active = false;
    bool m_entering = false; // Input Data pressed: the age groups are fixed
    int m_pending = 0;
    QWidget *m_client = nullptr;
    GridEditor *m_edit = nullptr;
    std::unique_ptr<CalcDapEditor> m_dapEditor;
    ui::PrompterNotices m_shown; // what the grid rules tell, shown at once
    std::unique_ptr<CalcAgeGridEditor> m_ageEditor;
    std::unique_ptr<CalcDataGridEditor> m_dataEditor;
};

} // namespace vorn
