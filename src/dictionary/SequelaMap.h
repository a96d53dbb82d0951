// SequelaMap: the sequela dictionary and its map to the causes: saving typed sequelae, listing, mapping and
// unmapping causes, deleting a sequela; the causes' Sqla flags always follow the map.
#pragma once
#include "dictionary/DictionaryEdits.h"

namespace vorn::dict {

// SaveSqlaDct: checks every row first (blank rows skipped; a code of at most 7 characters, entered once; a
// description that fits), then in one transaction adds the new codes and gives known ones their typed
// description. The messages are the editor's (" The Sequela cd cannot be null" ...) after the row.
EditOutcome SaveSqlaDct(db::Database &db, const std::vector<GridRow> &rows);

// The causes mapped to a sequela (code, description, cluster), in the cause table's order.
DictRows DisplaySlctSqlaMap(db::Database &db, const QString &sqlaCd);

enum class MapResult { Mapped, AlreadyMapped, UnsavedSequela, UnknownCause };
// Maps a cause to a saved sequela and sets the cause's Sqla flag, in one transaction.
MapResult mapSequela(db::Database &db, const QString &sqlaCd, const QString &cobCd);
// Removes the pair; the cause's flag stays True only while another sequela is mapped to it.
void unmapSequela(db::Database &db, const QString &sqlaCd, const QString &cobCd);
// Deletes the sequela and its map rows and clears the flag of every cause left without a sequela.
void deleteSequela(db::Database &db, const QString &sqlaCd);

} // namespace vorn::dict
