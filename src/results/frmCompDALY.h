// frmCompDALY: the DALY computation window: the DAP grid, "Compute DALYs" and the progress of the run.
#pragma once
#include "platform/grid/FlexGrid.h"
#include "platform/ui/PacedProgress.h"
#include "results/ComputeRun.h"
#include <QWidget>

class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;

namespace vorn {

class frmCompDALY : public QWidget, public ComputeRunWindow, private ComputeProgress
{
    Q_OBJECT
public:
    static constexpr const char *kFormName = "frmCompDALY";

    // Form_Load: size and place, the label and the four built-in DAP sets in modes 1 and 2.
    explicit frmCompDALY(ComputeSession &session, QWidget *parent = nullptr);
    ~frmCompDALY() override;

    grid::FlexGridModel &dapGrid() { return m_grid->model(); }
    QLabel *Label1() const { return m_label; }
    QProgressBar *PbrCmpDly() const { return m_bar; }
    QGroupBox *fmecompdaly() const { return m_frame; }
    QPushButton *ID_COMPUTE() const { return m_compute; }
    QPushButton *cmdClose() const { return m_close; }

    // ComputeRunWindow
    ComputeProgress &progress() override { return *this; }
    void showComputingFace() override;
    void hideFrame() override;
    void unloadWindow() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void ID_COMPUTE_Click();
    // ui::Progress
    void setText(const QString &text) override;
    void setValue(int value) override;
    void setMaximum(int max) override;
    void repaintText() override;

    ComputeSession &m_session;
    QLabel *m_label;
    grid::FlexGrid *m_grid;
    QGroupBox *m_frame;
    QProgressBar *m_bar;
    ui::PacedProgress m_paced; // the run's steps reach m_label and m_bar through it
    QPushButton *m_compute;
    QPushButton *m_close;
    bool m_unloaded = false;
};

} // namespace vorn
