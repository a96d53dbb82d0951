// StoredResultsLoader: LoadStroedResults, which rebuilds ArrYld, ArrYll and ArrDaly from RsltYLD, RsltYLL and RsltDALY
// for chosen DAP sets, and the progress it shows on the loader window (its label, bar and list of finished kinds).
#pragma once
#include "kernel/ResultArrays.h"
#include "platform/db/Database.h"
#include "platform/value/Step.h"
#include "platform/ui/Notice.h"
#include "platform/ui/Progress.h"
#include <QString>
#include <QStringList>
#include <functional>

namespace vorn {

enum class LoadEnd {
    Loaded,     // all three arrays rebuilt and labelled
    Declined,   // "No" to the missing-data question
    NotPresent, // a result kind has no rows for the study (the lines say which)
    Failed,     // an error (errorDescription)
};

struct LoadOutcome {
    LoadEnd end = LoadEnd::Failed;
    QStringList lines; // what List1 shows, in order
    QString errorDescription;
    // Stored values loaded as Null, stored rows not loaded and cells no row was stored for: the errors name them.
    qint64 notLoaded = 0;
};

// The question asked at the first (year, BPU, DAP set) without RsltDALY rows; true to go on.
using AskContinue = std::function<bool(const QString &question)>;

inline constexpr const char *kMissingDataQuestion
    = "There is no data existing for some or all the Bpu or Dap Or year. Do you still want to continue loading the Data? ";

// Loads the stored results of the study's years, BPUs and causes for the DAP sets of study.MtxDAP (its column 0
// against DAPID; every query takes its keys as bound parameters). Every row goes to the place of its key: year,
// BPU, DAP set, cause, sequela and age-sex group (found by its label among the study's groups, without case), with
// its own label in measure 1. A row whose cause, sequela or group the study does not have is not loaded and is
// named in errors; a group a cause's (or sequela's) rows lack leaves its cells Empty, named once per table. A
// cause with a sequela list gets its sequela array in measure 0 of age-sex index 0 and the sums of its sequelae
// as its values, summed as the computation sums them (single precision, in list order, a Null adding nothing,
// Empty when nothing was added), so the loaded figures are the computed ones, of the computed type (a YLD is a
// Single). ArrDaly is laid on the groups the run lays it on (dalyGroupSide: the coarser of the two lists, the
// YLD's when they have as many). The DALY's sequela tables are not stored: they are made from the YLD's as the
// run makes them (on the YLD groups the YLD's own table, on the YLL groups dalySequelaeOnYllGroups).
// What a table lacks as a whole (a year, BPU, DAP set, cause or sequela of the study without rows) and the rows
// of a year, BPU or DAP id outside the study (StoredKeyCensus) are named in errors. A stored value that is no possible
// result (infinite, text, binary data, below 0 or above the bounds table's range for a result, written by
// another program) is loaded as Null and named in errors.
// Everything is read inside one read transaction, each table once per year and BPU in key order; equal labels
// share one text. The three tables are read side by side when db is a file open for writing and in no
// transaction, each on a connection of its own: RsltYLD's rows placed on this thread as a job of its own reads
// them (through a vb::BoundedPipe), the others' read as vb::BackgroundJobs. Their read transactions begin while
// db holds the file's read lock, so no writer can commit in between and all three read the same state of the
// file. Otherwise they are read one after another on db. Meanwhile
// whileWaiting (if any) is called every few hundredths of a second on this thread (the window keeps painting).
// When the question is declined or a kind has no rows for the study, results stays as it was. Otherwise the
// arrays in memory are let go before the loaded ones are built (memory holds one set at a time): the loaded
// arrays replace them, with BuildLabels, when all three were loaded, and after an error the three arrays are
// empty. Memory never mixes loaded and earlier arrays.
LoadOutcome LoadStroedResults(db::Database &db, const LabelSources &study, const QString &sBDSId, ResultArrays &results,
                              ui::Progress *progress, const AskContinue &ask, ui::NoticeSink *messages = nullptr,
                              vb::ErrorSink *errors = nullptr, const std::function<void()> &whileWaiting = {});

// The text of the error report: "There is an error in loading the stored Results. The error is: " and the
// description.
QString loadErrorText(const QString &description);

} // namespace vorn
