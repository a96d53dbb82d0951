// RsltGridExport: the result grid's Save As (an exchange file chosen by its extension) and its fixed-position printout.
#pragma once
#include "platform/ui/CommonDialog.h"
#include "platform/value/Variant.h"
#include <QString>

namespace vorn::grid {
class FlexGridModel;
}
namespace vorn::ui {
class Printer;
}

namespace vorn {

// The result grid window's export state: the array last exported and its save dialog.
struct RsltExportState {
    vb::Variant vSaveArr; // the grid's data cells without all-empty rows; no array when nothing is left
    ui::CommonDialog CDlgRslt;
};

// The grid's cells outside the heading row and the cause column, rows (from 0) whose cells are all empty left out,
// the description column as text and every figure as a number (util::figuresAsNumbers); "" when no row is left.
// Errors of reading the grid pass to the caller.
vb::Variant rsltSaveArray(const grid::FlexGridModel &grid);
// The headings of grid columns 1 to the last, from 0: the column names of the table forms.
vb::Variant rsltFieldNames(const grid::FlexGridModel &grid);

// Save As: builds vSaveArr, shows CDlgRslt in statOutFolder and writes the file the name asks for, with the
// questions about an existing file and the outcome message. A replaced file is kept aside until the new one is
// written and comes back when the export fails. Every error is shown; nothing is retried.
void rsltSaveAs(const grid::FlexGridModel &grid, RsltExportState &state, const QString &statOutFolder);

// Prints every cell, heading row and cause column included, in the page layout of every grid printout
// (printGridPages: the code and description begin every page across), under the heading (printoutHeading: what
// the window shows) on every page, then ends the document and says so. Any error is shown and the document begun
// is abandoned. True when the document was ended.
bool rsltPrintGrid(const grid::FlexGridModel &grid, ui::Printer &printer, const QString &heading = {});

} // namespace vorn
