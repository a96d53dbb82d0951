// Population and death arrays by age group from the study database: Build4DArrPopData, Build4DArrDthData,
// InitPndAgeCode and the population totals Build3DArrPopData.
#pragma once
#include "compinputs/InputRun.h"
#include "platform/db/Database.h"
#include "setup/VornSettings.h"
#include "studydb/StudyContext.h"

namespace vorn {

// Layout of both arrays: (year index into VctrYrLst, BPU index into VctrBPULst, age-group row, 0..4), every
// dimension from 0. Columns: 0 the beginning age (Bai); 1 the group's width (next Bai - this Bai), the text "W" on
// the last row; 2 females; 3 males; 4 persons (2 + 3). Rows come in ascending Bai. A BPU and year without usable
// rows keeps every cell Empty.

// Population from DatPOP, one row per entry of VctrPndAge. Each BPU and year is checked against the study's
// population age starts: no rows records "There is no population available for <BPU>" (-6), other starts record
// RowsMismatch, and such a pair stays empty; a count that is not a number or negative is recorded and kept as
// Null. Empty when a study list is missing or no pair has population. Errors go to the error list; the build goes on.
vb::Variant Build4DArrPopData(db::Database &db, const StudyContext &ctx, vb::ErrorSink *errors);

// Deaths: the rates of DatASDR times the population of DatPOP of the same BPU, year, beginning age and sex. Rows:
// the distinct beginning ages of the study's death-rate rows. A pair without rates records NoDeathRates; rates
// whose ages are not the study's record RowsMismatch and the pair stays empty (so does a pair whose population is
// missing or mismatched, which Build4DArrPopData reports); a rate that is not a number or outside 0 to 1 is
// recorded and gives Null deaths. The empty text when the study has no death-rate row; after any other error its
// description goes to messages and the result is Empty.
vb::Variant Build4DArrDthData(db::Database &db, const StudyContext &ctx, const InputRun &run);

// vFiveYrChoice from the study's lowest three population age starts: 0, 1, 2 give 2; 0, 1, 5 give 1; anything
// else 0. No start: unchanged. An error shows "<number> <description>" and leaves the choice unchanged.
void InitPndAgeCode(db::Database &db, const StudyContext &ctx, VornSettings &settings,
                    ui::NoticeSink *messages = nullptr);
// The same rule on a list of population age starts (at least three, lowest first).
int16_t firstIntervalChoice(double first, double second, double third);

// Totals per year and BPU of an array by age group: mode 1 (year, BPU, 0..1) = BPU id, persons; mode 0
// (year, BPU, 0..3) = BPU id, females, males, persons. Empty for another mode or without an array; after an error
// its description goes to messages and the result is Empty.
vb::Variant Build3DArrPopData(const vb::Variant &byGroup, int16_t mode, const StudyContext &ctx,
                              ui::NoticeSink *messages = nullptr);

// The study's population age starts: the numeric entries of VctrPndAge, in order.
std::vector<double> pndStarts(const StudyContext &ctx);

} // namespace vorn
