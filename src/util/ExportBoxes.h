// ExportBoxes: the boxes the Save As commands show around ExportArr.
#pragma once

namespace vorn {

// The Save As commands' question before an existing file is replaced (OK/Cancel, Cancel the default); true for OK.
bool askOverwriteExport();
// The outcome box of a Save As through ExportArr: "Data exported successfully:" or "Unable to save data". Returns
// ok.
bool reportExport(bool ok);

} // namespace vorn
