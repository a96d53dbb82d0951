// Cause-of-death inputs: FnChkCSMTotals checks that the proportions of deaths by cause do not add up to more than
// 1, and DBCProc builds the deaths by cause ArrDBC from DatCSM and the single-year deaths.
#pragma once
#include "compinputs/InputRun.h"
#include "platform/db/Database.h"
#include "studydb/StudyContext.h"
#include <memory>

namespace vorn {

// The DatCSM rows of the study's years, read once for both the totals check and DBCProc (the same rows, in
// the table's order, each cause's rows in label order). A failed read is kept and reported by DBCProc.
class CsmRows
{
public:
    struct Data;
    CsmRows();
    explicit CsmRows(std::shared_ptr<const Data> data);
    ~CsmRows();
    const Data *data() const { return m_data.get(); }

private:
    std::shared_ptr<const Data> m_data;
};

// Reads the rows of every year of ctx.VctrYrLst (none without a year or BPU list).
CsmRows readCsmRows(db::Database &db, const StudyContext &ctx);

// For every BPU, year and YLL group: the proportions of the study's causes that add up to more than 1 (strictly)
// are recorded as -20, "CSMP sum for <BPU>[<label>] is greater than 1" and where (source "FnChkCSMTotals"). Ends
// silently without a BPU list, a YLL label list or a cause list, or at any other error.
// The proportions are added with compensation, so the order of the rows does not decide a sum near 1.
void FnChkCSMTotals(db::Database &db, const StudyContext &ctx, vb::ErrorSink *errors);
void FnChkCSMTotals(const CsmRows &rows, const StudyContext &ctx, vb::ErrorSink *errors);

// Builds inputs.ArrDBC (year, BPU, 0, cause, YLL group, 0..2): 0 Null, 1 the record's label, 2 the deaths of the
// group (FnRegroupByAsg of ctx.ArrDth4D, scheme 0) times the record's proportion; a BPU and year without deaths
// keeps the deaths Empty. Records are paired with the YLL groups by label. A BPU and year without any
// proportion, and a cause without proportions in a BPU and year that has some, are recorded (MissingInput, with
// BPU, year and table): their years of life lost would otherwise be 0 without a word. A cause whose rows for a BPU and year
// name other groups than the study's is recorded (RowsMismatch, with BPU, year and table) and, after all are
// recorded, "The Age Sex Group of Cause of Death Data Do not match with Age Sex Groups (ASG) defined in Study
// Setup." is shown and the result is false. Also false after the messages for missing study lists, after a
// run-time error (" Error from DBCProc " and the description) and when no record was placed. Progress: the
// computation window in modes 1 and 2, the main window's bar in mode 0.
bool DBCProc(db::Database &db, StudyContext &ctx, CompInputs &inputs, const InputRun &run);
// The same over rows read before (readCsmRows of the same study context).
bool DBCProc(const CsmRows &rows, StudyContext &ctx, CompInputs &inputs, const InputRun &run);

} // namespace vorn
