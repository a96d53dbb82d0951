// Recordset: rows read into memory at open, navigation over them, and writes back by row id (or, in a table
// without row ids, by primary key).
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

struct FreeValue {
    void operator()(sqlite3_value *v) const { sqlite3_value_free(v); }
};
// A value as the file stores it (storage class and bytes), so that the row it came from is found again exactly.
using StoredValue = std::unique_ptr<sqlite3_value, FreeValue>;

struct Row {
    sqlite3_int64 rowid = 0;      // what finds the row in a table with row ids
    std::vector<StoredValue> key; // what finds it in a table without: its primary key as stored
    std::vector<vb::Variant> values;
};

constexpr char RowIdAlias[] = "vorn_rowid";
constexpr char KeyAlias[] = "vorn_key"; // vorn_key1, vorn_key2, ...

// The primary-key columns, in key order, of a table stored without row ids; empty for any other table.
QStringList keyColumnsOf(Connection &conn, const QString &table)
{
    const QString sql = conn.strings(QStringLiteral("SELECT sql FROM sqlite_schema WHERE type = 'table' AND name = ? "
                                                    "COLLATE NOCASE"),
                                     {vb::Variant(table)})
                            .value(0);
    if (!detail::isWithoutRowId(sql))
        return {};
    return conn.strings(QStringLiteral("SELECT name FROM pragma_table_info(?) WHERE pk > 0 ORDER BY pk"),
                        {vb::Variant(table)});
}

} // namespace

struct Recordset::Impl {
    std::shared_ptr<Connection> conn;
    QString querySql; // gives the rows; when writable, the locatorCount() columns after the fields find each
    Params params;
    QString table;          // stored name of the table written to; empty: read-only
    QStringList keyColumns; // a table without row ids: the primary key that finds a row; empty: the row id does
    std::vector<Column> cols;
    QHash<QString, int> byName; // case-folded name -> first column of that name
    std::vector<Row> rows;
    int cur = 0;
    bool onDeleted = false;
    EditMode mode = EditMode::None;
    std::vector<vb::Variant> buffer;
    std::vector<char> dirty;

    bool writable() const { return !table.isEmpty(); }
    bool keyed() const { return !keyColumns.isEmpty(); }
    // The columns after the fields that find the row. After them, so that "ORDER BY 2" still means the second
    // field of the query.
    int locatorCount() const { return !writable() ? 0 : keyed() ? int(keyColumns.size()) : 1; }

    // Those columns, as the rows' query selects them, as a list, and as the condition that finds one row.
    QString locatorSelect() const
    {
        if (!keyed())
            return QStringLiteral("_rowid_ AS %1").arg(QLatin1StringView(RowIdAlias));
        QStringList out;
        for (qsizetype i = 0; i < keyColumns.size(); ++i)
            out << QStringLiteral("%1 AS %2%3")
                       .arg(detail::quoteStored(keyColumns[i]), QLatin1StringView(KeyAlias))
                       .arg(i + 1);
        return out.join(QStringLiteral(", "));
    }
    QString locatorColumns() const
    {
        if (!keyed())
            return QStringLiteral("_rowid_");
        QStringList out;
        for (const QString &k : keyColumns)
            out << detail::quoteStored(k);
        return out.join(QStringLiteral(", "));
    }
    QString locatorCondition() const
    {
        if (!keyed())
            return QStringLiteral("_rowid_ = ?");
        QStringList out;
        for (const QString &k : keyColumns)
            out << detail::quoteStored(k) + QStringLiteral(" = ?");
        return out.join(QStringLiteral(" AND "));
    }

    // Reads what finds the row from the current result row's columns from `at` on.
    void readLocator(sqlite3_stmt *s, int at, Row &r) const
    {
        if (!keyed()) {
            r.rowid = sqlite3_column_int64(s, at);
            return;
        }
        r.key.clear();
        for (int i = 0; i < int(keyColumns.size()); ++i) {
            StoredValue v(sqlite3_value_dup(sqlite3_column_value(s, at + i)));
            if (!v)
                throw vb::VbError(vb::err::OutOfMemory, vb::errorText(vb::err::OutOfMemory));
            r.key.push_back(std::move(v));
        }
    }
    bool hasCurrent() const { return !onDeleted && cur >= 0 && cur < int(rows.size()); }

    // The fields: the statement's first `n` columns.
    void describe(sqlite3_stmt *s, int n)
    {
        cols.clear();
        byName.clear();
        for (int i = 0; i < n; ++i) {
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

    // A row of the rows' query: the fields, then (when writable) what finds it.
    Row readRow(sqlite3_stmt *s, bool located) const
    {
        Row r;
        r.values.reserve(cols.size());
        for (size_t i = 0; i < cols.size(); ++i)
            r.values.push_back(detail::readValue(s, int(i), cols[i].type));
        if (located)
            readLocator(s, int(cols.size()), r);
        return r;
    }

    void fill(Statement &st)
    {
        rows.clear();
        const int locators = locatorCount(); // the query's columns stay as they are, whatever is found below
        bool found = true;
        while (st.step()) {
            for (int i = 0; i < locators; ++i)
                if (sqlite3_column_type(st.get(), int(cols.size()) + i) == SQLITE_NULL)
                    found = false;
            rows.push_back(readRow(st.get(), locators > 0));
        }
        if (!found) { // a row that could not be found again: read-only
            table.clear();
            keyColumns.clear();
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

    // Binds params, then what finds the row.
    void bindWithRow(Statement &st, Params params, const Row &row) const
    {
        if (!keyed()) {
            params.push_back(vb::Variant(double(row.rowid)));
            st.bind(params);
            return;
        }
        std::vector<sqlite3_value *> key;
        for (const StoredValue &v : row.key)
            key.push_back(v.get());
        st.bind(params, key);
    }

    // Runs a write; `row`, when given, is the one the statement's last "?" find. A statement that returns what
    // finds the rows it wrote has the first read into `written`. Returns the number of rows written.
    int write(const QString &sql, const Params &params, const Row *row, Row *written)
    {
        Statement st = conn->prepare(sql);
        if (row)
            bindWithRow(st, params, *row);
        else
            st.bind(params);
        int returned = 0;
        while (st.step(table)) {
            if (written && returned == 0)
                readLocator(st.get(), 0, *written);
            ++returned;
        }
        return written ? returned : sqlite3_changes(conn->handle());
    }

    // The row as stored now (defaults and conversions applied); false when it is gone.
    bool reread(Row &row)
    {
        QStringList names;
        for (const Column &c : cols)
            names << detail::quoteStored(c.origin);
        Statement st = conn->prepare(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4")
                                         .arg(names.join(QStringLiteral(", ")), locatorColumns(),
                                              detail::quoteStored(table), locatorCondition()));
        bindWithRow(st, {}, row);
        if (!st.step())
            return false;
        row = readRow(st.get(), true);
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
    m.table = storedName;
    m.keyColumns = keyColumnsOf(*conn, storedName);
    // In the table's own order: of its row ids, or of its key where it has none.
    const QString writableSql
        = QStringLiteral("SELECT *, %1 FROM %2 ORDER BY %3").arg(m.locatorSelect(), t, m.locatorColumns());
    try {
        Statement st = conn->prepare(writableSql);
        m.querySql = writableSql;
        m.describe(st.get(), sqlite3_column_count(st.get()) - m.locatorCount());
        m.fill(st);
        return rs;
    } catch (const vb::VbError &e) {
        if (e.number() != err::TooFewParameters) // only a table with neither row ids nor a key is read another way
            throw;
    }
    m.querySql = QStringLiteral("SELECT * FROM %1").arg(t);
    m.table.clear();
    m.keyColumns.clear();
    Statement st = conn->prepare(m.querySql);
    m.describe(st.get(), sqlite3_column_count(st.get()));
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

    // Writable when every column reads the same table of the main database and what finds a row (its row id, or
    // the primary key of a table without row ids) can be added.
    QString table;
    const int from = detail::selectListEnd(sql);
    bool single = n > 0 && from >= 0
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
        m.table = table;
        m.keyColumns = keyColumnsOf(*conn, table);
        const QString withLocator = sql.left(from) + QStringLiteral(", ") + m.locatorSelect() + u' ' + sql.mid(from);
        try {
            Statement st = conn->prepare(withLocator);
            // a view's or a subquery's row id is Null and has no table behind it; each key column must be the
            // table's own
            const int locators = m.locatorCount();
            bool found = sqlite3_column_count(st.get()) == n + locators;
            for (int i = 0; found && i < locators; ++i) {
                const char *idTable = sqlite3_column_table_name(st.get(), n + i);
                const char *origin = sqlite3_column_origin_name(st.get(), n + i);
                found = idTable && table.compare(QString::fromUtf8(idTable), Qt::CaseInsensitive) == 0
                        && (!m.keyed()
                            || (origin
                                && m.keyColumns[i].compare(QString::fromUtf8(origin), Qt::CaseInsensitive) == 0));
            }
            if (found) {
                m.querySql = withLocator;
                m.describe(st.get(), n);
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
    m.keyColumns.clear();
    m.querySql = sql;
    m.describe(s, n);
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
    f.keyColumns = m.keyColumns;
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
    // A row without a row id is found by its key, which the write may change: the statement returns it.
    const QString returning = m.keyed() ? QStringLiteral(" RETURNING ") + m.locatorColumns() : QString();
    if (m.mode == EditMode::Edit) {
        Row &row = m.rows[size_t(m.cur)];
        if (!names.isEmpty()) {
            QStringList sets;
            for (const QString &n : names)
                sets << n + QStringLiteral(" = ?");
            Row written;
            const int changed = m.write(QStringLiteral("UPDATE %1 SET %2 WHERE %3%4")
                                            .arg(t, sets.join(QStringLiteral(", ")), m.locatorCondition(), returning),
                                        values, &row, m.keyed() ? &written : nullptr);
            if (changed == 0)
                throw engineError(err::RecordDeleted);
            if (m.keyed())
                row.key = std::move(written.key);
            if (!m.reread(row))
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
        Row row;
        m.write(sql + returning, values, nullptr, m.keyed() ? &row : nullptr);
        if (!m.keyed())
            row.rowid = sqlite3_last_insert_rowid(m.conn->handle());
        if (!m.reread(row))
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
    m.write(QStringLiteral("DELETE FROM %1 WHERE %2").arg(detail::quoteStored(m.table), m.locatorCondition()), {}, &row,
            nullptr);
    m.rows.erase(m.rows.begin() + m.cur);
    m.onDeleted = true;
}

} // namespace vorn::db
