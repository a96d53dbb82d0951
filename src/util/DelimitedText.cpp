// DelimitedText: quoting of cells on the way out and the tolerant splitter on the way in.
#include "util/DelimitedText.h"
#include "platform/formats/NumberText.h"
#include "platform/value/Runtime.h"

namespace vorn::util {

// Turns cells into delimited text and delimited text back into rows. On the way out, joinFields
// sends each text through quoteField and puts the separator between the results, while cellText
// supplies the text of a single cell. On the way in, splitDelimited owns the position and builds
// the rows; Splitter reads one field at a time and moves that position to whatever ended the
// field. The two directions are not exact inverses: spaces around an unquoted field are written
// but dropped on reading.
QString cellText(const vb::Variant &cell)
{
    if (cell.isEmpty() || cell.isNull())
        return {};
    return cell.isError() || cell.isArray() ? vb::CStr(cell) : formats::exactText(cell);
}

QString quoteField(const QString &text, const QString &separator)
{
    // Every text contains the empty text, so without the isEmpty test an empty separator would put
    // all cells in quotes.
    const bool needs = (!separator.isEmpty() && text.contains(separator)) || text.contains(QLatin1Char('\r'))
                       || text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('"'));
    if (!needs)
        return text;
    QString q = text;
    // Inner quotes are doubled before the outer pair goes on: a"b becomes "a""b".
    q.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

QString joinFields(const QStringList &fields, const QString &separator)
{
    QString line;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            line += separator;
        line += quoteField(fields[i], separator);
    }
    return line;
}

namespace {

bool isLineEndSeparator(const QString &sep)
{
    return !sep.isEmpty() && (sep[0] == QLatin1Char('\r') || sep[0] == QLatin1Char('\n'));
}

// Keeps references to the text and both separators, so these must outlive it. It holds no position
// of its own; the caller passes one in.
class Splitter
{
public:
    Splitter(const QString &text, const QString &rowSep, const QString &colSep)
        : s(text), rowSep(rowSep), colSep(colSep), lineEnds(isLineEndSeparator(rowSep))
    {
    }

    // Length of the row separator at i, 0 when none starts there.
    qsizetype rowEndAt(qsizetype i) const
    {
        if (i >= s.size())
            return 0;
        if (lineEnds) {
            // CR LF counts as one end of length 2; taken singly, the two characters would add an
            // empty row after each line.
            if (s[i] == QLatin1Char('\r'))
                return (i + 1 < s.size() && s[i + 1] == QLatin1Char('\n')) ? 2 : 1;
            return s[i] == QLatin1Char('\n') ? 1 : 0;
        }
        return QStringView(s).sliced(i).startsWith(rowSep) ? rowSep.size() : 0;
    }

    bool colSepAt(qsizetype i) const { return QStringView(s).sliced(i).startsWith(colSep); }

    static QString trimSpaces(QStringView v)
    {
        qsizetype a = 0, b = v.size();
        while (a < b && v[a] == QLatin1Char(' '))
            ++a;
        while (b > a && v[b - 1] == QLatin1Char(' '))
            --b;
        return v.sliced(a, b - a).toString();
    }

    // Reads the field starting at pos; returns it and leaves pos on the separator or row end that follows.
    QString field(qsizetype &pos) const
    {
        // p only looks past the spaces for an opening quote; pos stays put in case the field has
        // to be read as plain text.
        qsizetype p = pos;
        while (p < s.size() && s[p] == QLatin1Char(' '))
            ++p;
        if (p < s.size() && s[p] == QLatin1Char('"')) {
            QString out;
            qsizetype q = p + 1;
            bool closed = false;
            while (q < s.size()) {
                if (s[q] == QLatin1Char('"')) {
                    if (q + 1 < s.size() && s[q + 1] == QLatin1Char('"')) {
                        out += QLatin1Char('"');
                        q += 2;
                        continue;
                    }
                    closed = true;
                    ++q;
                    break;
                }
                out += s[q++];
            }
            // When the text ran out before a closing quote, out is dropped and the plain reading
            // below starts again at pos, so separators inside count once more.
            if (closed) {
                // Anything between the closing quote and the separator is kept (spaces dropped).
                qsizetype e = q;
                // With ";" as separator, "a" b ; gives ab.
                while (e < s.size() && !colSepAt(e) && rowEndAt(e) == 0)
                    ++e;
                out += trimSpaces(QStringView(s).sliced(q, e - q));
                pos = e;
                return out;
            }
        }
        qsizetype e = pos;
        while (e < s.size() && !colSepAt(e) && rowEndAt(e) == 0)
            ++e;
        const QString out = trimSpaces(QStringView(s).sliced(pos, e - pos));
        pos = e;
        return out;
    }

    const QString &s;
    const QString &rowSep;
    const QString &colSep;
    const bool lineEnds;
};

} // namespace

std::vector<QStringList> splitDelimited(const QString &text, const QString &rowSeparator,
                                        const QString &columnSeparator, bool dropTrailingSeparator)
{
    std::vector<QStringList> rows;
    // An empty column separator would match everywhere and advance by nothing, so the loop below
    // would never end.
    if (rowSeparator.isEmpty() || columnSeparator.isEmpty())
        return rows;
    Splitter sp(text, rowSeparator, columnSeparator);
    qsizetype pos = 0;
    while (pos < text.size()) {
        QStringList fields;
        for (;;) {
            fields << sp.field(pos);
            if (pos >= text.size())
                break;
            if (const qsizetype n = sp.rowEndAt(pos)) {
                pos += n;
                break;
            }
            // On a column separator.
            pos += columnSeparator.size();
            // With the flag set, a TAB b TAB CR LF gives two fields, not three. At the end of the
            // text rowEndAt answers 0 and pos stays there.
            if (dropTrailingSeparator && (pos >= text.size() || sp.rowEndAt(pos) != 0)) {
                pos += sp.rowEndAt(pos);
                break;
            }
        }
        rows.push_back(std::move(fields));
    }
    return rows;
}

} // namespace vorn::util
