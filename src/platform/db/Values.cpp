// Values: the conversions between Variant cells and SQLite values.
#include "platform/db/Values.h"
#include "platform/db/EngineError.h"
#include <QDateTime>
#include <cmath>
#include <cstring>
#include <limits>
#include <sqlite3.h>

namespace vorn::db::detail {

namespace {

// The UTF-8 of s at out (3 * s.size() bytes free); the length written. Texts are nearly always ASCII.
size_t utf8Into(QStringView s, char *out)
{
    // ASCII units are copied one byte each until the first other unit stops the loop. Everything
    // before that point is ASCII, so the split cannot fall inside a surrogate pair. No terminator
    // is written; a caller that needs one adds it.
    const char16_t *p = s.utf16();
    const qsizetype n = s.size();
    qsizetype i = 0;
    for (; i < n && p[i] < 0x80; ++i)
        out[i] = char(p[i]);
    if (i == n)
        return size_t(n);
    // The tail from the first non-ASCII unit goes through Qt. For "Aé", i is 1, the tail takes two
    // bytes and the result is 3.
    const QByteArray rest = s.mid(i).toUtf8();
    std::memcpy(out + i, rest.constData(), size_t(rest.size()));
    return size_t(i + rest.size());
}

void checkBind(int rc)
{
    if (rc == SQLITE_NOMEM)
        throw vb::VbError(vb::err::OutOfMemory, vb::errorText(vb::err::OutOfMemory));
}

// The kinds other than text; false for a String cell.
bool bindNonText(sqlite3_stmt *stmt, int index, const vb::Variant &v)
{
    int rc = SQLITE_OK;
    switch (v.type()) {
    case vb::VarType::Empty:
    case vb::VarType::Null: rc = sqlite3_bind_null(stmt, index); break;
    // True goes in as -1, the same number sqlLiteral writes, so bound and literal values compare
    // equal in SQL.
    case vb::VarType::Boolean: rc = sqlite3_bind_int(stmt, index, v.toBool() ? -1 : 0); break;
    case vb::VarType::Integer:
    case vb::VarType::Long: rc = sqlite3_bind_int(stmt, index, v.toLong()); break;
    case vb::VarType::Single: rc = sqlite3_bind_double(stmt, index, double(v.toSingle())); break;
    case vb::VarType::Double: rc = sqlite3_bind_double(stmt, index, v.toDouble()); break;
    // The scaled integer counts ten-thousandths: 125000 is bound as 12.5, and readValue multiplies
    // by 10000 again.
    case vb::VarType::Currency: rc = sqlite3_bind_double(stmt, index, double(v.toCurrencyScaled()) / 10000.0); break;
    case vb::VarType::Date: rc = sqlite3_bind_double(stmt, index, v.toDateSerial()); break;
    // Nothing has been bound at this point; false tells the caller to bind the text itself.
    case vb::VarType::String: return false;
    default: throw engineError(err::ConversionError);
    }
    checkBind(rc);
    return true;
}

} // namespace

// Texts are bound as UTF-8, the file's own encoding: SQLite keeps them as given instead of converting.
void bindValue(sqlite3_stmt *stmt, int index, const vb::Variant &v)
{
    if (bindNonText(stmt, index, v))
        return;
    const QString s = v.toString();
    char small[192];
    // Three bytes per unit is the worst case utf8Into asks for, so texts of up to 64 units (64 * 3
    // = 192) avoid a heap allocation.
    if (size_t(s.size()) * 3 <= sizeof small) {
        const size_t n = utf8Into(s, small);
        // The stack buffer ends with this block, hence SQLITE_TRANSIENT, which makes SQLite take
        // its own copy. The length is explicit because the buffer has no terminator.
        checkBind(sqlite3_bind_text(stmt, index, small, int(n), SQLITE_TRANSIENT));
    } else {
        const QByteArray u = s.toUtf8();
        checkBind(sqlite3_bind_text(stmt, index, u.constData(), int(u.size()), SQLITE_TRANSIENT));
    }
}

size_t utf8Capacity(const vb::Variant &v)
{
    // This is a bound, not the length used: "abc" reserves 10 bytes and takes 4 with its
    // terminator. The 0 for other kinds matches bindValueInPlace, which writes nothing for them.
    const QString *s = v.textOrNull();
    return s ? size_t(s->size()) * 3 + 1 : 0;
}

char *bindValueInPlace(sqlite3_stmt *stmt, int index, const vb::Variant &v, char *text)
{
    if (bindNonText(stmt, index, v))
        return text;
    // bindNonText returns false only for a String cell, so the text is there to dereference.
    const size_t n = utf8Into(*v.textOrNull(), text);
    // An empty text still gets its terminator and is bound as an empty string, not as NULL.
    text[n] = '\0';
    // A text bound as terminated (length -1) is marked so inside SQLite, which then never makes a terminated copy
    // of it (its CHECK constraints, collations and record building read it in place). A text holding a NUL keeps
    // its length, or it would be cut there.
    const bool inner = n && std::memchr(text, 0, n) != nullptr;
    checkBind(sqlite3_bind_text(stmt, index, text, inner ? int(n) : -1, SQLITE_STATIC));
    // The next text starts after the terminator: "abc" written at offset 0 gives offset 4.
    return text + n + 1;
}

ColumnType columnTypeFromDeclared(const char *decl)
{
    // A BLOB column has no affinity: its values are read as what they are, like an expression's.
    if (!decl || QLatin1StringView(decl).trimmed().compare(QLatin1StringView("BLOB"), Qt::CaseInsensitive) == 0)
        return {};
    return {fieldTypeFromDeclared(QString::fromUtf8(decl)), true};
}

namespace {

QString columnText(sqlite3_stmt *stmt, int col)
{
    // The text is fetched before its size, because the first call may convert the value to UTF-16
    // and the byte count must be that of the converted form.
    const void *p = sqlite3_column_text16(stmt, col);
    const int bytes = sqlite3_column_bytes16(stmt, col);
    return p ? QString::fromUtf16(static_cast<const char16_t *>(p), bytes / 2) : QString();
}

vb::Variant natural(sqlite3_stmt *stmt, int col)
{
    switch (sqlite3_column_type(stmt, col)) {
    case SQLITE_INTEGER: {
        // Integers within 32 bits become int cells; larger ones become doubles, so 3000000000
        // keeps its value, though beyond 2^53 the last digits can be lost.
        const sqlite3_int64 i = sqlite3_column_int64(stmt, col);
        if (i >= std::numeric_limits<int32_t>::min() && i <= std::numeric_limits<int32_t>::max())
            return vb::Variant(int(i));
        return vb::Variant(double(i));
    }
    case SQLITE_FLOAT: return vb::Variant(sqlite3_column_double(stmt, col));
    case SQLITE_NULL: return vb::Variant::null();
    // readValue has already dealt with NULL and binary data, so what arrives here is text.
    default: return vb::Variant(columnText(stmt, col));
    }
}

// Whole-number reading with the engine's rounding (half to even, the default floating-point mode).
// t: the column's storage class, read once by the caller.
bool wholeNumber(sqlite3_stmt *stmt, int col, int t, int64_t lo, int64_t hi, int64_t *out)
{
    if (t == SQLITE_INTEGER) {
        *out = sqlite3_column_int64(stmt, col);
    } else if (t == SQLITE_FLOAT) {
        // Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. For a Byte, 255.4 fits as
        // 255 while 255.5 rounds to 256 and is refused.
        const double d = std::nearbyint(sqlite3_column_double(stmt, col));
        // The range is tested before the cast, since casting an out-of-range double to an integer
        // is undefined. Written as a negation, the test also refuses NaN.
        if (!(d >= double(lo) && d <= double(hi)))
            return false;
        *out = int64_t(d);
    } else {
        // Text is not parsed even when it looks like a number; readValue then returns it as text.
        return false;
    }
    return *out >= lo && *out <= hi;
}

bool isNumeric(int storage)
{
    return storage == SQLITE_INTEGER || storage == SQLITE_FLOAT;
}

} // namespace

vb::Variant readValue(sqlite3_stmt *stmt, int col, const ColumnType &ct)
{
    const int storage = sqlite3_column_type(stmt, col);
    if (storage == SQLITE_NULL)
        return vb::Variant::null();
    // Binary data (only files from elsewhere hold it) has no cell value; as text it would be garbage.
    if (storage == SQLITE_BLOB)
        throw engineError(
            err::ConversionError, {},
            QStringLiteral("binary data in column '%1'").arg(QString::fromUtf8(sqlite3_column_name(stmt, col))));
    if (!ct.declared)
        return natural(stmt, col);
    int64_t i = 0;
    switch (ct.type) {
    case FieldType::Boolean:
        // Any nonzero number is True, so -1, 1 and 0.5 all read alike.
        if (isNumeric(storage))
            return vb::Variant(sqlite3_column_double(stmt, col) != 0.0);
        break;
    case FieldType::Byte:
        if (wholeNumber(stmt, col, storage, 0, 255, &i))
            return vb::Variant(int16_t(i));
        break;
    case FieldType::Integer:
        if (wholeNumber(stmt, col, storage, -32768, 32767, &i))
            return vb::Variant(int16_t(i));
        break;
    case FieldType::Long:
        if (wholeNumber(stmt, col, storage, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(),
                        &i))
            return vb::Variant(int(i));
        break;
    case FieldType::Currency:
        // Stored integers are scaled without passing through a double; after this branch,
        // isNumeric can only mean a float.
        if (storage == SQLITE_INTEGER)
            return vb::Variant::currency(int64_t(sqlite3_column_int64(stmt, col)) * 10000);
        // Rounding matters here: the product can land just under a whole number, and truncating
        // would lose one ten-thousandth.
        if (isNumeric(storage))
            return vb::Variant::currency(std::llround(sqlite3_column_double(stmt, col) * 10000.0));
        break;
    case FieldType::Single:
        if (isNumeric(storage))
            return vb::Variant(float(sqlite3_column_double(stmt, col)));
        break;
    case FieldType::Double:
        if (isNumeric(storage))
            return vb::Variant(sqlite3_column_double(stmt, col));
        break;
    case FieldType::Date:
        if (isNumeric(storage))
            return vb::Variant::date(sqlite3_column_double(stmt, col));
        if (storage == SQLITE_TEXT) {
            // dates written as ISO text by other programs
            const QString s = columnText(stmt, col).trimmed();
            QDateTime dt = QDateTime::fromString(s, Qt::ISODateWithMs);
            if (!dt.isValid())
                dt = QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            if (dt.isValid())
                return vb::Variant::date(dt);
        }
        break;
    case FieldType::Text:
    case FieldType::Memo: return vb::Variant(columnText(stmt, col));
    }
    // Every case that breaks ends here: a Byte column holding 300 yields the int 300, and a Date
    // column with unparsable text yields that text.
    return natural(stmt, col);
}

vb::Variant coerceToField(const vb::Variant &v, FieldType type)
{
    if (v.isEmpty() || v.isNull())
        return type == FieldType::Boolean ? vb::Variant(false) : vb::Variant::null();
    if (v.isArray() || v.isError())
        throw engineError(err::ConversionError);
    try {
        switch (type) {
        case FieldType::Boolean: return vb::Variant(v.toBool());
        case FieldType::Byte: {
            // The int16_t is wider than a Byte, so values such as -1 and 300 get this far and are
            // refused by the check below.
            const int16_t i = v.toInt();
            if (i < 0 || i > 255)
                throw engineError(err::NumericOverflow);
            return vb::Variant(i);
        }
        case FieldType::Integer: return vb::Variant(v.toInt());
        case FieldType::Long: return vb::Variant(int(v.toLong()));
        case FieldType::Currency: return vb::Variant::currency(v.toCurrencyScaled());
        case FieldType::Single: return vb::Variant(v.toSingle());
        case FieldType::Double: return vb::Variant(v.toDouble());
        case FieldType::Date: return vb::Variant::date(v.toDateSerial());
        case FieldType::Text:
        case FieldType::Memo: return vb::Variant(v.toString());
        }
    } catch (const vb::VbError &e) {
        // Conversion failures of the Variant are translated to the engine's own errors. Others,
        // including the overflow thrown above for a Byte, pass on unchanged.
        if (e.number() == vb::err::TypeMismatch)
            throw engineError(err::ConversionError);
        if (e.number() == vb::err::Overflow)
            throw engineError(err::NumericOverflow);
        throw;
    }
    return v;
}

QString sqlLiteral(const vb::Variant &v)
{
    switch (v.type()) {
    case vb::VarType::Empty:
    case vb::VarType::Null: return QStringLiteral("NULL");
    case vb::VarType::Boolean: return v.toBool() ? QStringLiteral("-1") : QStringLiteral("0");
    case vb::VarType::Integer:
    case vb::VarType::Long: return QString::number(v.toLong());
    // Seventeen significant digits bring a double back exactly. A Single is widened first, so 0.1
    // held as a Single is written 0.10000000149011612.
    case vb::VarType::Single: return QString::number(double(v.toSingle()), 'g', 17);
    case vb::VarType::Double: return QString::number(v.toDouble(), 'g', 17);
    case vb::VarType::Currency: return QString::number(double(v.toCurrencyScaled()) / 10000.0, 'g', 17);
    case vb::VarType::Date: return QString::number(v.toDateSerial(), 'g', 17);
    case vb::VarType::String: {
        QString s = v.toString();
        // A quote inside the text is doubled so that it does not end the literal: O'Neil becomes
        // 'O''Neil'.
        s.replace(u'\'', QStringLiteral("''"));
        return u'\'' + s + u'\'';
    }
    default: throw engineError(err::ConversionError);
    }
}

} // namespace vorn::db::detail
