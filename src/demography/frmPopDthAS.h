// frmPopDthAS: population or deaths by age and sex: the age intervals typed or chosen from presets, the sex
// layout, and OK, which sums the current BPU's figures of the study year and shows them in frmShowRsltpopdth.
#pragma once
#include "demography/DemographyForms.h"
#include "demography/PopDeathRegroup.h"
#include <QWidget>

class QMenu;
class QRadioButton;
class QPushButton;
class QLabel;

namespace vorn {

namespace grid {
class FlexGrid;
class FlexGridModel;
} // namespace grid

class frmPopDthAS : public QWidget
{
    Q_OBJECT
public:
    explicit frmPopDthAS(DemographyEnv env, QWidget *parent = nullptr);

    // Every time the window becomes active: first BPU, the preset's top age, captions after the mode.
    void Form_Activate();
    // OK, and the result window's navigation after it has moved IBpu.
    void cmdOK_Click();
    void mnu_5_Click();
    void mnu_7_Click();
    void mnu_5Yr_Click();
    // The check of the cell last edited (Enter in the last EAI).
    bool proccellvalid();

    grid::FlexGridModel &msflgAGM();
    QRadioButton *option(const QString &code) const;
    QMenu *mnu_ASG() const { return m_menu; }
    std::vector<demog::AgeInterval> intervals() const;

    int16_t IBpu = 0;
    vb::Variant sBpuVal;
    int maxBAI = 0;
    QString ButVal = QStringLiteral("ALL");
    vb::VArray vArrData;
    int bpuCount() const;

    const DemographyEnv &env() const { return m_env; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void onEnter(int row, int col);
    void setIntervals(const std::vector<demog::AgeInterval> &iv);

    DemographyEnv m_env;
    grid::FlexGrid *m_grid = nullptr;
    QMenu *m_menu = nullptr;
    QLabel *m_lbl3Step = nullptr;
    QPushButton *m_ok = nullptr;
    std::vector<std::pair<QString, QRadioButton *>> m_options;
    bool m_cellError = false;
    int m_lastRow = 1, m_lastCol = 0;
};

} // namespace vorn
