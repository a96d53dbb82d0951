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
// The groups FnBuildDaly lays the DALY on for the YLD's and the YLL's labels: 0 the YLD's, 1 the YLL's (the
// coarser; the YLD's when both have as many), with the alignment table in mapping (the finer list's groups into
// the coarser's); kNoAlignment when the alignment gave no result, kUnaligned when the lists do not align.
inline constexpr int kNoAlignment = -2, kUnaligned = -1;
int dalyGroupSide(const vb::Variant &yldLabels, const vb::Variant &yllLabels, vb::VArray &mapping,
                  ui::NoticeSink *messages = nullptr);

// The DALY's sequela table of one cause on the YLL groups (side 1), as FnBuildDaly makes it from the YLD's table:
// the YLD table's codes with the YLL labels, each YLD group's values added into the YLL group that holds it.
vb::Variant dalySequelaeOnYllGroups(const vb::VArray &yldSequelae, const vb::VArray &ArrAsgYll,
                                    const vb::VArray &mapping);

vb::Variant FnBuildDaly(const vb::VArray &ArrYld, const vb::VArray &ArrYll, const vb::VArray &ArrAsgYld,
                        const vb::VArray &ArrAsgYll, ui::NoticeSink *messages = nullptr,
                        vb::ErrorSink *errors = nullptr, const CellNames *names = nullptr);

} // namespace vorn
