// LifeTable: the abridged life table by the Standard, Keyfitz, Reed-Merrell and Greville methods (FnLifeTable and
// its helpers FnIMRtoQ0, FnInfantSepFactor, CnvArrToDbl, FnColPartialSum).
#pragma once
#include "platform/ui/Notice.h"
#include "platform/value/Variant.h"
#include <QString>
#include <vector>

namespace vorn {

enum LtMethod : int16_t { LtStandard = 0, LtKeyfitz = 1, LtReedMerrell = 2, LtGreville = 3 };

// Result columns shared by every method; column 12 onward depend on the method (see ltDaleColumn).
enum LtColumn { LtX = 0, LtMx, LtN, LtAx, LtQx, LtPx, LtLx, LtDx, LtLLx, LtMmx, LtTx, LtEx, LtExtra = 12 };

// The settings the methods read: the radix, Keyfitz's age range and Greville's constant.
struct LifeTableSettings {
    double LtRadix = 1.0;
    double vKFlwrlmt = 0;
    double vKFupprlmt = 0;
    double vGreval = 1.099658856;
};

// One table's input in numbers: the ages, the rates and (Keyfitz) the populations of the rows in ascending age;
// the last row is the open group. imr / imrDenominator: the infant mortality rate and its denominator, real
// numbers; hasImr false takes the first year's probability from its own rate.
struct LtInput {
    std::vector<double> x;
    std::vector<double> M;
    std::vector<double> pop;   // Keyfitz only
    std::vector<double> yldPc; // per-capita YLD of each row (empty: no health-adjusted columns)
    bool hasImr = true;
    double imr = 0;
    double imrDenominator = 1000;
    double pgr = 0;
};

// One computed table; NaN marks a cell a method leaves unset ("NA" on the open row's ax under Keyfitz and
// Greville, empty elsewhere). n is NaN on the open row.
struct LtTable {
    std::vector<double> n, ax, q, p, l, d, L, m, T, E;
    std::vector<double> RS;                  // Reed-Merrell: lx summed from the row to the open row
    std::vector<double> daleL, daleT, daleE; // health-adjusted, when per-capita YLD is given
    std::vector<double> hazardAges;          // the groups that took the constant-hazard q (see computeLifeTable)
    int rows() const { return int(l.size()); }
};

// The word a table that took the constant-hazard q gives once: "The age groups starting at 95 take ..."; empty
// when no group did.
QString constantHazardNote(const LtTable &t);

// Builds the table by `method` (0 to 3). A closed group whose probability of dying by the method's formula would
// pass 1 (the oldest ages' real rates: m 0.42 in a group 5 years wide gives the Standard q 1.03) takes the
// constant-hazard q = 1 - exp(-n m), as DemoTools' lt_id_ma_q, with 1 as the last backstop, and its person-years
// are its deaths over its rate; those groups are in out.hazardAges. Throws vb::VbError on a failure: a division
// by zero, the logarithm of a number that is not positive, a probability of dying below 0, a Keyfitz range that
// touches the first or the open row.
void computeLifeTable(const LtInput &in, int method, const LifeTableSettings &settings, LtTable &out);

// Sullivan's health-adjusted columns of a computed table: DaleLx = Lx (1 - yldPc), DaleTx summed from the row to the
// open row, DaleEx = DaleTx / lx. The table's other columns are left as they are, so one table serves several
// sets of per-capita YLD.
void healthAdjustLifeTable(const std::vector<double> &yldPc, LtTable &t);

// q0 = IMR / IMRDnmtr; a zero denominator shows its failure and gives Empty.
vb::Variant FnIMRtoQ0(const vb::Variant &IMR, const vb::Variant &IMRDnmtr, ui::NoticeSink *messages);
// The share of a calendar year's infant deaths that fall to that year's births, by q0 band (bounds inclusive).
double FnInfantSepFactor(double q0);
// Cells of rows 0.. and columns colFrom..colTo become the numeric value of their text (Val; empty 0). A Null
// cell shows its failure and stops; false then.
bool CnvArrToDbl(vb::VArray &arr, int colFrom, int colTo, ui::NoticeSink *messages);
// Mode 1: column col summed from the last row down to row; mode 0: from row 0 up to row; other modes 0.
double FnColPartialSum(const vb::VArray &arr, int col, int row, int mode, ui::NoticeSink *messages = nullptr);

// The life table of the rows of ArrInput (row, 0 age, 1 rate, 2 population for Keyfitz, further columns carried).
// Returns the table (columns 0..14 for Standard and Greville, 0..15 for Keyfitz and Reed-Merrell), False for an
// input that is not an array or Keyfitz without a population column, or Empty after a failure that was shown
// ("Error generating Life Table", critical icon). IMR Empty or Null: no infant mortality rate is known. A Method
// outside 0..3 returns the converted copy of the input.
vb::Variant FnLifeTable(const vb::Variant &ArrInput, const vb::Variant &IMR, const vb::Variant &IMRDnmtr, double PGR,
                        int Method, const vb::Variant &ArrYldPc, const LifeTableSettings &settings,
                        ui::NoticeSink *messages);

// The column of DaleLx in a table of `method`; DaleTx and DaleEx follow it.
int ltDaleColumn(int method);
// The last column of a table of `method`.
int ltLastColumn(int method);

} // namespace vorn
