// frmDALYCal: the DALY calculator: YLD and YLL starting ages of their own, Build Age Intervals with the check
// that they combine, the two input sheets and one IYLD, YLL and DALY row per chosen DAP set.
#pragma once
#include "calculators/CalcAgeDefs.h"
#include "calculators/CalcCompute.h"
#include "calculators/CalcDap.h"
#include "calculators/CalcDataGrid.h"
#include "calculators/CalculatorForms.h"
#include "platform/grid/FlexGrid.h"
#include <QWidget>
#include <memory>

class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

namespace vorn {

class GridEditor;

class frmDALYCal : public QWidget
{
    Q_OBJECT
public:
    frmDALYCal(const CalculatorEnv &env, CalculatorShared &shared, QWidget *parent = nullptr);
    ~frmDALYCal() override;

    bool bDALYCalcActive() const { return m_active; }

    void Form_Activate();
    void ID_BUILD_Click();
    void CmdInputData_Click();
    void ID_COMPUTE_Click();

    const vb::Variant &ArrAsgYllCal() const { return m_asgYll; }
    const vb::Variant &ArrAsgYldCal() const { return m_asgYld; }
    const vb::Variant &ArrAgeMapCal() const { return m_ageMap; }

    QLabel *Label6 = nullptr;
    grid::FlexGrid *flexBuiltInDAP = nullptr;
    QLabel *Label1 = nullptr;
    grid::FlexGrid *AgeDefYldCal = nullptr;
    grid::FlexGrid *AgeDefYllCal = nullptr;
    QPushButton *ID_BUILD = nullptr;
    QPushButton *CmdInputData = nullptr;
    QPushButton *ID_COMPUTE = nullptr;
    QLabel *Label5 = nullptr;
    QLineEdit *ID_DecPlcs = nullptr;
    QLabel *Label2 = nullptr;
    grid::FlexGrid *flexData = nullptr;
    QLabel *Label3 = nullptr;
    grid::FlexGrid *flexYLLData = nullptr;
    QLabel *Label4 = nullptr;
    grid::FlexGrid *flexDALYData = nullptr;
    QLabel *Image3 = nullptr, *Image4 = nullptr, *Image5 = nullptr, *Image6 = nullptr;
    QMenu *mnu_File = nullptr;

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Form_Load();
    void wireAgeGrid(grid::FlexGrid *g, std::unique_ptr<CalcAgeGridEditor> &editor);
    void wireDataGrid(grid::FlexGrid *g, std::unique_ptr<CalcDataGridEditor> &editor, const QString &invalidKey,
                      QLabel *marker);
    void cutResults();
    // The three sheets one under the other, each showing all its rows and columns.
    void layoutSheets();
    void layoutSheetsNow();

    const CalculatorEnv &m_env;
    CalculatorShared &m_shared;
    bool m_active = false;
    bool m_entering = false;
    int m_pending = 0;
    vb::Variant m_asgYll, m_asgYld, m_ageMap;
    QWidget *m_client = nullptr;
    GridEditor *m_edit = nullptr;
    std::unique_ptr<CalcDapEditor> m_dapEditor;
    ui::PrompterNotices m_shown; // what the grid rules tell, shown at once
    std::unique_ptr<CalcAgeGridEditor> m_yldAgeEditor, m_yllAgeEditor;
    std::unique_ptr<CalcDataGridEditor> m_yldEditor, m_yllEditor;
};

} // namespace vorn
