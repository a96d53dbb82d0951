// DataExport: File > Export of a dictionary, the cause-sequela map, the population units of the current study
// or a built-in standard life table, to any of the five kinds of exchange file.
#pragma once
#include "exchange/ExchangeRows.h"
#include "platform/db/Database.h"
#include "platform/ui/Notice.h"
#include "platform/value/Variant.h"
#include "setup/VornSettings.h"
#include <QString>
#include <QStringList>

namespace vorn {

// One table of an export: its rows (no header), the names of their columns and its exchange name.
struct ExportTable {
    QString exchangeName; // table, range, dBase file or text section
    vb::Variant rows;     // two-dimensional, or not an array when there are none
    vb::Variant fieldNames;
};

// The source rows of one table of the study database in stored order: the units tables only the current
// study's, without their study column; the causes as stored (the text form cuts them to four columns).
ExportTable exportSource(db::Database &dbMain, const QString &table, const QString &exchangeName,
                         const QString &sBDSId);

// The sectioned text of tables: per table "[name]" then one line per row, cells joined by ";", lines ended by CR
// LF. The causes' Sqla cell is written "Yes" or "No" and their study columns are left out.
QString sectionedText(const std::vector<ExportTable> &tables);

// Writes the tables into the file, its kind told by its ending: a text file as sections, replacing the file; a
// database or worksheet one table or range per table, each named by its exchange name; a dBase file: a single
// table is the chosen file, several go beside it named by their exchange names. Every file is written beside
// and swapped in; the tables of one database or worksheet all go in or none does. The engine's refusals go to
// notices; returns the names of the tables written.
QStringList writeExportTables(const QString &file, const std::vector<ExportTable> &tables, ui::NoticeSink *notices);

// Why the tables cannot go into the worksheet file: a table with more rows than the format holds under its field
// names, or more columns side by side than it has. Empty when they fit or the file is no worksheet.
QString worksheetOverflow(const QString &file, const std::vector<ExportTable> &tables);

// The tables or ranges of an existing database or worksheet file that have the name of one of the tables, as the
// file spells them; empty for other kinds and new files.
QStringList tablesAlreadyThere(const QString &file, const std::vector<ExportTable> &tables);

// The question before those tables of a database are replaced (Yes/No, title "VORN"); true for Yes.
bool confirmReplaceTables(const QString &file, const QStringList &there, ui::Questions &questions);
// The question before those ranges of a worksheet file are replaced (Yes/No, title "VORN"); true for Yes.
bool confirmReplaceRanges(const QString &file, const QStringList &there, ui::Questions &questions);
// Writes the tables into a copy of the worksheet file without the ranges (or sheets) named in drop, their cells
// cleared, put in place only when every table went in (the file's other ranges and cells stay); the names
// written, or none. A file that cannot be written back as it is is refused naming it.
QStringList replaceWorksheetRanges(const QString &file, const std::vector<ExportTable> &tables, const QStringList &drop,
                                   ui::NoticeSink *notices);
// What was there is replaced after the user's Yes: the tables of a database, the ranges of a worksheet; other
// kinds and files without them are written as they are. The names written, or none; declined when No.
QStringList writeReplacing(const QString &file, const std::vector<ExportTable> &tables, const QStringList &there,
                           ui::NoticeSink *notices);

// Writes the tables into a copy of the database in which the tables named in drop are dropped, and puts the copy
// in place only when every table went in (the database's other tables stay); the names written, or none. The
// engine's refusals go to notices.
QStringList replaceDatabaseTables(const QString &file, const std::vector<ExportTable> &tables, const QStringList &drop,
                                  ui::NoticeSink *notices);

// FnExpShowDlg's work once a file is chosen (code GRPDCT ... PAG2DCT, ALLDCT, POPALL, LTSTAV, LTSZEV), in two
// steps so that the user reads what the first one says before the second one asks. planExport: a file that cannot
// be written is refused; a text file that is there already is replaced after a Yes; the tables are read, an empty
// one refused with "The table: ... does not contain any records". runExport then asks what the tables found in the
// file need (a database that holds tables of those names has just those replaced after a Yes; several tables to
// dBase: one question about the files beside the chosen name that exist; a worksheet that holds such ranges has
// just those replaced after a Yes), writes the rest and says each code's outcome. A failure of the whole export
// names what was exported (the code's dictionary, all dictionaries, the population schema).
struct ExportPlan {
    bool ready = false; // runExport has something to write; false: the export has ended
    bool ok = false;    // every table read so far (the outcome when the export ended here)
    std::vector<ui::Notice> notices;

    QString code, file;
    std::vector<ExportTable> tables;
    QStringList success, failure; // per table read, the code's messages
    QString firstFailure;         // the failure message of the export's first code
    bool single = false;          // one code: its success is said
    bool stopAtFirst = false;     // the population schema stops at its first failure
};
ExportPlan planExport(const QString &code, const QString &file, db::Database &dbMain, const VornSettings &settings,
                      const QString &sBDSId, ui::Questions &questions);
// ok: every table was written.
exchange::Outcome runExport(const ExportPlan &plan, ui::Questions &questions);

// A text or dBase file that already exists is replaced only after the user's Yes; true when it may be written.
bool confirmReplace(const QString &file, ui::Questions &questions);

} // namespace vorn
