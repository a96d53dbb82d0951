// Shared driver helpers.
#include "platform/formats/DriverSupport.h"
#include "platform/formats/NumberText.h"
#include "platform/value/Runtime.h"
#include <algorithm>
#include "platform/files/SafeSave.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace vorn::formats::detail {

// Helpers that read a file into memory within a size limit, guess a file's kind from its leading
// bytes, match file names against dialog filters, and check or map table and field names. They
// keep no state of their own between calls, so they can be called in any order. A check that fails
// leaves through raise instead of returning a code, and messages that name a file show its path as
// nativePath gives it.
QString nativePath(const QString &path)
{
    // A file written in a scratch copy is named as the user chose it.
    return QDir::toNativeSeparators(vb::userPath(path));
}

QString fileBaseName(const QString &path)
{
    // Cuts at the last dot only, so sales.2020.csv gives sales.2020.
    return QFileInfo(path).completeBaseName();
}

QStringList filterEndings(const QString &filter)
{
    QStringList out;
    // Without a bar, indexOf gives -1 and mid(0) takes the whole string as the pattern list. A
    // pattern loses only its leading star, so *.mdb becomes .mdb.
    const qsizetype bar = filter.indexOf(QLatin1Char('|'));
    for (const QString &p : filter.mid(bar + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString t = p.trimmed();
        out << (t.startsWith(QLatin1Char('*')) ? t.mid(1) : t);
    }
    return out;
}

bool hasFilterEnding(const QString &path, const QString &filter)
{
    const QString name = QFileInfo(path.trimmed()).fileName();
    for (const QString &ending : filterEndings(filter))
        if (name.endsWith(ending, Qt::CaseInsensitive))
            return true;
    return false;
}

QByteArray readWholeFile(const QString &path)
{
    QFileInfo fi(path);
    // A folder counts as missing. The size is tested before the file is opened, so an oversized
    // one is refused without being loaded.
    if (!fi.exists() || fi.isDir())
        raise(err::FileNotFound, QStringLiteral("'%1'").arg(nativePath(path)));
    if (fi.size() > kMaxFileBytes)
        raise(err::ExternalFormat, QStringLiteral("'%1' is too large to be an exchange file.").arg(nativePath(path)));
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        raise(err::CannotOpenFile, QStringLiteral("'%1': %2.").arg(nativePath(path), f.errorString()));
    QByteArray bytes = f.readAll();
    // readAll returns whatever it got and has no failure result of its own, so a read that broke
    // off shows only in error().
    if (f.error() != QFileDevice::NoError)
        raise(err::CannotOpenFile, QStringLiteral("'%1': %2.").arg(nativePath(path), f.errorString()));
    return bytes;
}

qint64 maxCellsFor(qint64 bytes)
{
    // 100 bytes would give 25600 cells and are raised to 65536; 1000 bytes give 256000; from 16384
    // bytes on, the result stays at kMaxCells. A negative size counts as 0.
    return std::min(kMaxCells, std::max<qint64>(65536, 256 * std::max<qint64>(bytes, 0)));
}

QString describeContent(QByteArrayView b)
{
    // This test must stay first, because the code further down reads b[0] without asking for the
    // size. The tests that slice or index deeper check the size before they do so.
    if (b.isEmpty())
        return QStringLiteral("an empty file");
    if (b.startsWith("SQLite format 3"))
        return QStringLiteral("an SQLite database");
    if (b.size() >= 19 && (b.sliced(4, 15) == "Standard Jet DB" || b.sliced(4, 15) == "Standard ACE DB"))
        return QStringLiteral("a Microsoft Access database");
    if (b.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"))
        return QStringLiteral("an Office compound document");
    if (b.startsWith("PK\x03\x04"))
        return QStringLiteral("a zip archive (such as an .xlsx workbook)");
    if (b.size() >= 6 && b[0] == 0 && b[1] == 0 && b[2] == 2 && b[3] == 0 && b[5] == 4)
        return QStringLiteral("a Lotus 1-2-3 worksheet");
    if (b.size() >= 4 && b[0] == 0x09 && (b[1] == 0x00 || b[1] == 0x02 || b[1] == 0x04 || b[1] == 0x08))
        return QStringLiteral("an Excel worksheet");
    // The cast matters where char is signed: there 0x83, 0x8B and 0xF5 would be negative and never
    // equal these constants.
    const auto v = static_cast<unsigned char>(b[0]);
    if (b.size() >= 32 && (v == 0x03 || v == 0x83 || v == 0x8B || v == 0x30 || v == 0xF5))
        return QStringLiteral("a dBase table");
    // Only the first 512 bytes are judged. Bytes from 0x80 up are not counted, so accented letters
    // do not stop a file from being called text, but a single zero byte does.
    int controls = 0;
    const qsizetype n = std::min<qsizetype>(b.size(), 512);
    for (qsizetype i = 0; i < n; ++i) {
        const auto c = static_cast<unsigned char>(b[i]);
        if (c < 0x20 && c != '\t' && c != '\r' && c != '\n')
            ++controls;
    }
    return controls == 0 ? QStringLiteral("a text file") : QStringLiteral("a file of unknown kind");
}

void raiseWrongKind(const QString &path, const QString &expected, QByteArrayView bytes)
{
    // Passing all values in one arg call keeps a file name that holds %2 from being filled in as a
    // placeholder.
    raise(err::ExternalFormat,
          QStringLiteral("'%1' is not %2; it looks like %3.").arg(nativePath(path), expected, describeContent(bytes)));
}

void raiseDamaged(const QString &path, const QString &expected, const QString &why)
{
    raise(err::ExternalFormat, QStringLiteral("'%1' is not a readable %2: %3.").arg(nativePath(path), expected, why));
}

QString headerName(const vb::Variant &cell, int column)
{
    QString s = cellText(cell).trimmed();
    return s.isEmpty() ? QStringLiteral("F%1").arg(column + 1) : s;
}

int firstRowOf(const vb::VArray &rows, const AppendOptions &options)
{
    // A negative firstRow stands for the array's own lower bound, which need not be 0.
    return options.firstRow >= 0 ? options.firstRow : rows.lbound(1);
}

std::vector<int> mapColumns(const vb::VArray &rows, const AppendOptions &options, const QStringList &fieldNames,
                            const QString &table)
{
    // Needs a two-dimensional array; ExchangeDatabase::appendRows checks the rank before it hands
    // rows on. The map counts columns from 0, whatever the array's lower bound.
    const int ncols = rows.dims()[1].count();
    std::vector<int> map(ncols);
    if (!options.fieldNames.isEmpty()) {
        if (options.fieldNames.size() != ncols)
            raise(
                err::ItemNotFound,
                QStringLiteral("%1 field names were given for %2 columns.").arg(options.fieldNames.size()).arg(ncols));
        for (int k = 0; k < ncols; ++k) {
            int found = -1;
            for (int f = 0; f < fieldNames.size(); ++f)
                if (fieldNames[f].compare(options.fieldNames[k].trimmed(), Qt::CaseInsensitive) == 0) {
                    found = f;
                    break;
                }
            if (found < 0)
                raise(err::ItemNotFound,
                      QStringLiteral("The table '%1' has no field '%2'.").arg(table, options.fieldNames[k]));
            map[k] = found;
        }
        return map;
    }
    if (ncols > fieldNames.size())
        raise(err::ItemNotFound, QStringLiteral("The rows have %1 columns but the table '%2' has %3 fields.")
                                     .arg(ncols)
                                     .arg(table)
                                     .arg(fieldNames.size()));
    // Without names, columns go to fields by position. Fewer columns than fields is allowed: 3
    // columns and 5 fields give 0, 1, 2, and the last two fields appear nowhere in the map.
    for (int k = 0; k < ncols; ++k)
        map[k] = k;
    return map;
}

void checkTableName(const QString &name, int maxLength)
{
    // Blanks around the name do not count toward the length. Only this copy is trimmed; the
    // caller's string stays as given.
    const QString t = name.trimmed();
    if (t.isEmpty())
        raise(err::InvalidName, QStringLiteral("A table needs a name."));
    if (t.size() > maxLength)
        raise(err::InvalidName, QStringLiteral("'%1' is longer than %2 characters.").arg(t).arg(maxLength));
    for (QChar c : t)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            raise(err::InvalidName, QStringLiteral("'%1' holds a control character.").arg(t));
}

void checkFieldNames(const std::vector<FieldDef> &fields, bool allowEmpty)
{
    if (fields.empty())
        raise(err::InvalidName, QStringLiteral("A table needs at least one field."));
    QSet<QString> seen;
    for (const FieldDef &f : fields) {
        const QString n = f.name.trimmed();
        if (n.isEmpty()) {
            // A blank name skips the duplicate test as well, so several unnamed fields can pass
            // together.
            if (allowEmpty)
                continue;
            raise(err::InvalidName, QStringLiteral("A field needs a name."));
        }
        for (QChar c : n)
            if (c.unicode() < 0x20 || c.unicode() == 0x7F)
                raise(err::InvalidName, QStringLiteral("The field name '%1' holds a control character.").arg(n));
        // Trimmed and case-folded, "Name" and " NAME " share one key, so the second is refused as
        // a duplicate.
        const QString key = n.toCaseFolded();
        if (seen.contains(key))
            raise(err::DuplicateField, QStringLiteral("'%1'").arg(n));
        seen.insert(key);
    }
}

QString cellText(const vb::Variant &v)
{
    return exactText(v);
}

} // namespace vorn::formats::detail
