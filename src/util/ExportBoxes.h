// ExportBoxes: the boxes the Save As commands show around ExportArr.
#pragma once
#include <QString>

namespace vb {
class VbError;
}

namespace vorn {

// The Save As commands' question before an existing file is replaced (OK/Cancel, Cancel the default); true for OK.
bool askOverwriteExport();
// The outcome box of a Save As through ExportArr: "Data exported successfully." or "Unable to save data". Returns
// ok.
bool reportExport(bool ok);

// The name of a new table in an existing database, asked in "Enter a destination table name": a plain name (a
// letter, then letters, digits and "_"), or nothing when the box was cancelled, left empty or given another text,
// the last two said in a box ("nothing was saved").
QString askNewTableName();

// The box of a Save As that failed: the error's text, what became of the file (when given) and on a line of its own
// "Operation Terminated:".
void showSaveTerminated(const vb::VbError &e, const QString &fate = {});

} // namespace vorn
