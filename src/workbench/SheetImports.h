// SheetImports: reading the population, death-rate and cause-of-death sheets of one BPU and year from an
// exchange file of any of the five kinds (text separated by ";" or tabs, Lotus WK1, Excel XLS, dBase, database).
// An import changes nothing but the rows it returns; the sheet's Confirm stores them. A refused file leaves the
// sheet as it was and says why, naming the record or line.
#pragma once
#include "platform/formats/FileKinds.h"
#include "platform/ui/Notice.h"
#include "studydb/StudyContext.h"
#include "workbench/CauseOfDeathSheet.h"
#include "workbench/DemographicSheets.h"
#include <optional>

namespace vorn {

// What the sheet asks for. Where the rows are, by kind:
// - text: every line of the BPU (the first field) in the file;
// - worksheet (WK1, XLS): the named range or sheet whose name is the BPU id (letter case ignored); rows just
//   below the range are left and said to be (note), unless they hold records of the BPU (fault);
// - dBase: the chosen file;
// - database: the table named by `table` (empty: the table named after the BPU id); only its rows of the BPU.
struct ImportRequest {
    QString path;
    QString table; // database kind: the table to read
    QString bpuId;
    int16_t year = 0;
    QString bpuLevel; // the study's word for a BPU, for the messages
};

struct AgeImport {
    std::vector<AgeRow> rows;        // the sheet's rows with the imported values (Size as the study lays it out)
    std::optional<ui::Notice> fault; // set: nothing was imported
    std::optional<ui::Notice> note;  // rows left below the named range read, said after the import
};

// Population and death rates. Every record: BPU id; year; beginning age (BAI); male; female; [date]. The BPU's
// records must be for the study year and cover exactly the study's population-and-deaths age groups, each once
// (in any order); values must be numbers and are taken as they are (the multiplier or denominator applies at
// Confirm). In a worksheet, dBase file or BPU-named table every record must be the BPU's.
AgeImport importAgeRows(const ImportRequest &request, const StudyContext &ctx, const std::vector<AgeRow> &current);

struct CodImport {
    std::vector<QStringList> cells;  // the sheet's cells after the import (causes without a record keep theirs)
    int causes = 0;                  // causes of the sheet found in the file
    std::optional<ui::Notice> fault; // set: nothing was imported
    std::optional<ui::Notice> note;  // rows left below the named range read, said after the import
};

// Cause-of-death proportions. Table kinds: the fields BPUID, Year, COBCd and one per YLL age-sex label of the
// sheet, found by name ("_" may stand for "-", as dBase field names must), one record per cause. Text: lines of
// BPU id; cause code; year; one value per label in the sheet's column order; every line must have that many
// fields. Rows of other BPUs, years and causes may be present and are passed over; a value must be a number or
// empty (empty keeps the cell).
CodImport importCauseOfDeath(const ImportRequest &request, const CodSheet &current);

} // namespace vorn
