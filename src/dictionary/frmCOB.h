// frmCOB: the outline window: the cause hierarchy or the study's population schema as a tree, with Expand All,
// Collapse All, Print and Close.
#pragma once
#include "dictionary/Outline.h"
#include <QWidget>
#include <functional>

class QProgressBar;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace vorn {

namespace ui {
class Printer;
}

struct OutlineEnv {
    std::function<db::Database *()> database;
    std::function<QString()> studyId; // sBDSId
    std::function<int()> outlineKind; // iselectrpt: 1 causes, 2 population schema
};

class frmCOB : public QWidget
{
    Q_OBJECT
public:
    explicit frmCOB(OutlineEnv env, QWidget *parent = nullptr);

    QTreeWidget *COB = nullptr;
    QPushButton *cmbExpand1Lvl = nullptr, *cmbCollpAllLvl = nullptr, *CmbPrint = nullptr, *cmdClose = nullptr;
    QProgressBar *PrgBarCob = nullptr;

    void proccob();
    void procPopSch();
    void cmbExpand1Lvl_Click();
    void cmbCollpAllLvl_Click();
    void CmbPrint_Click();
    void ProcCOBPrn();
    void ProcPOPPrn();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void show(const dict::OutlineNode &root);
    // Prints the lines, starting a new page where the next line would pass the printable area's bottom.
    void printLines(const std::vector<dict::PrintLine> &lines, const QString &done);
    OutlineEnv m_env;
};

} // namespace vorn
