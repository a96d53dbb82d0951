// Cause-of-death inputs: FnChkCSMTotals checks that the proportions of deaths by cause do not add up to more than
// 1, and DBCProc builds the deaths by cause ArrDBC from DatCSM and the single-year deaths.
#pragma once
#include "compinputs/InputRun.h"
#include "platform/db/Database.h"
#include "studydb/StudyContext.h"

namespace vorn {

// For every BPU, year and YLL group: the proportions of the study's causes that add up to more than 1 (strictly)
// are recorded as -20, "CSMP sum for <BPU>[<label>] is greater than 1" and where (source "FnChkCSMTotals"). Ends
// silently without a BPU list, a YLL label list or a cause list, or at any other error.
void FnChkCSMTotals(db::Database &db, const StudyContext &ctx, vb::ErrorSink *errors);

// Builds inputs.ArrDBC (year, BPU, 0, cause, YLL group, 0..2): 0 Null, 1 the record's label, 2 the deaths of the
// group (FnRegroupByAsg of ctx.ArrDth4D, scheme 0) times the record's proportion; a BPU and year without deaths
// keeps the deaths Empty. Records are paired with the YLL groups by label. A cause whose rows for a BPU and year
// name other groups than the study's is recorded (RowsMismatch, with BPU, year and table) and, after all are
// recorded, "The Age Sex Group of Cause of Death Data Do not match with Age Sex Groups (ASG) defined in Study
// Setup." is shown and the result is false. Also false after the messages for missing study lists, after a
// run-time error (" Error from DBCProc " and the description) and when no record was placed. Progress: the
// computation window in modes 1 and 2, the main window's bar in mode 0.
bool DBCProc(db::Database &db, StudyContext &ctx, CompInputs &inputs, const InputRun &run);

} // namespace vorn
