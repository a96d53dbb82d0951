// The user-life-table text layout: three sections, each once, the ages first.
#include "exchange/UserLifeTableText.h"
#include "platform/value/VbError.h"
#include "util/DelimitedText.h"
#include <QFileInfo>

namespace vorn {

namespace {

const char *const kPrefixes[] = {"[BAI]:", "[EXF]:", "[EXM]:"};

[[noreturn]] void refuse(const QString &what)
{
    throw vb::VbError(62, what);
}

// The cells of a line split at "|" as spreadsheets write them: a cell in double quotes (Calc quotes
// "[BAI]:0") stands for its text.
QStringList cellsOf(const QString &line)
{
    const std::vector<QStringList> rows = util::splitDelimited(line, QStringLiteral("\r\n"), QStringLiteral("|"),
                                                               false);
    return rows.empty() ? QStringList() : rows.front();
}

// The section prefix a line starts with ("[BAI]:"), upper case; the first cell's first six characters.
QString prefixOf(const QString &line)
{
    const QStringList cells = cellsOf(line);
    return cells.isEmpty() ? QString() : cells.first().left(6).toUpper();
}

// The values of a line after its prefix; a "|" after the last one closes it. Error 62 when the first value is
// not followed by a "|".
QStringList lineValues(const QString &line, int lineNo, const QString &file)
{
    QStringList values = cellsOf(line);
    if (values.size() < 2)
        refuse(QStringLiteral("line %1 of '%2': the first value is not followed by \"|\".")
                   .arg(QString::number(lineNo), file));
    values.first() = values.first().mid(6);
    if (values.last().trimmed().isEmpty())
        values.removeLast();
    return values;
}

} // namespace

vb::VArray parseUserLifeTableLines(const QStringList &lines, const QString &fileName)
{
    enum { Ages, Females, Males };
    const QString file = QFileInfo(fileName).fileName();
    QStringList values[3];
    int seenAt[3] = {0, 0, 0}; // the line (from 1) of each section; 0 while not met
    for (int i = 0; i < int(lines.size()); ++i) {
        const QString prefix = prefixOf(lines[i]);
        int section = -1;
        for (int s = 0; s < 3; ++s)
            if (prefix == QLatin1String(kPrefixes[s]))
                section = s;
        if (section < 0)
            continue;
        const int lineNo = i + 1;
        const QString name = QLatin1String(kPrefixes[section]);
        // A second line of a section would replace a line already matched against the ages.
        if (seenAt[section])
            refuse(QStringLiteral("line %1 of '%2' gives the line \"%3\" again (it came first at line %4).")
                       .arg(QString::number(lineNo), file, name, QString::number(seenAt[section])));
        if (section != Ages && !seenAt[Ages])
            refuse(QStringLiteral("line %1 of '%2' comes before the ages line \"[BAI]:\".")
                       .arg(QString::number(lineNo), file));
        values[section] = lineValues(lines[i], lineNo, file);
        seenAt[section] = lineNo;
        // A short line would repeat its last value down to age 100: one value per age is required.
        if (section != Ages && values[section].size() != values[Ages].size())
            refuse(QStringLiteral("line %1 of '%2' gives %3 life expectancies for %4 ages.")
                       .arg(QString::number(lineNo), file, QString::number(values[section].size()),
                            QString::number(values[Ages].size())));
    }
    for (int s = 0; s < 3; ++s)
        if (!seenAt[s])
            refuse(QStringLiteral("'%1' lacks the line \"%2\".").arg(file, QLatin1String(kPrefixes[s])));
    const int rows = int(values[Ages].size());
    vb::VArray out = vb::VArray::make2D(rows, 3);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < 3; ++c)
            out(r, c) = vb::Variant(values[c][r]);
    return out;
}

} // namespace vorn
