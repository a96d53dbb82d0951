// DwtPage: the "&Disability &Weights" tab of the inputs window: the weights of the current study and year, one
// cause at a time (a row per sequela, or the cause's own row), one column per age group. Moving between causes
// keeps what was typed; an import holds its rows by code; "Confirm" (whenever weights are typed or held) and
// "Update" (once some are stored) write the held and shown weights for the study and year. The storing is DwtSheet's.
#pragma once
#include "workbench/DwtSheet.h"
#include "workbench/EpiTables.h"
#include "workbench/WorkbenchTabs.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace vorn {

namespace grid {
class FlexGrid;
}
class EpiGridKeys;

class DwtPage : public WorkbenchPage
{
public:
    explicit DwtPage(WorkbenchContext &context, QWidget *parent = nullptr);

    void entered() override;
    bool mayLeave() override;
    void closing(bool accepted) override;
    bool editOpen() const override;

    // ---- controls, named as the window names them
    grid::FlexGrid *MSFlgDWT = nullptr;
    QLineEdit *Txtstudyid = nullptr, *txtStudyyear = nullptr;
    QLabel *lblCobcd = nullptr, *lblcobname = nullptr;
    QPushButton *Command6 = nullptr, *Command1 = nullptr, *Command2 = nullptr, *Command4 = nullptr,
                *CmdUpdateDwt = nullptr, *cmdConfrm = nullptr, *cmdImportdwt = nullptr;

    // ---- handlers (tests call them as a click would)
    void move(SheetCursor::Move move);
    void cmdConfrm_Click();
    void CmdUpdateDwt_Click();
    void cmdImportdwt_Click();

    std::vector<DwtRow> shownRows() const;

private:
    void show();
    void keepShown();
    // Some weight differs from what the sheet showed (an Esc that gave a cell its text back is no edit).
    bool edited() const;
    bool store(const QString &success);
    void updateButtons();
    void guarded(const std::function<void()> &fn);

    QStringList m_columns, m_codes;
    SheetCursor m_cursor;
    DwtCause m_shown; // the rows as shown (held weights over the stored ones)
    DwtHeld m_held;
    bool m_dirty = false;
    bool m_imported = false; // the held weights came from an import: Confirm may replace stored ones, after asking
    EpiGridKeys *m_keys = nullptr;
    QString m_lastImport;
};

} // namespace vorn
