// ResultStore: writes ArrYld, ArrYll and ArrDaly to RsltYLD, RsltYLL and RsltDALY (LoadTables, LoadTblYll,
// LoadTblDaly), and the run's storing of all three in one transaction.
#pragma once
#include "kernel/ResultArrays.h"
#include "platform/db/Database.h"
#include "platform/ui/Notice.h"
#include "platform/ui/Progress.h"
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <vector>

namespace vorn {

// One (year, BPU, DAP set) combination of a result table.
struct StoredCombination {
    QString table;
    vb::Variant year;
    QString bpu;
    QString dapId;
};

// What one writer did.
struct TableStoreResult {
    QString table;
    qint64 rowsWritten = 0;
    // Combinations the table already held: nothing was written for them and the stored rows were kept.
    std::vector<StoredCombination> kept;
    int combinationsWritten = 0;
};

// A writer never replaces stored rows: for each (year, BPU, DAP set) that already has a row in the table it writes
// nothing (the combination is listed in result.kept); for the others it adds one row per cause and age-sex group
// (YLD: per sequela and age-sex group for a cause with a sequela list, else SqlaCd "xxxxxxx"). An Empty value is
// stored as 0, a Null as Null; an Empty or Null label falls back to the study's list (ArrAsgYld for YLD and DALY,
// ArrAsgYll for YLL). Progress goes to the computation window (bar maximum DAP sets x BPUs x causes, label
// "Loading <kind> results into Table...   <secs>Secs").
// The writers raise their errors (vb::VbError); the caller decides about the transaction. Keys are bound
// parameters; the table name is checked against the schema before it is written into SQL.
//
// LoadTables: the YLD writer, parameterised by table, array and kind name. Fields 5 to (number of fields - 2) of
// the table take measures 1 to (number of fields - 6) of the array, by position.
void LoadTables(db::Database &db, const QString &table, const vb::VArray &arr, const vb::VArray &MtxDAP,
                const QString &kind, const LabelSources &study, ui::Progress *progress, TableStoreResult &result);
// ArrYll into RsltYLL (the value into IYLL).
void LoadTblYll(db::Database &db, const vb::VArray &ArrYll, const vb::VArray &MtxDAP, const LabelSources &study,
                ui::Progress *progress, TableStoreResult &result);
// ArrDaly into RsltDALY.
void LoadTblDaly(db::Database &db, const vb::VArray &ArrDaly, const vb::VArray &MtxDAP, const LabelSources &study,
                 ui::Progress *progress, TableStoreResult &result);

// The run's storing: the three writers inside one transaction, committed only when all three ended without error.
struct StoreOutcome {
    bool attempted = false;
    bool committed = false;
    QString errorBox; // "<number>     <description>" of the error that stopped the storing
    TableStoreResult yld, yll, daly;

    qint64 rowsWritten() const { return yld.rowsWritten + yll.rowsWritten + daly.rowsWritten; }
    bool anyKept() const { return !yld.kept.empty() || !yll.kept.empty() || !daly.kept.empty(); }
    // Every kept combination, each once, with the tables that kept it: "Year 2020, BPU B01, DAP 1 (RsltYLD, RsltYLL)".
    QStringList keptLines() const;
};

// The text of a writer's error box: the number, five blanks, the description.
QString writerErrorText(const vb::VbError &e);

// Hooks the run calls around each writer (its label, clock and timing line); may be empty.
struct StoreSteps {
    std::function<void(int writer)> before; // 0 YLD, 1 YLL, 2 DALY
    std::function<void(int writer)> after;
};

// Begins a transaction, runs LoadTables("RsltYLD", ArrYld, MtxDAP, "YLD"), LoadTblYll and LoadTblDaly, and commits.
// The first error rolls everything back (nothing of this run is stored), shows its box through messages and
// skips the writers after it.
StoreOutcome storeResults(db::Database &db, const ResultArrays &results, const vb::VArray &MtxDAP,
                          const LabelSources &study, ui::Progress *progress, ui::NoticeSink *messages,
                          const StoreSteps &steps = {});

} // namespace vorn
