// The block readers of the constant tables; their grammar and results are fixed, the callers judge the results.
#include "setup/StpBlockReaders.h"
#include "setup/StpLineReader.h"
#include "platform/value/VbError.h"
#include <array>
#include <vector>

namespace vorn {

namespace {

using Rows = std::vector<QStringList>;

vb::Variant count16(int n)
{
    return vb::Variant(int16_t(n));
}

// Rows of another width than the first are dropped (but were counted by the caller).
void appendRow(Rows &rows, const QStringList &row)
{
    if (rows.empty() || rows.front().size() == row.size())
        rows.push_back(row);
}

vb::Variant toTable(const Rows &rows)
{
    const int cols = rows.empty() ? 0 : int(rows.front().size());
    vb::VArray a = vb::VArray::make2D(int(rows.size()), cols);
    for (int r = 0; r < int(rows.size()); ++r)
        for (int c = 0; c < cols; ++c)
            a(r, c) = vb::Variant(rows[size_t(r)].at(c));
    return vb::Variant(a);
}

vb::VbError invalidCall()
{
    return vb::VbError(vb::err::InvalidCall, QStringLiteral("Invalid procedure call or argument"));
}

// A line of a block that is not what the block holds, named by the file, its line and the block; the number stays
// the one the readers' callers know (5 a line without "|", 13 a life table's lines out of order).
vb::VbError badLine(int number, const StpLineReader &in, const QString &block, const QString &what)
{
    return vb::VbError(number, QStringLiteral("The setup file '%1', line %2 (block %3): %4")
                                   .arg(in.fileName())
                                   .arg(in.lineNumber())
                                   .arg(block.trimmed(), what));
}

QString shown(const QString &line)
{
    return line.size() > 60 ? line.left(57) + QStringLiteral("...") : line;
}

// The cells of a block's row; a line without "|" is refused naming its place.
QStringList rowOf(const QString &line, const StpLineReader &in, const QString &block)
{
    if (!line.contains(QLatin1Char('|')))
        throw badLine(vb::err::InvalidCall, in, block,
                      QStringLiteral("\"%1\" is not a row of cells separated by \"|\".").arg(shown(line)));
    return splitStpRow(line);
}

// Fills one column of a life table: one value per age of the ages line, or the row is refused naming both
// counts (a value made up or dropped here would be written back into the file).
void fillColumn(std::vector<std::array<vb::Variant, 3>> &table, int col, const QString &prefix, const QString &text,
                const StpLineReader &in, const QString &block)
{
    const QStringList values = rowOf(text, in, block);
    if (size_t(values.size()) != table.size())
        throw badLine(vb::err::InvalidCall, in, block,
                      QStringLiteral("%1 gives %2 values for the %3 ages of [BAI]:; each age takes one value.")
                          .arg(prefix)
                          .arg(values.size())
                          .arg(table.size()));
    for (size_t j = 0; j < table.size(); ++j)
        table[j][size_t(col)] = vb::Variant(values.at(qsizetype(j)));
}

} // namespace

QStringList splitStpRow(const QString &line)
{
    qsizetype p = line.indexOf(QLatin1Char('|'));
    if (p < 0)
        throw invalidCall();
    QStringList cells;
    cells.append(line.left(p));
    QString rest = line.mid(p + 1);
    while (!rest.isEmpty()) {
        p = rest.indexOf(QLatin1Char('|'));
        if (p >= 0) {
            cells.append(rest.left(p));
            rest = rest.mid(p + 1);
        } else {
            cells.append(rest);
            break;
        }
    }
    return cells;
}

bool isStpHeader(const QString &line, const QString &header)
{
    return line.trimmed().compare(header.trimmed(), Qt::CaseInsensitive) == 0;
}

vb::Variant LoadStdLifeExp(const QString &stpPath, const QString &header)
{
    StpLineReader in(stpPath);
    bool found = false;
    while (!in.atEnd()) {
        if (isStpHeader(in.next(), header)) {
            found = true;
            break;
        }
    }
    if (!found)
        return count16(0);

    int recognised = 0;
    bool haveTable = false;
    int width = 0;                                 // 2 after "[BAI]:", 3 once "[EXM]:" widened it
    std::vector<std::array<vb::Variant, 3>> table; // rows of (age, female, male)
    for (int k = 0; k < 3; ++k) {
        const QString line = in.next();
        const QString prefix = line.left(6).trimmed().toUpper();
        const QString text = line.mid(6);
        if (prefix == QLatin1String("[BAI]:")) {
            ++recognised;
            if (text.isEmpty())
                throw badLine(vb::err::TypeMismatch, in, header, QStringLiteral("[BAI]: gives no ages."));
            const QStringList ages = rowOf(text, in, header);
            table.assign(size_t(ages.size()), {});
            for (qsizetype j = 0; j < ages.size(); ++j)
                table[size_t(j)][0] = vb::Variant(ages.at(j));
            haveTable = true;
            width = 2;
        } else if (prefix == QLatin1String("[EXF]:") || prefix == QLatin1String("[EXM]:")) {
            ++recognised;
            if (!haveTable)
                throw badLine(vb::err::TypeMismatch, in, header,
                              QStringLiteral("%1 comes before the ages ([BAI]:), which it needs.").arg(prefix));
            if (!text.contains(QLatin1Char('|')))
                throw badLine(vb::err::InvalidCall, in, header,
                              QStringLiteral("\"%1\" is not a row of cells separated by \"|\".").arg(shown(line)));
            const bool male = prefix == QLatin1String("[EXM]:");
            if (male)
                width = 3;
            fillColumn(table, male ? 2 : 1, prefix, text, in, header);
        }
    }
    if (recognised != 3)
        return count16(recognised);

    vb::VArray a = vb::VArray::make2D(int(table.size()), width);
    for (int r = 0; r < int(table.size()); ++r)
        for (int c = 0; c < width; ++c)
            a(r, c) = table[size_t(r)][size_t(c)];
    return vb::Variant(a);
}

vb::Variant LoadOAIGD(const QString &stpPath)
{
    StpLineReader in(stpPath);
    const QString end = QString::fromLatin1(kStp27Hyphens);
    const QString header = QString::fromLatin1(kHdrOAIGD);
    Rows rows;
    int n = 0;
    while (!in.atEnd()) {
        if (!isStpHeader(in.next(), header))
            continue;
        in.next(); // the 28-hyphen line, unread
        for (QString line = in.next(); line != end; line = in.next()) {
            if (line.isEmpty())
                continue;
            const QStringList row = rowOf(line, in, header);
            ++n;
            appendRow(rows, row);
        }
    }
    if (n == 36)
        return toTable(rows);
    return count16(n);
}

vb::Variant FnReadStpBlock(const QString &stpPath, const QString &startMarker, const QString &endMarker)
{
    StpLineReader in(stpPath);
    Rows rows;
    int n = 0;
    while (!in.atEnd()) {
        if (!isStpHeader(in.next(), startMarker))
            continue;
        for (QString line = in.next(); !isStpHeader(line, endMarker); line = in.next()) {
            if (line.isEmpty())
                continue;
            const QStringList row = rowOf(line, in, startMarker);
            ++n;
            appendRow(rows, row);
        }
    }
    if (n == 5)
        return toTable(rows);
    return count16(n);
}

vb::Variant LoadPanel(int k, const QString &stpPath)
{
    if (k < 0 || k > 4)
        throw invalidCall();
    const QString own = QStringLiteral("[PANEL %1]").arg(k);
    const bool last = k == 4;
    const QString following = last ? QString::fromLatin1(kStp27Hyphens) : QStringLiteral("[PANEL %1]").arg(k + 1);
    StpLineReader in(stpPath);
    vb::Variant result;
    while (!in.atEnd()) {
        const QString line = in.next();
        const bool hit = last ? line == following : isStpHeader(line, following);
        if (hit)
            result = FnReadStpBlock(stpPath, own, following);
    }
    return result;
}

} // namespace vorn
