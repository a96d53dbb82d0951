// CauseOfDeathPage: the "&Cause of Death" tab of the inputs window: the cause-specific mortality proportions of
// the chosen BPU for the study year, a row per cause and a column per YLL age-sex group, with each group's total
// and each cause's female and male sums. The reading, checks and storing are the core's (CauseOfDeathSheet.h).
#pragma once
#include "workbench/CauseOfDeathSheet.h"
#include "workbench/InputSheetPage.h"

class QLabel;
class QPushButton;

namespace vorn {

class CauseOfDeathPage : public InputSheetPage
{
public:
    CauseOfDeathPage(WorkbenchContext &context, SheetPageShared &shared, QWidget *parent = nullptr);

    // The window opened over a study: a row per cause, a column per group.
    void layOut();
    void entered() override;
    void bpuChanged() override;

    // ---- controls, named as the window names them
    QLabel *lblBPUDesc3 = nullptr;
    grid::FlexGrid *msflgCOD = nullptr;
    QPushButton *cmdConfmCOD = nullptr, *cmdCODImprt = nullptr, *cmdAddTot = nullptr, *cmdChckTot = nullptr;

    // ---- handlers (tests call them as a click would)
    void cmdConfmCOD_Click();
    void cmdAddTot_Click();
    void cmdChckTot_Click();
    void cmdCODImprt_Click();

    // What the sheet holds, as the core reads it.
    CodSheet codSheet() const;

protected:
    void cellChanged(int sheet, int row) override;
    void cleared(int sheet) override;

private:
    void buildControls();
    void updateCodTotals();
    void updateConfirmButtons();
    bool codToStore() const;

    int m_cod = 0;            // the sheet's index
    int m_groupCol = 0;       // the first age-sex group's column, after the cause's own columns
    bool m_codReload = true;  // the sheet is read again when the tab is entered
    bool m_codStored = false; // rows of the sheet's causes are stored for the BPU and year
};

} // namespace vorn
