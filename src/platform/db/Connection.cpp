// Connection: the SQLite handle, its statement cache, and how SQLite's failures become engine errors.
#include "platform/db/Connection.h"
#include "platform/db/EngineError.h"
#include "platform/db/SchemaSql.h"
#include "platform/db/SqlText.h"
#include "platform/db/Values.h"
#include "platform/files/SafeSave.h"
#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <sqlite3.h>

static_assert(SQLITE_VERSION_NUMBER >= 3035000, "SQLite 3.35 or later is needed (ALTER TABLE DROP COLUMN)");

namespace vorn::db::detail {

namespace {

constexpr int CacheLimit = 200;
constexpr int BusyTimeoutMs = 3000;

QString afterPrefix(const QString &msg, QStringView prefix)
{
    const int at = msg.indexOf(prefix);
    return at < 0 ? QString() : msg.mid(at + prefix.size()).trimmed();
}

QString stripQuotes(QString s)
{
    if (s.size() >= 2 && (s.front() == u'"' || s.front() == u'\'') && s.back() == s.front())
        s = s.mid(1, s.size() - 2);
    return s;
}

// "main.T" -> "T"
QString withoutSchema(const QString &name)
{
    return name.startsWith(QStringLiteral("main."), Qt::CaseInsensitive) ? name.mid(5) : name;
}

} // namespace

// ---- Statement

Statement::Statement(Connection *conn, sqlite3_stmt *stmt, bool cached, QString sql)
    : m_conn(conn), m_stmt(stmt), m_cached(cached), m_sql(std::move(sql))
{
}

Statement::Statement(Statement &&o) noexcept
    : m_conn(o.m_conn), m_stmt(o.m_stmt), m_cached(o.m_cached), m_sql(std::move(o.m_sql))
{
    o.m_stmt = nullptr;
}

Statement::~Statement()
{
    if (!m_stmt)
        return;
    if (m_cached) {
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
        m_conn->giveBack(m_stmt);
    } else {
        sqlite3_finalize(m_stmt);
    }
}

void Statement::bind(const Params &params)
{
    bind(params, {});
}

void Statement::bind(const Params &params, const std::vector<sqlite3_value *> &stored)
{
    const int expected = sqlite3_bind_parameter_count(m_stmt);
    const int given = int(params.size() + stored.size());
    if (given < expected)
        throw engineError(err::TooFewParameters, QString::number(expected - given), m_sql);
    if (given > expected)
        throw engineError(err::InvalidArgument,
                          QStringLiteral("the statement takes %1 parameters, %2 were given.").arg(expected).arg(given),
                          m_sql);
    for (int i = 0; i < int(params.size()); ++i)
        bindValue(m_stmt, i + 1, params[size_t(i)]);
    for (size_t i = 0; i < stored.size(); ++i)
        if (const int rc = sqlite3_bind_value(m_stmt, int(params.size() + i) + 1, stored[i]); rc != SQLITE_OK)
            m_conn->raise(rc, m_sql);
}

bool Statement::step(const QString &table)
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    m_conn->raise(rc, m_sql, table);
}

// ---- Connection

Connection::Connection(sqlite3 *db, QString path) : m_db(db), m_path(std::move(path)) {}

Connection::~Connection()
{
    close();
}

namespace {

// The engine opens paths of at most 512 bytes, its journal's ("-journal") too: a longer one fails as "cannot
// open", which would send the person looking for another user or a permission.
QString pathTooLong(const QString &path)
{
    constexpr qsizetype kMax = 512, kJournal = 8;
    const qsizetype n = QFileInfo(path).absoluteFilePath().toUtf8().size();
    if (path.isEmpty() || n + kJournal < kMax)
        return {};
    const QString named = QDir::toNativeSeparators(vb::userPath(path));
    return QStringLiteral("The database '%1' cannot be written: the path it is written at is %2 bytes long, and the "
                          "database engine takes paths of at most %3 bytes (with the %4 bytes its journal adds). "
                          "Choose a folder or name shorter by %5 bytes or more.")
        .arg(named)
        .arg(n)
        .arg(kMax - 1)
        .arg(kJournal)
        .arg(n + kJournal - (kMax - 1));
}

} // namespace

std::shared_ptr<Connection> Connection::open(const QString &path, bool create, bool readOnly, bool ignoreJournal)
{
    if (readOnly && ignoreJournal) {
        // The URI form carries the option; the path is percent-encoded, so no character of it is read as one.
        const QByteArray uri = QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded).toUtf8() + "?mode=ro&immutable=1";
        return openWith(path, uri, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_EXRESCODE);
    }
    const int flags = (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0))
                      | SQLITE_OPEN_EXRESCODE;
    return openWith(path, path.toUtf8(), flags);
}

std::shared_ptr<Connection> Connection::openWith(const QString &path, const QByteArray &name, int flags)
{
    // No allocation statistics: they take a global lock on every allocation, and nothing reads them. Only
    // possible before the library's first use; later it is refused and changes nothing.
    static const int memstatus = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    (void)memstatus;
    sqlite3 *db = nullptr;
    // A connection is used by one thread only, so it needs none of the library's locks.
    const int rc = sqlite3_open_v2(name.constData(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    std::shared_ptr<Connection> conn(new Connection(db, path));
    if (rc != SQLITE_OK) {
        if (!db)
            throw vb::VbError(vb::err::OutOfMemory, vb::errorText(vb::err::OutOfMemory));
        conn->raise(rc, {});
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, BusyTimeoutMs);
    // A double-quoted name must never turn into a text literal when the column is missing.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    // Files from elsewhere are read too, and a file runs no code of its own: its schema may not run anything
    // unsafe, and no trigger or view it holds runs (the program defines none).
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
#ifdef SQLITE_DBCONFIG_ENABLE_VIEW
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
#endif
    // Reading the schema is what tells a damaged or foreign file.
    conn->strings(QStringLiteral("SELECT count(*) FROM sqlite_schema"));
    conn->run(QStringLiteral("PRAGMA foreign_keys = ON"));
    return conn;
}

sqlite3 *Connection::handle() const
{
    if (!m_db)
        throw engineError(err::ObjectInvalid);
    return m_db;
}

void Connection::close()
{
    for (sqlite3_stmt *s : std::as_const(m_cache))
        sqlite3_finalize(s);
    m_cache.clear();
    m_lent.clear();
    if (m_db)
        sqlite3_close_v2(m_db);
    m_db = nullptr;
    transactionDepth = 0;
}

Statement Connection::prepare(const QString &sql)
{
    handle(); // 3420 once closed
    // A cached statement serves one holder at a time: a second query of the same text gets its own, or the two
    // would share parameters and place (and the first to go would reset the other).
    if (sqlite3_stmt *cached = m_cache.value(sql); cached && !m_lent.contains(cached)) {
        sqlite3_reset(cached);
        sqlite3_clear_bindings(cached);
        m_lent.insert(cached);
        return Statement(this, cached, true, sql);
    }
    sqlite3_stmt *stmt = prepareOwned(sql);
    const bool cache = !m_cache.contains(sql) && m_cache.size() < CacheLimit;
    if (cache) {
        m_cache.insert(sql, stmt);
        m_lent.insert(stmt);
    }
    return Statement(this, stmt, cache, sql);
}

sqlite3_stmt *Connection::prepareOwned(const QString &sql)
{
    sqlite3 *db = handle();
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt *stmt = nullptr;
    const char *tail = nullptr;
    const int rc = sqlite3_prepare_v3(db, utf8.constData(), int(utf8.size()), SQLITE_PREPARE_PERSISTENT, &stmt, &tail);
    if (rc != SQLITE_OK)
        raise(rc, sql);
    if (!stmt)
        throw engineError(err::InvalidStatement, {}, sql);
    const QString rest = QString::fromUtf8(tail, int(utf8.constData() + utf8.size() - tail));
    for (const Token &t : tokenize(rest)) {
        if (!(t.kind == TokenKind::Punct && rest[t.pos] == u';')) {
            sqlite3_finalize(stmt);
            throw engineError(err::TextAfterStatement, {}, sql);
        }
    }
    return stmt;
}

int Connection::run(const QString &sql, const Params &params, const QString &table)
{
    Statement st = prepare(sql);
    st.bind(params);
    while (st.step(table)) {
    }
    return sqlite3_changes(m_db);
}

QStringList Connection::strings(const QString &sql, const Params &params)
{
    Statement st = prepare(sql);
    st.bind(params);
    QStringList out;
    while (st.step()) {
        const void *p = sqlite3_column_text16(st.get(), 0);
        out << (p ? QString::fromUtf16(static_cast<const char16_t *>(p), sqlite3_column_bytes16(st.get(), 0) / 2)
                  : QString());
    }
    return out;
}

Connection::StatementText Connection::statementText(const QString &text)
{
    if (const auto it = m_texts.constFind(text); it != m_texts.cend())
        return *it;
    StatementText st;
    st.sql = rewriteJetBooleans(text);
    st.keyword = firstKeyword(st.sql);
    if (m_texts.size() < CacheLimit)
        m_texts.insert(text, st);
    return st;
}

// For the lookups made while an error is being reported: never throws, never disturbs the cache.
QStringList Connection::quietStrings(const char *sql, const QString &arg)
{
    QStringList out;
    sqlite3_stmt *stmt = nullptr;
    if (!m_db || sqlite3_prepare_v2(m_db, sql, -1, &stmt, nullptr) != SQLITE_OK)
        return out;
    const QByteArray a = arg.toUtf8();
    sqlite3_bind_text(stmt, 1, a.constData(), int(a.size()), SQLITE_TRANSIENT);
    while (sqlite3_step(stmt) == SQLITE_ROW)
        out << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);
    out.removeDuplicates();
    return out;
}

void Connection::raise(int rc, const QString &sql, const QString &tableHint)
{
    const int ext = m_db ? sqlite3_extended_errcode(m_db) : rc;
    const QString msg = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString::fromUtf8(sqlite3_errstr(rc));
    const QString source = QStringLiteral("SQLite: ") + msg;
    const QString kind = firstKeyword(sql);
    const QString table = tableHint.isEmpty() ? targetTable(sql) : tableHint;

    switch (ext) {
    case SQLITE_CONSTRAINT_PRIMARYKEY:
    case SQLITE_CONSTRAINT_UNIQUE: throw engineError(err::DuplicateKey, {}, source);
    case SQLITE_CONSTRAINT_NOTNULL: throw engineError(err::RequiredIsNull, afterPrefix(msg, u"failed:"), source);
    case SQLITE_CONSTRAINT_FOREIGNKEY:
        if (kind == u"DELETE") {
            const QStringList children = quietStrings(
                "SELECT m.name FROM sqlite_schema AS m, pragma_foreign_key_list(m.name) AS f "
                "WHERE m.type = 'table' AND f.\"table\" = ?1 COLLATE NOCASE AND m.name <> ?1 COLLATE NOCASE",
                table);
            throw engineError(err::RelatedRecordsExist, children.size() == 1 ? children[0] : QString(), source);
        } else {
            const QStringList parents = quietStrings("SELECT \"table\" FROM pragma_foreign_key_list(?1)", table);
            throw engineError(err::RelatedRecordRequired, parents.size() == 1 ? parents[0] : QString(), source);
        }
    case SQLITE_CONSTRAINT_CHECK: {
        const QString name = afterPrefix(msg, u"failed:");
        auto field = [&](QStringView prefix) { return name.startsWith(prefix) ? name.mid(prefix.size()) : QString(); };
        // An unnamed width check, as other programs write it: "length(x) <= n".
        if (name.startsWith(LenPrefix) || name.startsWith(u"length("))
            throw engineError(err::FieldTooSmall, {}, source);
        if (name.startsWith(EmptyPrefix)) {
            const QString f = table.isEmpty() ? field(EmptyPrefix) : table + u'.' + field(EmptyPrefix);
            throw vb::VbError(err::FieldTooSmall, QStringLiteral("Field '%1' cannot be a zero-length string.").arg(f),
                              source);
        }
        if (name.startsWith(BoolPrefix) || name.startsWith(NumberPrefix))
            throw engineError(err::ConversionError, {}, source);
        if (name.startsWith(RangePrefix))
            throw engineError(err::NumericOverflow, {}, source);
        if (name.startsWith(KeyPrefix))
            throw engineError(err::NullInKey, {}, source);
        throw engineError(err::ValidationRule, table, source);
    }
    default: break;
    }

    switch (ext & 0xff) {
    case SQLITE_CONSTRAINT: throw engineError(err::ValidationRule, table, source);
    case SQLITE_ERROR: {
        if (msg.startsWith(u"no such table:"))
            throw engineError(err::TableNotFound, withoutSchema(afterPrefix(msg, u"no such table:")), source);
        if (msg.startsWith(u"no such column:")) {
            if (kind == u"ALTER")
                throw engineError(err::ItemNotFound, {}, source);
            throw engineError(err::TooFewParameters, QStringLiteral("1"), source);
        }
        if (msg.contains(u"has no column named"))
            throw engineError(err::UnknownInsertField, afterPrefix(msg, u"has no column named"), source);
        if (msg.startsWith(u"table ") && msg.endsWith(u"already exists"))
            throw engineError(err::TableExists, stripQuotes(msg.mid(6, msg.size() - 6 - 15).trimmed()), source);
        if (msg.startsWith(u"duplicate column name"))
            throw engineError(err::FieldDefinedTwice, {}, source);
        if (msg.startsWith(u"cannot drop"))
            throw engineError(err::FieldInIndex, {}, source);
        if (msg.contains(u"syntax error") || msg.contains(u"incomplete input")) {
            QString nearText;
            if (msg.startsWith(u"near \"")) {
                const int end = msg.indexOf(u'"', 6);
                nearText = msg.mid(6, end - 6);
            }
            throw engineError(err::SyntaxError, nearText, source);
        }
        throw engineError(err::Reserved, msg, source);
    }
    case SQLITE_BUSY:
    case SQLITE_LOCKED: throw engineError(err::TableLocked, table, source);
    case SQLITE_READONLY:
        // A write refused by a connection opened read-only; the other read-only codes (a journal it may not roll
        // back, a file moved away) come from reading and keep the engine's text.
        if (ext == SQLITE_READONLY && !writeRefusal.isEmpty())
            throw vb::VbError(err::ReadOnly, writeRefusal, source);
        throw engineError(err::ReadOnly, {}, source);
    case SQLITE_CANTOPEN:
        if (const QString tooLong = pathTooLong(m_path); !tooLong.isEmpty())
            throw vb::VbError(err::CannotOpenFile, tooLong, source);
        [[fallthrough]];
    case SQLITE_PERM:
    case SQLITE_AUTH: throw engineError(err::CannotOpenFile, m_path, source);
    case SQLITE_NOTADB: throw engineError(err::NotADatabase, m_path, source);
    case SQLITE_CORRUPT: throw engineError(err::CorruptDatabase, m_path, source);
    case SQLITE_FULL:
        // The engine's text names no file: the user learns which one could not grow.
        throw vb::VbError(err::DiskFull,
                          engineError(err::DiskFull).description()
                              + QStringLiteral(" The database '%1' could not be written. Make room on the disk and "
                                               "do it again.")
                                    .arg(QDir::toNativeSeparators(vb::userPath(m_path))),
                          source);
    case SQLITE_IOERR: throw engineError(err::DiskError, {}, source);
    case SQLITE_NOMEM: throw vb::VbError(vb::err::OutOfMemory, vb::errorText(vb::err::OutOfMemory), source);
    case SQLITE_MISMATCH: throw engineError(err::ConversionError, {}, source);
    case SQLITE_RANGE: throw engineError(err::InvalidArgument, msg, source);
    default: throw engineError(err::Reserved, msg, source);
    }
}

} // namespace vorn::db::detail
