// DapSetTexts: a DAP set (discounting and age weights) as the DAP grids show it and the DAP matrix MtxDAP holds
// it, the four built-in sets every DAP grid offers, and a set in the words a person reads.
#pragma once
#include "platform/value/Variant.h"
#include <QString>
#include <array>

namespace vorn {

// The texts of one set: its id, r (the discount rate), K (the share of age weighting), Beta and C (the age weight's
// parameters; empty for a set without age weights).
struct DapSetTexts {
    QString id, r, K, beta, C;
};

// The built-in sets, ids 0 to 3: the one table the DAP grids (Study Setup, DALY Computation, the stored-results
// loader, the calculators) and ArrBltInDAP are filled from.
const std::array<DapSetTexts, 4> &builtInDapSets();

// Row i of a DAP matrix (set, 0 To 4: id, r, K, Beta, C); Null and Empty cells give empty texts.
DapSetTexts dapSetOfMatrix(const vb::VArray &MtxDAP, int i);

// A set by its id and values, each named: "DAP 1: discount rate 0.03, K 1, Beta 0.04, C 0.1658", "DAP 0: discount
// rate 0, K 0 (no age weights)".
QString dapSetWords(const DapSetTexts &set);

} // namespace vorn
