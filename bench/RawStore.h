// The storing floor of the benchmarks: the run's result rows put in flat memory once, then stored the fastest raw
// way found into a study database's result tables (or bare tables of the same columns).
#pragma once
#include "kernel/ResultArrays.h"
#include "platform/db/Database.h"
#include <QByteArray>
#include <QString>
#include <sqlite3.h>
#include <vector>

namespace vorn::bench {

// A stored value in flat memory: the number, or Null.
struct FlatNumber {
    double d = 0;
    bool null = false;
};

// The rows the writers store, in the writers' order: their values in arrays of numbers, each distinct text
// converted once by its place in the study's lists (the labels from the first cause's cells), as a program
// written for this one layout would hold them. Made before the floor is timed or counted.
struct FlatResultRows {
    FlatResultRows(const vorn::ResultArrays &r, const vorn::LabelSources &s);

    int years = 0, bpus = 0, daps = 0, causes = 0;
    std::vector<QByteArray> bpuIds, causeCodes, labels, yllLabels, dalyLabels;
    std::vector<std::vector<QByteArray>> sequelae; // by cause
    std::vector<int> dapIds, yearValues;
    std::vector<FlatNumber> yld, yll, daly; // IYLD, PYLD of each sequela row; IYLL; IDALY, PDALY
};

// A connection set up as the program sets up its own (Connection::openWith): no library locks, extended result
// codes, the same busy wait, no double-quoted texts, defensive, an untrusted schema, foreign keys enforced.
sqlite3 *openLikeProgram(const QString &path);

// The settings that decide how a connection writes, as "name=value" words.
QString settingsOf(sqlite3 *db);
QString settingsOf(vorn::db::Database &d);

// The rows stored the raw way into the three tables of the file, in one transaction; only the inserts are timed
// (seconds, and this thread's processor time). With checksOff SQLite evaluates no CHECK constraint (as the
// program's writers have it, which check the values themselves). The rows written.
qint64 rawInsert(const QString &path, const FlatResultRows &rows, double &seconds, bool checksOff,
                 QString *settings = nullptr, double *processor = nullptr);

// A file with the three result tables as bare tables of the same columns: no key, no checks, in the pages of a
// study database.
void createBareResultTables(const QString &path);

} // namespace vorn::bench
