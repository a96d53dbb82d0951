// GphStp: reading the chart definitions into the property matrix, and the series names of the nine charts.
#include "charts/GphStp.h"
#include "kernel/AgeGroupAlign.h"
#include "platform/formats/TextCodec.h"
#include "platform/value/Runtime.h"
#include "platform/value/VbError.h"
#include <QDir>
#include <QFile>

namespace vorn::charts {

namespace {

// Lines end at CR, CR LF or LF; a last line without an end counts, an end at the very end adds no line.
QStringList splitLines(const QString &text)
{
    QStringList lines;
    QString line;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            lines << line;
            line.clear();
            // A CR directly before an LF takes that LF with it, so "a", CR LF, CR LF, "b" gives
            // three lines with one empty line between, not two.
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
                ++i;
        } else
            line += c;
    }
    if (!line.isEmpty())
        lines << line;
    return lines;
}

// Only spaces and tabs count as blank, and an empty string is blank too.
bool blank(const QString &s)
{
    for (QChar c : s)
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t'))
            return false;
    return true;
}

} // namespace

// A chart or property outside the matrix, or a matrix not yet allocated, reads as an Empty variant
// instead of raising, so the editor can load its controls before any definitions have been read.
vb::Variant ChartState::property(int chart, int k) const
{
    if (!MtxGphPrpty.isAllocated() || chart < 0 || chart > MtxGphPrpty.ubound(1) || k < 0 || k >= prp::kCount)
        return vb::Variant();
    return MtxGphPrpty(chart, k);
}

vb::Variant &ChartState::propertyRef(int chart, int k)
{
    return MtxGphPrpty(chart, k); // 9 outside the matrix
}

QString gphStpPath(const QString &programFolder)
{
    return QDir(programFolder).filePath(QStringLiteral("Gph.stp"));
}

// Both errors are raised before parsing starts, so a file that is missing or cannot be opened
// leaves the state as it was.
void ReadGphStp(const QString &path, ChartState &state, ChartLevel level, const QString &pag1Caption)
{
    QFile f(path);
    if (!f.exists())
        throw vb::VbError(vb::err::FileNotFound, QString(), QStringLiteral("ReadGphStp"));
    if (!f.open(QIODevice::ReadOnly))
        throw vb::VbError(vb::err::PathFileAccess, QString(), QStringLiteral("ReadGphStp"));
    parseGphStp(f.readAll(), state, level, pag1Caption);
}

void parseGphStp(const QByteArray &bytes, ChartState &state, ChartLevel level, const QString &pag1Caption)
{
    // The count is reset before the size checks, while the matrix is replaced only after them: too
    // few or too many lines leave the count at 1 beside the earlier matrix.
    state.iGphLnCnt = 1;
    // Written by hand as often as not: UTF-8 when it is valid UTF-8, else the Windows code page.
    const QStringList lines = splitLines(formats::decodeExchangeText(bytes));
    const qsizetype n = lines.size();
    if (n < 2)
        throw vb::VbError(vb::err::SubscriptOutOfRange);
    if (n > 32767)
        throw vb::VbError(vb::err::Overflow);
    // One row for each line after the header: ten lines give rows 0 to 8. The matrix is allocated
    // before the header is looked at, so a wrong header leaves rows of Empty values.
    state.MtxGphPrpty = vb::VArray({{0, int(n) - 2}, {0, prp::kCount - 1}});
    // The header is compared whole and with its case; blanks after it are allowed, as after a chart line.
    QString header = lines[0];
    // The isEmpty test must come first: blank() is true for an empty string, and the loop would
    // never end on a header of blanks alone.
    while (!header.isEmpty() && blank(header.right(1)))
        header.chop(1);
    if (header != QLatin1String("[DisplayGraph]"))
        return;
    for (qsizetype i = 1; i < n; ++i) {
        QString rest = lines[i];
        int k = 0;
        while (!rest.isEmpty()) {
            const qsizetype p1 = rest.indexOf(QLatin1Char('{'));
            if (p1 < 0) {
                if (blank(rest))
                    break;
                throw vb::VbError(vb::err::InvalidCall, QString(), QStringLiteral("ReadGphStp"));
            }
            // The search starts at the opening brace, so the value runs to the first "}" after it
            // and may itself hold a "{": "{a{b}" stores "a{b".
            const qsizetype p2 = rest.indexOf(QLatin1Char('}'), p1);
            if (p2 < 0)
                throw vb::VbError(vb::err::InvalidCall, QString(), QStringLiteral("ReadGphStp"));
            if (k >= prp::kCount)
                throw vb::VbError(vb::err::SubscriptOutOfRange, QString(), QStringLiteral("ReadGphStp"));
            state.MtxGphPrpty(state.iGphLnCnt - 1, k) = vb::Variant(rest.mid(p1 + 1, p2 - p1 - 1));
            rest = rest.mid(p2 + 1);
            ++k;
        }
        ++state.iGphLnCnt;
    }
    if (level != ChartLevel::Pag1)
        return;
    static const char *const titles[] = {
        "YLD & YLL Rates by ",
        "Percentage Distribution of IDALYs by Age Group To Total DALYs, by ",
        "Male-Female Ratio of YLD and YLL Rates by ",
        "Group I,II,III as a Percentage of Total IDALY by ",
        "Group I,II,III as a Percentage of Total PDALY by ",
    };
    // Chart 4 takes titles[0] and chart 8 titles[4], replacing the titles read from the file. A
    // file of fewer than ten lines has no row 8, and propertyRef raises 9.
    for (int c = 4; c <= 8; ++c)
        state.propertyRef(c, prp::PrpChtTitle) = vb::Variant(QString::fromLatin1(titles[c - 4]) + pag1Caption);
}

void SetGphSeriesLbls(const vb::VArray &arrResult, ChartState &state)
{
    const vb::Variant labels = FnGetAsgLbls(arrResult, 1);
    QStringList ages;
    if (labels.isArray()) {
        const vb::VArray &l = labels.array();
        const int count = l.ubound(1) - l.lbound(1) + 1;
        // Only the first half of the labels is used, each without its first character: "M0-4"
        // would become "0-4Yrs".
        for (int i = 0; i < count / 2; ++i) {
            const vb::Variant &v = l(l.lbound(1) + i);
            ages << (v.isNull() ? QString() : vb::CStr(v)).mid(1) + QStringLiteral("Yrs");
        }
    }
    // iGphLnCnt - 2 is the last chart row. Ten lines give 8, just enough for the nine charts; rows
    // beyond those get no names.
    if (state.iGphLnCnt - 2 < kChartCount - 1)
        throw vb::VbError(vb::err::SubscriptOutOfRange, QString(), QStringLiteral("SetGphSeriesLbls"));
    state.VctrGphSrsLbls = vb::VArray({{0, state.iGphLnCnt - 2}});
    const QString names[kChartCount] = {
        QStringLiteral("YLD"),
        QStringLiteral("YLL"),
        QStringLiteral("IDALY"),
        QStringLiteral("PDALY"),
        QStringLiteral("YLD,YLL"),
        ages.join(QLatin1Char(',')),
        QStringLiteral("YLD,YLL"),
        QStringLiteral("Group I,Group II,Group III"),
        QStringLiteral("Group I,Group II,Group III"),
    };
    for (int k = 0; k < kChartCount; ++k)
        state.VctrGphSrsLbls(k) = vb::Variant(names[k]);
}

} // namespace vorn::charts
