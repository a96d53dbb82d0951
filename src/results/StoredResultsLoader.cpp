// LoadStroedResults: the result tables read back into the three result arrays, kind by kind.
#include "results/StoredResultsLoader.h"
#include "platform/value/Arith.h"
#include "platform/value/Runtime.h"

namespace vorn {

using vb::Dim;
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
        : m_db(db), m_s(study), m_id(id), m_p(progress)
    {
        nYears = m_s.VctrYrLst.ubound(1) + 1;
        nBpus = m_s.VctrBPULst.ubound(1) + 1;
        nDaps = m_s.MtxDAP.ubound(1) + 1;
        nCauses = m_s.MtxCobCd.ubound(1) + 1;
        nYld = m_s.ArrAsgYld.ubound(1) + 1;
        nYll = m_s.ArrAsgYll.ubound(1) + 1;
        if (nDaps < 1 || nYears < 1 || nBpus < 1 || nCauses < 1)
            throw VbError(vb::err::SubscriptOutOfRange, vb::errorText(vb::err::SubscriptOutOfRange));
        for (int k = 0; k < nDaps; ++k)
            m_dapIds.push_back(vb::CInt(m_s.MtxDAP.at({k, 0})));
    }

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

    const Variant &year(int y) const { return m_s.VctrYrLst.at({y}); }
    const Variant &bpu(int b) const { return m_s.VctrBPULst.at({b}); }
    const Variant &dap(int k) const { return m_dapIds[size_t(k)]; }
    const Variant &cause(int c) const { return m_s.MtxCobCd.at({c, 0}); }

    bool exists(const QString &sql, const db::Params &params)
    {
        db::Recordset rs = m_db.openRecordset(sql, params);
        return !rs.eof();
    }
    // The current study's BPUs, as the presence tests use them.
    QString studyBpus() const { return lbl("BPUID IN (SELECT BPUID FROM \"_DctBPU\" WHERE BDSId = ?)"); }

    // Step 2: true to go on; at the first combination without DALY rows the question decides.
    bool missingDataCheck(const AskContinue &ask)
    {
        for (int y = 0; y < nYears; ++y)
            for (int b = 0; b < nBpus; ++b)
                for (int k = 0; k < nDaps; ++k)
                    if (!exists(lbl("SELECT YEAR FROM \"RsltDALY\" WHERE YEAR = ? AND BPUID = ? AND DAPID = ? LIMIT 1"),
                                {year(y), bpu(b), dap(k)}))
                        return ask ? ask(lbl(kMissingDataQuestion)) : false;
        return true;
    }

    db::Recordset causeRows(const char *table, const char *fields, int y, int b, int k, int c,
                            const Variant *sqla = nullptr)
    {
        QString sql = QStringLiteral("SELECT %1 FROM \"%2\" WHERE YEAR = ? AND BPUID = ? AND COBCd = ? AND DAPID = ?")
                          .arg(lbl(fields), lbl(table));
        db::Params params{year(y), bpu(b), cause(c), dap(k)};
        if (sqla) {
            sql += lbl(" AND SqlaCd = ?");
            params.push_back(*sqla);
        }
        sql += lbl(" ORDER BY ASG");
        return m_db.openRecordset(sql, params);
    }

    VArray resultArray(int groups, int measures) const
    {
        return VArray({Dim{0, nYears - 1}, Dim{0, nBpus - 1}, Dim{0, nDaps - 1}, Dim{0, nCauses - 1},
                       Dim{0, groups - 1}, Dim{0, measures - 1}});
    }

    // The k-th row of a cause goes to age-sex index k: more rows than groups is an error.
    static void checkRow(int k, int groups)
    {
        if (k >= groups)
            throw VbError(vb::err::SubscriptOutOfRange, vb::errorText(vb::err::SubscriptOutOfRange));
    }

    VArray loadYld(int &n)
    {
        VArray arr = resultArray(nYld, 4);
        for (int y = 0; y < nYears; ++y)
            for (int b = 0; b < nBpus; ++b)
                for (int k = 0; k < nDaps; ++k) {
                    if (!exists(lbl("SELECT YEAR FROM \"RsltYLD\" WHERE YEAR = ? AND DAPID = ? AND BPUID = ? LIMIT 1"),
                                {year(y), dap(k), bpu(b)}))
                        continue;
                    for (int c = 0; c < nCauses; ++c) {
                        bar(n++);
                        const Variant &list = m_s.MtxCobCd.at({c, 1});
                        if (list.isArray())
                            loadSequelae(arr, y, b, k, c, list.array());
                        else
                            loadCauseRows(arr, "RsltYLD", "ASG, IYLD, PYLD", 2, nYld, y, b, k, c);
                    }
                }
        return arr;
    }

    void loadSequelae(VArray &arr, int y, int b, int k, int c, const VArray &codes)
    {
        const int nSeq = codes.ubound(1) - codes.lbound(1) + 1;
        VArray S({Dim{0, nSeq - 1}, Dim{0, nYld - 1}, Dim{0, 3}});
        for (int s = 0; s < nSeq; ++s) {
            const Variant &code = codes.at({codes.lbound(1) + s});
            db::Recordset rs = causeRows("RsltYLD", "ASG, IYLD, PYLD", y, b, k, c, &code);
            if (rs.eof())
                continue; // the sequela's row of S stays Empty
            S.at({s, 0, 0}) = code;
            for (int a = 0; a < nYld; ++a) {
                if (rs.eof())
                    throw VbError(vb::err::NoCurrentRecord, lbl("No current record."));
                const Variant asg = rs.value(0);
                S.at({s, a, 1}) = asg;
                arr.at({y, b, k, c, a, 1}) = asg;
                for (int m = 2; m <= 3; ++m) {
                    const Variant v = rs.value(m - 1);
                    S.at({s, a, m}) = v;
                    Variant &sum = arr.at({y, b, k, c, a, m});
                    sum = vb::add(sum.isEmpty() ? Variant(int16_t(0)) : sum, v.isNull() ? Variant(int16_t(0)) : v);
                }
                rs.moveNext();
            }
        }
        arr.at({y, b, k, c, 0, 0}) = Variant(S);
    }

    void loadCauseRows(VArray &arr, const char *table, const char *fields, int values, int groups, int y, int b, int k,
                       int c)
    {
        db::Recordset rs = causeRows(table, fields, y, b, k, c);
        for (int row = 0; !rs.eof(); ++row, rs.moveNext()) {
            checkRow(row, groups);
            for (int f = 0; f <= values; ++f)
                arr.at({y, b, k, c, row, 1 + f}) = rs.value(f);
        }
    }

    VArray loadYll(int &n)
    {
        VArray arr = resultArray(nYll, 3);
        for (int y = 0; y < nYears; ++y)
            for (int b = 0; b < nBpus; ++b)
                for (int k = 0; k < nDaps; ++k) {
                    if (!exists(lbl("SELECT YEAR FROM \"RsltYLL\" WHERE DAPID = ? LIMIT 1"), {dap(k)}))
                        continue;
                    for (int c = 0; c < nCauses; ++c) {
                        bar(n++);
                        loadCauseRows(arr, "RsltYLL", "ASG, IYLL", 1, nYll, y, b, k, c);
                    }
                }
        return arr;
    }

    VArray loadDaly(int &n)
    {
        VArray arr = resultArray(nYld, 4);
        for (int y = 0; y < nYears; ++y)
            for (int b = 0; b < nBpus; ++b)
                for (int k = 0; k < nDaps; ++k) {
                    if (!exists(lbl("SELECT YEAR FROM \"RsltDALY\" WHERE DAPID = ? AND BPUID = ? LIMIT 1"),
                                {dap(k), bpu(b)}))
                        continue;
                    for (int c = 0; c < nCauses; ++c) {
                        bar(n++);
                        loadCauseRows(arr, "RsltDALY", "ASG, IDALY, PDALY", 2, nYld, y, b, k, c);
                    }
                }
        return arr;
    }

    const QString &id() const { return m_id; }

private:
    db::Database &m_db;
    const LabelSources &m_s;
    QString m_id;
    ui::Progress *m_p;
    std::vector<Variant> m_dapIds;
};

} // namespace

QString loadErrorText(const QString &description)
{
    return QStringLiteral("There is an error in loading the stored Results. The error is: ") + description;
}

LoadOutcome LoadStroedResults(db::Database &db, const LabelSources &study, const QString &sBDSId, ResultArrays &results,
                              ui::Progress *progress, const AskContinue &ask, ui::NoticeSink *messages)
{
    LoadOutcome out;
    try {
        Loader L(db, study, sBDSId, progress);
        if (progress)
            progress->setMaximum(L.nYears * L.nBpus * L.nDaps * L.nCauses);
        if (!L.missingDataCheck(ask)) {
            out.end = LoadEnd::Declined;
            return out;
        }
        L.bar(0);
        ResultArrays loaded = results;
        bool complete = true;

        // YLD: present when the first year has rows of the study's BPUs.
        int n = 0;
        loaded.ArrYld.erase();
        if (!L.exists(QStringLiteral("SELECT YEAR FROM \"RsltYLD\" WHERE YEAR = ? AND %1 LIMIT 1").arg(L.studyBpus()),
                      {L.year(0), sBDSId})) {
            L.line(QStringLiteral("No YLD results present in the Table for the study ") + sBDSId, out);
            L.bar(0);
            L.label(QStringLiteral("YLD results are not loaded for ") + sBDSId);
            complete = false;
        } else {
            L.label(QStringLiteral("Loading YLD stored results....."));
            loaded.ArrYld = L.loadYld(n);
            L.line(QStringLiteral("YLD results Loaded "), out);
            L.bar(0);
            L.label(QStringLiteral("YLD stored results are loaded"));
        }

        // YLL: present when the first DAP id has rows of the study's BPUs.
        n = 0;
        loaded.ArrYll.erase();
        if (!L.exists(QStringLiteral("SELECT YEAR FROM \"RsltYLL\" WHERE DAPID = ? AND %1 LIMIT 1").arg(L.studyBpus()),
                      {L.dap(0), sBDSId})) {
            L.line(QStringLiteral("No YLL results present in the Table for the study ") + sBDSId, out);
            L.bar(0);
            L.label(QStringLiteral("YLL results are not loaded for ") + sBDSId);
            complete = false;
        } else {
            L.label(QStringLiteral("Loading YLL stored results....."));
            loaded.ArrYll = L.loadYll(n);
            L.line(QStringLiteral("YLL results Loaded"), out);
            L.bar(0);
            L.label(QStringLiteral("YLL stored results are loaded"));
        }

        // DALY: every chosen DAP id must have rows of the study's BPUs.
        n = 0;
        loaded.ArrDaly.erase();
        for (int k = 0; k < L.nDaps; ++k)
            if (!L.exists(
                    QStringLiteral("SELECT YEAR FROM \"RsltDALY\" WHERE DAPID = ? AND %1 LIMIT 1").arg(L.studyBpus()),
                    {L.dap(k), sBDSId})) {
                L.line(QStringLiteral("No DALY results present in the Table for the study ") + sBDSId, out);
                L.bar(0);
                L.label(QStringLiteral("DALY results are not loaded for ") + sBDSId);
                out.end = LoadEnd::NotPresent;
                return out;
            }
        L.label(QStringLiteral("Loading DALY stored results....."));
        loaded.ArrDaly = L.loadDaly(n);
        L.line(QStringLiteral("DALY results Loaded"), out);
        L.bar(0);
        L.label(QStringLiteral("DALY stored results are loaded"));

        if (!complete) {
            out.end = LoadEnd::NotPresent;
            return out;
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
