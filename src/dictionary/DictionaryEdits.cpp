// Update Memory and Append of the dictionary editor.
#include "dictionary/DictionaryEdits.h"
#include "platform/db/Database.h"
#include "platform/db/Identifier.h"
#include "platform/db/Transaction.h"
#include "platform/ui/Progress.h"
#include "platform/value/VbError.h"

namespace vorn::dict {

namespace {

// Moves edits from a tab's grid into the in-memory dictionary, and from there into the database.
// Update Memory runs check over the rows first and touches the lists if none is refused, setting
// bMemChanged when something changed. Append then tests the parents, writes the lists level by
// level through upsert in one transaction, and reloads the dictionary. Causes travel by a second
// list, ArrCobEdit, which holds the ones waiting to be written; the other levels are written
// whole. Refusals and database errors during the write come back in the EditOutcome, so a caller
// must look at ok.
EditOutcome refuse(int row, const QString &text)
{
    return refusedRow(row, QLatin1Char(' ') + text);
}

// Clusters take exactly four characters; the other levels any length up to their field's width, so a study whose
// causes have short codes (A01) is edited like any other.
bool lengthFits(Level level, const QString &code)
{
    return level == Level::Cluster ? code.size() == codeLength(level) : code.size() <= codeLength(level);
}

// Words the refusal for a code that fails lengthFits; check adds the code itself in brackets. The
// default branch takes the number from the level's length and drops the plural s when it is 1.
QString lengthRule(Level level)
{
    const int n = codeLength(level);
    switch (level) {
    case Level::Cluster: return QStringLiteral("Cluster Code should be 4 characters");
    case Level::Cause: return QStringLiteral("CoBCd can have at most 5 characters");
    default:
        return levelName(level)
               + QStringLiteral(" Code can have at most %1 character%2").arg(n).arg(QLatin1String(n == 1 ? "" : "s"));
    }
}

// Checks every row; the first fault is returned, nothing is changed.
EditOutcome check(const CauseDictionary &dict, Level level, const std::vector<GridRow> &rows, const QString &parentCode)
{
    const DictRows &known = levelRows(dict, level);
    QStringList seen;
    for (size_t i = 0; i < rows.size(); ++i) {
        // Index 0 is grid row 1, and blank rows count too: a repeated code at index 2 is reported
        // as "Row 3:" even if row 2 is blank.
        const int row = int(i) + 1;
        const QString code = rows[i].code.trimmed();
        const QString desc = rows[i].desc.trimmed();
        if (code.isEmpty() && desc.isEmpty())
            continue;
        if (!lengthFits(level, code))
            return refuse(row, lengthRule(level) + QStringLiteral(" (\"%1\")").arg(code));
        if (desc.isEmpty())
            return refuse(row, QStringLiteral("the description of %1 cannot be empty").arg(code));
        if (desc.size() > descriptionWidth(level))
            return refuse(row, QStringLiteral("the description of %1 is longer than %2 characters")
                                   .arg(code)
                                   .arg(descriptionWidth(level)));
        for (const QString &s : seen)
            if (sameCode(s, code))
                return refuse(row, QStringLiteral("the code %1 is entered twice").arg(code));
        // Remembered before the parent tests, so groups, which leave the loop just below, are
        // still tested for codes entered twice.
        seen << code;
        if (level == Level::Group)
            continue;
        const QString parent = level == Level::Cause ? rows[i].parent.trimmed() : parentCode.trimmed();
        const Level up = parentLevel(level);
        // The parent is looked up in memory and not in the grid or the database, so a new parent
        // must go through Update Memory on its own tab before its children can.
        if (parent.isEmpty() || !FnIsCodeInArr(levelRows(dict, up), parent))
            return refuse(row, QStringLiteral("%1 %2 has no %3 \"%4\" in the dictionary")
                                   .arg(levelName(level), code, levelName(up), parent));
        // A known code may come back with a new description but not under a different parent, so
        // Update Memory never moves a code within the hierarchy.
        if (const DictRow *k = findRow(known, code); k && !sameCode(k->parent, parent))
            return refuse(
                row, QStringLiteral("the code %1 is already used under %2 %3").arg(code, levelName(up), k->parent));
    }
    return {};
}

} // namespace

EditOutcome updateMemory(CauseDictionary &dict, Level level, const std::vector<GridRow> &rows,
                         const QString &parentCode)
{
    // The passed check result is reused as the outcome: ok is true and changed starts at 0.
    EditOutcome out = check(dict, level, rows, parentCode);
    if (!out.ok)
        return out;
    if (level == Level::Group) {
        DictRows groups;
        for (const GridRow &r : rows)
            if (!r.code.trimmed().isEmpty())
                groups.push_back({r.code.trimmed(), r.desc.trimmed(), {}});
        if (groups != dict.ArrGrps) {
            // Counts the whole new list, not the rows that differ: one new description among three
            // groups gives 3.
            out.changed = int(groups.size());
            dict.ArrGrps = groups;
        }
    } else {
        DictRows &known = levelRows(dict, level);
        for (const GridRow &r : rows) {
            const QString code = r.code.trimmed();
            if (code.isEmpty())
                continue;
            const DictRow row{code, r.desc.trimmed(),
                              level == Level::Cause ? r.parent.trimmed() : parentCode.trimmed()};
            // Points into known, and growing the list may move its rows, so k must not be used
            // after the push_back below.
            DictRow *k = findRow(known, code);
            if (k && *k == row)
                continue;
            if (k)
                *k = row;
            else
                known.push_back(row);
            // Append reads causes from ArrCobEdit, so a changed cause must be put there as well.
            // One edited twice before an append replaces its waiting entry and is written once,
            // with the latest text.
            if (level == Level::Cause) {
                if (DictRow *e = findRow(dict.ArrCobEdit, code))
                    *e = row;
                else
                    dict.ArrCobEdit.push_back(row);
            }
            ++out.changed;
        }
    }
    if (out.changed > 0)
        dict.bMemChanged = true;
    return out;
}

namespace {

// Writes one row: changes the stored one, or adds it.
void upsert(db::Database &db, Level level, const DictRow &r)
{
    const LevelTable t = levelTable(level);
    const QString table = db::quoteTableName(t.table);
    const QString code = db::quoteIdentifier(t.codeField);
    const QString desc = db::quoteIdentifier(t.descField);
    if (t.parentField.isEmpty()) {
        // The parameters are bound by position: description first here, code first in the INSERT.
        // The INSERT runs only when the UPDATE touched no row, so no other statement may come
        // between the UPDATE and recordsAffected.
        db.execute(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?").arg(table, desc, code),
                   {vb::Variant(r.desc), vb::Variant(r.code)});
        if (db.recordsAffected() == 0)
            db.execute(QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (?, ?)").arg(table, code, desc),
                       {vb::Variant(r.code), vb::Variant(r.desc)});
        return;
    }
    const QString parent = db::quoteIdentifier(t.parentField);
    db.execute(QStringLiteral("UPDATE %1 SET %2 = ?, %3 = ? WHERE %4 = ?").arg(table, desc, parent, code),
               {vb::Variant(r.desc), vb::Variant(r.parent), vb::Variant(r.code)});
    if (db.recordsAffected() == 0)
        db.execute(QStringLiteral("INSERT INTO %1 (%2, %3, %4) VALUES (?, ?, ?)").arg(table, code, desc, parent),
                   {vb::Variant(r.code), vb::Variant(r.desc), vb::Variant(r.parent)});
}

bool storedHas(db::Database &db, Level level, const QString &code)
{
    const LevelTable t = levelTable(level);
    // The code is matched by the database's own comparison, not by sameCode; one row is enough for
    // a yes.
    db::Recordset rs = db.openRecordset(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ?")
                                            .arg(db::quoteTableName(t.table), db::quoteIdentifier(t.codeField)),
                                        {vb::Variant(code)});
    return !rs.eof();
}

// One level's share of an append. The rows pointer borrows a list of the dictionary, so it must
// not be used after that list is reloaded.
struct Pass {
    Level level;
    const DictRows *rows;
    const char *caption;
};

} // namespace

EditOutcome appendDictionary(db::Database &db, CauseDictionary &dict, ui::Progress *progress)
{
    // Parents stand before their children, so a new group is already written when its new
    // subgroups follow. Causes come from ArrCobEdit, which keeps an append from rewriting every
    // cause in the dictionary.
    const Pass passes[] = {
        {Level::Group, &dict.ArrGrps, "Updating _DctBDMGrps:"},
        {Level::Subgroup, &dict.ArrSGrps, "Updating _DctBDMSGrps:"},
        {Level::Cluster, &dict.ArrClstrs, "Updating _DctBDMClstr:"},
        {Level::Cause, &dict.ArrCobEdit, "Updating _DctBDM:"},
    };
    // Every parent must be there once the write is done.
    for (const Pass &p : passes) {
        if (p.level == Level::Group)
            continue;
        const Level up = parentLevel(p.level);
        for (size_t i = 0; i < p.rows->size(); ++i) {
            const DictRow &r = (*p.rows)[i];
            // Memory is asked first and the database only if that fails. A parent found in memory
            // is enough, because its own level is written earlier in the same run.
            if (!FnIsCodeInArr(levelRows(dict, up), r.parent) && !storedHas(db, up, r.parent)) {
                EditOutcome o;
                o.ok = false;
                // This is the position in the memory list, not a grid row, and the message
                // therefore carries no "Row n:".
                o.row = int(i) + 1;
                o.message = QStringLiteral("%1 %2 has no %3 \"%4\" in the dictionary; nothing was written")
                                .arg(levelName(p.level), r.code, levelName(up), r.parent);
                return o;
            }
        }
    }
    EditOutcome out;
    try {
        // Declared inside the try block, so it is already destroyed when the handler below runs;
        // commit is reached only after every pass has been written.
        db::Transaction tx(db);
        if (progress)
            progress->setShown(true);
        for (const Pass &p : passes) {
            // Skipping an empty level also avoids a maximum of 0, which turns a QProgressBar into
            // a busy indicator.
            if (p.rows->empty())
                continue;
            if (progress) {
                progress->setText(QString::fromLatin1(p.caption));
                progress->setMaximum(int(p.rows->size()));
                progress->setValue(0);
            }
            int i = 0;
            for (const DictRow &r : *p.rows) {
                upsert(db, p.level, r);
                // Counts rows written, including those whose text is the same as before.
                ++out.changed;
                if (progress)
                    progress->setValue(++i);
            }
        }
        tx.commit();
    } catch (const vb::VbError &e) {
        if (progress) {
            progress->setValue(0);
            progress->setText({});
            progress->setShown(false);
        }
        out.ok = false;
        // The error number only selects the message; the outcome is the same failure either way.
        out.message = e.number() == 3316
                          ? QStringLiteral(
                              "The groups cannot be greater than 3, The record cannot be updated at present")
                          : vb::errorDescription(e) + QStringLiteral("\r") + QStringLiteral(" Operation Terminated.");
        return out;
    }
    if (progress) {
        progress->setText({});
        progress->setShown(false);
    }
    // Reached only after a commit. Reloading earlier, or on failure, would overwrite the changes
    // that memory has to keep for another try.
    loadDictionary(db, dict);
    dict.ArrCobEdit.clear();
    dict.bMemChanged = false;
    return out;
}

} // namespace vorn::dict
