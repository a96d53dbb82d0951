// PreparedStatement: bind, step and reset on one statement that stays prepared.
#include "platform/db/PreparedStatement.h"
#include "platform/db/Connection.h"
#include "platform/db/EngineError.h"
#include "platform/db/Values.h"
#include <sqlite3.h>

namespace vorn::db {

// Runs one SQLite statement again and again with fresh values. Each run checks the count, binds
// every position and ends in stepBound, which steps once and resets for the next run. SQLite gets
// the texts without copying them, so their bytes, in m_text or in the caller's memory, must stay
// put until the step is over. A default-made or moved-from object holds no statement, and running
// it raises ObjectInvalid.
PreparedStatement::PreparedStatement() = default;

PreparedStatement::PreparedStatement(std::shared_ptr<detail::Connection> conn, sqlite3_stmt *stmt, QString sql)
    : m_conn(std::move(conn)), m_stmt(stmt), m_sql(std::move(sql))
{
}

PreparedStatement::~PreparedStatement()
{
    release();
}

PreparedStatement::PreparedStatement(PreparedStatement &&o) noexcept
    : m_conn(std::move(o.m_conn)), m_stmt(o.m_stmt), m_sql(std::move(o.m_sql)), m_text(std::move(o.m_text))
{
    // Moving a raw pointer only copies it; left set, both destructors would finalize the same
    // statement.
    o.m_stmt = nullptr;
}

PreparedStatement &PreparedStatement::operator=(PreparedStatement &&o) noexcept
{
    if (this != &o) {
        // The statement held so far is finalized before its pointer is overwritten; the self-test
        // above keeps this from destroying the one being moved.
        release();
        m_conn = std::move(o.m_conn);
        m_stmt = o.m_stmt;
        m_sql = std::move(o.m_sql);
        m_text = std::move(o.m_text);
        o.m_stmt = nullptr;
    }
    return *this;
}

void PreparedStatement::release()
{
    // A statement may outlive its connection's close: SQLite keeps the handle until its last statement goes.
    if (m_stmt)
        sqlite3_finalize(m_stmt);
    m_stmt = nullptr;
    m_conn.reset();
}

int PreparedStatement::parameterCount() const
{
    return m_stmt ? sqlite3_bind_parameter_count(m_stmt) : 0;
}

void PreparedStatement::checkCount(size_t count) const
{
    if (!m_stmt || !m_conn || !m_conn->isOpen())
        throw engineError(err::ObjectInvalid);
    const int expected = sqlite3_bind_parameter_count(m_stmt);
    // The message gets the number still missing: with 3 expected and 1 given, "2".
    if (count < size_t(expected))
        throw engineError(err::TooFewParameters, QString::number(expected - qsizetype(count)), m_sql);
    if (count > size_t(expected))
        throw engineError(
            err::InvalidArgument,
            QStringLiteral("the statement takes %1 parameters, %2 were given.").arg(expected).arg(qsizetype(count)),
            m_sql);
}

// Needs checkCount to have passed, since it uses m_conn untested. A returned row counts as
// success, and further rows are not fetched.
int PreparedStatement::stepBound()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
        try {
            m_conn->raise(rc, m_sql);
        } catch (...) {
            // Without a reset, SQLite would refuse the next run's binds. It comes after raise,
            // which works from the failure as the step left it.
            sqlite3_reset(m_stmt);
            throw;
        }
    }
    // A reset keeps the old bindings, but checkCount demands a full set, so the next run replaces
    // them all.
    sqlite3_reset(m_stmt);
    return sqlite3_changes(m_conn->handle());
}

template <typename At> int PreparedStatement::bindAndStep(size_t count, At at)
{
    checkCount(count);
    // Room for every text first, so the buffer does not move while the texts bound from it wait for the step.
    size_t bytes = 0;
    for (size_t i = 0; i < count; ++i)
        if (const vb::Variant &v = at(i); v.isString())
            bytes += detail::utf8Capacity(v);
    // The buffer only grows: after a run needing 40 bytes, one needing 10 reuses it.
    if (m_text.size() < bytes)
        m_text.resize(bytes);
    char *text = m_text.data();
    // Each bind returns where the next text may start. SQLite counts positions from 1, the values
    // from 0.
    for (size_t i = 0; i < count; ++i)
        text = detail::bindValueInPlace(m_stmt, int(i) + 1, at(i), text);
    return stepBound();
}

int PreparedStatement::run(const vb::Variant *const *values, size_t count)
{
    // The spelled-out return type hands back a reference; a deduced one would copy every value.
    return bindAndStep(count, [values](size_t i) -> const vb::Variant & { return *values[i]; });
}

int PreparedStatement::run(const FlatValue *values, size_t count)
{
    checkCount(count);
    for (size_t i = 0; i < count; ++i) {
        const FlatValue &v = values[i];
        const int at = int(i) + 1;
        int rc = SQLITE_OK;
        switch (v.kind) {
        case FlatValue::Null: rc = sqlite3_bind_null(m_stmt, at); break;
        case FlatValue::Whole: rc = sqlite3_bind_int64(m_stmt, at, v.whole); break;
        case FlatValue::Real: rc = sqlite3_bind_double(m_stmt, at, v.real); break;
        case FlatValue::Text: rc = sqlite3_bind_text(m_stmt, at, v.text, v.textBytes, SQLITE_STATIC); break;
        }
        // Nothing has been stepped yet, so a failed bind needs no reset.
        if (rc != SQLITE_OK)
            m_conn->raise(rc, m_sql);
    }
    return stepBound();
}

int PreparedStatement::run(const Params &params)
{
    return bindAndStep(params.size(), [&params](size_t i) -> const vb::Variant & { return params[i]; });
}

} // namespace vorn::db
