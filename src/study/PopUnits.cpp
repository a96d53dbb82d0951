// PopUnits: reading, checking, writing and deleting the study's population hierarchy; the map tab's lists; the
// age-interval presets.
#include "study/PopUnits.h"
#include "platform/db/Database.h"
#include "platform/db/Transaction.h"
#include "platform/value/Runtime.h"
#include "platform/value/VbError.h"
#include "studydb/StudyContext.h"
#include "studydb/StudyLoaders.h"
#include <QSet>
#include <cmath>
#include <limits>

namespace vorn {

namespace {

using vb::Variant;

// Reads a study's population hierarchy from the _Dct tables, checks an edited version and writes
// it back, with deletions as separate calls. applyPopUnits runs checkPopUnits first and writes
// nothing if a problem is found; otherwise it stores PAG2, PAG1 and BPU rows in one transaction
// and then runs the loaders for the study context. PopUnitsMap keeps the lists and pairs of the
// map tab in memory and touches no database. Ids are trimmed before they are stored, and key folds
// case for lookups in maps and sets. The last functions supply the age lists and checks that
// FiveYrAg uses.
QString text(const Variant &v)
{
    return v.isNull() || v.isEmpty() ? QString() : vb::CStr(v);
}

QString sid(const QString &study)
{
    // Queries bind the study id in this trimmed form, so spaces around the caller's id do not
    // matter.
    return study.trimmed();
}

// The input tables that hold rows per BPU and year.
const char *const kBpuInputTables[] = {"DatADW", "DatADWSqla", "DatASDR", "DatCSM", "DatDmgphyPrmtrs", "DatPOP"};

// A caption for the messages this program adds: the level's own name, or its short name when the scheme has none.
QString named(const QString &caption, const char *fallback)
{
    return caption.trimmed().isEmpty() ? QString::fromLatin1(fallback) : caption.trimmed();
}

bool blankBpu(const BpuRow &r)
{
    // A row with just a priority is not blank, so checkPopUnits still sees it and reports its
    // missing id instead of dropping the row silently.
    return r.id.trimmed().isEmpty() && r.name.trimmed().isEmpty() && r.priority.trimmed().isEmpty();
}

bool blankPag1(const Pag1Row &r)
{
    return r.id.trimmed().isEmpty() && r.name.trimmed().isEmpty();
}

bool blankPair(const MapPair &p)
{
    // Both sides must be blank for a pair to be skipped. A half-filled pair stays in and is
    // reported by checkPopUnits.
    return p.bpu.trimmed().isEmpty() && p.pag1.trimmed().isEmpty();
}

// The ids compare as the database compares them: without case.
QString key(const QString &id)
{
    return id.trimmed().toUpper();
}

QString mapped(const QList<MapPair> &map, const QString &bpu)
{
    // The first matching pair wins; checkPopUnits refuses a unit mapped twice before applyPopUnits
    // gets here. An empty result means the unit has no pair, and applyPopUnits then lists it as
    // unmapped.
    for (const MapPair &p : map)
        if (key(p.bpu) == key(bpu))
            return p.pag1.trimmed();
    return {};
}

// The years of the BPU's input rows that belong to this study alone.
QList<Variant> studyOnlyYears(db::Database &db, const QString &study, const QString &bpu)
{
    QList<Variant> years;
    // If this study has 2000 and 2005, and another study with the same BPU has 2000, the result is
    // 2005 alone. The NOT NULL test matters: one null in the inner list would make NOT IN unknown
    // for the years that do not match, and they would all drop out.
    db::Recordset rs = db.openRecordset(
        QStringLiteral("SELECT DISTINCT Year FROM _DctBDS WHERE BDSId = ? AND Year NOT IN "
                       "(SELECT s.Year FROM _DctBDS AS s INNER JOIN _DctBPU AS b ON b.BDSId = s.BDSId "
                       "WHERE s.BDSId <> ? AND b.BPUID = ? AND s.Year IS NOT NULL)"),
        {Variant(sid(study)), Variant(sid(study)), Variant(bpu.trimmed())});
    for (; !rs.eof(); rs.moveNext())
        years << rs.value(0);
    return years;
}

QString placeholders(int n)
{
    // Three values give "?, ?, ?", so the years are bound and not pasted into the SQL. Both
    // callers skip this when there are no years, so the list in the brackets is not empty.
    QStringList q;
    for (int i = 0; i < n; ++i)
        q << QStringLiteral("?");
    return q.join(QStringLiteral(", "));
}

} // namespace

PopLevelCaptions popLevelCaptions(const StudyContext &ctx)
{
    return {ctx.sBPUDscrptr, ctx.sPAG1Dscrptr, ctx.sPAG2Dscrptr};
}

// ====================================================================== reading

QList<Pag1Row> storedPag1s(db::Database &db, const QString &study)
{
    QList<Pag1Row> rows;
    // Row order is stable across saves, because applyPopUnits updates existing rows in place and
    // inserts only those it does not find.
    db::Recordset rs = db.openRecordset(
        QStringLiteral("SELECT PAG1Id, PAG1Name FROM _DctPAG1 WHERE BDSId = ? ORDER BY rowid"), {Variant(sid(study))});
    for (; !rs.eof(); rs.moveNext())
        rows.push_back({text(rs.value(0)), text(rs.value(1))});
    return rows;
}

bool storedPag2(db::Database &db, const QString &study, QString &id, QString &name)
{
    db::Recordset rs = db.openRecordset(
        QStringLiteral("SELECT PAG2Id, PAG2Name FROM _DctPAG2 WHERE BDSId = ? ORDER BY rowid LIMIT 1"),
        {Variant(sid(study))});
    // When the study has no PAG2 row, id and name keep what the caller put in them, so the return
    // value has to be tested.
    if (rs.eof())
        return false;
    id = text(rs.value(0));
    name = text(rs.value(1));
    return true;
}

QList<BpuRow> storedBpus(db::Database &db, const QString &study)
{
    QList<BpuRow> rows;
    db::Recordset rs = db.openRecordset(
        QStringLiteral("SELECT BPUID, BPUName, Prty FROM _DctBPU WHERE BDSId = ? ORDER BY rowid"),
        {Variant(sid(study))});
    for (; !rs.eof(); rs.moveNext())
        rows.push_back({text(rs.value(0)), text(rs.value(1)), text(rs.value(2))});
    return rows;
}

QList<MapPair> storedMap(db::Database &db, const QString &study)
{
    QList<MapPair> pairs;
    // The inner query leaves out units whose PAG1 is null or is not stored for this study, so the
    // map shows no pair that points to a missing PAG1.
    db::Recordset rs = db.openRecordset(
        QStringLiteral("SELECT BPUID, PAG1Id FROM _DctBPU WHERE BDSId = ? AND PAG1Id IN "
                       "(SELECT PAG1Id FROM _DctPAG1 WHERE BDSId = ?) ORDER BY rowid"),
        {Variant(sid(study)), Variant(sid(study))});
    for (; !rs.eof(); rs.moveNext())
        pairs.push_back({text(rs.value(0)), text(rs.value(1))});
    return pairs;
}

QStringList studiesWithUnits(db::Database &db, const QString &unitTable)
{
    // The table comes from this program, never from the user: one of the three names.
    QString table;
    for (const char *t : {"_DctBPU", "_DctPAG1", "_DctPAG2"})
        if (unitTable.compare(QLatin1String(t), Qt::CaseInsensitive) == 0)
            table = QString::fromLatin1(t);
    // A table name cannot be a bound parameter. A name outside the list stops here, and the SQL
    // below is built from the program's own spelling, not from the caller's text.
    if (table.isEmpty())
        throw vb::VbError(vb::err::InvalidCall, QStringLiteral("Invalid procedure call or argument"));
    // A study with several years is listed once.
    QStringList ids;
    QSet<QString> seen;
    db::Recordset rs = db.openRecordset(
        QStringLiteral("SELECT BDSId FROM _DctBDS WHERE BDSId IN (SELECT BDSId FROM %1) ORDER BY rowid").arg(table));
    for (; !rs.eof(); rs.moveNext()) {
        const QString id = text(rs.value(0));
        // The first spelling met is the one listed: "Abc" followed by "ABC" gives "Abc" alone.
        if (!seen.contains(key(id))) {
            seen.insert(key(id));
            ids << id;
        }
    }
    return ids;
}

// ====================================================================== checking

QStringList checkPopUnits(const PopUnitsInput &in, const PopLevelCaptions &captions)
{
    // Problems are gathered so that the user sees them together, except for the two early returns
    // below. An empty result means that applyPopUnits may write. Units in the list without a map
    // row are no problem here; applyPopUnits reports them after saving the rest.
    const QString bpuCap = named(captions.bpu, "BPU");
    const QString pag1Cap = named(captions.pag1, "PAG1");
    const QString pag2Cap = named(captions.pag2, "PAG2");
    QStringList problems;

    QList<MapPair> map;
    for (const MapPair &p : in.map)
        if (!blankPair(p))
            map << p;
    // Without a single pair no BPU could be saved, so the other checks are skipped. applyPopUnits
    // recognises this message by its opening words, so a change of wording has to be made in both
    // places.
    if (map.isEmpty()) {
        problems << QStringLiteral(" bpu-pag1 map not set: no %1 is mapped to a %2 yet. On the map tab choose "
                                   "each %1 and its %2, then press Set.")
                        .arg(bpuCap, pag1Cap);
        return problems;
    }
    const QString pag2Id = in.pag2Id.trimmed();
    // This message is recognised in applyPopUnits by its ending " Id should not be blank.", so the
    // two texts must stay in step.
    if (pag2Id.isEmpty()) {
        problems << captions.pag2 + QStringLiteral(" Id should not be blank.");
        return problems;
    }
    if (pag2Id.size() > kPagIdWidth)
        problems << QStringLiteral("%1 Id \"%2\" is longer than %3 characters.").arg(pag2Cap, pag2Id).arg(kPagIdWidth);
    if (in.pag2Name.trimmed().isEmpty())
        problems << pag2Cap + QStringLiteral(" Name should not be blank.");
    else if (in.pag2Name.trimmed().size() > kUnitNameWidth)
        problems << QStringLiteral("%1 Name is longer than %2 characters.").arg(pag2Cap).arg(kUnitNameWidth);

    QSet<QString> pag1Ids;
    int row = 0;
    for (const Pag1Row &r : in.pag1s) {
        // Blank rows are counted before they are skipped, so the number in a message is the row's
        // place in the input: a faulty row after one blank row is reported as row 2.
        ++row;
        if (blankPag1(r))
            continue;
        const QString id = r.id.trimmed();
        const QString where = QStringLiteral("%1 row %2").arg(pag1Cap).arg(row);
        // At most one id problem is reported per row. An overlong id that also appears twice is
        // reported for its length, not as a duplicate.
        if (id.isEmpty())
            problems << where + QStringLiteral(": the Id is blank.");
        else if (id.size() > kPagIdWidth)
            problems
                << QStringLiteral("%1: the Id \"%2\" is longer than %3 characters.").arg(where, id).arg(kPagIdWidth);
        else if (pag1Ids.contains(key(id)))
            problems << QStringLiteral("%1: the Id \"%2\" is used twice.").arg(where, id);
        if (r.name.trimmed().size() > kUnitNameWidth)
            problems << QStringLiteral("%1: the Name is longer than %2 characters.").arg(where).arg(kUnitNameWidth);
        // An id with a problem is still remembered, so a map row that uses it does not add a
        // second message saying that it is not in the list.
        if (!id.isEmpty())
            pag1Ids.insert(key(id));
    }

    QSet<QString> bpuIds;
    row = 0;
    for (const BpuRow &r : in.bpus) {
        ++row;
        if (blankBpu(r))
            continue;
        const QString id = r.id.trimmed();
        const QString where = QStringLiteral("%1 row %2").arg(bpuCap).arg(row);
        if (id.isEmpty())
            problems << where + QStringLiteral(": the Id is blank.");
        else if (id.size() > kBpuIdWidth)
            problems
                << QStringLiteral("%1: the Id \"%2\" is longer than %3 characters.").arg(where, id).arg(kBpuIdWidth);
        else if (bpuIds.contains(key(id)))
            problems << QStringLiteral("%1: the Id \"%2\" is used twice.").arg(where, id);
        if (r.name.trimmed().size() > kUnitNameWidth)
            problems << QStringLiteral("%1: the Name is longer than %2 characters.").arg(where).arg(kUnitNameWidth);
        const QString prty = r.priority.trimmed();
        // A blank priority is accepted, and applyPopUnits stores it as 0. The range test keeps a
        // value such as 40000 from reaching the CInt there, since 32767 is the largest one let
        // through.
        if (!prty.isEmpty()) {
            const double v = vb::Val(prty);
            if (!vb::IsNumeric(Variant(prty)) || std::fabs(v) > std::numeric_limits<int16_t>::max())
                problems << QStringLiteral("%1: the Priority \"%2\" is not a whole number up to %3.")
                                .arg(where, prty)
                                .arg(std::numeric_limits<int16_t>::max());
        }
        if (!id.isEmpty())
            bpuIds.insert(key(id));
    }

    // Each pair is checked against the ids gathered above, so both lists have to be walked first.
    QSet<QString> mappedIds;
    for (const MapPair &p : map) {
        const QString b = p.bpu.trimmed(), g = p.pag1.trimmed();
        const QString pair = QStringLiteral("Map row %1-%2").arg(b, g);
        // The remaining checks look the unit up by its id, so a pair without one ends here.
        if (b.isEmpty()) {
            problems << pair + QStringLiteral(": the ") + bpuCap + QStringLiteral(" is blank.");
            continue;
        }
        if (mappedIds.contains(key(b)))
            problems << QStringLiteral("%1: %2 %3 is mapped twice.").arg(pair, bpuCap, b);
        // The id is remembered even when the pair has other faults, so a later pair for the same
        // unit is still reported as mapped twice.
        mappedIds.insert(key(b));
        if (!bpuIds.contains(key(b)))
            problems << QStringLiteral("%1: %2 %3 is not in the %2 list.").arg(pair, bpuCap, b);
        if (g.isEmpty())
            problems << QStringLiteral("%1: %2 %3 has no %4.").arg(pair, bpuCap, b, pag1Cap);
        else if (!pag1Ids.contains(key(g)))
            problems << QStringLiteral("%1: %2 %3 is not in the %2 list.").arg(pair, pag1Cap, g);
    }
    return problems;
}

// ====================================================================== writing

PopUnitsApplyResult applyPopUnits(db::Database &db, StudyContext &ctx, const PopUnitsInput &in,
                                  const PopLevelCaptions &captions)
{
    // The order is check, write in one transaction, then report and refresh the context. Each way
    // out returns the same result object: a refused input carries messages, a database error sets
    // Failed, and only the end sets Applied.
    PopUnitsApplyResult result;
    const QStringList problems = checkPopUnits(in, captions);
    if (!problems.isEmpty()) {
        // The two checks the window always made keep their own box; the others say that nothing was saved.
        if (problems.size() == 1
            && (problems.first().startsWith(QLatin1String(" bpu-pag1 map not set:"))
                || problems.first().endsWith(QLatin1String(" Id should not be blank."))))
            result.report.say(problems.first());
        else
            result.report.say(QStringLiteral("Nothing was saved:") + QStringLiteral("\r")
                                  + problems.join(QStringLiteral("\r")),
                              ui::Severity::Exclamation, QStringLiteral("Vorn"));
        return result;
    }

    const QString study = sid(ctx.sBDSId);
    const QString pag2Id = in.pag2Id.trimmed();
    const QString pag2Name = in.pag2Name.trimmed();
    // Names the item being written and is declared outside the try block, so the catch can say
    // where the writing stopped. It has to be set before the statements it describes.
    QString step;
    try {
        // PAG2 is written first, then the PAG1 rows that refer to it, then the BPU rows that refer
        // to those.
        db::Transaction tx(db);

        // The study has one PAG2: a new id renames the stored one, and its PAG1s follow.
        step = QStringLiteral("%1 %2").arg(named(captions.pag2, "PAG2"), pag2Id);
        db::Recordset rs = db.openRecordset(
            QStringLiteral("SELECT rowid, PAG2Id FROM _DctPAG2 WHERE BDSId = ? ORDER BY rowid"), {Variant(study)});
        qint64 first = -1;
        QString oldId;
        bool same = false;
        // One pass finds both facts needed below: the first stored row, which is the one to
        // rename, and whether a row of this study already carries the new id.
        for (; !rs.eof(); rs.moveNext()) {
            if (first < 0) {
                first = qint64(rs.value(0).toDouble());
                oldId = text(rs.value(1));
            }
            same = same || key(text(rs.value(1))) == key(pag2Id);
        }
        // With "A" stored, input "A" changes the name alone. Input "B" renames the row and moves
        // the PAG1 rows from "A" to "B". With nothing stored, a row is inserted.
        if (same) {
            db.execute(QStringLiteral("UPDATE _DctPAG2 SET PAG2Name = ? WHERE BDSId = ? AND PAG2Id = ?"),
                       {Variant(pag2Name), Variant(study), Variant(pag2Id)});
        } else if (first >= 0) {
            // The row is addressed by rowid because its id is what changes. The old id was read
            // beforehand, since the PAG1 rows still carry it.
            db.execute(QStringLiteral("UPDATE _DctPAG2 SET PAG2Id = ?, PAG2Name = ? WHERE rowid = ?"),
                       {Variant(pag2Id), Variant(pag2Name), Variant(double(first))});
            db.execute(QStringLiteral("UPDATE _DctPAG1 SET PAG2Id = ? WHERE BDSId = ? AND PAG2Id = ?"),
                       {Variant(pag2Id), Variant(study), Variant(oldId)});
        } else {
            db.execute(QStringLiteral("INSERT INTO _DctPAG2 (BDSId, PAG2Id, PAG2Name) VALUES (?, ?, ?)"),
                       {Variant(study), Variant(pag2Id), Variant(pag2Name)});
        }

        // Stored rows that are absent from the input are left alone; removing a PAG1 or a BPU goes
        // through deletePag1 or deleteBpu.
        for (const Pag1Row &r : in.pag1s) {
            if (blankPag1(r))
                continue;
            const QString id = r.id.trimmed();
            step = QStringLiteral("%1 %2").arg(named(captions.pag1, "PAG1"), id);
            // A blank name is stored as null, which text turns back into an empty string on
            // reading.
            const Variant name = r.name.trimmed().isEmpty() ? Variant::null() : Variant(r.name.trimmed());
            db.execute(QStringLiteral("UPDATE _DctPAG1 SET PAG1Name = ?, PAG2Id = ? WHERE BDSId = ? AND PAG1Id = ?"),
                       {name, Variant(pag2Id), Variant(study), Variant(id)});
            // Zero affected rows means that the update found no such PAG1, so it is new and gets
            // inserted. The count belongs to the statement just run, so nothing may be executed in
            // between.
            if (db.recordsAffected() == 0)
                db.execute(QStringLiteral("INSERT INTO _DctPAG1 (BDSId, PAG1Id, PAG1Name, PAG2Id) VALUES (?, ?, ?, ?)"),
                           {Variant(study), Variant(id), name, Variant(pag2Id)});
        }

        for (const BpuRow &r : in.bpus) {
            if (blankBpu(r))
                continue;
            const QString id = r.id.trimmed();
            const QString pag1 = mapped(in.map, id);
            // An unmapped unit is neither written nor deleted, so a row stored for it earlier
            // stays as it was. It does not stop the save; its id is listed for the user after the
            // commit.
            if (pag1.isEmpty()) {
                result.unmapped << id;
                continue;
            }
            step = QStringLiteral("%1 %2").arg(named(captions.bpu, "BPU"), id);
            const Variant name = r.name.trimmed().isEmpty() ? Variant::null() : Variant(r.name.trimmed());
            // "7" is stored as 7 and a blank priority as 0. The range was settled in
            // checkPopUnits.
            const Variant prty(vb::CInt(Variant(vb::Val(r.priority))));
            db.execute(
                QStringLiteral("UPDATE _DctBPU SET BPUName = ?, Prty = ?, PAG1Id = ? WHERE BDSId = ? AND BPUID = ?"),
                {name, prty, Variant(pag1), Variant(study), Variant(id)});
            if (db.recordsAffected() == 0)
                db.execute(
                    QStringLiteral("INSERT INTO _DctBPU (BDSId, BPUID, BPUName, Prty, PAG1Id) VALUES (?, ?, ?, ?, ?)"),
                    {Variant(study), Variant(id), name, prty, Variant(pag1)});
        }
        // The commit is the last step of the try block, so an error in a write above skips it for
        // all three levels together.
        tx.commit();
    } catch (const vb::VbError &e) {
        result.status = ApplyStatus::Failed;
        // The save failed as a whole, so the list of units left out of it would mislead a caller.
        result.unmapped.clear();
        // A value too wide for its field gets the text about id lengths; other errors show their
        // number and description. The failed step is added to both.
        QString box
            = e.number() == vb::err::FieldTooSmall
                  ? QStringLiteral(
                        "Please check Actual  field size less than the data what you are entering on the screen")
                        + QStringLiteral("\r")
                        + QStringLiteral("Population Aggregation Scheme id should be maximum of 3 char")
                        + QStringLiteral("\r")
                        + QStringLiteral("Basic Population  unit id should contain maximun of 5 characters")
                  : QString::number(e.number()) + e.description();
        box += QStringLiteral("\r") + QStringLiteral("Failed at ") + step + QStringLiteral("; nothing was saved.");
        result.report.say(box);
        return result;
    }

    // This is a notice, not a failure: the mapped units are already committed and the status still
    // becomes Applied.
    if (!result.unmapped.isEmpty()) {
        QString list;
        for (const QString &id : result.unmapped)
            list += id + QStringLiteral(",") + QStringLiteral("\r\n");
        result.report.say(QStringLiteral("The Following ") + captions.bpu
                              + QStringLiteral(" were not mapped with any of the ") + captions.pag1
                              + QStringLiteral("\r") + QStringLiteral("these wil not be saved if they are not mapped.")
                              + QStringLiteral("\r") + list,
                          ui::Severity::Information, QStringLiteral("Vorn"));
    }
    result.report.menu({QStringLiteral("mnu_studyInp"), QStringLiteral("mnu_Compute"), QStringLiteral("mnu_res"),
                        QStringLiteral("mnu_Daly"), QStringLiteral("mns_lsr")},
                       true);
    // Both loaders run after the commit, so the tables they are given hold the saved rows. They
    // share the report that goes back to the caller.
    InitBPU(db, QStringLiteral("_DctBPU"), ctx, result.report, nullptr);
    InitPAG1(db, QStringLiteral("_DctPAG1"), ctx, result.report, nullptr);
    result.report.say(QStringLiteral("Population Units updated successfully"), ui::Severity::Information,
                      QStringLiteral("VORN"));
    result.status = ApplyStatus::Applied;
    return result;
}

// ====================================================================== deleting

int bpuInputRowsOfStudy(db::Database &db, const QString &study, const QString &bpu)
{
    // Uses the same years and tables as deleteBpu, so the count tells beforehand how many input
    // rows that deletion would remove.
    const QList<Variant> years = studyOnlyYears(db, study, bpu);
    if (years.isEmpty())
        return 0;
    int n = 0;
    for (const char *t : kBpuInputTables) {
        // The unit goes in first and the years after it, in the order of the question marks in the
        // statement.
        db::Params p{Variant(bpu.trimmed())};
        for (const Variant &y : years)
            p.push_back(y);
        db::Recordset rs = db.openRecordset(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE BPUID = ? AND YEAR IN (%2)")
                                                .arg(QLatin1String(t), placeholders(int(years.size()))),
                                            p);
        // COUNT(*) without grouping returns exactly one row, even for no matches, so no eof test
        // is needed.
        n += int(rs.value(0).toDouble());
    }
    return n;
}

void deleteBpu(db::Database &db, const QString &study, const QString &bpu)
{
    // The years are read inside the transaction that deletes, and the input rows and the unit's
    // own row go together or not at all.
    db::Transaction tx(db);
    const QList<Variant> years = studyOnlyYears(db, study, bpu);
    // With no year of its own, for example when another study with this BPU shares them all, the
    // study loses just the unit's row and the input rows stay for the other study.
    if (!years.isEmpty()) {
        for (const char *t : kBpuInputTables) {
            db::Params p{Variant(bpu.trimmed())};
            for (const Variant &y : years)
                p.push_back(y);
            db.execute(QStringLiteral("DELETE FROM %1 WHERE BPUID = ? AND YEAR IN (%2)")
                           .arg(QLatin1String(t), placeholders(int(years.size()))),
                       p);
        }
    }
    db.execute(QStringLiteral("DELETE FROM _DctBPU WHERE BDSId = ? AND BPUID = ?"),
               {Variant(sid(study)), Variant(bpu.trimmed())});
    tx.commit();
}

QStringList bpusOfPag1(db::Database &db, const QString &study, const QString &pag1)
{
    QStringList ids;
    // These are the units whose rows deletePag1 would delete along with the PAG1.
    db::Recordset rs = db.openRecordset(
        QStringLiteral("SELECT BPUID FROM _DctBPU WHERE BDSId = ? AND PAG1Id = ? ORDER BY rowid"),
        {Variant(sid(study)), Variant(pag1.trimmed())});
    for (; !rs.eof(); rs.moveNext())
        ids << text(rs.value(0));
    return ids;
}

void deletePag1(db::Database &db, const QString &study, const QString &pag1)
{
    // The units go before the PAG1 they refer to, in one transaction. The input tables are not
    // touched here; deleteBpu is what clears a unit's input rows.
    db::Transaction tx(db);
    db.execute(QStringLiteral("DELETE FROM _DctBPU WHERE BDSId = ? AND PAG1Id = ?"),
               {Variant(sid(study)), Variant(pag1.trimmed())});
    db.execute(QStringLiteral("DELETE FROM _DctPAG1 WHERE BDSId = ? AND PAG1Id = ?"),
               {Variant(sid(study)), Variant(pag1.trimmed())});
    tx.commit();
}

// ====================================================================== the map tab

void PopUnitsMap::fillLists(const QList<BpuRow> &bpus, const QList<Pag1Row> &pag1s)
{
    // Both lists are rebuilt from scratch, but map is read and not changed, so it must hold the
    // study's pairs before this runs. Mapped units are left out, and of ids that differ only in
    // case the first is kept.
    lstbpu.clear();
    List1.clear();
    for (const BpuRow &r : bpus)
        if (!r.id.trimmed().isEmpty() && !isMapped(r.id) && !lstbpu.contains(r.id.trimmed(), Qt::CaseInsensitive))
            lstbpu << r.id.trimmed();
    for (const Pag1Row &r : pag1s)
        if (!r.id.trimmed().isEmpty() && !List1.contains(r.id.trimmed(), Qt::CaseInsensitive))
            List1 << r.id.trimmed();
}

bool PopUnitsMap::takeBpu(const QString &id)
{
    // The id must match a list entry exactly, case included. A blank or unlisted id returns false
    // and changes nothing.
    const qsizetype i = lstbpu.indexOf(id.trimmed());
    if (id.trimmed().isEmpty() || i < 0)
        return false;
    // A BPU taken before and not set goes back to the list.
    if (!txtbpu.isEmpty() && txtbpu != lstbpu.at(i) && !isMapped(txtbpu))
        lstbpu.insert(0, txtbpu);
    txtbpu = id.trimmed();
    // Removal is by value because the insert above may have shifted the positions. With B1 and B2
    // listed, taking B1 leaves B2; taking B2 next puts B1 back and leaves B1.
    lstbpu.removeAll(txtbpu);
    return true;
}

bool PopUnitsMap::takePag1(const QString &id)
{
    if (id.trimmed().isEmpty() || !List1.contains(id.trimmed()))
        return false;
    // The id stays in List1, unlike a unit taken from lstbpu, because several units may belong to
    // one PAG1.
    pag1 = id.trimmed();
    return true;
}

QString PopUnitsMap::set(const PopLevelCaptions &captions)
{
    // Returns an instruction for the user when the pair cannot be made, and an empty string once
    // it is added. The fallback words serve only to keep these sentences readable when the scheme
    // has no captions.
    const QString bpu = captions.bpu.trimmed().isEmpty() ? QStringLiteral("unit") : captions.bpu.trimmed();
    const QString agg = captions.pag1.trimmed().isEmpty() ? QStringLiteral("aggregate") : captions.pag1.trimmed();
    const bool noBpu = txtbpu.trimmed().isEmpty(), noPag1 = pag1.trimmed().isEmpty();
    if (noBpu && noPag1)
        return QStringLiteral("Choose a ") + bpu + QStringLiteral(" in the first list and its ") + agg
               + QStringLiteral(" in the second list, then press Set.");
    if (noBpu)
        return QStringLiteral("Choose a ") + bpu + QStringLiteral(" in the first list to map to ") + pag1.trimmed()
               + QStringLiteral(", then press Set.");
    if (noPag1)
        return QStringLiteral("Choose the ") + agg + QStringLiteral(" of ") + txtbpu.trimmed()
               + QStringLiteral(" in the second list, then press Set.");
    // Keeps one pair per unit, which checkPopUnits also demands. The choice is kept, so the user
    // can delete the old row and press Set again.
    if (isMapped(txtbpu))
        return txtbpu.trimmed() + QStringLiteral(" is mapped already; delete its map row to map it again.");
    map.push_back({txtbpu.trimmed(), pag1.trimmed()});
    // Both choices are cleared so that the next pair starts fresh. The unit does not return to
    // lstbpu, since takeBpu removed it and it is now mapped.
    txtbpu.clear();
    pag1.clear();
    return {};
}

void PopUnitsMap::removeRow(int index)
{
    if (index < 0 || index >= map.size())
        return;
    const MapPair p = map.takeAt(index);
    // The unit goes back to the top of the list, where it can be chosen again. A row with a blank
    // side puts nothing back, and a unit already listed is not added twice.
    if (!p.bpu.trimmed().isEmpty() && !p.pag1.trimmed().isEmpty() && !lstbpu.contains(p.bpu.trimmed()))
        lstbpu.insert(0, p.bpu.trimmed());
}

void PopUnitsMap::removeBpu(const QString &bpu)
{
    // Clears the unit from the pairs, the list and the pending choice. Unlike removeRow it puts
    // nothing back, so the unit can no longer be chosen.
    map.removeIf([&](const MapPair &p) { return key(p.bpu) == key(bpu); });
    lstbpu.removeIf([&](const QString &s) { return key(s) == key(bpu); });
    if (key(txtbpu) == key(bpu))
        txtbpu.clear();
}

void PopUnitsMap::removePag1(const QString &id)
{
    // Units of the dropped pairs do not return to lstbpu; deletePag1 likewise deletes the stored
    // units of that PAG1.
    map.removeIf([&](const MapPair &p) { return key(p.pag1) == key(id); });
    List1.removeIf([&](const QString &s) { return key(s) == key(id); });
    if (key(pag1) == key(id))
        pag1.clear();
}

bool PopUnitsMap::isMapped(const QString &bpu) const
{
    // A blank id is never mapped, even if the map holds a pair whose unit is blank.
    for (const MapPair &p : map)
        if (!bpu.trimmed().isEmpty() && key(p.bpu) == key(bpu))
            return true;
    return false;
}

// ====================================================================== age-interval presets

QStringList fiveYearStarts(int choice, int lastAge)
{
    QStringList out;
    // The choice is also the last single age: 2 gives 0, 1, 2 and then 5, 10 and so on. Values
    // outside 0 to 2 are pulled to the nearer end.
    const int k = std::clamp(choice, 0, 2);
    for (int i = 0; i <= k; ++i)
        out << QString::number(i);
    // The last age is included when it is a multiple of 5: choice 0 with 45 ends in 40, 45. Below
    // 5 just the first ages remain.
    for (int a = 5; a <= lastAge; a += 5)
        out << QString::number(a);
    return out;
}

QStringList lastAgeChoices(int16_t minAge, int16_t maxAge)
{
    // The same defaults for zero stand in lastAgeProblem; if they differed, the list could offer
    // ages that the check refuses.
    const int lo = minAge == 0 ? 45 : minAge, hi = maxAge == 0 ? 85 : maxAge;
    QStringList out;
    // Rounds the lower limit up to a multiple of 5: 47 gives 51 / 5 = 10 and so 50, while 45 gives
    // 49 / 5 = 9 and stays 45. A minimum above the maximum gives an empty list.
    for (int a = ((lo + 4) / 5) * 5; a <= hi; a += 5)
        out << QString::number(a);
    return out;
}

QString lastAgeProblem(const QString &text, int16_t minAge, int16_t maxAge)
{
    const int lo = minAge == 0 ? 45 : minAge, hi = maxAge == 0 ? 85 : maxAge;
    const double v = vb::Val(text);
    // The limits themselves are accepted, so 45 and 85 pass with the defaults. Empty text reads as
    // 0 and is refused by them.
    if (v < lo || v > hi)
        return QStringLiteral("Entered value should be Greater than ") + QString::number(lo)
               + QStringLiteral(" less than ") + QString::number(hi) + QStringLiteral("\r")
               + QStringLiteral(" Please check Misc Tab/Preferences form for MinmaxAge or MaxMaxAge");
    // The range is tested before rounding and the step after it: 84.6 passes as 85, while 85.4 is
    // already above a limit of 85.
    if (std::lround(v) % 5 != 0)
        return QStringLiteral(" The entered value should be divisble by 5");
    return {};
}

} // namespace vorn
