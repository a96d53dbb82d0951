// LoadStroedResults: the result tables read back into the three result arrays, each table in one ordered pass
// (StoredRowReader reads the rows, StoredArrayFiller places them).
#include "results/StoredResultsLoader.h"
#include "platform/db/Transaction.h"
#include "platform/value/Runtime.h"
#include "results/StoredArrayFiller.h"
#include <algorithm>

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
    Loader(db::Database &db, const LabelSources &study, const QString &id, ui::Progress *progress,
           vb::ErrorSink *errors)
        : lists(study), m_db(db), m_id(id), m_p(progress), m_rows(db, lists, errors), m_filler(lists, m_rows.labels())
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

    // One kind: for every year and BPU one query in key order, whose rows the filler places as they come. The
    // BPUs of a batch are read side by side, a run at a time: neighbouring BPUs are neighbouring cells, so a run's
    // cells of the batch's BPUs share the memory the processor fetches, where one BPU after another would fetch
    // all of the array's memory for each.
    // The array is typed with eight-byte cells for values: stored values come back as doubles (the YLD's too), and
    // an eight-byte cell holds one in place where a four-byte one would send it to the array's side list.
    VArray load(const ResultTableDef &t, int groups)
    {
        m_filler.begin(t, groups, t.lastMeasure() + 1, t.layout(VArray::Width::Eight));
        constexpr int kBatch = 8;
        stored::Run run;
        int n = 0;
        for (int y = 0; y < nYears; ++y)
            for (int first = 0; first < nBpus; first += kBatch) {
                const int count = std::min(kBatch, nBpus - first);
                m_rows.open(t, y, first, count);
                m_filler.beginBatch(y, count);
                while (m_rows.next(run))
                    m_filler.place(run);
                m_filler.endBatch();
                for (int i = 0; i < count; ++i) {
                    for (int k = 0; k < nDaps; ++k) {
                        if (!m_rows.seen(i, k))
                            continue;
                        n += nCauses;
                        if (t.sequela)
                            m_filler.emptySequelaTables(first + i, k);
                    }
                    bar(n);
                }
            }
        return m_filler.take();
    }

    void finish() { m_rows.finish(); }

private:
    db::Database &m_db;
    QString m_id;
    ui::Progress *m_p;
    stored::RowReader m_rows;
    stored::ArrayFiller m_filler;
};

} // namespace

QString loadErrorText(const QString &description)
{
    return QStringLiteral("There is an error in loading the stored Results. The error is: ") + description;
}

LoadOutcome LoadStroedResults(db::Database &db, const LabelSources &study, const QString &sBDSId, ResultArrays &results,
                              ui::Progress *progress, const AskContinue &ask, ui::NoticeSink *messages,
                              vb::ErrorSink *errors)
{
    LoadOutcome out;
    try {
        // One read transaction: every query sees the same file, and the file is locked once.
        db::Transaction read(db);
        Loader L(db, study, sBDSId, progress, errors);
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

        L.label(QStringLiteral("Loading YLD stored results....."));
        loaded.ArrYld = L.load(kRsltYld, L.nYld);
        L.line(QStringLiteral("YLD results Loaded "), out);
        L.bar(0);
        L.label(QStringLiteral("YLD stored results are loaded"));

        L.label(QStringLiteral("Loading YLL stored results....."));
        loaded.ArrYll = L.load(kRsltYll, L.nYll);
        L.line(QStringLiteral("YLL results Loaded"), out);
        L.bar(0);
        L.label(QStringLiteral("YLL stored results are loaded"));

        L.label(QStringLiteral("Loading DALY stored results....."));
        loaded.ArrDaly = L.load(kRsltDaly, L.nYld);
        L.line(QStringLiteral("DALY results Loaded"), out);
        L.bar(0);
        L.label(QStringLiteral("DALY stored results are loaded"));
        read.commit();
        L.finish();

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
