// SQLite exchange databases (identifiers checked and quoted, values bound, appends in one transaction) and
// read-only Access files through libmdb.
#include "platform/formats/DatabaseDriver.h"
#include "platform/formats/DriverSupport.h"
#include "platform/value/Runtime.h"
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <cmath>
#include <mdbtools.h>
#include <sqlite3.h>

namespace vorn::formats {

namespace {

QString quoteIdent(const QString &name)
{
    QString q = name;
    q.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

int engineNumber(int extended, const QString &message)
{
    switch (extended) {
    case SQLITE_CONSTRAINT_PRIMARYKEY:
    case SQLITE_CONSTRAINT_UNIQUE: return err::DuplicateKey;
    case SQLITE_CONSTRAINT_FOREIGNKEY: return err::RelatedRecordRequired;
    case SQLITE_CONSTRAINT_NOTNULL: return err::NullNotAllowed;
    case SQLITE_CONSTRAINT_CHECK:
        return message.contains(QLatin1String("length(")) ? err::FieldTooSmall : err::ValidationRule;
    default: break;
    }
    switch (extended & 0xFF) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return err::TableLocked;
    case SQLITE_READONLY: return err::ReadOnly;
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT: return err::NotADatabase;
    case SQLITE_CANTOPEN: return err::CannotOpenFile;
    case SQLITE_CONSTRAINT: return err::ValidationRule;
    default: break;
    }
    return vb::err::InvalidCall;
}

enum class ColKind { Integer, Long, Single, Double, Date, Logical, Text, Other };

ColKind kindOfDecl(const QString &declared)
{
    const QString d = declared.toUpper();
    if (d.contains(QLatin1String("BOOL")) || d == QLatin1String("BIT") || d.contains(QLatin1String("YESNO"))
        || d.contains(QLatin1String("LOGICAL")))
        return ColKind::Logical;
    if (d.contains(QLatin1String("DATE")) || d.contains(QLatin1String("TIME")))
        return ColKind::Date;
    if (d.contains(QLatin1String("SMALLINT")) || d.contains(QLatin1String("TINYINT")) || d == QLatin1String("BYTE")
        || d == QLatin1String("SHORT") || d == QLatin1String("INTEGER2"))
        return ColKind::Integer;
    if (d.contains(QLatin1String("INT")))
        return ColKind::Long;
    if (d.contains(QLatin1String("FLOAT")) || d == QLatin1String("SINGLE") || d == QLatin1String("REAL4"))
        return ColKind::Single;
    if (d.contains(QLatin1String("REAL")) || d.contains(QLatin1String("DOUB")) || d.contains(QLatin1String("NUMERIC"))
        || d.contains(QLatin1String("DECIMAL")) || d.contains(QLatin1String("CURRENCY")))
        return ColKind::Double;
    if (d.contains(QLatin1String("CHAR")) || d.contains(QLatin1String("TEXT")) || d.contains(QLatin1String("CLOB"))
        || d.contains(QLatin1String("MEMO")))
        return ColKind::Text;
    return ColKind::Other;
}

double parseIsoDate(const QString &s, bool &ok)
{
    QDateTime dt = QDateTime::fromString(s, Qt::ISODate);
    if (!dt.isValid())
        dt = QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!dt.isValid())
        dt = QDateTime(QDate::fromString(s, QStringLiteral("yyyy-MM-dd")), QTime(0, 0));
    ok = dt.isValid();
    return ok ? vb::dateTimeToSerial(dt) : 0;
}

class SqliteDatabase : public ExchangeDatabase
{
public:
    SqliteDatabase(const QString &path, sqlite3 *db, bool writable)
        : ExchangeDatabase(Kind::Database, path, writable), m_db(db)
    {
    }
    ~SqliteDatabase() override { sqlite3_close_v2(m_db); }

protected:
    struct Stmt
    {
        sqlite3_stmt *s = nullptr;
        ~Stmt() { sqlite3_finalize(s); }
    };

    [[noreturn]] void fail(const QString &what)
    {
        const QString msg = QString::fromUtf8(sqlite3_errmsg(m_db));
        raise(engineNumber(sqlite3_extended_errcode(m_db), msg), QStringLiteral("%1: %2.").arg(what, msg));
    }

    void prepare(Stmt &st, const QString &sql)
    {
        if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &st.s, nullptr) != SQLITE_OK)
            fail(QStringLiteral("'%1'").arg(detail::nativePath(location())));
    }

    void exec(const QString &sql)
    {
        char *e = nullptr;
        if (sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &e) != SQLITE_OK) {
            sqlite3_free(e);
            fail(QStringLiteral("'%1'").arg(detail::nativePath(location())));
        }
    }

    QStringList doTables() override
    {
        Stmt st;
        prepare(st, QStringLiteral("SELECT name FROM sqlite_master WHERE type IN ('table','view') AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY rowid"));
        QStringList out;
        int rc;
        while ((rc = sqlite3_step(st.s)) == SQLITE_ROW)
            out << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st.s, 0)));
        if (rc != SQLITE_DONE)
            fail(QStringLiteral("'%1'").arg(detail::nativePath(location())));
        return out;
    }

    QString requireTable(const QString &name)
    {
        const QString t = findTable(name);
        if (t.isEmpty())
            raise(err::TableNotFound, QStringLiteral("There is no table '%1' in '%2'.").arg(name.trimmed(), detail::nativePath(location())));
        return t;
    }

    struct Column
    {
        QString name;
        QString declared;
        ColKind kind;
    };

    std::vector<Column> columns(const QString &table)
    {
        Stmt st;
        prepare(st, QStringLiteral("SELECT name, type FROM pragma_table_info(?1)"));
        const QByteArray t = table.toUtf8();
        sqlite3_bind_text(st.s, 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        std::vector<Column> out;
        while (sqlite3_step(st.s) == SQLITE_ROW) {
            Column c;
            c.name = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st.s, 0)));
            c.declared = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st.s, 1)));
            c.kind = kindOfDecl(c.declared);
            out.push_back(c);
        }
        return out;
    }

    std::vector<FieldDef> doFields(const QString &table) override
    {
        std::vector<FieldDef> out;
        for (const Column &c : columns(requireTable(table))) {
            FieldDef f;
            f.name = c.name;
            switch (c.kind) {
            case ColKind::Integer: f.type = FieldType::Integer; break;
            case ColKind::Long: f.type = FieldType::Long; break;
            case ColKind::Single: f.type = FieldType::Single; break;
            case ColKind::Double: f.type = FieldType::Double; break;
            case ColKind::Date: f.type = FieldType::Date; break;
            case ColKind::Logical: f.type = FieldType::Logical; break;
            default: {
                f.type = FieldType::String;
                const int open = c.declared.indexOf(QLatin1Char('('));
                if (open > 0)
                    f.width = c.declared.mid(open + 1).section(QLatin1Char(')'), 0, 0).toInt();
                break;
            }
            }
            out.push_back(f);
        }
        return out;
    }

    vb::Variant value(sqlite3_stmt *s, int i, ColKind kind, int row)
    {
        switch (sqlite3_column_type(s, i)) {
        case SQLITE_NULL:
            return vb::Variant::null();
        case SQLITE_INTEGER: {
            const sqlite3_int64 v = sqlite3_column_int64(s, i);
            if (kind == ColKind::Logical)
                return vb::Variant(v != 0);
            if (kind == ColKind::Date)
                return vb::Variant::date(double(v));
            if (kind == ColKind::Integer && v >= -32768 && v <= 32767)
                return vb::Variant(int16_t(v));
            if (v >= INT32_MIN && v <= INT32_MAX)
                return vb::Variant(int(v));
            return vb::Variant(double(v));
        }
        case SQLITE_FLOAT: {
            const double d = sqlite3_column_double(s, i);
            if (kind == ColKind::Date)
                return vb::Variant::date(d);
            if (kind == ColKind::Single)
                return vb::Variant(float(d));
            if (kind == ColKind::Logical)
                return vb::Variant(d != 0);
            return vb::Variant(d);
        }
        case SQLITE_TEXT: {
            const QString t = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, i)),
                                                sqlite3_column_bytes(s, i));
            if (kind == ColKind::Date) {
                bool ok = false;
                const double serial = parseIsoDate(t, ok);
                if (ok)
                    return vb::Variant::date(serial);
            }
            return vb::Variant(t);
        }
        default:
            raise(err::ConversionError, QStringLiteral("Column '%1' of row %2 holds binary data, which cannot be read.")
                                            .arg(QString::fromUtf8(sqlite3_column_name(s, i))).arg(row + 1));
        }
    }

    vb::VArray readStatement(sqlite3_stmt *s, const std::vector<ColKind> &kinds)
    {
        const int n = sqlite3_column_count(s);
        std::vector<std::vector<vb::Variant>> rows;
        int rc;
        while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
            std::vector<vb::Variant> row;
            for (int i = 0; i < n; ++i)
                row.push_back(value(s, i, i < int(kinds.size()) ? kinds[i] : ColKind::Other, int(rows.size())));
            rows.push_back(std::move(row));
            if (qint64(rows.size()) * n > detail::kMaxCells)
                raise(err::NotSupported, QStringLiteral("The table is too large to be read at once."));
        }
        if (rc != SQLITE_DONE)
            fail(QStringLiteral("'%1'").arg(detail::nativePath(location())));
        vb::VArray out = vb::VArray::make2D(int(rows.size()) + 1, n);
        for (int i = 0; i < n; ++i)
            out(0, i) = vb::Variant(QString::fromUtf8(sqlite3_column_name(s, i)));
        for (int r = 0; r < int(rows.size()); ++r)
            for (int i = 0; i < n; ++i)
                out(r + 1, i) = rows[r][i];
        return out;
    }

    vb::VArray doReadTable(const QString &table) override
    {
        const QString t = requireTable(table);
        std::vector<ColKind> kinds;
        for (const Column &c : columns(t))
            kinds.push_back(c.kind);
        Stmt st;
        prepare(st, QStringLiteral("SELECT * FROM %1").arg(quoteIdent(t)));
        return readStatement(st.s, kinds);
    }

    vb::VArray doReadQuery(const QString &select) override
    {
        Stmt st;
        const QByteArray sql = select.toUtf8();
        const char *tail = nullptr;
        if (sqlite3_prepare_v2(m_db, sql.constData(), int(sql.size()), &st.s, &tail) != SQLITE_OK)
            fail(QStringLiteral("The query cannot be run"));
        // One statement that reads: a query never changes the file.
        QByteArray rest = QByteArray(tail ? tail : "").trimmed();
        while (rest.startsWith(';'))
            rest = rest.mid(1).trimmed();
        if (!st.s || !sqlite3_stmt_readonly(st.s) || !rest.isEmpty())
            raise(err::NotSupported, QStringLiteral("Only a single SELECT statement can be read."));
        std::vector<ColKind> kinds;
        for (int i = 0; i < sqlite3_column_count(st.s); ++i) {
            const char *d = sqlite3_column_decltype(st.s, i);
            kinds.push_back(kindOfDecl(d ? QString::fromUtf8(d) : QString()));
        }
        return readStatement(st.s, kinds);
    }

    void doCreateTable(const QString &table, const std::vector<FieldDef> &fields) override
    {
        detail::checkTableName(table, 64);
        detail::checkFieldNames(fields, false);
        if (table.trimmed().startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive))
            raise(err::InvalidName, QStringLiteral("'%1' is a reserved name.").arg(table.trimmed()));
        if (!findTable(table).isEmpty())
            raise(err::TableExists, QStringLiteral("'%1'").arg(table.trimmed()));
        QStringList defs;
        for (const FieldDef &f : fields) {
            const QString q = quoteIdent(f.name.trimmed());
            switch (f.type) {
            case FieldType::Integer: defs << q + QStringLiteral(" SMALLINT"); break;
            case FieldType::Long: defs << q + QStringLiteral(" INTEGER"); break;
            case FieldType::Single: defs << q + QStringLiteral(" FLOAT"); break;
            case FieldType::Double: defs << q + QStringLiteral(" DOUBLE"); break;
            case FieldType::Date: defs << q + QStringLiteral(" DATETIME"); break;
            case FieldType::Logical: defs << q + QStringLiteral(" BOOLEAN"); break;
            case FieldType::String: {
                const int w = f.width > 0 ? std::min(f.width, 255) : 255;
                defs << QStringLiteral("%1 VARCHAR(%2) COLLATE NOCASE CHECK (length(%1) <= %2)").arg(q).arg(w);
                break;
            }
            }
        }
        exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(quoteIdent(table.trimmed()), defs.join(QStringLiteral(", "))));
    }

    void bind(sqlite3_stmt *s, int index, const vb::Variant &v, ColKind kind, const QString &field, int row)
    {
        auto bad = [&](const QString &why) {
            raise(err::ConversionError, QStringLiteral("Row %1, field '%2': %3").arg(row).arg(field, why));
        };
        if (v.isEmpty() || v.isNull() || v.isError())
            return void(sqlite3_bind_null(s, index));
        if (v.isArray())
            bad(QStringLiteral("an array cannot be stored."));
        double d = 0;
        switch (kind) {
        case ColKind::Logical:
            if (v.isString()) {
                const QString t = v.toString().trimmed().toLower();
                if (t == QLatin1String("true") || t == QLatin1String("yes"))
                    return void(sqlite3_bind_int(s, index, -1));
                if (t == QLatin1String("false") || t == QLatin1String("no"))
                    return void(sqlite3_bind_int(s, index, 0));
                if (!vb::parseNumber(t, d))
                    bad(QStringLiteral("'%1' is not a logical value.").arg(v.toString()));
            } else {
                d = v.toDouble();
            }
            return void(sqlite3_bind_int(s, index, d != 0 ? -1 : 0));
        case ColKind::Integer:
        case ColKind::Long:
        case ColKind::Single:
        case ColKind::Double:
            if (v.isString()) {
                if (v.toString().trimmed().isEmpty())
                    return void(sqlite3_bind_null(s, index));
                if (!vb::parseNumber(v.toString(), d))
                    bad(QStringLiteral("'%1' is not a number.").arg(v.toString()));
            } else {
                d = v.toDouble();
            }
            if (kind == ColKind::Integer || kind == ColKind::Long) {
                const double r = vb::Round(d, 0);
                const double lim = kind == ColKind::Integer ? 32767.0 : 2147483647.0;
                if (r > lim || r < -lim - 1)
                    raise(err::NumericOverflow, QStringLiteral("Row %1, field '%2': %3 is out of range.").arg(row).arg(field, vb::CStr(v)));
                return void(sqlite3_bind_int64(s, index, sqlite3_int64(r)));
            }
            return void(sqlite3_bind_double(s, index, d));
        case ColKind::Date: {
            if (v.type() == vb::VarType::Date || v.isNumberType())
                d = v.toDouble();
            else if (!vb::parseDate(v.toString(), d))
                bad(QStringLiteral("'%1' is not a date.").arg(v.toString()));
            const QByteArray t = vb::serialToDateTime(d).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8();
            return void(sqlite3_bind_text(s, index, t.constData(), int(t.size()), SQLITE_TRANSIENT));
        }
        default: {
            QString t;
            if (v.type() == vb::VarType::Date)
                t = vb::serialToDateTime(v.toDouble()).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            else if (v.isNumberType() && kind == ColKind::Other)
                return void(sqlite3_bind_double(s, index, v.toDouble()));
            else
                t = detail::cellText(v);
            const QByteArray b = t.toUtf8();
            return void(sqlite3_bind_text(s, index, b.constData(), int(b.size()), SQLITE_TRANSIENT));
        }
        }
    }

    AppendResult doAppendRows(const QString &table, const vb::VArray &rows, const AppendOptions &options) override
    {
        const QString t = requireTable(table);
        const std::vector<Column> cols = columns(t);
        QStringList names;
        for (const Column &c : cols)
            names << c.name;
        const std::vector<int> map = detail::mapColumns(rows, options, names, t);
        QStringList target, params;
        for (int k = 0; k < int(map.size()); ++k) {
            target << quoteIdent(cols[map[k]].name);
            params << QStringLiteral("?%1").arg(k + 1);
        }
        Stmt st;
        prepare(st, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(quoteIdent(t), target.join(QLatin1Char(',')), params.join(QLatin1Char(','))));
        AppendResult res;
        exec(QStringLiteral("BEGIN IMMEDIATE"));
        try {
            const int lbCol = rows.lbound(2);
            const int first = detail::firstRowOf(rows, options);
            for (int r = first; r <= rows.ubound(1); ++r) {
                sqlite3_reset(st.s);
                sqlite3_clear_bindings(st.s);
                for (int k = 0; k < int(map.size()); ++k)
                    bind(st.s, k + 1, rows(r, lbCol + k), cols[map[k]].kind, cols[map[k]].name, r - first + 1);
                if (sqlite3_step(st.s) != SQLITE_DONE) {
                    const int ext = sqlite3_extended_errcode(m_db);
                    const QString msg = QString::fromUtf8(sqlite3_errmsg(m_db));
                    if (options.skipDuplicateKeys && engineNumber(ext, msg) == err::DuplicateKey) {
                        ++res.skippedDuplicates;
                        continue;
                    }
                    raise(engineNumber(ext, msg), QStringLiteral("Row %1: %2.").arg(r - first + 1).arg(msg));
                }
                ++res.written;
            }
            sqlite3_reset(st.s);
            exec(QStringLiteral("COMMIT"));
        } catch (...) {
            sqlite3_reset(st.s);
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
        return res;
    }

private:
    sqlite3 *m_db;
};

// Access files: every table read at once through libmdb, values from their text form.
class MdbDatabase : public ExchangeDatabase
{
public:
    MdbDatabase(const QString &path, MdbHandle *mdb) : ExchangeDatabase(Kind::Database, path, false), m_mdb(mdb) {}
    ~MdbDatabase() override { mdb_close(m_mdb); }

protected:
    QStringList doTables() override
    {
        QStringList out;
        GPtrArray *cat = mdb_read_catalog(m_mdb, MDB_TABLE);
        if (!cat)
            raise(err::NotADatabase, QStringLiteral("The tables of '%1' cannot be read.").arg(detail::nativePath(location())));
        for (guint i = 0; i < m_mdb->num_catalog; ++i) {
            auto *e = static_cast<MdbCatalogEntry *>(g_ptr_array_index(m_mdb->catalog, i));
            if (e->object_type == MDB_TABLE && !mdb_is_system_table(e))
                out << QString::fromUtf8(e->object_name);
        }
        return out;
    }

    MdbCatalogEntry *entry(const QString &name)
    {
        const QString t = findTable(name);
        if (t.isEmpty())
            raise(err::TableNotFound, QStringLiteral("There is no table '%1' in '%2'.").arg(name.trimmed(), detail::nativePath(location())));
        for (guint i = 0; i < m_mdb->num_catalog; ++i) {
            auto *e = static_cast<MdbCatalogEntry *>(g_ptr_array_index(m_mdb->catalog, i));
            if (e->object_type == MDB_TABLE && QString::fromUtf8(e->object_name) == t)
                return e;
        }
        raise(err::TableNotFound, QStringLiteral("'%1'").arg(name.trimmed()));
    }

    static FieldType typeOf(int colType)
    {
        switch (colType) {
        case MDB_BOOL: return FieldType::Logical;
        case MDB_BYTE:
        case MDB_INT: return FieldType::Integer;
        case MDB_LONGINT: return FieldType::Long;
        case MDB_FLOAT: return FieldType::Single;
        case MDB_MONEY:
        case MDB_DOUBLE:
        case MDB_NUMERIC: return FieldType::Double;
        case MDB_DATETIME: return FieldType::Date;
        default: return FieldType::String;
        }
    }

    std::vector<FieldDef> doFields(const QString &table) override
    {
        MdbTableDef *def = mdb_read_table(entry(table));
        if (!def)
            raise(err::NotADatabase, QStringLiteral("The table '%1' cannot be read.").arg(table));
        mdb_read_columns(def);
        std::vector<FieldDef> out;
        for (guint i = 0; i < def->num_cols; ++i) {
            auto *c = static_cast<MdbColumn *>(g_ptr_array_index(def->columns, i));
            FieldDef f;
            f.name = QString::fromUtf8(c->name);
            f.type = typeOf(c->col_type);
            if (f.type == FieldType::String)
                f.width = c->col_size;
            out.push_back(f);
        }
        mdb_free_tabledef(def);
        return out;
    }

    static vb::Variant convert(const char *text, int len, int colType)
    {
        const QString s = QString::fromUtf8(text, len);
        auto number = [&](bool &ok) {
            QString t = s.trimmed();
            if (!t.contains(QLatin1Char('.')))
                t.replace(QLatin1Char(','), QLatin1Char('.'));
            return QLocale::c().toDouble(t, &ok);
        };
        bool ok = false;
        switch (colType) {
        case MDB_BOOL:
            return vb::Variant(s.trimmed() != QLatin1String("0") && !s.trimmed().isEmpty());
        case MDB_BYTE:
        case MDB_INT: {
            const double d = number(ok);
            return ok ? vb::Variant(int16_t(d)) : vb::Variant(s);
        }
        case MDB_LONGINT: {
            const double d = number(ok);
            return ok ? vb::Variant(int(d)) : vb::Variant(s);
        }
        case MDB_FLOAT: {
            const double d = number(ok);
            return ok ? vb::Variant(float(d)) : vb::Variant(s);
        }
        case MDB_MONEY:
        case MDB_DOUBLE:
        case MDB_NUMERIC: {
            const double d = number(ok);
            return ok ? vb::Variant(d) : vb::Variant(s);
        }
        case MDB_DATETIME: {
            const double serial = parseIsoDate(s.trimmed(), ok);
            return ok ? vb::Variant::date(serial) : vb::Variant(s);
        }
        default:
            return vb::Variant(s);
        }
    }

    vb::VArray doReadTable(const QString &table) override
    {
        MdbTableDef *def = mdb_read_table(entry(table));
        if (!def)
            raise(err::NotADatabase, QStringLiteral("The table '%1' cannot be read.").arg(table));
        mdb_read_columns(def);
        mdb_rewind_table(def);
        const int n = int(def->num_cols);
        std::vector<QByteArray> buffers(n, QByteArray(MDB_BIND_SIZE, '\0'));
        std::vector<int> lengths(n, 0);
        std::vector<int> types(n);
        vb::VArray header = vb::VArray::make2D(1, n);
        for (int i = 0; i < n; ++i) {
            auto *c = static_cast<MdbColumn *>(g_ptr_array_index(def->columns, i));
            types[i] = c->col_type;
            header(0, i) = vb::Variant(QString::fromUtf8(c->name));
            mdb_bind_column(def, i + 1, buffers[i].data(), &lengths[i]);
        }
        std::vector<std::vector<vb::Variant>> rows;
        while (mdb_fetch_row(def)) {
            std::vector<vb::Variant> row;
            for (int i = 0; i < n; ++i)
                row.push_back(lengths[i] > 0 || types[i] == MDB_BOOL
                                  ? convert(buffers[i].constData(), std::min(lengths[i], MDB_BIND_SIZE), types[i])
                                  : vb::Variant::null());
            rows.push_back(std::move(row));
            if (qint64(rows.size()) * n > detail::kMaxCells)
                break;
        }
        mdb_free_tabledef(def);
        vb::VArray out = vb::VArray::make2D(int(rows.size()) + 1, n);
        for (int i = 0; i < n; ++i)
            out(0, i) = header(0, i);
        for (int r = 0; r < int(rows.size()); ++r)
            for (int i = 0; i < n; ++i)
                out(r + 1, i) = rows[r][i];
        return out;
    }

    void doCreateTable(const QString &, const std::vector<FieldDef> &) override { refuse(); }
    AppendResult doAppendRows(const QString &, const vb::VArray &, const AppendOptions &) override { refuse(); }

private:
    [[noreturn]] void refuse()
    {
        raise(err::ReadOnly, QStringLiteral("'%1' is a Microsoft Access database, which can be read but not written.")
                                 .arg(detail::nativePath(location())));
    }
    MdbHandle *m_mdb;
};

QByteArray head(const QString &path, int n)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.read(n) : QByteArray();
}

} // namespace

bool DatabaseDriver::isAccessFile(QByteArrayView h)
{
    return h.size() >= 19 && (h.sliced(4, 15) == "Standard Jet DB" || h.sliced(4, 15) == "Standard ACE DB");
}

bool DatabaseDriver::isSqliteFile(QByteArrayView h)
{
    return h.startsWith(QByteArrayView("SQLite format 3\0", 16));
}

bool DatabaseDriver::supportsFile(const QString &path) const
{
    if (!detail::hasExtension(path, "mdb"))
        return false;
    if (!QFileInfo(path).isFile())
        return true;
    const QByteArray h = head(path, 32);
    return h.isEmpty() || isSqliteFile(h) || isAccessFile(h);
}

std::unique_ptr<ExchangeDatabase> DatabaseDriver::doOpen(const QString &path, OpenMode mode)
{
    const QFileInfo fi(path);
    if (fi.isDir())
        raise(err::InvalidPath, QStringLiteral("'%1' is a folder, not a database file.").arg(detail::nativePath(path)));
    const bool exists = fi.exists();
    if (!exists && mode != OpenMode::Create)
        raise(err::FileNotFound, QStringLiteral("'%1'").arg(detail::nativePath(path)));
    const QByteArray h = exists ? head(path, 100) : QByteArray();
    if (exists && isAccessFile(h)) {
        if (mode != OpenMode::ReadOnly)
            raise(err::ReadOnly, QStringLiteral("'%1' is a Microsoft Access database, which can be read but not written.")
                                     .arg(detail::nativePath(path)));
        MdbHandle *mdb = mdb_open(QFile::encodeName(path).constData(), MDB_NOFLAGS);
        if (!mdb)
            raise(err::NotADatabase, QStringLiteral("'%1' cannot be read as a Microsoft Access database.").arg(detail::nativePath(path)));
        mdb_set_date_fmt(mdb, "%Y-%m-%d %H:%M:%S");
        mdb_set_boolean_fmt_numbers(mdb);
        if (!mdb_read_catalog(mdb, MDB_ANY)) {
            mdb_close(mdb);
            raise(err::NotADatabase, QStringLiteral("The tables of '%1' cannot be read.").arg(detail::nativePath(path)));
        }
        return std::make_unique<MdbDatabase>(path, mdb);
    }
    if (exists && !h.isEmpty() && !isSqliteFile(h))
        raise(err::NotADatabase, QStringLiteral("'%1' is not a database file; it looks like %2.")
                                     .arg(detail::nativePath(path), detail::describeContent(h)));
    sqlite3 *db = nullptr;
    const int flags = mode == OpenMode::ReadOnly ? SQLITE_OPEN_READONLY
                      : mode == OpenMode::Create ? (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)
                                                 : SQLITE_OPEN_READWRITE;
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        const QString msg = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString();
        sqlite3_close_v2(db);
        raise(err::CannotOpenFile, QStringLiteral("'%1': %2.").arg(detail::nativePath(path), msg));
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, 2000);
    char *e = nullptr;
    if (sqlite3_exec(db, "PRAGMA foreign_keys=ON; SELECT count(*) FROM sqlite_master;", nullptr, nullptr, &e) != SQLITE_OK) {
        const QString msg = QString::fromUtf8(e ? e : "");
        sqlite3_free(e);
        sqlite3_close_v2(db);
        raise(err::NotADatabase, QStringLiteral("'%1' is damaged: %2.").arg(detail::nativePath(path), msg));
    }
    return std::make_unique<SqliteDatabase>(path, db, mode != OpenMode::ReadOnly);
}

} // namespace vorn::formats
