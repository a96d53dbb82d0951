// SaveAsByKind: the one home of a Save As once its file is named. The kind comes from the name, and what is
// asked and written from the kind's driver: a kind of plain lines has the window's own text writer, a kind that
// holds several tables asks to overwrite, add a table or cancel, any other kind asks to overwrite and exports. The
// refusals, the outcome box and the failure box, which names the file and what became of it, are the same on
// every road. A window says only what differs: its rows, its names, its text writer.
#pragma once
#include "platform/value/Variant.h"
#include <QString>
#include <functional>

namespace vb {
class VbError;
}

namespace vorn {

struct SaveAsJob {
    vb::Variant rows;       // two-dimensional, as the window's grid gives them
    vb::Variant fieldNames; // Empty: the fields are named by row 0
    QString path;           // the chosen name (blanks around it ignored)
    QString table;          // a worksheet's range or a database's table; empty: the file name up to its first dot
    // The window's own writer of a text file (it asks its own question about an existing file and shows its own
    // outcome). Empty: the rows are exported as lines after the overwrite question.
    std::function<bool(const QString &path)> writeText;
    // Yes to overwriting a database replaces the table of that name in it, keeping its other tables (the report
    // windows); otherwise a new database holding the one table takes the file's place.
    bool overwriteKeepsOtherTables = false;
    // One "File Already Exists. Do you want to replace it?" before every kind (the aggregate report window); a
    // database then has its table replaced without the three-way question.
    bool oneReplaceQuestion = false;
    // The open study, refused by whatever name it is reached (the windows that know it name it).
    QString studyDatabase;
};

// The Save As: false when nothing was written (a refused name, a No, a failure said in a box).
bool saveAsByKind(const SaveAsJob &job);

// The box of a Save As of path that failed: the cause, and what became of the file ("it is as it was", "no file
// was made"). existed: the file was there before the Save As.
void showSaveAsFailure(const vb::VbError &e, const QString &path, bool existed);

} // namespace vorn
