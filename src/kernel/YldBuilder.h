// YLD builder: FnBuildYld fills the YLD result array from the epidemiological inputs and the DAP sets.
#pragma once
#include "platform/ui/Notice.h"
#include "kernel/CellNames.h"
#include "platform/value/Step.h"
#include "platform/value/Variant.h"
#include <QString>

namespace vorn {

// ArrADWIP: (year, BPU, DAP slot 0, cause, YLD age-sex group, measure 0..7) as the epidemiological input builder
// lays it out (measure 0 at age-sex index 0 holds the cause's sequela array when its inputs are given per
// sequela). MtxDAP: one row per DAP set (id, r, K, Beta, C). IOrP: "I" incidence only, "P" prevalence only,
// anything else both.
//
// Returns ArrYld (year, BPU, DAP set, cause, age-sex group, 0..3). A group whose inputs are complete gets the
// formula's value; one without any input gets 0; one whose inputs are only partly given (a missing value or a
// missing population) gets Null, at cause and at sequela level alike, and adds nothing to its cause. The formulas'
// own errors go to errors, each distinct error once per DAP set.
//
// A formula whose evaluation overflows gives Null, not the 0 of its failed step, and the cell is named in errors
// (names gives the years, BPUs, causes and DAP sets; without it the cell is named by its indexes).
//
// An error while taking the bounds (an input that is not an array of that shape) is raised as VbError. Any later
// error ends the build: "<number><description>" goes to messages and the result holds no array.
vb::VArray FnBuildYld(const vb::VArray &ArrADWIP, const vb::VArray &MtxDAP, const QString &IOrP,
                      vb::ErrorSink *errors = nullptr, ui::NoticeSink *messages = nullptr,
                      const CellNames *names = nullptr);

} // namespace vorn
