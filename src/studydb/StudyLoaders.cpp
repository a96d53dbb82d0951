// The study-context loaders and the study-data tests, over the open study database.
#include "studydb/StudyLoaders.h"
#include "studydb/DapSetTexts.h"
#include "platform/db/EngineError.h"
#include "platform/db/Identifier.h"
#include "studydb/StudySchema.h"
#include <QHash>

namespace vorn {

namespace {

// Used when _DctBDS has rows but none is marked; kNoStudies below is for a table with no rows at
// all.
const QString kNoCurrentStudy = QStringLiteral("At least one Study has been defined in the currently open database. "
                                               "Please select one of them as the current Study in Study - Setup.");
const QString kNoStudies = QStringLiteral("No entry in the Dictionary of Studies");
const QString kTooMany = QStringLiteral(
    "Too many studies were selected as current. Deselecting all. You will have to select one study to be current "
    "at a time.");
const QString kNoScheme = QStringLiteral(" There are no records defined in Population Aggregate Scheme");
const QString kNoAgeGroups = QStringLiteral("Please define Age definitions for Current Study");
const QString kNoCauses = QStringLiteral("There are no Records in the BDM Dictionary");
// Ends in a space because InitBPU appends the study id, giving for example "No BPUs defined for
// the Study B01". kNoPAGs is completed the same way in InitPAG1.
const QString kNoBPUs = QStringLiteral("No BPUs defined for the Study ");
const QString kNoPAGs = QStringLiteral("No PAGs defined for the Study ");
// Both list loaders name the BPU table when their table is missing.
const QString kMissingTable = QStringLiteral(
    "_DctBPU table does not exists in the database, Please make sure that, the required table exists in the "
    "database");

// Runs one loader step; an error goes to the error list under the loader's name (the database layer's own
// text, which it keeps as the error's source, is no use to the user) and the caller goes on.
template <class F> bool guard(vb::ErrorSink *errors, const QString &source, F &&fn)
{
    // Callers read the result as "the step ran to its end": FnChkBDMDct needs it to tell an error
    // from a count of zero, and InitCobcd to stop early.
    return vb::step(errors, std::forward<F>(fn), source, vb::StepSource::Callers);
}

// Null and Empty both become an empty string, so callers need only one isEmpty test for a field
// that was never filled in.
QString text(const vb::Variant &v)
{
    if (v.isNull() || v.isEmpty())
        return {};
    return v.toString();
}

// Reads the first column of the first row as a number; a query that returns no row counts as 0.
// Errors pass to the caller, which has to catch them or run inside guard.
int countOf(db::Database &db, const QString &sql, const db::Params &params)
{
    db::Recordset rs = db.openRecordset(sql, params);
    return rs.eof() ? 0 : int(rs.value(0).toLong());
}

// The study's Yes/No column of the cause dictionary, quoted for SQL; empty when the study has none. An id that
// names one of the dictionary's own fields is not a study column.
QString studyColumn(db::Database &db, const QString &studyId)
{
    // A column name cannot be bound as a parameter, so the id ends up in the SQL text itself. That
    // is why it must pass the identifier tests before anything is built from it.
    const QString id = studyId.trimmed();
    if (id.isEmpty() || !db::isValidIdentifier(id) || db::isReservedColumnName(id))
        return {};
    const SchemaTable *bdm = schemaTable(QStringLiteral("_DctBDM"));
    // A study whose id were "CobCd", for instance, would otherwise select causes by the code field
    // instead of by a study's own marks.
    if (bdm && bdm->field(id))
        return {};
    if (!db.tableExists(QStringLiteral("_DctBDM")))
        return {};
    const db::TableDef def = db.tableDef(QStringLiteral("_DctBDM"));
    const db::FieldDef *f = def.field(id);
    // The column must be there and be a Yes/No one, since callers test it with "<> 0"; a column of
    // another type counts as no study column.
    if (!f || f->type != db::FieldType::Boolean)
        return {};
    return db::quoteIdentifier(id);
}

// An empty list gives an Empty Variant, not an array of length 0. The loaders rely on this:
// isArray() on the result is their test for "something was found".
vb::Variant oneDim(const QList<vb::Variant> &values)
{
    if (values.isEmpty())
        return vb::Variant();
    vb::VArray a = vb::VArray::make1D(int(values.size()));
    for (qsizetype i = 0; i < values.size(); ++i)
        a(int(i)) = values[i];
    return vb::Variant(a);
}

// The rows' first column as a 1-D list (Empty when there are none).
vb::Variant firstColumn(db::Database &db, const QString &sql, const db::Params &params)
{
    // The list keeps the order of the query's rows, so any sorting has to be in the caller's ORDER
    // BY.
    db::Recordset rs = db.openRecordset(sql, params);
    QList<vb::Variant> values;
    for (; !rs.eof(); rs.moveNext())
        values << rs.value(0);
    return oneDim(values);
}

// Per-label row counts of `table` for the BPUs of the list; labels is a 1-D list (or not an array).
vb::Variant countsPerGroup(db::Database &db, const QString &table, const vb::Variant &bpus, const vb::Variant &labels,
                           bool &any)
{
    any = false;
    if (!labels.isArray())
        return vb::Variant();
    const vb::VArray &lab = labels.array();
    // The counts take the bounds of the label list, so counts(i) belongs to lab(i) whatever index
    // the labels start at.
    vb::VArray counts(std::vector<vb::Dim>{{lab.lbound(), lab.ubound()}});
    QHash<QString, int> byLabel;
    // Without BPUs there is nothing to ask the table: the query is skipped, every label gets 0 and
    // any stays false.
    if (bpus.isArray() && bpus.array().size() > 0) {
        const vb::VArray &b = bpus.array();
        QStringList marks;
        db::Params params;
        for (int i = b.lbound(); i <= b.ubound(); ++i) {
            // One placeholder and one bound value per BPU, in step: three BPUs give "IN (?,?,?)"
            // with three parameters.
            marks << QStringLiteral("?");
            params.push_back(b(i));
        }
        db::Recordset rs = db.openRecordset(
            QStringLiteral("SELECT ASG, COUNT(*) FROM %1 WHERE BPUID IN (%2) GROUP BY ASG")
                .arg(db::quoteTableName(table), marks.join(QLatin1Char(','))),
            params);
        for (; !rs.eof(); rs.moveNext())
            byLabel.insert(text(rs.value(0)).toUpper(), int(rs.value(1).toLong()));
    }
    for (int i = lab.lbound(); i <= lab.ubound(); ++i) {
        // The label is upper-cased as the keys were on insertion, so case does not matter in the
        // match. A label without rows gets 0, and table labels that are not in the list are left
        // out of the result.
        const int n = byLabel.value(text(lab(i)).toUpper(), 0);
        counts(i) = vb::Variant(n);
        if (n > 0)
            any = true;
    }
    return vb::Variant(counts);
}

} // namespace

// The menu items that depend on a usable study. InitPAGSch passes them with its own outcome, and
// FnChkBDMDct passes them with false when the study has no causes.
QStringList studyMenuItems()
{
    return {QStringLiteral("mnu_BPUES"), QStringLiteral("mnu_studyInp"), QStringLiteral("mnu_Daly"),
            QStringLiteral("mns_lsr"),   QStringLiteral("mnu_Compute"),  QStringLiteral("mnu_res")};
}

void InitDAP(StudyContext &ctx)
{
    // id, r, K, Beta, C as the DAP grids show them; Beta and C are blank for the sets without age weights.
    const auto &sets = builtInDapSets();
    vb::VArray a = vb::VArray::make2D(int(sets.size()), 5);
    for (int r = 0; r < int(sets.size()); ++r) {
        const DapSetTexts &s = sets[size_t(r)];
        int c = 0;
        for (const QString *t : {&s.id, &s.r, &s.K, &s.beta, &s.C}) {
            // A blank text leaves its cell unset, but c still advances below, so the later values
            // keep their columns: with Beta blank, C still belongs in column 4.
            if (!t->isEmpty())
                a(r, c) = vb::Variant(*t);
            ++c;
        }
    }
    ctx.ArrBltInDAP = vb::Variant(a);
}

void InitDatTables(StudyContext &ctx)
{
    ctx.VctrDatTables = inputTableNames();
}

// Succeeds only when exactly one row of _DctBDS is marked. loaded is set as the last act of the
// step, so an error at any earlier point, opening the file included, also returns false.
bool InitBDS(StudyDbState &state, const VornSettings &settings, StudyContext &ctx, StudyReport &report,
             vb::ErrorSink *errors)
{
    bool loaded = false;
    guard(errors, QStringLiteral("InitBDS"), [&] {
        if (!state.dbMain.isOpen()) {
            // The list must be known before the file is opened, because opening is when
            // openedSound is decided. A database that is already open skips this block, so its
            // read-only notice is not repeated on each load.
            state.soundList = soundFilesPath(settings);
            OpenStudyDatabase(state, studyDatabasePath(settings));
            if (!state.readOnlyNotice.isEmpty())
                report.say(state.readOnlyNotice, ui::Severity::Exclamation);
        }
        db::Database &db = state.dbMain;
        db::Recordset rs = db.openRecordset(
            QStringLiteral("SELECT BDSId, Year, BDSTi, PAGSch FROM _DctBDS WHERE Slct <> 0"));
        const int marked = rs.recordCount();
        if (marked == 0) {
            ctx.sBDSId.clear();
            // Counts all studies to choose the message: some exist but none is marked, or the
            // dictionary is empty.
            const bool any = countOf(db, QStringLiteral("SELECT COUNT(*) FROM _DctBDS"), {}) > 0;
            report.say(any ? kNoCurrentStudy : kNoStudies, ui::Severity::Exclamation);
            return;
        }
        if (marked > 1) {
            // With two or more marked, none is picked. The box is added before the UPDATE, so the
            // user is told even if the write is refused on a read-only study. Once the marks are
            // cleared, the next load finds 0 marked and asks for a selection.
            ctx.sBDSId.clear();
            report.say(kTooMany, ui::Severity::Exclamation);
            db.execute(QStringLiteral("UPDATE _DctBDS SET Slct = 0"));
            return;
        }
        // The id is trimmed here because the later loaders bind it as it stands in their BDSId
        // conditions.
        ctx.sBDSId = text(rs.value(QStringLiteral("BDSId"))).trimmed();
        ctx.iBDSYear = rs.value(QStringLiteral("Year")).toInt();
        ctx.sBDSTi = text(rs.value(QStringLiteral("BDSTi")));
        ctx.sPAGSch = text(rs.value(QStringLiteral("PAGSch"))).trimmed();
        loaded = true;
    });
    return loaded;
}

// Needs ctx.sBDSId from InitBDS. As InitBDS accepts a single marked row, the list holds at most
// one year when run straight after it; it is Empty when that row's Year is Null.
void InitStudyYear(db::Database &db, StudyContext &ctx, StudyReport &report, vb::ErrorSink *errors)
{
    guard(errors, QStringLiteral("InitStudyYear"), [&] {
        ctx.VctrYrLst = firstColumn(
            db,
            QStringLiteral("SELECT Year FROM _DctBDS WHERE BDSId = ? AND Slct <> 0 AND Year IS NOT NULL ORDER BY Year"),
            {vb::Variant(ctx.sBDSId)});
        if (!ctx.VctrYrLst.isArray())
            report.say(QStringLiteral("No Year defined for the Study ") + ctx.sBDSId, ui::Severity::Exclamation);
    });
}

// Reads the scheme again from _DctBDS by id and year instead of relying on ctx.sPAGSch, then
// fetches the scheme's names for the three levels. A missing study row, a blank scheme and a
// scheme without a descriptor row all end in the same message.
void InitPAGSch(db::Database &db, StudyContext &ctx, StudyReport &report, vb::ErrorSink *errors)
{
    guard(errors, QStringLiteral("InitPAGSch"), [&] {
        db::Recordset bds = db.openRecordset(QStringLiteral("SELECT PAGSch FROM _DctBDS WHERE BDSId = ? AND Year = ?"),
                                             {vb::Variant(ctx.sBDSId), vb::Variant(ctx.iBDSYear)});
        ctx.sPAGSch = bds.eof() ? QString() : text(bds.value(0)).trimmed();
        bool found = false;
        if (!ctx.sPAGSch.isEmpty()) {
            db::Recordset rs = db.openRecordset(
                QStringLiteral("SELECT BPU, PAG1, PAG2 FROM _DfnBPUPAGDscrptrs WHERE PAGSch = ?"),
                {vb::Variant(ctx.sPAGSch)});
            if (!rs.eof()) {
                ctx.sBPUDscrptr = text(rs.value(0));
                ctx.sPAG1Dscrptr = text(rs.value(1));
                ctx.sPAG2Dscrptr = text(rs.value(2));
                found = true;
            }
        }
        if (!found) {
            // Cleared so that names from an earlier study do not linger; SetPAGCaptions then falls
            // back to its default captions.
            ctx.sBPUDscrptr.clear();
            ctx.sPAG1Dscrptr.clear();
            ctx.sPAG2Dscrptr.clear();
            report.say(kNoScheme, ui::Severity::Exclamation);
        }
        // Passes the outcome either way, while FnChkBDMDct, InitBPU and InitPAG1 only ever pass
        // false. It therefore has to come before them, or it would undo what they switched off.
        report.menu(studyMenuItems(), found);
    });
}

// Builds the n by 3 age table (YLL, YLD, PND in columns 0 to 2, sorted by PND), a separate list of
// the PND values, and through asg the two label lists.
void InitAgeGrps(db::Database &db, const QString &studyId, StudyContext &ctx, const AsgBuilder &asg,
                 StudyReport &report, vb::ErrorSink *errors)
{
    guard(errors, QStringLiteral("InitAgeGrps"), [&] {
        db::Recordset rs = db.openRecordset(
            QStringLiteral("SELECT YLL, YLD, PND FROM _DfnAgeGrps WHERE BDSId = ? ORDER BY PND"),
            {vb::Variant(studyId)});
        const int n = rs.recordCount();
        if (n == 0) {
            // All four results are emptied together, so no part of an earlier study's age
            // definitions is left beside the message.
            ctx.ArrAgeDfn = vb::Variant();
            ctx.ArrAsgYll = vb::Variant();
            ctx.ArrAsgYld = vb::Variant();
            ctx.VctrPndAge = vb::Variant();
            report.say(kNoAgeGroups, ui::Severity::Exclamation);
            return;
        }
        vb::VArray def = vb::VArray::make2D(n, 3);
        vb::VArray pnd = vb::VArray::make1D(n);
        int row = 0;
        for (; !rs.eof(); rs.moveNext(), ++row) {
            for (int c = 0; c < 3; ++c)
                def(row, c) = rs.value(c);
            // Repeats column 2 of the row just copied, so VctrPndAge(i) and row i of ArrAgeDfn
            // describe the same age group.
            pnd(row) = def(row, 2);
        }
        ctx.ArrAgeDfn = vb::Variant(def);
        ctx.VctrPndAge = vb::Variant(pnd);
        // The number passed is the column of ArrAgeDfn to read: 0 for YLL, 1 for YLD.
        // FnCanModifyAsg later counts rows by these labels. An empty builder leaves both lists as
        // they were.
        if (asg) {
            asg(ctx.ArrAgeDfn, 0, ctx.ArrAsgYll);
            asg(ctx.ArrAgeDfn, 1, ctx.ArrAsgYld);
        }
    });
}

// True when at least one cause is marked in the study's own column of _DctBDM. A study without
// such a column counts as having no causes.
bool FnChkBDMDct(db::Database &db, const StudyContext &ctx, StudyReport &report, vb::ErrorSink *errors)
{
    bool ok = false;
    const bool ran = guard(errors, QStringLiteral("FnChkBDMDct"), [&] {
        const QString column = studyColumn(db, ctx.sBDSId);
        if (!column.isEmpty())
            ok = countOf(db, QStringLiteral("SELECT COUNT(*) FROM _DctBDM WHERE %1 <> 0").arg(column), {}) > 0;
    });
    // Only a check that ran and found nothing gives the box and switches the menus off; after an
    // error the entry in the error list stands alone, and the result is still false.
    if (ran && !ok) {
        report.say(kNoCauses, ui::Severity::Exclamation);
        report.menu(studyMenuItems(), false);
    }
    return ok;
}

// Fills one row per marked cause: its code in column 0 and, when it has sequelae, a 1-D list of
// their codes in column 1. The matrix is emptied first, so each early return leaves it Empty and
// not with the last study's causes.
void InitCobcd(db::Database &db, StudyContext &ctx, vb::ErrorSink *errors)
{
    ctx.MtxCobCd = vb::Variant();
    QString column;
    if (!guard(errors, QStringLiteral("InitCobcd"), [&] { column = studyColumn(db, ctx.sBDSId); }) || column.isEmpty())
        return;
    guard(errors, QStringLiteral("InitCobcd"), [&] {
        db::Recordset rs = db.openRecordset(
            QStringLiteral("SELECT CobCd, Sqla FROM _DctBDM WHERE %1 <> 0 ORDER BY CobCd").arg(column));
        const int n = rs.recordCount();
        if (n == 0)
            return;
        vb::VArray m = vb::VArray::make2D(n, 2);
        int row = 0;
        for (; !rs.eof(); rs.moveNext(), ++row) {
            const vb::Variant code = rs.value(0);
            m(row, 0) = code;
            const vb::Variant sqla = rs.value(1);
            // A Null mark is tested before toBool and means the same as No: the row keeps its code
            // and column 1 stays unset.
            if (sqla.isNull() || !sqla.toBool())
                continue;
            // A cause marked with sequelae but without map rows is kept as a cause without sequelae: an
            // empty list would break every builder that walks the sequelae.
            guard(errors, QStringLiteral("InitCobcd"), [&] {
                // This guard inside the outer one limits an error to its cause: it is listed and
                // the loop goes on. Without it the error would leave the outer step before
                // MtxCobCd is assigned, and the whole matrix would be lost.
                m(row, 1) = firstColumn(
                    db, QStringLiteral("SELECT SqlaCd FROM _MapBDMSqla WHERE cobcd = ? ORDER BY SqlaCd"), {code});
            });
        }
        ctx.MtxCobCd = vb::Variant(m);
    });
}

// Loads the study's BPU ids in order of Prty, with BPUID deciding between equal priorities.
// FnCanModifyAsg and LoadCurrentStudy test the list with isArray().
void InitBPU(db::Database &db, const QString &tableName, StudyContext &ctx, StudyReport &report, vb::ErrorSink *errors)
{
    guard(errors, QStringLiteral("InitBPU"), [&] {
        // The table name goes into the SQL text, so it is checked for form first and for existence
        // second; either failure empties the list and gives the missing-table box.
        if (!db::isValidTableName(tableName) || !db.tableExists(tableName)) {
            ctx.VctrBPULst = vb::Variant();
            report.say(kMissingTable, ui::Severity::Exclamation);
            return;
        }
        ctx.VctrBPULst = firstColumn(db,
                                     QStringLiteral("SELECT BPUID FROM %1 WHERE BDSId = ? ORDER BY Prty, BPUID")
                                         .arg(db::quoteTableName(tableName)),
                                     {vb::Variant(ctx.sBDSId)});
        if (!ctx.VctrBPULst.isArray()) {
            report.say(kNoBPUs + ctx.sBDSId, ui::Severity::Exclamation);
            // The same items as studyMenuItems except mnu_BPUES, which keeps the state InitPAGSch
            // gave it.
            report.menu({QStringLiteral("mnu_studyInp"), QStringLiteral("mnu_Daly"), QStringLiteral("mns_lsr"),
                         QStringLiteral("mnu_Compute"), QStringLiteral("mnu_res")},
                        false);
        }
    });
}

void InitPAG1(db::Database &db, const QString &tableName, StudyContext &ctx, StudyReport &report, vb::ErrorSink *errors)
{
    guard(errors, QStringLiteral("InitPAG1"), [&] {
        if (!db::isValidTableName(tableName) || !db.tableExists(tableName)) {
            ctx.VctrPAG1Lst = vb::Variant();
            report.say(kMissingTable, ui::Severity::Exclamation);
            return;
        }
        // DISTINCT lists an id once however many rows carry it, and rows with a Null id are left
        // out, so a table holding only Nulls for the study counts as having no PAGs.
        ctx.VctrPAG1Lst = firstColumn(
            db,
            QStringLiteral("SELECT DISTINCT PAG1Id FROM %1 WHERE BDSId = ? AND PAG1Id IS NOT NULL ORDER BY PAG1Id")
                .arg(db::quoteTableName(tableName)),
            {vb::Variant(ctx.sBDSId)});
        if (!ctx.VctrPAG1Lst.isArray()) {
            report.say(kNoPAGs + ctx.sBDSId, ui::Severity::Exclamation);
            // Fewer items than for missing BPUs: only these two are switched off when the study
            // has no PAG1 entries.
            report.menu({QStringLiteral("mnu_studyInp"), QStringLiteral("mns_lsr")}, false);
        }
    });
}

// Gives an n by 5 array with the columns in SELECT order: BPUID, YEAR, Cdmdl, PGR, IMR. The rows
// are tied to the study only through their BPU, hence the join, and all years are taken. The array
// is assigned once it is complete, so an error leaves the caller's old value.
void LoadDmgphyPrmtrs(db::Database &db, const QString &studyId, vb::Variant &ArrDmgphyPrmtrs, vb::ErrorSink *errors)
{
    guard(errors, QStringLiteral("LoadDmgphyPrmtrs"), [&] {
        db::Recordset rs = db.openRecordset(
            QStringLiteral("SELECT d.BPUID, d.YEAR, d.Cdmdl, d.PGR, d.IMR FROM DatDmgphyPrmtrs AS d "
                           "INNER JOIN _DctBPU AS b ON d.BPUID = b.BPUID WHERE b.BDSId = ? "
                           "ORDER BY b.Prty, d.BPUID, d.YEAR"),
            {vb::Variant(studyId)});
        const int n = rs.recordCount();
        if (n == 0) {
            ArrDmgphyPrmtrs = vb::Variant();
            return;
        }
        vb::VArray a = vb::VArray::make2D(n, 5);
        int row = 0;
        for (; !rs.eof(); rs.moveNext(), ++row)
            for (int c = 0; c < 5; ++c)
                a(row, c) = rs.value(c);
        ArrDmgphyPrmtrs = vb::Variant(a);
    });
}

// Both tables must have rows: 100 in DatPOP and none in DatASDR gives false. No message is added
// for missing rows, since the caller only learns that the arrays cannot be built.
bool CheckDatpop(db::Database &db, const StudyContext &ctx, StudyReport &report)
{
    try {
        // Only the current study's BPUs and year count: rows of another study do not make arrays buildable.
        for (const char *table : {"DatPOP", "DatASDR"}) {
            const int n = countOf(
                db,
                QStringLiteral(
                    "SELECT COUNT(*) FROM %1 WHERE YEAR = ? AND BPUID IN (SELECT BPUID FROM _DctBPU WHERE BDSId = ?)")
                    .arg(QLatin1StringView(table)),
                {vb::Variant(ctx.iBDSYear), vb::Variant(ctx.sBDSId)});
            if (n == 0)
                return false;
        }
        return true;
    } catch (const vb::VbError &e) {
        // There is no error list here, so the error's text becomes a box, and the answer is the
        // same as for missing data.
        report.say(e.description());
        return false;
    }
}

// The captions come in the order PAG2, PAG1, BPU. A name made only of spaces counts as missing;
// any other is returned as stored, outer spaces included.
PagCaptions SetPAGCaptions(const StudyContext &ctx)
{
    auto pick = [](const QString &name, const char *fallback) {
        return name.trimmed().isEmpty() ? QString::fromLatin1(fallback) : name;
    };
    return {pick(ctx.sPAG2Dscrptr, "PAG2"), pick(ctx.sPAG1Dscrptr, "PAG1"), pick(ctx.sBPUDscrptr, "BPU")};
}

// Empties the arrays and level names listed here, plus the caller's own through alsoEmpty, where
// null pointers are skipped. The study's id and year stay, so loaders that look rows up by them
// can still run.
void ResetStudyArrays(StudyContext &ctx, std::initializer_list<vb::Variant *> alsoEmpty)
{
    ctx.ArrDmgphyPrmtrs = vb::Variant();
    ctx.ArrAgeDfn = vb::Variant();
    ctx.VctrBPULst = vb::Variant();
    ctx.MtxDAP = vb::Variant();
    ctx.ArrPop4D = vb::Variant();
    ctx.ArrDth4D = vb::Variant();
    ctx.sBPUDscrptr.clear();
    ctx.sPAG1Dscrptr.clear();
    ctx.sPAG2Dscrptr.clear();
    for (vb::Variant *v : alsoEmpty)
        if (v)
            *v = vb::Variant();
}

// Stops at the first table that has a row for the BPU. Nothing is caught here: a missing table or
// a failed read reaches the caller as an error and must not be taken for "no data".
bool FnBPUHasData(db::Database &db, const QString &bpuId)
{
    const vb::Variant id(bpuId.trimmed());
    for (const char *table : {"DatADW", "DatASDR", "DatCSM", "DatDmgphyPrmtrs", "DatPOP"})
        if (countOf(db, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE BPUID = ?").arg(QLatin1StringView(table)), {id})
            > 0)
            return true;
    return false;
}

// Returns four elements: 0 and 1 tell whether the epidemiology table and DatCSM have rows under
// the current labels, 2 and 3 hold the counts per label. InitBPU and InitAgeGrps must have filled
// the BPU list and the labels first. Errors go to the caller.
vb::VArray FnCanModifyAsg(db::Database &db, const StudyContext &ctx, const VornSettings &settings)
{
    QString epi = settings.cmbVORNADW.trimmed();
    if (epi.isEmpty())
        epi = QStringLiteral("DatADW");
    // The name comes from the settings and is put into the SQL text, so an ill-formed name is
    // refused just like a missing table.
    if (!db::isValidTableName(epi) || !db.tableExists(epi))
        throw db::engineError(db::err::TableNotFound, epi);
    vb::VArray out = vb::VArray::make1D(4);
    bool epiRows = false, csmRows = false;
    // countsPerGroup sets the flag by reference, so both calls must come before out(0) and out(1)
    // are stored. Counts of 0, 4 and 0 give true; all zeros give false.
    out(2) = countsPerGroup(db, epi, ctx.VctrBPULst, ctx.ArrAsgYld, epiRows);
    out(3) = countsPerGroup(db, QStringLiteral("DatCSM"), ctx.VctrBPULst, ctx.ArrAsgYll, csmRows);
    out(0) = vb::Variant(epiRows);
    out(1) = vb::Variant(csmRows);
    return out;
}

// Runs the loaders in the order of their needs: InitBDS opens the database and sets the id and
// year that the others search by. Most steps report their own trouble and let the load go on; only
// a failed InitBDS or FnChkBDMDct ends it early.
StudyLoadResult LoadCurrentStudy(StudyDbState &state, const VornSettings &settings, StudyContext &ctx,
                                 const AsgBuilder &asg, StudyReport &report, vb::ErrorSink *errors)
{
    StudyLoadResult result;
    if (!InitBDS(state, settings, ctx, report, errors))
        return result;
    db::Database &db = state.dbMain;
    InitStudyYear(db, ctx, report, errors);
    InitPAGSch(db, ctx, report, errors);
    InitAgeGrps(db, ctx.sBDSId, ctx, asg, report, errors);
    if (!FnChkBDMDct(db, ctx, report, errors)) {
        // An error while the causes were being checked ends here too, because FnChkBDMDct returns
        // false for both.
        result.stop = StudyLoadStop::NoCauses;
        return result;
    }
    InitCobcd(db, ctx, errors);
    InitBPU(db, QStringLiteral("_DctBPU"), ctx, report, errors);
    InitPAG1(db, QStringLiteral("_DctPAG1"), ctx, report, errors);
    LoadDmgphyPrmtrs(db, ctx.sBDSId, ctx.ArrDmgphyPrmtrs, errors);
    result.stop = StudyLoadStop::Loaded;
    // Without a BPU list CheckDatpop is not run at all, so neither its queries nor its error box
    // occur. Loaded can therefore come with buildPopulation false.
    result.buildPopulation = ctx.VctrBPULst.isArray() && CheckDatpop(db, ctx, report);
    return result;
}

} // namespace vorn
