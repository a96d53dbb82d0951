// DALY builder: FnBuildDaly adds the YLL to the YLD on the coarser of the two age schemes.
#pragma once
#include "kernel/CellNames.h"
#include "platform/ui/Notice.h"
#include "platform/value/Variant.h"

namespace vorn {

// IDALY = IYLD + YLL and PDALY = PYLD + YLL per year, BPU, DAP set and cause, the groups of the finer scheme
// summed into the coarser group that contains them (the YLD groups when both schemes have as many groups). A
// DALY needs all its parts: a Null (no value) among the YLD or YLL cells it is made of makes it Null, an Empty
// counts 0. A DALY cell holds a sequela array when either side has one: the YLD sequela values laid on the DALY
// groups, a group summed from a Null one Null too.
//
// ArrAsgYld and ArrAsgYll are the study's label lists; they label a sequela array that only the other side has.
// Returns the DALY array (year, BPU, DAP set, cause, DALY group, 0..3); Empty when the alignment gave no result;
// Null when the two schemes could not be aligned. Errors (a result array that holds none) are raised as VbError.
// A sum beyond the precision of its cell gives Null and names the cell in errors (see FnBuildYld).
vb::Variant FnBuildDaly(const vb::VArray &ArrYld, const vb::VArray &ArrYll, const vb::VArray &ArrAsgYld,
                        const vb::VArray &ArrAsgYll, ui::NoticeSink *messages = nullptr,
                        vb::ErrorSink *errors = nullptr, const CellNames *names = nullptr);

} // namespace vorn
