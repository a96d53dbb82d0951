/*
 * Turns a column of starting ages into sorted age-sex group labels, and reads ages back out of
 * such labels. A label is one sex letter followed by an age, a range of ages or an open range
 * ending in "-w". ASGDfn chooses by code between building labels from the definition table and
 * building a table of bounds from an existing label list, so the labels have to be made before the
 * bounds. The parsing functions depend on the exact form that the label builder writes, and the
 * two must change together.
 */
#include "compinputs/AgeSexGroups.h"
#include "compinputs/ArraySort.h"
#include "platform/value/Runtime.h"
#include <vector>

namespace vorn {

using vb::Variant;
using vb::VArray;
using vb::VbError;

// For "M05-9" the hyphen is at position 4, so the text read is "05-" and the result 5; "M0" has no
// hyphen and is read to its end.
double FnGetLwrAge(const Variant &label)
{
    const QString s = label.toString();
    const int p = vb::InStr(s, QStringLiteral("-"));
    // Mid from the second character to the hyphen takes the hyphen in; Val stops there.
    const QString part = p > 0 ? vb::Mid(s, 2, p - 1) : vb::Mid(s, 2);
    return vb::Val(part);
}

// The result is one above the last age in the label: "M05-9" gives 10 and "M0" gives 1. An open
// group gives the text "W" in capitals whatever the label's case, and any other ending gives
// Empty, so callers must test the type before calculating.
Variant FnGetUprAge(const Variant &label)
{
    const QString s = label.toString();
    const int p = vb::InStr(s, QStringLiteral("-"));
    if (p == 0)
        return Variant(FnGetLwrAge(label) + 1.0);
    const QString tail = vb::Mid(s, p + 1);
    const Variant t(tail);
    if (vb::IsNumeric(t))
        return Variant(t.toDouble() + 1.0);
    if (tail.startsWith(QLatin1Char('w')) || tail.startsWith(QLatin1Char('W')))
        return Variant(QStringLiteral("W"));
    return Variant();
}

Variant FnAgeGrpWidth(const Variant &label)
{
    const Variant upper = FnGetUprAge(label);
    if (upper.isString())
        return upper;
    const double width = upper.toDouble() - FnGetLwrAge(label) + 1.0;
    return Variant(Variant(width).toInt());
}

namespace {

// Headings and unused cells are skipped, and the starts keep their row order. They are not sorted
// here, yet each label ends one year before the next start, so the column must already be
// ascending.
std::vector<Variant> collectStarts(const Variant &def, int column)
{
    const VArray &d = def.array();
    std::vector<Variant> starts;
    for (int r = 0; r <= d.ubound(1); ++r) {
        const Variant &cell = d.at({r, column});
        if (!cell.isEmpty() && vb::IsNumeric(cell))
            starts.push_back(cell);
    }
    // An empty list is raised as an error, which ASGDfn reports, instead of giving an empty label
    // list.
    if (starts.empty())
        throw VbError(vb::err::SubscriptOutOfRange);
    return starts;
}

// Pads 1 to 9 so that labels compared as text keep age order: "M05-9" comes before "M10-14", while
// "M5-9" would come after it. Age 0 is left as "0".
QString startText(const Variant &s, bool leadingZero)
{
    const QString t = vb::CStr(s);
    if (leadingZero) {
        const double v = vb::Val(t);
        if (v > 0 && v < 10)
            return QStringLiteral("0") + t;
    }
    return t;
}

// The label of start j for one sex letter.
QString labelFor(const QString &letter, const std::vector<Variant> &starts, size_t j)
{
    const Variant &s = starts[j];
    // The last start has no successor to end it, so it becomes the open group: 85 gives "M85-w".
    if (j + 1 == starts.size())
        return letter + vb::CStr(s) + QStringLiteral("-w");
    const double lastYear = starts[j + 1].toDouble() - 1.0;
    // Reached when the next start is 1, so the infant group is written "M0" without a range.
    // Starts 1 and 5 give "M01-4".
    if (lastYear == 0)
        return letter + vb::CStr(s);
    return letter + startText(s, true) + QLatin1Char('-') + vb::CStr(Variant(lastYear));
}

Variant sortedList(const std::vector<QString> &labels)
{
    VArray list = VArray::make1D(int(labels.size()));
    for (size_t i = 0; i < labels.size(); ++i)
        list.at({int(i)}) = Variant(labels[i]);
    SortArray(list, -1, 1);
    return Variant(list);
}

Variant boundsTable(const Variant &labelList)
{
    const VArray &list = labelList.array();
    const int last = list.ubound(1);
    VArray table = VArray::make2D(last + 1, 3);
    for (int i = list.lbound(1); i <= last; ++i) {
        const Variant &label = list.at({i});
        table.at({i, 0}) = label;
        const double lower = FnGetLwrAge(label);
        table.at({i, 1}) = Variant(lower);
        const Variant upper = FnGetUprAge(label);
        // Text from FnGetUprAge marks the open group, which has no upper age to calculate with, so
        // 999 is stored in its place.
        if (upper.isString())
            table.at({i, 2}) = Variant(int16_t(999));
        else
            table.at({i, 2}) = Variant(upper.toDouble() - lower + 1.0);
    }
    return Variant(table);
}

} // namespace

void ASGDfnMF(const Variant &ArrAgeDfn, int column, Variant &result)
{
    const std::vector<Variant> starts = collectStarts(ArrAgeDfn, column);
    std::vector<QString> labels;
    labels.reserve(2 * starts.size());
    for (size_t j = 0; j < starts.size(); ++j) {
        labels.push_back(labelFor(QStringLiteral("M"), starts, j));
        labels.push_back(labelFor(QStringLiteral("F"), starts, j));
    }
    result = sortedList(labels);
}

void ASGDfnP(const Variant &ArrAgeDfn, int column, Variant &result)
{
    const std::vector<Variant> starts = collectStarts(ArrAgeDfn, column);
    std::vector<QString> labels;
    labels.reserve(starts.size());
    for (size_t j = 0; j < starts.size(); ++j)
        labels.push_back(labelFor(QStringLiteral("P"), starts, j));
    result = sortedList(labels);
}

// Codes 0 to 2 and 7 to 9 select definition column 0, 1 or 2, for labels by sex or with the letter
// P; code 8 reads column 1. Codes 3 to 5 all do the same work and use only labelList. Any other
// code returns true and leaves result as it was, and so does a caught error, but with false,
// because result is assigned only once the new value is complete.
bool ASGDfn(const Variant &ArrAgeDfn, int code, Variant &result, const Variant &labelList, ui::NoticeSink *messages)
{
    try {
        switch (code) {
        case 0:
        case 1:
        case 2: ASGDfnMF(ArrAgeDfn, code, result); break;
        case 3:
        case 4:
        case 5: result = boundsTable(labelList); break;
        case 7:
        case 8:
        case 9: ASGDfnP(ArrAgeDfn, code - 7, result); break;
        default: break;
        }
        return true;
    } catch (const VbError &e) {
        ui::notify(messages, {QStringLiteral("Error from ASGDfn :  ") + e.description()});
        return false;
    }
}

} // namespace vorn
