// AggregationScheme: reading, checking and storing aggregation schemes.
#include "study/AggregationScheme.h"
#include "platform/db/Database.h"
#include "platform/db/Transaction.h"
#include "platform/ui/Notice.h"
#include "platform/value/Runtime.h"

namespace vorn {

namespace {

// Null and empty fields both become an empty text, so neither reaches vb::CStr.
QString text(const vb::Variant &v)
{
    return v.isNull() || v.isEmpty() ? QString() : vb::CStr(v);
}

// Reads the current row and does not move on, so of several rows the first one counts. When there
// is none, the caller's row is left untouched.
bool readRow(db::Recordset &rs, SchemeRow &row)
{
    if (rs.eof())
        return false;
    row.PAGSch = text(rs.value(QStringLiteral("PAGSch")));
    row.BPU = text(rs.value(QStringLiteral("BPU")));
    row.PAG1 = text(rs.value(QStringLiteral("PAG1")));
    row.PAG2 = text(rs.value(QStringLiteral("PAG2")));
    return true;
}

} // namespace

// The study has a row for each of its years in _DctBDS; the IN brings a scheme up once however
// many of these rows name it.
bool studyScheme(db::Database &db, const QString &studyId, SchemeRow &row)
{
    db::Recordset rs = db.openRecordset(
        QStringLiteral("SELECT PAGSch, BPU, PAG1, PAG2 FROM _DfnBPUPAGDscrptrs WHERE PAGSch IN "
                       "(SELECT PAGSch FROM _DctBDS WHERE BDSId = ?)"),
        {vb::Variant(studyId)});
    return readRow(rs, row);
}

// The trimming is done here, so callers such as schemeIdTaken can pass the text of a box as it was
// typed.
bool findScheme(db::Database &db, const QString &schemeId, SchemeRow &row)
{
    db::Recordset rs = db.openRecordset(
        QStringLiteral("SELECT PAGSch, BPU, PAG1, PAG2 FROM _DfnBPUPAGDscrptrs WHERE PAGSch = ?"),
        {vb::Variant(schemeId.trimmed())});
    return readRow(rs, row);
}

QStringList schemeIds(db::Database &db)
{
    QStringList ids;
    db::Recordset rs = db.openRecordset(QStringLiteral("SELECT PAGSch FROM _DfnBPUPAGDscrptrs"));
    for (; !rs.eof(); rs.moveNext())
        ids << text(rs.value(0));
    return ids;
}

// The lookup goes by the trimmed identifier, while the message quotes the box as typed.
QString schemeIdTaken(db::Database &db, const QString &boxText)
{
    SchemeRow row;
    if (boxText.isEmpty() || !findScheme(db, boxText, row))
        return {};
    return QStringLiteral(" Already PAGSch : ") + boxText + QStringLiteral("record exist in the _DfnBPUPAGDscrptrs");
}

// The boxes are checked in a fixed order and the first empty one ends the Apply, so the user is
// told of one box at a time and nothing is written.
ApplyOutcome applySchemeTab(StudySetupEnv &env, const SchemeInput &in)
{
    auto refused = [](const char *text) { return ApplyOutcome{false, {{QString::fromLatin1(text)}}}; };
    const QString id = in.PAGSch.trimmed();
    if (id.isEmpty())
        return refused("PAGSch is blank Append record is not possible");
    if (in.BPU.isEmpty())
        return refused("BPUDscrptr are not entered");
    if (in.PAG1.isEmpty())
        return refused("PAG1Dscrptr are not entered");
    if (in.PAG2.isEmpty())
        return refused("PAG2Dscrptr are not entered");
    db::Database &db = env.db.dbMain;
    {
        db::Transaction tx(db);
        SchemeRow existing;
        // The lookup is made inside the transaction that acts on it: its result decides between
        // updating the row and adding one.
        const bool stored = findScheme(db, id, existing);
        // A stored scheme keeps its identifier as stored (lookups ignore case); the study names it so.
        const QString schemeId = stored ? existing.PAGSch : id;
        if (stored)
            db.execute(QStringLiteral("UPDATE _DfnBPUPAGDscrptrs SET BPU = ?, PAG2 = ?, PAG1 = ? WHERE PAGSch = ?"),
                       {vb::Variant(in.BPU), vb::Variant(in.PAG2), vb::Variant(in.PAG1), vb::Variant(schemeId)});
        else
            db.execute(QStringLiteral("INSERT INTO _DfnBPUPAGDscrptrs (PAGSch, BPU, PAG2, PAG1) VALUES (?, ?, ?, ?)"),
                       {vb::Variant(id), vb::Variant(in.BPU), vb::Variant(in.PAG2), vb::Variant(in.PAG1)});
        // No year in the condition: all rows of the study get the same scheme, which the statement
        // before has put in place.
        db.execute(QStringLiteral("UPDATE _DctBDS SET PAGSch = ? WHERE BDSId = ?"),
                   {vb::Variant(schemeId), vb::Variant(env.ctx.sBDSId)});
        tx.commit();
    }
    // The context changes after the commit only, so a write that fails leaves the old level names
    // in force. The captions are built from the context and so come last.
    env.ctx.sBPUDscrptr = in.BPU;
    env.ctx.sPAG1Dscrptr = in.PAG1;
    env.ctx.sPAG2Dscrptr = in.PAG2;
    if (env.hooks.setPagCaptions)
        env.hooks.setPagCaptions(SetPAGCaptions(env.ctx));
    return {true, {}};
}

} // namespace vorn
