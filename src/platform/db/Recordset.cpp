// Recordset: rows read into memory at open, navigation over them, and writes back by row id.
#include "platform/db/Recordset.h"
#include "platform/db/Connection.h"
#include "platform/db/EngineError.h"
#include "platform/db/SchemaSql.h"
#include "platform/db/SqlText.h"
#include "platform/db/Values.h"
#include <QHash>
#include <sqlite3.h>

namespace vorn::db {

using detail::ColumnType;
using detail::Connection;
using detail::Statement;

namespace {

struct Column {
    QString name;
    ColumnType type;
    QString origin; // the table column it reads, empty for a computed column
};

struct Row {
    sqlite3_int64 rowid = 0;
    std::vector<vb::Variant> values;
};

constexpr char RowIdAlias[] = "vorn_rowid";

} // namespace

struct Recordset::Impl {
    std::shared_ptr<Connection> conn;
    QString querySql; // gives the rows; when writable its first column is the row id
    Params params;
    QString table; // stored name of the table written to; empty: read-only
    std::vector<Column> cols;
    QHash<QString, int> byName; // case-folded name -> first column of that name
    std::vector<Row> rows;
    int cur = 0;
    bool onDeleted = false;
    EditMode mode = EditMode::None;
    std::vector<vb::Variant> buffer;
    std::vector<char> dirty;

    bool writable() const { return !table.isEmpty(); }
    bool hasCurrent() const { return !onDeleted && cur >= 0 && cur < int(rows.size()); }

    void describe(sqlite3_stmt *s, int first)
    {
        cols.clear();
        byName.clear();
        const int n = sqlite3_column_count(s);
        for (int i = first; i < n; ++i) {
            Column c;
            c.name = QString::fromUtf8(sqlite3_column_name(s, i));
            c.type = detail::columnTypeFromDeclared(sqlite3_column_decltype(s, i));
            if (const char *o = sqlite3_column_origin_name(s, i))
                c.origin = QString::fromUtf8(o);
            const QString key = c.name.toCaseFolded();
            if (!byName.contains(key))
                byName.insert(key, int(cols.size()));
            cols.push_back(std::move(c));
        }
    }

    Row readRow(sqlite3_stmt *s, bool withRowId) const
    {
        Row r;
        const int first = withRowId ? 1 : 0;
        if (withRowId)
            r.rowid = sqlite3_column_int64(s, 0);
        r.values.reserve(cols.size());
        for (size_t i = 0; i < cols.size(); ++i)
            r.values.push_back(detail::readValue(s, int(i) + first, cols[i].type));
        return r;
    }

    void fill(Statement &st)
    {
        rows.clear();
        while (st.step()) {
            if (writable() && sqlite3_column_type(st.get(), 0) == SQLITE_NULL)
                table.clear(); // no row id after all: read-only
            rows.push_back(readRow(st.get(), !table.isEmpty()));
        }
        cur = 0;
        onDeleted = false;
    }

    void requireCurrent() const
    {
        if (onDeleted)
            throw engineError(err::RecordDeleted);
        if (!hasCurrent())
            throw engineError(err::NoCurrentRecord);
    }

    void leaveEdit()
    {
        mode = EditMode::None;
        buffer.clear();
        dirty.clear();
    }

    // The row as stored now (defaults and conversions applied); false when it is gone.
    bool reread(sqlite3_int64 rowid, Row *out)
    {
        QStringList names;
        for (const Column &c : cols)
            names << detail::quoteStored(c.origin);
        Statement st = conn->prepare(QStringLiteral("SELECT _rowid_, %1 FROM %2 WHERE _rowid_ = ?")
                                         .arg(names.join(QStringLiteral(", ")), detail::quoteStored(table)));
        st.bind({vb::Variant(double(rowid))});
        if (!st.step())
            return false;
        *out = readRow(st.get(), true);
        return true;
    }
};

Recordset::Recordset() = default;
Recordset::~Recordset() = default;
Recordset::Recordset(Recordset &&) noexcept = default;
Recordset &Recordset::operator=(Recordset &&) noexcept = default;

Recordset::Impl &Recordset::impl() const
{
    if (!d || !d->conn || !d->conn->isOpen())
        throw engineError(err::ObjectInvalid);
    return *d;
}

bool Recordset::isOpen() const
{
    return d && d->conn && d->conn->isOpen();
}
void Recordset::close()
{
    d.reset();
}

Recordset Recordset::openTable(const std::shared_ptr<Connection> &conn, const QString &storedName)
{
    Recordset rs;
    rs.d = std::make_unique<Impl>();
    Impl &m = *rs.d;
    m.conn = conn;
    const QString t = detail::quoteStored(storedName);
    const QString writableSql
        = QStringLiteral("SELECT _rowid_ AS %1, * FROM %2 ORDER BY _rowid_").arg(QLatin1StringView(RowIdAlias), t);
    try {
        Statement st = conn->prepare(writableSql);
        m.querySql = writableSql;
        m.table = storedName;
        m.describe(st.get(), 1);
        m.fill(st);
        return rs;
    } catch (const vb::VbError &e) {
        if (e.number() != err::TooFewParameters) // only a table without row ids is read another way
            throw;
    }
    m.querySql = QStringLiteral("SELECT * FROM %1").arg(t);
    m.table.clear();
    Statement st = conn->prepare(m.querySql);
    m.describe(st.get(), 0);
    m.fill(st);
    return rs;
}

Recordset Recordset::openQuery(const std::shared_ptr<Connection> &conn, const QString &sqlIn, const Params &params)
{
    const QString sql = detail::rewriteJetBooleans(sqlIn);
    Recordset rs;
    rs.d = std::make_unique<Impl>();
    Impl &m = *rs.d;
    m.conn = conn;
    m.params = params;

    Statement plain = conn->prepare(sql);
    sqlite3_stmt *s = plain.get();
    const int n = sqlite3_column_count(s);
    if (n == 0 || !sqlite3_stmt_readonly(s))
        throw engineError(err::InvalidOperation, {}, sql);

    // Writable when every column reads the same table of the main database and the row id can be added.
    QString table;
    bool single = n > 0 && detail::afterLeadingSelect(sql) >= 0
                  && !detail::hasKeyword(sql, {"DISTINCT", "GROUP", "HAVING", "UNION", "INTERSECT", "EXCEPT", "WITH"});
    for (int i = 0; single && i < n; ++i) {
        const char *tn = sqlite3_column_table_name(s, i);
        const char *dn = sqlite3_column_database_name(s, i);
        if (!tn || !dn || qstrcmp(dn, "main") != 0) {
            single = false;
        } else if (table.isEmpty()) {
            table = QString::fromUtf8(tn);
        } else if (table.compare(QString::fromUtf8(tn), Qt::CaseInsensitive) != 0) {
            single = false;
        }
    }
    if (single) {
        const int at = detail::afterLeadingSelect(sql);
        const QString withRowId = sql.left(at) + QStringLiteral(" _rowid_ AS %1,").arg(QLatin1StringView(RowIdAlias))
                                  + sql.mid(at);
        try {
            Statement st = conn->prepare(withRowId);
            // a view's or a subquery's row id is Null and has no table behind it
            const char *idTable = sqlite3_column_table_name(st.get(), 0);
            if (sqlite3_column_count(st.get()) == n + 1 && idTable
                && table.compare(QString::fromUtf8(idTable), Qt::CaseInsensitive) == 0) {
                m.table = table;
                m.querySql = withRowId;
                m.describe(st.get(), 1);
                st.bind(params);
                m.fill(st);
                return rs;
            }
        } catch (const vb::VbError &e) {
            // joins, views and subqueries have no single row id: such a query is read-only
            if (e.number() != err::TooFewParameters && e.number() != err::Reserved && e.number() != err::SyntaxError)
                throw;
        }
    }
    m.table.clear();
    m.querySql = sql;
    m.describe(s, 0);
    plain.bind(params);
    m.fill(plain);
    return rs;
}

Recordset Recordset::filtered(const QString &condition, const Params &params) const
{
    const Impl &m = impl();
    Recordset rs;
    rs.d = std::make_unique<Impl>();
    Impl &f = *rs.d;
    f.conn = m.conn;
    f.table = m.table;
    f.cols = m.cols;
    f.byName = m.byName;
    f.params = m.params;
    f.params.insert(f.params.end(), params.begin(), params.end());
    f.querySql = QStringLiteral("SELECT * FROM (%1) WHERE (%2)").arg(m.querySql, detail::rewriteJetBooleans(condition));
    Statement st = f.conn->prepare(f.querySql);
    st.bind(f.params);
    f.fill(st);
    return rs;
}

// Right after a delete the position is the deleted record: neither end until the next move.
bool Recordset::eof() const
{
    const Impl &m = impl();
    return !m.onDeleted && (m.rows.empty() || m.cur >= int(m.rows.size()));
}

bool Recordset::bof() const
{
    const Impl &m = impl();
    return !m.onDeleted && (m.rows.empty() || m.cur < 0);
}

void Recordset::moveFirst()
{
    Impl &m = impl();
    if (m.rows.empty())
        throw engineError(err::NoCurrentRecord);
    m.leaveEdit();
    m.cur = 0;
    m.onDeleted = false;
}

void Recordset::moveLast()
{
    Impl &m = impl();
    if (m.rows.empty())
        throw engineError(err::NoCurrentRecord);
    m.leaveEdit();
    m.cur = int(m.rows.size()) - 1;
    m.onDeleted = false;
}

void Recordset::moveNext()
{
    Impl &m = impl();
    if (eof())
        throw engineError(err::NoCurrentRecord);
    m.leaveEdit();
    if (m.onDeleted)
        m.onDeleted = false; // already on the row after the deleted one
    else
        ++m.cur;
}

void Recordset::movePrevious()
{
    Impl &m = impl();
    if (bof())
        throw engineError(err::NoCurrentRecord);
    m.leaveEdit();
    m.onDeleted = false;
    --m.cur;
}

int Recordset::recordCount() const
{
    return int(impl().rows.size());
}

int Recordset::fieldCount() const
{
    return int(impl().cols.size());
}

int Recordset::checkedIndex(int index) const
{
    if (index < 0 || index >= int(impl().cols.size()))
        throw engineError(err::ItemNotFound);
    return index;
}

int Recordset::fieldIndex(const QString &name) const
{
    return impl().byName.value(name.toCaseFolded(), -1);
}

int Recordset::indexOf(const QString &name) const
{
    const int i = fieldIndex(name);
    if (i < 0)
        throw engineError(err::ItemNotFound, {}, name);
    return i;
}

QString Recordset::fieldName(int index) const
{
    return impl().cols[size_t(checkedIndex(index))].name;
}

QStringList Recordset::fieldNames() const
{
    QStringList out;
    for (const Column &c : impl().cols)
        out << c.name;
    return out;
}

FieldType Recordset::fieldType(int index) const
{
    return impl().cols[size_t(checkedIndex(index))].type.type;
}

vb::Variant Recordset::value(int index) const
{
    const Impl &m = impl();
    const size_t i = size_t(checkedIndex(index));
    if (m.mode != EditMode::None)
        return m.buffer[i];
    m.requireCurrent();
    return m.rows[size_t(m.cur)].values[i];
}

vb::Variant Recordset::value(const QString &name) const
{
    return value(indexOf(name));
}

bool Recordset::updatable() const
{
    return impl().writable();
}
QString Recordset::tableName() const
{
    return impl().table;
}
Recordset::EditMode Recordset::editMode() const
{
    return impl().mode;
}

void Recordset::addNew()
{
    Impl &m = impl();
    if (!m.writable())
        throw engineError(err::ReadOnly);
    m.mode = EditMode::AddNew;
    m.buffer.assign(m.cols.size(), vb::Variant::null());
    m.dirty.assign(m.cols.size(), 0);
}

void Recordset::edit()
{
    Impl &m = impl();
    if (!m.writable())
        throw engineError(err::ReadOnly);
    m.requireCurrent();
    m.mode = EditMode::Edit;
    m.buffer = m.rows[size_t(m.cur)].values;
    m.dirty.assign(m.cols.size(), 0);
}

void Recordset::setValue(int index, const vb::Variant &v)
{
    Impl &m = impl();
    const size_t i = size_t(checkedIndex(index));
    if (m.mode == EditMode::None)
        throw engineError(err::UpdateWithoutEdit);
    if (m.cols[i].origin.isEmpty())
        throw engineError(err::FieldNotUpdatable);
    m.buffer[i] = m.cols[i].type.declared ? detail::coerceToField(v, m.cols[i].type.type) : v;
    m.dirty[i] = 1;
}

void Recordset::setValue(const QString &name, const vb::Variant &v)
{
    setValue(indexOf(name), v);
}

void Recordset::update()
{
    Impl &m = impl();
    if (m.mode == EditMode::None)
        throw engineError(err::UpdateWithoutEdit);
    // one assignment per table column; the last one set wins when a column is read twice
    QStringList names;
    Params values;
    QHash<QString, int> seen;
    for (size_t i = 0; i < m.cols.size(); ++i) {
        if (!m.dirty[i])
            continue;
        const QString key = m.cols[i].origin.toCaseFolded();
        if (seen.contains(key)) {
            values[size_t(seen.value(key))] = m.buffer[i];
            continue;
        }
        seen.insert(key, int(names.size()));
        names << detail::quoteStored(m.cols[i].origin);
        values.push_back(m.buffer[i]);
    }
    const QString t = detail::quoteStored(m.table);
    if (m.mode == EditMode::Edit) {
        Row &row = m.rows[size_t(m.cur)];
        if (!names.isEmpty()) {
            QStringList sets;
            for (const QString &n : names)
                sets << n + QStringLiteral(" = ?");
            values.push_back(vb::Variant(double(row.rowid)));
            const int changed = m.conn->run(
                QStringLiteral("UPDATE %1 SET %2 WHERE _rowid_ = ?").arg(t, sets.join(QStringLiteral(", "))), values,
                m.table);
            if (changed == 0)
                throw engineError(err::RecordDeleted);
            if (!m.reread(row.rowid, &row))
                row.values = m.buffer;
        }
    } else {
        QString sql;
        if (names.isEmpty()) {
            sql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(t);
        } else {
            QStringList marks;
            for (qsizetype i = 0; i < names.size(); ++i)
                marks << QStringLiteral("?");
            sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(t, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
        }
        m.conn->run(sql, values, m.table);
        Row row;
        row.rowid = sqlite3_last_insert_rowid(m.conn->handle());
        if (!m.reread(row.rowid, &row))
            row.values = m.buffer;
        const bool wasEof = m.cur >= int(m.rows.size());
        m.rows.push_back(std::move(row));
        if (wasEof)
            m.cur = int(m.rows.size()); // the current position stays past the end
    }
    m.leaveEdit();
}

void Recordset::cancelUpdate()
{
    Impl &m = impl();
    if (m.mode == EditMode::None)
        throw engineError(err::UpdateWithoutEdit);
    m.leaveEdit();
}

void Recordset::deleteRecord()
{
    Impl &m = impl();
    if (!m.writable())
        throw engineError(err::ReadOnly);
    m.requireCurrent();
    m.leaveEdit();
    const Row &row = m.rows[size_t(m.cur)];
    m.conn->run(QStringLiteral("DELETE FROM %1 WHERE _rowid_ = ?").arg(detail::quoteStored(m.table)),
                {vb::Variant(double(row.rowid))}, m.table);
    m.rows.erase(m.rows.begin() + m.cur);
    m.onDeleted = true;
}

} // namespace vorn::db
