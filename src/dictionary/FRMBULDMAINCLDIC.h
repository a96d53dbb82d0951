// FRMBULDMAINCLDIC: the dictionary editor ("Build dictionary of Cause of Burden and their Hierarchy"): groups,
// subgroups, clusters and causes on four tabs over the in-memory dictionary, the sequelae and their map on the
// fifth; Update Memory, Reset, Append, OK and Close.
#pragma once
#include "dictionary/CauseDictionary.h"
#include "dictionary/DictionaryEdits.h"
#include <QWidget>
#include <array>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QToolButton;

namespace vorn {

namespace grid {
class FlexGrid;
}

// The database the editor works on (null: none open).
struct DictionaryEnv {
    std::function<db::Database *()> database;
};

// Every handler runs under the shared guard; none lets an exception out. Edits typed into a grid and not yet
// taken into memory, and memory not yet appended, are never thrown away without a question.
class FRMBULDMAINCLDIC : public QWidget
{
    Q_OBJECT
public:
    explicit FRMBULDMAINCLDIC(DictionaryEnv env, QWidget *parent = nullptr);
    ~FRMBULDMAINCLDIC() override;

    dict::CauseDictionary dict;

    // ---- controls, named as the window names them
    QTabWidget *SSTab1 = nullptr;
    grid::FlexGrid *MsbdmGrps = nullptr, *MSFlexsubgrps = nullptr, *MSFlexbdmclstr = nullptr, *MSFlexsgrptab = nullptr;
    grid::FlexGrid *MSFlxSequelaDct = nullptr, *MsflxdtCobcd = nullptr, *MSFlxAntdCob = nullptr;
    QComboBox *CombGrpCod = nullptr, *cmbGrpcod = nullptr, *CmbSubGrpCod = nullptr;
    QComboBox *cmbgrpcode = nullptr, *cmbSgrpcode = nullptr, *cmbclstrcode = nullptr;
    QPushButton *cmd_Commit = nullptr, *cmd_Reset = nullptr, *cmdApply = nullptr, *cmd_ok = nullptr,
                *cmdCancel = nullptr;
    QToolButton *cmdfst = nullptr, *cmdPrev = nullptr, *cmdNext = nullptr, *cmdlst = nullptr;
    QToolButton *Id_top = nullptr, *Id_prev = nullptr, *Id_nxt = nullptr, *Id_bot = nullptr;
    QToolButton *cmdFirst = nullptr, *cmdprevi = nullptr, *cmdNxt = nullptr, *cmdlast = nullptr;
    QLabel *lblGrpcod = nullptr, *lblpstat = nullptr;
    QProgressBar *Pbar = nullptr;
    QLineEdit *txtGrid = nullptr;

    // ---- handlers (tests call them as a click would)
    void cmd_Commit_Click();
    void cmd_Reset_Click();
    void cmdApply_Click();
    void cmd_ok_Click();
    void cmdCancel_Click();
    // Key handlers of the grids (the pop-up's "&Del Row" calls them with 46).
    void gridKeyDown(grid::FlexGrid *g, int &keyCode, int shift);
    void declareDictionaryGrid(grid::FlexGrid *g);
    void MSFlxSequelaDct_Click();
    void MsflxdtCobcd_DblClick();
    void MSFlxAntdCob_DblClick();
    // The sequela selected: column 1 of the current row of the sequela grid.
    QString selectedSequela() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildControls();
    void FormatDctGrids();
    void FillSqlaConstants();
    void SSTab1_Click(int tab);
    void showGroups();
    void CombGrpCod_Click();
    void cmbGrpcod_Click();
    void CmbSubGrpCod_Click();
    void cmbgrpcode_Click();
    void cmbSgrpcode_Click();
    void cmbclstrcode_Click();
    void step(QComboBox *picker, int how, QToolButton *prev, QToolButton *next, const dict::DictRows &level,
              const QString &emptyMessage);
    void showSequelae();
    void DisplaySlctSqlaMap(const QString &sqlaCd);
    void FillHalf();
    bool editBoxEnter(grid::FlexGrid *g, const QString &text);
    bool takeIntoMemory(int tab);
    bool saveSequelae();
    bool appendHierarchy();
    bool confirmDiscard(int tab);
    void setDirty(int tab, bool on);
    void refreshButtons();
    std::vector<dict::GridRow> gridRows(grid::FlexGrid *g, dict::Level level) const;
    dict::Level levelOf(const grid::FlexGrid *g) const;
    int tabOf(const grid::FlexGrid *g) const;
    db::Database *database() const;
    void choose(QComboBox *picker, int index);
    void runPickerHandler(QComboBox *picker);

    DictionaryEnv m_env;
    std::array<bool, 5> m_dirty{};
    int m_tab = 0;
    bool m_switching = false;
    bool m_closing = false;
};

} // namespace vorn
