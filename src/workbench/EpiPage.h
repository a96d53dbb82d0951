// EpiPage: the " &Epidemiological" tab of the inputs window: the "By &Cause" sub-tab (one cause of the chosen
// BPU and year at a time: incidence, prevalence, age at onset, duration, average age of prevalent cases by
// age-sex group) and the "Sequelae" sub-tab (one sequela of the shown cause at a time). Moving between causes or
// sequelae keeps what was typed as held tables; "Add Records" stores the shown one (held while hold-in-memory is
// on); "&Confirm" writes every held table of the BPU and year. The reading, checks and storing are EpiSession's.
#pragma once
#include "workbench/EpiSession.h"
#include "workbench/WorkbenchTabs.h"
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace vorn {

namespace grid {
class FlexGrid;
}
class EpiGridKeys;

class EpiPage : public WorkbenchPage
{
public:
    explicit EpiPage(WorkbenchContext &context, QWidget *parent = nullptr);
    ~EpiPage() override;

    void entered() override;
    void bpuChanged() override;
    bool mayLeave() override;
    void closing(bool accepted) override;
    bool editOpen() const override;

    // ---- controls, named as the window names them
    QTabWidget *EpiTab = nullptr; // 0 "By &Cause", 1 "Sequelae"
    grid::FlexGrid *flex1 = nullptr, *grdSqle = nullptr;
    QLabel *lblBDdec = nullptr, *lblBpuID = nullptr, *lblYear = nullptr, *lblcode = nullptr, *lblcname = nullptr,
           *lblhelp = nullptr;
    QLabel *lblSQBddec = nullptr, *lblSqleCD = nullptr, *lblSQLEName = nullptr, *lblSqBpu = nullptr,
           *lblSQYear = nullptr, *lblSQHlp = nullptr;
    QLineEdit *txtIncRate = nullptr, *txtPrvlRate = nullptr, *txtSQIncRate = nullptr, *txtSQPrv = nullptr;
    QPushButton *cmdBgn = nullptr, *cmdPrev = nullptr, *cmdNext = nullptr, *cmdEnd = nullptr, *cmdAdd = nullptr,
                *cmdcommit = nullptr, *cmdImport = nullptr, *cmdGoto = nullptr;
    QPushButton *cmdSqFst = nullptr, *cmdSqPrev = nullptr, *cmdSqNxt = nullptr, *cmdSqlst = nullptr,
                *cmdSqAdd = nullptr, *cmdSqImport = nullptr;
    QCheckBox *ChkSqleOvrd = nullptr;

    // ---- handlers (tests call them as a click would)
    void moveCause(SheetCursor::Move move);
    void moveSequela(SheetCursor::Move move);
    void cmdAdd_Click();
    void cmdSqAdd_Click();
    void cmdcommit_Click();
    void cmdImport_Click();
    void cmdSqImport_Click();

    // What the sheets show: the grid's value cells by label row.
    EpiCells causeCells() const;
    EpiCells sequelaCells() const;
    QString shownCause() const;
    QString shownSequela() const;
    EpiHeld &held() { return m_held; }

private:
    struct Sheet;
    void buildCausePage(QWidget *page);
    void buildSequelaPage(QWidget *page);
    void layoutGrid(grid::FlexGrid &g, bool sequela);
    void fillGrid(grid::FlexGrid &g, const EpiCells &cells);
    EpiCells cellsOf(const grid::FlexGrid &g) const;
    void showCause();
    void showSequela();
    bool keepShown(bool sequela);
    // Some cell of the sheet differs from what it showed (an Esc that gave a cell its text back is no edit).
    bool edited(bool sequela) const;
    // What the sheet shows now is what the session holds for key.
    void shownIs(bool sequela, const EpiKey &key);
    void rateChanged(bool sequela, int measure);
    double rate(const QLineEdit *box) const;
    void updateButtons();
    void runImport(bool sequelae);
    void guarded(const std::function<void()> &fn);
    EpiHeld &memory();

    EpiHeld m_held, m_ownMemory;
    std::unique_ptr<EpiSession> m_session;
    std::vector<EpiCause> m_causes;
    QStringList m_labels;
    SheetCursor m_cause, m_sequela;
    bool m_causeDirty = false, m_sequelaDirty = false, m_loading = false;
    // What each sheet was filled with: its cells not typed over keep their values when kept or stored.
    EpiShown m_causeShown, m_sequelaShown;
    // The factors the shown values were scaled with, per box.
    double m_inc = 1, m_prv = 1, m_sqInc = 1, m_sqPrv = 1;
    EpiGridKeys *m_causeKeys = nullptr, *m_sequelaKeys = nullptr;
    QString m_lastImport;
};

} // namespace vorn
