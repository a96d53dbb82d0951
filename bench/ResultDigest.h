// Stored results shown the same bit for bit: a digest of every stored result row; and the run's results stored
// again into an empty study database of the earlier layout and of today's.
#pragma once
#include "kernel/ResultArrays.h"
#include "studydb/StudyContext.h"
#include <QString>

namespace vorn::bench {

// Prints a SHA-256 of each result table's rows in key order (each value's storage class and exact bytes) and of
// all of them.
void printDigest(const QString &path);

// The run's results stored again by the program's writers into an empty study database of each layout: the time
// and file size of each, and with digest the digest of each.
void compareLayouts(const QString &dir, const vorn::ResultArrays &results, const vorn::StudyContext &ctx, bool digest);

} // namespace vorn::bench
