// ImpAllDct: replaces the six cause-of-burden dictionaries of the study database by the tables or named ranges
// of an Access database, Lotus worksheet or Excel workbook, all of them or none.
#pragma once
#include "platform/db/Database.h"
#include "platform/ui/Notice.h"
#include "platform/ui/Progress.h"
#include "setup/VornSettings.h"
#include <QString>
#include <functional>
#include <vector>

namespace vorn {

// One step of the import: where its rows come from and where they go, in hierarchy order (parents first).
struct DictionaryImportStep {
    QString setting;  // name of the setting that names the source ("GRPDCTTBLNM", ...)
    QString source;   // table or named range in the exchange file (the setting's value, its default when blank)
    QString target;   // dictionary table of the study database
    int progress = 0; // value of the progress bar after the step
};

// The six steps: groups, subgroups, clusters, causes, sequelae, sequela-cause map.
std::vector<DictionaryImportStep> dictionaryImportSteps(const VornSettings &settings);

struct ImpAllDctResult {
    enum class Outcome {
        Declined, // the user kept the existing dictionaries; nothing was read or changed
        Imported, // the six tables hold the file's rows
        Failed    // nothing was changed (the message said why)
    };
    struct Table {
        QString target;
        int written = 0; // rows the table received
    };

    Outcome outcome = Outcome::Failed;
    QString failedTable;             // target table of the step that failed; empty otherwise
    std::vector<Table> tables;       // the steps that ran, in order
    int studyColumns = 0;            // study columns of _DctBDM
    int causeSelectionsKept = 0;     // selected cause codes whose selections survived the replacement
    long inputsRemoved = 0;          // stored input rows naming codes the new dictionary lacks, removed with it
    std::vector<ui::Notice> notices; // what the user is told, in order
};

// ImpAllDct: File > Import > Dictionaries and Maps > All Dictionaries for a database, worksheet or workbook
// file (FlImptNm, the main window's variable).
// 1. When any of the six dictionary tables holds rows, asks "The Data exists for these tables. Deleting data in
//    this table deletes the data in the related tables. Do You want to overwrite the Data? " (Yes/No); No ends
//    it with nothing changed.
// 2. Sets the progress maximum to 12 (the main window's bar ProgressBar1; its visibility stays with the
//    caller). Reads each step's source with ImportToArr and appends it with ExportArr (append mode, no field
//    list) to an empty copy of its dictionary table; progress 2, 4, ... 10 after steps
//    1 to 5. A source that cannot be read or appended ends the import with "Unable to update the table "
//    followed by the table's name, after the readers' and writers' own messages.
// 3. After the sixth step, one transaction of the study database deletes the six tables (children first) and
//    puts the new rows in (parents first); then "Updated all the Tables sucessfully " and progress 12.
// The causes' columns after the fourth (another database's study choices) are not read; each study of this
// database keeps its selection for the codes the new dictionary still has, and the success message says so.
// The study database is changed only by that transaction: a failure at any point leaves the user's
// dictionaries exactly as they were. A source that gives a key twice is refused, naming the file, the record
// and the key's fields, before anything is written, as every dictionary import refuses it. Source names from the settings must be plain table names
// (letters, digits, "_"). Nothing escapes as an exception: an unexpected error shows "Import Dictionaries
// Failed" with its description.
// Once the six sources are read, the stored inputs that would name a cause or sequela the file does not hold are
// named and the user is asked (acceptLinkedDataLoss, for the study sBDSId's BPUs); Cancel changes nothing.
ImpAllDctResult ImpAllDct(const QString &FlImptNm, db::Database &dbMain, const VornSettings &settings,
                          ui::Questions &questions, ui::Progress *progress = nullptr, const QString &sBDSId = {});

} // namespace vorn
