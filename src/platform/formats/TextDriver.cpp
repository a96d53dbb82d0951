// The text kind: reading with quote handling and every line-end convention; appending keeps the file's encoding.
#include "platform/formats/TextDriver.h"
#include "platform/formats/DriverSupport.h"
#include "platform/formats/TextCodec.h"
#include <QFileInfo>
#include <algorithm>

namespace vorn::formats {

namespace {

bool isLineEnd(QChar c)
{
    return c == QLatin1Char('\r') || c == QLatin1Char('\n');
}

// One open text file seen as a database with a single table. No content is kept between calls:
// each read parses the file again, and each write builds the complete new content before saveFile
// is called.
class TextDatabase : public ExchangeDatabase
{
public:
    TextDatabase(const QString &path, bool writable, QChar sep)
        : ExchangeDatabase(Kind::Text, path, writable), m_sep(sep)
    {
    }

protected:
    QStringList doTables() override
    {
        // A missing or empty file has no table, which is also the state in which doCreateTable may
        // write. Otherwise the table is named after the file without its last suffix:
        // sales.2020.txt gives sales.2020.
        const QFileInfo fi(location());
        if (!fi.isFile() || fi.size() == 0)
            return {};
        return {fi.completeBaseName()};
    }

    // The file is the one table, whatever name the caller uses for it.
    vb::VArray rowsOf()
    {
        const QFileInfo fi(location());
        if (!fi.isFile())
            raise(err::FileNotFound, QStringLiteral("'%1'").arg(detail::nativePath(location())));
        const QByteArray bytes = detail::readWholeFile(location());
        // A zero byte belongs to UTF-16 text or to a file of another kind.
        const std::optional<TextEncoding> enc = detectTextFileEncoding(bytes);
        // This test comes before decodeExchangeText so that a binary file is reported as the wrong
        // kind, and nobody is asked for the code page of something that is not text. An enc
        // without a value differs from both UTF-16 values and so raises here too.
        if (bytes.contains('\0') && enc != TextEncoding::Utf16LE && enc != TextEncoding::Utf16BE)
            detail::raiseWrongKind(location(), QStringLiteral("a text file"), bytes);
        return TextDriver::parse(decodeExchangeText(bytes, location()), m_sep);
    }

    // The first record supplies the names and the records below it the widths. A column's width is
    // its longest cell text, and at least 1, so a column without data rows still gets a usable
    // width. A file without records gives no fields.
    std::vector<FieldDef> doFields(const QString &) override
    {
        const vb::VArray rows = rowsOf();
        std::vector<FieldDef> out;
        if (!rows.isAllocated())
            return out;
        for (int c = 0; c <= rows.ubound(2); ++c) {
            FieldDef f;
            f.name = detail::headerName(rows(0, c), c);
            int w = 1;
            for (int r = 1; r <= rows.ubound(1); ++r)
                w = std::max<int>(w, detail::cellText(rows(r, c)).size());
            f.width = w;
            out.push_back(f);
        }
        return out;
    }

    vb::VArray doReadTable(const QString &) override
    {
        const vb::VArray rows = rowsOf();
        // A file without records reads as one row with no columns instead of an unallocated array,
        // so callers can ask for its bounds.
        if (!rows.isAllocated())
            return vb::VArray::make2D(1, 0);
        return rows;
    }

    // Writes only the header line. The table name is checked but not stored, since the file itself
    // is the table. A file of zero bytes counts as free, while one with any content is refused.
    void doCreateTable(const QString &table, const std::vector<FieldDef> &fields) override
    {
        detail::checkTableName(table, 255);
        detail::checkFieldNames(fields, true);
        const QFileInfo fi(location());
        if (fi.isFile() && fi.size() > 0)
            raise(err::TableExists, QStringLiteral("'%1' is not empty.").arg(detail::nativePath(location())));
        QStringList names;
        for (const FieldDef &f : fields)
            names << f.name;
        const QString line = TextDriver::formatLine(names, m_sep) + QStringLiteral("\r\n");
        saveFile(location(), encodeText(line, chooseEncoding(line)));
    }

    // Reads the old file for its encoding and header, lines the new rows up with that header, and
    // puts their bytes behind the old ones. The old bytes are copied as they are and never encoded
    // again. The refusals in this method come before saveFile, so a refused append leaves the file
    // unchanged.
    AppendResult doAppendRows(const QString &table, const vb::VArray &rows, const AppendOptions &options) override
    {
        QByteArray old;
        QString oldText;
        QStringList header;
        TextEncoding enc = TextEncoding::Utf8;
        if (QFileInfo(location()).isFile()) {
            old = detail::readWholeFile(location());
            // The encoding is fetched separately, instead of through decodeExchangeText, because
            // it is needed again for writing. Asking once also keeps the code page question from
            // coming up twice.
            enc = exchangeTextEncoding(old, location());
            oldText = decodeText(old, enc);
            const vb::VArray existing = TextDriver::parse(oldText, m_sep);
            if (existing.isAllocated())
                for (int c = 0; c <= existing.ubound(2); ++c)
                    header << detail::headerName(existing(0, c), c);
        }
        // Without a record in the file there are no names to match, so the incoming columns are
        // numbered F1, F2 and so on. These names serve the column mapping; they are not added to
        // the output.
        if (header.isEmpty())
            for (int c = 0; c < rows.dims()[1].count(); ++c)
                header << QStringLiteral("F%1").arg(c + 1);
        const std::vector<int> map = detail::mapColumns(rows, options, header, table);
        int width = 0;
        // map holds the file column for each incoming column, so the line needs one cell more than
        // the highest index: a map of 0, 3 gives four cells, and columns 1 and 2 stay empty.
        for (int m : map)
            width = std::max(width, m + 1);
        QString added;
        const int first = detail::firstRowOf(rows, options);
        const int lbCol = rows.lbound(2);
        int count = 0;
        for (int r = first; r <= rows.ubound(1); ++r, ++count) {
            QStringList cells(std::max<qsizetype>(width, 1));
            for (int k = 0; k < int(map.size()); ++k)
                cells[map[k]] = detail::cellText(rows(r, lbCol + k));
            added += TextDriver::formatLine(cells, m_sep) + QStringLiteral("\r\n");
        }
        // Keep the bytes already in the file and its encoding (UTF-16 stays UTF-16, a code page its code page):
        // rows the file's code page cannot hold are refused rather than written in another encoding.
        const bool utf16 = enc == TextEncoding::Utf16LE || enc == TextEncoding::Utf16BE;
        // An ASCII file can take UTF-8 text behind it and stay valid as a whole, so here the added
        // rows may choose the encoding; a new or empty file counts as ASCII too. UTF-16 has to be
        // excluded first: A in little-endian is 41 00, both below 0x80, and would pass isAscii.
        if (!utf16 && isAscii(old))
            enc = chooseEncoding(added);
        else if (const qsizetype at = firstUnheld(added, enc); at >= 0)
            raise(err::ConversionError,
                  QStringLiteral("'%1' is %2 text, which has no character for '%3' of the rows to be added: nothing "
                                 "was written. Save them to a new file, which is written as UTF-8.")
                      .arg(detail::nativePath(location()), encodingName(enc), added.mid(at, 1)));
        QByteArray out = old;
        // If the last line was left open, the first added row would run on in it, so a line end
        // goes in first, in the file's own encoding. In UTF-16 it takes four bytes.
        if (!oldText.isEmpty() && !oldText.endsWith(QLatin1Char('\n')) && !oldText.endsWith(QLatin1Char('\r')))
            out += encodeText(u"\r\n", enc);
        out += encodeText(added, enc);
        saveFile(location(), out);
        AppendResult res;
        res.written = count;
        return res;
    }

private:
    QChar m_sep;
};

} // namespace

bool TextDriver::supportsFile(const QString &path) const
{
    return detail::hasFilterEnding(path, readNameFilter());
}

// Reads field by field: a separator goes on to the next field, and a line end or the end of the
// text closes the record. A separator just before the end still yields an empty last field. Line
// ends inside a quoted field belong to it, so a record can span several lines. Text without
// records gives an unallocated array, which callers must test for.
vb::VArray TextDriver::parse(const QString &text, QChar sep)
{
    std::vector<QStringList> lines;
    const qsizetype n = text.size();
    qsizetype i = 0;
    const QChar quote = QLatin1Char('"');
    while (i < n) {
        QStringList fields;
        bool lineDone = false;
        while (!lineDone) {
            QString field;
            bool quoted = false;
            // The scan runs ahead on j and moves i only once the quote has proved to be closed.
            // With a comma as separator, "a""b",c gives a"b and c, whereas "ab"c,d fails at the c,
            // and the field is read again from its first quote as the plain text "ab"c.
            if (i < n && text[i] == quote) {
                // A quoted field counts only when its closing quote is followed by a separator or a line end;
                // otherwise the quote is an ordinary character (files written before quoting existed).
                qsizetype j = i + 1;
                QString inner;
                bool closed = false;
                while (j < n) {
                    if (text[j] == quote) {
                        if (j + 1 < n && text[j + 1] == quote) {
                            inner += quote;
                            j += 2;
                            continue;
                        }
                        closed = j + 1 >= n || text[j + 1] == sep || isLineEnd(text[j + 1]);
                        break;
                    }
                    inner += text[j++];
                }
                if (closed) {
                    field = inner;
                    i = j + 1;
                    quoted = true;
                }
            }
            if (!quoted)
                while (i < n && text[i] != sep && !isLineEnd(text[i]))
                    field += text[i++];
            fields << field;
            if (i < n && text[i] == sep) {
                ++i;
                continue;
            }
            // CR and LF are each taken once, in this order, so CR LF, CR and LF all end exactly
            // one line.
            if (i < n && text[i] == QLatin1Char('\r'))
                ++i;
            if (i < n && text[i] == QLatin1Char('\n'))
                ++i;
            lineDone = true;
        }
        // An empty line is no record.
        if (!(fields.size() == 1 && fields[0].isEmpty()))
            lines.push_back(fields);
    }
    if (lines.empty())
        return {};
    // Records may differ in length, so the array is as wide as the longest one, and the cells a
    // shorter record lacks are not assigned.
    qsizetype width = 0;
    for (const QStringList &l : lines)
        width = std::max(width, l.size());
    vb::VArray out = vb::VArray::make2D(int(lines.size()), int(width));
    for (int r = 0; r < int(lines.size()); ++r)
        for (int c = 0; c < int(lines[r].size()); ++c)
            out(r, c) = vb::Variant(lines[r][c]);
    return out;
}

// The counterpart of parse: a cell is quoted when it holds the separator, a quote or a line end,
// with inner quotes doubled, so a"b becomes "a""b". No line end is added; callers append it.
QString TextDriver::formatLine(const QStringList &cells, QChar sep)
{
    QStringList out;
    for (const QString &c : cells) {
        const bool needs = c.contains(sep) || c.contains(QLatin1Char('\r')) || c.contains(QLatin1Char('\n'))
                           || c.contains(QLatin1Char('"'));
        if (needs) {
            QString q = c;
            q.replace(QLatin1String("\""), QLatin1String("\"\""));
            out << QLatin1Char('"') + q + QLatin1Char('"');
        } else {
            out << c;
        }
    }
    return out.join(sep);
}

// A missing file is accepted only in Create mode, and nothing is written here: the file comes into
// being when a table is created or rows are appended. Every mode except ReadOnly opens it as
// writable.
std::unique_ptr<ExchangeDatabase> TextDriver::doOpen(const QString &path, OpenMode mode)
{
    const QFileInfo fi(path);
    if (fi.isDir())
        raise(err::InvalidPath, QStringLiteral("'%1' is a folder, not a text file.").arg(detail::nativePath(path)));
    if (!fi.exists() && mode != OpenMode::Create)
        raise(err::FileNotFound, QStringLiteral("'%1'").arg(detail::nativePath(path)));
    return std::make_unique<TextDatabase>(path, mode != OpenMode::ReadOnly, m_separator);
}

} // namespace vorn::formats
