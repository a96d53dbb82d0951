// The in-memory cause dictionary: loaders, lookups and the rules of each level.
#include "dictionary/CauseDictionary.h"
#include "platform/db/Database.h"
#include "platform/db/Identifier.h"
#include "studydb/StudySchema.h"

namespace vorn::dict {

namespace {

// Null and Empty both become an empty string, so the rows in memory hold plain text and no lookup
// has to deal with a missing value.
QString textOf(const vb::Variant &v)
{
    return v.isNull() || v.isEmpty() ? QString() : v.toString();
}

} // namespace

// Each parent field carries the name of the code field one level up: a cause points to its cluster
// through ClstrCd. Groups and sequelae have none, and loadLevel reads the empty name as "no parent
// to load".
LevelTable levelTable(Level level)
{
    switch (level) {
    case Level::Group: return {QStringLiteral("_DctBDMGrps"), QStringLiteral("GrpCd"), QStringLiteral("Group"), {}};
    case Level::Subgroup:
        return {QStringLiteral("_DctBDMSGrps"), QStringLiteral("SGrpCd"), QStringLiteral("Subgroup"),
                QStringLiteral("GrpCd")};
    case Level::Cluster:
        return {QStringLiteral("_DctBDMClstr"), QStringLiteral("ClstrCd"), QStringLiteral("Cluster"),
                QStringLiteral("SGrpCd")};
    case Level::Cause:
        return {QStringLiteral("_DctBDM"), QStringLiteral("CobCd"), QStringLiteral("Disease"),
                QStringLiteral("ClstrCd")};
    case Level::Sequela:
        return {QStringLiteral("_DctBDMSqla"), QStringLiteral("SqlaCd"), QStringLiteral("Sequela"), {}};
    }
    return {};
}

int codeLength(Level level)
{
    switch (level) {
    case Level::Group: return 1;
    case Level::Subgroup: return 2;
    case Level::Cluster: return 4;
    case Level::Cause: return 5;
    case Level::Sequela: return 7;
    }
    return 0;
}

// Takes the width from the schema, and falls back to 255 when the table or field is not found
// there or states no size.
int descriptionWidth(Level level)
{
    const LevelTable t = levelTable(level);
    const SchemaTable *table = schemaTable(t.table);
    const SchemaField *f = table ? table->field(t.descField) : nullptr;
    return f && f->size > 0 ? f->size : 255;
}

QString levelName(Level level)
{
    switch (level) {
    case Level::Group: return QStringLiteral("Group");
    case Level::Subgroup: return QStringLiteral("SubGroup");
    case Level::Cluster: return QStringLiteral("Cluster");
    case Level::Cause: return QStringLiteral("Cause");
    case Level::Sequela: return QStringLiteral("Sequela");
    }
    return {};
}

// Groups and sequelae return themselves, so code that climbs the levels must stop when the level
// no longer changes.
Level parentLevel(Level level)
{
    switch (level) {
    case Level::Subgroup: return Level::Group;
    case Level::Cluster: return Level::Subgroup;
    case Level::Cause: return Level::Cluster;
    default: return level;
    }
}

DictRows loadLevel(db::Database &db, Level level)
{
    const LevelTable t = levelTable(level);
    QString sql = QStringLiteral("SELECT * FROM ") + db::quoteTableName(t.table);
    // Groups, causes and sequelae come in the table's own order; subgroups and clusters by code.
    if (level == Level::Subgroup || level == Level::Cluster)
        sql += QStringLiteral(" ORDER BY ") + db::quoteIdentifier(t.codeField);
    else
        sql += QStringLiteral(" ORDER BY rowid");
    db::Recordset rs = db.openRecordset(sql);
    DictRows rows;
    for (; !rs.eof(); rs.moveNext()) {
        DictRow r;
        r.code = textOf(rs.value(t.codeField));
        r.desc = textOf(rs.value(t.descField));
        if (!t.parentField.isEmpty())
            r.parent = textOf(rs.value(t.parentField));
        rows.push_back(r);
    }
    return rows;
}

// Replaces the five stored levels one after another; if a load throws, the levels before it are
// already new. ArrCobEdit and bMemChanged are not touched, so a reload does not reset the pending
// causes or the changed mark.
void loadDictionary(db::Database &db, CauseDictionary &dict)
{
    dict.ArrGrps = loadLevel(db, Level::Group);
    dict.ArrSGrps = loadLevel(db, Level::Subgroup);
    dict.ArrClstrs = loadLevel(db, Level::Cluster);
    dict.ArrCob = loadLevel(db, Level::Cause);
    dict.ArrSqla = loadLevel(db, Level::Sequela);
}

// Only case is ignored: "a1" equals "A1", but a leading or trailing blank makes two codes differ.
bool sameCode(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The pointer leads into the vector itself, so adding or removing rows can leave it dangling.
const DictRow *findRow(const DictRows &rows, const QString &code)
{
    for (const DictRow &r : rows)
        if (sameCode(r.code, code))
            return &r;
    return nullptr;
}

DictRow *findRow(DictRows &rows, const QString &code)
{
    for (DictRow &r : rows)
        if (sameCode(r.code, code))
            return &r;
    return nullptr;
}

bool FnIsCodeInArr(const DictRows &rows, const QString &code)
{
    return findRow(rows, code) != nullptr;
}

// Returns copies, so the caller may change the level while it walks the result; removeSubtree
// depends on this.
DictRows FnChildRows(const DictRows &rows, const QString &parentCode)
{
    DictRows out;
    for (const DictRow &r : rows)
        if (sameCode(r.parent, parentCode))
            out.push_back(r);
    return out;
}

namespace {
// A row with an empty description gives the same result as a missing code; FnIsCodeInArr tells the
// two apart.
QString descOf(const DictRows &rows, const QString &code)
{
    const DictRow *r = findRow(rows, code);
    return r ? r->desc : QString();
}
} // namespace

QString GetGrpStr(const CauseDictionary &dict, const QString &code)
{
    return descOf(dict.ArrGrps, code);
}

QString GetSubGrpStr(const CauseDictionary &dict, const QString &code)
{
    return descOf(dict.ArrSGrps, code);
}

QString Getclstrcode(const CauseDictionary &dict, const QString &code)
{
    return descOf(dict.ArrClstrs, code);
}

// Asks the database and not the memory, so a cause that waits in ArrCobEdit and is not yet stored
// is not found. The cluster code is compared by SQL and not by sameCode.
QString Getccobcode(db::Database &db, const QString &clusterCode)
{
    db::Recordset rs = db.openRecordset(QStringLiteral("SELECT CobCd FROM _DctBDM WHERE ClstrCd = ? ORDER BY rowid"),
                                        {vb::Variant(clusterCode)});
    return rs.eof() ? QString() : textOf(rs.value(0));
}

DictRows &levelRows(CauseDictionary &dict, Level level)
{
    switch (level) {
    case Level::Group: return dict.ArrGrps;
    case Level::Subgroup: return dict.ArrSGrps;
    case Level::Cluster: return dict.ArrClstrs;
    case Level::Cause: return dict.ArrCob;
    // Leaves the switch so that the function has a reference to return on every path.
    case Level::Sequela: break;
    }
    return dict.ArrSqla;
}

const DictRows &levelRows(const CauseDictionary &dict, Level level)
{
    // The cast is sound because the other overload only picks a member and writes nothing; it has
    // to stay that way.
    return levelRows(const_cast<CauseDictionary &>(dict), level);
}

} // namespace vorn::dict

namespace vorn::dict {

// Removes the code's rows first, then calls itself for each child one level down: a group leads to
// its subgroups, their clusters and their causes. The code must not refer to a string inside
// dict's own rows, since erasing moves those rows while the code is still being compared.
void removeSubtree(CauseDictionary &dict, Level level, const QString &code)
{
    DictRows &rows = levelRows(dict, level);
    std::erase_if(rows, [&](const DictRow &r) { return sameCode(r.code, code); });
    // A cause may also wait in the list of rows not yet appended; left there, it could be stored
    // after its deletion.
    if (level == Level::Cause)
        std::erase_if(dict.ArrCobEdit, [&](const DictRow &r) { return sameCode(r.code, code); });
    // Causes have nothing beneath them in memory. Without this stop the next number, 4, would lead
    // from causes into the sequelae, which hold no parent codes.
    if (level == Level::Cause || level == Level::Sequela)
        return;
    // Relies on the enum's numbers running down the hierarchy without a gap: Group 0 + 1 is
    // Subgroup.
    const Level down = Level(int(level) + 1);
    for (const DictRow &child : FnChildRows(levelRows(dict, down), code))
        removeSubtree(dict, down, child.code);
}

} // namespace vorn::dict
