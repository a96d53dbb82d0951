// Connection (internal to the db layer): one SQLite connection shared by a Database and its recordsets, with a
// cache of prepared statements and the translation of SQLite failures into engine errors.
#pragma once
#include "platform/db/Params.h"
#include <QHash>
#include <QSet>
#include <QString>
#include <memory>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;
struct sqlite3_value;

namespace vorn::db::detail {

class Connection;

// A statement ready to run; reset (or finalized, when not cached) when it goes out of scope.
class Statement
{
public:
    Statement(Connection *conn, sqlite3_stmt *stmt, bool cached, QString sql);
    Statement(Statement &&o) noexcept;
    Statement &operator=(Statement &&) = delete;
    ~Statement();

    sqlite3_stmt *get() const { return m_stmt; }
    // Forgets the statement: for one whose connection was closed, which finalized it.
    void abandon() { m_stmt = nullptr; }
    const QString &sql() const { return m_sql; }
    // Binds the parameters (their number must match the placeholders: 3061 when too few, 3001 when too many).
    void bind(const Params &params);
    // The same, followed by values read from the file as they are stored (bound as they are).
    void bind(const Params &params, const std::vector<sqlite3_value *> &stored);
    // One step: true when a row is ready, false when done. Failures throw the mapped engine error; `table`
    // names the table written to, for the messages that name one.
    bool step(const QString &table = {});

private:
    Connection *m_conn;
    sqlite3_stmt *m_stmt;
    bool m_cached;
    QString m_sql;
};

class Connection
{
public:
    // Opens (or creates) the file; `path` must be absolute. Throws the mapped engine error.
    // With readOnly every write is refused; with ignoreJournal as well a journal left beside the file is neither
    // read nor rolled back, and no lock is taken: the file is read as it stands.
    static std::shared_ptr<Connection> open(const QString &path, bool create, bool readOnly = false,
                                            bool ignoreJournal = false);
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    bool isOpen() const { return m_db != nullptr; }
    const QString &path() const { return m_path; }
    // The handle; throws 3420 once closed.
    sqlite3 *handle() const;
    void close();

    // Prepares one statement (a second statement in the text is refused with 3142).
    Statement prepare(const QString &sql);
    // The same, outside the cache: the caller finalizes the statement.
    sqlite3_stmt *prepareOwned(const QString &sql);
    // A cached statement's holder is done with it (Statement does this as it goes).
    void giveBack(sqlite3_stmt *stmt) { m_lent.remove(stmt); }
    // Runs a statement that returns no rows; returns the rows it changed.
    int run(const QString &sql, const Params &params = {}, const QString &table = {});
    // The first column of every row, as text (schema queries).
    QStringList strings(const QString &sql, const Params &params = {});

    // Throws the engine error for a failed SQLite call (reads the connection's current error).
    [[noreturn]] void raise(int rc, const QString &sql, const QString &table = {});

    // A statement text as execute() runs it: the old dialect's Booleans rewritten, and its first keyword. Kept
    // per text, so a statement run once a row is read once.
    struct StatementText {
        QString sql;
        QString keyword;
    };
    StatementText statementText(const QString &text);

    int transactionDepth = 0;
    int recordsAffected = 0;
    // Opened read-only for a reason the user must know: the description a refused write gives in place of the
    // engine's own (empty: the engine's).
    QString writeRefusal;

private:
    Connection(sqlite3 *db, QString path);
    static std::shared_ptr<Connection> openWith(const QString &path, const QByteArray &name, int flags);
    QStringList quietStrings(const char *sql, const QString &arg);
    sqlite3 *m_db;
    QString m_path;
    QHash<QString, sqlite3_stmt *> m_cache;
    QSet<sqlite3_stmt *> m_lent; // cached statements a Statement holds now
    QHash<QString, StatementText> m_texts;
};

} // namespace vorn::db::detail
