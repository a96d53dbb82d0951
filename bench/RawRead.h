// The input floors of the benchmarks: a raw read of exactly the rows and columns an input stage reads, for one
// year.
#pragma once
#include "studydb/StudyContext.h"
#include <QByteArray>
#include <sqlite3.h>
#include <vector>

namespace vorn::bench {

// Every row of a year, each column read as what it holds: the raw read of what a loader reads, timed. In a file of
// one year a scan of the table. In a file of several, a scan reads every year's rows and the table's key (keyColumn
// is one of units) reads the year's rows of each unit through its index: both are timed, the faster counts, and
// under callgrind each is dumped on its own ("<table> scan", "<table> by key"), so that the floor's count is the
// smaller of the two and not their sum. The read through the key leaves out the unit's column, which it binds.
double rawRead(sqlite3 *db, const char *columns, const char *table, const char *keyColumn,
               const std::vector<QByteArray> &units, int year, bool severalYears, qint64 &rows, double &checksum,
               double &cpu);

// What the input floors read by: the study, its units, and whether the file holds several years.
struct FloorKeys {
    QByteArray studyId;
    std::vector<QByteArray> bpuIds;
    bool severalYears = false;
};

FloorKeys floorKeys(const vorn::StudyContext &ctx, bool severalYears);

// The raw reads of the two input stages, of exactly the columns the program reads, for one year.
double causeFloorRead(sqlite3 *raw, const FloorKeys &k, int year, qint64 &rows, double &checksum, double &cpu);
double epiFloorRead(sqlite3 *raw, const FloorKeys &k, int year, qint64 &rows, double &checksum, double &cpu);

} // namespace vorn::bench
