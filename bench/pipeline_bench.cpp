// Pipeline benchmark: the whole DALY computation run headless on a synthetic study database (inputs from the
// database, kernel, storing), with the step times as Time.stp logs them, the rows stored per second against a plain
// prepared-statement insert of the same rows into the same tables, and the peak memory.
//
//   pipeline_bench [--bpus N] [--causes N] [--sequelae N] [--groups N] [--dir FOLDER] [--digest]
// --digest prints a SHA-256 of every stored result row (in key order, each value's storage class and exact bytes),
// so two builds can be shown to store the same results bit for bit.
// Defaults: 1 year x 200 BPUs x 4 DAP sets x 100 causes (2 sequelae each) x 20 age groups x 2 sexes.
#include "StudyGen.h"
#include "compinputs/AgeSexGroups.h"
#include "compinputs/PopDeathArrays.h"
#include "lifetable/DaleComputation.h"
#include "platform/grid/FlexGridModel.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/Sounds.h"
#include "platform/ui/UiServices.h"
#include "platform/value/Runtime.h"
#include "results/ComputeRun.h"
#include "results/DapGrid.h"
#include "results/StudyInputBuilders.h"
#include "results/TimeLog.h"
#include "setup/SetupFile.h"
#include "studydb/StudyLoaders.h"
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <sqlite3.h>
#include <sys/resource.h>

using namespace vorn;
using vb::Variant;
using vb::VArray;

namespace {

double peakRssGiB()
{
    struct rusage u {
    };
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / (1024.0 * 1024.0);
}

// Answers every box with OK (No to questions) and prints it.
class AutoPrompter : public ui::Prompter
{
public:
    int msgBox(const QString &prompt, int style, const QString &) override
    {
        std::printf("  [box] %s\n", qPrintable(QString(prompt).replace(QLatin1String("\r\n"), QLatin1String(" / "))));
        return ui::msgButtons(style) == ui::vbYesNo ? ui::vbNo : ui::vbOK;
    }
    QString inputBox(const QString &, const QString &, const QString &, bool *cancelled) override
    {
        if (cancelled)
            *cancelled = true;
        return {};
    }
    ui::FileDialogResult getOpenFileName(const ui::FileDialogRequest &) override { return {}; }
    ui::FileDialogResult getSaveFileName(const ui::FileDialogRequest &) override { return {}; }
};

struct HeadlessWindow : ComputeRunWindow {
    NullComputeProgress bar;
    ComputeSession *session = nullptr;
    ComputeProgress &progress() override { return bar; }
    void showComputingFace() override {}
    void hideFrame() override {}
    void unloadWindow() override { computeWindowUnload(*session); }
};

// The same rows the writers store, inserted with one prepared statement per table through the SQLite API.
qint64 plainInsert(const QString &path, const ResultArrays &r, const LabelSources &s, double &seconds)
{
    sqlite3 *db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    QElapsedTimer t;
    t.start();
    if (sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK)
        std::fprintf(stderr, "plain insert: BEGIN: %s\n", sqlite3_errmsg(db));
    sqlite3_stmt *yld = nullptr, *yll = nullptr, *daly = nullptr;
    sqlite3_prepare_v2(
        db, "INSERT INTO RsltYLD (BPUID, YEAR, DAPID, COBCd, SqlaCd, ASG, IYLD, PYLD) VALUES (?,?,?,?,?,?,?,?)", -1,
        &yld, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO RsltYLL (BPUID, YEAR, DAPID, COBCd, ASG, IYLL) VALUES (?,?,?,?,?,?)", -1, &yll,
                       nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO RsltDALY (BPUID, YEAR, DAPID, COBCd, ASG, IDALY, PDALY) VALUES (?,?,?,?,?,?,?)",
                       -1, &daly, nullptr);
    auto text = [](sqlite3_stmt *st, int i, const Variant &v) {
        const QByteArray q = v.toString().toUtf8();
        sqlite3_bind_text(st, i, q.constData(), int(q.size()), SQLITE_TRANSIENT);
    };
    auto number = [](sqlite3_stmt *st, int i, const Variant &v) {
        if (v.isNull())
            sqlite3_bind_null(st, i);
        else
            sqlite3_bind_double(st, i, v.toDouble());
    };
    auto run = [&](sqlite3_stmt *st) {
        if (sqlite3_step(st) != SQLITE_DONE)
            std::fprintf(stderr, "plain insert: %s\n", sqlite3_errmsg(db));
        sqlite3_reset(st);
    };
    qint64 rows = 0;
    const VArray &A = r.ArrYld;
    for (int b = 0; b <= A.ubound(2); ++b)
        for (int k = 0; k <= A.ubound(3); ++k)
            for (int c = 0; c <= A.ubound(4); ++c) {
                const Variant &bpu = s.VctrBPULst.at({b});
                const int year = s.VctrYrLst.at({0}).toLong(), dap = s.MtxDAP.at({k, 0}).toLong();
                const Variant &code = s.MtxCobCd.at({c, 0});
                const Variant &list = s.MtxCobCd.at({c, 1});
                const VArray &S = A.at({0, b, k, c, 0, 0}).array();
                for (int q = 0; q <= S.ubound(1); ++q)
                    for (int a = 0; a <= S.ubound(2); ++a, ++rows) {
                        text(yld, 1, bpu);
                        sqlite3_bind_int(yld, 2, year);
                        sqlite3_bind_int(yld, 3, dap);
                        text(yld, 4, code);
                        text(yld, 5, list.array().at({q}));
                        text(yld, 6, S.at({q, a, 1}));
                        number(yld, 7, S.at({q, a, 2}));
                        number(yld, 8, S.at({q, a, 3}));
                        run(yld);
                    }
                for (int a = 0; a <= r.ArrYll.ubound(5); ++a, ++rows) {
                    text(yll, 1, bpu);
                    sqlite3_bind_int(yll, 2, year);
                    sqlite3_bind_int(yll, 3, dap);
                    text(yll, 4, code);
                    text(yll, 5, r.ArrYll.at({0, b, k, c, a, 1}));
                    number(yll, 6, r.ArrYll.at({0, b, k, c, a, 2}));
                    run(yll);
                }
                for (int a = 0; a <= r.ArrDaly.ubound(5); ++a, ++rows) {
                    text(daly, 1, bpu);
                    sqlite3_bind_int(daly, 2, year);
                    sqlite3_bind_int(daly, 3, dap);
                    text(daly, 4, code);
                    text(daly, 5, r.ArrDaly.at({0, b, k, c, a, 1}));
                    number(daly, 6, r.ArrDaly.at({0, b, k, c, a, 2}));
                    number(daly, 7, r.ArrDaly.at({0, b, k, c, a, 3}));
                    run(daly);
                }
            }
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        std::fprintf(stderr, "plain insert: COMMIT: %s\n", sqlite3_errmsg(db));
    seconds = t.nsecsElapsed() / 1e9;
    for (sqlite3_stmt *st : {yld, yll, daly})
        sqlite3_finalize(st);
    sqlite3_close(db);
    return rows;
}

// A digest of a result table's rows in key order: each value's storage class and its exact bytes.
QByteArray tableDigest(const QString &path, const char *table, const char *key, qint64 &rows)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    const QByteArray sql = QByteArray("SELECT * FROM ") + table + " ORDER BY " + key;
    sqlite3_stmt *st = nullptr;
    QCryptographicHash h(QCryptographicHash::Sha256);
    rows = 0;
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "digest: %s\n", sqlite3_errmsg(db));
    } else {
        const int n = sqlite3_column_count(st);
        while (sqlite3_step(st) == SQLITE_ROW) {
            ++rows;
            for (int i = 0; i < n; ++i) {
                const char type = char(sqlite3_column_type(st, i));
                h.addData(QByteArrayView(&type, 1));
                if (type == SQLITE_INTEGER) {
                    const sqlite3_int64 v = sqlite3_column_int64(st, i);
                    h.addData(QByteArrayView(reinterpret_cast<const char *>(&v), sizeof v));
                } else if (type == SQLITE_FLOAT) {
                    const double v = sqlite3_column_double(st, i);
                    h.addData(QByteArrayView(reinterpret_cast<const char *>(&v), sizeof v));
                } else if (type != SQLITE_NULL) {
                    const char *p = static_cast<const char *>(sqlite3_column_blob(st, i));
                    const int bytes = sqlite3_column_bytes(st, i);
                    h.addData(QByteArrayView(reinterpret_cast<const char *>(&bytes), sizeof bytes));
                    h.addData(QByteArrayView(p, bytes));
                }
            }
        }
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return h.result().toHex();
}

void printDigest(const QString &path)
{
    struct {
        const char *table, *key;
    } const tables[] = {{"RsltYLD", "BPUID, YEAR, DAPID, COBCd, SqlaCd, ASG"},
                        {"RsltYLL", "BPUID, YEAR, DAPID, COBCd, ASG"},
                        {"RsltDALY", "BPUID, YEAR, DAPID, COBCd, ASG"}};
    QCryptographicHash all(QCryptographicHash::Sha256);
    for (const auto &t : tables) {
        qint64 rows = 0;
        const QByteArray d = tableDigest(path, t.table, t.key, rows);
        all.addData(d);
        std::printf("digest %-8s (%lld rows)     : %s\n", t.table, static_cast<long long>(rows), d.constData());
    }
    std::printf("digest of all stored rows          : %s\n", all.result().toHex().constData());
}

double secondsOf(const QString &line)
{
    return vb::Val(line.mid(line.lastIndexOf(QLatin1Char('=')) + 1));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    bench::StudySize size;
    QString folder;
    bool digest = false;
    QStringList args = app.arguments();
    if (args.removeAll(QStringLiteral("--digest")) > 0)
        digest = true;
    for (int i = 1; i + 1 < args.size(); i += 2) {
        const QString &a = args[i];
        const int v = args[i + 1].toInt();
        if (a == QLatin1String("--bpus"))
            size.bpus = v;
        else if (a == QLatin1String("--causes"))
            size.causes = v;
        else if (a == QLatin1String("--sequelae"))
            size.sequelae = v;
        else if (a == QLatin1String("--groups"))
            size.groupsPerSex = v;
        else if (a == QLatin1String("--dir"))
            folder = args[i + 1];
    }
    QTemporaryDir temp(folder.isEmpty() ? QDir::tempPath() + QLatin1String("/pipeline_bench-XXXXXX")
                                        : folder + QLatin1String("/pipeline_bench-XXXXXX"));
    const QString dir = temp.path();
    std::printf(
        "pipeline_bench: %d year x %d BPUs x 4 DAP sets x %d causes (%d sequelae each) x %d age groups x 2 sexes\n",
        size.years, size.bpus, size.causes, size.sequelae, size.groupsPerSex);
    std::printf("folder: %s\n", qPrintable(dir));

    // The program folder: the shipped setup file naming the generated study.
    const QString shipped = QDir(QStringLiteral(VORN_DATA_DIR)).filePath(QStringLiteral("Vorn.stp"));
    QByteArray stp;
    {
        QFile f(shipped);
        f.open(QIODevice::ReadOnly);
        stp = f.readAll();
    }
    stp.replace("txtwklocation=.", "txtwklocation=" + dir.toUtf8());
    stp.replace("txtVORNObj=demo.mdb", "txtVORNObj=bench.mdb");
    {
        QFile f(QDir(dir).filePath(QStringLiteral("Vorn.stp")));
        f.open(QIODevice::WriteOnly);
        f.write(stp);
    }

    QElapsedTimer t;
    t.start();
    const demo::GeneratedCounts generated = demo::generateStudy(QDir(dir).filePath(QStringLiteral("bench.mdb")),
                                                                bench::benchShape(size));
    std::printf("study generated: %lld input rows in %.2f s\n", static_cast<long long>(generated.total()),
                t.nsecsElapsed() / 1e9);

    AutoPrompter prompter;
    ui::RecordingSoundPlayer sounds;
    ui::setPrompter(&prompter);
    ui::setSounds(&sounds);

    VornSettings settings;
    settings.sCurDir = dir;
    openfile(settings);
    settings.sStatOutPath = dir;
    StudyDbState db;
    StudyContext ctx;
    ErrList errors;
    errors.setStatOutPath(dir);
    StudyReport report;
    const AsgBuilder asg = [](const Variant &def, int code, Variant &out) { return ASGDfn(def, code, out); };
    if (LoadCurrentStudy(db, settings, ctx, asg, report, &errors).stop != StudyLoadStop::Loaded) {
        std::fprintf(stderr, "the study did not load: %s\n", qPrintable(report.texts().join(QLatin1String(" / "))));
        return 1;
    }
    InitPndAgeCode(db.dbMain, ctx, settings);

    ResultArrays results;
    ComputeFlags flags;
    flags.CalChos = kModeSensitivity;
    CompInputs inputs;
    SpragueCoefficients panels;
    ui::PrompterNotices boxes;
    ComputeSession session;
    session.settings = &settings;
    session.studyDb = &db;
    session.study = &ctx;
    session.results = &results;
    session.errors = &errors;
    session.bindFlags(flags);
    StudyInputBuilders builders(session, inputs, panels, &boxes);
    session.builders = &builders;

    grid::FlexGridModel grid;
    grid.setRows(5);
    grid.setCols(6);
    BuldDapArray(grid);
    for (int r = 1; r <= 4; ++r)
        grid.setTextMatrix(r, 5, QStringLiteral("True"));
    HeadlessWindow window;
    window.session = &session;

    t.restart();
    const RunResult run = ID_COMPUTE_Click(session, grid, window);
    const double whole = t.nsecsElapsed() / 1e9;
    const double runPeak = peakRssGiB();
    if (run.end != RunEnd::Computed || !run.store.committed) {
        std::fprintf(stderr, "the computation did not store its results\n");
        return 1;
    }

    std::printf("\nTime.stp:\n");
    QFile log(QDir(dir).filePath(QString::fromLatin1(kTimeLogName)));
    log.open(QIODevice::ReadOnly);
    const QStringList lines = QString::fromUtf8(log.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    double storing = 0, kernelStep = 0;
    for (const QString &l : lines) {
        std::printf("  %s\n", qPrintable(l));
        if (l.startsWith(QLatin1String("Storing")))
            storing += secondsOf(l);
        if (l.startsWith(QLatin1String("Computing YLD")))
            kernelStep = secondsOf(l);
    }
    const qint64 stored = run.store.rowsWritten();
    std::printf("\nwhole run (ID_COMPUTE_Click)      : %8.2f s\n", whole);
    std::printf("rows stored                        : %lld (RsltYLD %lld, RsltYLL %lld, RsltDALY %lld)\n",
                static_cast<long long>(stored), static_cast<long long>(run.store.yld.rowsWritten),
                static_cast<long long>(run.store.yll.rowsWritten), static_cast<long long>(run.store.daly.rowsWritten));
    std::printf("storing                            : %8.2f s, %10.0f rows/s\n", storing, stored / storing);
    if (digest)
        printDigest(QDir(dir).filePath(QStringLiteral("bench.mdb")));

    // The plain insert of the same rows into the same (empty) tables of a second study database.
    const QString plainPath = QDir(dir).filePath(QStringLiteral("plain.mdb"));
    createStudyDatabase(plainPath);
    double plainSeconds = 0;
    const qint64 plainRows = plainInsert(plainPath, results, labelSources(ctx), plainSeconds);
    std::printf("plain prepared-statement insert    : %8.2f s, %10.0f rows/s (%lld rows)\n", plainSeconds,
                plainRows / plainSeconds, static_cast<long long>(plainRows));
    std::printf("storing rate / plain insert rate   : %8.2f   (target >= 0.5)\n",
                (stored / storing) / (plainRows / plainSeconds));

    // The kernel alone on the same inputs, as the computation-core benchmark times it.
    KernelInputs kin;
    builders.kernelArrays(kin);
    kin.VctrYrLst = arrayOf(ctx.VctrYrLst);
    kin.VctrBPULst = arrayOf(ctx.VctrBPULst);
    kin.MtxDAP = arrayOf(ctx.MtxDAP);
    kin.MtxCobCd = arrayOf(ctx.MtxCobCd);
    kin.ArrAsgYld = arrayOf(ctx.ArrAsgYld);
    kin.ArrAsgYll = arrayOf(ctx.ArrAsgYll);
    kin.MtxLTS = arrayOf(standardLifeTable(settings, settings.iLTSType));
    // DALE over the run's results, against one pass of the life-table arithmetic over the same tables.
    {
        ErrList daleErrors;
        t.restart();
        const Variant dale = computeDale(db.dbMain, ctx, results, &daleErrors, nullptr);
        const double daleSeconds = t.nsecsElapsed() / 1e9;
        const Variant asdr = Build5DArrAsdr(db.dbMain, ctx, nullptr);
        std::vector<LtInput> tables;
        if (asdr.isArray()) {
            const VArray &a = asdr.array();
            for (int i = 0; i <= a.ubound(1); ++i)
                for (int j = 0; j <= a.ubound(3); ++j)
                    for (int k = 0; k <= a.ubound(2); ++k)
                        for (const char *sex : {"F", "M", "P"}) {
                            const Variant rows = FnGetAsdrBySex(asdr, i, k, j, QString::fromLatin1(sex));
                            LtInput in;
                            in.hasImr = false;
                            for (int r = 0; r <= rows.array().ubound(1); ++r) {
                                in.x.push_back(vb::CDbl(rows.array()(r, 0)));
                                in.M.push_back(vb::CDbl(rows.array()(r, 1)));
                                in.yldPc.push_back(0.1);
                            }
                            tables.push_back(std::move(in));
                        }
        }
        LtTable lt;
        double e0 = 0;
        t.restart();
        for (const LtInput &in : tables) {
            computeLifeTable(in, LtStandard, LifeTableSettings{}, lt);
            e0 += lt.E[0];
        }
        const double ltSeconds = t.nsecsElapsed() / 1e9;
        std::printf("DALE (computeDale)                 : %8.4f s, %zu life tables, %d errors, filled %s\n",
                    daleSeconds, tables.size(), daleErrors.count(), dale.isArray() ? "yes" : "no");
        std::printf("life-table arithmetic, same tables : %8.4f s (mean e0 %.2f)\n", ltSeconds,
                    tables.empty() ? 0.0 : e0 / double(tables.size()));
        std::printf("DALE / life-table arithmetic       : %8.2f   (target <= 3)\n",
                    ltSeconds > 0 ? daleSeconds / ltSeconds : 0.0);
    }
    results = ResultArrays();
    ResultArrays again;
    VArray check;
    t.restart();
    BdnKernal(kin, again, check, KernelContext{nullptr, nullptr, nullptr, kModeSensitivity});
    const double kernel = t.nsecsElapsed() / 1e9;
    std::printf("kernel alone (BdnKernal)           : %8.2f s (the run's kernel step: %.2f s)\n", kernel, kernelStep);
    std::printf("whole run / (plain insert + kernel): %8.2f   (target <= 2)\n", whole / (plainSeconds + kernel));
    std::printf("peak memory (RSS) of the run       : %8.2f GiB (target < 4)\n", runPeak);
    std::printf("errors recorded                    : %d\n", errors.count());
    ui::setPrompter(nullptr);
    ui::setSounds(nullptr);
    return 0;
}
