/*
 * Turns a list of age intervals, typed or preset, into a table of male, female and persons sums
 * taken from a four-dimensional array. checkIntervals judges a typed list; regroupByInterval does
 * not check it again, but reads each interval as numbers and adds up the source rows that start in
 * it, with the columns picked by the layout from sexLayoutOf. Both use isOpenMark and the same
 * rule for an empty last end, so they agree on which row is open. presetTopAge supplies a top age
 * for fiveYearAgeGroups. Nothing is kept between calls.
 */
#include "demography/PopDeathRegroup.h"
#include "platform/value/Runtime.h"

namespace vorn::demog {

using vb::Variant;
using vb::VArray;

namespace {

// Empty text is refused outright, since the loop alone would let it pass. A sign, a point or an
// inner blank fails too, so "-5" and "4.5" are no ages.
bool digits(const QString &s)
{
    if (s.isEmpty())
        return false;
    for (QChar c : s)
        if (!c.isDigit())
            return false;
    return true;
}

// A negative end stands for the open interval and becomes "w": {60, -1} gives the row 60 to w.
std::vector<AgeInterval> make(std::initializer_list<std::pair<int, int>> spans)
{
    std::vector<AgeInterval> out;
    for (auto [lo, hi] : spans)
        out.push_back({QString::number(lo), hi < 0 ? QStringLiteral("w") : QString::number(hi)});
    return out;
}

} // namespace

bool isOpenMark(const QString &eai)
{
    return eai.trimmed().compare(QLatin1String("w"), Qt::CaseInsensitive) == 0;
}

// The code is trimmed and upper-cased first, so " mf" gives MaleFemale. A code that matches
// nothing gives None, for which regroupByInterval returns the two age columns alone.
SexLayout sexLayoutOf(const QString &code)
{
    const QString c = code.trimmed().toUpper();
    if (c == QLatin1String("M"))
        return SexLayout::Male;
    if (c == QLatin1String("F"))
        return SexLayout::Female;
    if (c == QLatin1String("P"))
        return SexLayout::Persons;
    if (c == QLatin1String("MF"))
        return SexLayout::MaleFemale;
    if (c == QLatin1String("ALL"))
        return SexLayout::All;
    return SexLayout::None;
}

IntervalCheck checkIntervals(const std::vector<AgeInterval> &intervals)
{
    if (intervals.empty() || intervals.front().bai.trimmed().isEmpty())
        return {1, 0, QStringLiteral("The Age Intervals are not set, Please enter the Age Intervals")};
    // Starting at -1 lets the first interval begin at age 0. After 0-4 the value is 4, so a next
    // BAI of 4 is refused and 5 passes; 10 passes too, as gaps are allowed.
    int previousEnd = -1;
    const int n = int(intervals.size());
    for (int i = 0; i < n; ++i) {
        const int row = i + 1;
        const QString bai = intervals[size_t(i)].bai.trimmed();
        const QString eai = intervals[size_t(i)].eai.trimmed();
        const bool last = i == n - 1;
        if (!digits(bai))
            return {row, 0, QStringLiteral("The BAI of row %1 should be a whole number of years.").arg(row)};
        const int lo = bai.toInt();
        if (lo <= previousEnd)
            return {row, 0, QStringLiteral("The BAI value entered must be greater than previous row EAI value")};
        // The open end is tested before digits(), which would refuse both "w" and an empty text.
        if (isOpenMark(eai) || (last && eai.isEmpty())) {
            if (!last)
                return {row, 1, QStringLiteral("Only the last age interval can be open (EAI \"w\").")};
            break;
        }
        if (!digits(eai))
            return {row, 1, QStringLiteral("The EAI of row %1 should be a whole number of years or \"w\".").arg(row)};
        const int hi = eai.toInt();
        if (hi < lo)
            return {row, 1, QStringLiteral("The EAI value should not be Less than BAI value")};
        previousEnd = hi;
    }
    return {};
}

int studyYearIndex(const Variant &VctrYrLst, int iBDSYear)
{
    if (!VctrYrLst.isArray())
        return 0;
    const VArray &years = VctrYrLst.array();
    // The first matching year wins. Entries are compared by the whole part of their number, and
    // empty ones are passed over.
    for (int i = years.lbound(1); i <= years.ubound(1); ++i)
        if (!years(i).isEmpty() && int(vb::Val(vb::CStr(years(i)))) == iBDSYear)
            return i;
    return 0;
}

VArray regroupByInterval(const Variant &source, int y, int b, const std::vector<AgeInterval> &intervals,
                         SexLayout layout)
{
    QStringList headers{QStringLiteral("BAI"), QStringLiteral("EAI")};
    switch (layout) {
    case SexLayout::Male: headers << QStringLiteral("M"); break;
    case SexLayout::Female: headers << QStringLiteral("F"); break;
    case SexLayout::Persons: headers << QStringLiteral("Persons"); break;
    case SexLayout::MaleFemale: headers << QStringLiteral("M") << QStringLiteral("F"); break;
    case SexLayout::All: headers << QStringLiteral("M") << QStringLiteral("F") << QStringLiteral("Persons"); break;
    case SexLayout::None: break;
    }
    const int rows = int(intervals.size()) + 1;
    VArray out = VArray::make2D(rows, int(headers.size()));
    for (int c = 0; c < headers.size(); ++c)
        out(0, c) = Variant(headers[c]);

    // A source of another shape, or a y or b outside its bounds, still gives the full table, with
    // zeros as sums.
    const bool usable = source.isArray() && source.array().rank() == 4;
    const int n = int(intervals.size());
    for (int r = 0; r < n; ++r) {
        const AgeInterval &iv = intervals[size_t(r)];
        out(r + 1, 0) = Variant(iv.bai);
        out(r + 1, 1) = Variant(iv.eai);
        const double lo = vb::Val(iv.bai);
        const bool open = isOpenMark(iv.eai) || (r == n - 1 && iv.eai.trimmed().isEmpty());
        const double hi = vb::Val(iv.eai);
        double male = 0, female = 0, persons = 0;
        if (usable) {
            const VArray &a = source.array();
            if (y >= a.lbound(1) && y <= a.ubound(1) && b >= a.lbound(2) && b <= a.ubound(2)) {
                for (int k = a.lbound(3); k <= a.ubound(3); ++k) {
                    const Variant &start = a(y, b, k, 0);
                    if (start.isEmpty() || start.isNull())
                        continue;
                    const double s = start.toDouble();
                    // A source row goes whole into the interval its start age falls in, both ends
                    // included, and is never split: with 5-12, a group starting at 10 counts in
                    // full. A start age in a gap between intervals is counted nowhere.
                    if (!(open ? s >= lo : (lo <= s && s <= hi)))
                        continue;
                    male += a(y, b, k, 3).toDouble();
                    female += a(y, b, k, 2).toDouble();
                    persons += a(y, b, k, 4).toDouble();
                }
            }
        }
        // Rounding comes last, on the sums. With All, a male sum of 1.5 and a female sum of 1.5
        // show as 2 and 2 beside Persons 3.
        auto put = [&](int col, double v) { out(r + 1, col) = Variant(vb::roundHalfEven(v)); };
        switch (layout) {
        case SexLayout::Male: put(2, male); break;
        case SexLayout::Female: put(2, female); break;
        case SexLayout::Persons: put(2, persons); break;
        case SexLayout::MaleFemale:
            put(2, male);
            put(3, female);
            break;
        case SexLayout::All:
            put(2, male);
            put(3, female);
            put(4, male + female);
            break;
        case SexLayout::None: break;
        }
    }
    return out;
}

int presetTopAge(const Variant &ArrPop4D, int y)
{
    if (!ArrPop4D.isArray() || ArrPop4D.array().rank() != 4)
        return 0;
    const VArray &a = ArrPop4D.array();
    // A year outside the array falls back to the first year instead of giving 0.
    if (y < a.lbound(1) || y > a.ubound(1))
        y = a.lbound(1);
    const int b = a.lbound(2);
    const int last = a.ubound(3);
    if (last - a.lbound(3) < 1)
        return 0;
    const int s1 = int(vb::roundHalfEven(a(y, b, last - 1, 0).toDouble()));
    const int s2 = int(vb::roundHalfEven(a(y, b, last, 0).toDouble()));
    // The smaller start age serves whichever order the last two rows stand in: 75 then 80 gives
    // 75, and so does 80 then 75.
    return std::min(s1, s2);
}

std::vector<AgeInterval> fiveAgeGroups()
{
    return make({{0, 4}, {5, 14}, {15, 44}, {45, 59}, {60, -1}});
}

std::vector<AgeInterval> sevenAgeGroups()
{
    return make({{0, 4}, {5, 14}, {15, 29}, {30, 44}, {45, 59}, {60, 69}, {70, -1}});
}

std::vector<AgeInterval> fiveYearAgeGroups(int topAge)
{
    std::vector<AgeInterval> out;
    // With topAge 75 the end must stay below 80, so the last group made is 75-79, which becomes
    // 75-w below. topAge 0 makes 0-4 alone, which ends as 0-w.
    for (int lo = 0, hi = 4; hi < topAge + 5; lo += 5, hi += 5)
        out.push_back({QString::number(lo), QString::number(hi)});
    // Only a topAge below 0 makes no group; the row added here keeps back() valid.
    if (out.empty())
        out.push_back({QStringLiteral("0"), QString()});
    out.back().eai = QStringLiteral("w");
    return out;
}

} // namespace vorn::demog
