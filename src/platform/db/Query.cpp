// Query: a cached statement stepped row by row, read through the layer's value conversions.
#include "platform/db/Query.h"
#include "platform/db/Connection.h"
#include "platform/db/EngineError.h"
#include "platform/db/SqlText.h"
#include "platform/db/Values.h"
#include <sqlite3.h>

namespace vorn::db {

struct Query::Impl {
    std::shared_ptr<detail::Connection> conn;
    detail::Statement st;
    std::vector<detail::ColumnType> types;
    bool done = false;

    Impl(std::shared_ptr<detail::Connection> c, detail::Statement s) : conn(std::move(c)), st(std::move(s)) {}
    ~Impl()
    {
        if (!conn->isOpen())
            st.abandon();
    }
    sqlite3_stmt *stmt() const
    {
        if (!conn->isOpen())
            throw engineError(err::ObjectInvalid);
        return st.get();
    }
};

Query::Query() = default;

Query Query::open(const std::shared_ptr<detail::Connection> &conn, const QString &sqlIn, const Params &params)
{
    const QString sql = detail::rewriteJetBooleans(sqlIn);
    detail::Statement st = conn->prepare(sql);
    sqlite3_stmt *s = st.get();
    const int n = sqlite3_column_count(s);
    if (n == 0 || !sqlite3_stmt_readonly(s))
        throw engineError(err::InvalidOperation, {}, sql);
    st.bind(params);
    Query q;
    q.d = std::make_unique<Impl>(conn, std::move(st));
    for (int i = 0; i < n; ++i)
        q.d->types.push_back(detail::columnTypeFromDeclared(sqlite3_column_decltype(s, i)));
    return q;
}
Query::~Query() = default;
Query::Query(Query &&) noexcept = default;
Query &Query::operator=(Query &&) noexcept = default;

namespace {

// The failures of a step, kept out of the path every row takes.
[[noreturn, gnu::cold, gnu::noinline]] void raiseInvalid()
{
    throw engineError(err::ObjectInvalid);
}
[[noreturn, gnu::cold, gnu::noinline]] void raiseStep(detail::Connection &conn, int rc, const QString &sql)
{
    conn.raise(rc, sql);
}

} // namespace

bool Query::next()
{
    if (!d)
        raiseInvalid();
    if (d->done)
        return false;
    if (!d->conn->isOpen())
        raiseInvalid();
    // Stepped here rather than through Statement::step: the readers step every row of their tables.
    const int rc = sqlite3_step(d->st.get());
    if (rc == SQLITE_ROW) [[likely]]
        return true;
    if (rc != SQLITE_DONE)
        raiseStep(*d->conn, rc, d->st.sql());
    d->done = true;
    return false;
}

int Query::columnCount() const
{
    return d ? int(d->types.size()) : 0;
}

vb::Variant Query::value(int col) const
{
    if (!d || col < 0 || col >= int(d->types.size()))
        throw engineError(err::ItemNotFound);
    return detail::readValue(d->stmt(), col, d->types[size_t(col)]);
}

bool Query::isNull(int col) const
{
    if (!d || col < 0 || col >= int(d->types.size()))
        throw engineError(err::ItemNotFound);
    return sqlite3_column_type(d->stmt(), col) == SQLITE_NULL;
}

QByteArrayView Query::text(int col) const
{
    if (!d || col < 0 || col >= int(d->types.size()))
        throw engineError(err::ItemNotFound);
    sqlite3_stmt *s = d->stmt();
    const int type = sqlite3_column_type(s, col);
    if (type == SQLITE_NULL)
        return {};
    if (type == SQLITE_BLOB)
        detail::readValue(s, col, d->types[size_t(col)]); // raises the layer's error for binary data
    const unsigned char *p = sqlite3_column_text(s, col);
    return QByteArrayView(reinterpret_cast<const char *>(p), sqlite3_column_bytes(s, col));
}

Query::Storage Query::storage(int col) const
{
    if (!d || col < 0 || col >= int(d->types.size()))
        throw engineError(err::ItemNotFound);
    return Storage(sqlite3_column_type(d->stmt(), col));
}

double Query::number(int col) const
{
    if (!d || col < 0 || col >= int(d->types.size()))
        throw engineError(err::ItemNotFound);
    return sqlite3_column_double(d->stmt(), col);
}

qint64 Query::whole(int col) const
{
    if (!d || col < 0 || col >= int(d->types.size()))
        throw engineError(err::ItemNotFound);
    return sqlite3_column_int64(d->stmt(), col);
}

vb::VarType Query::numberType(int col) const
{
    if (!d || col < 0 || col >= int(d->types.size()))
        throw engineError(err::ItemNotFound);
    // As readValue types a number of each declared type.
    const detail::ColumnType &t = d->types[size_t(col)];
    if (t.declared && t.type == FieldType::Single)
        return vb::VarType::Single;
    if (t.declared && t.type == FieldType::Double)
        return vb::VarType::Double;
    return vb::VarType::Empty;
}

void Query::readStored(int first, int count, StoredColumn *out) const
{
    if (!d || first < 0 || count < 0 || first + count > int(d->types.size()))
        throw engineError(err::ItemNotFound);
    sqlite3_stmt *s = d->stmt();
    for (int i = 0; i < count; ++i) {
        const int col = first + i;
        StoredColumn &c = out[i];
        // The column is fetched once and read through the value interface (where each sqlite3_column_* call
        // fetches it again). Its value is unprotected, which is harmless here: the layer's connections are opened
        // without SQLite's mutexes and used by one thread at a time.
        sqlite3_value *v = sqlite3_column_value(s, col);
        c.storage = Storage(sqlite3_value_type(v));
        c.text = {};
        switch (c.storage) {
        case Storage::Integer:
            c.whole = sqlite3_value_int64(v);
            c.number = double(c.whole); // as sqlite3_column_double converts it
            break;
        case Storage::Real: c.number = sqlite3_value_double(v); break;
        case Storage::Text: {
            const unsigned char *p = sqlite3_value_text(v);
            if (!p)
                throw vb::VbError(vb::err::OutOfMemory, vb::errorText(vb::err::OutOfMemory));
            c.text = QByteArrayView(reinterpret_cast<const char *>(p), sqlite3_value_bytes(v));
            break;
        }
        case Storage::Blob:
        case Storage::Null: break;
        }
    }
}

} // namespace vorn::db
