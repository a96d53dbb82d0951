// ArrayManager: the small stateless routines on two-dimensional (row, column) and one-dimensional arrays that every
// window uses: removing blank rows, distinct values, row filters by value, moving and removing columns, appending a
// row, and splitting delimited text into an array.
#pragma once
#include "platform/ui/Notice.h"
#include "platform/value/Variant.h"
#include <QString>
#include <cstdint>

namespace vorn {

// Arrays travel as cells holding an array. A routine that cannot produce an array returns the empty text or the
// empty value, never an empty array; cells compare with vb::cellEquals and are blank as vb::isBlank says.
// Unless noted, a routine catches its own errors: one with a positive number is sent to notices as an OK box (the
// application's title) and the routine returns Empty, false or 0.

// Mode 1: a one-dimensional array without its blank elements, from 0 (Empty when every element is blank).
// Mode 2: the rows holding at least one non-blank cell, rows from 0, columns as given ("" when none is left).
// Not an array: ""; any other mode: Empty.
vb::Variant FnRmvBlanks(const vb::Variant &arr, int mode, ui::NoticeSink *notices);

// The distinct values of a column in order of first appearance, as a one-dimensional array from 0. Each Null cell
// is a value of its own (Null equals nothing).
vb::Variant FnDistinctVals(const vb::Variant &arr, int col, ui::NoticeSink *notices);

// The rows whose cell in col equals value, in order, without rows that are entirely blank; "" when none.
// Note the order of the arguments: the value comes before the column.
vb::Variant FnSelRowsByVal(const vb::Variant &arr, const vb::Variant &value, int col, ui::NoticeSink *notices);

// The rows whose cell in col does not equal value, without rows that are entirely blank; "" when none.
vb::Variant FnRmvRowsByVal(const vb::Variant &arr, int col, const vb::Variant &value, ui::NoticeSink *notices);

// Column `from` moved to position `to`, the columns between shifting by one; a copy when they are equal; the
// Boolean false when either lies outside the column bounds.
vb::Variant FnMoveArrCol(const vb::Variant &arr, int from, int to, ui::NoticeSink *notices);

// A copy without column col (later columns move left). Errors pass to the caller: 13 when not an array, 9 when
// col lies outside the bounds.
vb::Variant FnRmvArrCol(const vb::Variant &arr, int col);

// A copy of a one-dimensional array without element index. Errors pass to the caller as for FnRmvArrCol.
vb::Variant FnRmvArrElem(const vb::Variant &arr, int index);

// Appends a one-dimensional row as the new last row of arr (arr becomes a one-row array when it holds no array
// yet). False, and arr unchanged, when row is not an array or its length differs from arr's column count.
bool FnAppendRow(vb::Variant &arr, const vb::Variant &row, ui::NoticeSink *notices);

// Splits delimited text into a two-dimensional array of texts, rows from 0. An empty text is replaced by the
// clipboard's. Rows end at the row separator (for a line end: CR LF, CR or LF, and a last line without one counts
// too); fields end at the column separator and lose surrounding spaces; a field in double quotes may hold
// separators and line ends. The array is as wide as the widest row; shorter rows end in Empty cells. With TAB as
// column separator a TAB that ends a line closes its last field (clipboard text ends every cell with one).
// Rows that are entirely blank are dropped; "" when none is left.
vb::Variant FnTextToArr(const QString &text, const QString &rowSeparator, const QString &columnSeparator,
                        ui::NoticeSink *notices);

// How many characters of text equal the first character of ch, ignoring case; error 5 (sent to notices, 0 returned) when
// ch is empty.
int32_t FnCountChar(const QString &text, const QString &ch, ui::NoticeSink *notices);

} // namespace vorn
