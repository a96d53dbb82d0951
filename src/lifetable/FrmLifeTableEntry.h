// FrmLifeTableEntry: the life-table tool's input window: age groups with their death rates (and populations for
// Keyfitz), the infant mortality rate, growth rate and rate denominator, the method and its parameter, the
// decimals of the result; Generate shows the table in frmLifeTable.
#pragma once
#include "lifetable/LifeTableForms.h"
#include "lifetable/LifeTableTool.h"
#include <QWidget>

class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace vorn {

class GridEditor;

class FrmLifeTableEntry : public QWidget
{
    Q_OBJECT
public:
    explicit FrmLifeTableEntry(const LifeTableEnv &env, QWidget *parent = nullptr);

    void cmdGenAgeGrps_Click();
    void cmdLTGen_Click();
    // A method option's click: 0 Standard, 1 Keyfitz, 2 Reed-Merrell, 3 Greville.
    void methodChosen(int method);
    // The grid laid out for the method: "Agex", "ASDR" and, for Keyfitz, "Pop".
    void SetDatasHeaders();
    // What Generate reads from the window.
    LtEntry entry() const;

    QLineEdit *txtIMR, *txtImrDnmtr, *txtPGR, *TxtAsdrDnmtr, *txtlftdec, *txtLage;
    QLineEdit *Rngval, *txtKFlwrlmt, *txtKFupprlmt;
    QLabel *TxtBblHlp; // the help bubble
    QLabel *Label3;
    QGroupBox *frKFConst, *FramAgeGrp, *Frame2, *Frame3, *Frame4;
    QFrame *Frame1, *Frame5;
    QRadioButton *optAge1, *optAge2, *optAge3, *optAge4, *OptMAge5, *OptMAge10;
    QRadioButton *Optnewell, *Optkeyfitz, *Optrdmrll, *OptGre;
    QPushButton *cmdGenAgeGrps, *cmdLTGen, *cmdIntpr, *cdmExit;
    grid::FlexGrid *datas;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void showBubble(QWidget *over);
    int middleStep() const;

    LifeTableEnv m_env;
    GridEditor *m_editor = nullptr;
};

} // namespace vorn
