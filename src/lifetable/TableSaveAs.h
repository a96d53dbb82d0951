// TableSaveAs: Save As of the life-table and DALE grids: a WK1, XLS, MDB, DBF or text file chosen in the save
// dialog, with the questions about an existing file and the outcome message.
#pragma once
#include "platform/ui/CommonDialog.h"
#include "platform/value/Variant.h"
#include <QString>

namespace vorn {

struct TableSave {
    vb::Variant rows;       // the rows to save (two-dimensional); no array: nothing to save
    vb::Variant fieldNames; // one per column (text files have no heading line)
    QString initialFolder;  // where the dialog opens
    QString studyDatabase;  // the open study database, never written or replaced (empty: none open)
    // Text files as the DALE window writes them: an existing file is replaced after Yes to "The file mentioned in
    // the path string already exists. Do you want to replace the existing file?" or has the rows added after No,
    // and the outcome is "The data is successfully stored in the file " and the path.
    bool textAppends = false;
    // The code and name columns, from the first: they stay texts; every figure after them is written as a number
    // (util::figuresAsNumbers).
    int labelColumns = 1;
};

// Shows dlg and writes the rows, figures as numbers, to the file its name asks for. An existing file is replaced only after OK (Yes for a
// database) and only once the new one is complete: a failed export leaves it as it was. A database may instead
// receive a new table (named in an input box: a letter, then letters, digits and "_"). The open study database
// is refused whatever the answer. Every outcome is shown. True when a file was written.
bool saveTableAs(const TableSave &save, ui::CommonDialog &dlg);

} // namespace vorn
