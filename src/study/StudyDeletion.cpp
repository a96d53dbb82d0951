// StudyDeletion: the deletion question and the one-transaction deletion of a study.
#include "study/StudyDeletion.h"
#include "platform/db/Database.h"
#include "platform/db/Identifier.h"
#include "platform/db/Transaction.h"
#include "platform/ui/Notice.h"
#include "platform/value/Runtime.h"
#include "studydb/StudySchema.h"

namespace vorn {

namespace {

// The id is bound twice, so the SQL passed in must have exactly two placeholders and select study
// and BPU in that order. Two rows give "B-1  B-2  ", with the trailing spaces kept; no rows give
// an empty string.
QString listText(db::Database &db, const QString &sql, const QString &id)
{
    QString text;
    db::Recordset rs = db.openRecordset(sql, {vb::Variant(id), vb::Variant(id)});
    for (; !rs.eof(); rs.moveNext())
        text += vb::CStr(rs.value(0)) + QStringLiteral("-") + vb::CStr(rs.value(1)) + QStringLiteral("  ");
    return text;
}

} // namespace

// Both lists name BPUs of other studies, split by whether this study holds the same BPU id. If A
// has BPUs 1 and 2 and B has 2 and 3, the summary for A has "B-2  " as mapped and "B-3  " as
// unmapped.
DeletionSummary deletionSummary(db::Database &db, const QString &id)
{
    DeletionSummary s;
    s.mapped = listText(db,
                        QStringLiteral("SELECT BDSId, BPUID FROM _DctBPU WHERE BDSId <> ? AND BPUID IN "
                                       "(SELECT BPUID FROM _DctBPU WHERE BDSId = ?)"),
                        id);
    s.unmapped = listText(db,
                          QStringLiteral("SELECT BDSId, BPUID FROM _DctBPU WHERE BDSId <> ? AND BPUID NOT IN "
                                         "(SELECT BPUID FROM _DctBPU WHERE BDSId = ?)"),
                          id);
    return s;
}

QString deletionQuestion(const QString &id, const DeletionSummary &summary)
{
    return QStringLiteral("The BDSID- ") + id + QStringLiteral(" you have selected have the following details")
           + QStringLiteral("\r") + QStringLiteral(" Following BPUS are mapped - ") + summary.mapped
           + QStringLiteral("\r") + QStringLiteral(" Following BPUS are not mapped - ") + summary.unmapped
           + QStringLiteral("\r")
           + QStringLiteral(" Do You want to proceed further with the data for the mapped been deleted? ");
}

void deleteStudyData(db::Database &db, const QString &id)
{
    const vb::Variant sid(id);
    db::Transaction tx(db);
    // The input tables go first because their DELETE finds the study's BPUs and years in _DctBPU
    // and _DctBDS, which are emptied further down. For example, if A has BPU 1 in 2000 and 2001
    // and B has BPU 1 in 2001 only, deleting A removes the 2000 rows and keeps those of 2001.
    for (const QString &table : inputTableNames()) {
        const QString t = db::quoteTableName(table);
        // A row (BPU, year) stays when another study has that BPU in that year.
        db.execute(QStringLiteral("DELETE FROM %1 WHERE BPUID IN (SELECT BPUID FROM _DctBPU WHERE BDSId = ?) "
                                  "AND YEAR IN (SELECT Year FROM _DctBDS WHERE BDSId = ?) "
                                  "AND NOT EXISTS (SELECT 1 FROM _DctBPU b JOIN _DctBDS s ON s.BDSId = b.BDSId "
                                  "WHERE b.BDSId <> ? AND b.BPUID = %1.BPUID AND s.Year = %1.YEAR)")
                       .arg(t),
                   {sid, sid, sid});
    }
    for (const char *table : {"_DfnAgeGrps", "_DctPAG2", "_DctPAG1", "_DctBPU", "_DctBDS"})
        db.execute(QStringLiteral("DELETE FROM %1 WHERE BDSId = ?").arg(QString::fromLatin1(table)), {sid});

    const QString column = id.trimmed();
    const SchemaTable *bdm = schemaTable(QStringLiteral("_DctBDM"));
    // The study's tick column is dropped under the same name checks as studySelectionColumn, but a
    // failed check is passed over instead of thrown, so a study without a column can still be
    // deleted. The schema test keeps an id that equals a dictionary field from dropping that
    // field.
    const bool schemaField = bdm && bdm->field(column);
    if (!schemaField && db::isValidIdentifier(column) && !db::isReservedColumnName(column)) {
        const db::TableDef def = db.tableDef(QStringLiteral("_DctBDM"));
        const db::FieldDef *f = def.field(column);
        // A column of this name with another type is not a tick column and stays.
        if (f && f->type == db::FieldType::Boolean)
            db.dropColumn(QStringLiteral("_DctBDM"), column);
    }
    // Reached only when every statement above has succeeded; an exception leaves the function
    // without committing.
    tx.commit();
}

// False means the user did not answer yes and nothing was written; database errors are thrown, not
// returned. The year plays no part, so the study goes with all its years.
bool DeleteStudy(db::Database &db, const QString &id, int year, ui::Questions &questions)
{
    Q_UNUSED(year);
    // Read before the deletion, since the lists depend on the study's own _DctBPU rows.
    const DeletionSummary summary = deletionSummary(db, id);
    if (!questions.yes({deletionQuestion(id, summary), ui::Choices::YesNo, 0, ui::Severity::Plain, QString()}))
        return false;
    deleteStudyData(db, id);
    return true;
}

} // namespace vorn
