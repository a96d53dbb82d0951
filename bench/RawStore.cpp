// The storing floor: the run's result rows in flat memory, stored the fastest raw way found.
#include "RawStore.h"
#include "Measure.h"
#include "platform/db/Database.h"
#include "platform/value/Runtime.h"
#include "studydb/StudyDatabase.h"
#include <QElapsedTimer>
#include <QStringList>
#include <bit>
#include <cstdio>

namespace vorn::bench {

using vb::Variant;
using vb::VArray;

namespace {

// The fastest raw way found to store rows: multi-row INSERT statements of 500 rows, each prepared once, in one
// transaction, texts bound in place as terminated UTF-8 (each distinct text converted once; a terminated text is
// never copied by SQLite to terminate it). A refused row rolls the transaction back (INSERT OR ROLLBACK), as the
// program's writers have it, so SQLite keeps no journal of each statement.
class RawBatch
{
public:
    // The number of names in columns has to equal cols, and each row's cells are to be added in
    // that order.
    RawBatch(sqlite3 *db, const char *table, const char *columns, int cols) : m_db(db), m_cols(cols)
    {
        m_head = QByteArray("INSERT OR ROLLBACK INTO ") + table + " (" + columns + ") VALUES ";
        // Room for a full batch, so the vector doesn't grow while rows are added: 8 columns make
        // 500 * 8 = 4000 cells.
        m_cells.reserve(size_t(kRows) * size_t(cols));
    }
    ~RawBatch()
    {
        // Rows still waiting are not stored here, so flush() has to be called before the batch
        // goes. Finalizing a statement that was never prepared does nothing.
        for (sqlite3_stmt *st : {m_full, m_tail})
            sqlite3_finalize(st);
    }
    // Only the pointer is kept, and flush() goes on comparing it with later cells, so the text
    // must stay in place and unchanged while the batch lives.
    void text(const QByteArray *t) { m_cells.push_back({t, 0, false, false}); }
    void number(const FlatNumber &v) { m_cells.push_back({nullptr, v.d, v.null, false}); }
    // Carried as a double, which holds any int exactly; a column with INTEGER affinity stores it
    // as an integer again.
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
        // Full batches share one statement and the remainder has another. The tail is prepared for
        // the row count of its first use, so a batch can have remainders of one size only; the
        // callers flush once, at the end.
        sqlite3_stmt *&st = rows == kRows ? m_full : m_tail;
        if (!st) {
            QByteArray sql = m_head;
            // For 3 columns and 2 rows the values read "(?,?,?),(?,?,?)".
            QByteArray tuple = "(";
            for (int c = 0; c < m_cols; ++c)
                tuple += c ? ",?" : "?";
            tuple += ')';
            for (int r = 0; r < rows; ++r)
                sql += (r ? "," : "") + tuple;
            // The persistent flag tells SQLite that the statement will be kept and used many
            // times.
            if (sqlite3_prepare_v3(m_db, sql.constData(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &st, nullptr)
                != SQLITE_OK)
                std::fprintf(stderr, "raw insert: %s\n", sqlite3_errmsg(m_db));
        }
        // A statement keeps its values from one step to the next: only those that differ are bound again.
        std::vector<Cell> &bound = rows == kRows ? m_boundFull : m_boundTail;
        // On first use this adds entries with set false, so that every parameter is bound once
        // before any can be skipped.
        bound.resize(m_cells.size(), Cell{nullptr, 0, false, false});
        for (size_t i = 0; i < m_cells.size(); ++i) {
            const Cell &c = m_cells[i];
            Cell &b = bound[i];
            // Texts are compared by address, which works because each distinct text is held once.
            // Numbers are compared by their bits, so 0.0 and -0.0 count as different and a NaN
            // matches itself. A year repeated down the rows is thus bound on the first batch only.
            if (b.set && b.t == c.t && b.null == c.null && std::bit_cast<quint64>(b.d) == std::bit_cast<quint64>(c.d))
                continue;
            // SQLite numbers parameters from 1. The length -1 has it read up to the terminator,
            // and SQLITE_STATIC has it use the bytes without copying them.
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
        // A reset leaves the bindings as they are, which the comparison with bound relies on.
        sqlite3_reset(st);
        // Keeps its memory for the next batch.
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
    // The cells waiting to be stored, row after row.
    std::vector<Cell> m_cells;
    sqlite3_stmt *m_full = nullptr, *m_tail = nullptr;
};

FlatNumber flatNumber(const Variant &v)
{
    return {v.isNull() ? 0 : v.toDouble(), v.isNull()};
}

// Both settingsOf functions go through this one list, so their results have the same names in the
// same order and can be compared as text.
const char *const kWriteSettings[] = {"foreign_keys", "journal_mode", "synchronous", "cache_size",
                                      "page_size",    "locking_mode", "temp_store",  "cache_spill"};

} // namespace

// Does all the Variant reading and text conversion ahead of the insert, so none of it is timed as
// storing. The values carry no keys: rawInsert finds the row of each by walking the same loops in
// the same order.
FlatResultRows::FlatResultRows(const vorn::ResultArrays &r, const vorn::LabelSources &s)
{
    const VArray &A = r.ArrYld;
    years = A.ubound(1) + 1;
    bpus = A.ubound(2) + 1;
    daps = A.ubound(3) + 1;
    causes = A.ubound(4) + 1;
    for (int b = 0; b < bpus; ++b)
        bpuIds.push_back(s.VctrBPULst.value({b}).toString().toUtf8());
    for (int c = 0; c < causes; ++c) {
        causeCodes.push_back(s.MtxCobCd.value({c, 0}).toString().toUtf8());
        sequelae.emplace_back();
        // Column 1 of a cause holds an array of its sequela codes. The Variant is kept in a local
        // so that the reference to its array stays valid through the loop.
        const Variant list = s.MtxCobCd.value({c, 1});
        const VArray &codes = list.array();
        for (int q = codes.lbound(1); q <= codes.ubound(1); ++q)
            sequelae.back().push_back(codes.value({q}).toString().toUtf8());
    }
    // The group labels come from the first cause's table alone and stand for every cause, so all
    // tables must have the same groups in the same order.
    const Variant firstTable = A.value({0, 0, 0, 0, 0, 0});
    const VArray &first = firstTable.array();
    for (int a = 0; a <= first.ubound(2); ++a)
        labels.push_back(first.value({0, a, 1}).toString().toUtf8());
    for (int a = 0; a <= r.ArrYll.ubound(5); ++a)
        yllLabels.push_back(r.ArrYll.value({0, 0, 0, 0, a, 1}).toString().toUtf8());
    for (int a = 0; a <= r.ArrDaly.ubound(5); ++a)
        dalyLabels.push_back(r.ArrDaly.value({0, 0, 0, 0, a, 1}).toString().toUtf8());
    for (int k = 0; k <= s.MtxDAP.ubound(1); ++k)
        dapIds.push_back(s.MtxDAP.value({k, 0}).toLong());
    for (int y = 0; y < years; ++y)
        yearValues.push_back(s.VctrYrLst.value({y}).toLong());
    // The YLD's sequela rows, row after row.
    for (int y = 0; y < years; ++y)
        for (int b = 0; b < bpus; ++b)
            for (int k = 0; k < daps; ++k)
                for (int c = 0; c < causes; ++c) {
                    const Variant table = A.value({y, b, k, c, 0, 0});
                    const VArray &S = table.array();
                    // The bounds come from the table itself, whereas rawInsert counts by the
                    // sequelae and labels gathered above. The two must agree, or each later row
                    // would get another row's numbers.
                    for (int q = 0; q <= S.ubound(1); ++q)
                        for (int a = 0; a <= S.ubound(2); ++a) {
                            yld.push_back(flatNumber(S.value({q, a, 2})));
                            yld.push_back(flatNumber(S.value({q, a, 3})));
                        }
                }
    for (const bool isDaly : {false, true}) {
        const VArray &X = isDaly ? r.ArrDaly : r.ArrYll;
        const size_t groups = (isDaly ? dalyLabels : yllLabels).size();
        // A DALY row has two values, in columns 2 and 3, and a YLL row only the one in column 2.
        const int nv = isDaly ? 2 : 1;
        std::vector<FlatNumber> &values = isDaly ? daly : yll;
        for (int y = 0; y < years; ++y)
            for (int b = 0; b < bpus; ++b)
                for (int k = 0; k < daps; ++k)
                    for (int c = 0; c < causes; ++c)
                        for (size_t a = 0; a < groups; ++a)
                            for (int m = 0; m < nv; ++m)
                                values.push_back(flatNumber(X.value({y, b, k, c, int(a), 2 + m})));
    }
}

// The caller owns the connection and has to close it.
sqlite3 *openLikeProgram(const QString &path)
{
    sqlite3 *db = nullptr;
    // NOMUTEX leaves out SQLite's own locking of the connection, so only one thread may use it at
    // a time.
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE,
                    nullptr);
    sqlite3_extended_result_codes(db, 1);
    // A locked database is retried for up to three seconds before a statement fails.
    sqlite3_busy_timeout(db, 3000);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    // The count makes SQLite read the schema now and not in the first timed statement. Foreign
    // keys are set for each connection, and the setting has no effect inside a transaction, so it
    // comes before any BEGIN.
    sqlite3_exec(db, "SELECT count(*) FROM sqlite_schema; PRAGMA foreign_keys = ON", nullptr, nullptr, nullptr);
    return db;
}

QString settingsOf(sqlite3 *db)
{
    QStringList words;
    for (const char *name : kWriteSettings) {
        sqlite3_stmt *st = nullptr;
        const QByteArray sql = QByteArray("PRAGMA ") + name;
        QString value = QStringLiteral("?");
        // The step is tried only when the prepare succeeded; a setting that gives no row is shown
        // as "?".
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            value = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
        // The text has to be copied into value before this, because finalizing frees it.
        sqlite3_finalize(st);
        words << QString::fromLatin1(name) + u'=' + value;
    }
    return words.join(u' ');
}

QString settingsOf(vorn::db::Database &d)
{
    QStringList words;
    for (const char *name : kWriteSettings) {
        // Reads each setting as a table, through the program's own query class.
        vorn::db::Query q = d.query(QStringLiteral("SELECT * FROM pragma_%1").arg(QString::fromLatin1(name)));
        words << QString::fromLatin1(name) + u'=' + (q.next() ? vb::CStr(q.value(0)) : QStringLiteral("?"));
    }
    return words.join(u' ');
}

qint64 rawInsert(const QString &path, const FlatResultRows &f, double &seconds, bool checksOff, QString *settings,
                 double *processor)
{
    sqlite3 *db = openLikeProgram(path);
    // Leaves out the tables' CHECK constraints, so the difference between two runs shows what they
    // cost.
    if (checksOff)
        sqlite3_exec(db, "PRAGMA ignore_check_constraints = ON", nullptr, nullptr, nullptr);
    // Read before the first timed step, so it adds nothing to the seconds.
    if (settings)
        *settings = settingsOf(db);
    const int ny = f.years, nb = f.bpus, nk = f.daps, nc = f.causes;
    QElapsedTimer t;
    seconds = 0;
    qint64 rows = 0;
    bool begun = false;
    double cpu = 0;
    // Adds up the clock and processor time of each insert. BEGIN runs inside the first one and is
    // counted with it, while opening the database is not.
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
    timed([&] {
        RawBatch yld(db, "RsltYLD", "YEAR, BPUID, DAPID, COBCd, SqlaCd, ASG, IYLD, PYLD", 8);
        // Moves two values per row in step with the loops. A cause with 3 sequelae and 20 groups,
        // over 2 BPUs and 4 DAP sets, makes 3 * 20 * 2 * 4 = 480 rows a year and uses 960 values.
        const FlatNumber *v = f.yld.data();
        for (int y = 0; y < ny; ++y)
            for (int b = 0; b < nb; ++b)
                for (int k = 0; k < nk; ++k)
                    for (int c = 0; c < nc; ++c)
                        for (size_t q = 0; q < f.sequelae[size_t(c)].size(); ++q)
                            for (size_t a = 0; a < f.labels.size(); ++a, ++rows, v += 2) {
                                // The calls follow the column list given to the batch; a change to
                                // one needs the same change in the other.
                                yld.integer(f.yearValues[size_t(y)]);
                                yld.text(&f.bpuIds[size_t(b)]);
                                yld.integer(f.dapIds[size_t(k)]);
                                yld.text(&f.causeCodes[size_t(c)]);
                                yld.text(&f.sequelae[size_t(c)][q]);
                                yld.text(&f.labels[a]);
                                yld.number(v[0]);
                                yld.number(v[1]);
                                yld.rowDone();
                            }
        // Stores the last rows when they don't fill a batch, and does nothing when they do.
        yld.flush();
    });
    for (const bool daly : {false, true}) {
        const std::vector<QByteArray> &groups = daly ? f.dalyLabels : f.yllLabels;
        const int nv = daly ? 2 : 1;
        timed([&] {
            // These tables are given BPUID before YEAR, the other way round from RsltYLD, and the
            // calls below follow that.
            RawBatch batch(db, daly ? "RsltDALY" : "RsltYLL",
                           daly ? "BPUID, YEAR, DAPID, COBCd, ASG, IDALY, PDALY"
                                : "BPUID, YEAR, DAPID, COBCd, ASG, IYLL",
                           daly ? 7 : 6);
            // Moves on by nv values a row, the same count the constructor stored.
            const FlatNumber *v = (daly ? f.daly : f.yll).data();
            for (int y = 0; y < ny; ++y)
                for (int b = 0; b < nb; ++b)
                    for (int k = 0; k < nk; ++k)
                        for (int c = 0; c < nc; ++c)
                            for (size_t a = 0; a < groups.size(); ++a, ++rows, v += nv) {
                                batch.text(&f.bpuIds[size_t(b)]);
                                batch.integer(f.yearValues[size_t(y)]);
                                batch.integer(f.dapIds[size_t(k)]);
                                batch.text(&f.causeCodes[size_t(c)]);
                                batch.text(&groups[a]);
                                for (int m = 0; m < nv; ++m)
                                    batch.number(v[m]);
                                batch.rowDone();
                            }
            batch.flush();
        });
    }
    // The commit is part of the cost of storing and is added to both times. By now each batch has
    // finalized its statements.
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

void createBareResultTables(const QString &path)
{
    sqlite3 *db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    // SQLite fixes the page size when the file is first written, so this has to come before the
    // first CREATE TABLE.
    const QByteArray pageSize = "PRAGMA page_size = " + QByteArray::number(kStudyPageSize);
    sqlite3_exec(db, pageSize.constData(), nullptr, nullptr, nullptr);
    // The tables have no keys, indexes or constraints, so an insert into them pays for the rows
    // alone. EstDt and RsltYLL's PYLL are not among the columns rawInsert fills, and stay NULL.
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

} // namespace vorn::bench
