// frmPopPrymd: the population pyramid window: the pyramid of a BPU of the current study stepped from BPU to BPU,
// or the pyramid tool's figures; Copy, Print and Save As of the picture.
#pragma once
#include "demography/DemographyForms.h"
#include "demography/PyramidLayout.h"
#include <QWidget>
#include <random>

class QFrame;
class QLabel;
class QPushButton;

namespace vorn {

namespace demog {
class PyramidView;
}

class frmPopPrymd : public QWidget
{
    Q_OBJECT
public:
    explicit frmPopPrymd(DemographyEnv env, QWidget *parent = nullptr);

    // The pyramid of the BPU at iCrntBpu, from the study's population as read from the database.
    void FnDrawPP();
    // The tool's figures (no BPU): the navigation is hidden.
    void drawTool(const std::vector<demog::PyramidRow> &rows);

    void cmdTop_Click();
    void cmdPrev_Click();
    void cmdNxt_Click();
    void cmdlast_Click();
    void cmdCopy_Click();
    void cmdPrint_Click();
    void cmdSaveAs_Click();

    // The picture Copy, Save As and Print take: the white pyramid panel.
    QImage picture() const;
    const demog::PyramidScene &scene() const;
    bool hasDrawing() const;
    QLabel *lblBPU() const { return m_lblBPU; }
    QFrame *frameNav() const { return m_frameNav; }

private:
    // The drawing's error text, empty when it was drawn.
    QString draw(const std::vector<demog::PyramidRow> &rows);
    int bpuCount() const;

    DemographyEnv m_env;
    std::mt19937 m_random;
    QFrame *m_frameNav = nullptr;
    QFrame *m_framePCS = nullptr;
    QLabel *m_lblBPU = nullptr;
    QPushButton *m_cmdClose = nullptr;
    demog::PyramidView *m_view = nullptr;
};

} // namespace vorn
