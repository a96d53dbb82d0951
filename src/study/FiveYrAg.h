// FiveYrAg: the age-interval presets window ("Define Age Interval"): fills one column of the age-group grid that
// asked with five-year starting ages up to a chosen last age, and keeps the choice in the setup file.
#pragma once
#include "setup/VornSettings.h"
#include <QDialog>
#include <QPointer>

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace vorn {

namespace grid {
class FlexGrid;
}

class FiveYrAg : public QDialog
{
    Q_OBJECT
public:
    explicit FiveYrAg(VornSettings &settings, QWidget *parent = nullptr);

    // The grid and column to fill (the grid pop-up's grd and grdcol, read when the window opens).
    QPointer<grid::FlexGrid> grd;
    int grdcol = 0;

    void Cmbfill_KeyPress(int &keyAscii);
    void Cmbfill_LostFocus();
    void cMDaGEAPPLY_Click();
    void Command1_Click();
    // The choice the options show: 0 "0 - 4", 1 "0 , 1 -4 ", 2 "0 , 1 , 2-4 ".
    int choice() const;

    QGroupBox *Frame1 = nullptr;
    QLabel *Label1 = nullptr;
    QComboBox *Cmbfill = nullptr;
    QGroupBox *Frame2 = nullptr;
    QRadioButton *Opt04 = nullptr;
    QRadioButton *Opt014 = nullptr;
    QRadioButton *Opt0124 = nullptr;
    QGroupBox *Frame3 = nullptr;
    QRadioButton *Optopen = nullptr;
    QRadioButton *Optclose = nullptr;
    QPushButton *cMDaGEAPPLY = nullptr;
    QPushButton *Command1 = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void Form_Load();

    VornSettings &m_settings;
};

// Registers FiveYrAg under its form name; its target is the grid pop-up's grd and grdcol.
void registerFiveYrAg(VornSettings &settings);

} // namespace vorn
