// DEFINESTUDY1: the Study Setup window ("Define Study"): studies and the current study, the three age-group sets,
// the aggregation scheme, the study's causes, the sequela viewer and the DAP grids, on five tabs with one Apply.
#pragma once
#include "platform/grid/GridColumns.h"
#include "platform/ui/GuardHandler.h"
#include "study/AgeGroupSets.h"
#include "study/StudyCauses.h"
#include "study/StudySetupEnv.h"
#include <QDialog>
#include <QElapsedTimer>
#include <QString>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QModelIndex;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableView;

namespace vorn {

namespace grid {
class FlexGrid;
}

// The window's state besides its controls (its public variables first).
struct StudySetupState {
    bool BRemoveRow = false;      // age-group rows removed or replaced since the last Apply
    QString gridname;             // the age-group grid the pop-up menu last acted on
    int gridmousecol = 0;         // column under the mouse at the last right press on rptgrid / Rptgrid2
    QString sTxtNameforInputs;    // the study title as it stood when the window closed
    bool bPendingChanges = false; // a tab holds changes not applied
    bool bJustLoaded = false;     // loaded, no tab switch yet
    bool bStudyTabApplied = false, bAgeTabApplied = false, bSchemeTabApplied = false, bCauseTabApplied = false;
    int iApplyTab = 0;          // the tab Apply writes
    bool bCauseDbOpen = false;  // the cause grid is connected to the database
    bool bSqlaRsOpen = false;   // the sequela tab has listed a sequela's causes
    bool bAgeDfnShown = false;  // the stored sets were displayed
    vb::Variant VctrStudyYears; // the years typed for a new study
};

// Every handler runs under the shared guard and shows its errors in its own box; none lets an exception out.
// The window registers its "&Del Row" handler and listens to the age-group presets of the grid pop-up menu
// (popupMenus()) when the program has it.
class DEFINESTUDY1 : public QDialog
{
    Q_OBJECT
public:
    explicit DEFINESTUDY1(StudySetupEnv env, QWidget *parent = nullptr);
    ~DEFINESTUDY1() override;

    StudySetupState setupState;
    StudySetupEnv &env() { return m_env; }
    // False for a double-click's time after the mouse dropped the year list: that click's second press lands on
    // the list and must choose nothing.
    bool yearListTakesClicks() const;

    // ---- public procedures
    void filbuildandaddldap();
    void CmdApply_Click();
    void DeleteStudy(const QString &id, int year);
    void OpTEXSTD_Click();
    void OptPOPDN_Click();
    void rptGrid_KeyDown(int &keyCode, int shift);
    void ListFill();
    bool FnChkMinStdParameter();
    void SetAgeGrpHeaders();

    // ---- frame
    void Form_Activate();
    void SSTabDstudy_Click(int previousTab);
    void cmdCancel_Click();
    // ---- study tab
    void OPTDEFNSTD_Click();
    void txtstdid_KeyPress(int &keyAscii);
    void txtstdid_LostFocus();
    void txtryear_KeyPress(int &keyAscii);
    void txtryear_LostFocus();
    void txtstdtitle_KeyPress(int &keyAscii);
    void txtstdtitle_Change();
    void txtstdtitle_LostFocus();
    void dbgrid2_KeyDown(int &keyCode, int shift);
    void dbgrid2_Click();
    void dbgrid2_DblClick();
    void dbgrid2_MouseDown(int button, int shift, float x, float y);
    void dbgrid2_MouseMove(int button, int shift, float x, float y);
    void lstYear_Click();
    void lstYear_KeyDown(int keyCode, int shift);
    void flexBuiltInDAP_Click();
    void flexAddlDAP_Click();
    // ---- age-group tab
    void OPTDISPEXISAGDFN_Click();
    void Optdfnage_Click();
    void OPTUFES_Click();
    void Combo1_Click();
    void ageGrid_KeyDown(grid::FlexGrid &grid, int &keyCode, int shift);
    void ageGrid_MouseDown(grid::FlexGrid &grid, int button);
    bool ChkRedefineAgeGrps();
    // ---- scheme tab
    void optDispExst_Click();
    void Option2_Click();
    void CMBPAGSCH_Click();
    void Txtpagsch_LostFocus();
    // ---- causes and sequela tabs
    void CmdSlctCauseGrps_Click();
    void CmdUnSlctCauseGrps_Click();
    void CmdSwpCauses_Click();
    void DbGridCauseGrps_DblClick(const QModelIndex &index);
    void LstSqlacd_Click();
    void CmdMvfst_Click();
    void CmdPrerec_Click();
    void Cmdrec_Click();
    void CmdLastrec_Click();

    // ---- controls
    QTabWidget *SSTabDstudy = nullptr;
    QPushButton *cmdApply = nullptr;
    QPushButton *cmdCancel = nullptr;
    QListWidget *lstYear = nullptr;
    // tab 0
    QRadioButton *OPTDEFNSTD = nullptr;
    QRadioButton *OPTEXSTD = nullptr;
    QLineEdit *txtstdid = nullptr;
    QLineEdit *txtryear = nullptr;
    QLineEdit *txtstdtitle = nullptr;
    QFrame *chk = nullptr;
    QCheckBox *chkcurstud = nullptr;
    QLabel *lblselpro = nullptr;
    grid::FlexGrid *dbgrid2 = nullptr;
    grid::FlexGrid *flexBuiltInDAP = nullptr;
    grid::FlexGrid *flexAddlDAP = nullptr;
    // tab 1
    grid::FlexGrid *rptgrid = nullptr;
    grid::FlexGrid *Rptgrid2 = nullptr;
    grid::FlexGrid *Rptgrid3 = nullptr;
    QRadioButton *Optdfnage = nullptr;
    QRadioButton *OPTUFES = nullptr;
    QRadioButton *OPTDISPEXISAGDFN = nullptr;
    QComboBox *Combo1 = nullptr;
    QLabel *lblstdcombo = nullptr;
    QLineEdit *txtstudid = nullptr;
    QLabel *txtStudTitle = nullptr;
    QLabel *lblhelp = nullptr;
    // tab 2
    QRadioButton *optDispExst = nullptr;
    QRadioButton *Option2 = nullptr;
    QRadioButton *OptPOPDN = nullptr;
    QLineEdit *Txtpagsch = nullptr;
    QComboBox *CMBPAGSCH = nullptr;
    QLineEdit *txtbpu = nullptr;
    QLineEdit *tXTPAG1 = nullptr;
    QLineEdit *TXTPAG2 = nullptr;
    // tab 3
    QLineEdit *txtcstudy = nullptr;
    QTableView *DbGridCauseGrps = nullptr;
    StudyCauseModel *Data3 = nullptr;
    QPushButton *CmdSlctCauseGrps = nullptr;
    QPushButton *CmdUnSlctCauseGrps = nullptr;
    QPushButton *CmdSwpCauses = nullptr;
    // tab 4
    QComboBox *LstSqlacd = nullptr;
    QLineEdit *txtsqla = nullptr;
    grid::FlexGrid *MsflxdtCobcd = nullptr;
    QPushButton *CmdMvfst = nullptr;
    QPushButton *CmdPrerec = nullptr;
    QPushButton *Cmdrec = nullptr;
    QPushButton *CmdLastrec = nullptr;

public slots:
    // Esc and the close box unload the window, as the Close button does (with the new-database question).
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool m_pendingBeforeEdit = false;
    // Layout: the controls of the frame and of each tab, and their connections to the handlers.
    void buildControls();
    void buildStudyTab(QWidget *page);
    void buildAgeTab(QWidget *page);
    void buildSchemeTab(QWidget *page);
    void buildCausesTab(QWidget *page);
    void buildSequelaTab(QWidget *page);
    void wireCauseTicks();
    // Frame and Apply.
    void applyTab();
    // True when it completed the first study of a new database (its own message said so and the window closes).
    bool applyCommonEnd();
    // The Apply button: the tab applied, then what was stored, or why nothing was, said in a box.
    void cmdApplyButton_Click();
    QString m_appliedText; // what the last apply stored, or why it stored nothing; empty when a box said so
    void writeSetupFile();
    void selectOption(QRadioButton *option, void (DEFINESTUDY1::*handler)());
    // Study tab.
    void reloadStudiesGrid();
    // The year list over the current cell of the studies grid, with the focus.
    void dropYearList();
    // When the mouse last dropped the year list: the second click of a double-click that dropped it lands on the
    // list and chooses nothing.
    QElapsedTimer m_yearListDropped;
    void showStudiesList(const vb::Variant &list);
    // Age-group tab.
    void clearAgeGrids();
    void showAgeSets(const AgeSets &sets);
    // The sequela tab's causes mapped to the sequela shown: code and name, read only.
    static grid::GridColumns sequelaCauseColumns();
    // An age grid's one column: the set it holds (YLL, YLD or PND) and the ages it takes.
    grid::GridColumns ageGridColumns(const grid::FlexGrid &grid) const;
    QString gridHeader(const grid::FlexGrid &grid) const;
    bool isAgeGrid(const grid::FlexGrid *grid) const;
    void ageGroupPresetApplied(grid::FlexGrid *grid, const QString &gridName);
    void showCurrentStudyOnAgeTab(const QString &missingMessage, int style, const QString &title);
    // The box of a handler's run-time error: its number and description, title "Definestudy".
    static ui::ErrorFormatter handlerError();
    // Causes tab: the grid bound to the current study, its columns wide enough for their text.
    void bindCauseGrid();
    void sizeCauseColumns();

    StudySetupEnv m_env;
    int m_currentTab = 0;
    bool m_activating = false;
    QString m_schemeShown; // the scheme the scheme box shows from the database (displayed or picked)
};

} // namespace vorn
