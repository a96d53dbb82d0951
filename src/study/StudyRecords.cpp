// StudyRecords: listing, choosing and adding the studies of _DctBDS.
#include "study/StudyRecords.h"
#include "platform/db/Database.h"
#include "platform/db/Identifier.h"
#include "platform/db/Transaction.h"
#include "platform/ui/Notice.h"
#include "platform/value/Runtime.h"
#include "study/StudyIds.h"

namespace vorn {

namespace {

using vb::Variant;

// Keeps a row's values after the recordset has moved on, so studiesGridList can pass over the rows
// several times.
struct RawRow {
    QList<Variant> cells; // the fields in table order
    bool current = false;
};

QList<RawRow> readStudies(db::Database &db, const QString &sql, const db::Params &params = {})
{
    QList<RawRow> rows;
    db::Recordset rs = db.openRecordset(sql, params);
    // A negative index means the result has no Slct field; no row is then current. A null Slct
    // counts as not marked either.
    const int slct = rs.fieldIndex(QStringLiteral("Slct"));
    for (; !rs.eof(); rs.moveNext()) {
        RawRow r;
        for (int c = 0; c < rs.fieldCount(); ++c)
            r.cells << rs.value(c);
        r.current = slct >= 0 && !rs.value(slct).isNull() && rs.value(slct).toBool();
        rows << r;
    }
    return rows;
}

bool sameStudy(const Variant &a, const Variant &b)
{
    // The database compares study ids without case; so does the grouping of the grid.
    return vb::CStr(a).compare(vb::CStr(b), Qt::CaseInsensitive) == 0;
}

} // namespace

bool tableHasRows(db::Database &db, const QString &table)
{
    if (!db.isOpen() || !db.tableExists(table))
        return false;
    // LIMIT 1 stops at the first row, so the answer does not depend on the size of the table. The
    // table's existence is tested first because the query would fail without it.
    return db.openRecordset(QStringLiteral("SELECT 1 FROM %1 LIMIT 1").arg(db::quoteTableName(table))).recordCount()
           > 0;
}

// An id of blanks alone is trimmed to nothing and so asks about the whole table, like an empty
// one.
bool FnStudyNotInDB(db::Database &db, const QString &id)
{
    const QString t = id.trimmed();
    db::Recordset rs = t.isEmpty() ? db.openRecordset(QStringLiteral("SELECT BDSId FROM _DctBDS"))
                                   : db.openRecordset(QStringLiteral("SELECT BDSId FROM _DctBDS WHERE BDSId = ?"),
                                                      {Variant(t)});
    return rs.recordCount() == 0;
}

QList<int> studyYears(db::Database &db, const QString &id)
{
    QList<int> years;
    db::Recordset rs = db.openRecordset(QStringLiteral("SELECT Year FROM _DctBDS WHERE BDSId = ?"), {Variant(id)});
    for (; !rs.eof(); rs.moveNext())
        years << rs.value(0).toInt();
    return years;
}

// Without a marked row the function returns before it touches row, so the caller's values stay as
// they were. Null texts come back as empty strings and a null year as 0.
bool currentStudyRow(db::Database &db, StudyRow &row)
{
    db::Recordset rs = db.openRecordset(
        QStringLiteral("SELECT BDSId, Year, BDSTi, PAGSch FROM _DctBDS WHERE Slct = TRUE"));
    if (rs.eof())
        return false;
    auto text = [](const Variant &v) { return v.isNull() ? QString() : vb::CStr(v); };
    row.id = text(rs.value(0));
    row.year = rs.value(1).isNull() ? 0 : rs.value(1).toInt();
    row.title = text(rs.value(2));
    row.scheme = text(rs.value(3));
    row.current = true;
    return true;
}

// Works in passes over one reading of the table: collect the distinct ids, find the current row,
// list the other studies grouped by id, then append the current row. With rows A 2000, B 2000, A
// 2001, C 2000 (current) and C 2001, the list is A 2000, A 2001, B 2000, C 2000.
vb::Variant studiesGridList(db::Database &db)
{
    const QList<RawRow> all = readStudies(db, QStringLiteral("SELECT * FROM _DctBDS"));
    if (all.isEmpty())
        return {};
    QList<Variant> ids;
    for (const RawRow &r : all) {
        bool seen = false;
        for (const Variant &id : ids)
            seen = seen || sameStudy(id, r.cells[0]);
        if (!seen)
            ids << r.cells[0];
    }
    // This pointer and those in list point into all, which must stay alive and unchanged until the
    // array has been filled.
    const RawRow *current = nullptr;
    for (const RawRow &r : all)
        if (r.current && !current)
            current = &r;
    QList<const RawRow *> list;
    for (const Variant &id : ids)
        for (const RawRow &r : all)
            if (sameStudy(r.cells[0], id) && !(current && sameStudy(r.cells[0], current->cells[0])))
                list << &r;
    if (current)
        for (const RawRow &r : all)
            if (r.current)
                list << &r;
    // The rows come from one query, so the first row's cell count holds for all of them. The list
    // has at least one row here: either no row is current and every row is listed, or the current
    // one is.
    const int cols = int(all.first().cells.size());
    vb::VArray a = vb::VArray::make2D(int(list.size()), cols);
    for (qsizetype i = 0; i < list.size(); ++i)
        for (int c = 0; c < cols; ++c)
            a(int(i), c) = list[i]->cells[c];
    return Variant(a);
}

vb::Variant studiesTable(db::Database &db)
{
    db::Recordset rs = db.openRecordset(QStringLiteral("SELECT * FROM _DctBDS"));
    if (rs.recordCount() == 0)
        return {};
    // The array is sized before the loop, so the record count must be the full number of rows by
    // then.
    vb::VArray a = vb::VArray::make2D(rs.recordCount(), rs.fieldCount());
    for (int r = 0; !rs.eof(); rs.moveNext(), ++r)
        for (int c = 0; c < rs.fieldCount(); ++c)
            a(r, c) = rs.value(c);
    return Variant(a);
}

bool makeStudyCurrent(db::Database &db, const QString &id, int year)
{
    // The clearing must come before the marking, or it would wipe the new mark as well. Leaving
    // without commit undoes both.
    db::Transaction tx(db);
    db.execute(QStringLiteral("UPDATE _DctBDS SET Slct = 0"));
    db.execute(QStringLiteral("UPDATE _DctBDS SET Slct = TRUE WHERE BDSId = ? AND Year = ?"),
               {Variant(id), Variant(int16_t(year))});
    // Counts the rows of the second UPDATE; zero means that no row has this id and year.
    if (db.recordsAffected() == 0)
        return false; // rolled back: the old mark stays
    tx.commit();
    return true;
}

// Runs the checks from cheap to costly: the boxes, then the lookups in the database, then the year
// list. Writing starts when all have passed, and the context changes after the commit.
NewStudyResult applyStudyTab(StudySetupEnv &env, const NewStudyInput &in, StudyReport &report)
{
    auto refused = [](const QString &text, NewStudyOutcome outcome = NewStudyOutcome::Refused,
                      ui::Severity severity = ui::Severity::Plain) {
        return NewStudyResult{outcome, {{text, severity}}};
    };
    if (in.pickExisting)
        return {};
    db::Database &db = env.db.dbMain;
    const QString id = in.id.trimmed();
    if (in.markCurrent) {
        if (in.id.isEmpty())
            return refused(QStringLiteral("Study id is blank append record is not possibe"));
        if (in.yearText.isEmpty())
            return refused(QStringLiteral("Year is blank append record is not possibe"));
        if (in.title.isEmpty())
            return refused(QStringLiteral("Study title is blank append record is not possibe"));
    } else {
        if (in.id.isEmpty())
            return refused(QStringLiteral("Study id is blank append record is not possibe "));
        if (in.yearText.isEmpty())
            return refused(QStringLiteral("Year is blank append record is not possibe'"),
                           NewStudyOutcome::RefusedDefineNew);
        if (in.title.isEmpty())
            return refused(QStringLiteral("Studytitle is blank append record is not possibe"),
                           NewStudyOutcome::RefusedDefineNew);
        // Tested after the blank boxes, so an empty box still gets its message; the disabled id
        // box alone is refused without a word.
        if (!in.idBoxEnabled)
            return {NewStudyOutcome::Refused, {}};
    }
    if (!FnStudyNotInDB(db, id))
        return refused(id + QStringLiteral(" is already exist in the data base")
                       + QStringLiteral("\r\n\r\nStudy Setup adds no year to a study already stored: its years are "
                                        "all typed when it is defined. To study another year, define a new study "
                                        "with every year it needs (for example 2020-2022, or 2020,2022)."));
    // The id becomes a column name of _DctBDM: it must be one that cannot clash or be misread.
    const QString problem = studyIdColumnProblem(db, id);
    if (!problem.isEmpty())
        return refused(problem, NewStudyOutcome::Refused, ui::Severity::Exclamation);
    // An entry refused by parseStudyYears leaves its years Empty, which is no array, and ends here
    // with the year box's own message. The bound test also guarantees a first year for the code
    // below.
    if (!in.years.isArray() || in.years.array().rank() != 1 || in.years.array().ubound(1) < 0)
        return refused(QString::fromLatin1(kNotValidDate));
    const vb::VArray &years = in.years.array();
    QList<int16_t> yearValues;
    // Converting before the transaction opens means that an error raised by a value comes before
    // anything is written.
    for (int i = years.lbound(1); i <= years.ubound(1); ++i)
        yearValues << vb::CInt(years(i));

    // The cleared marks, the study's rows and its column go in together or not at all.
    {
        db::Transaction tx(db);
        // The old marks go first, so the insert below can set the one new mark.
        if (in.markCurrent)
            db.execute(QStringLiteral("UPDATE _DctBDS SET Slct = 0"));
        // For "1999,2001" with the mark this writes 1999 with Slct true and 2001 with Slct false.
        // Without the mark both are false, and the study that was current stays so.
        for (qsizetype i = 0; i < yearValues.size(); ++i)
            db.execute(QStringLiteral("INSERT INTO _DctBDS (BDSId, Year, BDSTi, Slct) VALUES (?, ?, ?, ?)"),
                       {Variant(id), Variant(yearValues[i]), Variant(in.title), Variant(in.markCurrent && i == 0)});
        db.addBooleanColumn(QStringLiteral("_DctBDM"), id, false);
        tx.commit();
    }

    // From here on the window works on the new study, current or not, until the initialiser next runs.
    env.ctx.sBDSId = id;
    // The new rows are stored without a PAGSch, so the scheme of the study worked on before must
    // not stay in the context. Both assignments follow the commit: a database error leaves the
    // context on the old study.
    env.ctx.sPAGSch.clear();
    // The current year is the row marked current: the first year. A study added without the mark leaves the
    // current year as it was.
    if (in.markCurrent) {
        env.ctx.setCurrentYear(yearValues.first());
        // The arrays are emptied before InitPAGSch runs, so the reset cannot wipe what that call
        // loads.
        resetStudyArrays(env);
        InitPAGSch(db, env.ctx, report, nullptr);
    }
    return {NewStudyOutcome::Added, {}};
}

} // namespace vorn
