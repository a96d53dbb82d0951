// Array sorting and table-row helpers: SortArray, SortArrayNum, FnSelectRows, AppendArrayRows and the
// any-type ordering they share.
#pragma once
#include "platform/ui/Notice.h"
#include "platform/value/Variant.h"

namespace vorn {

// Result of comparing two cells by the any-type rules: numbers numerically, texts by character code, a number
// below any text, Empty as 0 against a number and "" against a text; Null on either side is unordered (every test
// false). Arrays and error values cannot be compared (type mismatch).
enum class CellOrder { Less, Equal, Greater, Unordered };
CellOrder compareCells(const vb::Variant &a, const vb::Variant &b);

// Exchange sort in place (not stable), keyed by the elements of a one-dimensional array (key -1) or by column key
// of a two-dimensional one, rows moving whole. order != 0 ascending, 0 descending. Errors (no array, a key that
// does not fit the array's rank or columns) are raised as VbError 9 or 13.
void SortArray(vb::VArray &arr, int key, int order);
void SortArray(vb::Variant &arr, int key, int order);

// The same sort keyed by the number read from each cell's text (Val). Catches its own errors: the message
// "<number>     <description>" goes to messages and the array keeps the exchanges made so far.
void SortArrayNum(vb::VArray &arr, int key, int order, ui::NoticeSink *messages = nullptr);

// The first row of a table whose cell in column col equals value, as a one-row table (0 To 0, 0 To last column);
// Empty when no row matches; "" when table holds no array or the matching row is blank. Errors: message with the
// description alone, result Empty.
vb::Variant FnSelectRows(const vb::Variant &table, const vb::Variant &value, int col,
                         ui::NoticeSink *messages = nullptr);

// A copy of table a with one more row holding b's row (b's last row when it has several); a without an array
// gives a one-row table. Errors are raised (b without an array, b wider than a, a not based at 0).
vb::VArray AppendArrayRows(const vb::Variant &a, const vb::Variant &b);

} // namespace vorn
