// frmShowRslt: the result grid: one result kind (or input view) as causes by age-sex group, for one BPU and DAP set
// or summed over every BPU (the PAG2 view), with BPU navigation and sequela rows.
#pragma once
#include "platform/grid/FlexGrid.h"
#include "results/ComputeSession.h"
#include "results/ResultGridData.h"
#include "results/RsltGridExport.h"
#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;

namespace vorn {

class frmShowRslt : public QWidget
{
    Q_OBJECT
public:
    static constexpr const char *kFormName = "frmShowRslt";

    explicit frmShowRslt(ComputeSession &session, QWidget *parent = nullptr);
    ~frmShowRslt() override;

    // Public variables other windows set and read.
    int16_t AdwOrDbcPag2Cpl = 0; // the PAG2 view's result: 1 YLL, 2 IYLD, 3 IDALY, 4 PYLD, 5 PDALY
    int32_t iCurDAP = 0;         // the DAP set shown (row of MtxDAP)
    int32_t iCrntYear = 0;       // the year index of the sequela rows

    // One BPU and DAP set of arr, shown with the settings of the current result kind (flags->iRsltKind). The view
    // then works from that BPU and DAP set (navigation, DAP choice, sequela rows).
    void Adwbpucollapse(const vb::VArray &arr, int16_t bpu, int16_t measure, int32_t dap);
    // Every BPU of arr summed, for the DAP set iCurDAP; family 1 YLL, 2 YLD, 3 DALY.
    void AdwPag2collapse(const vb::VArray &arr, int16_t measure, int16_t family);

    // The DAP combo boxes as the menu entries fill them (GetDap of each row of MtxDAP), and the list index set
    // as the old control set it: the assignment raises the box's click.
    void fillDapList(QComboBox *box);
    void setListIndex(QComboBox *box, int index);

    // Handlers.
    void cmvorn_Click();
    void cmVORN_PAG2_Click();
    void cmdFirst_Click();
    void cmdLast_Click();
    void cmdNext_Click();
    void cmdPrev_Click();
    void msflgADW_DblClick();
    void cmdSavAs_Click();
    void print_Click();

    grid::FlexGridModel &msflgADW() { return m_grid->model(); }
    grid::FlexGrid *gridView() const { return m_grid; }
    QComboBox *cmvorn() const { return m_cmvorn; }
    QComboBox *cmVORN_PAG2() const { return m_cmPag2; }
    QLabel *Label2() const { return m_label2; }
    QLabel *lblBPU() const { return m_lblBPU; }
    QToolButton *cmdFirst() const { return m_first; }
    QToolButton *cmdPrev() const { return m_prev; }
    QToolButton *cmdNext() const { return m_next; }
    QToolButton *cmdLast() const { return m_last; }
    QPushButton *cmdSavAs() const { return m_savAs; }
    QPushButton *print() const { return m_print; }
    int16_t iCurBpu() const { return m_iCurBpu; }
    bool bPag2View() const { return m_bPag2View; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // The array and measure of the current iRsltKind (BPU view) or AdwOrDbcPag2Cpl (PAG2 view); null for others.
    const vb::VArray *kindArray(int16_t &measure) const;
    const vb::VArray *pag2Array(int16_t &measure) const;
    void navigate(int16_t index);
    void InsSqla();
    void InsSqlaPag2();
    void showTable(const vb::Variant &table, const std::array<int32_t, 3> &widths);
    // Widens the columns whose texts the grid would cut.
    void fitColumns();
    void bar(bool visible, int max = -1);
    void barAt(int value);

    ComputeSession &m_session;
    int m_barMax = 100; // the main window's bar starts at 100
    grid::FlexGrid *m_grid;
    QComboBox *m_cmvorn;
    QComboBox *m_cmPag2;
    QLabel *m_label2;
    QLabel *m_lblBPU;
    QToolButton *m_first, *m_prev, *m_next, *m_last;
    QPushButton *m_close;
    QPushButton *m_savAs;
    QPushButton *m_print;
    RsltExportState m_export;
    int16_t m_iCurBpu = 0;
    bool m_bPag2View = false;
    vb::VArray m_vPag2Rslt;
    int16_t m_iPag2Measure = 0;
    int16_t m_iPag2Kind = 0;
    bool m_placed = false;
};

} // namespace vorn
