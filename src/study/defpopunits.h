// defpopunits: the population units window: the current study's BPUs, PAG1s, BPU-PAG1 map and PAG2 on four
// tabs, copied from another study or typed, mapped by drag and drop, and written by one Apply.
#pragma once
#include "platform/grid/GridColumns.h"
#include "study/PopUnits.h"
#include "study/StudySetupEnv.h"
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>

class QComboBox;
class QLabel;
class QMimeData;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace vorn {

namespace grid {
class FlexGrid;
}
class GridEditor;

// The MIME type of a unit id dragged from one of the map tab's lists; the text names the list it came from.
inline constexpr const char *kUnitIdMime = "application/x-vorn-unit-id";

// A list whose drag carries the dragged entry's id (and, as plain text, the id alone).
class UnitList : public QListWidget
{
    Q_OBJECT
public:
    using QListWidget::QListWidget;
    // The data a drag of the entries carries: kUnitIdMime holds "<list name>\n<id>".
    QMimeData *mimeData(const QList<QListWidgetItem *> &items) const override;
};

// A box that takes a unit id dropped on it from a UnitList; the window decides whether the id is taken.
class UnitDropBox : public QLineEdit
{
    Q_OBJECT
public:
    explicit UnitDropBox(QWidget *parent = nullptr);
    // Called with the source list's name and the id; true when the id was taken.
    std::function<bool(const QString &source, const QString &id)> onDrop;
    // The drop handler, as the drop event calls it: false when the data holds no unit id or it is refused.
    bool dropUnit(const QMimeData *data);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
};

class defpopunits : public QDialog
{
    Q_OBJECT
public:
    explicit defpopunits(StudySetupEnv env, QWidget *parent = nullptr);
    ~defpopunits() override;

    StudySetupEnv &env() { return m_env; }

    // ---- public operations (the grid pop-up's "&Del Row" calls MapGrid_KeyDown with 46)
    void MapGrid_KeyDown(int &keyCode, int shift);

    // ---- handlers
    void Form_Activate();
    void SSBPU_Click(int previousTab);
    void BPUDNS_Click();
    void BPUUEXISTING_Click();
    void OPTPAGDNS_Click();
    void PAGUFEXIST_Click();
    void OPTUFEXISPAG2_Click();
    void CMBBPU_Click();
    void CMBPAG1_Click();
    void Cmbpag2_Click();
    void MSFGBPU_KeyDown(int &keyCode, int shift);
    void MSFGBPU_LeaveCell();
    void MSFLPAG1_KeyDown(int &keyCode, int shift);
    void MSFLPAG1_LeaveCell();
    void MapGrid_LeaveCell();
    // Why a map cell refuses a text (an id not in its list, a BPU mapped twice), naming the cell; empty if taken.
    QString mapCellFault(int row, int col, const QString &text) const;
    void lstbpu_DblClick();
    void List1_DblClick();
    bool txtbpu_DragDrop(const QString &source, const QString &id);
    bool pag1_DragDrop(const QString &source, const QString &id);
    void bpuset_Click();
    void cmdApply_Click();
    void Command2_Click();

    // What the window holds besides its controls.
    PopUnitsMap units; // the lists, the two boxes and ArrBpuPag1Map
    bool bUnitsFound = false;
    bool dirty() const { return m_dirty; }

    // The tabs' contents as Apply reads them.
    PopUnitsInput input() const;

    // ---- controls
    QTabWidget *SSBPU = nullptr;
    grid::FlexGrid *MSFGBPU = nullptr;
    QRadioButton *BPUDNS = nullptr;
    QRadioButton *BPUUEXISTING = nullptr;
    QComboBox *CMBBPU = nullptr;
    grid::FlexGrid *MSFLPAG1 = nullptr;
    QRadioButton *OPTPAGDNS = nullptr;
    QRadioButton *PAGUFEXIST = nullptr;
    QComboBox *CMBPAG1 = nullptr;
    grid::FlexGrid *MapGrid = nullptr;
    UnitList *lstbpu = nullptr;
    UnitList *List1 = nullptr;
    UnitDropBox *txtbpu = nullptr;
    UnitDropBox *pag1 = nullptr;
    QPushButton *bpuset = nullptr;
    QLabel *Label1 = nullptr;
    QLineEdit *TXTPAG2id = nullptr;
    QLineEdit *txtpag2desc = nullptr;
    QLabel *lblpag2id = nullptr;
    QLabel *lblpag2desc = nullptr;
    QRadioButton *OPTDNPAG2 = nullptr;
    QRadioButton *OPTUFEXISPAG2 = nullptr;
    QComboBox *Cmbpag2 = nullptr;
    QLabel *Label2 = nullptr;
    QLineEdit *txtGrid = nullptr; // the F2 editor's box
    QPushButton *cmdApply = nullptr;
    QPushButton *Command2 = nullptr;

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    void Form_Load();
    // Fills every tab from the database (what activation used to do each time).
    void reloadFromDatabase();
    void selectOption(QRadioButton *option, void (defpopunits::*handler)());
    // Each grid's columns, named by the study's unit captions: a new column is one row.
    grid::GridColumns bpuColumns() const;
    grid::GridColumns pag1Columns() const;
    static grid::GridColumns mapColumns();
    void setBpuHeaders();
    void layoutPag1Grid();
    void fillBpuGrid(const QList<BpuRow> &rows);
    void fillPag1Grid(const QList<Pag1Row> &rows);
    void showMap();
    void showLists();
    void mapFromGrid();
    QList<BpuRow> bpuRows() const;
    QList<Pag1Row> pag1Rows() const;
    void removeGridRow(grid::FlexGrid &grid);
    bool wholeRows(grid::FlexGrid &grid);
    void deleteBpuRow();
    void deletePag1Row();
    void touched() { m_dirty = true; }
    QString snapshot();

    StudySetupEnv m_env;
    PopLevelCaptions m_caps;
    QString m_study;    // the study the tabs were filled for
    QString m_snapshot; // the stored units as they were filled or last applied
    bool m_loaded = false;
    bool m_dirty = false;
    bool m_dirtyBeforeEdit = false;
    bool m_activating = false;
    int m_currentTab = 0;
    GridEditor *m_editor = nullptr;
};

} // namespace vorn
