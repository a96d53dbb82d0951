// ReportSaveAs: Save As of the report windows: the table shown in a report grid written to a WK1, XLS, MDB, DBF or
// ";"-separated text file chosen by its ending, with the questions before a file or table is replaced.
#pragma once
#include "platform/ui/CommonDialog.h"
#include "reports/ReportExport.h"
#include <QString>

namespace vorn::reports {

// The three report windows differ in their dialog, their questions and the table names they write.
enum class ReportWindow {
    Detail,   // Frm6DResults
    Unit,     // frmDetailsForBpu
    Aggregate // frmDetails
};

// Writes the table to fileName (its ending, any case, chooses the kind). Every file is written beside its target
// and swapped in once complete, so a failure leaves the old file as it was. Replacing a database replaces only the
// one table in it (the rest of the database stays); a table name typed for a database must be a plain name.
// The questions and messages are the window's; true when the file was written.
bool writeReportFile(ReportWindow window, const ReportTable &table, const QString &fileName);

// The Save As button: the save dialog in statOutPath, then writeReportFile. Errors are shown, never passed on.
void saveReportAs(ReportWindow window, const grid::FlexGridModel &grid, ui::CommonDialog &dialog,
                  const QString &statOutPath);

} // namespace vorn::reports
