// DapEntry: the ranges of a DAP set's parameters as a person types them, checked by every window where a set is
// entered or chosen (the study setup's DAP tab, the calculators' DAP grids, the DALY computation's DAP grid).
#pragma once
#include "platform/grid/GridColumns.h"
#include "platform/grid/GridContract.h"
#include "setup/Bounds.h"
#include <QString>

namespace vorn {

// The ranges are the bounds table's: kDapMaxDiscountRate, kDapMaxBeta and kDapMaxC (setup/Bounds.h).

// The keys the DAP grids' cells are read by.
namespace dapkey {
inline constexpr char id[] = "id", r[] = "r", K[] = "K", beta[] = "beta", C[] = "C", select[] = "select";
}

// The DAP grids' columns: the set's id, then r, K, Beta and C as typed (each with its range), then whether the
// set is chosen.
grid::GridColumns dapColumns();
// What the DAP grids' columns take, declared on c by every window where a set is typed.
grid::GridContract &dapValueColumns(grid::GridContract &c);

// A DAP set's four cells (r, K, Beta, C as typed) checked: r and K must be given, K from 0 to 1; Beta and C are
// needed for age weighting (K above 0) and go together: when one is given, so must be the other. With K 0 they
// play no part (the run does not hand them to the formulas): a 0 there is taken as none, and a given one keeps
// its range.
struct DapEntryCheck {
    int col = 0; // the refused cell: 1 r, 2 K, 3 Beta, 4 C (the DAP grids' columns); 0 when the set passes
    QString why; // what is wrong with it ("the discount rate 0.2 must be from 0 to 0.1")
    double r = 0, K = 0, beta = 0, C = 0;
    bool hasBeta = false, hasC = false;
    bool ok() const { return col == 0; }
};
DapEntryCheck checkDapEntry(const QString &r, const QString &K, const QString &Beta, const QString &C);

// The refusal as every DAP grid shows it: "<set>, <column>: <why>" ("DAP set 4, C: C 10 must be ...").
QString dapEntryMessage(const QString &set, const DapEntryCheck &check);

} // namespace vorn
