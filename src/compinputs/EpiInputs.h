// Epidemiological inputs and disability weights: FnArrDwt reads the weights of DatDwt into ArrDwt, FnArrADW builds
// the epidemiological input array ArrADWIP from DatADW, DatADWSqla, the regrouped population and the weights.
#pragma once
#include "compinputs/InputRun.h"
#include "platform/db/Database.h"
#include "studydb/StudyContext.h"
#include <QStringList>

namespace vorn {

// The weight columns of the study's YLD groups: the age part of each label of the first sex, "U" in front, as the
// disability-weight sheet stores them in DatDwt.ASG ("U0-14", "U15-44", "U45-w"). Column j of a weight row
// (from 1) is entry j - 1.
QStringList weightColumns(const vb::Variant &ArrAsgYld);

// Builds inputs.ArrDwt and returns a copy: one element per year of VctrYrLst, each a table (cause row of MtxCobCd,
// 0 .. G), G the number of weight columns. A cause without sequelae: column 0 the code as read, column j the weight
// stored for the study, the year, the code and weight column j. A cause with sequelae: column 0 the cause code,
// column 1 a table (sequela row, 0 .. G) laid out the same way for each sequela code. A code without rows leaves
// its row Empty. Missing weights, rows of other age groups and weights that are not numbers from 0 to 1 are
// recorded in the error list. No weight row at all for the study and its years, or any run-time error, shows
// "Error in Dwt formation  " and the description (title "Daly Computation") and gives Empty.
vb::Variant FnArrDwt(db::Database &db, StudyContext &ctx, CompInputs &inputs, const InputRun &run);

// Builds inputs.ArrADWIP (year, BPU, 0, cause, YLD group, 0..7) from the rows of the BPU, year and cause: measure
// 1 the label, 2 ago, 3 DURN, 4 the disability weight of the group's weight column (weights of year index y of
// W), 5 i times the group's population (FnRegroupByAsg of ctx.ArrPop4D, scheme 1), 6 agp, 7 P times the
// population; 5 and 7 stay Empty where the population is missing. A cause with sequelae holds in cell
// (y, b, 0, c, 0, 0) a table (sequela, YLD group, 0..7) of the same measures, field 0 of group 0 the sequela code;
// a sequela without rows keeps its code and the labels. Records are paired with the groups by label; rows that
// name other groups are recorded and, once all are recorded, "The ASG defined in Study setup Don't Match With
// Existing Data in Datadw Table" is shown and the result is false. True when any record was placed. Run-time
// errors (a weight array that holds none) are raised to the caller.
bool FnArrADW(db::Database &db, StudyContext &ctx, CompInputs &inputs, const vb::Variant &W, const InputRun &run);

} // namespace vorn
