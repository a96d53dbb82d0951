// EpiImport: the imports of the By-Cause and Sequelae sheets. Both read the rows of the selected BPU and the
// study year from a Lotus worksheet or Excel workbook (the range named like the BPU), a dBase table (the table
// named like the BPU in the chosen file's folder), an Access/database file (a table the user names) or a
// text file separated by ";" or tabs, and give held tables, one per cause (or sequela): nothing is stored before Confirm.
// Every row is checked (numbers, ranges, causes of the study, each cause's age-sex groups exactly the sheet's);
// the first fault names the line or record, and then nothing is imported.
#pragma once
#include "platform/formats/FileKinds.h"
#include "platform/ui/Notice.h"
#include "workbench/EpiTables.h"
#include <QList>

namespace vorn {

// The kind of import file a name is (formats::kindOfPath); none for a name no kind reads.
using ImportKind = std::optional<formats::Kind>;

// One source row as read, with the number the messages give it (line of the text file, record of the table).
struct ImportRow {
    int number = 0;
    QList<vb::Variant> fields;
};

// A source field as text: blanks around it removed, a number in its shortest form, Null and Empty as "".
QString importFieldText(const vb::Variant &v);

// The records of a table kind (table: the range, table or dBase file name without ".dbf"; a dBase table is
// looked for in the folder of path) or every non-blank line of a text file split at its separator (exchange::readSheetText: ";" or tabs, as its
// first line shows; 62 for a file mixing them). Throws vb::VbError:
// 3011 when the table, range or file does not exist. Rows the reading left (a worksheet's rows just below its
// named range) are told to notices. fieldNames, when given, receives a table's field names.
std::vector<ImportRow> readImportRows(const QString &path, ImportKind kind, const QString &table,
                                      ui::NoticeSink *notices, QStringList *fieldNames = nullptr);

// The table a table kind reads for these sheets: the range (or dBase table) named like the BPU; for the
// database kind the name the user typed.
QString epiImportTable(ImportKind kind, const QString &bpu, const QString &typedName);
// The question asked before an import of that kind: the layout the file must have, for a BPU level named level;
// empty for std::nullopt.
QString epiImportQuestion(ImportKind kind, const QString &level, bool sequelae);

struct EpiImportResult {
    std::vector<EpiTable> tables;
    QString fault; // empty when the import is good
    int rows = 0;  // source rows of the BPU and year taken
};

// The cause rows (sequelae false: BPU, year, cause, ASG, i, P, ago, DURN, agp, further fields not read) or the
// sequela rows (BPU, year, cause, sequela, ASG, i, P, ago, DURN, agp, ...) of the BPU and year among the
// source rows, values in stored units (per person-year, per person).
EpiImportResult epiImport(const std::vector<ImportRow> &source, const QString &bpu, int16_t year,
                          const QStringList &labels, const std::vector<EpiCause> &causes, bool sequelae);

} // namespace vorn
