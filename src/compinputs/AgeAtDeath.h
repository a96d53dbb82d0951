// Average age at death: FnArrAgd builds ArrAGD for every year, BPU and YLL age-sex group; the routines it uses
// (AGD, FnGetAx, FnAgdClosedIntvl, FnGetDthRatio, FnCalcDthRatio, FnOIAGD) are shared with the life tables and the
// open-interval calculator.
#pragma once
#include "compinputs/InputRun.h"
#include "setup/Bounds.h"
#include "setup/VornSettings.h"
#include "studydb/StudyContext.h"

namespace vorn {

// Builds inputs.ArrAGD (year, BPU, 0, 0, YLL group, 0..1): measure 0 the label, 1 the average age at death (a
// Double, the Integer 0 for a closed group whose deaths are all 0, or Null). The weights are the single-year
// deaths ArrDth4D (the ratio of the open interval is one of deaths at 45 and over to deaths at 10 and over).
// Rebuilds ctx.ArrAsgYll with scheme 0. Demographic parameters are taken from the row of the BPU and year.
// Returns false after "The study year for the <id> is not defined. ..." (no year or BPU list), "Message from
// AGDARR : Could not build Age Sex groups, Check ASGDfn function" or without a single-year array; and after a
// run-time error, shown as "Error from FnArrAgd <number><description>". What cannot be estimated for one BPU
// and year (no demographic parameters, an unknown model family, an open group outside 45 to 85) is recorded in
// the error list and gives Null.
bool FnArrAgd(const vb::Variant &ArrDth4D, StudyContext &ctx, const VornSettings &settings, CompInputs &inputs,
              const InputRun &run);

// The fraction of the year of age lived by those who die in it: age 0 by the infant mortality rate (Null: Null;
// below 20: 0.09; 20 to 40: 0.15; above 40 to 60: 0.23; above 60: 0.30), age 1: 0.4, older: 0.5, negative: Empty.
vb::Variant FnGetAx(int age, const vb::Variant &IMR);

// Sum over ages lo .. lo+n-1 of (x + a(x)) D(x) / sum of D(x), D from column 2 (F), 3 (M) or 4 (P) of the
// single-year array; ages whose count or fraction is Null are left out. Null when no age counted, the Integer 0
// when either sum is 0.
vb::Variant FnAgdClosedIntvl(const vb::Variant &IMR, const QString &sex, int lo, int n, int y, int b,
                             const vb::VArray &singleYears);

// The ratio of the counts at ages 45 and over to those at 10 and over of one sex (F or M): a Double in [0, 1);
// Null when the counts at 10 and over are 0 or the ratio is not below 1.
vb::Variant FnCalcDthRatio(int y, int b, const QString &sex, const vb::VArray &singleYears);
// Null when the BPU has no single years for the year (first cell Empty or Null), else FnCalcDthRatio.
void FnGetDthRatio(int y, int b, const QString &sex, const vb::VArray &singleYears, vb::Variant &ratio);

// The growth rates the open-interval coefficients were fitted on (kFittedGrowthRateMin, kFittedGrowthRateMax) are
// in setup/Bounds.h: outside them the fitted formula still gives the estimate, and the run names the rate once.

// The Coale-Demeney family a text names: one of its words (North, South, East, West) or its letter (N, S, E, W),
// in any case, blanks around it left out; its letter, as the open-interval coefficients (ArrOAIGD) name it. Empty
// for any other text ("Nowhere", "Nw"): that family is unknown, never read by its first letter.
QString modelFamilyLetter(const QString &text);
// How a refusal names what the family may be.
inline constexpr const char *kModelFamilies = "North, South, East or West (or N, S, E, W)";

// The years to add to the start of the open interval, from the first ArrOAIGD row of the family letter and start:
// c2 + c3 PGR + c4 e^R, the PGR or the e^R term left out when that argument is Null. Null for a start other than
// 45, 50, ..., 85; Empty when no row matches.
vb::Variant FnOIAGD(const vb::Variant &ArrOAIGD, const QString &family, int start, const vb::Variant &PGR,
                    const vb::Variant &R);

// One BPU and year: (label, average age at death) for every label, as FnArrAgd fills ArrAGD. `params` is the
// BPU's demographic-parameter row for the year (CDMdl, PGR, IMR), each Null when unknown.
struct DemographicParameters {
    vb::Variant CDMdl = vb::Variant::null();
    vb::Variant PGR = vb::Variant::null();
    vb::Variant IMR = vb::Variant::null();
};
vb::VArray AGD(int y, const QString &bpu, int b, const vb::VArray &labels, const vb::VArray &singleYears,
               const DemographicParameters &params, const vb::Variant &ArrOAIGD, const vb::Variant &year,
               const InputRun &run);

} // namespace vorn
