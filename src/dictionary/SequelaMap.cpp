// The sequela dictionary and the sequela-cause map.
#include "dictionary/SequelaMap.h"
#include "platform/db/Database.h"
#include "platform/db/Transaction.h"

namespace vorn::dict {

namespace {

// Saves typed sequela rows and keeps sequela-cause pairs in _MapBDMSqla, along with a flag on the
// causes in _DctBDM that is derived from those pairs. Validation and existence checks run before a
// transaction is opened, so a refusal leaves the tables untouched. Mapping, unmapping and deleting
// change the map rows first, then call refreshFlag, then commit, so map and flag take effect
// together.
bool exists(db::Database &db, const QString &sql, const db::Params &params)
{
    db::Recordset rs = db.openRecordset(sql, params);
    return !rs.eof();
}

// Sqla of a cause is True exactly while it has a map row.
void refreshFlag(db::Database &db, const QString &cobCd)
{
    // The flag is worked out from the map rather than passed in, so one statement serves both
    // adding and removing a pair. A cause with two sequelae that loses one keeps -1; losing the
    // second gives 0. It must run after the map rows have changed.
    db.execute(QStringLiteral("UPDATE _DctBDM SET Sqla = CASE WHEN EXISTS (SELECT 1 FROM _MapBDMSqla WHERE cobcd = "
                              "_DctBDM.CobCd) THEN -1 ELSE 0 END WHERE CobCd = ?"),
               {vb::Variant(cobCd)});
}

} // namespace

EditOutcome SaveSqlaDct(db::Database &db, const std::vector<GridRow> &rows)
{
    QStringList seen;
    for (size_t i = 0; i < rows.size(); ++i) {
        // Rows are counted from 1 and blank ones count too, so the number matches the grid: a
        // blank first row and a faulty second one give row 2.
        const int row = int(i) + 1;
        const QString code = rows[i].code.trimmed();
        const QString desc = rows[i].desc.trimmed();
        if (code.isEmpty() && desc.isEmpty())
            continue;
        if (code.isEmpty())
            return refusedRow(row, QStringLiteral(" The Sequela cd cannot be null"));
        if (code.size() > codeLength(Level::Sequela))
            return refusedRow(row, QStringLiteral(" The Sequela cd should be less than or equal to 7"));
        if (desc.isEmpty())
            return refusedRow(row, QStringLiteral(" The Description cannot be null"));
        if (desc.size() > descriptionWidth(Level::Sequela))
            return refusedRow(
                row,
                QStringLiteral(" The Description is longer than %1 characters").arg(descriptionWidth(Level::Sequela)));
        for (const QString &s : seen)
            if (sameCode(s, code))
                return refusedRow(row, QStringLiteral(" The Sequela cd %1 is entered twice").arg(code));
        seen << code;
    }
    EditOutcome out;
    db::Transaction tx(db);
    for (const GridRow &r : rows) {
        const QString code = r.code.trimmed();
        // A row without a code is wholly blank here, since the first pass refused a description
        // standing alone.
        if (code.isEmpty())
            continue;
        const QString desc = r.desc.trimmed();
        // IS NOT compares nulls as ordinary values, so a null description is filled in, while a
        // row already holding the typed text is neither rewritten nor counted.
        db.execute(QStringLiteral("UPDATE _DctBDMSqla SET Sequela = ? WHERE SqlaCd = ? AND Sequela IS NOT ?"),
                   {vb::Variant(desc), vb::Variant(code), vb::Variant(desc)});
        out.changed += db.recordsAffected();
        // No affected row can mean an unchanged description as well as an unknown code, so only
        // this lookup decides on the insert.
        if (!exists(db, QStringLiteral("SELECT 1 FROM _DctBDMSqla WHERE SqlaCd = ?"), {vb::Variant(code)})) {
            db.execute(QStringLiteral("INSERT INTO _DctBDMSqla (SqlaCd, Sequela) VALUES (?, ?)"),
                       {vb::Variant(code), vb::Variant(desc)});
            ++out.changed;
        }
    }
    tx.commit();
    return out;
}

DictRows DisplaySlctSqlaMap(db::Database &db, const QString &sqlaCd)
{
    DictRows out;
    db::Recordset rs = db.openRecordset(
        QStringLiteral("SELECT CobCd, Disease, ClstrCd FROM _DctBDM WHERE CobCd IN (SELECT cobcd FROM _MapBDMSqla "
                       "WHERE SqlaCd = ?) ORDER BY rowid"),
        {vb::Variant(sqlaCd)});
    // A null column becomes an empty string in the list.
    auto text = [](const vb::Variant &v) { return v.isNull() ? QString() : v.toString(); };
    for (; !rs.eof(); rs.moveNext())
        out.push_back({text(rs.value(0)), text(rs.value(1)), text(rs.value(2))});
    return out;
}

MapResult mapSequela(db::Database &db, const QString &sqlaCd, const QString &cobCd)
{
    if (!exists(db, QStringLiteral("SELECT 1 FROM _DctBDMSqla WHERE SqlaCd = ?"), {vb::Variant(sqlaCd)}))
        return MapResult::UnsavedSequela;
    if (!exists(db, QStringLiteral("SELECT 1 FROM _DctBDM WHERE CobCd = ?"), {vb::Variant(cobCd)}))
        return MapResult::UnknownCause;
    if (exists(db, QStringLiteral("SELECT 1 FROM _MapBDMSqla WHERE SqlaCd = ? AND cobcd = ?"),
               {vb::Variant(sqlaCd), vb::Variant(cobCd)}))
        return MapResult::AlreadyMapped;
    db::Transaction tx(db);
    db.execute(QStringLiteral("INSERT INTO _MapBDMSqla (SqlaCd, cobcd) VALUES (?, ?)"),
               {vb::Variant(sqlaCd), vb::Variant(cobCd)});
    // Comes after the insert, because the flag is read back from the map.
    refreshFlag(db, cobCd);
    tx.commit();
    return MapResult::Mapped;
}

void unmapSequela(db::Database &db, const QString &sqlaCd, const QString &cobCd)
{
    db::Transaction tx(db);
    db.execute(QStringLiteral("DELETE FROM _MapBDMSqla WHERE cobcd = ? AND SqlaCd = ?"),
               {vb::Variant(cobCd), vb::Variant(sqlaCd)});
    refreshFlag(db, cobCd);
    tx.commit();
}

void deleteSequela(db::Database &db, const QString &sqlaCd)
{
    // The causes are collected before the delete, because afterwards no map row names them. The
    // inner block ends the recordset before the transaction begins.
    QStringList causes;
    {
        db::Recordset rs = db.openRecordset(QStringLiteral("SELECT cobcd FROM _MapBDMSqla WHERE SqlaCd = ?"),
                                            {vb::Variant(sqlaCd)});
        for (; !rs.eof(); rs.moveNext())
            causes << rs.value(0).toString();
    }
    db::Transaction tx(db);
    db.execute(QStringLiteral("DELETE FROM _DctBDMSqla WHERE SqlaCd = ?"), {vb::Variant(sqlaCd)});
    db.execute(QStringLiteral("DELETE FROM _MapBDMSqla WHERE SqlaCd = ?"), {vb::Variant(sqlaCd)});
    for (const QString &c : causes)
        refreshFlag(db, c);
    tx.commit();
}

} // namespace vorn::dict
