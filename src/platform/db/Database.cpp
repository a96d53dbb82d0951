// Database: opening and creating files, statements, transactions and the schema on one SQLite connection.
#include "platform/db/Database.h"
#include "platform/db/Connection.h"
#include "platform/db/EngineError.h"
#include "platform/db/Identifier.h"
#include "platform/db/SchemaSql.h"
#include "platform/db/SqlText.h"
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <map>
#include <sqlite3.h>

namespace vorn::db {

using detail::quoteStored;
using detail::Statement;

namespace {

// Reads one column of the current row as UTF-16. The text pointer is fetched before the byte
// count, because sqlite3_column_text16 may convert the value and sqlite3_column_bytes16 then
// reports the converted length. That length is in bytes, so it is halved: 10 bytes are 5 code
// units. A NULL column gives a null QString.
QString textColumn(sqlite3_stmt *s, int col)
{
    const void *p = sqlite3_column_text16(s, col);
    return p ? QString::fromUtf16(static_cast<const char16_t *>(p), sqlite3_column_bytes16(s, col) / 2) : QString();
}

// The number is the transaction depth at which the savepoint was opened, so begin() passes the
// current depth while commit() and rollback() pass depth - 1 to get the same name.
QString savepointName(int depth)
{
    return QStringLiteral("vorn_sp%1").arg(depth);
}

using detail::sameName;

} // namespace

Database::Database() = default;
// Closes explicitly, since recordsets, queries and prepared statements are handed the same shared
// connection and could keep it alive after this object has gone.
Database::~Database()
{
    close();
}
Database::Database(Database &&) noexcept = default;
Database &Database::operator=(Database &&o) noexcept
{
    if (this != &o) {
        // The database held so far is closed before the pointer is replaced; dropping the pointer
        // alone would leave it open for as long as a recordset shares it.
        close();
        m_conn = std::move(o.m_conn);
    }
    return *this;
}

// The gate for methods that need an open file: it raises ObjectInvalid both when nothing was
// opened and when the shared connection has been closed. isOpen(), path(), recordsAffected() and
// transactionDepth() do not use it and answer with an empty or zero value instead.
detail::Connection &Database::conn() const
{
    if (!m_conn || !m_conn->isOpen())
        throw engineError(err::ObjectInvalid);
    return *m_conn;
}

QStringList Database::quickCheck()
{
    QStringList problems = conn().strings(QStringLiteral("PRAGMA quick_check"));
    // A sound file yields exactly one row reading "ok", which is turned into an empty list so that
    // callers can simply test for emptiness.
    if (problems == QStringList{QStringLiteral("ok")})
        problems.clear();
    return problems;
}

void Database::open(const QString &path, Access access)
{
    // Comes before the checks, so an open() that fails leaves no database open, not the previous
    // one.
    close();
    const QFileInfo fi(path);
    const QString abs = fi.absoluteFilePath();
    if (!fi.exists())
        throw engineError(err::FileNotFoundDb, abs);
    if (fi.isDir())
        throw engineError(err::CannotOpenFile, abs);
    // Look at the header before SQLite sees the file: SQLite would take an empty file for a new database
    // and write to it.
    QFile f(abs);
    if (!f.open(QIODevice::ReadOnly))
        throw engineError(err::CannotOpenFile, abs, f.errorString());
    const QByteArray head = f.read(16);
    f.close();
    // The explicit length of 16 takes in the zero byte that ends the signature (15 characters plus
    // the zero). A file shorter than that yields fewer bytes and so fails the comparison too.
    if (head != QByteArray("SQLite format 3\0", 16))
        throw engineError(err::NotADatabase, abs);
    // ReadWrite passes false for both trailing flags, ReadOnly passes true and false, ReadAsStored
    // passes true for both.
    m_conn = detail::Connection::open(abs, false, access != Access::ReadWrite, access == Access::ReadAsStored);
}

void Database::create(const QString &path, int pageSize)
{
    close();
    const QString abs = QFileInfo(path).absoluteFilePath();
    if (QFileInfo::exists(abs))
        throw engineError(err::DatabaseExists, {}, abs);
    // A power of two has a single bit set, so ANDing it with itself minus one gives 0: 4096 & 4095
    // is 0, while 1000 & 999 is 992 and is refused. Zero skips the test and keeps SQLite's
    // default.
    if (pageSize != 0 && (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0))
        throw vb::VbError(vb::err::InvalidCall,
                          QStringLiteral("%1 is not a page size (a power of two from 512 to 65536).").arg(pageSize));
    try {
        m_conn = detail::Connection::open(abs, true);
        // The page size takes effect only before the first write, which the header below is.
        if (pageSize != 0)
            m_conn->run(QStringLiteral("PRAGMA page_size = %1").arg(pageSize));
        // SQLite writes nothing until the first change; a file with a header is what open() accepts.
        m_conn->run(QStringLiteral("PRAGMA user_version = 0"));
    } catch (...) {
        // The connection is dropped before the file is removed. A file found by the existence
        // check above is not touched here, because that check throws outside the try block.
        m_conn.reset();
        QFile::remove(abs);
        throw;
    }
}

void Database::close()
{
    // Closes the connection itself and not just this reference to it: other holders keep the
    // object but then find it closed.
    if (m_conn)
        m_conn->close();
    m_conn.reset();
}

bool Database::isOpen() const
{
    return m_conn && m_conn->isOpen();
}

bool Database::isReadOnly() const
{
    // sqlite3_db_readonly answers 1 for read-only, 0 for writable and -1 for an unknown database
    // name, hence the comparison with 1.
    return sqlite3_db_readonly(conn().handle(), "main") == 1;
}

void Database::setWriteRefusal(const QString &text)
{
    // The text lives on the connection, so it goes with it and has to be set again after the next
    // open().
    conn().writeRefusal = text;
}

QString Database::path() const
{
    return isOpen() ? m_conn->path() : QString();
}

namespace {

// Transactions go through begin/commit/rollback, which keep count of them.
void refuseTransactionControl(const QString &kind, const QString &sql)
{
    // END is SQLite's other word for COMMIT, and ROLLBACK also covers ROLLBACK TO. The comparison
    // is case-sensitive, so the kind has to arrive in capitals. If one of these ran as plain SQL,
    // transactionDepth would no longer match the engine's state.
    static const char *const control[] = {"BEGIN", "COMMIT", "END", "ROLLBACK", "SAVEPOINT", "RELEASE"};
    for (const char *k : control)
        if (kind == QLatin1StringView(k))
            throw engineError(err::InvalidOperation, {}, sql);
}

} // namespace

PreparedStatement Database::prepare(const QString &sqlIn)
{
    detail::Connection &c = conn();
    const auto [sql, kind] = c.statementText(sqlIn);
    refuseTransactionControl(kind, sql);
    sqlite3_stmt *stmt = c.prepareOwned(sql);
    // A statement with result columns returns rows, whatever its first word is, so an INSERT with
    // a RETURNING clause is refused as well.
    if (sqlite3_column_count(stmt) > 0) {
        // The raw statement has no owner until PreparedStatement takes it below, so it must be
        // finalized by hand before throwing.
        sqlite3_finalize(stmt);
        throw engineError(err::CannotExecuteSelect, {}, sql);
    }
    return PreparedStatement(m_conn, stmt, sql);
}

void Database::execute(const QString &sqlIn, const Params &params)
{
    detail::Connection &c = conn();
    // Reset first, so that a statement that fails, or one that is not a data change, leaves 0 and
    // not the count of an earlier call.
    c.recordsAffected = 0;
    const auto [sql, kind] = c.statementText(sqlIn);
    refuseTransactionControl(kind, sql);
    Statement st = c.prepare(sql);
    if (sqlite3_column_count(st.get()) > 0)
        throw engineError(err::CannotExecuteSelect, {}, sql);
    st.bind(params);
    // Steps until the statement is done; a single step is not relied on to finish it.
    while (st.step()) {
    }
    // sqlite3_changes keeps the count of the last data change. Without this test, a CREATE TABLE
    // run after an UPDATE of 5 rows would report 5.
    if (kind == u"INSERT" || kind == u"UPDATE" || kind == u"DELETE" || kind == u"REPLACE")
        c.recordsAffected = sqlite3_changes(c.handle());
}

int Database::recordsAffected() const
{
    return isOpen() ? m_conn->recordsAffected : 0;
}

Recordset Database::openRecordset(const QString &source, const Params &params)
{
    // Called only for its check that a file is open; the shared pointer itself is what gets passed
    // on.
    conn();
    const QString src = source.trimmed();
    // a table's name (also one another program gave spaces) opens the table itself
    if (isValidTableName(src) || (!src.isEmpty() && tableExists(src))) {
        if (!params.empty())
            throw engineError(err::InvalidArgument, QStringLiteral("a table takes no parameters."));
        return Recordset::openTable(m_conn, storedTableName(src));
    }
    return Recordset::openQuery(m_conn, src, params);
}

Query Database::query(const QString &sql, const Params &params)
{
    conn();
    return Query::open(m_conn, sql, params);
}

// The outermost level is a real transaction and the inner ones are savepoints, because SQLite does
// not nest BEGIN. Two calls from depth 0 run BEGIN, then SAVEPOINT vorn_sp1. The count rises only
// after the statement succeeded, so a failed begin() needs no rollback().
void Database::begin()
{
    detail::Connection &c = conn();
    c.run(c.transactionDepth == 0 ? QStringLiteral("BEGIN")
                                  : QStringLiteral("SAVEPOINT ") + savepointName(c.transactionDepth));
    ++c.transactionDepth;
}

void Database::commit()
{
    detail::Connection &c = conn();
    if (c.transactionDepth == 0)
        throw engineError(err::NoTransaction);
    // Autocommit being on while the depth is above 0 means that no transaction is left in the
    // engine. The caller has to learn that its changes were not kept, so this is an error here,
    // although rollback() accepts the same state.
    if (sqlite3_get_autocommit(c.handle())) {
        // the engine has already rolled the transaction back (disk full, ...)
        c.transactionDepth = 0;
        throw engineError(err::NoTransaction);
    }
    if (c.transactionDepth == 1)
        c.run(QStringLiteral("COMMIT"));
    else
        c.run(QStringLiteral("RELEASE ") + savepointName(c.transactionDepth - 1));
    --c.transactionDepth;
}

void Database::rollback()
{
    detail::Connection &c = conn();
    if (c.transactionDepth == 0)
        throw engineError(err::NoTransaction);
    if (sqlite3_get_autocommit(c.handle())) {
        c.transactionDepth = 0;
        // The engine has already undone everything, which is what the caller wanted, so only the
        // count is corrected. All levels are gone at once, hence 0 and not one less.
        return;
    }
    if (c.transactionDepth == 1) {
        c.run(QStringLiteral("ROLLBACK"));
    } else {
        const QString sp = savepointName(c.transactionDepth - 1);
        c.run(QStringLiteral("ROLLBACK TO ") + sp);
        // ROLLBACK TO undoes the changes but leaves the savepoint on SQLite's stack. Without the
        // RELEASE it would remain open after the depth has gone down.
        c.run(QStringLiteral("RELEASE ") + sp);
    }
    --c.transactionDepth;
}

int Database::transactionDepth() const
{
    return isOpen() ? m_conn->transactionDepth : 0;
}

QStringList Database::tables() const
{
    // The underscore is a wildcard in LIKE, so it is escaped: sqlite_sequence is left out, while a
    // user table named sqliteX stays in the list.
    QStringList names = conn().strings(QStringLiteral(
        "SELECT name FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'"));
    names.sort(Qt::CaseInsensitive);
    return names;
}

bool Database::tableExists(const QString &name) const
{
    return !conn()
                .strings(
                    QStringLiteral("SELECT name FROM sqlite_schema WHERE type = 'table' AND name = ? COLLATE NOCASE"),
                    {vb::Variant(name)})
                .isEmpty();
}

QString Database::storedTableName(const QString &name) const
{
    // Returns the name as the file spells it, so asking for ORDERS finds Orders. Callers that go
    // on to compare names exactly or write them into SQL use this result.
    const QStringList found = conn().strings(
        QStringLiteral("SELECT name FROM sqlite_schema WHERE type = 'table' AND name = ? COLLATE NOCASE"),
        {vb::Variant(name)});
    if (found.isEmpty())
        throw engineError(err::TableNotFound, name);
    return found.front();
}

bool Database::checksEvaluated() const
{
    return conn().strings(QStringLiteral("PRAGMA ignore_check_constraints")).value(0) == u"0";
}

void Database::setChecksEvaluated(bool evaluated)
{
    conn().run(evaluated ? QStringLiteral("PRAGMA ignore_check_constraints = OFF")
                         : QStringLiteral("PRAGMA ignore_check_constraints = ON"));
}

QString Database::tableText(const QString &name) const
{
    return conn()
        .strings(QStringLiteral("SELECT sql FROM sqlite_schema WHERE type = 'table' AND name = ? COLLATE NOCASE"),
                 {vb::Variant(name)})
        .value(0);
}

TableDef Database::tableDef(const QString &name) const
{
    detail::Connection &c = conn();
    TableDef def;
    def.name = storedTableName(name);
    const QString sql = c.strings(QStringLiteral("SELECT sql FROM sqlite_schema WHERE type = 'table' AND name = ?"),
                                  {vb::Variant(def.name)})
                            .value(0);

    // Keyed by position in the primary key, which can differ from column order. With columns a, b
    // and PRIMARY KEY (b, a), a has position 2 and b has 1, and the sorted map returns b, a.
    std::map<int, QString> keyFields;
    {
        Statement st = c.prepare(
            QStringLiteral("SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?) ORDER BY cid"));
        st.bind({vb::Variant(def.name)});
        while (st.step()) {
            sqlite3_stmt *s = st.get();
            FieldDef f;
            f.name = textColumn(s, 0);
            f.type = fieldTypeFromDeclared(textColumn(s, 1), &f.size);
            f.required = sqlite3_column_int(s, 2) != 0;
            const bool text = f.type == FieldType::Text || f.type == FieldType::Memo;
            // Empty text is allowed unless the table carries the constraint named with EmptyPrefix
            // and the field's name. Fields of other types get false.
            f.allowZeroLength = text
                                && !detail::hasConstraint(sql, QStringView(detail::EmptyPrefix).toString() + f.name);
            // dflt_value holds the default as SQL text, which is why it is parsed. A NULL here
            // means that the column declares no default.
            if (sqlite3_column_type(s, 3) != SQLITE_NULL)
                f.defaultValue = detail::parseDefault(textColumn(s, 3), f.type);
            // pk is 0 for a column outside the key and otherwise counts from 1.
            if (const int pk = sqlite3_column_int(s, 4); pk > 0)
                keyFields[pk] = f.name;
            def.fields.push_back(std::move(f));
        }
    }
    if (!keyFields.empty()) {
        IndexDef pk;
        pk.name = detail::primaryKeyName(sql);
        pk.primary = true;
        pk.unique = true;
        for (const auto &[order, field] : keyFields)
            pk.fields << field;
        def.indexes.push_back(pk);
    }

    std::vector<IndexDef> others;
    {
        Statement st = c.prepare(QStringLiteral("SELECT name, \"unique\", origin FROM pragma_index_list(?)"));
        st.bind({vb::Variant(def.name)});
        std::vector<std::pair<QString, bool>> found;
        while (st.step()) {
            const QString origin = textColumn(st.get(), 2);
            // The index behind the primary key is skipped, as the key has already been added from
            // the column list.
            if (origin != u"pk")
                found.emplace_back(textColumn(st.get(), 0), sqlite3_column_int(st.get(), 1) != 0);
        }
        for (const auto &[ixName, unique] : found) {
            IndexDef ix;
            const QString prefix = def.name + u'_';
            // Removes the table's name from the front of the index name: Orders_Date on table
            // Orders is reported as Date. The column lookup below still needs the full stored
            // name.
            ix.name = ixName.startsWith(prefix, Qt::CaseInsensitive) ? ixName.mid(prefix.size()) : ixName;
            ix.unique = unique;
            Statement cols = c.prepare(QStringLiteral("SELECT name FROM pragma_index_info(?) ORDER BY seqno"));
            cols.bind({vb::Variant(ixName)});
            while (cols.step())
                ix.fields << textColumn(cols.get(), 0);
            others.push_back(std::move(ix));
        }
    }
    // Sorting makes the result independent of the order in which SQLite lists the indexes. The
    // primary key is not part of the sort and stays first.
    std::sort(others.begin(), others.end(),
              [](const IndexDef &a, const IndexDef &b) { return a.name.compare(b.name, Qt::CaseInsensitive) < 0; });
    def.indexes.insert(def.indexes.end(), others.begin(), others.end());
    def.validationRule = detail::checkExpression(sql, detail::RuleName);
    def.withoutRowId = detail::isWithoutRowId(sql);
    return def;
}

std::vector<RelationDef> Database::relations() const
{
    detail::Connection &c = conn();
    std::vector<RelationDef> out;
    for (const QString &table : tables()) {
        const QString sql = c.strings(QStringLiteral("SELECT sql FROM sqlite_schema WHERE type = 'table' AND name = ?"),
                                      {vb::Variant(table)})
                                .value(0);
        Statement st = c.prepare(QStringLiteral(
            "SELECT id, \"table\", \"from\", \"to\", on_update, on_delete FROM pragma_foreign_key_list(?) ORDER BY id, seq"));
        st.bind({vb::Variant(table)});
        // SQLite numbers foreign keys from 0, so -1 matches none and the first row starts a
        // relation. A key on two columns gives two rows with the same id, and the second only adds
        // its fields.
        int lastId = -1;
        std::vector<RelationDef> mine;
        // Runs parallel to mine, one flag for each relation: whether its parent columns were left
        // out of the declaration.
        QList<bool> implicitParent;
        while (st.step()) {
            sqlite3_stmt *s = st.get();
            const int id = sqlite3_column_int(s, 0);
            if (id != lastId) {
                RelationDef r;
                r.childTable = table;
                r.parentTable = textColumn(s, 1);
                r.cascadeUpdate = textColumn(s, 4).compare(u"CASCADE", Qt::CaseInsensitive) == 0;
                r.cascadeDelete = textColumn(s, 5).compare(u"CASCADE", Qt::CaseInsensitive) == 0;
                mine.push_back(r);
                implicitParent << false;
                lastId = id;
            }
            mine.back().childFields << textColumn(s, 2);
            if (sqlite3_column_type(s, 3) == SQLITE_NULL)
                implicitParent.back() = true;
            else
                mine.back().parentFields << textColumn(s, 3);
        }
        for (qsizetype i = 0; i < qsizetype(mine.size()); ++i) {
            RelationDef &r = mine[size_t(i)];
            // SQLite lets a foreign key name a table that does not exist, and tableDef() would
            // throw for it. Such a relation is still listed, with its parent fields empty.
            if (implicitParent[i] && tableExists(r.parentTable)) {
                // REFERENCES parent without columns means the parent's primary key; the definition is kept
                // while its key is read
                const TableDef parent = tableDef(r.parentTable);
                if (const IndexDef *pk = parent.primaryKey())
                    r.parentFields = pk->fields;
            }
            r.name = detail::foreignKeyName(sql, r.childFields);
            out.push_back(r);
        }
    }
    return out;
}

void Database::createTable(const TableDef &def, const std::vector<RelationDef> &relations)
{
    detail::Connection &c = conn();
    std::vector<RelationDef> mine;
    for (const RelationDef &r : relations) {
        if (!sameName(r.childTable, def.name))
            continue;
        if (sameName(r.parentTable, def.name)) {
            // The returned order is dropped here and below; the calls matter only for what they
            // refuse. In the other branch, tableDef() also raises TableNotFound for a missing
            // parent. All this happens before begin(), so a refusal leaves nothing to undo.
            tablesInCreationOrder({def}, {r});
        } else {
            tablesInCreationOrder({tableDef(r.parentTable), def}, {r});
        }
        mine.push_back(r);
    }
    const QStringList statements = detail::createTableStatements(def, mine);
    // Becomes a savepoint when the caller already has a transaction open, so a failure undoes this
    // table only and leaves the caller's earlier work in place.
    begin();
    try {
        for (const QString &s : statements)
            c.run(s, {}, def.name);
        commit();
    } catch (...) {
        rollback();
        throw;
    }
}

void Database::createSchema(const std::vector<TableDef> &tables, const std::vector<RelationDef> &relations)
{
    const std::vector<TableDef> ordered = tablesInCreationOrder(tables, relations);
    begin();
    try {
        // Every table receives the full relation list and picks out those in which it is the
        // child. From depth 0, each call runs inside SAVEPOINT vorn_sp1 under the BEGIN above.
        for (const TableDef &t : ordered)
            createTable(t, relations);
        commit();
    } catch (...) {
        rollback();
        throw;
    }
}

void Database::addBooleanColumn(const QString &table, const QString &column, bool defaultValue)
{
    detail::Connection &c = conn();
    const QString stored = storedTableName(table);
    // A column name cannot be bound as a parameter and ends up in the statement's text, so it is
    // checked first.
    if (!isValidTableName(column) || isReservedColumnName(column))
        throw engineError(err::InvalidName, column);
    FieldDef f;
    f.name = column;
    f.type = FieldType::Boolean;
    f.defaultValue = vb::Variant(defaultValue);
    // The two-argument arg() fills both places in one pass, so a table name that itself contains
    // %2 is not altered. Chained calls would replace it.
    c.run(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(quoteStored(stored), detail::columnSql(f, false)), {},
          stored);
}

void Database::dropColumn(const QString &table, const QString &column)
{
    detail::Connection &c = conn();
    // Must stay alive to the end of the method, because f points into it.
    const TableDef def = tableDef(table);
    const FieldDef *f = def.field(column);
    if (!f)
        throw engineError(err::ItemNotFound, {}, table + u'.' + column);
    // Asks the library in use at run time, not the headers compiled against. The number is major *
    // 1000000 + minor * 1000 + patch, so 3035000 is 3.35.0, the first version with DROP COLUMN.
    if (sqlite3_libversion_number() < 3035000)
        throw engineError(err::Reserved,
                          QStringLiteral("SQLite %1 cannot drop a column; version 3.35 or later is needed.")
                              .arg(QString::fromUtf8(sqlite3_libversion())));
    c.run(QStringLiteral("ALTER TABLE %1 DROP COLUMN %2").arg(quoteStored(def.name), quoteStored(f->name)), {},
          def.name);
}

} // namespace vorn::db
