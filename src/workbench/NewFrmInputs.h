// NewFrmInputs: the inputs window ("Inputs"). The analyst chooses a BPU on the first tab and enters, imports and
// confirms its population, death rates, demographic parameters and cause-of-death proportions for the study
// year on the sheets of the next tabs; the epidemiological and disability-weight tabs are pages of their own
// (WorkbenchTabs.h). The sheets' reading, checks and storing are the core's (DemographicSheets.h,
// CauseOfDeathSheet.h, SheetImports.h); the window shows and collects.
#pragma once
#include "platform/ui/Progress.h"
#include "workbench/EpiTables.h"
#include "workbench/SheetImports.h"
#include "workbench/WorkbenchSetup.h"
#include "workbench/WorkbenchTabs.h"
#include <QWidget>
#include <array>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace vorn {

class GridEditor;

namespace grid {
class FlexGrid;
class FlexGridModel;
}

// What the window needs of the program.
struct WorkbenchEnv {
    std::function<db::Database *()> database; // the open study database (null: none)
    StudyContext *ctx = nullptr;
    VornSettings *settings = nullptr;
    std::function<QString()> studyTitle; // the caption's study title, as Study Setup left it
    // Rebuild the computation's population and death arrays from the stored rows.
    std::function<void()> rebuildPopulation;
    std::function<void()> rebuildDeaths;
    // The epidemiological rows held in memory that outlive the window (null: they live as long as the window).
    EpiHeld *epiMemory = nullptr;
    // The main window's bar, shown while the cause-of-death sheet loads (null: none).
    ui::Progress *progress = nullptr;
};

class NewFrmInputs : public QWidget
{
    Q_OBJECT
public:
    explicit NewFrmInputs(WorkbenchEnv env, QWidget *parent = nullptr);
    ~NewFrmInputs() override;

    // ---- controls, named as the window names them
    QTabWidget *SSTabInputs = nullptr;   // 0 Select, 1 Demographics, 2 Cause of Death, 3 Epidemiological, 4 DWT
    QTabWidget *DemogphSubtab = nullptr; // 0 Population, 1 ASDR, 2 Demographic Parameters
    grid::FlexGrid *msflgBPU = nullptr, *msflgPop = nullptr, *msflgASDR = nullptr, *msflgDP = nullptr,
                   *msflgCOD = nullptr;
    QLineEdit *txtMul = nullptr, *txtDmntr = nullptr, *txtGrid = nullptr;
    QPushButton *cmdPopImprt = nullptr, *cmdPopConfm = nullptr, *cmdASDRImprt = nullptr, *cmdASDRConfm = nullptr,
                *cmdDPConfm = nullptr, *cmdConfmCOD = nullptr, *cmdCODImprt = nullptr, *cmdAddTot = nullptr,
                *cmdChckTot = nullptr, *cmdOK = nullptr, *cmdCancel = nullptr;
    QLabel *lblSTYr = nullptr, *lblRunWait = nullptr, *lblBPUDesc = nullptr, *lblBPUDesc2 = nullptr,
           *lblBPUDesc3 = nullptr, *lblPopStdYr = nullptr, *lblDP = nullptr, *Label7 = nullptr,
           *lblMsg = nullptr; // the status line while the population Confirm works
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
    void cmdPopConfm_Click();
    void cmdASDRConfm_Click();
    void cmdDPConfm_Click();
    void cmdConfmCOD_Click();
    void cmdAddTot_Click();
    void cmdChckTot_Click();
    void cmdPopImprt_Click();
    void cmdASDRImprt_Click();
    void cmdCODImprt_Click();
    void cmdOK_Click();
    void cmdCancel_Click();
    // The model-region choice of the demographic-parameter grid's pop-up menu.
    void chooseModelRegion(const QString &region);

    // What the sheets hold, as the core reads them.
    std::vector<AgeRow> populationRows() const;
    std::vector<AgeRow> asdrRows() const;
    CodSheet codSheet() const;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    enum Sheet { Pop, Asdr, Dp, Cod, SheetCount };

    void buildControls();
    void activate();
    void refuse(const QString &text, int icon);
    void layoutAgeSheet(grid::FlexGridModel &g, const std::vector<AgeRow> &rows);
    void showAgeRows(grid::FlexGridModel &g, const std::vector<AgeRow> &rows, bool persons);
    void layoutCod();
    void selectBpu(int row);
    void deselectBpu(int row);
    void resetSheets();
    void tabChanged(int tab);
    void enterDemographics();
    void enterCauseOfDeath();
    void demogSubtabChanged(int tab);
    void sendToStudySetup(const QString &message);
    bool discardEdits(const QString &what);
    bool anyDirty() const;
    void updatePersons(int row);
    void updateAsdrPersons();
    void updateCodTotals();
    void updateSubtabs();
    void updateConfirmButtons();
    bool codToStore() const;
    void cellChanged(Sheet sheet, int row);
    void fitColumns();
    void sheetKeyPress(Sheet sheet, int &keyAscii);
    void sheetKeyDown(Sheet sheet, int &keyCode, int shift);
    grid::FlexGrid *gridOf(Sheet sheet) const;
    bool isValueCell(Sheet sheet, int row, int col) const;
    void showFault(Sheet sheet, int row, int col, const QString &message);
    bool openLast() const;
    std::optional<ImportRequest> askImport(const QString &what, const QString &format, const QString &tableTitle);
    void importAgeSheet(Sheet sheet, const std::optional<ImportRequest> &request);

    WorkbenchEnv m_env;
    db::Database *m_db = nullptr;
    std::unique_ptr<WorkbenchContext> m_wb;
    WorkbenchSetup m_setup;
    bool m_activated = false, m_opened = false, m_codReload = true, m_switching = false, m_loading = false;
    bool m_forceClose = false, m_accepted = false;
    bool m_codStored = false; // rows of the cause-of-death sheet's causes are stored for the BPU and year
    int m_lastTab = 0;
    std::array<bool, SheetCount> m_dirty{};
    std::array<bool, SheetCount> m_fresh{true, true, true, true}; // the next character typed replaces the text
    // The cell being typed on each sheet, with its text and the sheet's dirty flag from before the first key.
    std::array<bool, SheetCount> m_typing{};
    std::array<std::pair<int, int>, SheetCount> m_typedCell{};
    std::array<QString, SheetCount> m_before{};
    std::array<bool, SheetCount> m_dirtyBefore{};
    GridEditor *m_editor = nullptr; // the F2 box over a value cell; txtGrid is its box
    QString m_lastImport;           // the dialog starts at the file chosen last
};

} // namespace vorn
