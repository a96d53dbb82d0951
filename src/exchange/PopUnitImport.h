// PopUnitImport: File > Import > Population Units: the current study's BPUs, first-level aggregates (PAG1) and
// second-level aggregate (PAG2) from the sectioned text file or from worksheet, database and dBase sources.
#pragma once
#include "exchange/ExchangeRows.h"
#include "platform/db/Database.h"
#include "platform/value/Variant.h"
#include "setup/VornSettings.h"
#include <QString>
#include <vector>

namespace vorn {

// FnImpBPU(file, marker, fields): the data lines of the text section headed by the line "[marker]" (trimmed,
// compared without case, also as a spreadsheet saves it: quoted, followed by empty cells), up to the next line
// beginning with "[" or the end, blank lines skipped; each line split at ";" as spreadsheets write them into
// exactly `fields` strings, empty ones after them dropped (error 62 naming the line otherwise). Not
// an array when there is no such section or it has no lines. lineNumbers, when given, receives each row's line (from 1).
vb::Variant FnImpBPU(const QString &file, const QString &marker, int fields, std::vector<int> *lineNumbers = nullptr);

// The population-unit levels an import writes.
enum class PopUnitKind { BPU, PAG1, PAG2, ALL };

// The tables the levels are written to, BPUs first.
QStringList popUnitTables();

// FnImpPopUntsAll(kind, file): reads the chosen file (a single level from a dBase file is that file; ALL reads
// the three levels' files named by the settings in its folder) and checks every row before anything is asked or
// changed: field counts (a source may carry the study column first; it is replaced), keys the source repeats.
// When the study already has units at a level the import writes, the purge question (ALL and BPU: "A Population
// schema already existe ..."; PAG1, PAG2: a question of their own); only the levels imported are replaced, rows
// of other studies never. One transaction writes them, each row tagged with sBDSId; any failure rolls back with
// "Error while importing Population Data and the error could be : " and the reason. ok when written (the
// caller says so).
exchange::Outcome FnImpPopUntsAll(PopUnitKind kind, const QString &file, db::Database &dbMain,
                                  const VornSettings &settings, const QString &sBDSId, ui::Questions &questions);

} // namespace vorn
