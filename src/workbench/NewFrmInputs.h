// NewFrmInputs: the inputs window ("Inputs"). The analyst chooses a BPU on the first tab and enters, imports and
// confirms its population, death rates, demographic parameters, cause-of-death proportions, epidemiological
// inputs and disability weights for the study year on the next tabs, each a page of its own (DemographicsPage.h,
// CauseOfDeathPage.h, EpiPage.h, DwtPage.h). The window holds the BPU list, the tab switch and the closing.
#pragma once
#include "platform/ui/Progress.h"
#include "workbench/CauseOfDeathPage.h"
#include "workbench/DemographicsPage.h"
#include "workbench/EpiTables.h"
#include "workbench/InputSheetPage.h"
#include "workbench/WorkbenchEnv.h"
#include "workbench/WorkbenchSetup.h"
#include "workbench/WorkbenchTabs.h"
#include <QWidget>
#include <array>
#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace vorn {

class GridEditor;

namespace grid {
class FlexGrid;
}

class NewFrmInputs : public QWidget
{
    Q_OBJECT
public:
    explicit NewFrmInputs(WorkbenchEnv env, QWidget *parent = nullptr);
    ~NewFrmInputs() override;

    // ---- controls, named as the window names them
    QTabWidget *SSTabInputs = nullptr; // 0 Select, 1 Demographics, 2 Cause of Death, 3 Epidemiological, 4 DWT
    grid::FlexGrid *msflgBPU = nullptr;
    QLineEdit *txtGrid = nullptr; // the F2 box over a value cell of the sheets
    QPushButton *cmdOK = nullptr, *cmdCancel = nullptr;
    QLabel *lblSTYr = nullptr, *lblRunWait = nullptr;
    DemographicsPage *demogPage = nullptr;
    CauseOfDeathPage *codPage = nullptr;
    WorkbenchPage *epiPage = nullptr, *dwtPage = nullptr;

    // ---- the window's state as the pages and tests see it
    const WorkbenchContext &context() const { return *m_wb; }
    bool opened() const { return m_opened; } // false after a refusal
    bool holdInMem() const { return m_wb->holdInMem; }
    // A cell of the sheet that has the focus is being typed, or an edit box is open: Esc is theirs, not the window's.
    bool editOpen() const;
    void setHoldInMem(bool on) { m_wb->holdInMem = on; }

    // ---- handlers (tests call them as a click would)
    void msflgBPU_DblClick();
    void cmdOK_Click();
    void cmdCancel_Click();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildControls();
    void activate();
    void refuse(const QString &text, int icon);
    void selectBpu(int row);
    void deselectBpu(int row);
    void tabChanged(int tab);
    void sendToStudySetup(const QString &message);
    bool discardEdits(const QString &what);
    void fitSheets();
    std::array<InputSheetPage *, 2> sheetPages() const;
    std::array<WorkbenchPage *, 4> pages() const;

    WorkbenchEnv m_env;
    db::Database *m_db = nullptr;
    std::unique_ptr<WorkbenchContext> m_wb;
    WorkbenchSetup m_setup;
    SheetPageShared m_shared;
    bool m_activated = false, m_opened = false, m_switching = false;
    bool m_forceClose = false, m_accepted = false;
    int m_lastTab = 0;
    GridEditor *m_editor = nullptr; // the F2 box over a value cell; txtGrid is its box
};

} // namespace vorn
