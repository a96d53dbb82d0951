#include "compinputs/CauseOfDeath.h"
#include "compinputs/AgeSexGroups.h"
#include "compinputs/InputDetail.h"
#include "compinputs/SingleYears.h"
#include <algorithm>
#include <optional>
#include <unordered_map>

namespace vorn {

using vb::Variant;
using vb::VArray;
using vb::VbError;
using namespace inputdetail;

struct CsmRows::Data {
    // A label as stored, with its key (labelKey) and its place in the order of ORDER BY ASG.
    struct Label {
        Variant asg; // Null for Null
        int keyId = -1;
        int rank = 0;
    };
    // A row's label and CSMP, the proportion kept as the column types it (Null, Single, Double) or, for any other
    // value, in `others`.
    struct Row {
        enum Kind : uint8_t { Null, Single, Double, Other };
        int label = -1;
        Kind kind = Null;
        union {
            double number = 0;
            size_t other; // the place in `others`
        };
    };
    using ByCause = std::vector<std::vector<Row>>; // by cause id
    std::vector<BytesMap<ByCause>> years;          // by year index, then by BPU as the database compares it
    std::vector<Label> labels;
    std::vector<Variant> others;     // the proportions not kept in their rows
    QHash<QString, int> labelKeyIds; // labelKey of a label -> keyId
    QHash<QString, int> causeIds;    // labelKey of a cause code -> cause id
    std::optional<VbError> failure;
};

CsmRows::CsmRows() = default;
CsmRows::CsmRows(std::shared_ptr<const Data> data) : m_data(std::move(data)) {}
CsmRows::~CsmRows() = default;

namespace {

using Label = CsmRows::Data::Label;
using Row = CsmRows::Data::Row;

// A row's proportion as the database layer gives it.
Variant csmpOf(const Row &r, const CsmRows::Data &d)
{
    switch (r.kind) {
    case Row::Null: return Variant::null();
    case Row::Single: return Variant(float(r.number));
    case Row::Double: return Variant(r.number);
    default: return d.others[r.other];
    }
}

QByteArray bpuKey(QByteArrayView bytes)
{
    QByteArray k;
    appendFolded(k, bytes);
    return k;
}

// The rows' codes and labels as numbers, each stored text looked at once: they repeat in every BPU.
class CsmReader
{
public:
    explicit CsmReader(CsmRows::Data &d) : m_d(d) {}

    // The cause id of column col of the query's current row, read with readStored into `stored`.
    int code(const db::Query &q, int col, const db::Query::StoredColumn &stored)
    {
        return m_codes
            .find(storedText(q, col, stored),
                  [&] {
                      const QString key = q.isNull(col) ? QString() : labelKey(q.value(col));
                      auto known = m_d.causeIds.constFind(key);
                      if (known == m_d.causeIds.cend())
                          known = m_d.causeIds.insert(key, int(m_d.causeIds.size()));
                      return *known;
                  })
            .value;
    }

    int label(const db::Query &q, int col, const db::Query::StoredColumn &stored)
    {
        if (stored.storage == db::Query::Storage::Null) {
            if (m_nullLabel < 0)
                m_nullLabel = add(Variant::null());
            return m_nullLabel;
        }
        return m_labels.find(storedText(q, col, stored), [&] { return add(q.value(col)); }).value;
    }

    // Each label's place in the order of ORDER BY ASG (without case, Null first); returns the number of places.
    int rankLabels()
    {
        std::vector<const std::string *> texts(m_d.labels.size(), nullptr); // Null's stays nullptr
        m_labels.forEach([&](auto &entry) { texts[size_t(entry.value)] = entry.text; });
        std::vector<int> ranks;
        const int count = rankTexts(texts, ranks);
        for (size_t i = 0; i < ranks.size(); ++i)
            m_d.labels[i].rank = ranks[i];
        return count;
    }

private:
    int add(const Variant &asg)
    {
        Label l;
        l.asg = asg;
        const QString key = labelKey(asg);
        auto known = m_d.labelKeyIds.constFind(key);
        if (known == m_d.labelKeyIds.cend())
            known = m_d.labelKeyIds.insert(key, int(m_d.labelKeyIds.size()));
        l.keyId = *known;
        m_d.labels.push_back(std::move(l));
        return int(m_d.labels.size()) - 1;
    }

    CsmRows::Data &m_d;
    TextLookup<int> m_codes;  // stored code -> cause id
    TextLookup<int> m_labels; // stored label -> its place in m_d.labels
    int m_nullLabel = -1;
};

// Pairs stored rows with the study's groups by label.
class LabelPairing
{
public:
    LabelPairing(const std::vector<int> &groupOfLabel, const CsmRows::Data &d, const VArray &groupLabels)
        : m_groupOfLabel(groupOfLabel), m_d(d), m_groupLabels(groupLabels), m_first(groupLabels.lbound(1)),
          m_metIn(size_t(groupLabels.ubound(1) - groupLabels.lbound(1) + 1), 0)
    {
    }
    // Whether every row's label is one of the study's groups and every group has a row: if not, false, with the
    // labels missing and those not in the study.
    bool pair(const std::vector<Row> &rows, QString &difference)
    {
        // Most causes give the labels of the one before, in the same order: they pair as those did.
        if (rows.size() == m_paired.size()
            && std::equal(rows.begin(), rows.end(), m_paired.begin(),
                          [](const Row &r, int label) { return r.label == label; })) {
            difference.clear();
            return true;
        }
        ++m_call;
        bool extra = false;
        size_t met = 0;
        for (const Row &r : rows) {
            const int group = m_groupOfLabel[size_t(r.label)];
            if (group < 0) {
                extra = true;
            } else if (unsigned &call = m_metIn[size_t(group - m_first)]; call != m_call) {
                call = m_call;
                ++met;
            }
        }
        if (!extra && met == m_metIn.size()) {
            m_paired.clear();
            for (const Row &r : rows)
                m_paired.push_back(r.label);
            difference.clear();
            return true;
        }
        QStringList extras, missing;
        for (const Row &r : rows)
            if (m_groupOfLabel[size_t(r.label)] < 0)
                extras << textOf(m_d.labels[size_t(r.label)].asg);
        for (size_t g = 0; g < m_metIn.size(); ++g)
            if (m_metIn[g] != m_call)
                missing << textOf(m_groupLabels.at({m_first + int(g)}));
        difference = differenceText(missing, extras);
        return difference.isEmpty();
    }

private:
    const std::vector<int> &m_groupOfLabel;
    const CsmRows::Data &m_d;
    const VArray &m_groupLabels;
    int m_first;
    std::vector<unsigned> m_metIn; // by group: the call of pair() that last met it
    unsigned m_call = 0;
    std::vector<int> m_paired; // the labels of the rows that paired last
};

// A sum with the rounding error carried along (Neumaier), so that it does not depend on the order of the terms
// in practice.
struct CompensatedSum {
    double sum = 0;
    double carry = 0;
    bool any = false;
    void add(double x)
    {
        const double t = sum + x;
        carry += std::fabs(sum) >= std::fabs(x) ? (sum - t) + x : (x - t) + sum;
        sum = t;
        any = true;
    }
    double value() const { return sum + carry; }
};

// ArrDBC's cells per year, BPU, cause and group (the group fastest), written in storage order at the end: placing
// them one record at a time would touch three far apart cells for each.
class DbcCells
{
public:
    DbcCells(int years, int bpus, int causes, int groups)
        : m_years(years), m_bpus(bpus), m_causes(causes), m_groups(groups),
          m_placed(size_t(years) * size_t(bpus) * size_t(causes) * size_t(groups), -1),
          m_deaths(new double[m_placed.size()]) // read only where a number was placed
    {
    }
    // The place of (y, b, c, 0); the groups follow groupStride() apart.
    size_t first(int y, int b, int c) const { return index(y, b, c, 0); }
    size_t groupStride() const { return size_t(m_years) * size_t(m_bpus) * size_t(m_causes); }
    // label: the record's place in the rows' labels; i: the place of its cell (first() and groupStride()).
    void place(size_t i, int label, const double *deaths, bool nullCsmp)
    {
        int kind = m_placed[i] < 0 ? Empty : m_placed[i] & 3;
        if (nullCsmp) {
            kind = Null;
        } else if (deaths) {
            kind = Number;
            m_deaths[i] = *deaths;
        }
        m_placed[i] = label * 4 + kind;
    }
    // (year, BPU, 0, cause, group, 0..2): 0 Null, 1 the label, 2 the deaths; Empty where nothing was placed. The
    // cells are kept typed: the array stays in memory with the results. Written a column at a time, in storage
    // order, the numbers straight into place.
    VArray array(const std::vector<Label> &labels) const
    {
        const size_t n = m_placed.size();
        return VArray::generateTypedSpans(
            {{0, m_years - 1}, {0, m_bpus - 1}, {0, 0}, {0, m_causes - 1}, {0, m_groups - 1}, {0, 2}}, 5,
            {VArray::Width::Zero, VArray::Width::Zero, VArray::Width::Eight},
            [&](VArray::TypedRun & run, size_t flat, size_t, size_t count) __attribute__((flatten)) {
                const size_t col = n ? flat / n : 0;
                // Read through locals: each cell's kind byte could be any memory to the compiler.
                const int *const placed = m_placed.data();
                const double *const deaths = m_deaths.get();
                if (col == 0) {
                    for (size_t i = 0; i < count; ++i)
                        placed[i] < 0 ? run.empty() : run.null();
                } else if (col == 1) {
                    for (size_t i = 0; i < count; ++i)
                        placed[i] < 0 ? run.empty() : run.copy(labels[size_t(placed[i] / 4)].asg);
                } else {
                    for (size_t i = 0; i < count; ++i) {
                        if (placed[i] >= 0 && (placed[i] & 3) == Null)
                            run.null();
                        else if (placed[i] >= 0 && (placed[i] & 3) == Number)
                            run.real(deaths[i]);
                        else
                            run.empty();
                    }
                }
            });
    }

private:
    enum Kind { Empty, Null, Number };
    // The flat position of (y, b, c, k) in one column of the array's storage order.
    size_t index(int y, int b, int c, int k) const
    {
        return size_t(y) + size_t(m_years) * (size_t(b) + size_t(m_bpus) * (size_t(c) + size_t(m_causes) * size_t(k)));
    }
    int m_years, m_bpus, m_causes, m_groups;
    std::vector<int> m_placed;          // the label placed (times 4) and the kind of its deaths; -1 where none was
    std::unique_ptr<double[]> m_deaths; // where the kind is Number
};

// The lists the totals check needs.
bool hasCheckLists(const StudyContext &ctx)
{
    return ctx.VctrBPULst.isArray() && ctx.VctrYrLst.isArray() && ctx.ArrAsgYll.isArray() && ctx.MtxCobCd.isArray();
}

} // namespace

CsmRows readCsmRows(db::Database &db, const StudyContext &ctx)
{
    auto d = std::make_shared<CsmRows::Data>();
    if (!ctx.VctrYrLst.isArray() || !ctx.VctrBPULst.isArray())
        return CsmRows(d);
    CsmReader reader(*d);
    // A cause's rows in a BPU and year, one for each YLL group: their room is taken once.
    const size_t groupRows = ctx.ArrAsgYll.isArray() ? size_t(std::max(countOf(ctx.ArrAsgYll), 1)) : 64;
    try {
        const VArray &years = ctx.VctrYrLst.array();
        const VArray &bpus = ctx.VctrBPULst.array();
        for (int y = 0; y <= years.ubound(1); ++y) {
            // One read per year, in the table's order, which needs no index lookups.
            auto &byBpu = d->years.emplace_back();
            if (bpus.ubound(1) < 0)
                continue;
            db::Query q = db.query(QStringLiteral("SELECT BPUID, COBCd, ASG, CSMP FROM DatCSM WHERE YEAR = ?"),
                                   {years.at({y})});
            // Each row's columns are read at once, the proportion as its column types it.
            const vb::VarType csmpType = q.numberType(3);
            db::Query::StoredColumn cols[4];
            std::string lastBpu;
            CsmRows::Data::ByCause *byCause = nullptr;
            while (q.next()) {
                q.readStored(0, 4, cols);
                const QByteArrayView bpu = storedText(q, 0, cols[0]);
                if (!byCause || !sameBytes(bytesOf(bpu), lastBpu)) {
                    lastBpu = bytesOf(bpu);
                    byCause = &byBpu[std::string(bytesOf(bpuKey(bpu)))];
                }
                const int code = reader.code(q, 1, cols[1]);
                Row r;
                r.label = reader.label(q, 2, cols[2]);
                const db::Query::Storage storage = cols[3].storage;
                const bool number = storage == db::Query::Storage::Integer || storage == db::Query::Storage::Real;
                if (storage == db::Query::Storage::Null) {
                    r.kind = Row::Null;
                } else if (number && csmpType == vb::VarType::Double) {
                    r.kind = Row::Double;
                    r.number = cols[3].number;
                } else if (number && csmpType == vb::VarType::Single) {
                    r.kind = Row::Single;
                    r.number = float(cols[3].number);
                } else {
                    d->others.push_back(q.value(3));
                    r.kind = Row::Other;
                    r.other = d->others.size() - 1;
                }
                if (byCause->size() <= size_t(code))
                    byCause->resize(size_t(code) + 1);
                std::vector<Row> &rows = (*byCause)[size_t(code)];
                if (rows.capacity() == 0)
                    rows.reserve(groupRows);
                rows.push_back(r);
            }
        }
        // Each cause's rows in label order.
        const int ranks = reader.rankLabels();
        std::vector<size_t> start;
        std::vector<Row> buffer;
        for (auto &byBpu : d->years)
            for (auto &[key, causesOfBpu] : byBpu)
                for (std::vector<Row> &rows : causesOfBpu)
                    sortByRank(
                        rows, ranks, [&](const Row &r) { return d->labels[size_t(r.label)].rank; }, start, buffer);
    } catch (const VbError &e) {
        d->failure = e;
    }
    return CsmRows(d);
}

void FnChkCSMTotals(db::Database &db, const StudyContext &ctx, vb::ErrorSink *errors)
{
    if (!hasCheckLists(ctx))
        return;
    FnChkCSMTotals(readCsmRows(db, ctx), ctx, errors);
}

void FnChkCSMTotals(const CsmRows &rows, const StudyContext &ctx, vb::ErrorSink *errors)
{
    if (!hasCheckLists(ctx))
        return;
    const CsmRows::Data *d = rows.data();
    if (!d || d->failure)
        return;
    try {
        const VArray &bpus = ctx.VctrBPULst.array();
        const VArray &years = ctx.VctrYrLst.array();
        const VArray &labels = ctx.ArrAsgYll.array();
        const VArray &causes = ctx.MtxCobCd.array();
        // The study's causes, each once.
        std::vector<bool> counted(size_t(d->causeIds.size()), false);
        for (int c = causes.lbound(1); c <= causes.ubound(1); ++c) {
            const int id = d->causeIds.value(labelKey(causes.at({c, 0})), -1);
            if (id >= 0)
                counted[size_t(id)] = true;
        }
        // The sums of every BPU and year by label key.
        std::vector<BytesMap<std::vector<CompensatedSum>>> sumsOfYear(d->years.size());
        for (size_t y = 0; y < d->years.size(); ++y) {
            for (const auto &[key, byCause] : d->years[y]) {
                std::vector<CompensatedSum> &sums = sumsOfYear[y][key];
                sums.resize(size_t(d->labelKeyIds.size()));
                for (size_t c = 0; c < byCause.size(); ++c) {
                    if (!counted[c])
                        continue;
                    for (const Row &r : byCause[c]) {
                        if (r.kind == Row::Null)
                            continue;
                        CompensatedSum &sum = sums[size_t(d->labels[size_t(r.label)].keyId)];
                        if (r.kind != Row::Other) {
                            sum.add(r.number);
                        } else if (const Variant &v = d->others[r.other]; !v.isNull() && !v.isEmpty()) {
                            sum.add(numericValue(v));
                        }
                    }
                }
            }
        }
        for (int b = bpus.lbound(1); b <= bpus.ubound(1); ++b) {
            const QByteArray bkey = bpuKey(textOf(bpus.at({b})).toUtf8());
            const std::string_view key = bytesOf(bkey);
            for (int y = years.lbound(1); y <= years.ubound(1); ++y) {
                if (y < 0 || size_t(y) >= sumsOfYear.size())
                    continue;
                const auto &byBpu = sumsOfYear[size_t(y)];
                const auto found = byBpu.find(key);
                if (found == byBpu.end())
                    continue;
                const std::vector<CompensatedSum> &sums = found->second;
                const QString bpu = textOf(bpus.at({b}));
                for (int j = labels.lbound(1); j <= labels.ubound(1); ++j) {
                    const int keyId = d->labelKeyIds.value(labelKey(labels.at({j})), -1);
                    if (keyId < 0 || !sums[size_t(keyId)].any || sums[size_t(keyId)].value() <= 1)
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
    return DBCProc(readCsmRows(db, ctx), ctx, inputs, run);
}

bool DBCProc(const CsmRows &rows, StudyContext &ctx, CompInputs &inputs, const InputRun &run)
{
    const QString source = QStringLiteral("DBCProc");
    std::optional<DbcCells> cells;
    static const CsmRows::Data noData;
    const CsmRows::Data *d = rows.data() ? rows.data() : &noData;
    try {
        if (!ctx.VctrYrLst.isArray()) {
            ui::notify(
                run.messages,
                {QStringLiteral("The Input arrays for the current study  ") + ctx.sBDSId
                     + QStringLiteral("  are not defined. Please fill the study year in the Setup of the Study menu"),
                 ui::Severity::Plain});
            return false;
        }
        if (!ctx.VctrBPULst.isArray()) {
            ui::notify(
                run.messages,
                {QStringLiteral("The Input arrays for the current study  ") + ctx.sBDSId
                     + QStringLiteral("  are not defined. Please fill the BPUs in the Population of the Study menu"),
                 ui::Severity::Plain});
            return false;
        }
        if (!ctx.MtxCobCd.isArray()) {
            ui::notify(run.messages, {QStringLiteral("The Input data for DBC array for the current study  ")
                                          + ctx.sBDSId + QStringLiteral("  is not available."),
                                      ui::Severity::Plain});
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

        cells.emplace(years.ubound(1) + 1, bpus.ubound(1) + 1, causes.ubound(1) + 1, nl);
        if (d->failure)
            throw *d->failure;
        // Each stored label's study group and regrouped deaths group.
        const QHash<QString, int> groups = labelIndex(ctx.ArrAsgYll);
        std::vector<int> groupOfLabel, regroupedOfLabel;
        for (const Label &l : d->labels) {
            const QString key = labelKey(l.asg);
            groupOfLabel.push_back(groups.value(key, -1));
            regroupedOfLabel.push_back(regrouped.value(key, -1));
        }
        std::vector<int> causeIds;
        for (int c = 0; c <= causes.ubound(1); ++c)
            causeIds.push_back(d->causeIds.value(labelKey(causes.at({c, 0})), -1));
        bool mismatch = false;
        bool placed = false;
        const CsmRows::Data::ByCause noRows;
        LabelPairing pairing(groupOfLabel, *d, labels);
        // Each stored label's cell from the first group's of its BPU, year and cause (where it has a group), and
        // its regrouped deaths group.
        struct LabelPlace {
            size_t offset = 0;
            int regrouped = -1;
        };
        std::vector<LabelPlace> placeOfLabel(d->labels.size());
        for (size_t l = 0; l < placeOfLabel.size(); ++l) {
            if (groupOfLabel[l] >= 0)
                placeOfLabel[l].offset = cells->groupStride() * size_t(groupOfLabel[l] - labels.lbound(1));
            placeOfLabel[l].regrouped = regroupedOfLabel[l];
        }
        // The deaths of each regrouped group of the BPU and year, looked up once, and their number once it is
        // needed.
        struct GroupDeaths {
            const Variant *cell = nullptr;
            bool given = false; // neither Empty nor Null
            bool numbered = false;
            double number = 0;
        };
        const bool hasDeaths = R.isArray();
        std::vector<GroupDeaths> deathsOfGroup(hasDeaths ? size_t(std::max(R.array().ubound(3) + 1, 0)) : 0);
        int deathsY = 0, deathsB = 0;
        auto cellOf = [&](int g) -> GroupDeaths & {
            GroupDeaths &group = deathsOfGroup[size_t(g)];
            if (!group.cell) {
                group.cell = &R.array().at({deathsY, deathsB, g, 1});
                group.given = !group.cell->isEmpty() && !group.cell->isNull();
            }
            return group;
        };
        // The deaths of group g as a number, when given.
        auto deathsOf = [&](int g, double &deaths) {
            GroupDeaths &group = cellOf(g);
            if (!group.given)
                return false;
            if (!group.numbered) {
                group.number = numericValue(*group.cell);
                group.numbered = true;
            }
            deaths = group.number;
            return true;
        };
        for (int y = 0; y <= years.ubound(1); ++y) {
            static const BytesMap<CsmRows::Data::ByCause> noBpus;
            const BytesMap<CsmRows::Data::ByCause> &byBpu = size_t(y) < d->years.size() ? d->years[size_t(y)] : noBpus;
            for (int b = 0; b <= bpus.ubound(1); ++b) {
                std::fill(deathsOfGroup.begin(), deathsOfGroup.end(), GroupDeaths());
                deathsY = y;
                deathsB = b;
                const QString bpu = textOf(bpus.at({b}));
                const QString where = inputWhere(bpu, years.at({y}), QStringLiteral("DatCSM"));
                const QByteArray bkey = bpuKey(bpu.toUtf8());
                const auto rowsOfBpu = byBpu.find(bytesOf(bkey));
                const CsmRows::Data::ByCause &byCause = rowsOfBpu == byBpu.end() ? noRows : rowsOfBpu->second;
                // A unit or cause without proportions would get no years of life lost, silently: it is named in
                // the error list like the other missing inputs.
                const bool anyRows = std::any_of(byCause.begin(), byCause.end(),
                                                 [](const auto &rs) { return !rs.empty(); });
                if (!anyRows)
                    recordInputError(
                        run.errors, inputerr::MissingInput,
                        QStringLiteral("There are no cause-of-death proportions available for ") + bpu + where, source);

                for (int c = 0; c <= causes.ubound(1); ++c) {
                    progress.step(counter++);
                    const Variant &code = causes.at({c, 0});
                    const int id = causeIds[size_t(c)];
                    if (id < 0 || size_t(id) >= byCause.size() || byCause[size_t(id)].empty()) {
                        if (anyRows)
                            recordInputError(run.errors, inputerr::MissingInput,
                                             QStringLiteral("The cause-of-death proportions of cause %1 are missing")
                                                     .arg(textOf(code))
                                                 + where,
                                             source);
                        continue;
                    }
                    const std::vector<Row> &records = byCause[size_t(id)];
                    QString difference;
                    if (!pairing.pair(records, difference)) {
                        recordInputError(run.errors, inputerr::RowsMismatch,
                                         QStringLiteral("The cause-of-death rows of cause %1 do not match the study's "
                                                        "YLL age-sex groups: ")
                                                 .arg(textOf(code))
                                             + difference + where,
                                         source);
                        mismatch = true;
                        continue;
                    }
                    // Every record's label is one of the study's groups here.
                    const size_t first = cells->first(y, b, c);
                    for (const Row &row : records) {
                        const LabelPlace &place = placeOfLabel[size_t(row.label)];
                        const size_t at = first + place.offset;
                        const int g = place.regrouped;
                        // A proportion from 0 to 1 as read is taken as it is; any other through its check.
                        if (row.kind != Row::Null && row.kind != Row::Other && passesNumber(row.number, 0, 1)) {
                            double deaths = 0;
                            const bool any = g >= 0 && hasDeaths && deathsOf(g, deaths);
                            if (any)
                                deaths *= row.number;
                            cells->place(at, row.label, any ? &deaths : nullptr, false);
                            placed = true;
                            continue;
                        }
                        bool nullCsmp = row.kind == Row::Null;
                        std::optional<Variant> csmp;
                        if (!nullCsmp) {
                            const Variant stored = csmpOf(row, *d);
                            csmp = passesChecks(stored, 0, 1)
                                       ? stored
                                       : checkedValue(stored, 0, 1,
                                                      QStringLiteral("CSMP of cause %1, group %2")
                                                          .arg(textOf(code), textOf(d->labels[size_t(row.label)].asg)),
                                                      where, run.errors, source);
                            nullCsmp = csmp->isNull();
                        }
                        double deaths = 0;
                        bool any = false;
                        if (hasDeaths && g >= 0) {
                            const GroupDeaths &group = cellOf(g);
                            if (!nullCsmp && group.given) {
                                any = deathsOf(g, deaths);
                                deaths *= csmp ? numericValue(*csmp) : row.number;
                            }
                        }
                        cells->place(at, row.label, any ? &deaths : nullptr, nullCsmp);
                        placed = true;
                    }
                }
            }
        }
        inputs.ArrDBC = Variant(cells->array(d->labels));
        if (mismatch) {
            ui::notify(run.messages,
                       {QStringLiteral("The Age Sex Group of Cause of Death Data Do not match with Age Sex Groups "
                                       "(ASG) defined in Study Setup."),
                        ui::Severity::Plain});
            return false;
        }
        return placed;
    } catch (const VbError &e) {
        if (cells)
            inputs.ArrDBC = Variant(cells->array(d->labels));
        if (e.number() > 0)
            ui::notify(run.messages, {QStringLiteral(" Error from DBCProc ") + e.description(), ui::Severity::Plain});
        return false;
    }
}

} // namespace vorn
