#include "compinputs/CauseOfDeath.h"
#include "compinputs/AgeSexGroups.h"
#include "compinputs/InputDetail.h"
#include "compinputs/SingleYears.h"
#include <algorithm>
#include <unordered_map>

namespace vorn {

using vb::Variant;
using vb::VArray;
using vb::VbError;
using namespace inputdetail;

namespace {

struct CsmRecord {
    Variant asg;
    int group = -1;     // the study's YLL group of the label (labelIndex numbering), -1 when not in the study
    int regrouped = -1; // the deaths' regrouped group of the label, -1 when none
    Variant csmp;
    const std::string *asgBytes = nullptr; // the label as stored, for the order; nullptr for Null
};

// Pairs stored records with the study's groups by label. Returns false when the labels differ, with the labels
// missing and those not in the study.
bool pairByLabel(const std::vector<CsmRecord> &records, const VArray &groupLabels, std::vector<int> &index,
                 QString &difference)
{
    index.clear();
    QStringList extra, missing;
    std::vector<bool> seen(size_t(groupLabels.ubound(1) - groupLabels.lbound(1) + 1), false);
    for (const CsmRecord &r : records) {
        if (r.group < 0) {
            extra << textOf(r.asg);
            index.push_back(-1);
        } else {
            index.push_back(r.group);
            seen[size_t(r.group - groupLabels.lbound(1))] = true;
        }
    }
    if (extra.isEmpty() && std::all_of(seen.begin(), seen.end(), [](bool b) { return b; })) {
        difference.clear();
        return true;
    }
    for (size_t g = 0; g < seen.size(); ++g)
        if (!seen[g])
            missing << textOf(groupLabels.at({groupLabels.lbound(1) + int(g)}));
    QStringList parts;
    if (!missing.isEmpty())
        parts << QStringLiteral("missing ") + joinLabels(missing);
    if (!extra.isEmpty())
        parts << QStringLiteral("not in the study ") + joinLabels(extra);
    difference = parts.join(QStringLiteral("; "));
    return parts.isEmpty();
}

// What the rows' codes and labels are to the study, each stored text looked at once: they repeat in every BPU.
class CsmTexts
{
public:
    CsmTexts(const QHash<QString, int> &groups, const QHash<QString, int> &regrouped) : m_labels(groups, regrouped) {}
    // The cause code's number among the distinct labelKeys met so far.
    int code(const db::Query &q, int col)
    {
        auto it = m_codes.find(bytesOf(q.text(col)));
        if (it == m_codes.end()) {
            std::string raw(bytesOf(q.text(col))); // before the value: reading it ends the view
            const QString key = q.isNull(col) ? QString() : labelKey(q.value(col));
            auto known = m_keyIds.constFind(key);
            if (known == m_keyIds.cend())
                known = m_keyIds.insert(key, int(m_keyIds.size()));
            it = m_codes.emplace(std::move(raw), *known).first;
        }
        return it->second;
    }
    int idOfKey(const QString &key) const { return m_keyIds.value(key, -1); }
    // The label cell with its groups.
    void label(const db::Query &q, int col, CsmRecord &r) { m_labels.fill(q, col, r); }

private:
    BytesMap<int> m_codes;
    QHash<QString, int> m_keyIds;
    LabelLookup<CsmRecord> m_labels;
};

QByteArray bpuKey(QByteArrayView bytes)
{
    QByteArray k;
    appendFolded(k, bytes);
    return k;
}

} // namespace

void FnChkCSMTotals(db::Database &db, const StudyContext &ctx, vb::ErrorSink *errors)
{
    if (!ctx.VctrBPULst.isArray() || !ctx.VctrYrLst.isArray() || !ctx.ArrAsgYll.isArray() || !ctx.MtxCobCd.isArray())
        return;
    try {
        const VArray &bpus = ctx.VctrBPULst.array();
        const VArray &years = ctx.VctrYrLst.array();
        const VArray &labels = ctx.ArrAsgYll.array();
        const VArray &causes = ctx.MtxCobCd.array();
        db::Params causeParams;
        for (int c = causes.lbound(1); c <= causes.ubound(1); ++c)
            causeParams.push_back(causes.at({c, 0}));
        // One grouped read per year; the BPU is matched as the database compares it.
        const QString sql = QStringLiteral("SELECT BPUID, ASG, SUM(CSMP) AS csmptot FROM DatCSM WHERE YEAR = ? AND "
                                           "COBCd IN (%1) GROUP BY BPUID, ASG ORDER BY BPUID, ASG")
                                .arg(placeholders(int(causeParams.size())));
        std::vector<BytesMap<QHash<QString, Variant>>> sumsOfYear;
        for (int y = years.lbound(1); y <= years.ubound(1); ++y) {
            db::Params params{years.at({y})};
            params.insert(params.end(), causeParams.begin(), causeParams.end());
            db::Query q = db.query(sql, params);
            auto &byBpu = sumsOfYear.emplace_back();
            while (q.next())
                byBpu[std::string(bytesOf(bpuKey(q.text(0))))].insert(labelKey(q.value(1)), q.value(2));
        }
        for (int b = bpus.lbound(1); b <= bpus.ubound(1); ++b) {
            const QByteArray bkey = bpuKey(textOf(bpus.at({b})).toUtf8());
            const std::string_view key = bytesOf(bkey);
            for (int y = years.lbound(1); y <= years.ubound(1); ++y) {
                const auto &byBpu = sumsOfYear[size_t(y - years.lbound(1))];
                const auto found = byBpu.find(key);
                if (found == byBpu.end())
                    continue;
                const QHash<QString, Variant> &sums = found->second;
                const QString bpu = textOf(bpus.at({b}));
                for (int j = labels.lbound(1); j <= labels.ubound(1); ++j) {
                    const Variant total = sums.value(labelKey(labels.at({j})));
                    if (total.isEmpty() || total.isNull() || numericValue(total) <= 1)
                        continue;
                    recordInputError(errors, inputerr::CsmpAboveOne,
                                     QStringLiteral("CSMP sum for ") + bpu + QStringLiteral("[")
                                         + textOf(labels.at({j})) + QStringLiteral("] is greater than 1")
                                         + inputWhere(bpu, years.at({y}), QStringLiteral("DatCSM")),
                                     QStringLiteral("FnChkCSMTotals"));
                }
            }
        }
    } catch (const VbError &) {
        // Any other error ends the check without an entry; it never stops the computation.
    }
}

bool DBCProc(db::Database &db, StudyContext &ctx, CompInputs &inputs, const InputRun &run)
{
    const QString source = QStringLiteral("DBCProc");
    VArray dbc;
    bool started = false;
    try {
        if (!ctx.VctrYrLst.isArray()) {
            ui::notify(
                run.messages,
                {QStringLiteral("The Input arrays for the current study  ") + ctx.sBDSId
                     + QStringLiteral("  are not defined. Please fill the study year in the Setup of the Study menu"),
                 ui::vbOKOnly});
            return false;
        }
        if (!ctx.VctrBPULst.isArray()) {
            ui::notify(
                run.messages,
                {QStringLiteral("The Input arrays for the current study  ") + ctx.sBDSId
                     + QStringLiteral("  are not defined. Please fill the BPUs in the Population of the Study menu"),
                 ui::vbOKOnly});
            return false;
        }
        if (!ctx.MtxCobCd.isArray()) {
            ui::notify(run.messages, {QStringLiteral("The Input data for DBC array for the current study  ")
                                          + ctx.sBDSId + QStringLiteral("  is not available."),
                                      ui::vbOKOnly});
            return false;
        }
        if (!ctx.ArrAsgYll.isArray())
            ASGDfn(ctx.ArrAgeDfn, 0, ctx.ArrAsgYll, Variant(), run.messages);
        const VArray &labels = ctx.ArrAsgYll.array();
        const VArray &years = ctx.VctrYrLst.array();
        const VArray &bpus = ctx.VctrBPULst.array();
        const VArray &causes = ctx.MtxCobCd.array();
        const int nl = labels.ubound(1) - labels.lbound(1) + 1;

        const Variant R = FnRegroupByAsg(ctx.ArrDth4D, 0, ctx, run.messages);
        QHash<QString, int> regrouped;
        if (R.isArray())
            for (int g = 0; g <= R.array().ubound(3); ++g)
                regrouped.insert(labelKey(R.array().at({0, 0, g, 0})), g);

        const int steps = countOf(ctx.VctrYrLst) * countOf(ctx.VctrBPULst) * (causes.ubound(1) + 1);
        StepProgress progress(run, QStringLiteral("Loading Cause of Death data into Memory.."),
                              QStringLiteral("  Secs"), QStringLiteral("  Secs"), steps, false);
        int counter = 1;

        dbc = VArray({{0, years.ubound(1)}, {0, bpus.ubound(1)}, {0, 0}, {0, causes.ubound(1)}, {0, nl - 1}, {0, 2}});
        started = true;
        const QHash<QString, int> groups = labelIndex(ctx.ArrAsgYll);
        bool mismatch = false;
        bool placed = false;
        CsmTexts texts(groups, regrouped);
        std::vector<QString> causeKeys;
        for (int c = 0; c <= causes.ubound(1); ++c)
            causeKeys.push_back(labelKey(causes.at({c, 0})));
        const std::vector<std::vector<CsmRecord>> noRows;
        for (int y = 0; y <= years.ubound(1); ++y) {
            // One read per year; a BPU is matched as the database compares it, a cause by its labelKey.
            BytesMap<std::vector<std::vector<CsmRecord>>> byBpu;
            if (bpus.ubound(1) >= 0) {
                db::Query q = db.query(QStringLiteral("SELECT BPUID, COBCd, ASG, CSMP FROM DatCSM WHERE YEAR = ?"),
                                       {years.at({y})});
                QByteArray lastBpu;
                std::vector<std::vector<CsmRecord>> *byCause = nullptr;
                while (q.next()) {
                    const QByteArrayView bpu = q.text(0);
                    if (!byCause || bpu != QByteArrayView(lastBpu)) {
                        lastBpu = bpu.toByteArray();
                        byCause = &byBpu[std::string(bytesOf(bpuKey(bpu)))];
                    }
                    const int code = texts.code(q, 1);
                    CsmRecord r;
                    texts.label(q, 2, r);
                    r.csmp = q.value(3);
                    if (byCause->size() <= size_t(code))
                        byCause->resize(size_t(code) + 1);
                    (*byCause)[size_t(code)].push_back(std::move(r));
                }
                // Read in the table's order, which needs no index lookups; each cause's rows in label order.
                for (auto &[key, causesOfBpu] : byBpu)
                    for (std::vector<CsmRecord> &records : causesOfBpu)
                        std::stable_sort(records.begin(), records.end(), [](const CsmRecord &a, const CsmRecord &b) {
                            return nocaseLess(a.asgBytes, b.asgBytes);
                        });
            }
            std::vector<int> causeIds;
            for (const QString &k : causeKeys)
                causeIds.push_back(texts.idOfKey(k));
            for (int b = 0; b <= bpus.ubound(1); ++b) {
                const QString bpu = textOf(bpus.at({b}));
                const QString where = inputWhere(bpu, years.at({y}), QStringLiteral("DatCSM"));
                const QByteArray bkey = bpuKey(bpu.toUtf8());
                const auto rowsOfBpu = byBpu.find(bytesOf(bkey));
                const std::vector<std::vector<CsmRecord>> &byCause = rowsOfBpu == byBpu.end() ? noRows
                                                                                              : rowsOfBpu->second;

                for (int c = 0; c <= causes.ubound(1); ++c) {
                    progress.step(counter++);
                    const Variant &code = causes.at({c, 0});
                    const int id = causeIds[size_t(c)];
                    if (id < 0 || size_t(id) >= byCause.size() || byCause[size_t(id)].empty())
                        continue;
                    const std::vector<CsmRecord> &records = byCause[size_t(id)];
                    std::vector<int> index;
                    QString difference;
                    if (!pairByLabel(records, labels, index, difference)) {
                        recordInputError(run.errors, inputerr::RowsMismatch,
                                         QStringLiteral("The cause-of-death rows of cause %1 do not match the study's "
                                                        "YLL age-sex groups: ")
                                                 .arg(textOf(code))
                                             + difference + where,
                                         source);
                        mismatch = true;
                        continue;
                    }
                    for (size_t r = 0; r < records.size(); ++r) {
                        const int k = index[r] - labels.lbound(1);
                        const Variant &stored = records[r].csmp;
                        const Variant csmp = passesChecks(stored, 0, 1)
                                                 ? stored
                                                 : checkedValue(stored, 0, 1,
                                                                QStringLiteral("CSMP of cause %1, group %2")
                                                                    .arg(textOf(code), textOf(records[r].asg)),
                                                                where, run.errors, source);
                        Variant deaths;
                        if (R.isArray() && records[r].regrouped >= 0)
                            deaths = R.array().at({y, b, records[r].regrouped, 1});
                        dbc.at({y, b, 0, c, k, 0}) = Variant::null();
                        dbc.at({y, b, 0, c, k, 1}) = records[r].asg;
                        if (csmp.isNull())
                            dbc.at({y, b, 0, c, k, 2}) = Variant::null();
                        else if (!deaths.isEmpty() && !deaths.isNull())
                            dbc.at({y, b, 0, c, k, 2}) = Variant(numericValue(deaths) * numericValue(csmp));
                        placed = true;
                    }
                }
            }
        }
        inputs.ArrDBC = Variant(dbc);
        if (mismatch) {
            ui::notify(run.messages,
                       {QStringLiteral("The Age Sex Group of Cause of Death Data Do not match with Age Sex Groups "
                                       "(ASG) defined in Study Setup."),
                        ui::vbOKOnly});
            return false;
        }
        return placed;
    } catch (const VbError &e) {
        if (started)
            inputs.ArrDBC = Variant(dbc);
        if (e.number() > 0)
            ui::notify(run.messages, {QStringLiteral(" Error from DBCProc ") + e.description(), ui::vbOKOnly});
        return false;
    }
}

} // namespace vorn
