/*
 * Sorts arrays in place and picks or appends table rows, keeping no state between calls. Both
 * sorts wrap the array in a RowView, which checks the key against the array's shape, and then run
 * the same exchangeSort; they differ only in the test that says one key is greater. SortArray and
 * the row search in FnSelectRows share compareCells, so a cell matches a searched value by the
 * same rules that order it. AppendArrayRows uses none of this and builds a new array.
 */
#include "compinputs/ArraySort.h"
#include "platform/value/Runtime.h"
#include <utility>

namespace vorn {

using vb::Variant;
using vb::VArray;
using vb::VarType;
using vb::VbError;

namespace {

bool isTextLike(const Variant &v)
{
    return v.type() == VarType::String;
}

CellOrder orderOf(double a, double b)
{
    if (a < b)
        return CellOrder::Less;
    if (a > b)
        return CellOrder::Greater;
    return CellOrder::Equal;
}

// Case counts and no locale is applied: "Z" (90) comes before "a" (97).
CellOrder orderOf(const QString &a, const QString &b)
{
    const int c = QString::compare(a, b, Qt::CaseSensitive);
    return c < 0 ? CellOrder::Less : (c > 0 ? CellOrder::Greater : CellOrder::Equal);
}

// Rows of a one- or two-dimensional array, with the cell of row r that serves as its key.
struct RowView {
    // Not owned. The bounds below are read once, so the array must outlive the view and keep its
    // dimensions while the view is in use.
    VArray *arr;
    int key;
    int first = 0, last = -1;
    int colFirst = 0, colLast = -1;

    RowView(VArray &a, int k) : arr(&a), key(k)
    {
        if (!a.isAllocated())
            throw VbError(vb::err::SubscriptOutOfRange);
        first = a.lbound(1);
        last = a.ubound(1);
        // The shape is checked before any row is touched, so a key that does not fit raises even
        // for an array with nothing to exchange.
        if (key == -1) {
            if (a.rank() != 1)
                throw VbError(vb::err::SubscriptOutOfRange);
        } else {
            if (a.rank() != 2)
                throw VbError(vb::err::SubscriptOutOfRange);
            colFirst = a.lbound(2);
            colLast = a.ubound(2);
            if (key < colFirst || key > colLast)
                throw VbError(vb::err::SubscriptOutOfRange);
        }
    }
    const Variant &keyOf(int r) const { return key == -1 ? arr->at({r}) : arr->at({r, key}); }
    void exchange(int i, int j)
    {
        if (key == -1) {
            std::swap(arr->at({i}), arr->at({j}));
            return;
        }
        for (int c = colFirst; c <= colLast; ++c)
            std::swap(arr->at({i, c}), arr->at({j, c}));
    }
};

// Pass i leaves the smallest remaining key (ascending) in row i. For 3, 1, 2 the first pass gives
// 1, 3, 2 and the second 1, 2, 3.
template <typename Less> void exchangeSort(RowView &rows, int order, Less greaterThan)
{
    for (int i = rows.first; i <= rows.last; ++i) {
        for (int j = i + 1; j <= rows.last; ++j) {
            // Descending order swaps the arguments instead of negating the test, so equal keys are
            // not exchanged in either direction. A pair with a Null key is unordered and not
            // exchanged either: 3, Null, 1 becomes 1, Null, 3.
            const bool swap = order != 0 ? greaterThan(rows.keyOf(i), rows.keyOf(j))
                                         : greaterThan(rows.keyOf(j), rows.keyOf(i));
            if (swap)
                rows.exchange(i, j);
        }
    }
}

// Going through text makes "10" sort after "9", where a comparison as text would put it first.
double numericKey(const Variant &v)
{
    return vb::Val(vb::CStr(v));
}

// Drops the rows whose every cell is blank text (Empty counts as ""), renumbering from 0; "" when none is left.
Variant removeBlankRows(const VArray &t)
{
    const int rows = t.ubound(1) + 1;
    const int cols = t.ubound(2) + 1;
    std::vector<int> keep;
    for (int r = 0; r < rows; ++r) {
        bool blank = true;
        for (int c = 0; c < cols && blank; ++c) {
            const Variant &v = t.at({r, c});
            // Null is neither Empty nor text, so a row holding one is kept, as is a row holding a
            // 0.
            blank = v.isEmpty() || (v.isString() && v.toString().isEmpty());
        }
        if (!blank)
            keep.push_back(r);
    }
    if (keep.empty())
        return Variant(QString());
    VArray out = VArray::make2D(int(keep.size()), cols);
    for (size_t k = 0; k < keep.size(); ++k)
        for (int c = 0; c < cols; ++c)
            out.at({int(k), c}) = t.at({keep[k], c});
    return Variant(out);
}

} // namespace

CellOrder compareCells(const Variant &a, const Variant &b)
{
    // Tested before the type check, so Null against an array or error value is unordered and
    // raises nothing.
    if (a.isNull() || b.isNull())
        return CellOrder::Unordered;
    if (a.isArray() || b.isArray() || a.isError() || b.isError())
        throw VbError(vb::err::TypeMismatch);
    const bool aText = isTextLike(a), bText = isTextLike(b);
    if (a.isEmpty() && b.isEmpty())
        return CellOrder::Equal;
    if (aText && bText)
        return orderOf(a.toString(), b.toString());
    if (aText || bText) {
        // Empty counts as "" against a text; a number is below every text.
        if (a.isEmpty())
            return orderOf(QString(), b.toString());
        if (b.isEmpty())
            return orderOf(a.toString(), QString());
        // No conversion is tried between the two: the number 5 and the text "5" are unequal, and 5
        // comes first.
        return aText ? CellOrder::Greater : CellOrder::Less;
    }
    return orderOf(a.toDouble(), b.toDouble());
}

void SortArray(VArray &arr, int key, int order)
{
    RowView rows(arr, key);
    // An error raised by a comparison leaves the exchanges already made in the array.
    exchangeSort(rows, order,
                 [](const Variant &x, const Variant &y) { return compareCells(x, y) == CellOrder::Greater; });
}

void SortArray(Variant &arr, int key, int order)
{
    SortArray(arr.array(), key, order);
}

void SortArrayNum(VArray &arr, int key, int order, ui::NoticeSink *messages)
{
    try {
        // Built inside the try so that an unallocated array or unfitting key also ends as a
        // message.
        RowView rows(arr, key);
        exchangeSort(rows, order, [](const Variant &x, const Variant &y) { return numericKey(x) > numericKey(y); });
    } catch (const VbError &e) {
        ui::notify(messages, {QString::number(e.number()) + QStringLiteral("     ") + e.description()});
    }
}

Variant FnSelectRows(const Variant &table, const Variant &value, int col, ui::NoticeSink *messages)
{
    if (!table.isArray())
        return Variant(QString());
    try {
        const VArray &t = table.array();
        const int r0 = t.lbound(1), r1 = t.ubound(1);
        const int c0 = t.lbound(2), c1 = t.ubound(2);
        for (int i = r0; i <= r1; ++i) {
            // A Null value is unordered against every cell, so it finds no row.
            if (compareCells(value, t.at({i, col})) != CellOrder::Equal)
                continue;
            // Only row i is filled and the others stay Empty, so dropping the blank rows leaves
            // the match renumbered as row 0.
            VArray work({vb::Dim{0, r1}, vb::Dim{0, c1}});
            for (int c = c0; c <= c1; ++c)
                work.at({i, c}) = t.at({i, c});
            return removeBlankRows(work);
        }
        return Variant();
    } catch (const VbError &e) {
        ui::notify(messages, {e.description()});
        return Variant();
    }
}

VArray AppendArrayRows(const Variant &a, const Variant &b)
{
    const VArray &bb = b.array();
    const int bLastCol = bb.ubound(2);
    VArray out;
    if (a.isArray()) {
        const VArray &aa = a.array();
        const int aRows = aa.ubound(1), aCols = aa.ubound(2);
        // The width comes from a: when b is narrower, the new row's remaining cells stay Empty.
        out = VArray({vb::Dim{0, aRows + 1}, vb::Dim{0, aCols}});
        for (int r = 0; r <= aRows; ++r)
            for (int c = 0; c <= aCols; ++c)
                out.at({r, c}) = aa.at({r, c});
    } else {
        out = VArray({vb::Dim{0, 0}, vb::Dim{0, bLastCol}});
    }
    const int last = out.ubound(1);
    // Each row of b is written to the same target row, so a later one replaces the one before.
    for (int r = bb.lbound(1); r <= bb.ubound(1); ++r)
        for (int k = 0; k <= bLastCol; ++k)
            out.at({last, k}) = bb.at({r, k});
    return out;
}

} // namespace vorn
