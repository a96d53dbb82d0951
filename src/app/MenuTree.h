// MenuTree: the main window's menu tree and toolbar as data, and the fixed patterns in which the shell switches them.
#pragma once
#include <QString>
#include <QStringList>
#include <vector>

namespace vorn {

// One menu item in design order; depth 0 is a menu of the bar. An item followed by deeper items has children
// and no action of its own.
struct MenuItemDef {
    int depth;
    const char *caption;  // with "&" before the access key, exactly as shown
    const char *name;     // the item's name, also the QAction's objectName
    const char *shortcut; // QKeySequence text, or "" for none
};

const std::vector<MenuItemDef> &menuTree();
// The names of the items that have an action (the leaves), in design order.
QStringList menuLeafNames();

// The toolbar's buttons in order: key (what the click handler compares) and tooltip.
struct ToolbarButtonDef {
    const char *key;
    const char *tooltip;
};
const std::vector<ToolbarButtonDef> &toolbarButtons();

// Name under which a toolbar button takes part in the menu-state patterns: "Toolbar1:" and its key.
QString toolbarItemName(const QString &key);

enum class MenuPattern {
    Load,          // the main window's load handler
    Ready,         // the initialiser after a passed structure check
    Failed,        // the initialiser after a failed structure check
    NoSetup,       // Yes to the setup-file question
    Closed,        // File > Close
    ToolbarClosed, // the toolbar's "Close Database"
    OpenRefused,   // File > Open of a file that fails the structure check
    OpenAccepted,  // File > Open of a file that passes it
};

struct MenuSwitch {
    QString item;
    bool enabled;
};

// The items a pattern switches, with the state it leaves them in; items it leaves unchanged are not listed.
// File > New, Open, Exit and the "Open File" and "Exit" buttons are in no pattern.
std::vector<MenuSwitch> patternSwitches(MenuPattern pattern);

// The three level items of the Results menu whose captions follow the study's level names.
inline constexpr const char *kLevelItemPag2 = "mnu_pag2";
inline constexpr const char *kLevelItemPag1 = "mnu_Pag1Results";
inline constexpr const char *kLevelItemBpu = "mnu_bpu";

} // namespace vorn
