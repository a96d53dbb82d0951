// The loaded DALY checked against its loaded partners, the YLD and the YLL it was summed from.
#pragma once
#include "kernel/ResultArrays.h"
#include "platform/value/Step.h"
#include "results/StoredRowReader.h"

namespace vorn::stored {

// Each loaded IDALY and PDALY against IYLD + YLL and PYLD + YLL, summed onto the DALY's groups as the run sums
// them (side and mapping: dalyGroupSide's), to the stored single precision. A DALY that differs is named (the
// first hundred, then a count), loaded as Null and counted in the returned number. A DALY with a part that has
// no row or no value (Empty or Null) is not checked: the run gives it no value, or (earlier runs) the other parts
// alone, which is then of the type the run gave it: a Single where only YLD parts have values. A DALY without
// value or without a row is not checked either.
// partialYld: the places (measure 0) of YLD cells summed over sequelae of which some had no row or no value
// there; they count as parts without value.
qint64 checkDalyPartners(ResultArrays &loaded, const StudyLists &lists, int side, const vb::VArray &mapping,
                         std::vector<size_t> partialYld, vb::ErrorSink *errors);

} // namespace vorn::stored
