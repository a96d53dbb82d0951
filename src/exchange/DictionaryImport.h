// DictionaryImport: File > Import > Dictionaries and Maps: one dictionary from any of the five kinds of file, and
// all six from the sectioned text file; the zap of the dictionaries and the presence checks other windows ask.
#pragma once
#include "exchange/ExchangeRows.h"
#include "platform/db/Database.h"
#include "platform/ui/Notice.h"
#include "platform/ui/Progress.h"
#include "platform/value/Variant.h"
#include "setup/VornSettings.h"
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace vorn {

// What tells one single-dictionary import from another.
struct DictionaryMember {
    const char *item;                  // menu item ("mnu_GrpDic", ...)
    QString VornSettings::*setting;    // names the table or range in the file
    const char *settingName;           // "GRPDCTTBLNM", ...
    const char *target;                // table of the study database
    int16_t lastColumn;                // fields per text line less one
    QString title;                     // open dialog's title
    QString textLayout;                // format question of a text file, after the line break
    QString sheetWording;              // format question of a worksheet, after the range name
    QString databaseLayout;            // format question of a database or dBase file
    std::vector<const char *> deletes; // tables emptied, in this order, before the rows go in
    QString overwriteQuestion;
    QString success;
    QString errorText; // before an error's description
};

// The six members: groups, subgroups, clusters, causes, sequelae, sequela-cause map. Null for another item.
const std::vector<DictionaryMember> &dictionaryMembers();
const DictionaryMember *dictionaryMember(const QString &item);

// ImpDctTxtAll(file, section): the data lines of the section headed by the line "[section]" (compared without
// case; the first such header counts) up to an empty line, a line beginning with "[" or the end: fields split
// at ";" as spreadsheets write them and trimmed, as many as the first line has, rows of empty fields dropped.
// Not an array when the section is missing or empty.
vb::Variant ImpDctTxtAll(const QString &file, const QString &section);

enum class ImportOutcome { Declined, Imported, Failed };
// What an import did and what it has to tell.
struct ImportResult {
    ImportOutcome outcome = ImportOutcome::Failed;
    std::vector<ui::Notice> notices;
};

// One single-dictionary import of the chosen file (its dialog already shown): the format question; the whole
// file read and checked (field count, keys repeated in the file) before anything is asked or changed; the
// overwrite question when the target holds rows (naming, when causes or sequelae go, the tables of stored inputs
// whose rows would name one no longer there, with their counts); then, in one transaction, the member's deletes and the new rows.
// Any failure rolls back and says why. Replacing the causes keeps each study's cause selection for the codes the
// new dictionary still has, and says so; replacing the causes or the sequelae keeps the sequela-cause map rows
// whose codes are still there, and says so. A dBase source is the chosen file; a file of no known kind is
// refused with a message.
ImportResult importDictionary(const DictionaryMember &member, const QString &file, db::Database &dbMain,
                              const VornSettings &settings, ui::Questions &questions);

// The text branch of File > Import > Dictionaries and Maps > All Dictionaries: the six sections read and checked
// first (a missing one gives its not-found message; a map row whose sequela or cause the file's dictionaries do not
// hold is refused naming its line), the question when any dictionary holds rows, the zap's
// warning about the current study's BPUs whose data would lose their codes, then one transaction that empties the
// six tables and fills them (progress 2 to 12). Nothing is changed unless all six go in.
ImportResult importAllDictionariesText(const QString &file, db::Database &dbMain, const VornSettings &settings,
                                       const QString &sBDSId, ui::Questions &questions, ui::Progress *progress);

// Mnu_Submnu_DfltDicMps: File > Zap > Dictionaries and Maps. ok when the six tables were emptied.
exchange::Outcome Mnu_Submnu_DfltDicMps(db::Database &dbMain, const QString &sBDSId, ui::Questions &questions);

// The zap's warning (OK/Cancel, title "VORN") naming the current study's BPUs whose inputs use the dictionary
// and the tables of stored inputs (every study's) whose rows would name a cause or sequela no longer in it, with
// their row counts, when any row would lose its code (asked only then); false when the user cancels. after: the
// codes the dictionary holds once replaced, as the file being imported gives them (none: it is emptied).
struct DictionaryCodes {
    exchange::CodeSet causes, sequelae;
};
bool acceptLinkedDataLoss(db::Database &dbMain, const QString &sBDSId, ui::Questions &questions,
                          const DictionaryCodes &after = {});

// Any of the six dictionary tables holds rows.
bool anyDictionaryRows(db::Database &dbMain);

// The names of the current study's BPUs that have rows in any of DatADWSqla, DatCSM and DatADW.
QStringList bpusWithLinkedData(db::Database &dbMain, const QString &sBDSId);

// fnChkCOBinDB / fnChkSqlainDB: the cause dictionary / the sequela dictionary holds at least one row.
bool fnChkCOBinDB(db::Database &dbMain);
bool fnChkSqlainDB(db::Database &dbMain);

} // namespace vorn
