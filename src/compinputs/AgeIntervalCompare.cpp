/*
 * Reshapes and compares tables of ages and counts held as Variants. The mapping turns both tables
 * into integers, sorts them by starting age and then adds each source row into the target interval
 * that contains its start. The comparison cuts a table with a header row into columns and scores
 * them one at a time against a reference column. Several functions rewrite the Variants passed to
 * them, so a caller that still needs the original table must keep a copy. Where a VbError is
 * caught, it goes through one reporting helper and the caller gets Empty or 0.
 */
#include "compinputs/AgeIntervalCompare.h"
#include "compinputs/ArraySort.h"
#include "compinputs/InputRun.h"
#include "platform/value/Arith.h"
#include "platform/value/Runtime.h"
#include <cmath>

namespace vorn {

using vb::Variant;
using vb::VArray;
using vb::VbError;

namespace {

// An error whose number is zero or negative is dropped without a message, so the Empty or 0 result
// is then the caller's only sign of failure.
void report(ui::NoticeSink *messages, const VbError &e)
{
    if (e.number() > 0)
        ui::notify(messages, {e.description(), ui::Severity::Plain});
}

// Null, the number 0 and text made only of spaces do not count as blank, so a row holding one of
// them is kept.
bool isBlankText(const Variant &v)
{
    return v.isEmpty() || (v.isString() && v.toString().isEmpty());
}

// The table without the rows whose every cell is empty text, renumbered from 0; the empty text when no row is
// left or the argument holds no table.
Variant withoutBlankRows(const Variant &table)
{
    if (!table.isArray())
        return Variant(QString());
    const VArray &t = table.array();
    std::vector<int> keep;
    for (int r = t.lbound(1); r <= t.ubound(1); ++r) {
        bool blank = true;
        for (int c = t.lbound(2); c <= t.ubound(2) && blank; ++c)
            blank = isBlankText(t.at({r, c}));
        if (!blank)
            keep.push_back(r);
    }
    if (keep.empty())
        return Variant(QString());
    // Rows are renumbered from 0 but columns keep their own indexes, so a table whose columns
    // start at 1 comes out with an unused, Empty column 0.
    VArray out({{0, int(keep.size()) - 1}, {0, t.ubound(2)}});
    for (size_t i = 0; i < keep.size(); ++i)
        for (int c = t.lbound(2); c <= t.ubound(2); ++c)
            out.at({int(i), c}) = t.at({keep[i], c});
    return Variant(out);
}

// Goes through text so that Val can take a leading number and ignore what follows: "12 yrs" gives
// 12, text without a number gives 0, and 2.5 rounds to the even 2.
int16_t integerOf(const Variant &cell)
{
    return vb::CInt(Variant(vb::Val(vb::CStr(cell))));
}

} // namespace

Variant CnvArrToInt(Variant &table, ui::NoticeSink *messages)
{
    try {
        table = withoutBlankRows(table);
        const VArray &t = table.array();
        VArray out({{0, t.ubound(1)}, {0, t.ubound(2)}});
        for (int r = 0; r <= t.ubound(1); ++r)
            for (int c = t.lbound(2); c <= t.ubound(2); ++c)
                out.at({r, c}) = Variant(integerOf(t.at({r, c})));
        return Variant(out);
    } catch (const VbError &e) {
        report(messages, e);
        return Variant();
    }
}

// With target starts 0 and 5 and source starts 0, 1, 5 and 10, target row 0 sums the source rows 0
// and 1, and row 1 sums 5 and 10. Only the starts of the target are used; its other columns do not
// reach the result.
Variant FnMapAgeIntervals(Variant &target, Variant &source, ui::NoticeSink *messages)
{
    if (!target.isArray() || !source.isArray())
        return Variant();
    try {
        target = CnvArrToInt(target, messages);
        source = CnvArrToInt(source, messages);
        // The conversion gives Empty when it fails, so both results are tested again before they
        // are read as arrays.
        if (!target.isArray() || !source.isArray())
            return Variant();
        // The loop below takes the next row's start as the end of an interval, and the test on row
        // 0 takes it as the lowest age; both need ascending starts.
        SortArray(target, 0, 1);
        SortArray(source, 0, 1);
        const VArray &T = target.array();
        const VArray &S = source.array();
        const int lastT = T.ubound(1), lastS = S.ubound(1), lastCol = S.ubound(2);
        if (lastS <= lastT)
            return Variant();
        // Only a target that begins too low is refused. If it begins above the source, the source
        // rows below its first start fall in no interval and are left out of the sums.
        if (T.at({0, 0}).toDouble() < S.at({0, 0}).toDouble())
            return Variant();

        VArray R({{0, lastT}, {0, lastCol}});
        for (int i = 0; i <= lastT; ++i) {
            const double lo = T.at({i, 0}).toDouble();
            const bool open = i == lastT;
            const double hi = open ? 0 : T.at({i + 1, 0}).toDouble();
            for (int j = 0; j <= lastS; ++j) {
                const double s = S.at({j, 0}).toDouble();
                // The interval includes its start and excludes the next one. Where two target rows
                // share a start, the earlier has no width and receives nothing.
                if (s < lo || (!open && s >= hi))
                    continue;
                // Written only once a source row falls in the interval, which is why a target row
                // without any stays wholly Empty.
                R.at({i, 0}) = T.at({i, 0});
                for (int c = 1; c <= lastCol; ++c)
                    R.at({i, c}) = vb::add(R.at({i, c}), S.at({j, c}));
            }
        }
        return Variant(R);
    } catch (const VbError &e) {
        report(messages, e);
        return Variant();
    }
}

int16_t FnDissimilarity(const Variant &a, const Variant &b, ui::NoticeSink *messages)
{
    try {
        if (!a.isArray() || !b.isArray() || a.array().ubound(1) != b.array().ubound(1))
            return 0;
        const VArray &x = a.array();
        const VArray &y = b.array();
        int16_t s = 0;
        // Because the running sum is rounded each time, fractions do not build up: two differences
        // of 0.5 give 0, then 0 again. With whole numbers, differences of 2, 3 and 0 sum to 5, and
        // the half, 2.5, is returned as 2.
        for (int i = 0; i <= x.ubound(1); ++i)
            s = vb::CInt(Variant(double(s) + std::fabs(y.at({i}).toDouble() - x.at({i}).toDouble())));
        return vb::CInt(Variant(double(s) / 2.0));
    } catch (const VbError &e) {
        report(messages, e);
        return 0;
    }
}

Variant FnCompareArrays(const Variant &reference, const Variant &compared, ui::NoticeSink *messages)
{
    if (!compared.isArray())
        return Variant();
    try {
        const VArray &C = compared.array();
        const VArray &Ref = reference.array();
        const int lastCol = C.ubound(2);
        VArray out({{0, 1}, {0, lastCol - 1}});
        // The reference is read from row 0, with no header, while the compared table gives up its
        // row 0. The lengths therefore match only when the reference has exactly one row fewer;
        // otherwise FnDissimilarity gives 0 for each column.
        VArray ref = VArray::make1D(Ref.ubound(1) + 1);
        for (int r = 0; r <= Ref.ubound(1); ++r)
            ref.at({r}) = Ref.at({r, 1});
        for (int j = 1; j <= lastCol; ++j) {
            out.at({0, j - 1}) = C.at({0, j});
            VArray col = VArray::make1D(C.ubound(1));
            for (int r = 1; r <= C.ubound(1); ++r)
                col.at({r - 1}) = C.at({r, j});
            out.at({1, j - 1}) = Variant(FnDissimilarity(Variant(ref), Variant(col), messages));
        }
        return Variant(out);
    } catch (const VbError &e) {
        report(messages, e);
        return Variant();
    }
}

Variant FnSplitHeader(Variant &table, bool headerFlag, ui::NoticeSink *messages)
{
    if (!table.isArray())
        return Variant();
    try {
        // Blank rows go first so that row 0 is the first row with content. A second call on the
        // same table, for the other part, finds the same header row.
        table = withoutBlankRows(table);
        const VArray &t = table.array();
        if (headerFlag) {
            VArray header = VArray::make1D(t.ubound(2) + 1);
            for (int c = 0; c <= t.ubound(2); ++c) {
                if (!t.at({0, c}).isString())
                    return Variant();
                header.at({c}) = t.at({0, c});
            }
            return Variant(header);
        }
        // A table with nothing under its header would need an array ending at row -1, so it is
        // turned into an error for the handler below.
        if (t.ubound(1) < 1)
            throw VbError(vb::err::SubscriptOutOfRange);
        VArray data({{0, t.ubound(1) - 1}, {0, t.ubound(2)}});
        for (int r = 1; r <= t.ubound(1); ++r)
            for (int c = 0; c <= t.ubound(2); ++c)
                data.at({r - 1, c}) = t.at({r, c});
        return Variant(data);
    } catch (const VbError &e) {
        report(messages, e);
        return Variant();
    }
}

Variant FnJoinHeader(const Variant &header, const Variant &data)
{
    if (!header.isArray() || !data.isArray())
        return Variant();
    const VArray &h = header.array();
    const VArray &d = data.array();
    // Lengths are compared rather than bounds, so a header vector may start at any index; the copy
    // below allows for its lower bound.
    if (h.ubound(1) - h.lbound(1) != d.ubound(2) - d.lbound(2))
        return Variant();
    VArray out({{0, d.ubound(1) + 1}, {0, d.ubound(2)}});
    for (int c = 0; c <= d.ubound(2); ++c)
        out.at({0, c}) = h.at({h.lbound(1) + c});
    for (int r = 0; r <= d.ubound(1); ++r)
        for (int c = 0; c <= d.ubound(2); ++c)
            out.at({r + 1, c}) = d.at({r, c});
    return Variant(out);
}

Variant GetColumns(const Variant &table, int16_t &first, Variant &last)
{
    if (!table.isArray() || last.isNull() || !vb::IsNumeric(last))
        return Variant();
    const VArray &t = table.array();
    const int lastIndex = int(vb::roundHalfEven(last.toDouble()));
    if (first == 0 || lastIndex == 0 || first < t.lbound(2) || first > lastIndex || lastIndex > t.ubound(2) + 1)
        return Variant();
    // Sized while both ends still count from 1: columns 2 to 4 give indexes 0 to 2, read from
    // table columns 1 to 3. The arguments are lowered only after the range has passed, so a
    // refused call leaves them unchanged, and reusing them after a success would select one column
    // further left.
    VArray out({{0, t.ubound(1)}, {0, lastIndex - first}});
    first = int16_t(first - 1);
    last = Variant(int16_t(lastIndex - 1));
    for (int r = 0; r <= t.ubound(1); ++r) {
        for (int c = first; c <= lastIndex - 1; ++c) {
            const Variant &cell = t.at({r, c});
            out.at({r, c - first}) = cell.isNull() ? Variant(QString()) : Variant(vb::Val(vb::CStr(cell)));
        }
    }
    return Variant(out);
}

int16_t FnColMin(const Variant &table, int16_t column, ui::NoticeSink *messages)
{
    try {
        const VArray &t = table.array();
        Variant m = t.at({0, column});
        for (int r = 0; r <= t.ubound(1); ++r) {
            const Variant v(vb::Val(vb::CStr(t.at({r, column}))));
            if (compareCells(m, v) == CellOrder::Greater)
                m = v;
        }
        // Rounding waits until the smallest value is found, so cells 3.6 and 3.4 are compared as
        // they are and give 3.
        return vb::CInt(m);
    } catch (const VbError &e) {
        report(messages, e);
        return 0;
    }
}

} // namespace vorn
