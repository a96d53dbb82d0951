// frmLoadStatus: the loader of stored results ("Loading"): the DAP choice face, then the progress face while
// LoadStroedResults runs on its timer.
#pragma once
#include "platform/grid/FlexGrid.h"
#include "platform/ui/VbTimer.h"
#include "results/ComputeSession.h"
#include "results/StoredResultsLoader.h"
#include <QWidget>

class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;

namespace vorn {

class frmLoadStatus : public QWidget, private ui::Progress
{
    Q_OBJECT
public:
    static constexpr const char *kFormName = "frmLoadStatus";

    explicit frmLoadStatus(ComputeSession &session, QWidget *parent = nullptr);
    ~frmLoadStatus() override;

    grid::FlexGridModel &dapGrid() { return m_grid->model(); }
    QLabel *Label1() const { return m_label1; }
    QLabel *Label2() const { return m_label2; }
    QListWidget *List1() const { return m_list; }
    QPushButton *cmdOK() const { return m_ok; }
    QPushButton *cmdClose() const { return m_close; }
    ui::VbTimer &Timer1() { return m_timer; }
    bool choiceFaceShown() const;

    // The DAP selection to put back when the loading does not complete (the menu empties MtxDAP before it opens
    // the window, so it hands over the selection the results in memory belong to).
    void setSelectionToRestore(const vb::Variant &MtxDAP) { m_previousDAP = MtxDAP; }

    // Form_Activate: with a DAP selection in memory the loading starts at once, else the DAP choice face.
    void Form_Activate();
    void cmdOK_Click();
    void Timer1_Timer();

protected:
    void showEvent(QShowEvent *event) override;
    // Closed before a loading completed (the choice face closed, Esc): the selection is put back, so memory never
    // holds results without the DAP sets they belong to.
    void closeEvent(QCloseEvent *event) override;

private:
    void showChoiceFace();
    void showProgressFace();
    // ui::Progress
    void setText(const QString &text) override;
    void setMaximum(int max) override;
    void setValue(int value) override;
    void addLine(const QString &line) override;

    ComputeSession &m_session;
    QLabel *m_label2;
    grid::FlexGrid *m_grid;
    QPushButton *m_ok;
    QLabel *m_label1;
    QProgressBar *m_bar;
    QListWidget *m_list;
    QPushButton *m_close;
    ui::VbTimer m_timer;
    vb::Variant m_previousDAP; // the selection before OK, put back when the loading does not complete
    bool m_activated = false;
};

} // namespace vorn
