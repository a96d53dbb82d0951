// frmDale: "DALE Results": life expectancy and DALE at birth of every BPU for one year and DAP set, rounded to
// the DALE decimals; exported or printed.
#pragma once
#include "lifetable/LifeTableForms.h"
#include "platform/ui/CommonDialog.h"
#include <QWidget>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace vorn {

class frmDale : public QWidget
{
    Q_OBJECT
public:
    explicit frmDale(const LifeTableEnv &env, QWidget *parent = nullptr);

    // The lists and the grid from the study and the DALE array, at the first year and DAP set.
    void reload();
    // Fills the grid from ArrDale for the year and DAP indices; false after a failure (shown).
    bool flxdalefill(int yearIndex, int dapIndex);
    void cmbyr_Click();
    void cmvorn_Click();
    // Enter in the decimals box, and the Refresh button.
    void applyDecimals();
    void cmdSave_Click();
    void cmdPrint_Click();

    // The DAP set's text in the list: its id and values in words (dapSetWords).
    static QString dapText(const vb::VArray &MtxDAP, int row);

    QComboBox *cmbyr, *cmvorn;
    QLineEdit *txtDecimals;
    grid::FlexGrid *flxdale;
    QPushButton *cmdRefresh, *cmdSave, *cmdPrint, *cmdCancel;
    ui::CommonDialog CommonDialog1;
    int yearIndex() const { return m_year; }
    int dapIndex() const { return m_dap; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    LifeTableEnv m_env;
    int m_year = 0, m_dap = 0;
};

} // namespace vorn
