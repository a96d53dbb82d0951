// YLL builder: FnYllPerDth (YLL of one death per year, BPU, DAP set and age-sex group) and FnBuildYll (times the
// deaths of every cause).
#pragma once
#include "platform/ui/Notice.h"
#include "kernel/CellNames.h"
#include "platform/value/Step.h"
#include "platform/value/Variant.h"

namespace vorn {

// ArrAGD: (year, BPU, 0, 0, YLL age-sex group, 0 label / 1 average age at death). Returns (year, BPU, DAP set,
// 0, group, 0 label / 1 YLL of one death as a Double / 2 Empty). An average age at death that is Null or Empty
// gives Null. The formula's errors go to errors, each distinct error once per DAP set; an evaluation that
// overflows gives Null and names the cell (see FnBuildYld). Any other error: "<number><description>" to messages
// and no array.
vb::VArray FnYllPerDth(const vb::VArray &ArrAGD, const vb::VArray &MtxDAP, const vb::VArray &MtxLTS,
                       vb::ErrorSink *errors = nullptr, ui::NoticeSink *messages = nullptr,
                       const CellNames *names = nullptr);

// ArrDBC: (year, BPU, 0, cause, YLL group, 1 label / 2 deaths). Returns ArrYll (year, BPU, DAP set, cause, group,
// 0 Empty / 1 label / 2 deaths times the YLL of one death: Null when either is Null, Empty deaths counting 0).
// A product beyond double precision gives Null and names the cell in errors, as FnYllPerDth does. Errors as
// FnYllPerDth.
vb::VArray FnBuildYll(const vb::VArray &ArrDBC, const vb::VArray &yllPerDeath, ui::NoticeSink *messages = nullptr,
                      vb::ErrorSink *errors = nullptr, const CellNames *names = nullptr);

} // namespace vorn
