// SQLite exchange databases through the db layer (names quoted by it, values bound, its engine numbers, appends
// in one transaction); Access files go to their own reader. A full disk is named by the user's file.
#include "platform/formats/DatabaseDriver.h"
#include "platform/db/BooleanValue.h"
#include "platform/db/Database.h"
#include "platform/db/Identifier.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/formats/AccessDatabase.h"
#include "platform/formats/DriverSupport.h"
#include "platform/value/Runtime.h"
#include "platform/files/SafeSave.h"
#include <QDateTime>
#include <QFile>
#include <QFileInfo>

namespace vorn::formats {

namespace {

// How a cell is stored in a column, by the column's declared type. `Other` is a column with no type (or BLOB):
// a number stays a number there.
enum class ColKind { Integer, Long, Single, Double, Date, Logical, Text, Other };

struct Column {
    QString name;
    QString declared;
    db::FieldType type;
    int width;
    ColKind kind;
};

ColKind kindOf(const QString &declared, db::FieldType type)
{
    const QString d = declared.trimmed();
    if (d.isEmpty() || d.compare(QLatin1String("BLOB"), Qt::CaseInsensitive) == 0)
        return ColKind::Other;
    switch (type) {
    case db::FieldType::Boolean: return ColKind::Logical;
    case db::FieldType::Byte:
    case db::FieldType::Integer: return ColKind::Integer;
    case db::FieldType::Long: return ColKind::Long;
    case db::FieldType::Single: return ColKind::Single;
    case db::FieldType::Currency:
    case db::FieldType::Double: return ColKind::Double;
    case db::FieldType::Date: return ColKind::Date;
    case db::FieldType::Text:
    case db::FieldType::Memo: break;
    }
    return ColKind::Text;
}

FieldType exchangeType(ColKind kind)
{
    switch (kind) {
    case ColKind::Integer: return FieldType::Integer;
    case ColKind::Long: return FieldType::Long;
    case ColKind::Single: return FieldType::Single;
    case ColKind::Double: return FieldType::Double;
    case ColKind::Date: return FieldType::Date;
    case ColKind::Logical: return FieldType::Logical;
    case ColKind::Text:
    case ColKind::Other: break;
    }
    return FieldType::String;
}

QString isoText(double serial)
{
    return vb::serialToDateTime(serial).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// The value a cell is stored as in a column of this kind: Booleans -1/0, whole numbers rounded and range-checked,
// dates as ISO text, everything else in a text column as its text. Empty, Null and error cells store Null.
vb::Variant storedValue(const vb::Variant &v, ColKind kind, const QString &field, int row)
{
    auto bad = [&](const QString &why) {
        raise(err::ConversionError, QStringLiteral("Row %1, field '%2': %3").arg(row).arg(field, why));
    };
    if (v.isEmpty() || v.isNull() || v.isError())
        return vb::Variant::null();
    if (v.isArray())
        bad(QStringLiteral("an array cannot be stored."));
    double d = 0;
    switch (kind) {
    case ColKind::Logical:
        if (const std::optional<bool> b = db::booleanValue(v))
            return vb::Variant(*b);
        bad(QStringLiteral("'%1' is not a logical value (Yes, No, True, False, 1, -1 or 0).").arg(vb::CStr(v)));
        return vb::Variant::null();
    case ColKind::Integer:
    case ColKind::Long:
    case ColKind::Single:
    case ColKind::Double:
        if (v.isString()) {
            if (v.toString().trimmed().isEmpty())
                return vb::Variant::null();
            if (!vb::parseNumber(v.toString(), d))
                bad(QStringLiteral("'%1' is not a number.").arg(v.toString()));
        } else {
            d = v.toDouble();
        }
        if (kind == ColKind::Integer || kind == ColKind::Long) {
            const double r = vb::Round(d, 0);
            const double lim = kind == ColKind::Integer ? 32767.0 : 2147483647.0;
            if (r > lim || r < -lim - 1)
                raise(err::NumericOverflow,
                      QStringLiteral("Row %1, field '%2': %3 is out of range.").arg(row).arg(field, vb::CStr(v)));
            return vb::Variant(int(r));
        }
        return vb::Variant(d);
    case ColKind::Date:
        if (v.type() == vb::VarType::Date || v.isNumberType())
            d = v.toDouble();
        else if (!vb::parseDate(v.toString(), d))
            bad(QStringLiteral("'%1' is not a date.").arg(v.toString()));
        return vb::Variant(isoText(d));
    case ColKind::Text:
    case ColKind::Other: break;
    }
    if (v.type() == vb::VarType::Date)
        return vb::Variant(isoText(v.toDouble()));
    if (v.isNumberType() && kind == ColKind::Other)
        return vb::Variant(v.toDouble());
    return vb::Variant(detail::cellText(v));
}

// A recordset's rows as the drivers' array: row 0 the field names.
vb::VArray toArray(db::Recordset &rs)
{
    const int n = rs.fieldCount();
    if (qint64(rs.recordCount()) * n > detail::kMaxCells)
        raise(err::NotSupported, QStringLiteral("The table is too large to be read at once."));
    vb::VArray out = vb::VArray::make2D(rs.recordCount() + 1, n);
    for (int i = 0; i < n; ++i)
        out(0, i) = vb::Variant(rs.fieldName(i));
    int r = 1;
    for (; !rs.eof(); rs.moveNext(), ++r)
        for (int i = 0; i < n; ++i)
            out(r, i) = rs.value(i);
    return out;
}

// A value the statement's rows hold that the layer refuses as a cell (3421: binary data) is named by the file,
// what was read (`what`: "table X", "the query ..."), the record (from 1) and the field; the original error
// when the place cannot be found.
[[noreturn]] void refuseUnreadable(db::Database &d, const vb::VbError &e, const QString &sql, const QString &location,
                                   const QString &what)
{
    QString place;
    try {
        const QStringList names = d.openRecordset(QStringLiteral("SELECT * FROM (%1) LIMIT 0").arg(sql)).fieldNames();
        db::Query q = d.query(sql);
        for (int r = 1; place.isEmpty() && q.next(); ++r)
            for (int i = 0; place.isEmpty() && i < q.columnCount(); ++i)
                if (q.storage(i) == db::Query::Storage::Blob)
                    place = QStringLiteral("'%1', %2, record %3, field %4")
                                .arg(QFileInfo(location).fileName(), what)
                                .arg(r)
                                .arg(i < int(names.size()) ? names[i] : QString::number(i + 1));
    } catch (const std::exception &) {
        // The statement read no better the second time: the original error stands.
    }
    if (place.isEmpty())
        throw e;
    throw vb::VbError(e.number(), place + QStringLiteral(": it holds binary data, which is no number, text or date."),
                      e.source());
}

class SqliteDatabase : public ExchangeDatabase
{
public:
    // `db` is open on the file, or closed when the file is missing or empty: then it is made by the first
    // table created.
    SqliteDatabase(const QString &path, db::Database db, bool writable)
        : ExchangeDatabase(Kind::Database, path, writable), m_db(std::move(db))
    {
    }

protected:
    QStringList doTables() override
    {
        if (!m_db.isOpen())
            return {};
        db::Recordset rs = m_db.openRecordset(QStringLiteral(
            "SELECT name FROM sqlite_schema WHERE type IN ('table','view') AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
            "ORDER BY rowid"));
        QStringList out;
        for (; !rs.eof(); rs.moveNext())
            out << rs.value(0).toString();
        return out;
    }

    QString requireTable(const QString &name)
    {
        const QString t = findTable(name);
        if (t.isEmpty())
            raise(
                err::TableNotFound,
                QStringLiteral("There is no table '%1' in '%2'.").arg(name.trimmed(), detail::nativePath(location())));
        return t;
    }

    std::vector<Column> columns(const QString &table)
    {
        db::Recordset rs = m_db.openRecordset(QStringLiteral("SELECT name, type FROM pragma_table_info(?)"),
                                              {vb::Variant(table)});
        std::vector<Column> out;
        for (; !rs.eof(); rs.moveNext()) {
            Column c;
            c.name = rs.value(0).toString();
            c.declared = rs.value(1).isNull() ? QString() : rs.value(1).toString();
            c.type = db::fieldTypeFromDeclared(c.declared, &c.width);
            c.kind = kindOf(c.declared, c.type);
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
            f.type = exchangeType(c.kind);
            if (f.type == FieldType::String)
                f.width = c.width;
            out.push_back(f);
        }
        return out;
    }

    vb::VArray doReadTable(const QString &table) override
    {
        const QString stored = requireTable(table);
        const QString t = db::quoteName(stored);
        // Counted first, so that a huge table is refused before it is read.
        const qint64 rows = qint64(m_db.openRecordset(QStringLiteral("SELECT count(*) FROM ") + t).value(0).toDouble());
        if (rows * qint64(columns(stored).size()) > detail::kMaxCells)
            raise(err::NotSupported, QStringLiteral("The table is too large to be read at once."));
        const QString sql = QStringLiteral("SELECT * FROM ") + t;
        db::Recordset rs;
        try {
            rs = m_db.openRecordset(sql);
        } catch (const vb::VbError &e) {
            if (e.number() == err::ConversionError)
                refuseUnreadable(m_db, e, sql, location(), QStringLiteral("table ") + stored);
            throw;
        }
        return toArray(rs);
    }

    vb::VArray doReadQuery(const QString &select) override
    {
        if (!m_db.isOpen())
            raise(err::TableNotFound, QStringLiteral("'%1' holds no tables.").arg(detail::nativePath(location())));
        // Counted first, like a table. A text that does not fit the count is left to the query itself to report.
        try {
            const qint64 rows = qint64(
                m_db.openRecordset(QStringLiteral("SELECT count(*) FROM (%1)").arg(select)).value(0).toDouble());
            if (rows > detail::kMaxCells)
                raise(err::NotSupported, QStringLiteral("The table is too large to be read at once."));
        } catch (const vb::VbError &e) {
            if (e.number() == err::NotSupported)
                throw;
        }
        db::Recordset rs;
        try {
            rs = m_db.openRecordset(select);
        } catch (const vb::VbError &e) {
            // One statement that reads: a query never changes the file.
            if (e.number() == db::err::InvalidOperation || e.number() == db::err::TextAfterStatement)
                raise(err::NotSupported, QStringLiteral("Only a single SELECT statement can be read."));
            if (e.number() == err::ConversionError)
                refuseUnreadable(m_db, e, select, location(),
                                 QStringLiteral("the query \"%1\"").arg(select.simplified()));
            throw;
        }
        return toArray(rs);
    }

    // The file is made by the first table: a database opened to be created and then left alone leaves nothing.
    bool makeFileIfNeeded()
    {
        if (m_db.isOpen())
            return false;
        // An empty file is an empty database; SQLite writes its header into a new file.
        if (QFileInfo(location()).isFile() && QFileInfo(location()).size() == 0 && !QFile::remove(location()))
            raise(err::CannotOpenFile, QStringLiteral("'%1'").arg(detail::nativePath(location())));
        m_db.create(location());
        return true;
    }

    // The engine's "disk full" and "disk error" name no file: the user learns which one could not be written.
    template <class F> auto writing(F &&fn) -> decltype(fn())
    {
        try {
            return fn();
        } catch (const vb::VbError &e) {
            if (e.number() == err::DiskFull)
                throw diskFullFailure(location());
            if (e.number() == db::err::DiskError)
                throw vb::VbError(
                    e.number(),
                    vb::errorDescription(e)
                        + QStringLiteral(" '%1' could not be written.").arg(detail::nativePath(location())),
                    e.source());
            throw;
        }
    }

    void doCreateTable(const QString &table, const std::vector<FieldDef> &fields) override
    {
        writing([&] { makeTable(table, fields); });
    }

    AppendResult doAppendRows(const QString &table, const vb::VArray &rows, const AppendOptions &options) override
    {
        return writing([&] { return addRows(table, rows, options); });
    }

    void makeTable(const QString &table, const std::vector<FieldDef> &fields)
    {
        detail::checkTableName(table, 64);
        detail::checkFieldNames(fields, false);
        if (table.trimmed().startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive))
            raise(err::InvalidName, QStringLiteral("'%1' is a reserved name.").arg(table.trimmed()));
        if (!findTable(table).isEmpty())
            raise(err::TableExists, QStringLiteral("'%1'").arg(table.trimmed()));
        QStringList defs;
        for (const FieldDef &f : fields) {
            const QString name = f.name.trimmed();
            const QString q = db::quoteName(name);
            switch (f.type) {
            case FieldType::Integer: defs << q + QStringLiteral(" SMALLINT"); break;
            case FieldType::Long: defs << q + QStringLiteral(" INTEGER"); break;
            case FieldType::Single: defs << q + QStringLiteral(" FLOAT"); break;
            case FieldType::Double: defs << q + QStringLiteral(" DOUBLE"); break;
            case FieldType::Date: defs << q + QStringLiteral(" DATETIME"); break;
            case FieldType::Logical: defs << q + QStringLiteral(" BOOLEAN"); break;
            case FieldType::String: {
                // The width check is named as the db layer names its own, so a refusal is "field too small".
                const int w = f.width > 0 ? std::min(f.width, 255) : 255;
                defs << QStringLiteral("%1 VARCHAR(%2) COLLATE NOCASE CONSTRAINT %3 CHECK (length(%1) <= %2)")
                            .arg(q)
                            .arg(w)
                            .arg(db::quoteName(QStringLiteral("vorn_len_") + name));
                break;
            }
            }
        }
        const QString sql = QStringLiteral("CREATE TABLE %1 (%2)")
                                .arg(db::quoteName(table.trimmed()), defs.join(QStringLiteral(", ")));
        const bool made = makeFileIfNeeded();
        try {
            m_db.execute(sql);
        } catch (...) {
            if (made) {
                m_db.close();
                QFile::remove(location());
            }
            throw;
        }
    }

    AppendResult addRows(const QString &table, const vb::VArray &rows, const AppendOptions &options)
    {
        const QString t = requireTable(table);
        const std::vector<Column> cols = columns(t);
        QStringList names;
        for (const Column &c : cols)
            names << c.name;
        const std::vector<int> map = detail::mapColumns(rows, options, names, t);
        QStringList target, marks;
        for (int k = 0; k < int(map.size()); ++k) {
            target << db::quoteName(cols[map[k]].name);
            marks << QStringLiteral("?");
        }
        const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                .arg(db::quoteName(t), target.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
        AppendResult res;
        db::Transaction tx(m_db);
        const int lbCol = rows.lbound(2);
        const int first = detail::firstRowOf(rows, options);
        db::Params values(map.size());
        for (int r = first; r <= rows.ubound(1); ++r) {
            const int row = r - first + 1;
            for (int k = 0; k < int(map.size()); ++k)
                values[size_t(k)] = storedValue(rows(r, lbCol + k), cols[map[k]].kind, cols[map[k]].name, row);
            try {
                m_db.execute(sql, values);
            } catch (const vb::VbError &e) {
                if (options.skipDuplicateKeys && e.number() == err::DuplicateKey) {
                    ++res.skippedDuplicates;
                    continue;
                }
                throw vb::VbError(e.number(), QStringLiteral("%1 (row %2)").arg(e.description()).arg(row), e.source());
            }
            ++res.written;
        }
        tx.commit();
        return res;
    }

private:
    db::Database m_db;
};

QByteArray head(const QString &path, int n)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.read(n) : QByteArray();
}

// A file in write-ahead-log mode (header bytes 18 and 19 both 2) without a "-wal" beside it holds all of its
// content itself and no program is writing it. Read as it stands: a plain reader would leave "-wal" and "-shm"
// files beside the user's file, which a reader may not remove.
bool readAsStored(const QString &path)
{
    const QByteArray h = head(path, 20);
    return h.size() == 20 && h[18] == 2 && h[19] == 2 && !QFileInfo::exists(path + QStringLiteral("-wal"));
}

} // namespace

bool DatabaseDriver::isAccessFile(QByteArrayView h)
{
    return isAccessHeader(h);
}

bool DatabaseDriver::isSqliteFile(QByteArrayView h)
{
    return h.startsWith(QByteArrayView("SQLite format 3\0", 16));
}

bool DatabaseDriver::supportsFile(const QString &path) const
{
    if (!detail::hasFilterEnding(path, readNameFilter()))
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
    if (mode != OpenMode::ReadOnly)
        if (const QString why = vb::writeRefusal(path); !why.isEmpty())
            throw vb::VbError(vb::kWriteRefused, why, QStringLiteral("formats"));
    const QByteArray h = exists ? head(path, 100) : QByteArray();
    if (exists && isAccessFile(h)) {
        if (mode != OpenMode::ReadOnly)
            refuseAccessWrite(path);
        return openAccessDatabase(path);
    }
    if (exists && !h.isEmpty() && !isSqliteFile(h))
        raise(err::NotADatabase, QStringLiteral("'%1' is not a database file; it looks like %2.")
                                     .arg(detail::nativePath(path), detail::describeContent(h)));
    db::Database db;
    if (exists && fi.size() > 0)
        db.open(path, mode != OpenMode::ReadOnly ? db::Database::Access::ReadWrite
                      : readAsStored(path)       ? db::Database::Access::ReadAsStored
                                                 : db::Database::Access::ReadOnly);
    return std::make_unique<SqliteDatabase>(path, std::move(db), mode != OpenMode::ReadOnly);
}

} // namespace vorn::formats
