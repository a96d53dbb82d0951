// The cascading delete of the dictionary editor.
#include "dictionary/DictionaryCascade.h"
#include "platform/db/Database.h"
#include "platform/db/Identifier.h"
#include "platform/db/Transaction.h"
#include "platform/value/VbError.h"

namespace vorn::dict {

namespace {

const QString kCr = QStringLiteral("\r");

// Expects a statement with a single placeholder, to which the value is bound, and reads the first
// column. Null codes are dropped, since nothing could later be deleted by them.
QStringList codesWhere(db::Database &db, const QString &sql, const QString &value)
{
    QStringList out;
    db::Recordset rs = db.openRecordset(sql, {vb::Variant(value)});
    for (; !rs.eof(); rs.moveNext()) {
        const vb::Variant v = rs.value(0);
        if (!v.isNull())
            out << v.toString();
    }
    return out;
}

QString rowsWord(int n)
{
    return QString::number(n) + (n == 1 ? QStringLiteral(" row") : QStringLiteral(" rows"));
}

} // namespace

// Counts only the level directly below: a group with 2 subgroups and 9 clusters gives 2.
// DelBDMCascade asks its questions only when this is above zero.
int CascadePlan::childCount() const
{
    switch (level) {
    case Level::Group: return int(subgroups.size());
    case Level::Subgroup: return int(clusters.size());
    default: return int(causes.size());
    }
}

// Finds the tables by their columns and not from a fixed list, so a table with a COBCd field joins
// the cascade by itself. The cause table has such a field too, but is left out because
// executeCascade empties it in a later step of its own.
QStringList causeTables(db::Database &db)
{
    QStringList out;
    for (const QString &t : db.tables()) {
        if (t.compare(QLatin1String("_DctBDM"), Qt::CaseInsensitive) == 0)
            continue;
        for (const db::FieldDef &f : db.tableDef(t).fields)
            if (f.name.compare(QLatin1String("COBCd"), Qt::CaseInsensitive) == 0) {
                out << t;
                break;
            }
    }
    return out;
}

// Only reads, so a plan can be dropped without effect. It collects codes from the top down,
// subgroups to clusters to causes, and then counts the rows that use those causes. The level is to
// be Group, Subgroup or Cluster. A code that is not stored returns early with storedCode and the
// lists empty.
CascadePlan planCascade(db::Database &db, const QString &code, Level level)
{
    CascadePlan p;
    p.level = level;
    p.code = code;
    const LevelTable t = levelTable(level);
    // Group codes must match as SQL compares them, while the other levels ignore case and outer
    // blanks: " ab " finds a stored "AB".
    const QString where = level == Level::Group ? QStringLiteral("%1 = ?")
                                                : QStringLiteral("UPPER(TRIM(%1)) = UPPER(TRIM(?))");
    const QStringList own = codesWhere(
        db,
        QStringLiteral("SELECT %1 FROM %2 WHERE ").arg(db::quoteIdentifier(t.codeField), db::quoteTableName(t.table))
            + where.arg(db::quoteIdentifier(t.codeField)),
        code);
    if (own.isEmpty())
        return p;
    // From here on the stored spelling is used, because the deletes compare with a plain equals
    // sign and could miss the row under the spelling typed.
    p.storedCode = own.first();
    if (level == Level::Group)
        p.subgroups = codesWhere(db, QStringLiteral("SELECT SGrpCd FROM _DctBDMSGrps WHERE GrpCd = ? ORDER BY SGrpCd"),
                                 p.storedCode);
    // The subgroup is put in its own list for a moment, so that the cluster search below serves
    // groups and subgroups alike.
    if (level == Level::Subgroup)
        p.subgroups = {p.storedCode};
    if (level == Level::Cluster)
        p.clusters = {p.storedCode};
    else
        for (const QString &s : p.subgroups)
            p.clusters << codesWhere(
                db,
                QStringLiteral(
                    "SELECT ClstrCd FROM _DctBDMClstr WHERE UPPER(TRIM(SGrpCd)) = UPPER(TRIM(?)) ORDER BY ClstrCd"),
                s);
    for (const QString &c : p.clusters)
        p.causes << codesWhere(
            db, QStringLiteral("SELECT CobCd FROM _DctBDM WHERE UPPER(TRIM(ClstrCd)) = UPPER(TRIM(?)) ORDER BY rowid"),
            c);
    // Taken out again, so the list names only rows below the deleted code; executeCascade removes
    // the subgroup itself through storedCode. A cluster, by contrast, stays in its list and is
    // deleted from there.
    if (level == Level::Subgroup)
        p.subgroups.clear();
    for (const QString &table : causeTables(db)) {
        int n = 0;
        // The counts of the causes are added up per table: 3 rows for one cause and 4 for another
        // give a single entry of 7. Tables without such rows are left out of the plan.
        for (const QString &cause : p.causes) {
            db::Recordset rs = db.openRecordset(
                QStringLiteral("SELECT COUNT(*) FROM %1 WHERE COBCd = ?").arg(db::quoteName(table)),
                {vb::Variant(cause)});
            n += rs.value(0).toLong();
        }
        if (n > 0)
            p.dataRows.emplace_back(table, n);
    }
    return p;
}

QString cascadeSummary(const CascadePlan &plan)
{
    QString s = QStringLiteral("Deleting %1 %2 also deletes these rows of the study database:")
                    .arg(levelName(plan.level), plan.storedCode);
    // Tables with nothing to delete get no line, so the question lists only real losses.
    auto line = [&](const char *table, int n) {
        if (n > 0)
            s += kCr + QString::fromLatin1(table) + QStringLiteral(": ") + rowsWord(n);
    };
    if (plan.level == Level::Group)
        line("_DctBDMSGrps", int(plan.subgroups.size()));
    // For a cluster the list holds just the code being deleted, which the first sentence already
    // names.
    if (plan.level != Level::Cluster)
        line("_DctBDMClstr", int(plan.clusters.size()));
    line("_DctBDM", int(plan.causes.size()));
    for (const auto &[table, n] : plan.dataRows)
        s += kCr + table + QStringLiteral(": ") + rowsWord(n);
    return s + kCr + QStringLiteral("(for every study). Do you want to still continue?");
}

// All deletes share one transaction that is committed after the last of them, so the hierarchy is
// not left half removed. They run from the bottom up, data rows first and the chosen code last, so
// no step takes away a row that remaining rows still refer to.
void executeCascade(db::Database &db, const CascadePlan &plan)
{
    if (!plan.found())
        return;
    db::Transaction tx(db);
    // Looked up afresh, because plan.dataRows lists only the tables that had rows when the plan
    // was made.
    const QStringList tables = causeTables(db);
    for (const QString &cause : plan.causes)
        for (const QString &table : tables)
            db.execute(QStringLiteral("DELETE FROM %1 WHERE COBCd = ?").arg(db::quoteName(table)),
                       {vb::Variant(cause)});
    for (const QString &cause : plan.causes)
        db.execute(QStringLiteral("DELETE FROM _DctBDM WHERE CobCd = ?"), {vb::Variant(cause)});
    for (const QString &c : plan.clusters)
        db.execute(QStringLiteral("DELETE FROM _DctBDMClstr WHERE ClstrCd = ?"), {vb::Variant(c)});
    for (const QString &s : plan.subgroups)
        db.execute(QStringLiteral("DELETE FROM _DctBDMSGrps WHERE SGrpCd = ?"), {vb::Variant(s)});
    const LevelTable t = levelTable(plan.level);
    // A cluster has already gone with plan.clusters, so only groups and subgroups still have their
    // own row to delete.
    if (plan.level == Level::Subgroup || plan.level == Level::Group)
        db.execute(QStringLiteral("DELETE FROM %1 WHERE %2 = ?")
                       .arg(db::quoteTableName(t.table), db::quoteIdentifier(t.codeField)),
                   {vb::Variant(plan.storedCode)});
    tx.commit();
}

namespace {

// The level's own warning, as the editor has always asked it; Enter declines.
bool levelWarning(const CascadePlan &p, ui::Questions &questions)
{
    const QString n = QString::number(p.childCount());
    switch (p.level) {
    case Level::Cluster:
        return questions.yes({QStringLiteral("There are ") + n + QStringLiteral(" CobCds mapped to this Cluster Code(")
                                  + p.code + QStringLiteral("),") + kCr
                                  + QStringLiteral("these may be lost if this Cluster Code is deleted.") + kCr
                                  + QStringLiteral("Are you sure want to delete them all ?"),
                              ui::Choices::OkCancel, 1, ui::Severity::Plain, QStringLiteral("Vorn : warning")});
    case Level::Subgroup:
        return questions.yes({QStringLiteral("There are ") + n + QStringLiteral(" cluster codes mapped") + kCr
                                  + QStringLiteral("to this sub group code (") + p.code
                                  + QStringLiteral(") these data will be lost if the sub group code is deleted.") + kCr
                                  + QStringLiteral("Do you want to continue?"),
                              ui::Choices::OkCancel, 1, ui::Severity::Plain, QStringLiteral("Vorn : warning")});
    default:
        return questions.yes(
            {QStringLiteral("YOU ARE AT THE TOP LEVEL OF HIERARCHY OF DISEASE GROUP CODE.") + kCr
                 + QStringLiteral(
                     "THERE ARE MANY SUB GROUP CODES , CLUSTER CODES AND COBCD's REFERING TO THIS GROUP CODE")
                 + kCr + QStringLiteral("THESE WILL BE LOST IF YOU DELETE THIS GROUP CODE. DO YOU WANT TO CONTINUE?"),
             ui::Choices::YesNo, 1, ui::Severity::Plain, QStringLiteral("Vorn : Warning")});
    }
}

} // namespace

// Plans, asks, then deletes. An outcome with neither deleted nor error set means that the code was
// not found or the user declined. A VbError becomes the outcome's error text; other exceptions
// pass through. Only the database is changed here, so the copy in memory needs removeSubtree
// afterwards.
CascadeOutcome DelBDMCascade(db::Database &db, const QString &code, Level level, ui::Questions &questions)
{
    CascadeOutcome out;
    try {
        const CascadePlan plan = planCascade(db, code, level);
        if (!plan.found())
            return out;
        // A code with nothing directly below it is deleted at once, without a question.
        if (plan.childCount() > 0) {
            if (!levelWarning(plan, questions))
                return out;
            // The second question shows the counts per table. Declining either one leaves the
            // database as it was, since nothing but reading has happened so far.
            if (!questions.yes({cascadeSummary(plan), ui::Choices::YesNo, 1, ui::Severity::Plain,
                                QStringLiteral("Vorn : warning message")}))
                return out;
        }
        executeCascade(db, plan);
        out.deleted = true;
    } catch (const vb::VbError &e) {
        out.error = vb::errorDescription(e);
    }
    return out;
}

} // namespace vorn::dict
