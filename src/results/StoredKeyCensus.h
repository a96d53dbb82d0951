// The stored rows of a result table whose year, BPU or DAP id lies outside the study: found by their keys alone,
// without reading the rows, and named.
#pragma once
#include "platform/db/Database.h"
#include "platform/value/Step.h"
#include "results/StoredRowReader.h"
#include "studydb/ResultTables.h"

namespace vorn::stored {

// Names once each BPU and each year of the table's rows that neither the study nor another study of the file
// (_DctBPU with _DctBDS) has, and each DAP id of the study's BPUs and years that no DAP set can have (a DAP set's
// id is a whole number from 0 on; typed sets are numbered on from the built-in ones), with the count of their
// rows, none of which is loaded. Returns the rows named. The keys are walked through the table's key (each
// distinct value one search), whichever of YEAR and BPUID leads it; a table without that key is read once whole.
qint64 nameKeysOutside(db::Database &db, const ResultTableDef &t, const StudyLists &lists, vb::ErrorSink *errors);

} // namespace vorn::stored
