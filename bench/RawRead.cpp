// The input floors: raw reads of the rows the input stages read.
#include "RawRead.h"
#include "HeadlessStudy.h"
#include "Measure.h"
#include "platform/value/Runtime.h"
#include <QElapsedTimer>
#include <cstdio>
#include <cstring>
#include <optional>

namespace vorn::bench {

// Rows, checksum and cpu are added to, so one set of counters can run over several tables; the
// seconds returned are this table's alone.
double rawRead(sqlite3 *db, const char *columns, const char *table, const char *keyColumn,
               const std::vector<QByteArray> &units, int year, bool severalYears, qint64 &rows, double &checksum,
               double &cpu)
{
    auto drain = [&](sqlite3_stmt *st) { return stepRows(st, checksum); };
    auto prepare = [&](const QByteArray &selected, const QByteArray &where) {
        // Names can't be bound as parameters in SQLite, so the columns and table go into the text,
        // and only the key and year are bound.
        const QByteArray sql = "SELECT " + selected + " FROM " + table + " WHERE " + where;
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) != SQLITE_OK)
            std::fprintf(stderr, "raw read: %s\n", sqlite3_errmsg(db));
        return st;
    };
    // Counted keeps just the pointer to its name and uses it when it ends, so these strings have
    // to outlive the blocks below.
    const QByteArray scanName = QByteArray(table) + " scan", keyName = QByteArray(table) + " by key";
    QElapsedTimer t;
    t.start();
    double cpuAt = threadCpuSeconds();
    qint64 scanned = 0;
    {
        // With one year no dump is made here, and the scan stays part of any piece counted around
        // it.
        std::optional<Counted> counted;
        if (severalYears)
            counted.emplace(scanName.constData());
        sqlite3_stmt *scan = prepare(columns, "YEAR = ?");
        sqlite3_bind_int(scan, 1, year);
        scanned = drain(scan);
        sqlite3_finalize(scan);
    }
    const double scanSeconds = t.nsecsElapsed() / 1e9, scanCpu = threadCpuSeconds() - cpuAt;
    // Counted from the scan only, so that reading the rows a second time by key doesn't double
    // them.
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
        // "BPUID, COBCd, ASG, CSMP" becomes "COBCd, ASG, CSMP"; the 2 is the comma and space. A
        // list that doesn't begin with the key, such as DatDwt's, is left whole.
        if (unitless.startsWith(QByteArray(keyColumn) + ", "))
            unitless.remove(0, qsizetype(std::strlen(keyColumn)) + 2);
        sqlite3_stmt *byKey = prepare(unitless, QByteArray(keyColumn) + " = ? AND YEAR = ?");
        for (const QByteArray &unit : units) {
            // Bound without a copy, as units outlives the loop; drain resets the statement, so the
            // next unit can be bound.
            sqlite3_bind_text(byKey, 1, unit.constData(), int(unit.size()), SQLITE_STATIC);
            sqlite3_bind_int(byKey, 2, year);
            keyed += drain(byKey);
        }
        sqlite3_finalize(byKey);
    }
    // The two times compare only if both ways read the same rows. A row whose key is not among the
    // units shows up here.
    if (keyed != scanned)
        std::fprintf(stderr, "raw read: %s gave %lld rows by its key, %lld by a scan\n", table,
                     static_cast<long long>(keyed), static_cast<long long>(scanned));
    // Processor time and clock time each take their own minimum, so the two may come from
    // different ways of reading.
    cpu += std::min(scanCpu, threadCpuSeconds() - cpuAt);
    return std::min(scanSeconds, t.nsecsElapsed() / 1e9);
}

FloorKeys floorKeys(const vorn::StudyContext &ctx, bool severalYears)
{
    FloorKeys k;
    k.studyId = ctx.sBDSId.toUtf8();
    // Converted to UTF-8 up front, so no conversion falls inside the timed reads.
    for (int b = 0; b <= ctx.VctrBPULst.array().ubound(1); ++b)
        k.bpuIds.push_back(vb::CStr(ctx.VctrBPULst.array().at({b})).toUtf8());
    k.severalYears = severalYears;
    return k;
}

double causeFloorRead(sqlite3 *raw, const FloorKeys &k, int year, qint64 &rows, double &checksum, double &cpu)
{
    return rawRead(raw, "BPUID, COBCd, ASG, CSMP", "DatCSM", "BPUID", k.bpuIds, year, k.severalYears, rows, checksum,
                   cpu);
}

double epiFloorRead(sqlite3 *raw, const FloorKeys &k, int year, qint64 &rows, double &checksum, double &cpu)
{
    // DatDwt is keyed by the study, a single unit, and the two tables after it by BPU. The seconds
    // of the three reads are added.
    double s = rawRead(raw, "YEAR, COBCd, ASG, Dwt", "DatDwt", "BDSId", {k.studyId}, year, k.severalYears, rows,
                       checksum, cpu);
    s += rawRead(raw, "BPUID, COBCd, ASG, i, P, ago, DURN, agp", "DatADW", "BPUID", k.bpuIds, year, k.severalYears,
                 rows, checksum, cpu);
    s += rawRead(raw, "BPUID, COBCd, SqlaCd, ASG, i, P, ago, DURN, agp", "DatADWSqla", "BPUID", k.bpuIds, year,
                 k.severalYears, rows, checksum, cpu);
    return s;
}

} // namespace vorn::bench
