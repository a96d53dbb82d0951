// The dBase folder database: table names are file names ("x.dbf"), found without regard to case.
#include "platform/formats/DbfDriver.h"
#include "platform/formats/DbfFormat.h"
#include "platform/formats/DriverSupport.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace vorn::formats {

namespace {

// Presents a folder as a database in which each .dbf file is a table, with the byte work left to
// readDbf, createDbf and appendDbf. Every table name goes through tablePath first, which turns it
// into a file path. Reads then load the whole file together with the code page its .cpg file
// names. Writes build the complete new file in memory and save it last, so an error raised on the
// way leaves the stored table as it was. No table is kept between calls: each one reads the file
// again.
class DbfDatabase : public ExchangeDatabase
{
public:
    DbfDatabase(const QString &folder, bool writable) : ExchangeDatabase(Kind::Dbf, folder, writable) {}

protected:
    QStringList doTables() override
    {
        QStringList out;
        const QFileInfoList files = QDir(location()).entryInfoList(QDir::Files, QDir::Name | QDir::IgnoreCase);
        for (const QFileInfo &fi : files)
            if (fi.suffix().compare(QLatin1String("dbf"), Qt::CaseInsensitive) == 0)
                out << fi.fileName();
        return out;
    }

    QString tablePath(const QString &name, bool mustExist)
    {
        QString wanted = name.trimmed();
        if (!wanted.endsWith(QLatin1String(".dbf"), Qt::CaseInsensitive))
            wanted += QStringLiteral(".dbf");
        // The name on disk wins over the one asked for, so "ROADS" leads to an existing
        // "roads.dbf" instead of a second file beside it.
        const QString found = findTable(wanted);
        if (!found.isEmpty())
            return QDir(location()).filePath(found);
        if (mustExist)
            raise(err::TableNotFound, QStringLiteral("There is no table '%1' in the folder '%2'.")
                                          .arg(wanted, detail::nativePath(location())));
        // Reached only with mustExist false: the path a new table would get.
        return QDir(location()).filePath(wanted);
    }

    std::optional<TextEncoding> sidecarEncoding(const QString &dbfPath)
    {
        const QFileInfo fi(dbfPath);
        // Both spellings are tried because file systems may tell case apart. A .cpg whose text
        // names no known encoding counts as absent, and the search goes on.
        for (const char *ext : {".cpg", ".CPG"}) {
            QFile f(fi.dir().filePath(fi.completeBaseName() + QLatin1String(ext)));
            if (f.open(QIODevice::ReadOnly))
                if (const std::optional<TextEncoding> named = cpgEncoding(f.read(64)))
                    return named;
        }
        return std::nullopt;
    }

    DbfTable load(const QString &name)
    {
        const QString path = tablePath(name, true);
        return readDbf(detail::readWholeFile(path), path, sidecarEncoding(path));
    }

    std::vector<FieldDef> doFields(const QString &table) override
    {
        const DbfTable t = load(table);
        std::vector<FieldDef> out;
        for (const DbfField &f : t.fields) {
            FieldDef d;
            d.name = f.name;
            d.width = f.width;
            d.decimals = f.decimals;
            switch (f.type) {
            case 'C': d.type = FieldType::String; break;
            case 'D':
            case 'T': d.type = FieldType::Date; break;
            case 'L': d.type = FieldType::Logical; break;
            case 'I': d.type = FieldType::Long; break;
            default:
                // Numbers are sorted by width as decodeField sorts their values: four places
                // without decimals are an Integer, nine a Long, and ten places or a decimal make a
                // Double.
                d.type = f.decimals == 0 && f.width <= 4   ? FieldType::Integer
                         : f.decimals == 0 && f.width <= 9 ? FieldType::Long
                                                           : FieldType::Double;
                break;
            }
            out.push_back(d);
        }
        return out;
    }

    vb::VArray doReadTable(const QString &table) override
    {
        const DbfTable t = load(table);
        // readDbf leaves rows unallocated when no live record exists; the result is then the row
        // of names alone.
        const int nrows = t.rows.isAllocated() ? t.rows.ubound(1) + 1 : 0;
        // Row 0 holds the field names, so record r lands in row r + 1.
        vb::VArray out = vb::VArray::make2D(nrows + 1, int(t.fields.size()));
        for (int c = 0; c < int(t.fields.size()); ++c)
            out(0, c) = vb::Variant(t.fields[c].name);
        for (int r = 0; r < nrows; ++r)
            for (int c = 0; c < int(t.fields.size()); ++c)
                out(r + 1, c) = t.rows(r, c);
        return out;
    }

    void doCreateTable(const QString &table, const std::vector<FieldDef> &fields) override
    {
        detail::checkTableName(table, 255);
        // The name is joined to the folder path, so a separator would lead to another folder.
        if (table.contains(QLatin1Char('/')) || table.contains(QLatin1Char('\\'))
            || table.trimmed().startsWith(QLatin1Char('.')))
            raise(err::InvalidName, QStringLiteral("'%1' is not a file name.").arg(table.trimmed()));
        const QString path = tablePath(table, false);
        // tablePath returns an existing file whatever its case, so creating "Roads" beside
        // "roads.dbf" is refused too.
        if (QFileInfo::exists(path))
            raise(err::TableExists, QStringLiteral("'%1'").arg(detail::nativePath(path)));
        saveFile(path, createDbf(fields, path));
    }

    AppendResult doAppendRows(const QString &table, const vb::VArray &rows, const AppendOptions &options) override
    {
        const QString path = tablePath(table, true);
        const QByteArray bytes = detail::readWholeFile(path);
        const std::optional<TextEncoding> sidecar = sidecarEncoding(path);
        // Read in full before anything is appended: this settles the code page and gives the field
        // names that the columns are matched to.
        const DbfTable current = readDbf(bytes, path, sidecar);
        QStringList names;
        for (const DbfField &f : current.fields)
            names << f.name;
        const std::vector<int> map = detail::mapColumns(rows, options, names, table.trimmed());
        TextEncoding enc = current.encoding;
        const TextEncoding before = enc;
        int written = 0;
        // enc goes in as the table's code page and may come back changed, which appendDbf allows
        // only for a table without records.
        const QByteArray out = appendDbf(bytes, path, rows, detail::firstRowOf(rows, options), map, enc, written,
                                         options.exactNumbers);
        saveFile(path, out);
        // The language driver byte and a .cpg file both name the code page: some readers look at one only.
        if (enc != before) {
            const QFileInfo fi(path);
            saveFile(fi.dir().filePath(fi.completeBaseName() + QStringLiteral(".cpg")), cpgText(enc));
        }
        AppendResult res;
        res.written = written;
        return res;
    }
};

} // namespace

bool DbfDriver::supportsFile(const QString &path) const
{
    const QFileInfo fi(path);
    if (fi.isDir())
        return true;
    if (!detail::hasFilterEnding(path, readNameFilter()))
        return false;
    // With nothing stored under the name yet, the ending alone decides.
    if (!fi.isFile())
        return true;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    return detail::describeContent(f.read(64)) == QLatin1String("a dBase table");
}

std::unique_ptr<ExchangeDatabase> DbfDriver::doOpen(const QString &folder, OpenMode mode)
{
    if (!QFileInfo(folder).isDir())
        raise(err::InvalidPath, QStringLiteral("'%1' is not a folder.").arg(detail::nativePath(folder)));
    // Every mode but ReadOnly gives a writable database.
    return std::make_unique<DbfDatabase>(folder, mode != OpenMode::ReadOnly);
}

} // namespace vorn::formats
