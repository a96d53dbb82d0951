// CtabArray: cross-tabulation of a long array (one row per key and header value) into a wide one (one row per key,
// one column per header value, plus columns whose value is constant within each key).
#pragma once
#include "platform/value/Variant.h"

namespace vorn::ui {
class NoticeSink;
}

namespace vorn {

// FnCtabArray(input, key column, header column, data column, extra columns, output)
// Output, (K + 1) x (n + a + 1) for K distinct keys, n header values of the first key and a admitted extra columns:
//   (0, 0)        the key-column number (Integer)
//   (0, 1..n)     the first key's header values in input order
//   (0, n+1..)    the admitted extra column numbers, as texts
//   (k+1, 0)      the keys, in order of first appearance
//   (k+1, 1..n)   each key's data values, each under the column of its own header value (the j-th row of a key
//                 with header h goes under the j-th column headed h); columns the key has no row for stay Empty
//   (k+1, n+1..)  each admitted extra column's value in the key's last row
// extraColumns is a comma-separated text of column numbers or a single number. A key whose header values are not
// all among the first key's (or that has more rows for one header value than the first key) is refused with
// "Transpose elements are not equal" (sent to notices) and the output is left unchanged; an extra column whose value varies within
// a key is left out after "Cannot add the colno <n>" (sent to notices). Runtime errors (an extra item that is not a number, a column
// outside the bounds) pass to the caller.
void FnCtabArray(const vb::Variant &input, int keyCol, int headerCol, int dataCol, const vb::Variant &extraColumns,
                 vb::Variant &output, ui::NoticeSink *notices);

} // namespace vorn
