// Pipeline benchmark: the whole DALY computation run headless on a synthetic study database (inputs from the
// database, kernel, storing), with the step times as Time.stp logs them, each beside its floor measured in the same
// run (the inputs beside a raw read of the same rows, the kernel beside its formulas in a plain loop on reused
// memory, storing beside the fastest raw insert of the same rows into the same schema and into bare tables), and
// the peak memory.
//
//   pipeline_bench [--years N] [--bpus N] [--causes N] [--sequelae N] [--groups N] [--dir FOLDER] [--pairs N]
//                  [--digest] [--layouts]
// --years N: a study of N years, computed as a user does, one year at a time (each marked current in turn); each
// year's run and floors are added up, its storing floor writing into tables that hold the years before.
// --pairs N: storing and the two input stages are measured again in N pairs of the program's and the floor's, taken
// in alternation (ABBA), so a machine busy with other work slows both alike; the median of the pairs' ratios is the
// figure.
// Run under callgrind, each measured piece is dumped on its own, named: its count of instructions.
// --digest prints a SHA-256 of every stored result row (in key order, each value's storage class and exact bytes),
// so two builds can be shown to store the same results bit for bit.
// --layouts stores the run's results again with the program's writers into an empty study database of the earlier
// layout (every table with row ids, 4 KiB pages) and of today's (result tables without row ids, 16 KiB pages): the
// time and file size of each, and with --digest the digest of each.
// Defaults: 1 year x 200 BPUs x 4 DAP sets x 100 causes (2 sequelae each) x 20 age groups x 2 sexes.
#include "HeadlessStudy.h"
#include "StudyGen.h"
#include "compinputs/AgeSexGroups.h"
#include "compinputs/PopDeathArrays.h"
#include "lifetable/DaleComputation.h"
#include "platform/grid/FlexGridModel.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/Sounds.h"
#include "platform/ui/UiServices.h"
#include "platform/value/ArrayReserve.h"
#include "platform/value/Runtime.h"
#include "results/ComputeRun.h"
#include "results/DapGrid.h"
#include "results/StudyInputBuilders.h"
#include "results/TimeLog.h"
#include "kernel/BurdenFormulas.h"
#include "kernel/VectorState.h"
#include "setup/SetupFile.h"
#include "studydb/StudyLoaders.h"
#include "studydb/StudySchema.h"
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <string>
#include <functional>
#include <optional>
#include <bit>
#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <sqlite3.h>
#include <sys/resource.h>
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#endif

using namespace vorn;
using vb::Variant;
using vb::VArray;

namespace {

// A piece counted on its own under callgrind: the counts are zeroed before it and dumped, named, after it.
class Counted
{
public:
    explicit Counted(const char *name) : m_name(name)
    {
#ifdef CALLGRIND_ZERO_STATS
        CALLGRIND_ZERO_STATS;
#endif
    }
    ~Counted()
    {
#ifdef CALLGRIND_DUMP_STATS_AT
        CALLGRIND_DUMP_STATS_AT(m_name);
#endif
    }
    Counted(const Counted &) = delete;
    Counted &operator=(const Counted &) = delete;

private:
    const char *m_name;
};

// The peak memory (RSS) since the last resetPeakRss(), from the kernel's high-water mark; the process's lifetime
// peak where the kernel keeps no such mark.
double peakRssGiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith("VmHWM:"))
                return line.mid(6).trimmed().split(' ').first().toDouble() / (1024.0 * 1024.0);
    struct rusage u {
    };
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / (1024.0 * 1024.0);
}

// Starts a new peak: the high-water mark is set back to the memory held now ("5" to clear_refs).
void resetPeakRss()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

// This thread's processor time: steadier than the clock when other work shares the machine.
double threadCpuSeconds()
{
    struct rusage u {
    };
    getrusage(RUSAGE_THREAD, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// A stored value in flat memory: the number, or Null.
struct FlatNumber {
    double d = 0;
    bool null = false;
};

// The fastest raw way found to store rows: multi-row INSERT statements of 500 rows, each prepared once, in one
// transaction, texts bound in place as terminated UTF-8 (each distinct text converted once; a terminated text is
// never copied by SQLite to terminate it). A refused row rolls the transaction back (INSERT OR ROLLBACK), as the
// program's writers have it, so SQLite keeps no journal of each statement.
class RawBatch
{
public:
    RawBatch(sqlite3 *db, const char *table, const char *columns, int cols) : m_db(db), m_cols(cols)
    {
        m_head = QByteArray("INSERT OR ROLLBACK INTO ") + table + " (" + columns + ") VALUES ";
        m_cells.reserve(size_t(kRows) * size_t(cols));
    }
    ~RawBatch()
    {
        for (sqlite3_stmt *st : {m_full, m_tail})
            sqlite3_finalize(st);
    }
    void text(const QByteArray *t) { m_cells.push_back({t, 0, false, false}); }
    void number(const FlatNumber &v) { m_cells.push_back({nullptr, v.d, v.null, false}); }
    void integer(int i) { m_cells.push_back({nullptr, double(i), false, false}); }
    void rowDone()
    {
        if (m_cells.size() == size_t(kRows) * size_t(m_cols))
            flush();
    }
    void flush()
    {
        if (m_cells.empty())
            return;
        const int rows = int(m_cells.size()) / m_cols;
        sqlite3_stmt *&st = rows == kRows ? m_full : m_tail;
        if (!st) {
            QByteArray sql = m_head;
            QByteArray tuple = "(";
            for (int c = 0; c < m_cols; ++c)
                tuple += c ? ",?" : "?";
            tuple += ')';
            for (int r = 0; r < rows; ++r)
                sql += (r ? "," : "") + tuple;
            if (sqlite3_prepare_v3(m_db, sql.constData(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &st, nullptr)
                != SQLITE_OK)
                std::fprintf(stderr, "raw insert: %s\n", sqlite3_errmsg(m_db));
        }
        // A statement keeps its values from one step to the next: only those that differ are bound again.
        std::vector<Cell> &bound = rows == kRows ? m_boundFull : m_boundTail;
        bound.resize(m_cells.size(), Cell{nullptr, 0, false, false});
        for (size_t i = 0; i < m_cells.size(); ++i) {
            const Cell &c = m_cells[i];
            Cell &b = bound[i];
            if (b.set && b.t == c.t && b.null == c.null && std::bit_cast<quint64>(b.d) == std::bit_cast<quint64>(c.d))
                continue;
            if (c.t)
                sqlite3_bind_text(st, int(i) + 1, c.t->constData(), -1, SQLITE_STATIC);
            else if (c.null)
                sqlite3_bind_null(st, int(i) + 1);
            else
                sqlite3_bind_double(st, int(i) + 1, c.d);
            b = c;
            b.set = true;
        }
        if (sqlite3_step(st) != SQLITE_DONE)
            std::fprintf(stderr, "raw insert: %s\n", sqlite3_errmsg(m_db));
        sqlite3_reset(st);
        m_cells.clear();
    }

private:
    static constexpr int kRows = 500;
    struct Cell {
        const QByteArray *t;
        double d;
        bool null;
        bool set; // bound at least once
    };
    sqlite3 *m_db;
    int m_cols;
    QByteArray m_head;
    std::vector<Cell> m_boundFull, m_boundTail; // what each statement holds bound
    std::vector<Cell> m_cells;
    sqlite3_stmt *m_full = nullptr, *m_tail = nullptr;
};

// A connection set up as the program sets up its own (Connection::openWith): no library locks, extended result
// codes, the same busy wait, no double-quoted texts, defensive, an untrusted schema, foreign keys enforced.
sqlite3 *openLikeProgram(const QString &path)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE,
                    nullptr);
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, 3000);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_exec(db, "SELECT count(*) FROM sqlite_schema; PRAGMA foreign_keys = ON", nullptr, nullptr, nullptr);
    return db;
}

// The settings that decide how a connection writes, as "name=value" words.
const char *const kWriteSettings[] = {"foreign_keys", "journal_mode", "synchronous", "cache_size",
                                      "page_size",    "locking_mode", "temp_store",  "cache_spill"};

QString settingsOf(sqlite3 *db)
{
    QStringList words;
    for (const char *name : kWriteSettings) {
        sqlite3_stmt *st = nullptr;
        const QByteArray sql = QByteArray("PRAGMA ") + name;
        QString value = QStringLiteral("?");
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            value = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        words << QString::fromLatin1(name) + u'=' + value;
    }
    return words.join(u' ');
}

QString settingsOf(db::Database &d)
{
    QStringList words;
    for (const char *name : kWriteSettings) {
        db::Query q = d.query(QStringLiteral("SELECT * FROM pragma_%1").arg(QString::fromLatin1(name)));
        words << QString::fromLatin1(name) + u'=' + (q.next() ? vb::CStr(q.value(0)) : QStringLiteral("?"));
    }
    return words.join(u' ');
}

FlatNumber flatNumber(const Variant &v)
{
    return {v.isNull() ? 0 : v.toDouble(), v.isNull()};
}

// The rows the writers store, in the writers' order, stored the raw way into the three tables of the file. The
// rows are first put in flat memory (their values in arrays of numbers, their texts converted once), and only the
// insert from there is timed; with checksOff SQLite evaluates no CHECK constraint (as the program's writers have
// it, which check the values themselves).
qint64 rawInsert(const QString &path, const ResultArrays &r, const LabelSources &s, double &seconds, bool checksOff,
                 QString *settings = nullptr, double *processor = nullptr)
{
    sqlite3 *db = openLikeProgram(path);
    if (checksOff)
        sqlite3_exec(db, "PRAGMA ignore_check_constraints = ON", nullptr, nullptr, nullptr);
    if (settings)
        *settings = settingsOf(db);
    // Each distinct text converted once, by its place in the study's lists (the labels from the first cause's
    // cells): what a program written for this one layout would do.
    const VArray &A = r.ArrYld;
    std::vector<QByteArray> bpus, causes, labels, yllLabels, dalyLabels;
    std::vector<std::vector<QByteArray>> sequelae;
    for (int b = 0; b <= A.ubound(2); ++b)
        bpus.push_back(s.VctrBPULst.value({b}).toString().toUtf8());
    for (int c = 0; c <= A.ubound(4); ++c) {
        causes.push_back(s.MtxCobCd.value({c, 0}).toString().toUtf8());
        sequelae.emplace_back();
        const Variant list = s.MtxCobCd.value({c, 1});
        const VArray &codes = list.array();
        for (int q = codes.lbound(1); q <= codes.ubound(1); ++q)
            sequelae.back().push_back(codes.value({q}).toString().toUtf8());
    }
    const Variant firstTable = A.value({0, 0, 0, 0, 0, 0});
    const VArray &first = firstTable.array();
    for (int a = 0; a <= first.ubound(2); ++a)
        labels.push_back(first.value({0, a, 1}).toString().toUtf8());
    for (int a = 0; a <= r.ArrYll.ubound(5); ++a)
        yllLabels.push_back(r.ArrYll.value({0, 0, 0, 0, a, 1}).toString().toUtf8());
    for (int a = 0; a <= r.ArrDaly.ubound(5); ++a)
        dalyLabels.push_back(r.ArrDaly.value({0, 0, 0, 0, a, 1}).toString().toUtf8());
    std::vector<int> dapIds, years;
    for (int k = 0; k <= s.MtxDAP.ubound(1); ++k)
        dapIds.push_back(s.MtxDAP.value({k, 0}).toLong());
    for (int y = 0; y <= A.ubound(1); ++y)
        years.push_back(s.VctrYrLst.value({y}).toLong());
    const int ny = A.ubound(1) + 1, nb = A.ubound(2) + 1, nk = A.ubound(3) + 1, nc = A.ubound(4) + 1;
    QElapsedTimer t;
    seconds = 0;
    qint64 rows = 0;
    bool begun = false;
    double cpu = 0;
    auto timed = [&](auto &&insert) {
        t.start();
        const double cpuStart = threadCpuSeconds();
        if (!begun)
            sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        begun = true;
        insert();
        seconds += t.nsecsElapsed() / 1e9;
        cpu += threadCpuSeconds() - cpuStart;
    };
    {
        // The YLD's sequela rows in flat memory, row after row.
        std::vector<FlatNumber> values;
        for (int y = 0; y < ny; ++y)
            for (int b = 0; b < nb; ++b)
                for (int k = 0; k < nk; ++k)
                    for (int c = 0; c < nc; ++c) {
                        const Variant table = A.value({y, b, k, c, 0, 0});
                        const VArray &S = table.array();
                        for (int q = 0; q <= S.ubound(1); ++q)
                            for (int a = 0; a <= S.ubound(2); ++a) {
                                values.push_back(flatNumber(S.value({q, a, 2})));
                                values.push_back(flatNumber(S.value({q, a, 3})));
                            }
                    }
        timed([&] {
            RawBatch yld(db, "RsltYLD", "YEAR, BPUID, DAPID, COBCd, SqlaCd, ASG, IYLD, PYLD", 8);
            const FlatNumber *v = values.data();
            for (int y = 0; y < ny; ++y)
                for (int b = 0; b < nb; ++b)
                    for (int k = 0; k < nk; ++k)
                        for (int c = 0; c < nc; ++c)
                            for (size_t q = 0; q < sequelae[size_t(c)].size(); ++q)
                                for (size_t a = 0; a < labels.size(); ++a, ++rows, v += 2) {
                                    yld.integer(years[size_t(y)]);
                                    yld.text(&bpus[size_t(b)]);
                                    yld.integer(dapIds[size_t(k)]);
                                    yld.text(&causes[size_t(c)]);
                                    yld.text(&sequelae[size_t(c)][q]);
                                    yld.text(&labels[a]);
                                    yld.number(v[0]);
                                    yld.number(v[1]);
                                    yld.rowDone();
                                }
            yld.flush();
        });
    }
    for (const bool daly : {false, true}) {
        const VArray &X = daly ? r.ArrDaly : r.ArrYll;
        const std::vector<QByteArray> &groups = daly ? dalyLabels : yllLabels;
        const int nv = daly ? 2 : 1;
        std::vector<FlatNumber> values;
        for (int y = 0; y < ny; ++y)
            for (int b = 0; b < nb; ++b)
                for (int k = 0; k < nk; ++k)
                    for (int c = 0; c < nc; ++c)
                        for (size_t a = 0; a < groups.size(); ++a)
                            for (int m = 0; m < nv; ++m)
                                values.push_back(flatNumber(X.value({y, b, k, c, int(a), 2 + m})));
        timed([&] {
            RawBatch batch(db, daly ? "RsltDALY" : "RsltYLL",
                           daly ? "BPUID, YEAR, DAPID, COBCd, ASG, IDALY, PDALY"
                                : "BPUID, YEAR, DAPID, COBCd, ASG, IYLL",
                           daly ? 7 : 6);
            const FlatNumber *v = values.data();
            for (int y = 0; y < ny; ++y)
                for (int b = 0; b < nb; ++b)
                    for (int k = 0; k < nk; ++k)
                        for (int c = 0; c < nc; ++c)
                            for (size_t a = 0; a < groups.size(); ++a, ++rows, v += nv) {
                                batch.text(&bpus[size_t(b)]);
                                batch.integer(years[size_t(y)]);
                                batch.integer(dapIds[size_t(k)]);
                                batch.text(&causes[size_t(c)]);
                                batch.text(&groups[a]);
                                for (int m = 0; m < nv; ++m)
                                    batch.number(v[m]);
                                batch.rowDone();
                            }
            batch.flush();
        });
    }
    t.start();
    const double cpuStart = threadCpuSeconds();
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        std::fprintf(stderr, "raw insert: COMMIT: %s\n", sqlite3_errmsg(db));
    seconds += t.nsecsElapsed() / 1e9;
    cpu += threadCpuSeconds() - cpuStart;
    if (processor)
        *processor = cpu;
    sqlite3_close(db);
    return rows;
}

// A file with the three result tables as bare tables of the same columns: no key, no checks, in the pages of a
// study database.
void createBareResultTables(const QString &path)
{
    sqlite3 *db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    const QByteArray pageSize = "PRAGMA page_size = " + QByteArray::number(kStudyPageSize);
    sqlite3_exec(db, pageSize.constData(), nullptr, nullptr, nullptr);
    sqlite3_exec(db,
                 "CREATE TABLE RsltYLD (BPUID TEXT, YEAR INTEGER, DAPID INTEGER, COBCd TEXT, SqlaCd TEXT, ASG TEXT, "
                 "IYLD REAL, PYLD REAL, EstDt REAL);"
                 "CREATE TABLE RsltYLL (EstDt REAL, BPUID TEXT, YEAR INTEGER, DAPID INTEGER, COBCd TEXT, ASG TEXT, "
                 "IYLL REAL, PYLL REAL);"
                 "CREATE TABLE RsltDALY (BPUID TEXT, YEAR INTEGER, DAPID INTEGER, COBCd TEXT, ASG TEXT, IDALY REAL, "
                 "PDALY REAL, EstDt REAL);",
                 nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// Every row of a year, each column read as what it holds: the raw read of what a loader reads, timed. In a file of
// one year a scan of the table. In a file of several, a scan reads every year's rows and the table's key (keyColumn
// is one of units) reads the year's rows of each unit through its index: both are timed, the faster counts, and
// under callgrind each is dumped on its own ("<table> scan", "<table> by key"), so that the floor's count is the
// smaller of the two and not their sum. The read through the key leaves out the unit's column, which it binds.
double rawRead(sqlite3 *db, const char *columns, const char *table, const char *keyColumn,
               const std::vector<QByteArray> &units, int year, bool severalYears, qint64 &rows, double &checksum,
               double &cpu)
{
    auto drain = [&](sqlite3_stmt *st) { return bench::stepRows(st, checksum); };
    auto prepare = [&](const QByteArray &selected, const QByteArray &where) {
        const QByteArray sql = "SELECT " + selected + " FROM " + table + " WHERE " + where;
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) != SQLITE_OK)
            std::fprintf(stderr, "raw read: %s\n", sqlite3_errmsg(db));
        return st;
    };
    const QByteArray scanName = QByteArray(table) + " scan", keyName = QByteArray(table) + " by key";
    QElapsedTimer t;
    t.start();
    double cpuAt = threadCpuSeconds();
    qint64 scanned = 0;
    {
        std::optional<Counted> counted;
        if (severalYears)
            counted.emplace(scanName.constData());
        sqlite3_stmt *scan = prepare(columns, "YEAR = ?");
        sqlite3_bind_int(scan, 1, year);
        scanned = drain(scan);
        sqlite3_finalize(scan);
    }
    const double scanSeconds = t.nsecsElapsed() / 1e9, scanCpu = threadCpuSeconds() - cpuAt;
    rows += scanned;
    if (!severalYears) {
        cpu += scanCpu;
        return scanSeconds;
    }
    t.restart();
    cpuAt = threadCpuSeconds();
    qint64 keyed = 0;
    {
        Counted counted(keyName.constData());
        QByteArray unitless = columns;
        if (unitless.startsWith(QByteArray(keyColumn) + ", "))
            unitless.remove(0, qsizetype(std::strlen(keyColumn)) + 2);
        sqlite3_stmt *byKey = prepare(unitless, QByteArray(keyColumn) + " = ? AND YEAR = ?");
        for (const QByteArray &unit : units) {
            sqlite3_bind_text(byKey, 1, unit.constData(), int(unit.size()), SQLITE_STATIC);
            sqlite3_bind_int(byKey, 2, year);
            keyed += drain(byKey);
        }
        sqlite3_finalize(byKey);
    }
    if (keyed != scanned)
        std::fprintf(stderr, "raw read: %s gave %lld rows by its key, %lld by a scan\n", table,
                     static_cast<long long>(keyed), static_cast<long long>(scanned));
    cpu += std::min(scanCpu, threadCpuSeconds() - cpuAt);
    return std::min(scanSeconds, t.nsecsElapsed() / 1e9);
}

// What the input floors read by: the study, its units, and whether the file holds several years.
struct FloorKeys {
    QByteArray studyId;
    std::vector<QByteArray> bpuIds;
    bool severalYears = false;
};

FloorKeys floorKeys(const StudyContext &ctx, bool severalYears)
{
    FloorKeys k;
    k.studyId = ctx.sBDSId.toUtf8();
    for (int b = 0; b <= ctx.VctrBPULst.array().ubound(1); ++b)
        k.bpuIds.push_back(vb::CStr(ctx.VctrBPULst.array().at({b})).toUtf8());
    k.severalYears = severalYears;
    return k;
}

// The raw reads of the two input stages, of exactly the columns the program reads, for one year.
double causeFloorRead(sqlite3 *raw, const FloorKeys &k, int year, qint64 &rows, double &checksum, double &cpu)
{
    return rawRead(raw, "BPUID, COBCd, ASG, CSMP", "DatCSM", "BPUID", k.bpuIds, year, k.severalYears, rows, checksum,
                   cpu);
}

double epiFloorRead(sqlite3 *raw, const FloorKeys &k, int year, qint64 &rows, double &checksum, double &cpu)
{
    double s = rawRead(raw, "YEAR, COBCd, ASG, Dwt", "DatDwt", "BDSId", {k.studyId}, year, k.severalYears, rows,
                       checksum, cpu);
    s += rawRead(raw, "BPUID, COBCd, ASG, i, P, ago, DURN, agp", "DatADW", "BPUID", k.bpuIds, year, k.severalYears,
                 rows, checksum, cpu);
    s += rawRead(raw, "BPUID, COBCd, SqlaCd, ASG, i, P, ago, DURN, agp", "DatADWSqla", "BPUID", k.bpuIds, year,
                 k.severalYears, rows, checksum, cpu);
    return s;
}

// The kernel's formulas in a plain loop over flat floats, on the run's own inputs: the floor of the kernel.
class PlainKernel
{
public:
    explicit PlainKernel(const KernelInputs &kin) : m_dap(kin.MtxDAP), m_lts(kin.MtxLTS)
    {
        const VArray &X = kin.ArrADWIP;
        const int years = X.ubound(1) + 1;
        m_bpus = years * (X.ubound(2) + 1); // each year's BPUs after the year before's
        m_causes = X.ubound(4) + 1;
        m_groups = X.ubound(5) + 1;
        m_yllGroups = kin.ArrAGD.ubound(5) + 1;
        m_daps = m_dap.ubound(1) + 1;
        auto f = [](const Variant &v) { return v.isEmpty() || v.isNull() ? 0.0f : v.toSingle(); };
        const int bpus = X.ubound(2) + 1;
        for (int u = 0; u < m_bpus; ++u)
            for (int c = 0; c < m_causes; ++c) {
                const int y = u / bpus, b = u % bpus;
                const Variant &nested = X.at({y, b, 0, c, 0, 0});
                const int ns = nested.isArray() ? nested.array().ubound(1) + 1 : 1;
                if (u == 0)
                    m_sequelae.push_back(ns);
                for (int q = 0; q < ns; ++q)
                    for (int m = 0; m < m_groups; ++m)
                        for (int j = 2; j <= 7; ++j)
                            m_epi.push_back(f(nested.isArray() ? nested.array().at({q, m, j})
                                                               : X.at({y, b, 0, c, m, j})));
            }
        for (int u = 0; u < m_bpus; ++u)
            for (int m = 0; m < m_yllGroups; ++m)
                m_agd.push_back(f(kin.ArrAGD.at({u / bpus, u % bpus, 0, 0, m, 1})));
        for (int u = 0; u < m_bpus; ++u)
            for (int c = 0; c < m_causes; ++c)
                for (int m = 0; m < m_yllGroups; ++m)
                    m_deaths.push_back(f(kin.ArrDBC.at({u / bpus, u % bpus, 0, c, m, 2})));
        for (int m = 0; m < m_yllGroups; ++m)
            m_sex.push_back(kin.ArrAsgYll.at({m}).toString().left(1));
    }

    // One pass; the output vectors keep their memory from the pass before.
    double run()
    {
        const size_t cells = size_t(m_bpus) * m_daps * m_causes * m_groups;
        m_seq.assign(m_epi.size() / 6 * m_daps * 2, 0.0f);
        m_yld.assign(cells * 2, 0.0f);
        m_yll.assign(size_t(m_bpus) * m_daps * m_causes * m_yllGroups, 0.0f);
        m_daly.assign(cells * 2, 0.0f);
        std::vector<double> perDeath(static_cast<size_t>(m_yllGroups));
        double sum = 0;
        size_t seqAt = 0;
        for (int b = 0; b < m_bpus; ++b)
            for (int k = 0; k < m_daps; ++k) {
                const float r = m_dap.at({k, 1}).toSingle(), K = m_dap.at({k, 2}).toSingle();
                const AgeWeight w = AgeWeight::from(m_dap.at({k, 3}), m_dap.at({k, 4}));
                // As the kernel does: the loop pays no penalty for wider code that ran before it.
                clearUpperVectorState();
                for (int m = 0; m < m_yllGroups; ++m) {
                    const float a = m_agd[size_t(b) * m_yllGroups + m];
                    perDeath[size_t(m)] = FnYLLF(a, FnGetLE(m_lts, a, m_sex[size_t(m)]), r, K, w, nullptr);
                }
                size_t epiAt = size_t(b) * epiPerBpu();
                for (int c = 0; c < m_causes; ++c) {
                    const size_t cell = ((size_t(b) * m_daps + k) * m_causes + c);
                    const int ns = m_sequelae[size_t(c)];
                    for (int q = 0; q < ns; ++q)
                        for (int m = 0; m < m_groups; ++m, epiAt += 6) {
                            const float *e = m_epi.data() + epiAt;
                            const float vi = FnlYLD(e[0], e[1], e[2], r, K, w, e[3], nullptr);
                            const float vp = FnPYLD(e[4], e[2], K, w, e[5], nullptr);
                            m_seq[seqAt++] = vi;
                            m_seq[seqAt++] = vp;
                            m_yld[(cell * m_groups + m) * 2] += vi;
                            m_yld[(cell * m_groups + m) * 2 + 1] += vp;
                        }
                    for (int m = 0; m < m_yllGroups; ++m) {
                        const float yll = float(m_deaths[(size_t(b) * m_causes + c) * m_yllGroups + m]
                                                * perDeath[size_t(m)]);
                        m_yll[cell * m_yllGroups + m] = yll;
                        if (m < m_groups) {
                            m_daly[(cell * m_groups + m) * 2] = m_yld[(cell * m_groups + m) * 2] + yll;
                            m_daly[(cell * m_groups + m) * 2 + 1] = m_yld[(cell * m_groups + m) * 2 + 1] + yll;
                            sum += m_daly[(cell * m_groups + m) * 2];
                        }
                    }
                }
            }
        return sum;
    }

private:
    size_t epiPerBpu() const
    {
        size_t n = 0;
        for (int ns : m_sequelae)
            n += size_t(ns) * size_t(m_groups) * 6;
        return n;
    }
    const VArray &m_dap;
    const VArray &m_lts;
    int m_bpus = 0, m_causes = 0, m_groups = 0, m_yllGroups = 0, m_daps = 0;
    std::vector<int> m_sequelae;
    std::vector<float> m_epi, m_agd, m_deaths, m_seq, m_yld, m_yll, m_daly;
    std::vector<QString> m_sex;
};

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

// The run's results stored again by the program's writers into an empty study database of each layout.
void compareLayouts(const QString &dir, const ResultArrays &results, const StudyContext &ctx, bool digest)
{
    const struct {
        const char *name;
        bool earlier;
    } layouts[] = {{"earlier layout (row ids, 4 KiB pages)", true},
                   {"today's layout (no row ids, 16 KiB pages)", false}};
    double seconds[2] = {0, 0}, cpu[2] = {0, 0};
    qint64 bytes[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
        const QString path = QDir(dir).filePath(QStringLiteral("layout%1.mdb").arg(i));
        if (layouts[i].earlier)
            bench::createEarlierLayoutStudyDatabase(path);
        else
            createStudyDatabase(path);
        StoreOutcome out;
        {
            db::Database d;
            d.open(path);
            QElapsedTimer t;
            t.start();
            const double cpuStart = threadCpuSeconds();
            out = storeResults(d, results, arrayOf(ctx.MtxDAP), labelSources(ctx), nullptr, nullptr);
            seconds[i] = t.nsecsElapsed() / 1e9;
            cpu[i] = threadCpuSeconds() - cpuStart;
        }
        bytes[i] = QFileInfo(path).size();
        std::printf("storing, %-41s: %8.2f s (processor %.2f s), %lld rows%s, file %.1f MB\n", layouts[i].name,
                    seconds[i], cpu[i], static_cast<long long>(out.rowsWritten()),
                    out.committed ? "" : " (NOT COMMITTED)", double(bytes[i]) / 1e6);
        if (digest)
            printDigest(path);
        QFile::remove(path);
    }
    std::printf("today's layout / earlier layout   : time %.2f, processor time %.2f, size %.2f\n",
                seconds[1] / seconds[0], cpu[1] / cpu[0], double(bytes[1]) / double(bytes[0]));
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
    const bool layouts = args.removeAll(QStringLiteral("--layouts")) > 0;
    int pairs = 3;
    bench::readStudyOptions(args, size, folder, [&](const QString &option, int value) {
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
    bench::writeBenchSetup(dir);

    QElapsedTimer t;
    t.start();
    const demo::GeneratedCounts generated = demo::generateStudy(QDir(dir).filePath(QStringLiteral("bench.mdb")),
                                                                bench::benchShape(size));
    std::printf("study generated: %lld input rows in %.2f s\n", static_cast<long long>(generated.total()),
                t.nsecsElapsed() / 1e9);

    bench::HeadlessStudy study(dir);
    QString why;
    if (!study.load(why)) {
        std::fprintf(stderr, "the study did not load: %s\n", qPrintable(why));
        return 1;
    }
    StudyDbState &db = study.db;
    StudyContext &ctx = study.ctx;
    ResultArrays &results = study.results;
    ErrList &errors = study.errors;

    // A study computes the year marked current: a study of several years is computed one year at a time, each year
    // marked current in turn, and each run's steps and floors are added up.
    const QString studyPath = QDir(dir).filePath(QStringLiteral("bench.mdb"));
    const QString rawPath = QDir(dir).filePath(QStringLiteral("raw.mdb"));
    const int yearCount = size.years;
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
    for (int yi = 0; yi < yearCount; ++yi) {
        if (yearCount > 1) {
            if (!study.loadYear(bench::kFirstYear + yi, why)) {
                std::fprintf(stderr, "the study did not load for year %d: %s\n", bench::kFirstYear + yi,
                             qPrintable(why));
                return 1;
            }
        }
        resetPeakRss();
        t.restart();
        double cpuAt = threadCpuSeconds();
        {
            Counted counted("whole run");
            run = study.compute();
        }
        wholeCpu += threadCpuSeconds() - cpuAt;
        const double yearWhole = t.nsecsElapsed() / 1e9;
        whole += yearWhole;
        const double yearPeak = peakRssGiB();
        runPeak = std::max(runPeak, yearPeak);
        if (run.end != RunEnd::Computed || !run.store.committed) {
            std::fprintf(stderr, "the computation did not store its results\n");
            return 1;
        }
        // This run's lines of Time.stp: those after its start line.
        QFile log(QDir(dir).filePath(QString::fromLatin1(kTimeLogName)));
        log.open(QIODevice::ReadOnly);
        QStringList lines = QString::fromUtf8(log.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        for (qsizetype i = lines.size() - 1; i >= 0; --i)
            if (lines[i].startsWith(QLatin1String("Start Application"))) {
                lines = lines.mid(i);
                break;
            }
        lastLog = lines;
        double yearSteps = 0, yearStoring = 0;
        for (const QString &l : lines) {
            if (l.startsWith(QLatin1String("Storing")))
                yearStoring += secondsOf(l);
            if (l.startsWith(QLatin1String("Computing YLD"))) {
                lastKernelStep = secondsOf(l);
                kernelStep += lastKernelStep;
            }
            if (l.startsWith(QLatin1String("Loading Cause of Death")))
                causeStep += secondsOf(l);
            if (l.startsWith(QLatin1String("Loading Epidemiological")))
                epiStep += secondsOf(l);
            if (!l.startsWith(QLatin1String("Start Application")))
                yearSteps += secondsOf(l);
        }
        storing += yearStoring;
        if (yi == 0)
            firstStoring = yearStoring;
        stored += run.store.rowsWritten();
        storedYld += run.store.yld.rowsWritten;
        storedYll += run.store.yll.rowsWritten;
        storedDaly += run.store.daly.rowsWritten;

        // Floors: each stage's work done straight on SQLite or in a plain loop, in this run, on the same data.
        double yearFloors = 0;
        {
            sqlite3 *raw = nullptr;
            sqlite3_open_v2(studyPath.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
            const FloorKeys keys = floorKeys(ctx, yearCount > 1);
            // One read a year, as the program reads its inputs, of exactly the columns it reads.
            for (int y = 0; y <= ctx.VctrYrLst.array().ubound(1); ++y) {
                const int year = ctx.VctrYrLst.array().at({y}).toLong();
                double cause = 0, epi = 0;
                {
                    Counted counted("cause-of-death floor");
                    cause = causeFloorRead(raw, keys, year, causeRows, sum, floorsCpu);
                }
                {
                    Counted counted("epidemiology floor");
                    epi = epiFloorRead(raw, keys, year, epiRows, sum, floorsCpu);
                }
                causeFloor += cause;
                epiFloor += epi;
                yearFloors += cause + epi;
            }
            sqlite3_close(raw);
        }

        // The kernel's formulas in a plain loop on the run's inputs, the second pass on reused memory.
        kin = study.kernelInputs();
        {
            PlainKernel plain(kin);
            sum += plain.run();
            t.restart();
            cpuAt = threadCpuSeconds();
            Counted counted("kernel floor");
            sum += plain.run();
            const double k = t.nsecsElapsed() / 1e9;
            floorsCpu += threadCpuSeconds() - cpuAt;
            plainKernel += k;
            lastPlainKernel = k;
            yearFloors += k;
        }

        // Storing against the honest floor: the fastest raw method on the same schema, on a connection set up as
        // the program's (foreign keys on), with SQLite's checks off (the program checks its values itself), from
        // rows in flat memory, into tables that hold the years before as the study's do.
        if (yi == 0)
            createStudyDatabase(rawPath);
        {
            Counted counted("storing floor");
            double seconds = 0, cpu = 0;
            rawRows += rawInsert(rawPath, results, labelSources(ctx), seconds, true, &floorSettings, &cpu);
            rawSeconds += seconds;
            rawCpu += cpu;
            floorsCpu += cpu;
            yearFloors += seconds;
        }
        if (yearCount > 1)
            std::printf("year %d: whole run %.2f s (steps %.2f s), sum of its floors %.2f s: %.2f; storing %.2f s, "
                        "%.2f x the first year's (target <= 1.2); peak memory (RSS) %.2f GiB\n",
                        bench::kFirstYear + yi, yearWhole, yearSteps, yearFloors,
                        yearFloors > 0 ? yearWhole / yearFloors : 0.0, yearStoring,
                        firstStoring > 0 ? yearStoring / firstStoring : 0.0, yearPeak);
    }

    QFile::remove(rawPath);
    std::printf("\nTime.stp%s:\n", yearCount > 1 ? " (the last year's run)" : "");
    for (const QString &l : std::as_const(lastLog))
        std::printf("  %s\n", qPrintable(l));
    std::printf("\nwhole run (ID_COMPUTE_Click)      : %8.2f s%s\n", whole,
                yearCount > 1 ? qPrintable(QStringLiteral(" (%1 years, one run each)").arg(yearCount)) : "");
    std::printf("rows stored                        : %lld (RsltYLD %lld, RsltYLL %lld, RsltDALY %lld)\n",
                static_cast<long long>(stored), static_cast<long long>(storedYld), static_cast<long long>(storedYll),
                static_cast<long long>(storedDaly));
    if (digest)
        printDigest(studyPath);

    std::printf("\nstage                   program s    floor s   ratio  target\n");
    auto line = [](const char *stage, double program, double floor, const char *target) {
        std::printf("%-22s %10.2f %10.2f %7.2f  %s\n", stage, program, floor, floor > 0 ? program / floor : 0.0,
                    target);
    };
    line("cause-of-death inputs", causeStep, causeFloor, "<= 1.3 (raw read of the same rows)");
    line("epidemiology inputs", epiStep, epiFloor, "<= 1.3 (raw read of the same rows)");
    line("kernel (in the run)", kernelStep, plainKernel, "<= 1.5 (plain loop, reused memory)");
    // The program's writers again, into an empty study database as the floor's, timed by processor time too.
    auto storeAgain = [&](double &seconds, double &cpu) {
        createStudyDatabase(rawPath);
        {
            db::Database d;
            d.open(rawPath);
            t.restart();
            const double cpuStart = threadCpuSeconds();
            Counted counted("storing again");
            const StoreOutcome again = storeResults(d, results, arrayOf(ctx.MtxDAP), labelSources(ctx), nullptr,
                                                    nullptr);
            seconds = t.nsecsElapsed() / 1e9;
            cpu = threadCpuSeconds() - cpuStart;
            if (!again.committed)
                std::fprintf(stderr, "storing again did not commit: %s\n", qPrintable(again.errorBox));
        }
        QFile::remove(rawPath);
    };
    double againSeconds = 0, againCpu = 0;
    storeAgain(againSeconds, againCpu);
    // The floor of the same: the run's results into an empty study database.
    auto floorIntoEmpty = [&](double &seconds, double *cpu, bool checksOff) {
        createStudyDatabase(rawPath);
        rawInsert(rawPath, results, labelSources(ctx), seconds, checksOff, nullptr, cpu);
        QFile::remove(rawPath);
    };
    // Pairs in alternation (floor first, then the program first, and so on): the median of their ratios.
    std::vector<double> clockRatios, cpuRatios;
    for (int i = 0; i < pairs; ++i) {
        double ps = 0, pc = 0, fs = 0, fc = 0;
        auto floorOnce = [&] { floorIntoEmpty(fs, &fc, true); };
        if (i % 2 == 0) {
            floorOnce();
            storeAgain(ps, pc);
        } else {
            storeAgain(ps, pc);
            floorOnce();
        }
        clockRatios.push_back(ps / fs);
        cpuRatios.push_back(pc / fc);
        std::printf(
            "  storing pair %d: program %.2f s (processor %.2f s), floor %.2f s (processor %.2f s): %.2f, %.2f\n",
            i + 1, ps, pc, fs, fc, ps / fs, pc / fc);
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
    };
    // Storing again writes the last year's results into an empty study database: it is set against the floor of
    // the same. In a study of one year that is the run's floor; in one of several the run's floors wrote into
    // tables holding the years before, so the floor is taken again into an empty database.
    double emptySeconds = rawSeconds, emptyCpu = rawCpu;
    if (yearCount > 1)
        floorIntoEmpty(emptySeconds, &emptyCpu, true);
    double checkedSeconds = 0;
    floorIntoEmpty(checkedSeconds, nullptr, false);
    const QString barePath = QDir(dir).filePath(QStringLiteral("bare.db"));
    createBareResultTables(barePath);
    double bareSeconds = 0;
    const qint64 bareRows = rawInsert(barePath, results, labelSources(ctx), bareSeconds, true);
    QFile::remove(barePath);
    line("storing (in the run)", storing, rawSeconds,
         "(honest floor: same schema and settings, checks off, flat rows; taken once after the run, so a busy "
         "machine sways it: the pairs below are the figure)");
    line("storing, processor", againCpu, emptyCpu,
         "<= 1.1 (the last year's results again into an empty study database, against the floor of the same; "
         "processor time)");
    line("storing again, clock", againSeconds, emptySeconds, "(the same, clock time)");
    std::printf("%-22s %10s %10s %7.2f  <= 1.1 (median of %d alternated pairs, clock; processor %.2f)\n",
                "storing, pairs", "", "", median(clockRatios), pairs, median(cpuRatios));
    // These floors write the last year's results into an empty file: set against the program doing the same.
    line("storing, checks on", againSeconds, checkedSeconds, "(for information: SQLite evaluating every CHECK)");
    line("storing, bare tables", againSeconds, bareSeconds, "(for information: no key, no checks)");
    const QString programSettings = settingsOf(db.dbMain);
    std::printf("  writing settings, program: %s\n", qPrintable(programSettings));
    std::printf("  writing settings, floor  : %s (%s)\n", qPrintable(floorSettings),
                floorSettings == programSettings ? "the same" : "DIFFERENT");
    std::printf("  both: INSERT OR ROLLBACK of 500 rows a statement, one transaction; the floor leaves every CHECK "
                "out, the program those of the rows it found certain to pass\n");
    std::printf("rows/s: program %.0f, raw %.0f, bare %.0f (%lld rows); program rate / raw rate %.2f\n",
                stored / storing, rawRows / rawSeconds, bareRows / bareSeconds, static_cast<long long>(rawRows),
                (stored / storing) / (rawRows / rawSeconds));
    // The input stages again in alternated pairs with their floors, on the current year: the stages in the run are
    // timed once, before their floors, so a machine whose load changes between them sways those ratios.
    {
        const FloorKeys keys = floorKeys(ctx, yearCount > 1);
        const int year = ctx.VctrYrLst.array().at({0}).toLong();
        struct Stage {
            const char *name;
            std::function<void()> program;
            double (*floor)(sqlite3 *, const FloorKeys &, int, qint64 &, double &, double &);
            std::vector<double> clock, cpu;
        };
        Stage stages[] = {
            {"cause of death",
             [&] {
                 study.builders->FnChkCSMTotals();
                 study.builders->DBCProc(nullptr);
             },
             causeFloorRead,
             {},
             {}},
            {"epidemiology", [&] { study.builders->FnArrADW(nullptr); }, epiFloorRead, {}, {}},
        };
        for (Stage &stage : stages)
            for (int i = 0; i < pairs; ++i) {
                double ps = 0, pc = 0, fs = 0, fc = 0;
                auto programOnce = [&] {
                    t.restart();
                    const double cpuAt = threadCpuSeconds();
                    stage.program();
                    ps = t.nsecsElapsed() / 1e9;
                    pc = threadCpuSeconds() - cpuAt;
                };
                auto floorOnce = [&] {
                    sqlite3 *raw = nullptr;
                    sqlite3_open_v2(studyPath.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                                    nullptr);
                    qint64 rows = 0;
                    fs = stage.floor(raw, keys, year, rows, sum, fc);
                    sqlite3_close(raw);
                };
                if (i % 2 == 0) {
                    floorOnce();
                    programOnce();
                } else {
                    programOnce();
                    floorOnce();
                }
                stage.clock.push_back(fs > 0 ? ps / fs : 0.0);
                stage.cpu.push_back(fc > 0 ? pc / fc : 0.0);
                std::printf("  %s pair %d: program %.2f s (processor %.2f s), floor %.2f s (processor %.2f s)\n",
                            stage.name, i + 1, ps, pc, fs, fc);
            }
        for (Stage &stage : stages)
            std::printf("%-22s %10s %10s %7.2f  <= 1.3 (median of %d alternated pairs, clock; processor %.2f)\n",
                        (std::string(stage.name) + ", pairs").c_str(), "", "", median(stage.clock), pairs,
                        median(stage.cpu));
    }
    const double floors = causeFloor + epiFloor + plainKernel + rawSeconds;
    line("whole run", whole, floors, "<= 1.1 (sum of the floors)");
    line("whole run, processor", wholeCpu, floorsCpu,
         "<= 1.1 (the same on this thread's processor time; the reserve's thread works beside it)");
    std::printf("rows read: cause of death %lld, epidemiology %lld (checksum %.6g)\n",
                static_cast<long long>(causeRows), static_cast<long long>(epiRows), sum);
    std::printf("study file after the run           : %.1f MB\n",
                double(QFileInfo(QDir(dir).filePath(QStringLiteral("bench.mdb"))).size()) / 1e6);
    if (layouts)
        compareLayouts(dir, results, ctx, digest);

    // DALE over the run's results, against one pass of the life-table arithmetic over the same tables.
    {
        ErrList daleErrors;
        t.restart();
        const Variant dale = computeDale(db.dbMain, ctx, results, &daleErrors, nullptr);
        const double daleSeconds = t.nsecsElapsed() / 1e9;
        const Variant asdr = Build5DArrAsdr(db.dbMain, ctx, nullptr);
        const std::vector<LtInput> tables = bench::lifeTableInputs(asdr);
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
    // The kernel alone on memory made ready beforehand (freed arrays go back to the system, so without the reserve
    // it would meet fresh pages again), and on fresh memory.
    results = ResultArrays();
    double kernelReady = 0, kernelFresh = 0;
    {
        ResultArrays again;
        VArray check;
        vb::ArrayReserve reserve(
            resultShapes(kin.VctrYrLst.ubound(1) + 1, kin.VctrBPULst.ubound(1) + 1, kin.MtxDAP.ubound(1) + 1,
                         kin.MtxCobCd.ubound(1) + 1, kin.ArrAsgYld.ubound(1) + 1, kin.ArrAsgYll.ubound(1) + 1),
            resultLayouts(),
            resultSequelaTables(kin.VctrYrLst.ubound(1) + 1, kin.VctrBPULst.ubound(1) + 1, kin.MtxDAP.ubound(1) + 1,
                                kin.MtxCobCd, kin.ArrAsgYld.ubound(1) + 1));
        reserve.waitReady();
        t.restart();
        BdnKernal(kin, again, check, KernelContext{nullptr, nullptr, nullptr, kModeSensitivity});
        kernelReady = t.nsecsElapsed() / 1e9;

        std::printf("kernel again, on ready memory      : %8.2f s (%d of 3 arrays in reserved blocks, %zu sequela "
                    "tables in its room)\n",
                    kernelReady, reserve.taken(), reserve.piecesTaken());
    }
    {
        ResultArrays again;
        VArray check;
        t.restart();
        BdnKernal(kin, again, check, KernelContext{nullptr, nullptr, nullptr, kModeSensitivity});
        kernelFresh = t.nsecsElapsed() / 1e9;
    }
    std::printf("kernel again, on fresh memory      : %8.2f s (in the %s %.2f s; plain loop %.2f s)\n", kernelFresh,
                yearCount > 1 ? "last year's run" : "run", lastKernelStep, lastPlainKernel);
    std::printf("peak memory (RSS) of the run       : %8.2f GiB (no higher than 1.5%s)\n", runPeak,
                yearCount > 1 ? "; the highest year's own" : "");
    std::printf("errors recorded                    : %d\n", errors.count());
    ui::setPrompter(nullptr);
    ui::setSounds(nullptr);
    return 0;
}
