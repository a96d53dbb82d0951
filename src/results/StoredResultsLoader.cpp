// LoadStroedResults: the result tables read back into the three result arrays, each table in one ordered pass
// (StoredRowReader reads the rows, StoredArrayFiller places them).
#include "results/StoredResultsLoader.h"
#include "kernel/DalyBuilder.h"
#include "platform/db/Transaction.h"
#include "platform/value/Background.h"
#include "platform/value/Runtime.h"
#include "results/StoredArrayFiller.h"
#include "results/StoredKeyCensus.h"
#include "results/StoredPartners.h"
#include <QElapsedTimer>
#include <cstring>
#include <exception>
#include <algorithm>
#include <array>
#include <atomic>
#include <functional>

namespace vorn {

using vb::Variant;
using vb::VArray;
using vb::VbError;

namespace {

QString lbl(const char *s)
{
    return QString::fromLatin1(s);
}

class Loader
{
public:
    Loader(db::Database &db, const LabelSources &study, const QString &id, ui::Progress *progress)
        : lists(study), m_db(db), m_id(id), m_p(progress)
    {
        nYears = lists.nYears;
        nBpus = lists.nBpus;
        nDaps = lists.nDaps;
        nCauses = lists.nCauses;
        nYld = lists.nYld;
        nYll = lists.nYll;
    }

    const stored::StudyLists lists;
    int nYears, nBpus, nDaps, nCauses, nYld, nYll;

    void label(const QString &t)
    {
        if (m_p)
            m_p->setText(t);
    }
    void bar(int v)
    {
        if (m_p)
            m_p->setValue(v);
    }
    void line(const QString &t, LoadOutcome &out)
    {
        out.lines << t;
        if (m_p)
            m_p->addLine(t);
    }

    const Variant &year(int y) const { return lists.year(y); }
    const Variant &bpu(int b) const { return lists.bpu(b); }
    const Variant &dap(int k) const { return lists.dap(k); }

    bool exists(const QString &sql, const db::Params &params)
    {
        db::Query q = m_db.query(sql, params);
        return q.next();
    }
    QString studyBpus() const { return lbl("BPUID IN (SELECT BPUID FROM \"_DctBPU\" WHERE BDSId = ?)"); }

    // Step 2: true to go on; at the first combination without DALY rows the question decides.
    bool missingDataCheck(const AskContinue &ask)
    {
        const QString sql = QStringLiteral("SELECT YEAR FROM \"%1\" WHERE YEAR = ? AND BPUID = ? AND DAPID = ? LIMIT 1")
                                .arg(lbl(kRsltDaly.table));
        for (int y = 0; y < nYears; ++y)
            for (int b = 0; b < nBpus; ++b)
                for (int k = 0; k < nDaps; ++k)
                    if (!exists(sql, {year(y), bpu(b), dap(k)}))
                        return ask ? ask(lbl(kMissingDataQuestion)) : false;
        return true;
    }

    // The presence tests of the three kinds.
    bool yldPresent()
    {
        return exists(QStringLiteral("SELECT YEAR FROM \"%1\" WHERE YEAR = ? AND %2 LIMIT 1")
                          .arg(lbl(kRsltYld.table), studyBpus()),
                      {year(0), m_id});
    }
    bool yllPresent()
    {
        return exists(QStringLiteral("SELECT YEAR FROM \"%1\" WHERE DAPID = ? AND %2 LIMIT 1")
                          .arg(lbl(kRsltYll.table), studyBpus()),
                      {dap(0), m_id});
    }
    bool dalyPresent()
    {
        const QString sql = QStringLiteral("SELECT YEAR FROM \"%1\" WHERE DAPID = ? AND %2 LIMIT 1")
                                .arg(lbl(kRsltDaly.table), studyBpus());
        for (int k = 0; k < nDaps; ++k)
            if (!exists(sql, {dap(k), m_id}))
                return false;
        return true;
    }

private:
    db::Database &m_db;
    QString m_id;
    ui::Progress *m_p;
};

// The BPUs a query reads side by side.
constexpr int kBatch = 8;

// The errors a table's loading records, kept to be passed on in the order of the tables.
class RecordedErrors : public vb::ErrorSink
{
public:
    struct Error {
        int number;
        QString description, source;
    };
    void record(int number, const QString &description, const QString &source) override
    {
        list.push_back({number, description, source});
    }
    std::vector<Error> list;
};

// A table's runs passed from the thread that reads them to the one that places them, a few dozen at a time
// (a chunk): the reading (mostly SQLite's) and the placing then take their time side by side instead of one after
// the other.
// A run copied out of the reader's buffers, or a batch's beginning or end.
struct RunItem {
    enum Kind { Begin, Placed, End } kind = Placed;
    int y = 0, first = 0, count = 0; // Begin and End: the batch
    stored::Run run;
    std::vector<stored::Row> rows;
    std::vector<QByteArray> sqlaKeys;
    std::vector<int> daps;
    QByteArray causeKey, causeCode;
    std::vector<char> seen; // End: whether (slot, DAP set) had rows, slot by slot
    // The run pointed at this item's own copies (its place may have changed since they were made).
    const stored::Run &placed()
    {
        run.rows = rows;
        run.sqlaKeys = &sqlaKeys;
        run.daps = &daps;
        run.causeKey = &causeKey;
        run.causeCode = &causeCode;
        return run;
    }
};
// Items a few dozen at a time; a chunk placed comes back to be filled again, its items' memory with it.
struct RunChunk {
    std::vector<RunItem> items;
    size_t used = 0;
    RunItem &next(RunItem::Kind kind)
    {
        if (used == items.size())
            items.emplace_back();
        RunItem &it = items[used++];
        it.kind = kind;
        return it;
    }
};

constexpr size_t kRunsAChunk = 32, kChunksAhead = 16;

// One table read and placed on one connection: for every year and batch of BPUs one query per BPU in key order,
// whose rows the filler places as they come. The BPUs of a batch are read side by side, a run at a time:
// neighbouring BPUs are neighbouring cells, so a run's cells of the batch's BPUs share the memory the processor
// fetches, where one BPU after another would fetch all of the array's memory for each.
struct TableLoad {
    const ResultTableDef *table = nullptr;
    const VArray *groupList = nullptr; // the study's groups the run lays the kind on
    RecordedErrors values, places;     // the stored values that are no result; the rows left out or lacking
    int badValues = 0;
    std::vector<size_t> partial; // the filler's partialSums
    // The rows are read on a thread of their own while this one places them (the connection is the table's own).
    bool pipelined = false;
    qint64 notLoaded = 0;       // values loaded as Null, rows left out, cells without a row
    std::atomic<int> placed{0}; // causes placed so far

    // tick (if any) after every run; a set stop ends the reading (nothing is returned).
    VArray load(db::Database &db, const stored::StudyLists &l, const std::function<void()> &tick,
                const std::atomic<bool> *stop)
    {
        stored::RowReader rows(db, l, &values);
        stored::ArrayFiller filler(l, &places);
        filler.begin(*table, *groupList);
        if (pipelined) {
            if (!placePiped(rows, filler, l, tick, stop))
                return VArray();
        } else {
            int n = 0;
            const bool read = readBatches(
                rows, l, stop, [&](int y, int, int count) { filler.beginBatch(y, count); },
                [&](const stored::Run &run) {
                    filler.place(run);
                    if (tick)
                        tick();
                    return true;
                },
                [&](int first, int count) {
                    for (int i = 0; i < count; ++i)
                        for (int k = 0; k < l.nDaps; ++k)
                            if (rows.seen(i, k))
                                n += sequelaTablesOfBatch(filler, l, first + i, k);
                    placed.store(n, std::memory_order_relaxed);
                    return true;
                });
            if (!read)
                return VArray();
        }
        badValues = rows.badValues();
        partial = filler.partialSums();
        VArray filled = filler.take();
        notLoaded = badValues + filler.notLoaded() + stored::nameKeysOutside(db, *table, l, &places);
        return filled;
    }

private:
    // Every year's batches of BPUs read in turn: begin(y, first, count), each of the batch's runs, then
    // end(first, count), when rows.seen tells which of its (slot, DAP set) had rows. False when stopped, or when
    // each or end gave false.
    template <typename Begin, typename Each, typename End>
    bool readBatches(stored::RowReader &rows, const stored::StudyLists &l, const std::atomic<bool> *stop, Begin begin,
                     Each each, End end)
    {
        stored::Run run;
        for (int y = 0; y < l.nYears; ++y)
            for (int first = 0; first < l.nBpus; first += kBatch) {
                if (stop && stop->load(std::memory_order_relaxed))
                    return false;
                const int count = std::min(kBatch, l.nBpus - first);
                rows.open(*table, y, first, count);
                begin(y, first, count);
                while (rows.next(run))
                    if (!each(run))
                        return false;
                if (!end(first, count))
                    return false;
            }
        return true;
    }

    // Every cause of a (BPU, DAP set) with rows gets its sequela table, rows or not. Returns the causes placed.
    int sequelaTablesOfBatch(stored::ArrayFiller &filler, const stored::StudyLists &l, int b, int k) const
    {
        if (table->sequela)
            filler.emptySequelaTables(b, k);
        return l.nCauses;
    }
    // The reading (readBatches) on a thread of its own, the placing here in the same order. False when stopped.
    bool placePiped(stored::RowReader &rows, stored::ArrayFiller &filler, const stored::StudyLists &l,
                    const std::function<void()> &tick, const std::atomic<bool> *stop)
    {
        vb::BoundedPipe<RunChunk> pipe(kChunksAhead);
        vb::BackgroundJobs reader;
        reader.start([&](const std::atomic<bool> &) {
            const vb::ValueReadsOnly valueReads;
            std::exception_ptr failure;
            try {
                RunChunk chunk;
                const auto item = [&](RunItem::Kind kind) -> RunItem & { return chunk.next(kind); };
                const auto send = [&] {
                    const bool going = pipe.put(std::move(chunk));
                    chunk = pipe.fresh();
                    return going;
                };
                // Into the item's own buffer, which keeps its memory from one run to the next.
                const auto copyBytes = [](QByteArray &to, const QByteArray *from) {
                    if (!from) {
                        to.clear();
                        return;
                    }
                    to.resize(from->size());
                    if (!from->isEmpty())
                        std::memcpy(to.data(), from->constData(), size_t(from->size()));
                };
                const bool read = readBatches(
                    rows, l, stop,
                    [&](int y, int first, int count) {
                        RunItem &begin = item(RunItem::Begin);
                        begin.y = y;
                        begin.first = first;
                        begin.count = count;
                    },
                    [&](const stored::Run &run) {
                        RunItem &it = item(RunItem::Placed);
                        it.run = run;
                        it.rows.assign(run.rows.begin(), run.rows.end());
                        const int nSqla = run.sqlaKeys ? run.nSqla : 0;
                        it.sqlaKeys.resize(size_t(nSqla));
                        for (int i = 0; i < nSqla; ++i)
                            copyBytes(it.sqlaKeys[size_t(i)], &(*run.sqlaKeys)[size_t(i)]);
                        if (run.daps)
                            it.daps.assign(run.daps->begin(), run.daps->end());
                        else
                            it.daps.clear();
                        copyBytes(it.causeKey, run.causeKey);
                        copyBytes(it.causeCode, run.causeCode);
                        return chunk.used < kRunsAChunk || send();
                    },
                    [&](int first, int count) {
                        RunItem &end = item(RunItem::End);
                        end.first = first;
                        end.count = count;
                        end.seen.assign(size_t(count) * size_t(l.nDaps), 0);
                        for (int i = 0; i < count; ++i)
                            for (int k = 0; k < l.nDaps; ++k)
                                end.seen[size_t(i) * size_t(l.nDaps) + size_t(k)] = rows.seen(i, k) ? 1 : 0;
                        return send();
                    });
                if (!read) {
                    if (stop && stop->load(std::memory_order_relaxed))
                        throw StopReading();
                    return; // the placing side gave up
                }
            } catch (...) {
                failure = std::current_exception();
            }
            pipe.close(failure);
        });
        // The reader is asked to stop however this side ends (and then joined, with the jobs' end).
        struct Abandon {
            vb::BoundedPipe<RunChunk> &pipe;
            ~Abandon() { pipe.abandon(); }
        } abandon{pipe};

        int n = 0;
        RunChunk chunk;
        try {
            while (pipe.take(chunk, tick)) {
                for (size_t at = 0; at < chunk.used; ++at) {
                    RunItem &it = chunk.items[at];
                    if (it.kind == RunItem::Begin) {
                        filler.beginBatch(it.y, it.count);
                    } else if (it.kind == RunItem::Placed) {
                        // The sequela codes a run names are its first nSqla: here they are all it holds.
                        filler.place(it.placed());
                        if (tick)
                            tick();
                    } else {
                        for (int i = 0; i < it.count; ++i)
                            for (int k = 0; k < l.nDaps; ++k)
                                if (it.seen[size_t(i) * size_t(l.nDaps) + size_t(k)])
                                    n += sequelaTablesOfBatch(filler, l, it.first + i, k);
                        placed.store(n, std::memory_order_relaxed);
                    }
                }
                chunk.used = 0;
                pipe.giveBack(std::move(chunk));
            }
        } catch (const StopReading &) {
            return false;
        }
        return true;
    }

    struct StopReading {
    };
};

// The errors of tables 0 .. last as they are passed on: the first hundred values that are no result named,
// each table's rows left out or lacking, then (after all three) the count of the rest of the values.
void passOn(vb::ErrorSink *errors, const TableLoad *tables, int last, bool count)
{
    if (!errors)
        return;
    int named = 0, bad = 0;
    for (int i = 0; i <= last; ++i) {
        for (const RecordedErrors::Error &e : tables[i].values.list)
            if (named++ < stored::kNamedBadValues)
                errors->record(e.number, e.description, e.source);
        for (const RecordedErrors::Error &e : tables[i].places.list)
            errors->record(e.number, e.description, e.source);
        bad += tables[i].badValues;
    }
    if (count)
        stored::countMoreBadValues(errors, bad);
}

// Three connections on the file db has open, each in a read transaction that has taken the file's read lock while
// db holds its own (so all three read one state of the file): false (and none kept) when they cannot all be had.
bool openSideConnections(db::Database &db, std::array<db::Database, 3> &conns)
{
    if (db.transactionDepth() != 1 || db.isReadOnly() || db.path().isEmpty())
        return false;
    try {
        for (db::Database &c : conns) {
            c.open(db.path(), db::Database::Access::ReadOnly);
            c.begin();
            db::Query q = c.query(QStringLiteral("SELECT 1 FROM sqlite_schema LIMIT 1"));
            q.next();
        }
    } catch (const VbError &) {
        for (db::Database &c : conns)
            c.close();
        return false;
    }
    return true;
}

// The DALY's sequela tables, which are not stored, as the computation makes them: on the YLD groups each cause's
// the YLD's own table (shared), on the YLL groups the YLD's table laid on them.
void layDalySequelae(ResultArrays &loaded, const stored::StudyLists &l, int side, const VArray &mapping)
{
    const vb::CellIndex yld(loaded.ArrYld), daly(loaded.ArrDaly);
    VArray::TypedWriter put(loaded.ArrDaly);
    for (int c = 0; c < l.nCauses; ++c) {
        if (l.sequelae[size_t(c)].count <= 0)
            continue;
        for (int y = 0; y < l.nYears; ++y)
            for (int b = 0; b < l.nBpus; ++b)
                for (int k = 0; k < l.nDaps; ++k) {
                    Variant table = loaded.ArrYld.cellAt(yld.place(y, b, k, c, 0, 0));
                    if (!table.isArray())
                        continue;
                    if (side == 1)
                        table = dalySequelaeOnYllGroups(table.array(), l.study.ArrAsgYll, mapping);
                    put.set(daly.place(y, b, k, c, 0, 0), std::move(table));
                }
    }
}

} // namespace

QString loadErrorText(const QString &description)
{
    return QStringLiteral("There is an error in loading the stored Results. The error is: ") + description;
}

LoadOutcome LoadStroedResults(db::Database &db, const LabelSources &study, const QString &sBDSId, ResultArrays &results,
                              ui::Progress *progress, const AskContinue &ask, ui::NoticeSink *messages,
                              vb::ErrorSink *errors, const std::function<void()> &whileWaiting)
{
    LoadOutcome out;
    try {
        // One read transaction: every query sees the same file, and the file is locked once.
        const bool nested = db.transactionDepth() > 0;
        db::Transaction read(db);
        Loader L(db, study, sBDSId, progress);
        if (progress)
            progress->setMaximum(L.nYears * L.nBpus * L.nDaps * L.nCauses);
        if (!L.missingDataCheck(ask)) {
            out.end = LoadEnd::Declined;
            return out;
        }
        L.bar(0);
        // The typed arrays are read by value from here: a read by reference would be an error.
        const vb::ValueReadsOnly valueReads;

        // Whether each kind is there, before anything is built: a kind missing leaves memory as it was.
        const bool yld = L.yldPresent(), yll = L.yllPresent(), daly = L.dalyPresent();
        const struct {
            bool present;
            const char *kind;
        } kinds[] = {{yld, kRsltYld.kind}, {yll, kRsltYll.kind}, {daly, kRsltDaly.kind}};
        if (!yld || !yll || !daly) {
            for (const auto &k : kinds)
                if (!k.present) {
                    L.line(QStringLiteral("No %1 results present in the Table for the study ").arg(lbl(k.kind))
                               + sBDSId,
                           out);
                    L.bar(0);
                    L.label(QStringLiteral("%1 results are not loaded for ").arg(lbl(k.kind)) + sBDSId);
                }
            out.end = LoadEnd::NotPresent;
            return out;
        }

        // The arrays in memory go before the loaded ones are built, so memory holds one set at a time; from here
        // an error leaves the three arrays empty (never a mix of earlier and loaded ones).
        results.clearArrays();
        ResultArrays loaded;
        loaded.VctrYldLbls = results.VctrYldLbls;
        loaded.VctrYllLbls = results.VctrYllLbls;
        loaded.VctrDalyLbls = results.VctrDalyLbls;

        // The three tables are read side by side when they can each have a connection of their own: RsltYLD's on
        // this thread, where the arrays in memory were let go (its many small sequela tables take the room they
        // left), the others' on threads of their own. Otherwise they are read one after another on db.
        const ResultTableDef *tables[3] = {&kRsltYld, &kRsltYll, &kRsltDaly};
        // The DALY on the groups the run lays it on (the YLL's where they are the coarser).
        VArray mapping;
        const int side = dalyGroupSide(Variant(study.ArrAsgYld), Variant(study.ArrAsgYll), mapping);
        const VArray *groups[3] = {&study.ArrAsgYld, &study.ArrAsgYll, side == 1 ? &study.ArrAsgYll : &study.ArrAsgYld};
        VArray *arrays[3] = {&loaded.ArrYld, &loaded.ArrYll, &loaded.ArrDaly};
        const char *loadedLines[3] = {"YLD results Loaded ", "YLL results Loaded", "DALY results Loaded"};
        TableLoad load[3];
        for (int i = 0; i < 3; ++i) {
            load[i].table = tables[i];
            load[i].groupList = groups[i];
        }
        std::array<db::Database, 3> conns;
        const bool sideBySide = !nested && openSideConnections(db, conns);
        // whileWaiting every few hundredths of a second while this thread loads.
        QElapsedTimer paced;
        paced.start();
        const auto tick = [&] {
            if (whileWaiting && paced.elapsed() >= 30) {
                whileWaiting();
                paced.restart();
            }
        };
        // RsltYLD holds as many rows as the other two together: on its own connection, read beside its placing.
        load[0].pipelined = sideBySide;
        vb::BackgroundJobs jobs;
        if (sideBySide)
            for (int i = 1; i < 3; ++i)
                jobs.start([&, i](const std::atomic<bool> &stop) {
                    // The arrays are read by value on this thread too.
                    const vb::ValueReadsOnly valueReads;
                    *arrays[i] = load[i].load(conns[size_t(i)], L.lists, {}, &stop);
                    conns[size_t(i)].commit();
                });
        for (int i = 0; i < 3; ++i) {
            L.label(QStringLiteral("Loading %1 stored results.....").arg(lbl(tables[i]->kind)));
            try {
                if (i == 0 || !sideBySide) {
                    int shown = -1;
                    *arrays[i] = load[i].load(
                        sideBySide ? conns[0] : db, L.lists,
                        [&] {
                            tick();
                            if (const int n = load[i].placed.load(std::memory_order_relaxed); n != shown)
                                L.bar(shown = n);
                        },
                        nullptr);
                    if (sideBySide)
                        conns[0].commit();
                } else {
                    jobs.wait(i - 1, [&] {
                        L.bar(load[i].placed.load(std::memory_order_relaxed));
                        if (whileWaiting)
                            whileWaiting();
                    });
                }
            } catch (...) {
                jobs.stopAll();
                passOn(errors, load, i, false);
                throw;
            }
            L.line(lbl(loadedLines[i]), out);
            L.bar(0);
            L.label(QStringLiteral("%1 stored results are loaded").arg(lbl(tables[i]->kind)));
        }
        passOn(errors, load, 2, true);
        read.commit();
        if (side >= 0)
            layDalySequelae(loaded, L.lists, side, mapping);
        for (const TableLoad &t : load)
            out.notLoaded += t.notLoaded;
        out.notLoaded += stored::checkDalyPartners(loaded, L.lists, side, mapping, std::move(load[0].partial), errors);

        BuildLabels(loaded, study, messages);
        results = std::move(loaded);
        out.end = LoadEnd::Loaded;
    } catch (const VbError &e) {
        out.end = LoadEnd::Failed;
        out.errorDescription = vb::errorDescription(e);
    } catch (const std::exception &e) {
        out.end = LoadEnd::Failed;
        out.errorDescription = QString::fromLocal8Bit(e.what());
    }
    return out;
}

} // namespace vorn
