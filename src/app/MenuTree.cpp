// The main window's menu tree, toolbar and menu-state patterns as tables.
#include "app/MenuTree.h"
#include <map>

namespace vorn {

// Keeps the main window's menus, toolbar and enabled states as constant tables, with small
// functions that read them. The menu hierarchy is carried by depth and order alone, so moving a
// row or changing a depth also changes which items count as leaves. The pattern rows refer to menu
// items and toolbar buttons by name, and those spellings must agree exactly across the tables.
// Captions can't serve as keys because they repeat: "&IDALY" stands under PAG2, PAG1 and BPU.
// Nothing here touches a window; callers get the data and apply it themselves.
const std::vector<MenuItemDef> &menuTree()
{
    // Design order. Captions keep their spelling and spacing: other windows and users know them as they are.
    static const std::vector<MenuItemDef> tree = {
        {0, "&File", "Mnu_file", ""},
        {1, "&New", "mnu_New", "Ctrl+N"},
        {1, "&Open..", "mnu_Open", "Ctrl+O"},
        {1, "&Dictionaries", "mnu_cgroups", "Ctrl+D"},
        {1, "&Import", "Mnu_import", ""},
        {2, "&Dictionaries and Maps", "Mnu_SubMnu_DfltDictMaps", ""},
        {3, "&Groups Dictionaries", "mnu_GrpDic", ""},
        {3, "&SubGroups Dictionaries", "mnu_SubGrpsDic", ""},
        {3, "&Cluster Dictionaries", "mnu_ClusterDic", ""},
        {3, "Cause of &Burden codes", "mnu_causeOfBurdenCodes", ""},
        {3, "Se&quela Dictionaries", "mnu_Squ_Dic", ""},
        {3, "Sequela-Cause of Burden &Map", "mnu_Sql_Cobcd_map", ""},
        {3, "&All Dictionaries", "mnu_All_Dic", ""},
        {2, "&Population Units", "mnu_popunits", ""},
        {3, "&Basic Populatuion Units (BPU)", "mnu_impbpu", ""},
        {3, "Population Aggregate Level1 (PAG1)", "mnu_imppag1", ""},
        {3, "Population Aggregate Level2 (PAG2)", "mnu_imppag2", ""},
        {3, "&All Population Units", "mnu_popunits_all", ""},
        {2, "&User Defined Standard Life Table", "Mnu_SubMnu_UsrStdLftbl", ""},
        {1, "Export", "mnu_exp", ""},
        {2, "&Dictionaries and Maps", "Mnu_SubMnu_ExpDictMaps", ""},
        {3, "Group Dictionaries", "mnu_ExpGDict", ""},
        {3, "&SubGroups Dictionaries", "mnu_ExpSGDict", ""},
        {3, "&Cluster Dictionaries", "mnu_ExpClstrDict", ""},
        {3, "Cause of &Burden codes", "mnu_ExpCOBDict", ""},
        {3, "Se&quela Dictionaries", "mnu_ExpSqlaDict", ""},
        {3, "Sequela-Cause of Burden &Map", "mnu_ExpMapDict", ""},
        {3, "&All Dictionaries", "mnu_ExpAllDict", ""},
        {2, "&Population Units", "mnu_exppopunits", ""},
        {3, "&Basic Populatuion Units (BPU)", "mnu_expBPU", ""},
        {3, "Population Aggregate Level1 (PAG1)", "mnu_expPAG1", ""},
        {3, "Population Aggregate Level2 (PAG2)", "mnu_expPAG2", ""},
        {3, "&All Population Units", "mnu_expPopAll", ""},
        {2, "&Life Tables", "mnu_lts", ""},
        {3, "Standard Life Table - &TAV", "mnu_expTAVLTS", ""},
        {3, "Standard Life Table - &ZEV", "mnu_expZEVLTS", ""},
        {3, "&User Defined Standard Life Table", "mnu_expUstrLTS", ""},
        {2, "&Study Data", "mnu_expStdData", ""},
        {3, "&Population", "mnu_exp_Pop", ""},
        {3, "&Age Specific Death Rates", "mnu_expASRD", ""},
        {3, "&Cause Specific Mortality Proportions", "mnu_exp_CSMP", ""},
        {3, "&Epideilogical Estimates", "mnu_exp_epi", ""},
        {3, "&Disability weights", "mnu_Dwt", ""},
        {3, "&All Study Data", "mnu_expAll", ""},
        {1, "&Zap", "Mnu_Purge", ""},
        {2, "&Dictionaries and Maps", "Mnu_Submnu_DfltDicMps", ""},
        {2, "&All Study Data", "Mnu_Submnu_ExtStDt", ""},
        {2, "Existing &Study Setup", "mnu_exStdSetup", ""},
        {1, "&Preferences", "mnu_setup", "Ctrl+F"},
        {1, "&Close", "Cls", ""},
        {1, "&Exit", "mnu_exit", "Ctrl+X"},
        {0, "&Study", "mnu_study", ""},
        {1, "&Setup", "mnu_SSetup", "Ctrl+S"},
        {1, "&Population Units", "mnu_BPUES", "Ctrl+U"},
        {1, "&Inputs", "mnu_studyInp", "Ctrl+I"},
        {0, "&View", "mnu_Reports", ""},
        {1, "Causes of burden &Outline", "mnu_CauseGrps", ""},
        {1, "Population &Units Schema Outline", "mnu_popunits_outline", ""},
        {1, "Age specific disability &Weights", "mnu_ADW", ""},
        {1, "&Population by age and sex", "mnu_Population", ""},
        {1, "&Deaths by age and sex", "mnu_DthsByAgeSex", ""},
        {1, "Deaths by age,sex and &Cause", "mnu_DthASG", ""},
        {0, "&Compute", "mnu_Compute", ""},
        {1, "&DALYs - Quick", "mnu_Daly", "F9"},
        {1, "DALYs -  &Sensitivity Analysis", "mnu_sens", ""},
        {1, "DAL&E", "mnu_CmpDale", ""},
        {1, "Load Stored &Results", "mns_lsr", ""},
        {1, "Show Content in &Memory", "mnu_ShCntMem", ""},
        {0, "&Results", "mnu_res", ""},
        {1, "&PAG2", "mnu_pag2", ""},
        {2, "&IDALY", "mnu_Pag2iDaly", ""},
        {3, "&Summary Tables", "mnu_pag2SumTab", ""},
        {4, "Percentage Distribution of Y&LLs among specific causes", "mnu_Pag2IdPdYll", ""},
        {4, "Percentage Distribution of IYL&Ds among specific causes", "mnu_Pag2YldSpCa", ""},
        {4, "Percentage Distribution of ID&ALYs among specific causes", "mnu_pag2DalySpCa", ""},
        {4, "&N Leading Causes", "mnu_Pag2nLdCauses", ""},
        {3, "Detail &Tables", "mnu_IdDtTables", ""},
        {4, " Y&LLs By Age Sex and Cause", "mnu_Pg2yllAgSxCa", ""},
        {4, " IYL&Ds By Age Sex and Cause", "mnu_Pg2YldAgSxCa", ""},
        {4, " ID&ALYs By Age Sex and Cause", "mnu_Pg2DalyAgSxCa", ""},
        {2, "&PDALY", "mnu_Pag2PDaly", ""},
        {3, "&Summary Tables", "mnu_Pg2pDySt", ""},
        {4, "Percentage Distribution of Y&LLs among specific causes", "mnu_Pag2YllAsSpCauses", ""},
        {4, "Percentage Distribution of PYL&Ds among specific causes", "mnu_Pg2PYldAgSpCa", ""},
        {4, "Percentage Distribution of PD&ALYs among specific causes", "mnu_Pg2PDalyAgSpCa", ""},
        {4, "&N Leading Causes", "mnu_Pg2NLdCauses", ""},
        {3, "Detail &Tables", "mnu_pg2DtTb", ""},
        {4, " Y&LLs By Age Sex and Cause", "mnu_pg2PYllAgSxCa", ""},
        {4, " PYL&Ds By Age Sex and Cause", "mnu_pg2PYldAgSxCa", ""},
        {4, " PD&ALYs By Age Sex and Cause", "mnu_pg2PDalyAgSxCa", ""},
        {1, "&PAG1", "mnu_Pag1Results", ""},
        {2, "&IDALY", "mnu_pag1Idaly", ""},
        {3, "&Summary Tables", "mnu_Pg1SumTbls", ""},
        {4, " Percentage Distribution of Y&LLs among specific causes", "mnu_pg1YllSpCa", ""},
        {4, " Percentage Distribution of IYL&Ds among specific causes", "mnu_Pg1YldSpCa", ""},
        {4, " Percentage Distribution of ID&ALYs among specific causes", "mnu_pg1DalySpCa", ""},
        {3, "Detail &Tables", "mnu_Pg1DtTb", ""},
        {4, " Y&LLs by Age, Sex and Cause", "mnu_pg1YllAgSxCa", ""},
        {4, " IYL&Ds by Age, Sex and Cause", "mnu_pg1YldAgSxCa", ""},
        {4, " ID&ALYs by Age, Sex and Causes", "mnu_pg1DalyAgSxCa", ""},
        {2, "&PDALY", "mnu_pag1Pdaly", ""},
        {3, "&Summary Details", "mnu_Ppg1SmTbls", ""},
        {4, " Percentage Distribution of Y&LLs among specific causes", "mnu_pg1YllPSpCa", ""},
        {4, " Percentage Distribution of PYL&Ds among specific causes", "mnu_Pg1PYldSpCa", ""},
        {4, " Percentage Distribution of PD&ALYs among specific causes", "mnu_PPg1DalySpCa", ""},
        {3, "Detail &Tables", "mnu_pg1PDtTables", ""},
        {4, " YL&Ls by Age, Sex and Cause", "mnu_pg1PYllAgSxCa", ""},
        {4, " PYL&Ds by Age, Sex and Cause", "mnu_Pg1PyldAgSxCa", ""},
        {4, " PD&ALYs by Age, Sex and Cause", "mnu_Pg1PDalyAgSxCa", ""},
        {2, "&Graphs", "mnu_pag1Graphs", ""},
        {2, "Graph &Export Data", "mnu_Pag1GraphExportdata", ""},
        {1, "&BPU", "mnu_bpu", ""},
        {2, "&IDALY", "mnu_bpuIDaly", ""},
        {3, "&Summary Tables", "mnu_Idalysumtabl", ""},
        {4, "Percentage Distribution of Y&LLs among specific causes", "mnu_bpuPDYllSpcauses", ""},
        {4, "Percentage Distribution of IYL&Ds among specific causes", "mnu_bpuIDalyPdYldspcauses", ""},
        {4, "Percentage Distribution of ID&ALYs among specific causes", "mnu_bpuiDalyPdDalyspcauses", ""},
        {4, "&N Leading Causes", "mnu_nLdCauses", ""},
        {3, "Detail &Tables", "mnu_BpuDtTables", ""},
        {4, "Y&LL by Age, Sex and Cause", "mnu_IdYllAgSxCa", ""},
        {4, "IYL&D by Age,Sex and Cause", "mnu_idalyYldAgSxCu", ""},
        {4, "ID&ALY by Age,Sex and Cause", "mnu_iDalyAgSxCa", ""},
        {2, "&PDALY", "mnu_bpuPdaly", ""},
        {3, "&Summary Tables", "mnu_BpPSmTbls", ""},
        {4, "Percentage Distribution of Y&LLs among specific causes", "mnu_BpuPYllPdSpCa", ""},
        {4, "Percentage Distribution of PYL&Ds among specific causes", "mnu_BpPYldPAgCa", ""},
        {4, "Percentage Distribution of PD&ALYs among specific causes", "mnu_BpPPdAgSx", ""},
        {4, "&N Leading Causes", "mnu_BpPNLdCauses", ""},
        {3, "Detail &Tables", "mnu_BpDtPTbls", ""},
        {4, "Y&LL by Age, Sex and Cause", "mnu_BpPYllAgSxCa", ""},
        {4, "PYL&D by Age, Sex and Cause", "mnu_BpPYldAgSxCa", ""},
        {4, "PD&ALY  by Age, Sex and Cause", "mnu_BpPDalyAgSxCa", ""},
        {2, "&Graphs", "mnu_bpuGraphs", ""},
        {2, "Graph &Export Data", "mnu_bpuGraphExptDat", ""},
        {1, "Population &Pyramid", "mnu_popPryd", ""},
        {1, "DALE &Results", "mnu_DaleShow", ""},
        {0, "&Tools", "mnu_tools", ""},
        {1, "&Life Table", "mnu_lt", ""},
        {1, "&YLL Calculator", "mnu_yllcal", ""},
        {1, "&IYLD Calculator", "mnu_yldcal", ""},
        {1, "&PYLD Calculator", "mnu_pyldcal", ""},
        {1, "&DALY Calculator", "mnu_dcal", ""},
        {1, "In&terpolator", "Interpolation", ""},
        {1, "Find Age at Death in an &Open Interval", "mnu_FiAGAtDthinOpInt", ""},
        {1, "Population P&yramid", "mnu_toolsPP", ""},
        {0, "&Help", "mnu_help", ""},
        {1, "&VORN-Help", "mnu_vornh", "F1"},
        {1, "&About VORN", "mnu_avorn", ""},
    };
    return tree;
}

// Walks the flat table once and derives the leaves from the depths instead of keeping a second
// list, so a row added to the tree is classed without further work. Giving a leaf a deeper row
// right after it turns it into a parent, and its name drops out of this list.
QStringList menuLeafNames()
{
    const auto &tree = menuTree();
    QStringList names;
    for (size_t i = 0; i < tree.size(); ++i) {
        // Only the next row matters, since a first child directly follows its parent. "Mnu_file"
        // (0) is followed by "mnu_New" (1), so it is a parent; "mnu_New" is followed by
        // "mnu_Open", also at 1, so it is a leaf. "Mnu_SubMnu_UsrStdLftbl" (2) comes before
        // "mnu_exp" (1) and is a leaf too. The size test comes first because the last row,
        // "mnu_avorn", has no successor to read; it counts as a leaf.
        const bool hasChildren = i + 1 < tree.size() && tree[i + 1].depth > tree[i].depth;
        if (!hasChildren)
            names << QString::fromLatin1(tree[i].name);
    }
    return names;
}

// The key does double duty: the click handler compares it, and behind the toolbar prefix it names
// the button in the pattern rows. Rewording a tooltip is harmless to both, but a changed key must
// be changed in those places as well. Key and tooltip may differ, as with "Open File" and "Open
// Database".
const std::vector<ToolbarButtonDef> &toolbarButtons()
{
    static const std::vector<ToolbarButtonDef> buttons = {
        {"Setup", "File Preferences"},
        {"Open File", "Open Database"},
        {"Dictionaries", "Dictionaries"},
        {"Close Database", "Close Database"},
        {"Exit", "Exit"},
    };
    return buttons;
}

// Gives buttons a name of the same kind as menu items, so that one list of switches can hold both:
// "Close Database" becomes "Toolbar1:Close Database". The key is taken as it is, with its case and
// spaces, and isn't checked against the button table. The pattern rows write the finished names
// out in full, so a different prefix here would have to be repeated there.
QString toolbarItemName(const QString &key)
{
    return QStringLiteral("Toolbar1:") + key;
}

// Picks one column of the table and turns its marks into switches, in row order. The result is a
// change to apply over the present state, not a full description of it: an item marked '.' keeps
// whatever an earlier pattern or a direct switch left. The order in which patterns are applied
// therefore matters.
std::vector<MenuSwitch> patternSwitches(MenuPattern pattern)
{
    // One row per switched item; the columns follow MenuPattern's order. '+' on, '-' off, '.' unchanged.
    struct Row {
        // Either a name from the menu tree or a button's name as toolbarItemName builds it.
        // Switching a parent such as "mnu_exp" takes one row here; its children have no rows of
        // their own.
        const char *item;
        // Must hold one character for each MenuPattern value, eight now. A new value needs another
        // character in every row: in a string left one short, the terminating null would be read,
        // and as it isn't '.', the item would be switched off.
        const char *states; // Load Ready Failed NoSetup Closed ToolbarClosed OpenRefused OpenAccepted
    };
    // Ready is the one column that turns everything listed on, and the only one that enables View,
    // Compute and Results; OpenAccepted enables the other twelve rows but keeps those three off.
    // NoSetup alone disables Tools and Help. Closed and ToolbarClosed differ in just two rows: the
    // toolbar's close also disables Preferences and the "Setup" button, which File > Close leaves
    // as they were.
    static const Row rows[] = {
        {"mnu_study", ".+----++"},
        {"mnu_Reports", "-+------"},
        {"mnu_Compute", "-+------"},
        {"mnu_res", "-+------"},
        {"mnu_tools", ".++-..++"},
        {"mnu_help", ".++-..++"},
        {"mnu_cgroups", ".+-----+"},
        {"Mnu_import", ".+-----+"},
        {"mnu_exp", ".+-----+"},
        {"Mnu_Purge", ".+-----+"},
        {"mnu_setup", ".+.-.-.+"},
        {"Cls", ".+-----+"},
        {"Toolbar1:Setup", ".+...--+"},
        {"Toolbar1:Dictionaries", ".+-----+"},
        {"Toolbar1:Close Database", ".+-.--.+"},
    };
    // Relies on the enum counting from 0 in declaration order: Load reads character 0 and
    // OpenAccepted character 7. Reordering the enum without reordering the strings would give
    // patterns each other's states.
    const int column = int(pattern);
    std::vector<MenuSwitch> out;
    for (const Row &r : rows) {
        const char c = r.states[column];
        // Load, column 0, finds '-' for View, Compute and Results and '.' in the other rows, so it
        // yields three switches, all off. OpenRefused, column 6, finds '.' for "mnu_setup" and
        // "Toolbar1:Close Database" and omits both, while Study, Tools and Help come out on. A
        // mark other than '.' and '+' counts as off.
        if (c != '.')
            out.push_back({QString::fromLatin1(r.item), c == '+'});
    }
    return out;
}

} // namespace vorn
