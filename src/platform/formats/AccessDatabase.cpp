// Access files through libmdb: the catalogue, the column types, and every value read from its text form.
#include "platform/formats/AccessDatabase.h"
#include "platform/formats/DriverSupport.h"
#include "platform/value/Runtime.h"
#include <QDateTime>
#include <QFile>
#include <QtEndian>
#include <cmath>
#include <QLocale>
#include <mdbtools.h>

namespace vorn::formats {

namespace {

// libmdb is told to write dates this way.
double parseIsoDate(const QString &s, bool &ok)
{
    // The forms are tried from the fullest to the shortest; a date without a time counts as
    // midnight.
    QDateTime dt = QDateTime::fromString(s, Qt::ISODate);
    if (!dt.isValid())
        dt = QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!dt.isValid())
        dt = QDateTime(QDate::fromString(s, QStringLiteral("yyyy-MM-dd")), QTime(0, 0));
    ok = dt.isValid();
    // Callers must look at ok, because the 0 given on failure is also the serial of 1899-12-30.
    return ok ? vb::dateTimeToSerial(dt) : 0;
}

// Access files: every table read at once through libmdb, values from their text form.
class MdbDatabase : public ExchangeDatabase
{
public:
    // The object takes over the handle and closes it in its destructor, so the caller must not
    // close it after this.
    MdbDatabase(const QString &path, MdbHandle *mdb) : ExchangeDatabase(Kind::Database, path, false), m_mdb(mdb) {}
    ~MdbDatabase() override { mdb_close(m_mdb); }

protected:
    QStringList doTables() override
    {
        QStringList out;
        // The result is only tested for null. The loop goes through m_mdb->catalog, which this
        // call fills and which belongs to the handle, so nothing is freed here.
        GPtrArray *cat = mdb_read_catalog(m_mdb, MDB_TABLE);
        if (!cat)
            raise(err::NotADatabase,
                  QStringLiteral("The tables of '%1' cannot be read.").arg(detail::nativePath(location())));
        for (guint i = 0; i < m_mdb->num_catalog; ++i) {
            auto *e = static_cast<MdbCatalogEntry *>(g_ptr_array_index(m_mdb->catalog, i));
            if (e->object_type == MDB_TABLE && !mdb_is_system_table(e))
                out << QString::fromUtf8(e->object_name);
        }
        return out;
    }

    // Finds the catalogue entry of a table, or raises TableNotFound. The entry belongs to the
    // handle's catalogue: callers must not free it, nor keep it across doTables(), which reads the
    // catalogue again.
    MdbCatalogEntry *entry(const QString &name)
    {
        const QString t = findTable(name);
        if (t.isEmpty())
            raise(
                err::TableNotFound,
                QStringLiteral("There is no table '%1' in '%2'.").arg(name.trimmed(), detail::nativePath(location())));
        for (guint i = 0; i < m_mdb->num_catalog; ++i) {
            auto *e = static_cast<MdbCatalogEntry *>(g_ptr_array_index(m_mdb->catalog, i));
            if (e->object_type == MDB_TABLE && QString::fromUtf8(e->object_name) == t)
                return e;
        }
        raise(err::TableNotFound, QStringLiteral("'%1'").arg(name.trimmed()));
    }

    // The type a column is declared with. Bytes widen to Integer, and money and decimal columns
    // become Double, so they keep only the precision of a double. Types not listed, pictures and
    // binary data among them, are declared as String.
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
        // The names were copied into QStrings above, so the definition and its columns can go now.
        mdb_free_tabledef(def);
        return out;
    }

    // Turns libmdb's text of one value into a Variant. Text that does not fit the column's type is
    // handed on as a String rather than dropped.
    static vb::Variant convert(const char *text, int len, int colType)
    {
        const QString s = QString::fromUtf8(text, len);
        auto number = [&](bool &ok) {
            QString t = s.trimmed();
            // A comma counts as the decimal sign only when there is no point: "12,5" reads as
            // 12.5, while a text with a point keeps its commas.
            if (!t.contains(QLatin1Char('.')))
                t.replace(QLatin1Char(','), QLatin1Char('.'));
            return QLocale::c().toDouble(t, &ok);
        };
        bool ok = false;
        switch (colType) {
        // An empty text and "0" are False, anything else True. This relies on the numeric Boolean
        // format set in openAccessDatabase(); a word such as "FALSE" would read as True.
        case MDB_BOOL: return vb::Variant(s.trimmed() != QLatin1String("0") && !s.trimmed().isEmpty());
        case MDB_BYTE:
        case MDB_INT: {
            const double d = number(ok);
            // wholeNumber() decides whether the double can be given as this integer type; when it
            // gives nothing, the text is returned instead.
            const std::optional<int16_t> i = ok ? detail::wholeNumber<int16_t>(d) : std::nullopt;
            return i ? vb::Variant(*i) : vb::Variant(s);
        }
        case MDB_LONGINT: {
            const double d = number(ok);
            const std::optional<int32_t> l = ok ? detail::wholeNumber<int32_t>(d) : std::nullopt;
            return l ? vb::Variant(int(*l)) : vb::Variant(s);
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
        case MDB_OLE:
        case MDB_BINARY: return vb::Variant::null(); // pictures and documents: no text to give
        case MDB_DATETIME: {
            const double serial = parseIsoDate(s.trimmed(), ok);
            return ok ? vb::Variant::date(serial) : vb::Variant(s);
        }
        default: return vb::Variant(s);
        }
    }

    // Reads a whole table into one array, with the column names in row 0 and the records below
    // them.
    vb::VArray doReadTable(const QString &table) override
    {
        MdbTableDef *def = mdb_read_table(entry(table));
        if (!def)
            raise(err::NotADatabase, QStringLiteral("The table '%1' cannot be read.").arg(table));
        mdb_read_columns(def);
        mdb_rewind_table(def);
        const int n = int(def->num_cols);
        // libmdb keeps the addresses bound below and writes to them at every fetch, so these
        // vectors must not be resized before the last row is read. The arrays start out sharing
        // one block of memory; the non-const data() call at binding gives each its own.
        std::vector<QByteArray> buffers(n, QByteArray(MDB_BIND_SIZE, '\0'));
        std::vector<int> lengths(n, 0);
        std::vector<int> types(n);
        vb::VArray header = vb::VArray::make2D(1, n);
        for (int i = 0; i < n; ++i) {
            auto *c = static_cast<MdbColumn *>(g_ptr_array_index(def->columns, i));
            types[i] = c->col_type;
            header(0, i) = vb::Variant(QString::fromUtf8(c->name));
            // libmdb numbers columns from 1, the vectors here from 0.
            mdb_bind_column(def, i + 1, buffers[i].data(), &lengths[i]);
        }
        std::vector<std::vector<vb::Variant>> rows;
        while (mdb_fetch_row(def)) {
            std::vector<vb::Variant> row;
            for (int i = 0; i < n; ++i) {
                if (types[i] == MDB_DATETIME) {
                    // The stored double, not libmdb's text of it.
                    auto *c = static_cast<MdbColumn *>(g_ptr_array_index(def->columns, i));
                    // The position and length were set by the last fetch and point into the
                    // handle's page buffer, so the value must be taken before the next fetch. All
                    // 8 bytes have to lie inside it: in a buffer of 4096 bytes the last start
                    // allowed is 4088. Anything else gives Null.
                    const bool inPage = lengths[i] > 0 && c->cur_value_len == 8 && c->cur_value_start >= 0
                                        && c->cur_value_start + 8 <= int(sizeof m_mdb->pg_buf);
                    row.push_back(inPage ? accessDateValue(QByteArrayView(
                                      reinterpret_cast<const char *>(m_mdb->pg_buf) + c->cur_value_start, 8))
                                         : vb::Variant::null());
                    continue;
                }
                // Length 0 means Null, except for a Boolean, where convert() makes False of the
                // empty text. The cap keeps the read inside the bound buffer when the length
                // reported is larger.
                row.push_back(lengths[i] > 0 || types[i] == MDB_BOOL
                                  ? convert(buffers[i].constData(), std::min(lengths[i], MDB_BIND_SIZE), types[i])
                                  : vb::Variant::null());
            }
            rows.push_back(std::move(row));
            // The product is taken in 64 bits so that it cannot overflow. The test follows the
            // push, so the row that crosses the limit is still in the result.
            if (qint64(rows.size()) * n > detail::kMaxCells)
                break;
        }
        mdb_free_tabledef(def);
        // Record r lands in row r + 1. A table without records gives an array of one row, the
        // names.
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
    // Being noreturn, it lets doAppendRows() do without a return value.
    [[noreturn]] void refuse() { refuseAccessWrite(location()); }
    MdbHandle *m_mdb;
};

} // namespace

vb::Variant accessDateValue(QByteArrayView stored)
{
    // Checked first, because the read below takes 8 bytes whatever the view holds.
    if (stored.size() != 8)
        return vb::Variant::null();
    const double serial = qFromLittleEndian<double>(stored.data());
    // The range runs from 0100-01-01 (-657434) up to, but not including, 10000-01-01 (2958466), so
    // 2958465.75, six in the evening of 9999-12-31, still passes. NaN needs the isfinite() test,
    // since it compares false with both limits.
    if (!std::isfinite(serial) || serial < -657434.0 || serial >= 2958466.0)
        raise(err::ConversionError, QStringLiteral("A date field holds %1, which is not a date between the years 100 "
                                                   "and 9999.")
                                        .arg(serial));
    return vb::Variant::date(serial);
}

bool isAccessHeader(QByteArrayView h)
{
    // The name fills bytes 4 to 18, hence 19 bytes at least; sliced() must not be asked for more
    // than there is.
    return h.size() >= 19 && (h.sliced(4, 15) == "Standard Jet DB" || h.sliced(4, 15) == "Standard ACE DB");
}

void refuseAccessWrite(const QString &path)
{
    raise(err::ReadOnly, QStringLiteral("'%1' is a Microsoft Access database, which can be read but not written.")
                             .arg(detail::nativePath(path)));
}

std::unique_ptr<ExchangeDatabase> openAccessDatabase(const QString &path)
{
    MdbHandle *mdb = mdb_open(QFile::encodeName(path).constData(), MDB_NOFLAGS);
    if (!mdb)
        raise(err::NotADatabase,
              QStringLiteral("'%1' cannot be read as a Microsoft Access database.").arg(detail::nativePath(path)));
    // parseIsoDate() and the Boolean case of convert() expect these two formats, so they must
    // change together.
    mdb_set_date_fmt(mdb, "%Y-%m-%d %H:%M:%S");
    mdb_set_boolean_fmt_numbers(mdb);
    // Reading the catalogue here makes a file with an unreadable table list fail on opening. No
    // object owns the handle yet, so it is closed by hand before the error is raised.
    if (!mdb_read_catalog(mdb, MDB_ANY)) {
        mdb_close(mdb);
        raise(err::NotADatabase, QStringLiteral("The tables of '%1' cannot be read.").arg(detail::nativePath(path)));
    }
    return std::make_unique<MdbDatabase>(path, mdb);
}

} // namespace vorn::formats
