// The sheet-text reader: one separator per file, found from its first line.
#include "exchange/SheetText.h"
#include "platform/formats/DecimalComma.h"
#include "platform/value/VbError.h"
#include "util/DelimitedText.h"
#include <QDir>
#include <QRegularExpression>
#include <algorithm>

namespace vorn::exchange {

namespace {

// Whether line holds c outside double quotes.
bool holdsOutsideQuotes(const QString &line, QChar c)
{
    // A doubled quote inside a quoted field flips the state twice and so leaves it as it was. In
    // "a""b;c";d the first semicolon is met while quoted is true and passed over; the second,
    // after the closing quote, returns true.
    bool quoted = false;
    for (const QChar ch : line) {
        if (ch == QLatin1Char('"'))
            quoted = !quoted;
        else if (ch == c && !quoted)
            return true;
    }
    return false;
}

QString separatorName(QChar c)
{
    return c == QLatin1Char('\t') ? QStringLiteral("tabs") : QStringLiteral("\";\"");
}

[[noreturn]] void refuseMixed(const QString &path, int lineNo, QChar own)
{
    const QChar other = own == QLatin1Char('\t') ? QLatin1Char(';') : QLatin1Char('\t');
    throw vb::VbError(62, QStringLiteral("The fields of '%1' are separated by %2 and by %3 (line %4): save it again "
                                         "with one field separator (tabs or \";\") and import it again.")
                              .arg(QDir::toNativeSeparators(path), separatorName(own), separatorName(other))
                              .arg(lineNo));
}

} // namespace

SheetText readSheetText(const QString &text, const QString &path)
{
    // \r\n stands first so that a Windows line end counts as one break; with \r tried first, an
    // empty line would appear after each line and the reported line numbers would run ahead.
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    const QStringList lines = text.split(lineEnd);
    SheetText out;
    QChar sep;
    for (int i = 0; i < int(lines.size()); ++i) {
        const QString &line = lines[i];
        // Blank lines are dropped, but i still counts them, so the numbers stay those of the file.
        if (line.trimmed().isEmpty())
            continue;
        const bool tab = holdsOutsideQuotes(line, QLatin1Char('\t'));
        const bool semicolon = holdsOutsideQuotes(line, QLatin1Char(';'));
        if (sep.isNull()) {
            if (tab && semicolon)
                refuseMixed(path, i + 1, QLatin1Char('\t'));
            sep = tab ? QLatin1Char('\t') : QLatin1Char(';');
        } else if (sep == QLatin1Char('\t') ? semicolon && !tab : tab && !semicolon) {
            refuseMixed(path, i + 1, sep);
        }
        const std::vector<QStringList> rows = util::splitDelimited(line, QStringLiteral("\r\n"), QString(sep), false);
        const QStringList fields = rows.empty() ? QStringList{QString()} : rows.front();
        if (std::all_of(fields.begin(), fields.end(), [](const QString &s) { return s.trimmed().isEmpty(); }))
            continue; // a line of separators only carries nothing
        // The two lists grow together, so lineNos[n] belongs to records[n].
        out.records.push_back(fields);
        out.lineNos.push_back(i + 1);
    }
    // Runs after the loop so that the commas are judged over all records of the file, not line by
    // line.
    out.note = formats::readDecimalCommas(out.records, path);
    return out;
}

} // namespace vorn::exchange
