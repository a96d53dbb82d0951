// CauseDictionary: the dictionary editor's in-memory copy of the cause hierarchy and the sequelae, its loaders,
// lookups and the rules every level's codes and descriptions follow.
#pragma once
#include <QString>
#include <QStringList>
#include <vector>

namespace vorn::db {
class Database;
}

namespace vorn::dict {

// The four levels of the hierarchy, numbered as the cascade numbers them, and the sequelae.
enum class Level { Group = 0, Subgroup = 1, Cluster = 2, Cause = 3, Sequela = 4 };

// One row of a level: its code, description and parent code (empty for groups and sequelae).
struct DictRow {
    QString code;
    QString desc;
    QString parent;
    bool operator==(const DictRow &) const = default;
};
using DictRows = std::vector<DictRow>;

// The in-memory dictionary. Codes compare without case, as the database's keys do.
struct CauseDictionary {
    DictRows ArrGrps;    // _DctBDMGrps
    DictRows ArrSGrps;   // _DctBDMSGrps, by code
    DictRows ArrClstrs;  // _DctBDMClstr, by code
    DictRows ArrCob;     // _DctBDM: the causes as stored, with the ones taken into memory
    DictRows ArrSqla;    // _DctBDMSqla
    DictRows ArrCobEdit; // cause rows taken into memory and not yet appended
    bool bMemChanged = false;
};

// ---- the rules of each level

// The table, its code, description and parent fields.
struct LevelTable {
    QString table;
    QString codeField;
    QString descField;
    QString parentField; // empty: no parent
};
LevelTable levelTable(Level level);
// The longest code of a level (1, 2, 4, 5; sequelae 7); a cluster's code has exactly its 4.
int codeLength(Level level);
// The longest description the table holds.
int descriptionWidth(Level level);
// What a level is called in messages ("Group", "SubGroup", "Cluster", "Cause", "Sequela").
QString levelName(Level level);
Level parentLevel(Level level);

// ---- loaders (an empty table leaves an empty level)
DictRows loadLevel(db::Database &db, Level level);
void loadDictionary(db::Database &db, CauseDictionary &dict);

// ---- lookups
bool sameCode(const QString &a, const QString &b);
// The first row holding the code, or null.
const DictRow *findRow(const DictRows &rows, const QString &code);
DictRow *findRow(DictRows &rows, const QString &code);
bool FnIsCodeInArr(const DictRows &rows, const QString &code);
// The rows whose parent is the code, in their order.
DictRows FnChildRows(const DictRows &rows, const QString &parentCode);
// Descriptions by code, as the pickers and the tab switch show them; empty when the code is not in memory.
QString GetGrpStr(const CauseDictionary &dict, const QString &code);
QString GetSubGrpStr(const CauseDictionary &dict, const QString &code);
QString Getclstrcode(const CauseDictionary &dict, const QString &code);
// The first cause code of a cluster as stored; empty when it has none.
QString Getccobcode(db::Database &db, const QString &clusterCode);

// The rows of a level in memory.
DictRows &levelRows(CauseDictionary &dict, Level level);
const DictRows &levelRows(const CauseDictionary &dict, Level level);

} // namespace vorn::dict

namespace vorn::dict {
// Removes a code from its level in memory with everything below it (after a cascading delete).
void removeSubtree(CauseDictionary &dict, Level level, const QString &code);
} // namespace vorn::dict
