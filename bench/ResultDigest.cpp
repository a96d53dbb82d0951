// Digests of the stored result rows, and storing into each layout.
#include "ResultDigest.h"
#include "HeadlessStudy.h"
#include "Measure.h"
#include "results/ResultStore.h"
#include "results/ComputeSession.h"
#include "studydb/StudyDatabase.h"
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <sqlite3.h>

namespace vorn::bench {

namespace {

// A digest of a result table's rows in key order: each value's storage class and its exact bytes.
QByteArray tableDigest(const QString &path, const char *table, const char *key, qint64 &rows)
{
    // Opened read-only, so taking a digest cannot change the file whose rows it describes.
    sqlite3 *db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    // The hash depends on the order of the rows, and a table with row ids may hand them out in
    // another order than one without. Sorting by the key columns makes the digests of the two
    // layouts comparable.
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
                // The storage class goes in before the value, so the integer 1 and the real 1.0
                // give different digests. For a null this one byte is all that is hashed.
                h.addData(QByteArrayView(&type, 1));
                if (type == SQLITE_INTEGER) {
                    const sqlite3_int64 v = sqlite3_column_int64(st, i);
                    // The number's bytes are hashed as they lie in memory, not as printed text, so
                    // a difference in the last bit of a double shows.
                    h.addData(QByteArrayView(reinterpret_cast<const char *>(&v), sizeof v));
                } else if (type == SQLITE_FLOAT) {
                    const double v = sqlite3_column_double(st, i);
                    h.addData(QByteArrayView(reinterpret_cast<const char *>(&v), sizeof v));
                } else if (type != SQLITE_NULL) {
                    const char *p = static_cast<const char *>(sqlite3_column_blob(st, i));
                    const int bytes = sqlite3_column_bytes(st, i);
                    // The length goes in before the bytes, so the neighbouring texts "ab", "c" and
                    // "a", "bc" cannot hash alike.
                    h.addData(QByteArrayView(reinterpret_cast<const char *>(&bytes), sizeof bytes));
                    h.addData(QByteArrayView(p, bytes));
                }
            }
        }
    }
    // The statement has to be finalized first: sqlite3_close refuses a connection that still has
    // one. Finalizing a null statement does nothing.
    sqlite3_finalize(st);
    sqlite3_close(db);
    return h.result().toHex();
}

} // namespace

void printDigest(const QString &path)
{
    // The YLD key has SqlaCd as well, which puts the sequela rows of one cause in a settled order.
    // SQLite leaves the order of rows with equal keys open, so these columns must tell a table's
    // rows apart.
    struct {
        const char *table, *key;
    } const tables[] = {{"RsltYLD", "BPUID, YEAR, DAPID, COBCd, SqlaCd, ASG"},
                        {"RsltYLL", "BPUID, YEAR, DAPID, COBCd, ASG"},
                        {"RsltDALY", "BPUID, YEAR, DAPID, COBCd, ASG"}};
    QCryptographicHash all(QCryptographicHash::Sha256);
    for (const auto &t : tables) {
        qint64 rows = 0;
        const QByteArray d = tableDigest(path, t.table, t.key, rows);
        // The overall digest is taken over the three hex digests in this table order, not over the
        // rows again.
        all.addData(d);
        std::printf("digest %-8s (%lld rows)     : %s\n", t.table, static_cast<long long>(rows), d.constData());
    }
    std::printf("digest of all stored rows          : %s\n", all.result().toHex().constData());
}

void compareLayouts(const QString &dir, const ResultArrays &results, const StudyContext &ctx, bool digest)
{
    // The order counts: index 0 is the earlier layout and 1 today's, and the ratios printed at the
    // end divide entry 1 by entry 0.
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
            createEarlierLayoutStudyDatabase(path);
        else
            createStudyDatabase(path);
        StoreOutcome out;
        {
            // The database lives in its own block so that it is destroyed before the file's size
            // is read and the file removed.
            db::Database d;
            d.open(path);
            QElapsedTimer t;
            // The clock starts once the file is created and opened, so only storeResults is timed.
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
    // A ratio below 1 means today's layout needs less: 1.5 s against an earlier 2.0 s prints 0.75.
    std::printf("today's layout / earlier layout   : time %.2f, processor time %.2f, size %.2f\n",
                seconds[1] / seconds[0], cpu[1] / cpu[0], double(bytes[1]) / double(bytes[0]));
}

} // namespace vorn::bench
