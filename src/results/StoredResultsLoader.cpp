// LoadStroedResults: the result tables read back into the three result arrays, each table in one ordered pass
// (StoredRowReader reads the rows, StoredArrayFiller places them).
#include "results/StoredResultsLoader.h"
#include "platform/db/Transaction.h"
#include "platform/value/Runtime.h"
#include "results/StoredArrayFiller.h"
#include <QElapsedTimer>
#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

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

// A batch's end: its labels written, every cause of each (BPU, DAP set) with rows given its sequela table, and the
// bar moved on, BPU by BPU, by the causes placed (n counts them).
template <typename Seen>
void endBatch(stored::ArrayFiller &filler, const stored::StudyLists &l, const ResultTableDef &t, int first, int count,
              Seen seen, int &n, const std::function<void(int)> &bar)
{
    filler.endBatch();
    for (int i = 0; i < count; ++i) {
        for (int k = 0; k < l.nDaps; ++k) {
            if (!seen(i, k))
                continue;
            n += l.nCauses;
            if (t.sequela)
                filler.emptySequelaTables(first + i, k);
        }
        bar(n);
    }
}

// One table read and placed, on the loader's connection or on one of its own: for every year and BPU one query in
// key order, whose rows the filler places as they come. The BPUs of a batch are read side by side, a run at a
// time: neighbouring BPUs are neighbouring cells, so a run's cells of the batch's BPUs share the memory the
// processor fetches, where one BPU after another would fetch all of the array's memory for each.
class TableLoad
{
public:
    TableLoad(db::Database &db, const stored::StudyLists &lists, vb::ErrorSink *errors)
        : m_lists(lists), m_rows(db, lists, errors), m_filler(lists)
    {
    }

    // The array is typed with eight-byte cells for values: stored values come back as doubles (the YLD's too),
    // and an eight-byte cell holds one in place where a four-byte one would send it to the array's side list.
    // bar(n) after each batch with the causes placed so far; a set stop ends the reading (nothing is returned).
    VArray load(const ResultTableDef &t, int groups, const std::function<void(int)> &bar,
                const std::atomic<bool> *stop = nullptr)
    {
        const stored::StudyLists &l = m_lists;
        m_filler.begin(t, groups, t.lastMeasure() + 1, t.layout(VArray::Width::Eight));
        stored::Run run;
        int n = 0;
        for (int y = 0; y < l.nYears; ++y)
            for (int first = 0; first < l.nBpus; first += kBatch) {
                if (stop && stop->load(std::memory_order_relaxed))
                    return VArray();
                const int count = std::min(kBatch, l.nBpus - first);
                m_rows.open(t, y, first, count);
                m_filler.beginBatch(y, count);
                while (m_rows.next(run))
                    m_filler.place(run);
                endBatch(
                    m_filler, l, t, first, count, [this](int i, int k) { return m_rows.seen(i, k); }, n, bar);
            }
        return m_filler.take();
    }
    stored::RowReader &rows() { return m_rows; }

private:
    const stored::StudyLists &m_lists;
    stored::RowReader m_rows;
    stored::ArrayFiller m_filler;
};

// The errors a table's loading records, kept to be passed on in the order a load one table after another gives.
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

// A run as the reader gave it, copied so that the reader can go on; its rows point at the reader's labels, which
// stay in place while the reader lives.
struct RunCopy {
    int slot = 0, bpu = 0;
    const std::vector<int> *daps = nullptr;
    std::vector<int> ownDaps;
    QByteArray causeKey;
    std::vector<stored::Row> rows;
    std::vector<QByteArray> sqlaKeys;
    int nSqla = 0;

    void take(const stored::Run &r)
    {
        slot = r.slot;
        bpu = r.bpu;
        ownDaps.assign(r.daps->begin(), r.daps->end());
        causeKey.resize(r.causeKey->size());
        std::copy(r.causeKey->begin(), r.causeKey->end(), causeKey.begin());
        rows.assign(r.rows->begin(), r.rows->end());
        nSqla = r.nSqla;
        if (sqlaKeys.size() < size_t(nSqla))
            sqlaKeys.resize(size_t(nSqla));
        for (int i = 0; i < nSqla; ++i) {
            const QByteArray &from = (*r.sqlaKeys)[size_t(i)];
            sqlaKeys[size_t(i)].resize(from.size());
            std::copy(from.begin(), from.end(), sqlaKeys[size_t(i)].begin());
        }
    }
    stored::Run view() const
    {
        stored::Run r;
        r.slot = slot;
        r.bpu = bpu;
        r.daps = &ownDaps;
        r.causeKey = &causeKey;
        r.rows = &rows;
        r.sqlaKeys = &sqlaKeys;
        r.nSqla = nSqla;
        return r;
    }
};

// What a table's reader hands to the thread that places its rows: runs of a batch of BPUs, the batch's first
// piece naming its BPUs and its last the DAP sets each had rows of; the last piece of all ends the reading.
struct Piece {
    bool begins = false, ends = false, last = false;
    int y = 0, first = 0, count = 0;
    std::vector<RunCopy> runs;
    size_t used = 0;
    std::vector<char> seen; // by slot and DAP set
};

// Calls a function at most every few hundredths of a second, however often it is asked to.
class Pacer
{
public:
    explicit Pacer(const std::function<void()> &f) : m_f(f) { m_clock.start(); }
    void operator()()
    {
        if (m_f && m_clock.elapsed() >= 30) {
            m_f();
            m_clock.restart();
        }
    }

private:
    const std::function<void()> &m_f;
    QElapsedTimer m_clock;
};

// The three tables read side by side, each on a connection and a thread of its own. The first one's rows are
// placed on the loader's own thread, where the arrays in memory were let go (its many small sequela tables take
// the room they left), while its thread reads on.
class SideBySide
{
public:
    SideBySide(const stored::StudyLists &lists) : m_lists(lists) {}
    ~SideBySide() { stopAll(); }

    // Three connections on the file db has open, each in a read transaction that has taken the file's read lock
    // while db holds its own (so all three read one state of the file): false (and none kept) when they cannot
    // all be had.
    bool open(db::Database &db)
    {
        if (db.transactionDepth() != 1 || db.isReadOnly() || db.path().isEmpty())
            return false;
        try {
            for (Side &s : m_sides) {
                s.conn.open(db.path(), db::Database::Access::ReadOnly);
                s.conn.begin();
                db::Query q = s.conn.query(QStringLiteral("SELECT 1 FROM sqlite_schema LIMIT 1"));
                q.next();
            }
        } catch (const VbError &) {
            for (Side &s : m_sides)
                s.conn.close();
            return false;
        }
        return true;
    }

    void start(int i, const ResultTableDef &t, int groups)
    {
        Side &s = m_sides[size_t(i)];
        s.thread = std::thread([this, &s, &t, groups] {
            // The arrays are read by value on this thread too.
            const vb::ValueReadsOnly valueReads;
            try {
                TableLoad load(s.conn, m_lists, &s.errors);
                s.result = load.load(
                    t, groups, [&s](int n) { s.placed.store(n, std::memory_order_relaxed); }, &m_stop);
                s.badValues = load.rows().badValues();
                s.conn.commit();
            } catch (...) {
                s.failure = std::current_exception();
            }
            {
                const std::lock_guard lock(m_mutex);
                s.done = true;
            }
            m_changed.notify_all();
        });
    }

    // Table 0's reading on its own thread, handing its runs over a few at a time.
    void startReading(const ResultTableDef &t)
    {
        Side &s = m_sides[0];
        m_reader.emplace(s.conn, m_lists, &s.errors);
        s.thread = std::thread([this, &s, &t] {
            const vb::ValueReadsOnly valueReads;
            try {
                read(t);
                s.badValues = m_reader->badValues();
                s.conn.commit();
            } catch (...) {
                s.failure = std::current_exception();
            }
            Piece *end = freePiece(true);
            end->last = true;
            hand(end);
        });
    }

    // Table 0's runs placed here as they come, showing how far it got and calling whileWaiting every few
    // hundredths of a second; its error, if any, is raised here (the others stop first).
    VArray placeHere(const ResultTableDef &t, int groups, const std::function<void(int)> &bar,
                     const std::function<void()> &whileWaiting)
    {
        Side &s = m_sides[0];
        try {
            const stored::StudyLists &l = m_lists;
            stored::ArrayFiller filler(l);
            filler.begin(t, groups, t.lastMeasure() + 1, t.layout(VArray::Width::Eight));
            Pacer pace(whileWaiting);
            int n = 0, first = 0, count = 0;
            for (;;) {
                Piece *p = nextPiece(pace);
                if (p->last)
                    break;
                if (p->begins) {
                    filler.beginBatch(p->y, p->count);
                    first = p->first;
                    count = p->count;
                }
                for (size_t r = 0; r < p->used; ++r) {
                    filler.place(p->runs[r].view());
                    if (r % 16 == 15)
                        pace();
                }
                if (p->ends) {
                    endBatch(
                        filler, l, t, first, count,
                        [p, &l](int i, int k) { return p->seen[size_t(i) * size_t(l.nDaps) + size_t(k)] != 0; }, n,
                        bar);
                    pace();
                }
                giveBack(p);
            }
            s.thread.join();
            if (s.failure)
                std::rethrow_exception(s.failure);
            return filler.take();
        } catch (...) {
            stopAll();
            throw;
        }
    }

    // Waits for table i, showing how far it got; its error, if any, is raised here (the others stop first).
    VArray wait(int i, const std::function<void(int)> &bar, const std::function<void()> &whileWaiting)
    {
        Side &s = m_sides[size_t(i)];
        if (whileWaiting)
            whileWaiting();
        for (;;) {
            {
                std::unique_lock lock(m_mutex);
                if (m_changed.wait_for(lock, std::chrono::milliseconds(30), [&] { return s.done; }))
                    break;
            }
            bar(s.placed.load(std::memory_order_relaxed));
            if (whileWaiting)
                whileWaiting();
        }
        s.thread.join();
        if (s.failure) {
            stopAll();
            std::rethrow_exception(s.failure);
        }
        return std::move(s.result);
    }

    // The errors of tables 0 .. last as a load one table after another records them: the first hundred values
    // that are no result named, then (after all three) the count of the rest.
    void passOn(vb::ErrorSink *errors, int last, bool count) const
    {
        if (!errors)
            return;
        int named = 0, bad = 0;
        for (int i = 0; i <= last; ++i) {
            for (const RecordedErrors::Error &e : m_sides[size_t(i)].errors.list)
                if (named++ < stored::kNamedBadValues)
                    errors->record(e.number, e.description, e.source);
            bad += m_sides[size_t(i)].badValues;
        }
        if (count)
            stored::countMoreBadValues(errors, bad);
    }

private:
    struct Side {
        db::Database conn;
        std::thread thread;
        std::atomic<int> placed{0};
        bool done = false; // guarded by m_mutex
        VArray result;
        std::exception_ptr failure;
        RecordedErrors errors;
        int badValues = 0;
    };
    void stopAll()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stop.store(true);
        }
        m_changed.notify_all();
        for (Side &s : m_sides)
            if (s.thread.joinable())
                s.thread.join();
    }

    // The reader's side: every batch of BPUs read in key order and handed over in pieces.
    void read(const ResultTableDef &t)
    {
        const stored::StudyLists &l = m_lists;
        constexpr size_t kRunsAPiece = 64;
        stored::Run run;
        for (int y = 0; y < l.nYears; ++y)
            for (int first = 0; first < l.nBpus; first += kBatch) {
                const int count = std::min(kBatch, l.nBpus - first);
                m_reader->open(t, y, first, count);
                Piece *p = freePiece(false);
                if (!p)
                    return;
                p->begins = true;
                p->y = y;
                p->first = first;
                p->count = count;
                while (m_reader->next(run)) {
                    if (p->used == kRunsAPiece) {
                        hand(p);
                        if (!(p = freePiece(false)))
                            return;
                    }
                    if (p->runs.size() == p->used)
                        p->runs.emplace_back();
                    p->runs[p->used++].take(run);
                }
                p->ends = true;
                p->seen.resize(size_t(count) * size_t(l.nDaps));
                for (int i = 0; i < count; ++i)
                    for (int k = 0; k < l.nDaps; ++k)
                        p->seen[size_t(i) * size_t(l.nDaps) + size_t(k)] = m_reader->seen(i, k) ? 1 : 0;
                hand(p);
            }
    }
    // An empty piece to fill, once fewer than a few are on their way; nullptr once stopped (unless `always`).
    Piece *freePiece(bool always)
    {
        constexpr size_t kInFlight = 4;
        std::unique_lock lock(m_mutex);
        if (!always)
            m_changed.wait(lock, [&] { return m_stop.load() || m_handed.size() < kInFlight; });
        if (m_stop.load() && !always)
            return nullptr;
        std::unique_ptr<Piece> p;
        if (m_spare.empty()) {
            p = std::make_unique<Piece>();
        } else {
            p = std::move(m_spare.back());
            m_spare.pop_back();
        }
        p->begins = p->ends = p->last = false;
        p->used = 0;
        m_filling.push_back(std::move(p));
        return m_filling.back().get();
    }
    void hand(Piece *p)
    {
        {
            const std::lock_guard lock(m_mutex);
            const auto it = std::find_if(m_filling.begin(), m_filling.end(),
                                         [&](const auto &f) { return f.get() == p; });
            m_handed.push_back(std::move(*it));
            m_filling.erase(it);
        }
        m_changed.notify_all();
    }
    Piece *nextPiece(Pacer &pace)
    {
        for (;;) {
            {
                std::unique_lock lock(m_mutex);
                if (m_changed.wait_for(lock, std::chrono::milliseconds(30), [&] { return !m_handed.empty(); })) {
                    m_placing = std::move(m_handed.front());
                    m_handed.pop_front();
                    break;
                }
            }
            pace();
        }
        m_changed.notify_all();
        return m_placing.get();
    }
    void giveBack(Piece *p)
    {
        const std::lock_guard lock(m_mutex);
        if (m_placing.get() == p)
            m_spare.push_back(std::move(m_placing));
    }

    const stored::StudyLists &m_lists;
    std::array<Side, 3> m_sides;
    std::optional<stored::RowReader> m_reader; // table 0's, whose labels its placed rows point at
    // Table 0's pieces: being filled, handed over in order, being placed, and spare. Guarded by m_mutex.
    std::vector<std::unique_ptr<Piece>> m_filling, m_spare;
    std::deque<std::unique_ptr<Piece>> m_handed;
    std::unique_ptr<Piece> m_placing;
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::condition_variable m_changed;
};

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

        const ResultTableDef *tables[3] = {&kRsltYld, &kRsltYll, &kRsltDaly};
        const int groups[3] = {L.nYld, L.nYll, L.nYld};
        VArray *arrays[3] = {&loaded.ArrYld, &loaded.ArrYll, &loaded.ArrDaly};
        const char *loadedLines[3] = {"YLD results Loaded ", "YLL results Loaded", "DALY results Loaded"};
        const auto bar = [&](int n) { L.bar(n); };
        SideBySide sides(L.lists);
        if (!nested && sides.open(db)) {
            sides.startReading(*tables[0]);
            for (int i = 1; i < 3; ++i)
                sides.start(i, *tables[i], groups[i]);
            for (int i = 0; i < 3; ++i) {
                L.label(QStringLiteral("Loading %1 stored results.....").arg(lbl(tables[i]->kind)));
                try {
                    *arrays[i] = i == 0 ? sides.placeHere(*tables[i], groups[i], bar, whileWaiting)
                                        : sides.wait(i, bar, whileWaiting);
                } catch (...) {
                    sides.passOn(errors, i, false);
                    throw;
                }
                L.line(lbl(loadedLines[i]), out);
                L.bar(0);
                L.label(QStringLiteral("%1 stored results are loaded").arg(lbl(tables[i]->kind)));
            }
            sides.passOn(errors, 2, true);
            read.commit();
        } else {
            TableLoad load(db, L.lists, errors);
            for (int i = 0; i < 3; ++i) {
                L.label(QStringLiteral("Loading %1 stored results.....").arg(lbl(tables[i]->kind)));
                *arrays[i] = load.load(*tables[i], groups[i], bar);
                L.line(lbl(loadedLines[i]), out);
                L.bar(0);
                L.label(QStringLiteral("%1 stored results are loaded").arg(lbl(tables[i]->kind)));
            }
            read.commit();
            load.rows().finish();
        }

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
