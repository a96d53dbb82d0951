// frmVORNSetup: the Preferences dialog — shows and edits the live settings, applies them and rewrites Vorn.stp.
#pragma once
#include "setup/SetupFile.h"
#include "setup/VornSettings.h"
#include <QDialog>
#include <array>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QTableWidget;

namespace vorn {

// The dialog is a view: the settings struct it is given is the one live copy. Showing it loads the controls
// from the settings; Apply and OK write the controls back (only when the setup file could be rewritten);
// closing it any other way discards the edits. It stays loaded for the whole run.
class frmVORNSetup : public QDialog
{
    Q_OBJECT
public:
    explicit frmVORNSetup(VornSettings &settings, QWidget *parent = nullptr);

    VornSettings &settings() { return m_settings; }
    // The user-defined standard life table (the settings' copy; the dialog holds no other).
    vb::Variant &DatLts() { return m_settings.DatLts; }
    bool frmVrnsetupLoaded() const { return m_settings.frmVrnsetupLoaded; }
    bool anyChangeforApply() const { return m_settings.anyChangeforApply; }

    // Apply: the controls into the settings, the setup file rewritten, then the database at folder/file is
    // to be opened and the initialiser re-armed (the two signals). Refused, with its message, when the file
    // cannot be rewritten; the edits then stay in the controls. Returns whether it applied. While the dialog
    // is hidden it applies the settings as they are (callers may set them first, then call Ok_Click).
    bool cmdApply_Click();
    // As Apply, then hides the dialog (when applied).
    bool Ok_Click();
    // Rewrites Vorn.stp from the live settings and shows the writer's messages. Returns whether it wrote.
    bool Write_To_Vorn_Stp();

    // The controls from the settings (edits are discarded).
    void showSettings();
    // The controls' values into target (what Apply commits).
    void applyControls(VornSettings &target) const;
    // File > Open and the new-database step enter a database here (case kept) and enable the file box.
    void setDatabase(const QString &folder, const QString &fileName);
    // The life-table type the option buttons show (1 TAV, 2 user-defined, 3 ZEV; 0 when none is set).
    int chosenLifeTableType() const;

    // Controls other parts and the tests reach by name.
    QTabWidget *SSTab1 = nullptr;
    QTabWidget *SSTab2 = nullptr;
    QLineEdit *txtwklocation = nullptr;
    QLineEdit *txtVORNObj = nullptr;
    QLineEdit *txtStatOut = nullptr;
    QLineEdit *txtImpData = nullptr;
    QLineEdit *txtTempArea = nullptr;
    QSpinBox *txtSampPct = nullptr;
    QComboBox *cmbVORNADW = nullptr;
    QLineEdit *txtBussy = nullptr;
    QLineEdit *txtSuccess = nullptr;
    QLineEdit *txtFailure = nullptr;
    QRadioButton *OptBltStd = nullptr;
    QRadioButton *optBltZEV = nullptr;
    QRadioButton *OptUsrdf = nullptr;
    QTableWidget *FlexLftTable = nullptr;
    QComboBox *cmbLtMethod = nullptr;
    QDoubleSpinBox *txtRadix = nullptr;
    QLineEdit *txtKFlwrlmt = nullptr;
    QLineEdit *txtKFupprlmt = nullptr;
    QLineEdit *txtGreval = nullptr;
    QSpinBox *txtMinMaxAge = nullptr;
    QSpinBox *txtMaxMaxAge = nullptr;
    QLineEdit *txtScale = nullptr;
    QSpinBox *txtXMajTicks = nullptr;
    QSpinBox *txtXMax = nullptr;
    QLineEdit *txtNleadingCauses = nullptr;
    // Decimals: RsltDecPlcs, RptDecPlcs, LDthDecPlcs, LSumDecPlcs, LfTbDecPlcs, LDaleDecPlcs, ToolDecPlcs.
    std::array<QLineEdit *, 7> txtDecPlcs{};
    // Column widths in settings order vwc1..sscc3 (8 areas x 3).
    std::array<QSpinBox *, 24> txtColWidth{};
    // Exchange names in settings order GRPDCTTBLNM..BOTHTBLNM.
    std::array<QLineEdit *, 13> txtTblNm{};
    QComboBox *CmbExportList = nullptr;
    QLineEdit *txtShtName = nullptr;
    QSpinBox *txtstrowno = nullptr;
    QSpinBox *txtstcolno = nullptr;
    QLineEdit *txtFlname = nullptr;
    QPushButton *cmdApply = nullptr;
    QPushButton *cmdOk = nullptr;

signals:
    // Apply's effects outside the dialog: open the study database at this path as dbMain ...
    void databaseOpenRequested(const QString &path);
    // ... and enable the main window's initialiser timer.
    void initialiserArmRequested();

public slots:
    // The close box and Esc: hidden, the edits dropped.
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildPathsPage(QWidget *page);
    void buildLifeTablePage(QWidget *page);
    void buildMiscPage(QWidget *page);
    void buildExchangePage(QWidget *page);
    void buildDisplayPage(QWidget *page);
    void watch(QWidget *control);
    void markChanged();
    void fillFlexLftTable();
    void showGraphEntry(int k);
    void storeGraphEntry();

    VornSettings &m_settings;
    bool m_loading = false;
    int m_graphShown = 0;
};

// The nine charts of the export page, in chart order.
QStringList graphExportNames();

} // namespace vorn
