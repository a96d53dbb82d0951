// DemographicsPage: the "&Demographics" tab of the inputs window: the population, the age-specific death rates
// and the demographic parameters of the chosen BPU for the study year, each on a sub-tab with its Confirm (the
// first two with an Import). The rows' reading, checks and storing are the core's (DemographicSheets.h,
// SheetImports.h); the page shows and collects.
#pragma once
#include "workbench/DemographicSheets.h"
#include "workbench/InputSheetPage.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace vorn {

namespace grid {
class FlexGridModel;
}

class DemographicsPage : public InputSheetPage
{
public:
    DemographicsPage(WorkbenchContext &context, SheetPageShared &shared, QWidget *parent = nullptr);

    // The window opened over a study: the sheets take its age groups.
    void layOut();
    void entered() override;
    void bpuChanged() override;

    // ---- controls, named as the window names them
    QTabWidget *DemogphSubtab = nullptr; // 0 Population, 1 ASDR, 2 Demographic Parameters
    grid::FlexGrid *msflgPop = nullptr, *msflgASDR = nullptr, *msflgDP = nullptr;
    QLineEdit *txtMul = nullptr, *txtDmntr = nullptr;
    QPushButton *cmdPopImprt = nullptr, *cmdPopConfm = nullptr, *cmdASDRImprt = nullptr, *cmdASDRConfm = nullptr,
                *cmdDPConfm = nullptr;
    QLabel *lblBPUDesc = nullptr, *lblBPUDesc2 = nullptr, *lblPopStdYr = nullptr, *lblDP = nullptr, *Label7 = nullptr,
           *lblMsg = nullptr; // lblMsg: the status line while the population Confirm works
    // The notes under the population and death-rate grids, and the model-region help over the parameter grid
    // (shown while the mouse is on the CDMdl heading).
    QLabel *lblPopNote = nullptr, *Label32 = nullptr, *bubbdemo = nullptr;

    // ---- handlers (tests call them as a click would)
    void cmdPopConfm_Click();
    void cmdASDRConfm_Click();
    void cmdDPConfm_Click();
    void cmdPopImprt_Click();
    void cmdASDRImprt_Click();
    // The model-region choice of the demographic-parameter grid's pop-up menu.

    // What the sheets hold, as the core reads them.
    std::vector<AgeRow> populationRows() const;
    std::vector<AgeRow> asdrRows() const;

protected:
    void cellChanged(int sheet, int row) override;
    void cleared(int sheet) override;
    void popupMenu(int sheet) override;
    bool enterKey(int sheet) override;
    std::optional<QString> pastedFault(int sheet, int row, int col, const QString &text) const override;

private:
    void buildControls();
    bool openLast() const;
    void layoutAgeSheet(grid::FlexGridModel &g, const std::vector<AgeRow> &rows);
    void showAgeRows(grid::FlexGridModel &g, const std::vector<AgeRow> &rows, bool persons);
    void layoutAgeSheets();
    void subtabChanged(int tab);
    void updatePersons(int row);
    void updateAsdrPersons();
    void updateSubtabs();
    void importAgeSheet(int sheet, const std::optional<ImportRequest> &request);
    // A double-click on an age sheet: its last group between the open interval ("w") and five years.
    void switchLastInterval(int sheet);
    // The mouse over the parameter grid: the headings' tool tips and the model-region help.
    void parameterHelp();
    void bubb();
    bool ageRowsFault(int sheet);

    int m_pop = 0, m_asdr = 0, m_dp = 0; // the sheets' indexes
};

} // namespace vorn
