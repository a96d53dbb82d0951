// StudyCauses: the study's cause column, its table model, commands and the sequela viewer.
#include "study/StudyCauses.h"
#include "platform/db/Database.h"
#include "platform/db/EngineError.h"
#include "platform/db/Identifier.h"
#include "platform/value/Runtime.h"
#include "study/StudyIds.h"
#include "studydb/StudySchema.h"

namespace vorn {

namespace {

// Null and Empty both come back as an empty string here, so neither reaches vb::CStr.
QString text(const vb::Variant &v)
{
    return v.isNull() || v.isEmpty() ? QString() : vb::CStr(v);
}

} // namespace

// A column name cannot be bound as a parameter, so the id becomes part of the SQL text itself. The
// statements built here take their column from this function, directly or through m_column, which
// is why every check runs before the quoting.
QString studySelectionColumn(db::Database &db, const QString &studyId)
{
    const QString id = studyId.trimmed();
    const SchemaTable *bdm = schemaTable(QStringLiteral("_DctBDM"));
    // An id that matches one of _DctBDM's own schema fields is refused too. Otherwise a tick or a
    // whole-column command for that study would overwrite the dictionary's own data.
    bool ok = id.size() <= kStudyIdMaxLength && db::isValidIdentifier(id) && !db::isReservedColumnName(id)
              && !(bdm && bdm->field(id));
    if (ok) {
        // The table is looked up only once the name has passed; the column must then really exist
        // and be Boolean.
        const db::TableDef def = db.tableDef(QStringLiteral("_DctBDM"));
        const db::FieldDef *f = def.field(id);
        ok = f && f->type == db::FieldType::Boolean;
    }
    if (!ok)
        throw db::engineError(db::err::ItemNotFound, id, QStringLiteral("_DctBDM.") + id);
    return db::quoteIdentifier(id);
}

StudyCauseModel::StudyCauseModel(db::Database &db, QObject *parent) : QAbstractTableModel(parent), m_db(db) {}

// Releasing first means that an id without a column leaves an empty, unbound model rather than the
// previous study's rows. The members are set only after studySelectionColumn has returned, because
// refresh and the write methods treat a non-empty m_column as proof of a checked name.
void StudyCauseModel::bind(const QString &studyId)
{
    release();
    const QString column = studySelectionColumn(m_db, studyId);
    m_studyId = studyId.trimmed();
    m_column = column;
    refresh();
}

// Clearing m_column also unbinds the model: columnCount drops to 0 and the write methods return
// without touching the database.
void StudyCauseModel::release()
{
    beginResetModel();
    m_rows.clear();
    m_column.clear();
    m_studyId.clear();
    endResetModel();
}

void StudyCauseModel::refresh()
{
    beginResetModel();
    m_rows.clear();
    if (!m_column.isEmpty()) {
        // A failing query must still close the reset, since attached views expect each
        // beginResetModel to be matched by endResetModel. The error then goes on to the caller.
        try {
            db::Recordset rs = m_db.openRecordset(
                QStringLiteral("SELECT CobCd, Disease, %1 FROM _DctBDM").arg(m_column));
            for (; !rs.eof(); rs.moveNext())
                m_rows.push_back({text(rs.value(0)), text(rs.value(1)), rs.value(2).toBool()});
        } catch (...) {
            endResetModel();
            throw;
        }
    }
    endResetModel();
}

int StudyCauseModel::rowCount(const QModelIndex &parent) const
{
    // The table is flat, so a valid parent has no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int StudyCauseModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() || m_column.isEmpty() ? 0 : 3;
}

QVariant StudyCauseModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return {};
    const Row &r = m_rows[size_t(index.row())];
    switch (index.column()) {
    case 0: return role == Qt::DisplayRole ? QVariant(r.code) : QVariant();
    case 1: return role == Qt::DisplayRole ? QVariant(r.name) : QVariant();
    // The tick is served twice, as a check state for the box and as True or False text; other
    // roles get nothing.
    case 2:
        if (role == Qt::CheckStateRole)
            return r.ticked ? Qt::Checked : Qt::Unchecked;
        if (role == Qt::DisplayRole)
            return r.ticked ? QStringLiteral("True") : QStringLiteral("False");
        return {};
    default: return {};
    }
}

QVariant StudyCauseModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    // Row headers count from 1, so row 0 shows 1.
    if (orientation == Qt::Vertical)
        return section + 1;
    switch (section) {
    case 0: return QStringLiteral("Cobcd");
    case 1: return QStringLiteral("Disease");
    case 2: return m_studyId;
    default: return {};
    }
}

Qt::ItemFlags StudyCauseModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Not user-checkable: a tick changes only through the double-click, which also runs Apply.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

bool StudyCauseModel::ticked(int row) const
{
    // A row outside the list counts as not ticked, so callers need no range check.
    return row >= 0 && row < int(m_rows.size()) && m_rows[size_t(row)].ticked;
}

void StudyCauseModel::setTicked(int row, bool on)
{
    if (m_column.isEmpty() || row < 0 || row >= int(m_rows.size()))
        return;
    // The database is written before the cached row. If the statement throws, the cache and the
    // view keep the old tick, matching what is stored.
    m_db.execute(QStringLiteral("UPDATE _DctBDM SET %1 = ? WHERE CobCd = ?").arg(m_column),
                 {vb::Variant(on), vb::Variant(m_rows[size_t(row)].code)});
    m_rows[size_t(row)].ticked = on;
    // Only the tick cell is announced, not a model reset, so the view keeps its selection and
    // scroll position.
    const QModelIndex i = index(row, 2);
    emit dataChanged(i, i, {Qt::CheckStateRole, Qt::DisplayRole});
}

void StudyCauseModel::toggle(int row)
{
    // For a row out of range, ticked gives false and setTicked then returns before writing.
    setTicked(row, !ticked(row));
}

void StudyCauseModel::selectAll()
{
    if (m_column.isEmpty())
        return;
    // There is no WHERE, so causes are changed whether or not the model has loaded them; the
    // refresh then brings the cached rows in line.
    m_db.execute(QStringLiteral("UPDATE _DctBDM SET %1 = TRUE").arg(m_column));
    refresh();
}

void StudyCauseModel::unselectAll()
{
    if (m_column.isEmpty())
        return;
    m_db.execute(QStringLiteral("UPDATE _DctBDM SET %1 = FALSE").arg(m_column));
    refresh();
}

void StudyCauseModel::swapAll()
{
    if (m_column.isEmpty())
        return;
    // True is stored as -1 and False as 0. CASE stops at its first match, so a -1 turned into 0 is
    // not flipped back by the second WHEN. A NULL matches neither test and stays NULL through
    // ELSE.
    m_db.execute(QStringLiteral("UPDATE _DctBDM SET %1 = CASE WHEN %1 = -1 THEN 0 WHEN %1 = 0 THEN -1 ELSE %1 END")
                     .arg(m_column));
    refresh();
}

// The count comes from the stored column, not from a model, so it needs no bound grid.
// studySelectionColumn throws before any menu or the cause list has been changed.
int applyCausesTab(StudySetupEnv &env)
{
    db::Database &db = env.db.dbMain;
    const QString column = studySelectionColumn(db, env.ctx.sBDSId);
    db::Recordset rs = db.openRecordset(QStringLiteral("SELECT CobCd FROM _DctBDM WHERE %1 = TRUE").arg(column));
    const int n = rs.recordCount();
    // The menu hook is optional; without it the cause list is still rebuilt and the count
    // returned.
    if (env.hooks.setMenuEnabled)
        for (const QString &item : studyMenuItems())
            env.hooks.setMenuEnabled(item, n > 0);
    InitCobcd(db, env.ctx, nullptr);
    return n;
}

std::vector<SequelaEntry> sequelaList(db::Database &db)
{
    std::vector<SequelaEntry> out;
    db::Recordset rs = db.openRecordset(QStringLiteral("SELECT SqlaCd, Sequela FROM _DctBDMSqla"));
    for (; !rs.eof(); rs.moveNext())
        out.push_back({text(rs.value(0)), text(rs.value(1))});
    return out;
}

// An unknown code gives an empty string, the same answer as a sequela stored without a name.
QString sequelaName(db::Database &db, const QString &code)
{
    db::Recordset rs = db.openRecordset(QStringLiteral("SELECT Sequela FROM _DctBDMSqla WHERE SqlaCd = ?"),
                                        {vb::Variant(code)});
    return rs.eof() ? QString() : text(rs.value(0));
}

SequelaCauses sequelaCauses(db::Database &db, const QString &code)
{
    SequelaCauses out;
    // The IN test drops map rows whose sequela is no longer in _DctBDMSqla, so such a code yields
    // neither causes nor notices.
    db::Recordset map = db.openRecordset(
        QStringLiteral("SELECT cobcd FROM _MapBDMSqla WHERE SqlaCd = ? AND SqlaCd IN (SELECT SqlaCd FROM _DctBDMSqla)"),
        {vb::Variant(code)});
    for (; !map.eof(); map.moveNext()) {
        const QString cobcd = text(map.value(0));
        // Each mapped code is looked up separately rather than joined, because a join would
        // silently lose the codes that need a notice.
        db::Recordset cause = db.openRecordset(QStringLiteral("SELECT CobCd, Disease FROM _DctBDM WHERE CobCd = ?"),
                                               {vb::Variant(cobcd)});
        if (cause.eof()) {
            out.notices.emplace_back(cobcd + QStringLiteral("This COBcd doesnot exist"));
            continue;
        }
        out.causes.emplace_back(text(cause.value(0)), text(cause.value(1)));
    }
    return out;
}

} // namespace vorn
