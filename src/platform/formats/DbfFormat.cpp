// shapelib over in-memory files: a file table of this thread maps the names handed to shapelib to byte buffers.
#include "platform/formats/DbfFormat.h"
#include "platform/db/BooleanValue.h"
#include "platform/formats/CodePageAsk.h"
#include "platform/formats/DriverSupport.h"
#include "platform/value/Runtime.h"
#include <QDate>
#include <QStringList>
#include <algorithm>
#include <QLocale>
#include <QSet>
#include <QtEndian>
#include <cmath>
#include <cstring>
#include <map>
#include <shapefil.h>

namespace vorn::formats {

namespace {

// Turns the bytes of a dBase table into typed rows, and creates or extends such tables, all in
// memory. Each entry point puts a MemFile into a MemScope under kMemName and opens it with
// shapelib, whose hooks find the buffer through the thread's current scope. Existing bytes pass
// checkHeader before shapelib sees them, and later steps index by what it found. Reading then
// settles the code page and decodes field by field; writing checks each value before handing it
// over. Scope, buffer and hooks must outlive the handle, and the handle must be closed before the
// finished bytes are taken.
struct MemFile {
    QByteArray data;
    qint64 pos = 0;
};

// shapelib's hooks carry no user pointer, so the buffers are found by name; one scope at a time per thread.
struct MemScope {
    // One per thread, so two threads can both use the same file name without meeting.
    static thread_local MemScope *current;
    // The buffers are not owned: they are locals of the function that made the scope.
    std::map<std::string, MemFile *> files;
    QString messages;
    MemScope *outer;
    MemScope() : outer(current) { current = this; }
    ~MemScope() { current = outer; }
};
thread_local MemScope *MemScope::current = nullptr;

SAFile memOpen(const char *name, const char *access)
{
    MemScope *s = MemScope::current;
    if (!s)
        return nullptr;
    // A name not in the map fails to open like a missing file. shapelib also looks for a .cpg
    // beside the table and gets this answer.
    auto it = s->files.find(name);
    if (it == s->files.end())
        return nullptr;
    MemFile *f = it->second;
    if (std::strchr(access, 'w'))
        f->data.clear();
    // The position belongs to the buffer, not to the open handle, so every open starts again at
    // the beginning.
    f->pos = 0;
    return reinterpret_cast<SAFile>(f);
}

SAOffset memRead(void *p, SAOffset size, SAOffset n, SAFile file)
{
    auto *f = reinterpret_cast<MemFile *>(file);
    if (size == 0)
        return 0;
    // memSeek may leave the position past the end; that counts as nothing left, not as a negative
    // amount.
    const qint64 avail = std::max<qint64>(0, f->data.size() - f->pos);
    // Whole items only, as fread counts them: with 10 bytes left, a request for five items of 4
    // bytes gives 2 items and moves the position by 8.
    const qint64 items = std::min<qint64>(qint64(n), avail / qint64(size));
    std::memcpy(p, f->data.constData() + f->pos, size_t(items * qint64(size)));
    f->pos += items * qint64(size);
    return SAOffset(items);
}

SAOffset memWrite(void *p, SAOffset size, SAOffset n, SAFile file)
{
    auto *f = reinterpret_cast<MemFile *>(file);
    const qint64 bytes = qint64(size) * qint64(n);
    // A short count tells shapelib that the write failed, and the buffer stays as it was.
    if (f->pos + bytes > detail::kMaxFileBytes)
        return 0;
    // Also fills the gap after a seek past the end: writing 10 bytes at 120 into a buffer of 100
    // makes 130, with zeros from 100 to 119.
    if (f->pos + bytes > f->data.size())
        f->data.resize(f->pos + bytes, '\0');
    std::memcpy(f->data.data() + f->pos, p, size_t(bytes));
    f->pos += bytes;
    return n;
}

SAOffset memSeek(SAFile file, SAOffset offset, int whence)
{
    auto *f = reinterpret_cast<MemFile *>(file);
    qint64 base = whence == SEEK_CUR ? f->pos : whence == SEEK_END ? f->data.size() : 0;
    const qint64 to = base + qint64(offset);
    // A refused seek leaves the position where it was.
    if (to < 0 || to > detail::kMaxFileBytes)
        return SAOffset(-1);
    f->pos = to;
    return 0;
}

SAOffset memTell(SAFile file)
{
    return SAOffset(reinterpret_cast<MemFile *>(file)->pos);
}
int memFlush(SAFile)
{
    return 0;
}
// The buffer stays with its owner, which is how the bytes can still be returned after the handle
// is closed.
int memClose(SAFile)
{
    return 0;
}
int memRemove(const char *)
{
    return 0;
}
void memError(const char *message)
{
    // Messages are gathered, not raised, so shapelib can return its failure code and the caller
    // can raise with this text.
    if (MemScope::current)
        MemScope::current->messages += QString::fromLocal8Bit(message) + QLatin1Char(' ');
}
double memAtof(const char *s)
{
    // The C locale keeps the point as decimal sign whatever the user's settings are.
    return QLocale::c().toDouble(QString::fromUtf8(QByteArray(s).trimmed()));
}

SAHooks memHooks()
{
    SAHooks h;
    // Hooks not set below are null instead of holding stray values.
    std::memset(&h, 0, sizeof h);
    h.FOpen = memOpen;
    h.FRead = memRead;
    h.FWrite = memWrite;
    h.FSeek = memSeek;
    h.FTell = memTell;
    h.FFlush = memFlush;
    h.FClose = memClose;
    h.Remove = memRemove;
    h.Error = memError;
    h.Atof = memAtof;
    return h;
}

// shapelib builds the name it opens from the base name and ".dbf", so the key in the map must
// carry that ending in lower case.
constexpr const char *kMemName = "table.dbf";

// Closes the table on every way out, exceptions included. Declare it after the MemScope, the
// MemFile and the hooks: it is then destroyed first, while closing can still write through them.
struct DbfHandle {
    DBFHandle h = nullptr;
    ~DbfHandle()
    {
        if (h)
            DBFClose(h);
    }
    void close()
    {
        if (h)
            DBFClose(h);
        // Keeps the destructor from closing the same handle again.
        h = nullptr;
    }
};

const QString kKind = QStringLiteral("dBase table");

// What checkHeader has proved about a table. fields and rawNames run in parallel; the names stay
// raw bytes because the code page is not known yet, and DbfField::name is empty until a caller
// decodes it. recordLength includes the one-byte deletion mark before the fields.
struct HeaderInfo {
    std::vector<DbfField> fields;
    std::vector<QByteArray> rawNames;
    int records = 0;
    int headerLength = 0;
    int recordLength = 0;
    uint8_t languageId = 0;
};

// Everything shapelib would otherwise trust: version, lengths, descriptors, and that the records are all there.
HeaderInfo checkHeader(QByteArrayView b, const QString &path)
{
    const auto *p = reinterpret_cast<const uchar *>(b.data());
    // The fixed part of the header is 32 bytes; the reads at offsets 0 to 29 below rely on this
    // check.
    if (b.size() < 32)
        detail::raiseWrongKind(path, QStringLiteral("a dBase table"), b);
    static const QSet<int> versions = {0x03, 0x04, 0x05, 0x30, 0x31, 0x32, 0x43,
                                       0x63, 0x83, 0x8B, 0x8E, 0xCB, 0xF5, 0xFB};
    if (!versions.contains(p[0]))
        detail::raiseWrongKind(path, QStringLiteral("a dBase table"), b);
    HeaderInfo h;
    const uint32_t records = qFromLittleEndian<uint32_t>(p + 4);
    h.headerLength = qFromLittleEndian<uint16_t>(p + 8);
    h.recordLength = qFromLittleEndian<uint16_t>(p + 10);
    h.languageId = p[29];
    // 33 is the fixed part and the byte that ends the field list. The upper bound keeps the
    // descriptor loop inside the buffer.
    if (h.headerLength < 33 || h.headerLength > b.size())
        detail::raiseDamaged(path, kKind, QStringLiteral("its header length is not valid (truncated?)"));
    // Starts at 1 for the deletion mark: fields of 10 and 5 bytes must give a record length of 16.
    int sum = 1;
    // Descriptors take 32 bytes each and end at 0x0D, or where a whole one no longer fits.
    for (int off = 32; off + 32 <= h.headerLength && p[off] != 0x0D; off += 32) {
        DbfField f;
        QByteArrayView nm(reinterpret_cast<const char *>(p + off), 11);
        // The name fills up to 11 bytes; whatever follows its first NUL is not part of it.
        const qsizetype nul = nm.indexOf('\0');
        if (nul >= 0)
            nm = nm.first(nul);
        h.rawNames.push_back(nm.toByteArray());
        f.type = char(p[off + 11]);
        f.width = p[off + 16];
        f.decimals = p[off + 17];
        if (f.type == 'C')
            f.width += 256 * p[off + 17], f.decimals = 0; // FoxPro keeps long text widths in the decimals byte
        if (f.width == 0)
            detail::raiseDamaged(path, kKind, QStringLiteral("a field has no width"));
        sum += f.width;
        h.fields.push_back(f);
        if (int(h.fields.size()) > DbfLimits::maxFields)
            detail::raiseDamaged(path, kKind, QStringLiteral("it has too many fields"));
    }
    if (h.fields.empty())
        detail::raiseDamaged(path, kKind, QStringLiteral("it has no fields"));
    // From here on the record length is at least 2, so it can be divided by below.
    if (sum != h.recordLength)
        detail::raiseDamaged(path, kKind, QStringLiteral("the record length does not match its fields"));
    // Counted in 64 bits, since the record count is any 32-bit number the file cares to hold.
    if (qint64(records) * h.recordLength > b.size() - h.headerLength)
        detail::raiseDamaged(path, kKind, QStringLiteral("it holds fewer records than its header says (truncated)"));
    // A header that counts fewer records than follow it would drop the rest without a word: the file is refused.
    qint64 end = h.headerLength + qint64(records) * h.recordLength;
    // The end mark after the last record is optional, and is no record.
    if (end < b.size() && p[end] == 0x1A)
        ++end;
    // Whole records only: with a length of 16, 40 bytes left over make 2.
    const qint64 extra = (b.size() - end) / h.recordLength;
    // Left-over bytes count as records only where they start with a deletion mark, blank or
    // asterisk; other trailing bytes are let pass.
    if (extra > 0 && (p[end] == ' ' || p[end] == '*'))
        detail::raiseDamaged(path, kKind,
                             QStringLiteral("its header counts %1 records but it holds %2 (records %3 to %2 would be "
                                            "left out)")
                                 .arg(records)
                                 .arg(qint64(records) + extra)
                                 .arg(qint64(records) + 1));
    if (qint64(records) * qint64(h.fields.size()) > detail::kMaxCells)
        detail::raiseDamaged(path, kKind, QStringLiteral("it is too large"));
    h.records = int(records);
    return h;
}

[[noreturn]] void badValue(const QString &path, const QString &field, int record, const QByteArray &raw,
                           const char *what)
{
    // record counts from 0 and includes deleted records; the message counts from 1. Latin-1 gives
    // every raw byte some character to show.
    raise(err::ConversionError, QStringLiteral("In '%1', field '%2' of record %3 holds '%4', which is not %5.")
                                    .arg(detail::nativePath(path), field)
                                    .arg(record + 1)
                                    .arg(QString::fromLatin1(raw.trimmed()), QLatin1String(what)));
}

bool parseStrictNumber(const QByteArray &t, double &out)
{
    bool ok = false;
    out = QLocale::c().toDouble(QString::fromUtf8(t), &ok);
    return ok && std::isfinite(out);
}

vb::Variant decodeField(const DbfField &f, QByteArrayView raw, TextEncoding enc, const QString &path, int record)
{
    // The trimmed copy serves the text forms only. Binary types use raw, since trimming would eat
    // real bytes: the integer 32 is stored as 20 00 00 00, and 20 is a blank.
    const QByteArray t = raw.toByteArray().trimmed();
    switch (f.type) {
    case 'C': {
        QByteArrayView v = raw;
        // Only the padding at the end goes; leading blanks are content. A text of nothing but
        // padding becomes Null, so an empty string cannot be told from a missing one.
        while (!v.isEmpty() && (v.back() == ' ' || v.back() == '\0'))
            v.chop(1);
        if (v.isEmpty())
            return vb::Variant::null();
        return vb::Variant(decodeText(v, enc));
    }
    case 'N':
    case 'F': {
        // A field full of asterisks holds no number that could be read, so it counts as empty like
        // a blank one.
        if (t.isEmpty() || t.count('*') == t.size())
            return vb::Variant::null();
        double d;
        if (!parseStrictNumber(t, d))
            badValue(path, f.name, record, t, "a number");
        if (f.decimals == 0 && d == std::floor(d) && !t.contains('.')) {
            // A narrow field holds Integers, a wider one Longs, as far as the value fits ("9e4" fits four places).
            if (f.width <= 4)
                if (const auto i = detail::wholeNumber<int16_t>(d))
                    return vb::Variant(*i);
            // A whole number beyond 32 bits, such as "3000000000" in ten places, goes on to the
            // Double below.
            if (const auto l = detail::wholeNumber<int32_t>(d))
                return vb::Variant(int(*l));
        }
        return vb::Variant(d);
    }
    case 'D': {
        if (t.isEmpty() || t == "00000000")
            return vb::Variant::null();
        const QDate d = QDate::fromString(QString::fromLatin1(t), QStringLiteral("yyyyMMdd"));
        // The length and the calendar must both agree: "20230230" has eight digits but names no
        // day.
        if (t.size() != 8 || !d.isValid())
            badValue(path, f.name, record, t, "a date");
        return vb::Variant::date(vb::dateTimeToSerial(QDateTime(d, QTime(0, 0))));
    }
    case 'L': {
        if (t.isEmpty() || t == "?")
            return vb::Variant::null();
        const char c = t[0];
        if (t.size() == 1 && (c == 'T' || c == 't' || c == 'Y' || c == 'y'))
            return vb::Variant(true);
        if (t.size() == 1 && (c == 'F' || c == 'f' || c == 'N' || c == 'n'))
            return vb::Variant(false);
        badValue(path, f.name, record, t, "a logical value");
    }
    case 'I':
        // The width comes from the file, so it is checked before a fixed number of bytes is read;
        // the other binary types do the same.
        if (raw.size() != 4)
            badValue(path, f.name, record, t, "a 4-byte integer");
        return vb::Variant(int(qFromLittleEndian<int32_t>(raw.data())));
    case 'B':
    case 'O': {
        if (raw.size() != 8)
            badValue(path, f.name, record, t, "an 8-byte number");
        double d;
        std::memcpy(&d, raw.data(), 8);
        return vb::Variant(qFromLittleEndian(d));
    }
    case 'Y':
        if (raw.size() != 8)
            badValue(path, f.name, record, t, "an 8-byte currency");
        return vb::Variant::currency(qFromLittleEndian<int64_t>(raw.data()));
    case 'T': {
        if (raw.size() != 8)
            badValue(path, f.name, record, t, "an 8-byte date and time");
        const int32_t julian = qFromLittleEndian<int32_t>(raw.data());
        const int32_t ms = qFromLittleEndian<int32_t>(raw.data() + 4);
        // Day 0 is the empty date, whatever the time part holds.
        if (julian == 0)
            return vb::Variant::null();
        // Julian day 2415019 is 1899-12-30, serial 0. A date cell runs from the year 100 to 9999; anything else
        // (or a time of day beyond one day) is damage, found before the arithmetic can overflow.
        constexpr int32_t kJulian100 = 1757585, kJulian9999 = 5373484;
        if (julian < kJulian100 || julian > kJulian9999 || ms < 0 || ms >= 86400000)
            badValue(path, f.name, record, QByteArray::number(julian) + ' ' + QByteArray::number(ms),
                     "a date and time between the years 100 and 9999");
        // Day 2451545 with 43200000 ms gives 36526 + 0.5, noon on 2000-01-01.
        return vb::Variant::date(double(julian - 2415019) + ms / 86400000.0);
    }
    default: break;
    }
    // Raised when a value is decoded, not when the header is read: a table with such a field still
    // opens if it has no live records.
    raise(err::ExternalFormat, QStringLiteral("In '%1', field '%2' is of type '%3', which cannot be read (memo and "
                                              "picture fields are not supported).")
                                   .arg(detail::nativePath(path), f.name, QChar::fromLatin1(f.type)));
}

} // namespace

namespace {

// A table that names no code page and holds bytes that are not UTF-8: they would read as letters nobody typed.
// A table that names no code page: UTF-8 where its names and texts are, else the person says which, shown the
// first text outside ASCII.
TextEncoding unnamedCodePage(QByteArrayView bytes, const HeaderInfo &info, const QString &path)
{
    QByteArray sample;
    bool utf8 = true;
    // ASCII reads the same in every candidate, so it decides nothing. One text that is not valid
    // UTF-8 settles the matter against UTF-8 for the whole table.
    auto see = [&](QByteArrayView text) {
        if (isAscii(text))
            return;
        utf8 = utf8 && isValidUtf8(text);
        if (sample.isEmpty())
            sample = text.trimmed().toByteArray();
    };
    for (const QByteArray &name : info.rawNames)
        see(name);
    // Text fields only: other fields hold numbers, dates and binary values in their own forms.
    for (int r = 0; r < info.records; ++r) {
        // The 1 steps over the deletion mark: with a header of 97 bytes and records of 16, the
        // fields of record 2 start at 97 + 32 + 1 = 130. checkHeader has made sure that all these
        // slices lie inside the bytes. Deleted records are looked at too.
        qsizetype at = info.headerLength + qsizetype(r) * info.recordLength + 1;
        for (size_t f = 0; f < info.fields.size(); at += info.fields[f].width, ++f)
            if (info.fields[f].type == 'C')
                see(bytes.sliced(at, info.fields[f].width));
    }
    // A table in plain ASCII comes out as UTF-8, and nobody is asked.
    return utf8 ? TextEncoding::Utf8 : askCodePage(sample, path);
}

} // namespace

DbfTable readDbf(QByteArrayView bytes, const QString &path, std::optional<TextEncoding> encoding)
{
    const HeaderInfo info = checkHeader(bytes, path);
    MemScope scope;
    MemFile file;
    file.data = bytes.toByteArray();
    scope.files[kMemName] = &file;
    SAHooks hooks = memHooks();
    DbfHandle h;
    h.h = DBFOpenLL(kMemName, "rb", &hooks);
    if (!h.h)
        detail::raiseDamaged(path, kKind,
                             scope.messages.trimmed().isEmpty() ? QStringLiteral("it cannot be opened")
                                                                : scope.messages.trimmed());
    // The loops below index shapelib's arrays by the counts in info, so both readings of the
    // header must agree.
    if (DBFGetFieldCount(h.h) != int(info.fields.size()) || h.h->nRecordLength != info.recordLength
        || DBFGetRecordCount(h.h) != info.records)
        detail::raiseDamaged(path, kKind, QStringLiteral("its header does not hold together"));

    TextEncoding enc = TextEncoding::Utf8;
    // The caller's encoding comes first, then the header's language byte; the texts themselves are
    // examined only when neither names one.
    if (encoding)
        enc = *encoding;
    else if (const std::optional<TextEncoding> named = dbfLanguageEncoding(info.languageId))
        enc = *named;
    else
        enc = unnamedCodePage(bytes, info, path);

    DbfTable table;
    // Counts deleted records as well, so it can exceed the number of rows.
    table.records = info.records;
    table.encoding = enc;
    for (size_t i = 0; i < info.fields.size(); ++i) {
        DbfField f = info.fields[i];
        f.name = decodeText(info.rawNames[i], enc).trimmed();
        // A nameless field is called after its place: the third becomes "F3".
        if (f.name.isEmpty())
            f.name = QStringLiteral("F%1").arg(i + 1);
        if (h.h->panFieldSize[i] != f.width)
            detail::raiseDamaged(path, kKind, QStringLiteral("its header does not hold together"));
        table.fields.push_back(f);
    }
    std::vector<std::vector<vb::Variant>> rows;
    for (int r = 0; r < info.records; ++r) {
        // shapelib hands out its own record buffer, which the next read reuses, so the record is
        // decoded before moving on.
        const char *rec = DBFReadTuple(h.h, r);
        if (!rec)
            detail::raiseDamaged(path, kKind, QStringLiteral("record %1 cannot be read").arg(r + 1));
        if (rec[0] == '*')
            continue; // deleted
        std::vector<vb::Variant> row;
        for (size_t i = 0; i < table.fields.size(); ++i) {
            const QByteArrayView raw(rec + h.h->panFieldOffset[i], h.h->panFieldSize[i]);
            row.push_back(decodeField(table.fields[i], raw, enc, path, r));
        }
        rows.push_back(std::move(row));
    }
    // Without live records rows stays unallocated, and callers must ask isAllocated before taking
    // its bounds.
    if (!rows.empty()) {
        table.rows = vb::VArray::make2D(int(rows.size()), int(table.fields.size()));
        for (int r = 0; r < int(rows.size()); ++r)
            for (int c = 0; c < int(table.fields.size()); ++c)
                table.rows(r, c) = rows[r][c];
    }
    return table;
}

namespace {

DbfField toDbfField(const FieldDef &f)
{
    DbfField d;
    switch (f.type) {
    case FieldType::Integer:
        d.type = 'N';
        // Six places hold "-32768", the longest Integer; the 11 of a Long hold "-2147483648".
        d.width = 6;
        d.decimals = 0;
        break;
    case FieldType::Long:
        d.type = 'N';
        d.width = 11;
        d.decimals = 0;
        break;
    case FieldType::Single:
    case FieldType::Double:
        d.type = 'N';
        d.width = f.width > 0 ? std::min(f.width, DbfLimits::maxNumberWidth) : DbfLimits::maxNumberWidth;
        // Two places are kept for a digit and the point: a width of 5 with 9 decimals asked for
        // gets 3, as in "1.234". Negative decimals mean that none were given.
        d.decimals = f.decimals >= 0 ? std::min(f.decimals, std::max(0, d.width - 2))
                                     : (f.type == FieldType::Single ? 6 : 8);
        break;
    case FieldType::Date:
        d.type = 'D';
        d.width = 8;
        break;
    case FieldType::Logical:
        d.type = 'L';
        d.width = 1;
        break;
    case FieldType::String:
        d.type = 'C';
        d.width = f.width > 0 ? std::min(f.width, DbfLimits::maxCharWidth) : DbfLimits::maxCharWidth;
        break;
    }
    return d;
}

// dBase keeps 10 characters of a name; shortened names that meet get a number at the end.
std::vector<QByteArray> shortNames(const std::vector<FieldDef> &fields)
{
    std::vector<QByteArray> out;
    QSet<QByteArray> used;
    for (const FieldDef &f : fields) {
        const QString n = f.name.trimmed();
        if (!fitsCp1252(n))
            raise(err::InvalidName,
                  QStringLiteral("The field name '%1' holds characters a dBase table cannot store.").arg(n));
        // cp1252 uses one byte a character, so cutting by bytes never splits a letter.
        QByteArray b = encodeCp1252(n).left(DbfLimits::maxNameLength);
        // Names are compared without regard to case. Each try cuts the full name anew: after
        // "PopulationA" becomes "Population", "PopulationB" becomes "Populatio1", and a tenth
        // clash would give "Populati10".
        for (int k = 1; used.contains(b.toUpper()); ++k) {
            const QByteArray suffix = QByteArray::number(k);
            b = encodeCp1252(n).left(DbfLimits::maxNameLength - suffix.size()) + suffix;
        }
        used.insert(b.toUpper());
        out.push_back(b);
    }
    return out;
}

QByteArray numberText(double v, int width, int decimals, bool &ok)
{
    QByteArray t = QByteArray::number(decimals == 0 ? vb::Round(v, 0) : v, 'f', decimals);
    // A small negative such as -0.3 rounds to "-0" without decimals; the sign is dropped.
    if (t == "-0")
        t = "0";
    // Text that is too long is returned whole with ok false, so the caller must look at ok before
    // writing it.
    ok = t.size() <= width;
    return t.rightJustified(width, ' ');
}

// An empty cell. shapelib fills an empty number with asterisks, which other programs read as 0: blanks are the
// empty number every reader agrees on.
int writeEmpty(DBFHandle h, int rec, int field, char type)
{
    if (type == 'N' || type == 'F') {
        char blank[1] = {'\0'};
        // An empty text leaves the field as blanks, because shapelib pads what it writes to the
        // field's width.
        return DBFWriteAttributeDirectly(h, rec, field, blank);
    }
    return DBFWriteNULLAttribute(h, rec, field);
}

// True when the field's decimals keep the number as its type holds it: a Single to its own precision, any other
// number to nine significant digits (text of a field that rounds 0.3 to 0 is refused, not written).
bool keepsDigits(double d, const QByteArray &written, bool single)
{
    const double back = QLocale::c().toDouble(QString::fromLatin1(written.trimmed()));
    if (single)
        return float(back) == float(d);
    // 0.3 written without decimals reads back as 0, off by 0.3 where 3e-10 is allowed, and fails.
    // Zero passes because the comparison includes equality.
    return std::fabs(back - d) <= std::fabs(d) * 1e-9;
}

} // namespace

QByteArray createDbf(const std::vector<FieldDef> &fields, const QString &path)
{
    detail::checkFieldNames(fields, false);
    if (int(fields.size()) > DbfLimits::maxFields)
        raise(err::TooManyFields, QStringLiteral("A dBase table holds at most %1 fields.").arg(DbfLimits::maxFields));
    const std::vector<QByteArray> names = shortNames(fields);
    MemScope scope;
    MemFile file;
    scope.files[kMemName] = &file;
    SAHooks hooks = memHooks();
    DbfHandle h;
    // Sets the header's language byte to that of Windows 1252, the code page shortNames encodes
    // the names in.
    h.h = DBFCreateLL(kMemName, "LDID/3", &hooks);
    if (!h.h)
        raise(err::CannotOpenFile,
              QStringLiteral("'%1' could not be made: %2").arg(detail::nativePath(path), scope.messages));
    for (size_t i = 0; i < fields.size(); ++i) {
        const DbfField d = toDbfField(fields[i]);
        if (DBFAddNativeFieldType(h.h, names[i].constData(), d.type, d.width, d.decimals) < 0)
            raise(err::InvalidName,
                  QStringLiteral("The field '%1' cannot be added: %2").arg(fields[i].name, scope.messages));
    }
    // shapelib writes the header of a table without records only on closing, so file.data is
    // complete only after this.
    h.close();
    return file.data;
}

QByteArray appendDbf(QByteArrayView bytes, const QString &path, const vb::VArray &rows, int firstRow,
                     const std::vector<int> &map, TextEncoding &encoding, int &written, bool exactNumbers)
{
    const HeaderInfo info = checkHeader(bytes, path);
    // Checked before anything is built. A field type that cannot be written refuses the append
    // even when no column is mapped to it.
    for (const DbfField &f : info.fields)
        if (!QByteArrayView("CNFDL").contains(f.type))
            raise(err::ReadOnly, QStringLiteral("'%1' has a field of type '%2', which cannot be written.")
                                     .arg(detail::nativePath(path), QChar::fromLatin1(f.type)));
    const int lbCol = rows.lbound(2);
    const int last = rows.ubound(1);

    // A text the table's code page cannot hold: an empty table takes one that holds them all.
    std::vector<int> utf8Need(info.fields.size(), 0);
    QStringList texts;
    for (int r = firstRow; r <= last; ++r)
        for (int k = 0; k < int(map.size()); ++k) {
            const vb::Variant &v = rows(r, lbCol + k);
            if (!v.isString() || info.fields[map[k]].type != 'C')
                continue;
            const QString s = v.toString();
            texts << s;
            // The longest need of each field in UTF-8 bytes, used below if the table has to be
            // widened.
            utf8Need[map[k]] = std::max<int>(utf8Need[map[k]], int(s.toUtf8().size()));
        }
    auto holdsAll = [&](TextEncoding e) {
        return std::all_of(texts.begin(), texts.end(), [&](const QString &t) { return firstUnheld(t, e) < 0; });
    };
    const TextEncoding before = encoding;
    if (!holdsAll(encoding)) {
        // One code page covers the whole file, so changing it would alter how the stored texts
        // read. Deleted records count here as stored ones.
        if (info.records > 0)
            raise(err::ConversionError,
                  QStringLiteral("'%1' stores %2 texts, and some new texts have characters outside it.")
                      .arg(detail::nativePath(path), encodingName(encoding)));
        // The first code page that holds every text wins: Russian texts alone give Cp1251, while
        // Russian and Polish together fit none of the three and stay with UTF-8.
        encoding = TextEncoding::Utf8;
        for (TextEncoding e : {TextEncoding::Cp1252, TextEncoding::Cp1250, TextEncoding::Cp1251})
            if (holdsAll(e)) {
                encoding = e;
                break;
            }
    }

    MemScope scope;
    MemFile file;
    file.data = bytes.toByteArray();
    scope.files[kMemName] = &file;
    SAHooks hooks = memHooks();
    DbfHandle h;
    h.h = DBFOpenLL(kMemName, "rb+", &hooks);
    if (!h.h)
        detail::raiseDamaged(path, kKind, QStringLiteral("it cannot be opened for writing"));
    std::vector<DbfField> fields = info.fields;
    // Widths count bytes, and UTF-8 may need several for a letter: ten Greek letters take 20 bytes
    // and widen a field of 10 to 20. With records present the widths are left alone.
    if (encoding == TextEncoding::Utf8 && info.records == 0) {
        for (size_t i = 0; i < fields.size(); ++i)
            if (fields[i].type == 'C' && utf8Need[i] > fields[i].width) {
                // The local width must follow the table's, since the length check on each text
                // uses it. A text beyond the cap is refused there.
                fields[i].width = std::min(DbfLimits::maxCharWidth, utf8Need[i]);
                if (!DBFAlterFieldDefn(h.h, int(i), info.rawNames[i].constData(), 'C', fields[i].width, 0))
                    raise(
                        err::CannotOpenFile,
                        QStringLiteral("The field '%1' cannot be widened.").arg(QString::fromLatin1(info.rawNames[i])));
            }
    }
    // The name bytes in the header were not re-encoded, so they are read in the code page the
    // table came with.
    for (size_t i = 0; i < fields.size(); ++i)
        fields[i].name = decodeText(info.rawNames[i], before);

    // New rows go after all records, deleted ones included; no deleted place is filled again.
    int rec = DBFGetRecordCount(h.h);
    written = 0;
    for (int r = firstRow; r <= last; ++r, ++rec, ++written) {
        // Marks the fields that a column fills; the rest are written empty after the loop.
        std::vector<bool> done(fields.size(), false);
        for (int k = 0; k < int(map.size()); ++k) {
            const int fi = map[k];
            const DbfField &f = fields[fi];
            const vb::Variant &v = rows(r, lbCol + k);
            done[fi] = true;
            auto fail = [&](int number, const QString &why) {
                raise(number, QStringLiteral("Row %1, field '%2': %3").arg(r - firstRow + 1).arg(f.name, why));
            };
            int ok = 1;
            // Comes before the checks by type, so a missing value, an error value or an empty
            // string is an empty cell in any kind of field.
            if (v.isEmpty() || v.isNull() || v.isError() || (v.isString() && v.toString().isEmpty())) {
                ok = writeEmpty(h.h, rec, fi, f.type);
            } else if (v.isArray()) {
                fail(err::ConversionError, QStringLiteral("an array cannot be stored."));
            } else if (f.type == 'C') {
                const QString s = detail::cellText(v);
                // shapelib takes the text as a C string and would stop at the NUL, losing the rest
                // without a word.
                if (s.contains(QChar(0)))
                    fail(err::ConversionError, QStringLiteral("the text holds a NUL character."));
                const QByteArray b = encodeText(s, encoding);
                // Compares encoded bytes with the width. shapelib would cut a longer text, so it
                // is refused first.
                if (b.size() > f.width)
                    fail(err::FieldTooSmall,
                         QStringLiteral("'%1' is longer than the field's %2 characters.").arg(s).arg(f.width));
                ok = DBFWriteStringAttribute(h.h, rec, fi, b.constData());
            } else if (f.type == 'N' || f.type == 'F') {
                double d = 0;
                if (v.isString()) {
                    if (!vb::parseNumber(v.toString(), d))
                        fail(err::ConversionError, QStringLiteral("'%1' is not a number.").arg(v.toString()));
                } else {
                    d = v.toDouble();
                }
                bool fits = true;
                const QByteArray t = numberText(d, f.width, f.decimals, fits);
                // The finite check is needed besides the width, because "inf" is short enough to
                // fit. In a field of 5, -12345 takes 6 places and is refused.
                if (!fits || !std::isfinite(d))
                    fail(err::NumericOverflow,
                         QStringLiteral("%1 does not fit in %2 digits.").arg(vb::CStr(v)).arg(f.width));
                if (exactNumbers && !keepsDigits(d, t, v.type() == vb::VarType::Single))
                    fail(err::NumericOverflow,
                         QStringLiteral("%1 cannot keep its digits in a field of %2 digits with %3 "
                                        "decimals beside the other values of its column.")
                             .arg(vb::CStr(v))
                             .arg(f.width)
                             .arg(f.decimals));
                QByteArray buf = t;
                ok = DBFWriteAttributeDirectly(h.h, rec, fi, buf.data());
            } else if (f.type == 'D') {
                double serial = 0;
                // A plain number is taken as a date serial: 36526 is stored as "20000101". Any
                // time of day is dropped.
                if (v.type() == vb::VarType::Date || v.isNumberType())
                    serial = v.toDouble();
                else if (!v.isString() || !vb::parseDate(v.toString(), serial))
                    fail(err::ConversionError, QStringLiteral("'%1' is not a date.").arg(detail::cellText(v)));
                const QDate day = vb::serialToDateTime(serial).date();
                // Years outside this range have no four-digit form for the eight-character field.
                if (!day.isValid() || day.year() < 1 || day.year() > 9999)
                    fail(err::ConversionError, QStringLiteral("'%1' is not a date.").arg(detail::cellText(v)));
                QByteArray buf = day.toString(QStringLiteral("yyyyMMdd")).toLatin1();
                ok = DBFWriteAttributeDirectly(h.h, rec, fi, buf.data());
            } else if (f.type == 'L') {
                // The Boolean rule, and dBase's own letters T, Y, F and N.
                std::optional<bool> b = db::booleanValue(v);
                // The letters are tried only where booleanValue gives no answer, so its reading
                // comes first.
                const QString letter = v.isString() ? v.toString().trimmed().toLower() : QString();
                if (!b && (letter == QLatin1String("t") || letter == QLatin1String("y")))
                    b = true;
                else if (!b && (letter == QLatin1String("f") || letter == QLatin1String("n")))
                    b = false;
                if (!b)
                    fail(err::ConversionError, QStringLiteral("'%1' is not a logical value.").arg(detail::cellText(v)));
                ok = DBFWriteLogicalAttribute(h.h, rec, fi, *b ? 'T' : 'F');
            }
            if (!ok)
                fail(err::CannotOpenFile, scope.messages.trimmed());
        }
        // Fields without a column are written too, so that each new record has every field set.
        for (size_t fi = 0; fi < fields.size(); ++fi)
            if (!done[fi] && !writeEmpty(h.h, rec, int(fi), fields[fi].type))
                raise(err::CannotOpenFile, scope.messages.trimmed());
    }
    // Closing writes out the last record and the new record count; only then is the buffer final
    // and its language byte changed.
    h.close();
    if (encoding != before && file.data.size() > 29)
        file.data[29] = char(dbfLanguageId(encoding)); // UTF-8 has no byte: the .cpg file names it
    return file.data;
}

} // namespace vorn::formats
