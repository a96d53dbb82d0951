// ArrayManager: row filters, column moves, row appends and text splitting on the program's any-type arrays.
#include "util/ArrayManager.h"
#include "platform/ui/UiServices.h"
#include "platform/value/Runtime.h"
#include "util/DelimitedText.h"
#include "util/UtilErrors.h"
#include <vector>

namespace vorn {

namespace {

// Filters, reshapes and builds arrays held in Variants, working on copies and keeping no state
// between calls. The row filters first gather the row numbers to keep and then have pickRows copy
// them, while the column and element routines compute a source index for each output cell. Bounds
// are read from the array itself, so inputs may start at 0, 1 or elsewhere. Most routines run
// inside guarded, which turns an exception into a notice and a fallback value; FnRmvArrCol and
// FnRmvArrElem let theirs reach the caller. FnAppendRow alone writes its result back into its
// argument.
template <class F> vb::Variant guarded(ui::NoticeSink *notices, const vb::Variant &onError, F &&fn)
{
    try {
        return fn();
    } catch (const std::exception &e) {
        util::notifyError(vb::asVbError(e), notices);
        return onError;
    }
}

// The result refers to the array inside v, so v must outlive it and must not be reassigned while
// it is in use.
const vb::VArray &need2D(const vb::Variant &v)
{
    const vb::VArray &a = v.array(); // 13 when not an array
    if (a.rank() != 2)
        throw vb::VbError(vb::err::SubscriptOutOfRange);
    return a;
}

// Run before the row loops, so a bad column is reported even when the array has no rows to index.
void checkColumn(const vb::VArray &a, int col)
{
    if (col < a.lbound(2) || col > a.ubound(2))
        throw vb::VbError(vb::err::SubscriptOutOfRange);
}

// Stops at the first filled cell; only a row blank in every column counts as blank.
bool rowIsBlank(const vb::VArray &a, int r)
{
    for (int c = a.lbound(2); c <= a.ubound(2); ++c)
        if (!vb::isBlank(a(r, c)))
            return false;
    return true;
}

// The rows of a listed in keep, renumbered from 0; "" when there are none.
vb::Variant pickRows(const vb::VArray &a, const std::vector<int> &keep)
{
    // Without this the row dimension below would run from 0 to -1.
    if (keep.empty())
        return vb::Variant(QString());
    // Rows are renumbered but the column bounds are kept, so a caller's column numbers still fit
    // the result: keep {2, 5} becomes rows 0 and 1.
    vb::VArray out({vb::Dim{0, int(keep.size()) - 1}, vb::Dim{a.lbound(2), a.ubound(2)}});
    for (size_t i = 0; i < keep.size(); ++i)
        for (int c = a.lbound(2); c <= a.ubound(2); ++c)
            out(int(i), c) = a(keep[i], c);
    return vb::Variant(out);
}

} // namespace

vb::Variant FnRmvBlanks(const vb::Variant &arr, int mode, ui::NoticeSink *notices)
{
    // Tested outside guarded, so a value that is not an array gives "" without a notice.
    if (!arr.isArray())
        return vb::Variant(QString());
    return guarded(notices, vb::Variant(), [&]() -> vb::Variant {
        const vb::VArray &a = arr.array();
        if (mode == 1) {
            if (a.rank() != 1)
                throw vb::VbError(vb::err::SubscriptOutOfRange);
            std::vector<int> keep;
            for (int i = a.lbound(1); i <= a.ubound(1); ++i)
                if (!vb::isBlank(a(i)))
                    keep.push_back(i);
            // Mode 1 answers Empty here, while mode 2 answers "" through pickRows; callers have to
            // tell the two apart.
            if (keep.empty())
                return vb::Variant();
            // The result starts at 0 whatever the input's lower bound: with bounds 1 to 4 and
            // elements 1 and 3 blank, keep is {2, 4} and they land at 0 and 1.
            vb::VArray out = vb::VArray::make1D(int(keep.size()));
            for (size_t i = 0; i < keep.size(); ++i)
                out(int(i)) = a(keep[i]);
            return vb::Variant(out);
        }
        if (mode == 2) {
            if (a.rank() != 2)
                throw vb::VbError(vb::err::SubscriptOutOfRange);
            std::vector<int> keep;
            for (int r = a.lbound(1); r <= a.ubound(1); ++r)
                if (!rowIsBlank(a, r))
                    keep.push_back(r);
            return pickRows(a, keep);
        }
        return vb::Variant();
    });
}

vb::Variant FnDistinctVals(const vb::Variant &arr, int col, ui::NoticeSink *notices)
{
    return guarded(notices, vb::Variant(), [&]() -> vb::Variant {
        const vb::VArray &a = need2D(arr);
        checkColumn(a, col);
        std::vector<vb::Variant> vals;
        for (int r = a.lbound(1); r <= a.ubound(1); ++r) {
            const vb::Variant &v = a(r, col);
            bool seen = false;
            // Each cell is compared with the values found so far, so the work grows with rows
            // times distinct values. The first of several equal cells is the one kept.
            for (const vb::Variant &s : vals)
                if (vb::cellEquals(s, v)) {
                    seen = true;
                    break;
                }
            if (!seen)
                vals.push_back(v);
        }
        vb::VArray out = vb::VArray::make1D(int(vals.size()));
        for (size_t i = 0; i < vals.size(); ++i)
            out(int(i)) = vals[i];
        return vb::Variant(out);
    });
}

vb::Variant FnSelRowsByVal(const vb::Variant &arr, const vb::Variant &value, int col, ui::NoticeSink *notices)
{
    if (!arr.isArray())
        return vb::Variant(QString());
    return guarded(notices, vb::Variant(), [&]() -> vb::Variant {
        const vb::VArray &a = need2D(arr);
        checkColumn(a, col);
        std::vector<int> keep;
        // The blank test covers the whole row, so searching for a blank value still returns rows
        // that hold something in another column.
        for (int r = a.lbound(1); r <= a.ubound(1); ++r)
            if (vb::cellEquals(value, a(r, col)) && !rowIsBlank(a, r))
                keep.push_back(r);
        return pickRows(a, keep);
    });
}

vb::Variant FnRmvRowsByVal(const vb::Variant &arr, int col, const vb::Variant &value, ui::NoticeSink *notices)
{
    if (!arr.isArray())
        return vb::Variant(QString());
    return guarded(notices, vb::Variant(), [&]() -> vb::Variant {
        const vb::VArray &a = need2D(arr);
        checkColumn(a, col);
        std::vector<int> keep;
        // Not simply the complement of FnSelRowsByVal: entirely blank rows are dropped by both. A
        // Null cell equals nothing, so its row stays if another cell is filled.
        for (int r = a.lbound(1); r <= a.ubound(1); ++r)
            if (!vb::cellEquals(value, a(r, col)) && !rowIsBlank(a, r))
                keep.push_back(r);
        return pickRows(a, keep);
    });
}

vb::Variant FnMoveArrCol(const vb::Variant &arr, int from, int to, ui::NoticeSink *notices)
{
    return guarded(notices, vb::Variant(), [&]() -> vb::Variant {
        const vb::VArray &a = need2D(arr);
        const int lo = a.lbound(2), hi = a.ubound(2);
        // A position outside the bounds is answered with false and no notice, unlike the error
        // checkColumn would raise.
        if (from < lo || from > hi || to < lo || to > hi)
            return vb::Variant(false);
        if (from == to)
            return vb::Variant(a);
        vb::VArray out(a.dims());
        for (int r = a.lbound(1); r <= a.ubound(1); ++r) {
            for (int c = lo; c <= hi; ++c) {
                // src is the input column that ends up at c. Moving 1 to 3 in columns 0 to 4 reads
                // 0, 2, 3, 1, 4; moving 3 to 1 reads 0, 3, 1, 2, 4.
                int src = c;
                if (to > from && c >= from && c < to)
                    src = c + 1;
                else if (to < from && c > to && c <= from)
                    src = c - 1;
                if (c == to)
                    src = from;
                out(r, c) = a(r, src);
            }
        }
        return vb::Variant(out);
    });
}

vb::Variant FnRmvArrCol(const vb::Variant &arr, int col)
{
    const vb::VArray &a = need2D(arr);
    checkColumn(a, col);
    vb::VArray out({a.dims()[0], vb::Dim{a.lbound(2), a.ubound(2) - 1}});
    for (int r = a.lbound(1); r <= a.ubound(1); ++r)
        for (int c = a.lbound(2); c < a.ubound(2); ++c)
            out(r, c) = a(r, c < col ? c : c + 1);
    return vb::Variant(out);
}

vb::Variant FnRmvArrElem(const vb::Variant &arr, int index)
{
    const vb::VArray &a = arr.array();
    if (a.rank() != 1 || index < a.lbound(1) || index > a.ubound(1))
        throw vb::VbError(vb::err::SubscriptOutOfRange);
    vb::VArray out({vb::Dim{a.lbound(1), a.ubound(1) - 1}});
    // Same shift as in FnRmvArrCol; the lower bound is kept and the upper one drops by one.
    for (int i = a.lbound(1); i < a.ubound(1); ++i)
        out(i) = a(i < index ? i : i + 1);
    return vb::Variant(out);
}

bool FnAppendRow(vb::Variant &arr, const vb::Variant &row, ui::NoticeSink *notices)
{
    if (!row.isArray())
        return false;
    try {
        const vb::VArray &r = row.array();
        if (r.rank() != 1)
            throw vb::VbError(vb::err::SubscriptOutOfRange);
        const int n = r.ubound(1) - r.lbound(1) + 1;
        if (!arr.isArray()) {
            vb::VArray out = vb::VArray::make2D(1, n);
            // The row is read from its own lower bound, so a row numbered from 1 fills columns
            // from 0 correctly.
            for (int j = 0; j < n; ++j)
                out(0, j) = r(r.lbound(1) + j);
            arr = vb::Variant(out);
            return true;
        }
        const vb::VArray &a = need2D(arr);
        // Only the lengths have to agree, not the bounds; a mismatch returns false without a
        // notice.
        if (a.ubound(2) - a.lbound(2) + 1 != n)
            return false;
        vb::VArray out({vb::Dim{a.lbound(1), a.ubound(1) + 1}, a.dims()[1]});
        for (int i = a.lbound(1); i <= a.ubound(1); ++i)
            for (int c = a.lbound(2); c <= a.ubound(2); ++c)
                out(i, c) = a(i, c);
        for (int j = 0; j < n; ++j)
            out(a.ubound(1) + 1, a.lbound(2) + j) = r(r.lbound(1) + j);
        // Assigned only once the copy is complete, so an earlier error leaves arr as it was. The
        // reference a points into the old array and must not be used after this.
        arr = vb::Variant(out);
        return true;
    } catch (const std::exception &e) {
        util::notifyError(vb::asVbError(e), notices);
        return false;
    }
}

vb::Variant FnTextToArr(const QString &text, const QString &rowSeparator, const QString &columnSeparator,
                        ui::NoticeSink *notices)
{
    // The fallback on error is "" here, not Empty as in the other guarded routines.
    return guarded(notices, vb::Variant(QString()), [&]() -> vb::Variant {
        if (rowSeparator.isEmpty() || columnSeparator.isEmpty())
            throw vb::VbError(vb::err::InvalidCall);
        const QString source = text.isEmpty() ? ui::clipboardText() : text;
        const bool tabs = columnSeparator == QLatin1String("\t");
        const std::vector<QStringList> rows = util::splitDelimited(source, rowSeparator, columnSeparator, tabs);
        // Holds pointers into rows, which therefore must stay unchanged until the copy below is
        // done.
        std::vector<const QStringList *> kept;
        qsizetype width = 0;
        for (const QStringList &r : rows) {
            bool blank = true;
            for (const QString &f : r)
                if (!f.isEmpty()) {
                    blank = false;
                    break;
                }
            if (blank)
                continue;
            kept.push_back(&r);
            // Measured over kept rows only, so a dropped blank row with many separators does not
            // widen the array.
            width = std::max(width, r.size());
        }
        if (kept.empty())
            return vb::Variant(QString());
        vb::VArray out = vb::VArray::make2D(int(kept.size()), int(width));
        for (size_t i = 0; i < kept.size(); ++i)
            for (qsizetype j = 0; j < kept[i]->size(); ++j)
                out(int(i), int(j)) = vb::Variant(kept[i]->at(j));
        return vb::Variant(out);
    });
}

int32_t FnCountChar(const QString &text, const QString &ch, ui::NoticeSink *notices)
{
    try {
        if (ch.isEmpty())
            throw vb::VbError(vb::err::InvalidCall);
        // Only the first character of ch counts, and both sides are upper-cased: "banana" with "A"
        // gives 3.
        const QChar want = ch.at(0).toUpper();
        int32_t n = 0;
        for (QChar c : text)
            if (c.toUpper() == want)
                ++n;
        return n;
    } catch (const std::exception &e) {
        util::notifyError(vb::asVbError(e), notices);
        return 0;
    }
}

} // namespace vorn
