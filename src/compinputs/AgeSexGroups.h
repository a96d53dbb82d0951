// Age-sex groups: the label readers FnGetLwrAge / FnGetUprAge, the label-list builders ASGDfn, ASGDfnMF, ASGDfnP
// and FnAgeGrpWidth.
#pragma once
#include "platform/ui/Notice.h"
#include "platform/value/Variant.h"

namespace vorn {

// A label is a sex letter, the start age, "-" and the last year of the group (M05-9), or "-w" for the open last
// group (F80-w), or the letter and 0 alone for the first year of life (M0).

// The number from the label's second character up to its first "-" (read as Val reads): M05-9 -> 5, F0 -> 0.
// A label that is not text (Null) raises its error.
double FnGetLwrAge(const vb::Variant &label);
// The exclusive end of the label's ages: the number after "-" plus 1 (M05-9 -> 10, as a Double); the text "W"
// for an open group ("-w" or "-W"); without "-" the lower bound plus 1 (M0 -> 1); Empty for a malformed tail.
vb::Variant FnGetUprAge(const vb::Variant &label);
// "W" for an open group, else the Integer FnGetUprAge - FnGetLwrAge + 1 (one more than the years in the group).
vb::Variant FnAgeGrpWidth(const vb::Variant &label);

// Male and female (ASGDfnMF) or persons (ASGDfnP) labels of one column (0 YLL, 1 YLD, 2 PND) of the age-group
// definition ArrAgeDfn, sorted ascending as text, into result. Raise their errors (a column without a start is
// a subscript error).
void ASGDfnMF(const vb::Variant &ArrAgeDfn, int column, vb::Variant &result);
void ASGDfnP(const vb::Variant &ArrAgeDfn, int column, vb::Variant &result);

// Scheme codes: 0/1/2 male and female labels of column 0/1/2; 7/8/9 persons labels of column 0/1/2; 3/4/5 the
// bounds table (label, lower bound, width or 999 for open) of labelList; any other code leaves result as it is.
// True when it ends without error; on error "Error from ASGDfn :  " and the description go to messages and the
// result is false.
bool ASGDfn(const vb::Variant &ArrAgeDfn, int code, vb::Variant &result, const vb::Variant &labelList = vb::Variant(),
            ui::NoticeSink *messages = nullptr);

} // namespace vorn
