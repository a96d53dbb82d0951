// Database: a Jet-like database over one SQLite file — open/create, statements with bound parameters,
// recordsets, transactions, and the schema (tables, fields, indexes, relations).
#pragma once
#include "platform/db/Params.h"
#include "platform/db/PreparedStatement.h"
#include "platform/db/Query.h"
#include "platform/db/Recordset.h"
#include "platform/db/Schema.h"
#include <QStringList>
#include <memory>

namespace vorn::db {

namespace detail {
class Connection;
}

// Conventions the rest of the program relies on:
// - Values reach SQL only as bound "?" parameters (Params, in order): Empty and Null bind as NULL, Boolean
//   as -1/0, Date as its day serial (days since 1899-12-30, a number: dates compare and sort as numbers),
//   Currency as its value. Names that must be written into SQL go through Identifier.h.
// - Text compares without case (text columns are COLLATE NOCASE): WHERE code = 'abc' finds 'ABC', and keys
//   differing only in case collide (3022). Only ASCII letters are folded.
// - Booleans are stored as -1 and 0. The words TRUE and FALSE in a statement mean -1 and 0 here, as in the
//   old dialect (SQLite alone would read TRUE as 1).
// - Every failure is a vb::VbError with the old engine's number and message; SQLite's own text is its
//   source. Each statement is all or nothing.
// - Foreign keys are enforced (PRAGMA foreign_keys=ON).
// - A table kept without row ids (TableDef::withoutRowId) is read and written like any other; a recordset finds its
//   rows by their primary key where it finds another table's by row id.
class Database
{
public:
    Database();
    ~Database();
    Database(Database &&) noexcept;
    Database &operator=(Database &&) noexcept;
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    enum class Access { ReadWrite, ReadOnly, ReadAsStored };

    // Opens an existing database file. Never creates or changes a file: a missing file is 3024, a file that
    // is not an SQLite database (an empty file too) is 3343, one that cannot be read 3051. Closes any open one.
    // Opened ReadOnly, every write is refused (3027) and the file is never locked for writing. ReadAsStored is
    // ReadOnly that also leaves a journal beside the file unread and unrolled-back, and takes no locks: the file
    // is read as it stands.
    void open(const QString &path, Access access = Access::ReadWrite);
    // True when the open file was opened ReadOnly or ReadAsStored (or could only be opened so).
    bool isReadOnly() const;
    // The description every refused write of this opening gives (3027), in place of the engine's own: why the
    // file is read-only, in the user's words. Empty puts the engine's text back. Kept until the file is closed.
    void setWriteRefusal(const QString &text);
    // SQLite's quick_check of the open file: the problems it finds, none when the file is sound.
    QStringList quickCheck();
    // Creates a new, empty database file; an existing file is 3204 (the caller asks and deletes first). pageSize
    // (a power of two from 512 to 65536) is the file's page size for good; 0 leaves SQLite's default.
    void create(const QString &path, int pageSize = 0);
    // Closes the file (an open transaction is rolled back); recordsets still around become invalid (3420).
    void close();
    bool isOpen() const;
    QString path() const; // full path of the open file; empty when none

    // Runs one statement that returns no rows (3065 for a SELECT, 3142 for a second statement in the text).
    void execute(const QString &sql, const Params &params = {});
    // A statement that returns no rows, prepared once to be run many times with new values (bulk writes). The
    // statements execute() refuses are refused here.
    PreparedStatement prepare(const QString &sql);
    // Rows the last execute() inserted, changed or deleted.
    int recordsAffected() const;
    // Whether statements prepared from now on evaluate the tables' CHECK constraints (they do unless a bulk writer
    // that checks its values itself turned it off, see FieldChecks). Changing it prepares every statement again.
    bool checksEvaluated() const;
    void setChecksEvaluated(bool evaluated);
    // A recordset on a table name (the whole table in its own order, writable) or on a SELECT statement.
    Recordset openRecordset(const QString &source, const Params &params = {});

    // A SELECT read once, row by row (see Query): for large reads that need no recordset.
    Query query(const QString &sql, const Params &params = {});

    // Transactions nest; commit/rollback without begin is 3034. Closing rolls back what is not committed.
    void begin();
    void commit();
    void rollback();
    int transactionDepth() const;

    // Schema. Table names compare without case.
    QStringList tables() const; // user tables, sorted by name without case
    bool tableExists(const QString &name) const;
    // A table as stored: fields (type, width, required, empty text allowed, default), primary key, further
    // indexes, the validation rule and whether its rows are stored without row ids. Unknown table: 3011.
    TableDef tableDef(const QString &name) const;
    // The CREATE TABLE text the file holds for a table (empty when there is no such table).
    QString tableText(const QString &name) const;
    // Every relation (foreign key) in the database.
    std::vector<RelationDef> relations() const;
    // Creates a table with its indexes, and the relations given in which it is the child (SQLite declares a
    // relation with its child table). The parents must exist already, or be the table itself. All or nothing.
    void createTable(const TableDef &def, const std::vector<RelationDef> &relations = {});
    // Creates tables and relations together, parents first. All or nothing.
    void createSchema(const std::vector<TableDef> &tables, const std::vector<RelationDef> &relations);
    // Adds a Boolean column (-1/0, never Null) to every row of a table with the given value; drops a column
    // keeping the other data. A name already used by a field is 3191; a bad name 3125; an unknown field 3265.
    void addBooleanColumn(const QString &table, const QString &column, bool defaultValue = false);
    void dropColumn(const QString &table, const QString &column);

private:
    detail::Connection &conn() const;
    QString storedTableName(const QString &name) const; // as the database spells it; 3011 when absent
    std::shared_ptr<detail::Connection> m_conn;
};

} // namespace vorn::db
