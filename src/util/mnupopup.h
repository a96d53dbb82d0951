// mnupopup: the never-shown owner of the grids' context menus: the edit menu (cut, copy, paste, remove,
// comment), the age-group presets, the five-year item, the model regions, "&Del Row" and the interpolator's
// output age groups, with the six procedures that pop them up for a grid.
#pragma once
#include "util/GridClipboard.h"
#include <QPointer>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <map>

class QAction;
class QMenu;

namespace vorn::grid {
class FlexGrid;
}
namespace vorn::db {
class Database;
}

namespace vorn {

// The registry name of the window (single shared instance, created on first use, never shown).
inline constexpr const char *kMnupopupForm = "mnupopup";
// The registry name of the five-year age-group dialog the "Five Year" items open modally.
inline constexpr const char *kFiveYrAgForm = "FiveYrAg";

// The grids are told apart by their Name (the widget's objectName), as the windows name them.
class mnupopup : public QWidget
{
    Q_OBJECT
public:
    // clip: the program's local copy buffer ArrLocalClip, shared by every grid.
    explicit mnupopup(GridClipState &clip, QWidget *parent = nullptr);
    ~mnupopup() override;

    // ---- the six procedures (the grids' mouse-down handlers call them on the right button)
    void doPop(grid::FlexGrid &grid);
    void doFiveYear(grid::FlexGrid &grid, int16_t column);
    void DoAgeGrp(grid::FlexGrid &grid, int16_t button);
    void DoDemPrm(grid::FlexGrid &grid, int16_t button);
    void DodelRow(grid::FlexGrid &grid, int16_t button);
    void doIntpltrAgeGrps(grid::FlexGrid &grid, int16_t button, int16_t lastSourceAge, int16_t unused);

    // ---- the items (what choosing them does)
    void pop_cut_Click();
    void mnu_cpLocal_Click();
    void mnu_cpClipbrd_Click();
    void mnu_PasteLocal_Click();
    void mnu_PclipBoard_Click();
    void pop_remove_Click();
    void pop_comment_Click();
    void mnu_five_age_Click();      // also "Five Age Groups"
    void mnu_seven_age_Click();     // also "Seven Age Groups"
    void mnu_five_agegroup_Click(); // "Five Year Age Group"
    void mnu_region_Click(const QString &region);
    void rptdelrow_Click();
    void mnu_SingleYr_Click();
    void mnu_FiveYr_Click();

    // ---- state kept between opening a menu and handling its item
    QPointer<grid::FlexGrid> popgrid;
    QPointer<grid::FlexGrid> tgtgrid;
    int16_t iLastAge = 0;
    // The five-year dialog's grid and column to fill (its public grd and grdcol).
    QPointer<grid::FlexGrid> grd;
    int16_t grdcol = 0;
    // The comments editor hands the comment over here: after "&Save" the comment, otherwise "".
    QString sCommentText;

    // ---- what the menus need of other windows
    // The window's "Del Row" key handler for a grid Name (compared without case): called with (46, 0).
    using KeyDownHandler = std::function<void(int keyCode, int shift)>;
    void setDelRowHandler(const QString &gridName, KeyDownHandler handler);
    // The study database the comments go into (null: none open).
    std::function<db::Database *()> commentDatabase;
    // frmInterpolate.IopnAgintvl, the interpolator's open-interval flag (0 when not given).
    std::function<int()> interpolatorOpenInterval;
    // Which menu item the user picks, to be triggered after it returns (null: none). By default the menu is
    // shown at the mouse and triggers the item itself. Tests answer by item name.
    using MenuChooser = std::function<QAction *(QMenu &menu)>;
    void setMenuChooser(MenuChooser chooser) { m_chooser = std::move(chooser); }

    // The menus, named as the window names them (for the chooser and tests).
    QMenu *mnu_pop = nullptr;
    QMenu *mnu_fiveagegroup = nullptr;
    QMenu *rptgrid = nullptr;
    QMenu *mnu_rptpop = nullptr;
    QMenu *mnu_Cdml = nullptr;
    QMenu *mnuoutputagegrps = nullptr;

    // Grid Names whose age-group grid belongs to a calculator window and so keeps that window's layout.
    static bool isYllCalculatorAgeGrid(const QString &gridName);  // frmYLLCal.AgeDef: no header row
    static bool isDalyCalculatorAgeGrid(const QString &gridName); // frmDALYCal.AgeDefYllCal, AgeDefYldCal

signals:
    // An age-group preset was written into a grid that is not a calculator's (Study Setup's age-group grids,
    // the interpolator's output grid): Study Setup sets its BRemoveRow and gridname from it.
    void ageGroupPresetApplied(vorn::grid::FlexGrid *grid, const QString &gridName);

private:
    void popup(QMenu *menu);
    void preset(bool seven);
    QAction *item(QMenu *menu, const char *name, const QString &caption, std::function<void()> handler);

    GridClipState &m_clip;
    MenuChooser m_chooser;
    std::map<QString, KeyDownHandler> m_delRow; // by upper-cased Name
    bool m_busy = false;
    int m_popRow = -1, m_popCol = -1; // the cell the grid menu was opened on
};

// How a comment names its cell: the grid's place (its contract's, else its window's title) and the cell's headings.
QString commentPlace(const grid::FlexGrid &grid, int row, int col);

// The shared instance from the form registry (created on first use); null when the program has not registered it.
mnupopup *popupMenus();
// The shared grid menu (doPop) on grid's right button, connected with context as the receiver.
void popUpOnRightButton(QObject *context, grid::FlexGrid *grid);
// Registers the window with the form registry; clip must outlive it.
void registerPopupMenus(GridClipState &clip);

} // namespace vorn
