// The benchmark study opened and computed without a window.
#include "HeadlessStudy.h"
#include <sqlite3.h>
#include "compinputs/AgeSexGroups.h"
#include "compinputs/PopDeathArrays.h"
#include "lifetable/DaleComputation.h"
#include "platform/ui/UiServices.h"
#include "platform/value/CellIndex.h"
#include "platform/value/ValueView.h"
#include "platform/value/Runtime.h"
#include "results/DapGrid.h"
#include "setup/SetupFile.h"
#include "studydb/StudyLoaders.h"
#include "studydb/StudySchema.h"
#include <QDir>
#include <QFile>
#include <cstdio>

namespace vorn::bench {

// The style's button bits alone decide the answer: a plain Yes/No pair gets No, and every other
// button set gets OK.
int AutoPrompter::msgBox(const QString &prompt, int style, const QString &)
{
    // Line breaks become " / " so that each box stays on one line of the benchmark's output.
    std::printf("  [box] %s\n", qPrintable(QString(prompt).replace(QLatin1String("\r\n"), QLatin1String(" / "))));
    return ui::msgButtons(style) == ui::vbYesNo ? ui::vbNo : ui::vbOK;
}

QString AutoPrompter::inputBox(const QString &, const QString &, const QString &, bool *cancelled)
{
    // The flag is what tells a cancelled box from an empty entry, as the returned string is null
    // either way; a caller may pass no flag.
    if (cancelled)
        *cancelled = true;
    return {};
}

// Each cell read as its number: a cause's cells of one group lie together for every year, BPU and DAP set.
double yldSumsOverCauses(const vb::VArray &ArrYld, std::vector<double> &sums)
{
    const vb::ValueView yld(ArrYld);
    const vb::CellIndex at = vb::CellIndex::sixFromZero(ArrYld);
    // One block holds the cells of all years, BPUs and DAP sets for a fixed cause, group and
    // measure. With 2 years, 3 BPUs and 4 DAP sets a block is 24 cells, so group 2 starts at
    // sums[48].
    const size_t block = at.stride(4), groups = size_t(at.count(5));
    sums.assign(block * groups, 0.0);
    for (int g = 0; g < int(groups); ++g)
        for (int c = 0; c < at.count(4); ++c) {
            // Only the start of the block is worked out by index; the inner loop then walks
            // neighbouring cells, which is what keeps this loop plain.
            const size_t first = at.place(0, 0, 0, c, g, int(MeasureFirst));
            double *sum = sums.data() + size_t(g) * block;
            for (size_t k = 0; k < block; ++k) {
                double d = 0;
                // A cell that holds no number adds nothing, so d is not used for it.
                if (yld.numberAt(first + k, d) != vb::VArray::NumberKind::Other)
                    sum[k] += d;
            }
        }
    double total = 0;
    for (double d : sums)
        total += d;
    return total;
}

std::vector<LtInput> lifeTableInputs(const vb::Variant &asdr)
{
    std::vector<LtInput> tables;
    if (!asdr.isArray())
        return tables;
    const vb::VArray &a = asdr.array();
    // The DAP set (j, third dimension) runs outside the BPU (k, second dimension), so tables come
    // out by year, DAP set, BPU and sex. For one year with 2 BPUs, DAP set 1, BPU 0, "M" is table
    // (1 * 2 + 0) * 3 + 1 = 7.
    for (int i = 0; i <= a.ubound(1); ++i)
        for (int j = 0; j <= a.ubound(3); ++j)
            for (int k = 0; k <= a.ubound(2); ++k)
                for (const char *sex : {"F", "M", "P"}) {
                    const vb::Variant rows = FnGetAsdrBySex(asdr, i, k, j, QString::fromLatin1(sex));
                    LtInput in;
                    in.hasImr = false;
                    // Each row feeds all three vectors, which keeps x, M and yldPc the same
                    // length.
                    for (int r = 0; r <= rows.array().ubound(1); ++r) {
                        in.x.push_back(vb::CDbl(rows.array()(r, 0)));
                        in.M.push_back(vb::CDbl(rows.array()(r, 1)));
                        in.yldPc.push_back(0.1);
                    }
                    tables.push_back(std::move(in));
                }
    return tables;
}

void createEarlierLayoutStudyDatabase(const QString &path)
{
    std::vector<db::TableDef> tables = studyTableDefs();
    // Only the row id choice is changed, and it has to be changed before createSchema turns the
    // definitions into tables.
    for (db::TableDef &t : tables)
        t.withoutRowId = false;
    db::Database d;
    d.create(path, 4096);
    d.createSchema(tables, studyRelationDefs());
}

void writeBenchSetup(const QString &dir)
{
    const QString shipped = QDir(QStringLiteral(VORN_DATA_DIR)).filePath(QStringLiteral("Vorn.stp"));
    QByteArray stp;
    {
        QFile f(shipped);
        f.open(QIODevice::ReadOnly);
        stp = f.readAll();
    }
    // Both settings are matched as exact text, and replace leaves the bytes alone when it finds no
    // match, so these strings have to follow the wording of the shipped file.
    stp.replace("txtwklocation=.", "txtwklocation=" + dir.toUtf8());
    stp.replace("txtVORNObj=demo.mdb", "txtVORNObj=bench.mdb");
    QFile f(QDir(dir).filePath(QStringLiteral("Vorn.stp")));
    f.open(QIODevice::WriteOnly);
    f.write(stp);
}

// Expects dir to hold its Vorn.stp already. The session and window are given pointers to this
// object's own members, which is why it can't be copied.
HeadlessStudy::HeadlessStudy(const QString &dir)
{
    ui::setPrompter(&prompter);
    ui::setSounds(&sounds);
    settings.sCurDir = dir;
    openfile(settings);
    // Set after openfile, so that nothing read from the setup can take the place of dir as the
    // output folder.
    settings.sStatOutPath = dir;
    errors.setStatOutPath(dir);
    flags.CalChos = kModeSensitivity;
    session.settings = &settings;
    session.studyDb = &db;
    session.study = &ctx;
    session.results = &results;
    session.errors = &errors;
    session.bindFlags(flags);
    // Built once the session's pointers are filled in, since it works through the session; the
    // session then gets a pointer back to it.
    builders = std::make_unique<StudyInputBuilders>(session, inputs, panels, &boxes);
    session.builders = builders.get();
    grid.setRows(5);
    grid.setCols(6);
    BuldDapArray(grid);
    // The sets are in rows 1 to 4, below row 0, and "True" in column 5 chooses one. This comes
    // after BuldDapArray so that filling the grid can't undo the choice.
    for (int r = 1; r <= 4; ++r)
        grid.setTextMatrix(r, 5, QStringLiteral("True"));
    window.session = &session;
}

bool HeadlessStudy::load(QString &why)
{
    StudyReport report;
    const AsgBuilder asg = [](const vb::Variant &def, int code, vb::Variant &out) { return ASGDfn(def, code, out); };
    // Any stop but Loaded counts as a failure, and the report's texts are joined into one line for
    // the caller.
    if (LoadCurrentStudy(db, settings, ctx, asg, report, &errors).stop != StudyLoadStop::Loaded) {
        why = report.texts().join(QLatin1String(" / "));
        return false;
    }
    // Needs the study's context, so it runs only after a successful load.
    InitPndAgeCode(db.dbMain, ctx, settings);
    return true;
}

bool HeadlessStudy::loadYear(int year, QString &why)
{
    // Needs an earlier load(), which gives ctx its sBDSId. One statement sets the chosen year to
    // -1 (True) and the study's other years to 0, so two years are never marked at once; a year
    // the study lacks leaves none marked.
    db.dbMain.execute(QStringLiteral("UPDATE _DctBDS SET Slct = CASE WHEN Year = ? THEN -1 ELSE 0 END WHERE BDSId = ?"),
                      {vb::Variant(year), vb::Variant(ctx.sBDSId)});
    return load(why);
}

RunResult HeadlessStudy::compute()
{
    return ID_COMPUTE_Click(session, grid, window, boxes);
}

RunResult HeadlessStudy::computeYears(int years, const std::function<void(int)> &computed)
{
    RunResult run;
    for (int y = 0; y < years; ++y) {
        QString why;
        // A single year is computed as it is already loaded. With several, even the first is
        // marked and loaded again, because an earlier run may have left another year current.
        if (years > 1 && !loadYear(kFirstYear + y, why)) {
            std::fprintf(stderr, "the study did not load for year %d: %s\n", kFirstYear + y, qPrintable(why));
            // Set by hand because run still holds the result of the year before, which was
            // Computed.
            run.end = RunEnd::NotComputed;
            return run;
        }
        run = compute();
        if (run.end != RunEnd::Computed)
            return run;
        if (computed)
            computed(y + 1);
    }
    return run;
}

KernelInputs HeadlessStudy::kernelInputs()
{
    KernelInputs kin;
    // The builders fill in the arrays they made for the run; the lists and the standard life table
    // are then added from the context and the settings.
    builders->kernelArrays(kin);
    kin.VctrYrLst = arrayOf(ctx.VctrYrLst);
    kin.VctrBPULst = arrayOf(ctx.VctrBPULst);
    kin.MtxDAP = arrayOf(ctx.MtxDAP);
    kin.MtxCobCd = arrayOf(ctx.MtxCobCd);
    kin.ArrAsgYld = arrayOf(ctx.ArrAsgYld);
    kin.ArrAsgYll = arrayOf(ctx.ArrAsgYll);
    kin.MtxLTS = arrayOf(standardLifeTable(settings, settings.iLTSType));
    return kin;
}

// Each column is fetched once and read as what it holds, the cheapest read found (the program's own readers'):
// asking a column's type and then its value fetches it twice.
void readRow(sqlite3_stmt *st, int columns, double &checksum)
{
    for (int i = 0; i < columns; ++i) {
        sqlite3_value *v = sqlite3_column_value(st, i);
        switch (sqlite3_value_type(v)) {
        case SQLITE_INTEGER: checksum += double(sqlite3_value_int64(v)); break;
        case SQLITE_FLOAT: checksum += sqlite3_value_double(v); break;
        case SQLITE_TEXT: {
            const unsigned char *text = sqlite3_value_text(v);
            // The text is asked for before its length, since fetching it may convert the value and
            // the length is that of the converted text. "0-4" adds 3 bytes plus 48 for its first
            // character, 51 in all.
            checksum += double(sqlite3_value_bytes(v) + (text ? text[0] : 0));
            break;
        }
        // NULLs and blobs add nothing.
        default: break;
        }
    }
}

qint64 stepRows(sqlite3_stmt *st, double &checksum)
{
    qint64 rows = 0;
    const int n = sqlite3_column_count(st);
    // Anything other than a row ends the loop, an error as well as the end, so the count is of the
    // rows actually delivered.
    while (sqlite3_step(st) == SQLITE_ROW) {
        ++rows;
        readRow(st, n, checksum);
    }
    // A stepped statement refuses new bindings until it is reset.
    sqlite3_reset(st);
    return rows;
}

qint64 drainRows(sqlite3_stmt *st, double &checksum)
{
    const qint64 rows = stepRows(st, checksum);
    sqlite3_finalize(st);
    return rows;
}

QString scratchPattern(const QString &folder, const char *name)
{
    return QDir(folder.isEmpty() ? QDir::tempPath() : folder).filePath(QLatin1String(name) + QLatin1String("-XXXXXX"));
}

std::unique_ptr<HeadlessStudy> makeBenchStudy(const QString &dir, const StudySize &size)
{
    // The setup and database are written first because the constructor reads the one and load()
    // opens the other; both use the name bench.mdb.
    writeBenchSetup(dir);
    demo::generateStudy(QDir(dir).filePath(QStringLiteral("bench.mdb")), benchShape(size));
    // Held on the heap so that its address, which the session and window point into, stays the
    // same when the pointer is handed on.
    auto study = std::make_unique<HeadlessStudy>(dir);
    QString why;
    if (study->load(why))
        return study;
    std::fprintf(stderr, "the study did not load: %s\n", qPrintable(why));
    return nullptr;
}

} // namespace vorn::bench
