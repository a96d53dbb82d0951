// Load benchmark: the generated study computed and stored, then Load Stored Results timed with the computed results
// still in memory (as the menu finds them), beside a raw read of the same rows in the same run, the peak memory
// before and after the load, and the loaded arrays compared bit for bit with the computed ones, every cell of every
// array and sequela table, in type and bits; then the same comparison on a smaller study whose YLD groups are finer
// than its YLL groups (the DALY on the YLL's).
//
//   load_bench [--years N] [--load-year K] [--bpus N] [--causes N] [--sequelae N] [--groups N] [--dir FOLDER]
//              [--pairs N]
// --pairs N (default 1): the load side by side and the load of one table after another, N alternated pairs.
// --years N: every year is computed in turn and the last, left current, is loaded; the floors read its rows alone.
// --load-year K (1-based, default the last): year K is made current and loaded instead, compared with its own run.
#include "HeadlessStudy.h"
#include "Measure.h"
#include "StudyGen.h"
#include "kernel/BurdenKernel.h"
#include "platform/value/Background.h"
#include "platform/value/Runtime.h"
#include "platform/ui/Sounds.h"
#include "platform/ui/UiServices.h"
#include "results/ComputeRun.h"
#include "results/DapGrid.h"
#include "results/StoredResultsLoader.h"
#include "results/StudyInputBuilders.h"
#include "setup/SetupFile.h"
#include "studydb/StudyDatabase.h"
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <bit>
#include <optional>
#include <string>
#include <cmath>
#include <cstdio>
#include <sqlite3.h>
#include <sys/resource.h>
#include <vector>

using namespace vorn;
using vb::Variant;
using vb::VArray;

namespace {

using vorn::bench::Counted;

// The process's processor time, every thread's (the load reads on several): steadier than the clock when other
// work shares the machine.
double cpuSeconds()
{
    struct rusage u {
    };
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

using vorn::bench::peakRssGiB;
using vorn::bench::resetPeakRss;
using vorn::bench::statusGiB;

// One Load Stored Results as the menu starts it; side by side unless the database is in a transaction already
// (then the three tables are read one after another on it).
struct TimedLoad {
    double seconds = 0, cpu = 0, peak = 0, after = 0;
    bool ownPeak = false; // the peak is this load's own (the high-water mark was set back before it)
    int named = 0;
    bool loaded = false;
};

TimedLoad timedLoad(bench::HeadlessStudy &study, bool sideBySide)
{
    TimedLoad r;
    ErrList errors;
    r.ownPeak = resetPeakRss();
    QElapsedTimer t;
    t.start();
    const double cpu = cpuSeconds();
    if (!sideBySide)
        study.db.dbMain.begin();
    const LoadOutcome out = LoadStroedResults(
        study.db.dbMain, labelSources(study.ctx), study.ctx.sBDSId, study.results, nullptr,
        [](const QString &) { return true; }, nullptr, &errors);
    if (!sideBySide)
        study.db.dbMain.commit();
    r.seconds = t.nsecsElapsed() / 1e9;
    r.cpu = cpuSeconds() - cpu;
    r.peak = statusGiB("VmHWM");
    r.after = statusGiB("VmRSS");
    r.named = errors.count();
    r.loaded = out.end == LoadEnd::Loaded;
    if (!r.loaded)
        std::fprintf(stderr, "the load did not end loaded: %s %s\n", qPrintable(out.lines.join(u' ')),
                     qPrintable(out.errorDescription));
    return r;
}

// The rows a floor reads: every row of a study of one year; in a study of several, the current year's.
struct FloorRows {
    bool severalYears = false;
    int year = 0;
    std::vector<QByteArray> bpus;
};

// How a floor finds the current year's rows in a study of several years: a scan of the table that skips the other
// years, or each BPU's rows through the table's key.
enum class Way { Scan, ByKey };

// The rows of a table, each column read as what it holds.
qint64 readTable(sqlite3 *db, const char *columns, const char *table, const FloorRows &which, Way way, double &checksum)
{
    QByteArray sql = QByteArray("SELECT ") + columns + " FROM " + table;
    if (which.severalYears)
        sql += way == Way::Scan ? " WHERE YEAR = ?" : " WHERE BPUID = ? AND YEAR = ?";
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "raw read: %s\n", sqlite3_errmsg(db));
        return 0;
    }
    qint64 rows = 0;
    auto drain = [&] { rows += bench::stepRows(st, checksum); };
    if (!which.severalYears) {
        drain();
    } else if (way == Way::Scan) {
        sqlite3_bind_int(st, 1, which.year);
        drain();
    } else {
        for (const QByteArray &bpu : which.bpus) {
            sqlite3_bind_text(st, 1, bpu.constData(), int(bpu.size()), SQLITE_STATIC);
            sqlite3_bind_int(st, 2, which.year);
            drain();
        }
    }
    sqlite3_finalize(st);
    return rows;
}

struct TableRead {
    const char *columns, *table;
};
// Exactly the columns the loader reads.
constexpr TableRead kLoaderReads[] = {{"DAPID, COBCd, SqlaCd, ASG, IYLD, PYLD", "RsltYLD"},
                                      {"DAPID, COBCd, ASG, IYLL", "RsltYLL"},
                                      {"DAPID, COBCd, ASG, IDALY, PDALY", "RsltDALY"}};

// The ways a floor is taken: one for a study of one year; both for several, the faster counting.
std::vector<Way> waysOf(const FloorRows &which)
{
    return which.severalYears ? std::vector<Way>{Way::Scan, Way::ByKey} : std::vector<Way>{Way::Scan};
}

// A raw read of the columns the loader reads: one connection without the library's locks, one read transaction,
// each table read once.
double rawRead(const QString &path, const FloorRows &which, qint64 &rows, double &checksum, double &cpu)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    double best = 0;
    for (const Way way : waysOf(which)) {
        QElapsedTimer t;
        t.start();
        const double cpuAt = cpuSeconds();
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        qint64 n = 0;
        for (const TableRead &r : kLoaderReads)
            n += readTable(db, r.columns, r.table, which, way, checksum);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        const double s = t.nsecsElapsed() / 1e9;
        if (best == 0 || s < best) {
            best = s;
            cpu = cpuSeconds() - cpuAt;
        }
        rows = n;
    }
    sqlite3_close(db);
    return best;
}

// The floor of the load, the best read found of exactly the columns it reads: the three tables side by side, each
// read once on a connection of its own, on a thread of its own, the three read transactions begun together (one
// state of the file). In a study of several years, the faster of a scan and a read through the key.
// Counted: each way is counted under callgrind on its own ("floor, scan", "floor, by key").
double sideBySideRead(const QString &path, const FloorRows &which, qint64 &rows, double &checksum, double (&each)[3],
                      double &cpu, bool counted = false)
{
    double best = 0;
    for (const Way way : waysOf(which)) {
        std::optional<Counted> counting;
        if (counted)
            counting.emplace(way == Way::Scan ? "floor, scan" : "floor, by key");
        sqlite3 *db[3] = {};
        for (sqlite3 *&d : db) {
            sqlite3_open_v2(path.toUtf8().constData(), &d, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
            sqlite3_exec(d, "BEGIN; SELECT 1 FROM sqlite_schema LIMIT 1", nullptr, nullptr, nullptr);
        }
        QElapsedTimer t;
        t.start();
        const double cpuAt = cpuSeconds();
        qint64 counts[3] = {};
        double sums[3] = {}, own[3] = {};
        {
            vb::BackgroundJobs threads;
            for (int i = 0; i < 3; ++i)
                threads.start([&, i](const std::atomic<bool> &) {
                    QElapsedTimer clock;
                    clock.start();
                    counts[i] = readTable(db[i], kLoaderReads[i].columns, kLoaderReads[i].table, which, way, sums[i]);
                    own[i] = clock.nsecsElapsed() / 1e9;
                });
            for (int i = 0; i < 3; ++i)
                threads.wait(i);
        }
        const double s = t.nsecsElapsed() / 1e9;
        const double used = cpuSeconds() - cpuAt;
        qint64 n = 0;
        for (int i = 0; i < 3; ++i) {
            n += counts[i];
            checksum += sums[i];
            sqlite3_exec(db[i], "COMMIT", nullptr, nullptr, nullptr);
            sqlite3_close(db[i]);
        }
        if (best == 0 || s < best) {
            best = s;
            cpu = used;
            std::copy(std::begin(own), std::end(own), std::begin(each));
        }
        if (rows != 0 && rows != n)
            std::fprintf(stderr, "raw read: %lld rows by one way, %lld by the other\n", static_cast<long long>(rows),
                         static_cast<long long>(n));
        rows = n;
    }
    return best;
}

// The same rows read as the loader asks for them: per BPU and year, in key order (through the key's index on a
// table with row ids), for information beside the scan.
double keyOrderRead(const QString &path, const VArray &bpus, const VArray &years, double &checksum)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    QElapsedTimer t;
    t.start();
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    const char *sql[] = {
        "SELECT DAPID, COBCd, SqlaCd, ASG, IYLD, PYLD FROM RsltYLD WHERE BPUID = ? AND YEAR = ? ORDER BY DAPID, "
        "COBCd, SqlaCd, ASG",
        "SELECT DAPID, COBCd, ASG, IYLL FROM RsltYLL WHERE BPUID = ? AND YEAR = ? ORDER BY DAPID, COBCd, ASG",
        "SELECT DAPID, COBCd, ASG, IDALY, PDALY FROM RsltDALY WHERE BPUID = ? AND YEAR = ? ORDER BY DAPID, COBCd, "
        "ASG"};
    for (const char *q : sql) {
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db, q, -1, &st, nullptr);
        for (int y = 0; y <= years.ubound(1); ++y)
            for (int b = 0; b <= bpus.ubound(1); ++b) {
                const QByteArray id = bpus.at({b}).toString().toUtf8();
                sqlite3_bind_text(st, 1, id.constData(), -1, SQLITE_STATIC);
                sqlite3_bind_int(st, 2, int(years.at({y}).toLong()));
                bench::stepRows(st, checksum);
            }
        sqlite3_finalize(st);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    const double s = t.nsecsElapsed() / 1e9;
    sqlite3_close(db);
    return s;
}

// A loaded cell against the computed one, type and bits: the same label text; a number of the same type (a YLD a
// Single, a YLL a Double) with the same value to the last bit; Null for Null; Empty for Empty, except that a
// computed Empty value is stored, and so loaded, as 0 (of the kind's type).
bool sameCell(const Variant &computed, const Variant &loaded, bool label)
{
    if (label)
        return computed.isEmpty() || (loaded.isString() && loaded.toString() == computed.toString());
    if (computed.isNull() || loaded.isNull())
        return computed.isNull() && loaded.isNull();
    if (computed.isEmpty())
        return loaded.isEmpty() || (loaded.isNumberType() && std::bit_cast<quint64>(loaded.toDouble()) == 0);
    if (!computed.isNumberType() || !loaded.isNumberType())
        return computed.isEmpty() && loaded.isEmpty();
    return loaded.type() == computed.type()
           && std::bit_cast<quint64>(loaded.toDouble()) == std::bit_cast<quint64>(computed.toDouble());
}

struct Comparison {
    qint64 cells = 0, differing = 0, typeDiffers = 0;
    qint64 emptyTables = 0; // sequela tables the run made and the load left empty
    void cell(const Variant &c, const Variant &l, bool label, const char *where)
    {
        ++cells;
        if (sameCell(c, l, label))
            return;
        if (!label && c.isNumberType() && l.isNumberType() && c.type() != l.type())
            ++typeDiffers;
        if (++differing <= 5)
            std::printf("  differs in %s: computed %s, loaded %s\n", where, qPrintable(c.debugText()),
                        qPrintable(l.debugText()));
    }
};

// Every cell of the two arrays, the sequela tables' too, read by value; a sequela table the load left empty is
// counted apart.
void compareArrays(const VArray &computed, const VArray &loaded, const char *name, Comparison &cmp)
{
    if (!loaded.isAllocated() || loaded.rank() != 6 || computed.rank() != 6) {
        std::printf("  %s: not loaded as a six-dimensional array\n", name);
        ++cmp.differing;
        return;
    }
    int n[6];
    for (int d = 0; d < 6; ++d) {
        n[d] = computed.ubound(d + 1) + 1;
        if (loaded.ubound(d + 1) + 1 != n[d]) {
            std::printf("  %s: dimension %d differs\n", name, d + 1);
            ++cmp.differing;
            return;
        }
    }
    const int groups = n[4];
    const std::string sequelaWhere = std::string(name) + " sequela table";
    for (int y = 0; y < n[0]; ++y)
        for (int b = 0; b < n[1]; ++b)
            for (int k = 0; k < n[2]; ++k)
                for (int c = 0; c < n[3]; ++c) {
                    for (int a = 0; a < groups; ++a)
                        for (int m = 1; m < n[5]; ++m)
                            cmp.cell(computed.value(y, b, k, c, a, m), loaded.value(y, b, k, c, a, m), m == 1, name);
                    const Variant sc = computed.value(y, b, k, c, 0, 0);
                    const Variant sl = loaded.value(y, b, k, c, 0, 0);
                    if (!sc.isArray()) {
                        cmp.cell(sc, sl, false, sequelaWhere.c_str());
                        continue;
                    }
                    const VArray &S = sc.array();
                    if (!sl.isArray()) {
                        ++cmp.emptyTables;
                        cmp.cell(sc, sl, false, sequelaWhere.c_str());
                        continue;
                    }
                    const VArray &T = sl.array();
                    if (T.rank() != 3 || T.ubound(1) != S.ubound(1) || T.ubound(2) < S.ubound(2)) {
                        cmp.cell(sc, sl, false, sequelaWhere.c_str());
                        continue;
                    }
                    for (int s = 0; s <= S.ubound(1); ++s)
                        for (int a = 0; a <= S.ubound(2); ++a)
                            for (int f = 0; f <= 3; ++f) // the code and the label are texts
                                cmp.cell(S.value(s, a, f), T.value(s, a, f), f <= 1, sequelaWhere.c_str());
                }
}

// The study's results computed again from a run's kernel inputs, compared cell for cell with the loaded ones in
// memory; the cells that differ.
qint64 compareWithRun(bench::HeadlessStudy &study, const KernelInputs &kin, const char *layout)
{
    ResultArrays again;
    VArray check;
    BdnKernal(kin, again, check, KernelContext{nullptr, nullptr, nullptr, kModeSensitivity});
    Comparison cmp;
    compareArrays(again.ArrYld, study.results.ArrYld, "ArrYld", cmp);
    compareArrays(again.ArrYll, study.results.ArrYll, "ArrYll", cmp);
    compareArrays(again.ArrDaly, study.results.ArrDaly, "ArrDaly", cmp);
    std::printf("loaded against computed%s, type and bits: %lld cells compared, %lld differ (%lld in type alone)\n",
                layout, static_cast<long long>(cmp.cells), static_cast<long long>(cmp.differing),
                static_cast<long long>(cmp.typeDiffers));
    std::printf("sequela tables the load left empty : %lld\n", static_cast<long long>(cmp.emptyTables));
    return cmp.differing;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    bench::StudySize size;
    QString folder;
    int pairs = 1, loadYear = 0;
    bench::readStudyOptions(app.arguments(), size, folder, [&](const QString &option, int value) {
        if (option == QLatin1String("--pairs"))
            pairs = std::max(0, value);
        else if (option == QLatin1String("--years"))
            size.years = std::max(1, value);
        else if (option == QLatin1String("--load-year"))
            loadYear = value;
    });
    loadYear = loadYear < 1 || loadYear > size.years ? size.years : loadYear;
    QTemporaryDir temp(bench::scratchPattern(folder, "load_bench"));
    const QString dir = temp.path();
    std::printf("load_bench: %d year x %d BPUs x 4 DAP sets x %d causes (%d sequelae each) x %d age groups x 2 sexes\n",
                size.years, size.bpus, size.causes, size.sequelae, size.groupsPerSex);
    const std::unique_ptr<bench::HeadlessStudy> made = bench::makeBenchStudy(dir, size);
    if (!made)
        return 1;
    bench::HeadlessStudy &study = *made;
    QElapsedTimer t;
    t.start();
    // A study computes its current year: each year is computed in turn, as a user does, the last left current; the
    // kernel inputs of the year to load are kept, to compute it again for the comparison.
    KernelInputs loadedYearInputs;
    const RunResult run = study.computeYears(size.years, [&](int year) {
        if (year == loadYear)
            loadedYearInputs = study.kernelInputs();
    });
    const double runSeconds = t.nsecsElapsed() / 1e9;
    if (run.end != RunEnd::Computed || !run.store.committed) {
        std::fprintf(stderr, "the computation did not store its results\n");
        return 1;
    }
    // The process's peak so far: the run's, or the study's generation where that took more.
    const double runPeak = peakRssGiB();
    std::printf("run (computed and stored)          : %8.2f s, %lld rows%s, peak RSS %.2f GiB\n", runSeconds,
                static_cast<long long>(run.store.rowsWritten()), size.years > 1 ? " (the last year's run)" : "",
                runPeak);
    // An earlier year made current, as when the user picks it; the arrays in memory stay the last year's.
    if (loadYear != size.years)
        study.ctx.setCurrentYear(int16_t(bench::kFirstYear + loadYear - 1));
    if (size.years > 1)
        std::printf("year loaded                        : %8d (%d of %d)\n", study.ctx.iBDSYear, loadYear, size.years);

    // The load, as the menu starts it after "overwrite": the computed results are still in memory.
    const QString path = QDir(dir).filePath(QStringLiteral("bench.mdb"));
    ErrList loadErrors;
    QByteArray peakWhy;
    const bool ownLoadPeak = resetPeakRss(&peakWhy);
    double cpu = cpuSeconds();
    t.restart();
    LoadOutcome out;
    {
        Counted counted("load");
        out = LoadStroedResults(
            study.db.dbMain, labelSources(study.ctx), study.ctx.sBDSId, study.results, nullptr,
            [](const QString &) { return true; }, nullptr, &loadErrors);
    }
    const double loadSeconds = t.nsecsElapsed() / 1e9;
    const double loadCpu = cpuSeconds() - cpu;
    const double loadPeak = peakRssGiB();
    if (out.end != LoadEnd::Loaded) {
        std::fprintf(stderr, "the load did not end loaded: %s %s\n", qPrintable(out.lines.join(u' ')),
                     qPrintable(out.errorDescription));
        return 1;
    }
    FloorRows which;
    which.severalYears = size.years > 1;
    which.year = int(arrayOf(study.ctx.VctrYrLst).at({0}).toLong());
    for (int b = 0; b <= arrayOf(study.ctx.VctrBPULst).ubound(1); ++b)
        which.bpus.push_back(vb::CStr(arrayOf(study.ctx.VctrBPULst).at({b})).toUtf8());
    qint64 rawRows = 0;
    double checksum = 0, rawCpu = 0;
    const double rawSeconds = rawRead(path, which, rawRows, checksum, rawCpu);
    std::printf("Load Stored Results                : %8.2f s (%d values named)\n", loadSeconds, loadErrors.count());
    std::printf("raw read of the same rows          : %8.2f s (%lld rows, checksum %.6g)\n", rawSeconds,
                static_cast<long long>(rawRows), checksum);
    std::printf("load / raw read                    : %8.2f   (for information)\n",
                rawSeconds > 0 ? loadSeconds / rawSeconds : 0.0);
    qint64 sideRows = 0;
    double eachSide[3] = {};
    double sideCpu = 0;
    const double sideSeconds = sideBySideRead(path, which, sideRows, checksum, eachSide, sideCpu, true);
    std::printf("three tables side by side (floor)  : %8.2f s (%lld rows on three connections, one state; RsltYLD "
                "%.2f s, RsltYLL %.2f s, RsltDALY %.2f s)\n",
                sideSeconds, static_cast<long long>(sideRows), eachSide[0], eachSide[1], eachSide[2]);
    std::printf("load / side-by-side floor          : %8.2f   (target <= 1.2)\n",
                sideSeconds > 0 ? loadSeconds / sideSeconds : 0.0);
    const double keyOrder = keyOrderRead(path, arrayOf(study.ctx.VctrBPULst), arrayOf(study.ctx.VctrYrLst), checksum);
    std::printf("raw read in the loader's key order : %8.2f s (load / this %.2f)\n", keyOrder,
                keyOrder > 0 ? loadSeconds / keyOrder : 0.0);
    // Every thread's time, the load's reader threads and the floor's three.
    std::printf("processor time: load %.2f s, floor %.2f s, load / floor %.2f (target <= 1.2); raw read %.2f s\n",
                loadCpu, sideCpu, sideCpu > 0 ? loadCpu / sideCpu : 0.0, rawCpu);
    if (ownLoadPeak)
        std::printf("peak RSS: run %.2f GiB, the load's own %.2f GiB (target: no more than the run's)\n", runPeak,
                    loadPeak);
    else
        std::printf("peak RSS: run %.2f GiB; the load's own not measured: %s\n", runPeak, peakWhy.constData());

    // The load side by side against the same load reading the tables one after another, in alternated pairs, each
    // with the peak memory of its own load (the loaded arrays of the load before in memory, as after a first load);
    // beside each pair the floor again, before or after the load side by side in turn, for their processor times.
    for (int p = 0; p < pairs; ++p) {
        TimedLoad side, one;
        double floorCpu = 0;
        const auto floorRead = [&] {
            qint64 rows = 0;
            double sum = 0, each[3] = {};
            sideBySideRead(path, which, rows, sum, each, floorCpu);
        };
        if (p % 2 != 0)
            floorRead();
        for (const bool first : {p % 2 == 0, p % 2 != 0})
            (first ? side : one) = timedLoad(study, first);
        if (p % 2 == 0)
            floorRead();
        if (!side.loaded || !one.loaded)
            return 1;
        // A peak the high-water mark was not set back for is the process's lifetime peak: printed as 0.
        std::printf("pair %d: side by side %6.2f s (peak %.2f GiB, after %.2f), one table after another %6.2f s (peak "
                    "%.2f GiB, after %.2f): ratio %.2f; side by side / floor %.2f; processor time side by side %.2f s, "
                    "floor %.2f s, ratio %.2f%s\n",
                    p + 1, side.seconds, side.ownPeak ? side.peak : 0.0, side.after, one.seconds,
                    one.ownPeak ? one.peak : 0.0, one.after, one.seconds > 0 ? side.seconds / one.seconds : 0.0,
                    sideSeconds > 0 ? side.seconds / sideSeconds : 0.0, side.cpu, floorCpu,
                    floorCpu > 0 ? side.cpu / floorCpu : 0.0,
                    side.ownPeak && one.ownPeak ? "" : " (peaks not measured: clear_refs cannot be written)");
    }

    // The start-up check of the file: read whole the first time, its structure alone once it was found sound.
    {
        study.db.dbMain.close();
        VornSettings checkSettings = study.settings;
        checkSettings.sCurDir = dir;
        double seconds[2] = {};
        bool pages[2] = {};
        for (int i = 0; i < 2; ++i) {
            t.restart();
            const StructureCheck c = ChkDBStructure(path, checkSettings);
            seconds[i] = t.nsecsElapsed() / 1e9;
            pages[i] = c.pagesChecked;
            if (!c.passed)
                std::printf("start-up check failed: %s\n", qPrintable(c.differences.join(u' ')));
        }
        std::printf("start-up check, file seen first    : %8.2f s (every page read: %s)\n", seconds[0],
                    pages[0] ? "yes" : "no");
        std::printf("start-up check, closed cleanly     : %8.2f s (every page read: %s)\n", seconds[1],
                    pages[1] ? "yes" : "no");
        std::printf("study file size                    : %8.2f GB\n", QFileInfo(path).size() / 1e9);
        OpenStudyDatabase(study.db, path);
    }

    const qint64 differing = compareWithRun(study, loadedYearInputs, "");
    // The same on a study whose YLD groups are finer than its YLL groups (the DALY on the YLL's).
    bench::StudySize mixed;
    mixed.bpus = 20;
    mixed.causes = 20;
    mixed.coarserYll = true;
    const QString mixedDir = QDir(dir).filePath(QStringLiteral("mixed"));
    QDir().mkpath(mixedDir);
    const std::unique_ptr<bench::HeadlessStudy> other = bench::makeBenchStudy(mixedDir, mixed);
    if (!other || other->computeYears(1).end != RunEnd::Computed)
        return 1;
    ErrList mixedErrors;
    const LoadOutcome mixedOut = LoadStroedResults(
        other->db.dbMain, labelSources(other->ctx), other->ctx.sBDSId, other->results, nullptr,
        [](const QString &) { return true; }, nullptr, &mixedErrors);
    if (mixedOut.end != LoadEnd::Loaded)
        return 1;
    const qint64 mixedDiffering = compareWithRun(*other, other->kernelInputs(), " (YLD groups finer than YLL)");
    ui::setPrompter(nullptr);
    ui::setSounds(nullptr);
    return differing == 0 && mixedDiffering == 0 ? 0 : 2;
}
