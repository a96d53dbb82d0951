// Frm6DResults: the PAG1 detail window: one slice of a six-axis result array (the units summed into their
// first-level aggregates) as causes by age-sex groups, stepped through the aggregates and DAP sets, with a cause's
// sequela rows opened and closed by a double-click, and saved to an exchange file.
#pragma once
#include "platform/grid/FlexGrid.h"
#include "platform/ui/CommonDialog.h"
#include "results/ComputeSession.h"
#include "results/ResultLookups.h"
#include <QWidget>
#include <memory>

class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;

namespace vorn {

class Frm6DResults : public QWidget
{
    Q_OBJECT
public:
    static constexpr const char *kFormName = "Frm6DResults";

    // The year position outlives the window: a new load whose year no label matches keeps the last one.
    struct Kept {
        int iYrIdx = 0;
    };

    Frm6DResults(ComputeSession &session, std::shared_ptr<Kept> kept, QWidget *parent = nullptr);

    // Loads a six-axis array with its label set and measure and shows the first unit and DAP set for the current
    // study year. Anything but a six-axis array closes the window.
    void Get6DArray(const vb::VArray &arr, const vb::VArray &labels, int16_t measure);
    // Groups the BPU results into the study's PAG1 aggregates and shows them; false (after saying why) when the
    // study has none.
    bool ShowPag1Rpt(const vb::VArray &arr, const vb::VArray &labels, int16_t measure);

    void cmvorn_Click();
    void cmdFirst_Click();
    void cmdPrev_Click();
    void cmdNext_Click();
    void cmdlast_Click();
    void msflgADW_DblClick();
    void cmdSavAs_Click();

    grid::FlexGridModel &msflgADW() { return m_grid->model(); }
    grid::FlexGrid *gridView() const { return m_grid; }
    QLabel *lblBpuDscrptr() const { return m_lblUnit; }
    QComboBox *cmbYear() const { return m_cmbYear; }
    QComboBox *cmvorn() const { return m_cmvorn; }
    QToolButton *cmdFirst() const { return m_first; }
    QToolButton *cmdPrev() const { return m_prev; }
    QToolButton *cmdNext() const { return m_next; }
    QToolButton *cmdlast() const { return m_last; }
    QPushButton *cmdSavAs() const { return m_savAs; }
    ui::CommonDialog &CDlgRslt() { return m_dialog; }
    int iUnitIdx() const { return m_iUnitIdx; }
    int iDapIdx() const { return m_iDapIdx; }
    int iYrIdx() const { return m_kept->iYrIdx; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void Fill6DGrid();
    void InsSqla6D();
    int lastUnit() const;
    QString unitLabel() const;

    ComputeSession &m_session;
    std::shared_ptr<Kept> m_kept;
    vb::VArray m_arr, m_labels;
    int16_t m_iMsr = 2;
    int m_iDapIdx = 0, m_iUnitIdx = 0;
    bool m_placed = false;
    ui::CommonDialog m_dialog;
    grid::FlexGrid *m_grid;
    QLabel *m_lblUnit;
    QComboBox *m_cmbYear, *m_cmvorn;
    QToolButton *m_first, *m_prev, *m_next, *m_last;
    QPushButton *m_savAs, *m_close;
};

} // namespace vorn
