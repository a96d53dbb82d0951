// DaleComputation: disability-adjusted life expectancy (DALE) of every study year, DAP set, BPU and sex from the
// stored death rates, the population and the incidence-based YLD in memory (CompDale and its builders).
#pragma once
#include "kernel/ResultArrays.h"
#include "lifetable/LifeTable.h"
#include "platform/db/Database.h"
#include "platform/ui/Notice.h"
#include "platform/value/Step.h"
#include "studydb/StudyContext.h"
#include <functional>

namespace vorn {

class ErrList;

// ArrDale columns: 0 the BPU id, then life expectancy and DALE at birth of females, males and persons.
enum DaleColumn { DaleId = 0, DaleE0F, DaleDaleF, DaleE0M, DaleDaleM, DaleE0P, DaleDaleP };

// (year, BPU, DAP, age row 0..UBound(VctrPndAge), 0..3 Bai, F, M, P) from DatASDR in ascending Bai, the same rows
// under every DAP set; rows past the stored ones stay Empty. Empty after "No data present in DatASDR TAble".
// More stored rows for one BPU and year than age rows raise error 9.
vb::Variant Build5DArrAsdr(db::Database &db, const StudyContext &ctx, ui::NoticeSink *messages);

// (year, BPU, DAP, 0, YLD group, 0..2): the group's label, IYLD and PYLD summed over the causes (Empty when no
// cause has a value).
vb::Variant FnYldAllCauses(const vb::VArray &ArrYld);

// (year, BPU, DAP, 0, age row, 0..3): "A" and the age range, per-capita IYLD of females, males and persons. Each
// YLD group is paired with the population group of the same label, and the rows are in ascending age. A group
// whose population is 0 or missing gives Null in its cells (only its BPU and year then lack DALE).
vb::Variant FnYldPerCapita(const vb::Variant &allCauses, const vb::Variant &regroupedPop);

// One sex's life-table input (row, 0 Bai, 1 rate): the stored rows only. "F" column 1, "M" 2, any other 3.
vb::Variant FnGetAsdrBySex(const vb::Variant &asdr, int year, int bpu, int dap, const QString &sex);

// Per-capita YLD of the life-table rows: each row gets the value (rounded to 4 decimals) of the YLD group that
// holds its age, both bounds of a group inclusive (lower <= age <= its last year); the open group from its lower
// bound on. Empty where no group holds the age.
vb::Variant FnYldPcByLtAge(const vb::Variant &perCapita, int year, int bpu, int dap, const QString &sex,
                           const vb::Variant &ltInput);

// True when the argument is an array none of whose cells is above 1.
bool FnChkYldPerCapita(const vb::Variant &perRow);

// What CompDale reads and where it reports.
struct DaleEnv {
    db::Database &db;
    const StudyContext &ctx;
    const ResultArrays &results;
    ErrList &errors;
    vb::Variant &ArrDale;
    ui::NoticeSink *messages = nullptr;
    // The error window over the error list (the closing question's Yes, asked by runDaleComputation).
    std::function<void()> showErrorWindow;
};

// What a DALE computation ended with, for the window to tell.
struct DaleOutcome {
    bool computed = false; // ArrDale holds a result
    int errors = 0;        // entries in the error list
};

// Fills ArrDale (year, DAP, BPU, 0..6), cleared first so no earlier run's figures remain. The per-BPU failures are
// recorded in the error list. Nothing is shown: runDaleComputation tells the outcome.
DaleOutcome CompDale(DaleEnv &env);

// The computation without the closing message (benchmarks, tests): returns ArrDale.
vb::Variant computeDale(db::Database &db, const StudyContext &ctx, const ResultArrays &results, vb::ErrorSink *errors,
                        ui::NoticeSink *messages);

} // namespace vorn
