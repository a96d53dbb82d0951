// Age-interval tables: mapping fine intervals onto coarser ones (FnMapAgeIntervals), the index of dissimilarity
// between columns (FnCompareArrays, FnDissimilarity), header rows (FnSplitHeader, FnJoinHeader), integer cells
// (CnvArrToInt), a range of columns (GetColumns) and a column's smallest number (FnColMin).
#pragma once
#include "platform/ui/Notice.h"
#include "platform/value/Variant.h"
#include <cstdint>

namespace vorn {

// Tables are (row, column) from 0; column 0 of an age-interval table holds the age each interval begins with.
// Numbers are read from a cell's text as Val reads them; integers are 16-bit, rounded half to even.

// Sums the source rows into the target intervals: target row i takes the source rows beginning at or after its
// start and before the next target start, the last target interval being open. Result (target rows, source
// columns): column 0 the target start, the other columns the sums; a target row that receives no source row stays
// Empty. Both arguments come back converted by CnvArrToInt and sorted by column 0. Empty when either holds no array,
// the source has no more rows than the target, the target begins below the source, or a cell cannot be read.
vb::Variant FnMapAgeIntervals(vb::Variant &target, vb::Variant &source, ui::NoticeSink *messages = nullptr);

// Row 0: the column headers of `compared` (a table with a header row) from column 1 on; row 1: the index of
// dissimilarity of each of those columns (data rows) against column 1 of `reference`. Empty when `compared` holds no
// array; after an error its description goes to messages and the result is Empty.
vb::Variant FnCompareArrays(const vb::Variant &reference, const vb::Variant &compared,
                            ui::NoticeSink *messages = nullptr);

// Half the sum of |b(i) - a(i)|, the running sum rounded to an integer at every step. 0 when either holds no array
// or their upper bounds differ, and after an error (shown through messages).
int16_t FnDissimilarity(const vb::Variant &a, const vb::Variant &b, ui::NoticeSink *messages = nullptr);

// Removes the table's blank rows (the argument is replaced), then gives the header row as a vector when headerFlag
// is set (Empty unless every cell of row 0 is text) or the data rows renumbered from 0. Empty when the argument
// holds no array; errors go to messages with an Empty result.
vb::Variant FnSplitHeader(vb::Variant &table, bool headerFlag, ui::NoticeSink *messages = nullptr);

// The header as row 0 and the data rows after it; Empty when either holds no array or the header's length differs
// from the data's column count.
vb::Variant FnJoinHeader(const vb::Variant &header, const vb::Variant &data);

// Removes the blank rows (the argument is replaced) and gives a table of the cells' numbers as Integers; errors go
// to messages with an Empty result.
vb::Variant CnvArrToInt(vb::Variant &table, ui::NoticeSink *messages = nullptr);

// Columns first to last (counted from 1) as a new table of Doubles ("" for a Null cell). Empty for a table that
// holds none or an invalid range (a last column that is not a number, 0, first above last, last beyond the table);
// otherwise both arguments come back lowered by one.
vb::Variant GetColumns(const vb::Variant &table, int16_t &first, vb::Variant &last);

// The smallest number in the column, as an Integer; 0 after an error (shown through messages).
int16_t FnColMin(const vb::Variant &table, int16_t column, ui::NoticeSink *messages = nullptr);

} // namespace vorn
