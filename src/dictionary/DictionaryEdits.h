// DictionaryEdits: taking a tab's grid rows into the in-memory dictionary (Update Memory) and writing the
// dictionary to the study database (Append), each checked whole before anything changes.
#pragma once
#include "dictionary/CauseDictionary.h"
#include <QString>
#include <vector>

namespace vorn::ui {
class Progress;
}

namespace vorn::dict {

// One data row of a tab's grid as typed. For causes parent is the row's cluster code; elsewhere the parent comes
// from the tab's picker.
struct GridRow {
    QString code;
    QString desc;
    QString parent;
};

// What a step did: ok, or the message naming the row (grid row from 1) that stopped it, nothing changed.
struct EditOutcome {
    bool ok = true;
    QString message;
    int row = 0;
    int changed = 0; // rows added or changed
};

// A refusal naming its grid row: "Row n:" followed by text, which carries its own leading blank.
inline EditOutcome refusedRow(int row, const QString &text)
{
    EditOutcome o;
    o.ok = false;
    o.row = row;
    o.message = QStringLiteral("Row %1:").arg(row) + text;
    return o;
}

// Update Memory for one level. Blank rows (no code, no description) are skipped. Each row needs a code of at
// most the level's length (clusters exactly 4), a description that fits the table, a code not entered twice and not used under another
// parent, and (below groups) a parent in memory. Groups: the grid is the whole level, so it replaces ArrGrps;
// the other levels add new codes and take changed descriptions of known ones. Causes also go to ArrCobEdit.
// parentCode: the group (subgroups) or subgroup (clusters) the tab shows; causes carry their own.
// A completed run sets bMemChanged when something changed.
EditOutcome updateMemory(CauseDictionary &dict, Level level, const std::vector<GridRow> &rows,
                         const QString &parentCode = {});

// Append: writes every level in memory (groups, subgroups, clusters and the pending causes) in one
// transaction: existing codes get the memory's description and parent, new ones are added. A parent missing
// from the database and from memory stops it before anything is written. Afterwards the levels are reloaded and
// bMemChanged cleared. On a database error everything is rolled back, the message is the Part's ("... Operation
// Terminated.") and memory keeps its changes for another try.
EditOutcome appendDictionary(db::Database &db, CauseDictionary &dict, ui::Progress *progress = nullptr);

} // namespace vorn::dict
