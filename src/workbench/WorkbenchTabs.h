// WorkbenchTabs: what the inputs window tells the pages of its epidemiological, sequelae and disability-weight
// tabs, and the one factory function that builds each page.
#pragma once
#include "platform/db/Database.h"
#include "setup/VornSettings.h"
#include "workbench/EpiImport.h"
#include "workbench/EpiTables.h"
#include "studydb/StudyContext.h"
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QPushButton;

namespace vorn {

// The inputs window's state as its pages see it. It lives as long as the window; the pages keep a reference.
struct WorkbenchContext {
    db::Database &db;       // the open study database
    StudyContext &ctx;      // the current study (id, year, age groups, causes)
    VornSettings &settings; // the applied settings (table names, column widths, import folder)
    QString bpuId;          // the BPU chosen on the first tab; empty while none is
    QString bpuName;
    // The hold-in-memory switch: while it is on the epidemiological rows stay in memory until OK or Confirm.
    bool holdInMem = false;
    // Closes the inputs window and shows Study Setup on its first tab (a stored-input check answered No).
    std::function<void()> sendToStudySetup;
    // Makes the first tab (the BPU list) the current one.
    std::function<void()> showSelectTab;
    // Where rows held in memory go when the window closes with OK, for the next window to take up.
    EpiHeld *epiMemory = nullptr;

    int16_t year() const { return ctx.iBDSYear; }
};

// A page of the inputs window. The window calls these; every one runs under the window's error guard.
class WorkbenchPage : public QWidget
{
    Q_OBJECT
public:
    explicit WorkbenchPage(WorkbenchContext &context, QWidget *parent = nullptr) : QWidget(parent), wb(context) {}

    // The page's tab was selected: load the chosen BPU's rows for the study year (wb.bpuId is never empty here).
    virtual void entered() {}
    // Another BPU was chosen, or the choice was cleared: what the page shows is no longer current.
    virtual void bpuChanged() {}
    // The page is about to be left (another tab, another BPU, OK or Close): false keeps the user on it, e.g.
    // after No to a question about unsaved edits.
    virtual bool mayLeave() { return true; }
    // The window closes: accepted is true for OK, false for Close or Esc.
    virtual void closing(bool accepted) { (void)accepted; }
    // A cell of the page is being typed or its edit box is open: Esc gives the cell its text back.
    virtual bool editOpen() const { return false; }

protected:
    // A page button with its tool tip (none when tip is null) and object name.
    static QPushButton *button(const char *text, const char *tip, const char *name);
    // The import file the user picks in the open dialog titled title, starting from the settings' import folder
    // and the last file picked (kept in lastImport); nothing when the user cancels.
    std::optional<QString> chooseImportFile(const QString &title, QString &lastImport);
    // Shows a sheet's fault, on every page: its message, then, when it names a cell, the page holding its grid
    // brought to the front and the grid's current cell put on it (firstCol: the grid column the fault's columns
    // count from).
    void showFault(const CellFault &fault, int firstCol = 0);
    // The records readImportRows reads; nothing, the user told, when the table, range or file does not exist.
    static std::optional<std::vector<ImportRow>>
    readImportRowsOrSay(const QString &path, ImportKind kind, const QString &table, QStringList *fieldNames = nullptr);

    WorkbenchContext &wb;
};

// The age-fraction dialog that fills the by-cause grid's average age of the prevalent cases is opened with
// showAgeFractionDialog (FrmAGFrctn.h), e.g. from a context-menu item on that column.

// The pages of tabs 3 ("Epidemiological", with its "By Cause" and "Sequelae" sub-tabs) and 4 ("Disability
// Weights"). The window owns what they return.
WorkbenchPage *makeEpiTab(WorkbenchContext &context);
WorkbenchPage *makeDwtTab(WorkbenchContext &context);

} // namespace vorn
