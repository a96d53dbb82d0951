// Age-group label alignment: FnGetAsgLbls (labels along a result array's age-sex axis), FnDelRowCol, and the
// pairing of two label lists, FnMapAgeGrps (equal lengths, one to one) and FnMatchAgeGrps (fine into coarse).
#pragma once
#include "compinputs/AgeSexGroups.h"
#include "platform/ui/Notice.h"
#include "platform/value/Variant.h"

namespace vorn {

// The labels (measure 1) along the age-sex axis of a six-dimensional result array, taken from the first cell
// (year outermost, then BPU, then cause; DAP set 0, age-sex group 0) whose label is not Empty; year, BPU and
// cause 0 when none is filled. measure is not read. An argument that is not a six-dimensional array raises
// VbError; an error while copying gives Empty.
vb::Variant FnGetAsgLbls(const vb::VArray &arr, int measure = 1);

// A copy of arr without element index (mode 1, one-dimensional) or row index (any other mode, two-dimensional).
// Empty for an index outside the array; a one-element array cannot lose its element: "9Subscript out of range"
// goes to messages and the result is Empty. An argument without an array raises VbError.
vb::Variant FnDelRowCol(const vb::Variant &arr, int index, int mode, ui::NoticeSink *messages = nullptr);

// Alignment result (0 To 3): 0 True when every group of both lists was paired; 1 and 2 which argument (0 first,
// 1 second) is the coarser and the finer list (for FnMapAgeGrps always 0 and 1); 3 the mapping table, set only
// when 0 is True: one row per label k of the finer (second) list as passed, columns 0 the label, 1 the label of the
// other list it belongs to, 2 that label's index. Errors (an argument without an array) show
// "<number><description>" through messages and give Empty.
vb::Variant FnMapAgeGrps(const vb::Variant &first, const vb::Variant &second, ui::NoticeSink *messages = nullptr);
vb::Variant FnMatchAgeGrps(const vb::Variant &first, const vb::Variant &second, ui::NoticeSink *messages = nullptr);

} // namespace vorn
