// Pipeline benchmark: the whole DALY computation run headless on a synthetic study database (inputs from the
// database, kernel, storing), with the step times as Time.stp logs them, each beside its floor measured in the same
// run (the inputs beside a raw read of the same rows, the kernel beside its formulas in a plain loop on reused
// memory, storing beside the fastest raw insert of the same rows into the same schema and into bare tables), and
// the peak memory.
//
//   pipeline_bench [--years N] [--bpus N] [--causes N] [--sequelae N] [--groups N] [--dir FOLDER] [--pairs N]
//                  [--digest] [--layouts]
// --years N: a study of N years, computed as a user does, one year at a time (each marked current in turn); each
// year's run and floors are added up, its storing floor writing into tables that hold the years before; each
// year's storing time and own peak memory are printed.
// --pairs N: storing, the two input stages and the kernel are measured again in N pairs of the program's and the
// floor's, taken in alternation (ABBA), so a machine busy with other work slows both alike; the median of the
// pairs' ratios is the figure (the single lines of the run are marked as such).
// Run under callgrind (--instr-atstart=no counts the pieces alone), each measured piece is dumped on its own, named:
// its count of instructions; the storing floor counts the insert alone, its rows made ready before.
// --digest prints a SHA-256 of every stored result row (in key order, each value's storage class and exact bytes),
// so two builds can be shown to store the same results bit for bit.
// --layouts stores the run's results again with the program's writers into an empty study database of the earlier
// layout (every table with row ids, 4 KiB pages) and of today's (result tables without row ids, 16 KiB pages): the
// time and file size of each, and with --digest the digest of each.
// Defaults: 1 year x 200 BPUs x 4 DAP sets x 100 causes (2 sequelae each) x 20 age groups x 2 sexes.
#include "HeadlessStudy.h"
#include "Measure.h"
#include "PlainKernel.h"
#include "RawRead.h"
#include "RawStore.h"
#include "ResultDigest.h"
#include "StudyGen.h"
#include "compinputs/PopDeathArrays.h"
#include "lifetable/DaleComputation.h"
#include "platform/value/ArrayReserve.h"
#include "platform/value/CellIndex.h"
#include "platform/value/ValueView.h"
#include "platform/value/Runtime.h"
#include "results/DapGrid.h"
#include "results/TimeLog.h"
#include "studydb/StudyDatabase.h"
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>

using namespace vorn;
using namespace vorn::bench;
using vb::Variant;
using vb::VArray;

namespace {

double secondsOf(const QString &line)
{
    return vb::Val(line.mid(line.lastIndexOf(QLatin1Char('=')) + 1));
}

// The benchmark's study and folder, and what the years' runs added up.
struct Pipeline {
    Pipeline(HeadlessStudy &s, const QString &folder, int years, int pairCount)
        : study(s), dir(folder), studyPath(QDir(folder).filePath(QStringLiteral("bench.mdb"))),
          rawPath(QDir(folder).filePath(QStringLiteral("raw.mdb"))), yearCount(years), pairs(pairCount)
    {
    }
    HeadlessStudy &study;
    QString dir, studyPath, rawPath;
    int yearCount = 1, pairs = 3;
    QElapsedTimer t;

    RunResult run;
    KernelInputs kin;
    double whole = 0, runPeak = 0, storing = 0, firstStoring = 0, kernelStep = 0, causeStep = 0, epiStep = 0;
    double causeFloor = 0, epiFloor = 0, plainKernel = 0, rawSeconds = 0, rawCpu = 0, sum = 0;
    double lastKernelStep = 0, lastPlainKernel = 0; // the last year's: the kernel is run again on its inputs
    // The same on this thread's processor clock, which a busy machine disturbs less: the run's, and its floors'.
    double wholeCpu = 0, floorsCpu = 0;
    qint64 stored = 0, storedYld = 0, storedYll = 0, storedDaly = 0, causeRows = 0, epiRows = 0, rawRows = 0;
    QString floorSettings;
    QStringList lastLog;
};

// This run's lines of Time.stp: those after its start line.
QStringList runLog(const QString &dir)
{
    QFile log(QDir(dir).filePath(QString::fromLatin1(kTimeLogName)));
    log.open(QIODevice::ReadOnly);
    QStringList lines = QString::fromUtf8(log.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    for (qsizetype i = lines.size() - 1; i >= 0; --i)
        if (lines[i].startsWith(QLatin1String("Start Application")))
            return lines.mid(i);
    return lines;
}

// The input floors of a year's run: one read a year, as the program reads its inputs, of exactly the columns it
// reads.
double inputFloors(Pipeline &p)
{
    double seconds = 0;
    sqlite3 *raw = nullptr;
    sqlite3_open_v2(p.studyPath.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    const StudyContext &ctx = p.study.ctx;
    const FloorKeys keys = floorKeys(ctx, p.yearCount > 1);
    for (int y = 0; y <= ctx.VctrYrLst.array().ubound(1); ++y) {
        const int year = ctx.VctrYrLst.array().at({y}).toLong();
        double cause = 0, epi = 0;
        {
            Counted counted("cause-of-death floor");
            cause = causeFloorRead(raw, keys, year, p.causeRows, p.sum, p.floorsCpu);
        }
        {
            Counted counted("epidemiology floor");
            epi = epiFloorRead(raw, keys, year, p.epiRows, p.sum, p.floorsCpu);
        }
        p.causeFloor += cause;
        p.epiFloor += epi;
        seconds += cause + epi;
    }
    sqlite3_close(raw);
    return seconds;
}

// The kernel's formulas in a plain loop on the run's inputs, the second pass on reused memory.
double kernelFloor(Pipeline &p)
{
    p.kin = p.study.kernelInputs();
    PlainKernel plain(p.kin);
    p.sum += plain.run();
    p.t.restart();
    const double cpuAt = threadCpuSeconds();
    Counted counted("kernel floor");
    p.sum += plain.run();
    const double k = p.t.nsecsElapsed() / 1e9;
    p.floorsCpu += threadCpuSeconds() - cpuAt;
    p.plainKernel += k;
    p.lastPlainKernel = k;
    return k;
}

// Storing against the honest floor: the fastest raw method on the same schema, on a connection set up as the
// program's (foreign keys on), with SQLite's checks off (the program checks its values itself), from rows in flat
// memory, into tables that hold the years before as the study's do.
double storingFloor(Pipeline &p, int yi)
{
    if (yi == 0)
        createStudyDatabase(p.rawPath);
    // The rows are put in flat memory before the count: the floor is the insert alone.
    const FlatResultRows rows(p.study.results, labelSources(p.study.ctx));
    Counted counted("storing floor");
    double seconds = 0, cpu = 0;
    p.rawRows += rawInsert(p.rawPath, rows, seconds, true, &p.floorSettings, &cpu);
    p.rawSeconds += seconds;
    p.rawCpu += cpu;
    p.floorsCpu += cpu;
    return seconds;
}

// One year's run (the year marked current first in a study of several), its steps and its floors.
bool runYear(Pipeline &p, int yi)
{
    QString why;
    if (p.yearCount > 1 && !p.study.loadYear(kFirstYear + yi, why)) {
        std::fprintf(stderr, "the study did not load for year %d: %s\n", kFirstYear + yi, qPrintable(why));
        return false;
    }
    QByteArray peakWhy;
    const bool ownPeak = resetPeakRss(&peakWhy);
    p.t.restart();
    const double cpuAt = threadCpuSeconds();
    {
        Counted counted("whole run");
        p.run = p.study.compute();
    }
    p.wholeCpu += threadCpuSeconds() - cpuAt;
    const double yearWhole = p.t.nsecsElapsed() / 1e9;
    p.whole += yearWhole;
    const double yearPeak = peakRssGiB();
    p.runPeak = std::max(p.runPeak, yearPeak);
    if (p.run.end != RunEnd::Computed || !p.run.store.committed) {
        std::fprintf(stderr, "the computation did not store its results\n");
        return false;
    }
    p.lastLog = runLog(p.dir);
    double yearSteps = 0, yearStoring = 0;
    for (const QString &l : std::as_const(p.lastLog)) {
        if (l.startsWith(QLatin1String("Storing")))
            yearStoring += secondsOf(l);
        if (l.startsWith(QLatin1String("Computing YLD"))) {
            p.lastKernelStep = secondsOf(l);
            p.kernelStep += p.lastKernelStep;
        }
        if (l.startsWith(QLatin1String("Loading Cause of Death")))
            p.causeStep += secondsOf(l);
        if (l.startsWith(QLatin1String("Loading Epidemiological")))
            p.epiStep += secondsOf(l);
        if (!l.startsWith(QLatin1String("Start Application")))
            yearSteps += secondsOf(l);
    }
    p.storing += yearStoring;
    if (yi == 0)
        p.firstStoring = yearStoring;
    p.stored += p.run.store.rowsWritten();
    p.storedYld += p.run.store.yld.rowsWritten;
    p.storedYll += p.run.store.yll.rowsWritten;
    p.storedDaly += p.run.store.daly.rowsWritten;

    // Floors: each stage's work done straight on SQLite or in a plain loop, in this run, on the same data.
    const double yearFloors = inputFloors(p) + kernelFloor(p) + storingFloor(p, yi);
    if (p.yearCount > 1) {
        // Without a mark set back, a later year's peak is the process's lifetime peak, not its own: not printed
        // as one.
        const QByteArray peak = ownPeak ? QByteArray::number(yearPeak, 'f', 2) + " GiB" : "not measured: " + peakWhy;
        std::printf("year %d: whole run %.2f s (steps %.2f s), sum of its floors %.2f s: %.2f; storing %.2f s, "
                    "%.2f x the first year's (target <= 1.2); peak memory (RSS) %s\n",
                    kFirstYear + yi, yearWhole, yearSteps, yearFloors, yearFloors > 0 ? yearWhole / yearFloors : 0.0,
                    yearStoring, p.firstStoring > 0 ? yearStoring / p.firstStoring : 0.0, peak.constData());
    }
    return true;
}

void line(const char *stage, double program, double floor, const char *target)
{
    std::printf("%-22s %10.2f %10.2f %7.2f  %s\n", stage, program, floor, floor > 0 ? program / floor : 0.0, target);
}

void printRun(const Pipeline &p, bool digest)
{
    std::printf("\nTime.stp%s:\n", p.yearCount > 1 ? " (the last year's run)" : "");
    for (const QString &l : p.lastLog)
        std::printf("  %s\n", qPrintable(l));
    std::printf("\nwhole run (ID_COMPUTE_Click)      : %8.2f s%s\n", p.whole,
                p.yearCount > 1 ? qPrintable(QStringLiteral(" (%1 years, one run each)").arg(p.yearCount)) : "");
    std::printf("rows stored                        : %lld (RsltYLD %lld, RsltYLL %lld, RsltDALY %lld)\n",
                static_cast<long long>(p.stored), static_cast<long long>(p.storedYld),
                static_cast<long long>(p.storedYll), static_cast<long long>(p.storedDaly));
    if (digest)
        printDigest(p.studyPath);

    // Each stage of the run is timed once, and its floor once beside it: a machine whose load changes between
    // them sways these ratios. The figures are the alternated pairs below.
    std::printf("\nstage                   program s    floor s   ratio  target\n");
    line("cause-of-death inputs", p.causeStep, p.causeFloor,
         "(single, in the run: raw read of the same rows; the pairs below are the figure)");
    line("epidemiology inputs", p.epiStep, p.epiFloor,
         "(single, in the run: raw read of the same rows; the pairs below are the figure)");
    line("kernel (in the run)", p.kernelStep, p.plainKernel,
         "(single, in the run: plain loop, reused memory; the pairs below are the figure)");
}

// A stage and its floor taken again in alternated pairs (floor first, then the program first, and so on): each
// pair's times, then the median of the pairs' ratios, by clock and by processor time, against target.
void alternatedPairs(const Pipeline &p, const char *name, const std::function<void(double &, double &)> &program,
                     const std::function<void(double &, double &)> &floor, const char *target)
{
    std::vector<double> clock, cpu;
    for (int i = 0; i < p.pairs; ++i) {
        double ps = 0, pc = 0, fs = 0, fc = 0;
        if (i % 2 == 0) {
            floor(fs, fc);
            program(ps, pc);
        } else {
            program(ps, pc);
            floor(fs, fc);
        }
        clock.push_back(fs > 0 ? ps / fs : 0.0);
        cpu.push_back(fc > 0 ? pc / fc : 0.0);
        std::printf("  %s pair %d: program %.2f s (processor %.2f s), floor %.2f s (processor %.2f s)\n", name, i + 1,
                    ps, pc, fs, fc);
    }
    std::printf("%-22s %10s %10s %7.2f  %s (median of %d alternated pairs, clock; processor %.2f)\n",
                (std::string(name) + ", pairs").c_str(), "", "", median(clock), target, p.pairs, median(cpu));
}

// Times work by clock and by this thread's processor time.
void timed(const std::function<void()> &work, double &seconds, double &cpu)
{
    QElapsedTimer t;
    t.start();
    const double cpuAt = threadCpuSeconds();
    work();
    seconds = t.nsecsElapsed() / 1e9;
    cpu = threadCpuSeconds() - cpuAt;
}

// The program's writers again, into an empty study database as the floor's, timed by processor time too.
void storeAgain(Pipeline &p, double &seconds, double &cpu)
{
    createStudyDatabase(p.rawPath);
    {
        db::Database d;
        d.open(p.rawPath);
        p.t.restart();
        const double cpuStart = threadCpuSeconds();
        Counted counted("storing again");
        const StoreOutcome again = storeResults(d, p.study.results, arrayOf(p.study.ctx.MtxDAP),
                                                labelSources(p.study.ctx), nullptr, nullptr);
        seconds = p.t.nsecsElapsed() / 1e9;
        cpu = threadCpuSeconds() - cpuStart;
        if (!again.committed)
            std::fprintf(stderr, "storing again did not commit: %s\n", qPrintable(again.errorBox));
    }
    QFile::remove(p.rawPath);
}

// The floor of the same: the run's results into an empty study database.
void floorIntoEmpty(Pipeline &p, double &seconds, double *cpu, bool checksOff)
{
    createStudyDatabase(p.rawPath);
    const FlatResultRows rows(p.study.results, labelSources(p.study.ctx));
    rawInsert(p.rawPath, rows, seconds, checksOff, nullptr, cpu);
    QFile::remove(p.rawPath);
}

// Storing again in pairs in alternation with its floor (floor first, then the program first, and so on), the
// floors of the same with checks and into bare tables, and the writing settings of both.
void storingFigures(Pipeline &p)
{
    double againSeconds = 0, againCpu = 0;
    storeAgain(p, againSeconds, againCpu);
    std::vector<double> clockRatios, cpuRatios;
    for (int i = 0; i < p.pairs; ++i) {
        double ps = 0, pc = 0, fs = 0, fc = 0;
        if (i % 2 == 0) {
            floorIntoEmpty(p, fs, &fc, true);
            storeAgain(p, ps, pc);
        } else {
            storeAgain(p, ps, pc);
            floorIntoEmpty(p, fs, &fc, true);
        }
        clockRatios.push_back(ps / fs);
        cpuRatios.push_back(pc / fc);
        std::printf(
            "  storing pair %d: program %.2f s (processor %.2f s), floor %.2f s (processor %.2f s): %.2f, %.2f\n",
            i + 1, ps, pc, fs, fc, ps / fs, pc / fc);
    }
    // Storing again writes the last year's results into an empty study database: it is set against the floor of
    // the same. In a study of one year that is the run's floor; in one of several the run's floors wrote into
    // tables holding the years before, so the floor is taken again into an empty database.
    double emptySeconds = p.rawSeconds, emptyCpu = p.rawCpu;
    if (p.yearCount > 1)
        floorIntoEmpty(p, emptySeconds, &emptyCpu, true);
    double checkedSeconds = 0;
    floorIntoEmpty(p, checkedSeconds, nullptr, false);
    const QString barePath = QDir(p.dir).filePath(QStringLiteral("bare.db"));
    createBareResultTables(barePath);
    double bareSeconds = 0;
    const qint64 bareRows = rawInsert(barePath, FlatResultRows(p.study.results, labelSources(p.study.ctx)), bareSeconds,
                                      true);
    QFile::remove(barePath);
    line("storing (in the run)", p.storing, p.rawSeconds,
         "(honest floor: same schema and settings, checks off, flat rows; taken once after the run, so a busy "
         "machine sways it: the pairs below are the figure)");
    line("storing, processor", againCpu, emptyCpu,
         "<= 1.1 (the last year's results again into an empty study database, against the floor of the same; "
         "processor time)");
    line("storing again, clock", againSeconds, emptySeconds, "(the same, clock time)");
    std::printf("%-22s %10s %10s %7.2f  <= 1.1 (median of %d alternated pairs, clock; processor %.2f)\n",
                "storing, pairs", "", "", median(clockRatios), p.pairs, median(cpuRatios));
    // These floors write the last year's results into an empty file: set against the program doing the same.
    line("storing, checks on", againSeconds, checkedSeconds, "(for information: SQLite evaluating every CHECK)");
    line("storing, bare tables", againSeconds, bareSeconds, "(for information: no key, no checks)");
    const QString programSettings = settingsOf(p.study.db.dbMain);
    std::printf("  writing settings, program: %s\n", qPrintable(programSettings));
    std::printf("  writing settings, floor  : %s (%s)\n", qPrintable(p.floorSettings),
                p.floorSettings == programSettings ? "the same" : "DIFFERENT");
    std::printf("  both: INSERT OR ROLLBACK of 500 rows a statement, one transaction; the floor leaves every CHECK "
                "out, the program those of the rows it found certain to pass\n");
    std::printf("rows/s: program %.0f, raw %.0f, bare %.0f (%lld rows); program rate / raw rate %.2f\n",
                p.stored / p.storing, p.rawRows / p.rawSeconds, bareRows / bareSeconds,
                static_cast<long long>(p.rawRows), (p.stored / p.storing) / (p.rawRows / p.rawSeconds));
}

// The input stages again in alternated pairs with their floors, on the current year.
void inputPairs(Pipeline &p)
{
    const FloorKeys keys = floorKeys(p.study.ctx, p.yearCount > 1);
    const int year = p.study.ctx.VctrYrLst.array().at({0}).toLong();
    StudyInputBuilders &builders = *p.study.builders;
    const auto floorOf = [&](auto read) {
        return [&p, &keys, year, read](double &seconds, double &cpu) {
            sqlite3 *raw = nullptr;
            sqlite3_open_v2(p.studyPath.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                            nullptr);
            qint64 rows = 0;
            cpu = 0;
            seconds = read(raw, keys, year, rows, p.sum, cpu);
            sqlite3_close(raw);
        };
    };
    alternatedPairs(
        p, "cause of death",
        [&](double &s, double &c) {
            timed(
                [&] {
                    builders.FnChkCSMTotals();
                    builders.DBCProc(nullptr);
                },
                s, c);
        },
        floorOf(causeFloorRead), "<= 1.3");
    alternatedPairs(
        p, "epidemiology", [&](double &s, double &c) { timed([&] { builders.FnArrADW(nullptr); }, s, c); },
        floorOf(epiFloorRead), "<= 1.3");
}

void printWholeRun(const Pipeline &p)
{
    const double floors = p.causeFloor + p.epiFloor + p.plainKernel + p.rawSeconds;
    line("whole run", p.whole, floors, "<= 1.1 (sum of the floors)");
    line("whole run, processor", p.wholeCpu, p.floorsCpu,
         "<= 1.1 (the same on this thread's processor time; the reserve's thread works beside it)");
    std::printf("rows read: cause of death %lld, epidemiology %lld (checksum %.6g)\n",
                static_cast<long long>(p.causeRows), static_cast<long long>(p.epiRows), p.sum);
    std::printf("study file after the run           : %.1f MB\n", double(QFileInfo(p.studyPath).size()) / 1e6);
}

// DALE over the run's results, against its floor: DALE's sum over the YLD cells in a plain loop and one pass of
// the life-table arithmetic over the same tables (the life tables DALE builds, from the same rows).
void daleFigures(Pipeline &p)
{
    ErrList daleErrors;
    p.t.restart();
    const Variant dale = computeDale(p.study.db.dbMain, p.study.ctx, p.study.results, &daleErrors, nullptr);
    const double daleSeconds = p.t.nsecsElapsed() / 1e9;
    const Variant asdr = Build5DArrAsdr(p.study.db.dbMain, p.study.ctx, nullptr);
    const std::vector<LtInput> tables = lifeTableInputs(asdr);
    LtTable lt;
    double e0 = 0;
    p.t.restart();
    for (const LtInput &in : tables) {
        computeLifeTable(in, LtStandard, LifeTableSettings{}, lt);
        e0 += lt.E[0];
    }
    const double ltSeconds = p.t.nsecsElapsed() / 1e9;
    std::vector<double> sums;
    p.t.restart();
    p.sum += yldSumsOverCauses(p.study.results.ArrYld, sums);
    const double sumSeconds = p.t.nsecsElapsed() / 1e9;
    const double floor = ltSeconds + sumSeconds;
    std::printf("DALE (computeDale)                 : %8.4f s, %zu life tables, %d errors, filled %s\n", daleSeconds,
                tables.size(), daleErrors.count(), dale.isArray() ? "yes" : "no");
    std::printf("life-table arithmetic, same tables : %8.4f s (mean e0 %.2f)\n", ltSeconds,
                tables.empty() ? 0.0 : e0 / double(tables.size()));
    std::printf("YLD summed over the causes, plain  : %8.4f s (%zu sums)\n", sumSeconds, sums.size());
    std::printf("DALE / its floor (the two above)   : %8.2f   (target <= 3)\n", floor > 0 ? daleSeconds / floor : 0.0);
}

// The kernel alone on memory made ready beforehand (freed arrays go back to the system, so without the reserve it
// would meet fresh pages again), and on fresh memory.
void kernelAgain(Pipeline &p)
{
    p.study.results = ResultArrays();
    const KernelInputs &kin = p.kin;
    const auto shapes = resultShapes(kin.VctrYrLst.ubound(1) + 1, kin.VctrBPULst.ubound(1) + 1,
                                     kin.MtxDAP.ubound(1) + 1, kin.MtxCobCd.ubound(1) + 1, kin.ArrAsgYld.ubound(1) + 1,
                                     kin.ArrAsgYll.ubound(1) + 1);
    const auto tables = resultSequelaTables(kin.VctrYrLst.ubound(1) + 1, kin.VctrBPULst.ubound(1) + 1,
                                            kin.MtxDAP.ubound(1) + 1, kin.MtxCobCd, kin.ArrAsgYld.ubound(1) + 1);
    {
        ResultArrays again;
        VArray check;
        vb::ArrayReserve reserve(shapes, resultLayouts(), tables);
        reserve.waitReady();
        p.t.restart();
        BdnKernal(kin, again, check, KernelContext{nullptr, nullptr, nullptr, kModeSensitivity});
        const double kernelReady = p.t.nsecsElapsed() / 1e9;
        std::printf("kernel again, on ready memory      : %8.2f s (%d of 3 arrays in reserved blocks, %zu sequela "
                    "tables in its room)\n",
                    kernelReady, reserve.taken(), reserve.piecesTaken());
    }
    ResultArrays again;
    VArray check;
    p.t.restart();
    BdnKernal(kin, again, check, KernelContext{nullptr, nullptr, nullptr, kModeSensitivity});
    const double kernelFresh = p.t.nsecsElapsed() / 1e9;
    std::printf("kernel again, on fresh memory      : %8.2f s (in the %s %.2f s; plain loop %.2f s)\n", kernelFresh,
                p.yearCount > 1 ? "last year's run" : "run", p.lastKernelStep, p.lastPlainKernel);

    // The kernel on memory made ready by its reserve, as the run has it (the reserve works while the inputs
    // load), against its plain loop on reused memory.
    PlainKernel plain(kin);
    double sum = plain.run();
    alternatedPairs(
        p, "kernel",
        [&](double &s, double &c) {
            ResultArrays results;
            VArray errors;
            vb::ArrayReserve reserve(shapes, resultLayouts(), tables);
            reserve.waitReady();
            timed(
                [&] {
                    BdnKernal(kin, results, errors, KernelContext{nullptr, nullptr, nullptr, kModeSensitivity});
                },
                s, c);
        },
        [&](double &s, double &c) { timed([&] { sum += plain.run(); }, s, c); }, "<= 1.5");
    p.sum += sum;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    StudySize size;
    QString folder;
    QStringList args = app.arguments();
    const bool digest = args.removeAll(QStringLiteral("--digest")) > 0;
    const bool layouts = args.removeAll(QStringLiteral("--layouts")) > 0;
    int pairs = 3;
    readStudyOptions(args, size, folder, [&](const QString &option, int value) {
        if (option == QLatin1String("--pairs"))
            pairs = std::max(1, value);
    });
    QTemporaryDir temp(folder.isEmpty() ? QDir::tempPath() + QLatin1String("/pipeline_bench-XXXXXX")
                                        : folder + QLatin1String("/pipeline_bench-XXXXXX"));
    const QString dir = temp.path();
    std::printf(
        "pipeline_bench: %d year(s) x %d BPUs x 4 DAP sets x %d causes (%d sequelae each) x %d age groups x 2 sexes\n",
        size.years, size.bpus, size.causes, size.sequelae, size.groupsPerSex);
    std::printf("folder: %s\n", qPrintable(dir));

    // The program folder: the shipped setup file naming the generated study.
    writeBenchSetup(dir);
    QElapsedTimer t;
    t.start();
    const demo::GeneratedCounts generated = demo::generateStudy(QDir(dir).filePath(QStringLiteral("bench.mdb")),
                                                                benchShape(size));
    std::printf("study generated: %lld input rows in %.2f s\n", static_cast<long long>(generated.total()),
                t.nsecsElapsed() / 1e9);

    HeadlessStudy study(dir);
    QString why;
    if (!study.load(why)) {
        std::fprintf(stderr, "the study did not load: %s\n", qPrintable(why));
        return 1;
    }
    // A study computes the year marked current: a study of several years is computed one year at a time, each year
    // marked current in turn, and each run's steps and floors are added up.
    Pipeline p(study, dir, size.years, pairs);
    for (int yi = 0; yi < p.yearCount; ++yi)
        if (!runYear(p, yi))
            return 1;
    QFile::remove(p.rawPath);
    printRun(p, digest);
    storingFigures(p);
    inputPairs(p);
    printWholeRun(p);
    if (layouts)
        compareLayouts(dir, study.results, study.ctx, digest);
    daleFigures(p);
    kernelAgain(p);
    std::printf("peak memory (RSS) of the run       : %8.2f GiB (no higher than 1.5%s)\n", p.runPeak,
                p.yearCount > 1 ? "; the highest year's own" : "");
    std::printf("errors recorded                    : %d\n", study.errors.count());
    ui::setPrompter(nullptr);
    ui::setSounds(nullptr);
    return 0;
}
