// frmShowRsltpopdth: one BPU's population or deaths summed into the intervals of frmPopDthAS, with the study, year
// and BPU named and four buttons stepping through the BPUs.
#pragma once
#include "demography/DemographyForms.h"
#include <QWidget>

class QLabel;
class QPushButton;

namespace vorn {

namespace grid {
class FlexGrid;
class FlexGridModel;
} // namespace grid

class frmPopDthAS;

class frmShowRsltpopdth : public QWidget
{
    Q_OBJECT
public:
    explicit frmShowRsltpopdth(DemographyEnv env, QWidget *parent = nullptr);

    // Fills the grid and the labels from the interval window's result.
    void showResult(const frmPopDthAS &source);
    void cmdFirst_Click();
    void cmdPrev_Click();
    void cmdNext_Click();
    void cmdlast_Click();

    grid::FlexGridModel &msflgAsgPopDth();
    QLabel *lblcrntbdsid() const { return m_bdsid; }
    QLabel *lblcrntbdsyear() const { return m_year; }
    QLabel *lblcrntbpuid() const { return m_bpu; }
    QPushButton *cmdPrev() const { return m_prev; }
    QPushButton *cmdNext() const { return m_next; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // At 300, 300 twips of the main window's document area, kept whole inside it.
    void place();
    frmPopDthAS *source() const;
    void step(int bpu);

    DemographyEnv m_env;
    grid::FlexGrid *m_grid = nullptr;
    QLabel *m_bdsid = nullptr, *m_year = nullptr, *m_bpu = nullptr;
    QPushButton *m_first = nullptr, *m_prev = nullptr, *m_next = nullptr, *m_last = nullptr;
};

} // namespace vorn
