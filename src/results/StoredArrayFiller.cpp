// The runs of stored rows placed into a typed result array.
#include "results/StoredArrayFiller.h"
#include "platform/value/Runtime.h"
#include <algorithm>
#include <cmath>
#include <type_traits>

namespace vorn::stored {

using vb::Dim;
using vb::Variant;
using vb::VArray;
using vb::VbError;

namespace {

// A sequela table: its codes and labels, then the two values as Singles, as the computation makes it.
VArray::Layout sequelaLayout()
{
    using W = VArray::Width;
    return {W::Zero, W::Zero, W::Four, W::Four};
}

// A label straight into its cell: a text the writer took before (hints by label entry) takes a byte.
inline void setLabel(VArray::TypedWriter::Field &field, uint8_t *hints, size_t place, const LabelTable::Entry &label)
{
    if (label.id < 0)
        field.setNull(place);
    else
        field.setCopy(place, label.value, hints[label.id]);
}

// A loaded value as a Single (a YLD) or a Double.
template <bool Single> inline void setValue(VArray::TypedWriter::Field &field, size_t place, const Value &value)
{
    if (value.isNull)
        field.setNull(place);
    else if constexpr (Single)
        field.setSingle(place, float(value.number));
    else
        field.setDouble(place, value.number);
}

} // namespace

void ArrayFiller::begin(const ResultTableDef &t, const VArray &groupList)
{
    const int groups = groupList.ubound(1) - groupList.lbound(1) + 1;
    const StudyLists &l = m_lists;
    m_arr = VArray::typedEmpty({Dim{0, l.nYears - 1}, Dim{0, l.nBpus - 1}, Dim{0, l.nDaps - 1}, Dim{0, l.nCauses - 1},
                                Dim{0, groups - 1}, Dim{0, t.lastMeasure()}},
                               t.layout());
    m_table = &t;
    m_single = t.valueWidth == VArray::Width::Four;
    m_groups = groups;
    m_writer.emplace(m_arr);
    m_index = vb::CellIndex(m_arr);
    m_dapStep = m_index.stride(3);
    m_causeStep = m_index.stride(4);
    m_groupStep = m_index.stride(5);
    m_measureStep = m_index.stride(6);
    m_lastTables.assign(size_t(l.nCauses), LastTable());
    m_had.assign(size_t(l.nYears) * size_t(l.nBpus) * size_t(l.nDaps) * size_t(l.nCauses), 0);
    m_sequelaGaps.assign(size_t(l.nCauses), SequelaGaps());
    if (t.sequela)
        for (int c = 0; c < l.nCauses; ++c)
            if (const int n = l.sequelae[size_t(c)].count; n > 0) {
                SequelaGaps &g = m_sequelaGaps[size_t(c)];
                g.had.assign(size_t(n), 0);
                g.missing.assign(size_t(n), 0);
                g.first.assign(size_t(n), QString());
            }
    m_missingCells = 0;
    m_partial.clear();
    m_labelKinds.clear();
    m_allFound = 0;
    m_labelField = m_writer->field(m_index.place(0, 0, 0, 0, 0, 1));
    for (int v = 0; v < t.values; ++v)
        m_valueFields[v] = m_writer->field(m_index.place(0, 0, 0, 0, 0, 2 + v));
    m_leftOut = 0;
    m_lacking = 0;
    m_firstLacking.clear();
    // The groups of the table, by their labels.
    m_scheme.keys.clear();
    m_scheme.ofEntry.clear();
    m_scheme.names.clear();
    for (int i = 0; i < groups; ++i) {
        const Variant label = groupList.value({groupList.lbound(1) + i});
        m_scheme.names.push_back(label);
        const QByteArray key = foldedKey(label);
        if (!key.isEmpty() && !m_scheme.keys.contains(key))
            m_scheme.keys.insert(key, i);
    }
}

void ArrayFiller::beginBatch(int y, int count)
{
    m_y = y;
    if (m_placed.size() < size_t(count))
        m_placed.resize(size_t(count));
    for (int i = 0; i < count; ++i)
        m_placed[size_t(i)].assign(size_t(m_lists.nDaps) * size_t(m_lists.nCauses), 0);
}

VArray ArrayFiller::take()
{
    m_writer.reset();
    m_lastTables.clear();
    const QString table = QString::fromLatin1(m_table->table);
    nameWholeGaps();
    if (m_errors && m_leftOut > kNamedBadValues)
        m_errors->record(vb::err::SubscriptOutOfRange,
                         QStringLiteral("%1 more rows of %2 are of groups, causes or sequelae the study does not have "
                                        "and were not loaded")
                             .arg(m_leftOut - kNamedBadValues)
                             .arg(table),
                         loaderSource());
    if (m_errors && m_lacking > 0)
        m_errors->record(vb::err::NoCurrentRecord,
                         QStringLiteral("The table %1 has no row for %2 of the study's cells (the first: %3): they "
                                        "are left empty")
                             .arg(table, QString::number(m_lacking), m_firstLacking),
                         loaderSource());
    return std::move(m_arr);
}

// The group of a row by its label, looked up once per label text.
int ArrayFiller::findGroup(const LabelTable::Entry &label)
{
    if (label.id < 0)
        return -1;
    Scheme &sc = m_scheme;
    if (size_t(label.id) >= sc.ofEntry.size())
        sc.ofEntry.resize(size_t(label.id) + 1, -2);
    int &g = sc.ofEntry[size_t(label.id)];
    if (g == -2)
        g = sc.keys.value(foldedKey(label.value), -1);
    return g;
}

QString ArrayFiller::placeText(int y, int b, int k, const QString &cause) const
{
    return QStringLiteral("BPU %1, year %2, DAP %3, cause %4")
        .arg(vb::CStr(m_lists.bpu(b)), vb::CStr(m_lists.year(y)), vb::CStr(m_lists.dap(k)), cause);
}

// What the table lacks as a whole is named once: each year, BPU, DAP set and cause of the study without any row,
// and each listed sequela of a cause with rows that has none. The other (year, BPU, DAP set, cause) combinations
// without rows, and the runs of a cause that lack one of its sequelae, are counted, the first named.
void ArrayFiller::nameWholeGaps()
{
    const StudyLists &l = m_lists;
    std::vector<char> years(size_t(l.nYears)), bpus(size_t(l.nBpus)), daps(size_t(l.nDaps)), causes(size_t(l.nCauses));
    eachCombination([&](int y, int b, int k, int c) {
        if (m_had[combination(y, b, k, c)])
            years[size_t(y)] = bpus[size_t(b)] = daps[size_t(k)] = causes[size_t(c)] = 1;
        else
            m_missingCells += m_groups;
    });
    const QString table = QString::fromLatin1(m_table->table);
    const auto none = [&](const QString &what) {
        if (m_errors)
            m_errors->record(vb::err::NoCurrentRecord,
                             QStringLiteral("The table %1 has no rows for %2 of the study: its cells are left empty")
                                 .arg(table, what),
                             loaderSource());
    };
    const auto nameEach = [&](const std::vector<char> &had, const char *what, auto key) {
        for (size_t i = 0; i < had.size(); ++i)
            if (!had[i])
                none(QLatin1String(what) + vb::CStr(key(int(i))));
    };
    nameEach(years, "the year ", [&](int i) { return l.year(i); });
    nameEach(bpus, "the BPU ", [&](int i) { return l.bpu(i); });
    nameEach(daps, "the DAP set ", [&](int i) { return l.dap(i); });
    nameEach(causes, "the cause ", [&](int i) { return l.cause(i); });
    qint64 others = 0;
    QString first;
    eachCombination([&](int y, int b, int k, int c) {
        if (!m_had[combination(y, b, k, c)] && years[size_t(y)] && bpus[size_t(b)] && daps[size_t(k)]
            && causes[size_t(c)] && others++ == 0)
            first = placeText(y, b, k, vb::CStr(l.cause(c)));
    });
    for (int c = 0; c < l.nCauses; ++c) {
        const SequelaGaps &g = m_sequelaGaps[size_t(c)];
        for (size_t s = 0; s < g.had.size(); ++s) {
            const QString code = vb::CStr(l.sequelae[size_t(c)].codes[s]);
            if (!g.had[s]) {
                if (causes[size_t(c)])
                    none(QStringLiteral("the sequela %1 of the cause %2").arg(code, vb::CStr(l.cause(c))));
            } else if (g.missing[s] > 0 && others == 0) {
                first = g.first[s] + QStringLiteral(", sequela ") + code;
            }
            m_missingCells += g.missing[s] * m_groups;
            others += g.had[s] ? g.missing[s] : 0;
        }
    }
    if (m_errors && others > 0)
        m_errors->record(vb::err::NoCurrentRecord,
                         QStringLiteral("The table %1 has no rows for %2 more combinations of the study's years, "
                                        "BPUs, DAP sets and causes or sequelae (the first: %3): their cells are left "
                                        "empty")
                             .arg(table, QString::number(others), first),
                         loaderSource());
}

// A row (or a run of rows) whose key the study does not have: named, the first hundred of the table.
void ArrayFiller::notOfTheStudy(int k, const QString &what)
{
    if (++m_leftOut > kNamedBadValues || !m_errors)
        return;
    m_errors->record(vb::err::SubscriptOutOfRange,
                     QStringLiteral("The table %1 holds %2 for %3 that the study does not have: it is not loaded")
                         .arg(QString::fromLatin1(m_table->table), what, where(k, m_run->causeText())),
                     loaderSource());
}

// A group the rows of a cause (or of one of its sequelae) lack: its cells stay Empty.
void ArrayFiller::lacking(int k, int c, const QByteArray *sqla, int a)
{
    if (m_lacking++ > 0)
        return;
    m_firstLacking = where(k, vb::CStr(m_lists.cause(c)))
                     + (sqla ? QStringLiteral(", sequela ") + QString::fromUtf8(*sqla) : QString())
                     + QStringLiteral(", group ") + vb::CStr(m_scheme.names[size_t(a)]);
}

void ArrayFiller::place(const Run &run)
{
    if (run.daps->empty() || run.rows.empty())
        return;
    m_run = &run;
    m_b = run.bpu;
    if (m_labelKinds.size() < size_t(run.labels))
        m_labelKinds.resize(size_t(run.labels), 0);
    m_bpuAt = m_index.place(m_y, m_b, 0, 0, 0, 0);
    const auto found = m_lists.causes.constFind(*run.causeKey);
    if (found == m_lists.causes.constEnd()) {
        notOfTheStudy(run.daps->front(), QStringLiteral("%1 rows of a cause").arg(run.rows.size()));
        m_run = nullptr;
        return;
    }
    // Each row's group, and the rows of groups the study does not have named.
    const std::span<const Row> rows = run.rows;
    // Once every label the reader has met is among the table's groups, a run's rows are looked up as they are
    // placed.
    m_groupOfEntry = nullptr;
    if (!run.nullLabel && run.labels <= m_allFound) {
        m_groupOfEntry = m_scheme.ofEntry.data();
    } else {
        groupsOf(rows, m_rowGroups);
        const std::vector<int> &found = m_scheme.ofEntry;
        while (size_t(m_allFound) < found.size() && found[size_t(m_allFound)] >= 0)
            ++m_allFound;
        for (size_t r = 0; r < rows.size(); ++r)
            if (m_rowGroups[r] < 0) [[unlikely]]
                notOfTheStudy(run.daps->front(), QStringLiteral("a row of the age-sex group \"%1\"")
                                                     .arg(rows[r].label->id < 0 ? QStringLiteral("(Null)")
                                                                                : vb::CStr(rows[r].label->value)));
    }
    for (int c : *found)
        for (int k : *run.daps) {
            m_had[combination(m_y, m_b, k, c)] = 1;
            char &placed = m_placed[size_t(run.slot)][size_t(k) * size_t(m_lists.nCauses) + size_t(c)];
            const bool again = placed != 0;
            placed = 1;
            if (m_table->sequela && m_lists.sequelae[size_t(c)].count > 0)
                placeSequelae(k, c, again);
            else
                placeCauseRows(k, c);
        }
    m_run = nullptr;
}

// The groups of rows on a scheme into out (-1: none of the study's); true when every row has one.
bool ArrayFiller::groupsOf(std::span<const Row> rows, std::vector<int> &out)
{
    out.resize(rows.size());
    int *groups = out.data();
    const std::vector<int> &ofEntry = m_scheme.ofEntry;
    const int *known = ofEntry.data();
    size_t count = ofEntry.size();
    bool all = true;
    for (size_t r = 0; r < rows.size(); ++r) {
        const LabelTable::Entry &label = *rows[r].label;
        int a;
        if (const size_t id = size_t(label.id); id < count && known[id] != -2) [[likely]] {
            a = known[id];
        } else {
            a = findGroup(label);
            known = ofEntry.data();
            count = ofEntry.size();
        }
        groups[r] = a;
        all &= a >= 0;
    }
    return all;
}

// A cause without a sequela list: each row at its group, whatever its sequela code (a later row of a group stays).
void ArrayFiller::placeCauseRows(int k, int c)
{
    const std::span<const Row> rows = m_run->rows;
    const size_t first = causeAt(k, c), groupStep = m_groupStep, measureStep = m_measureStep;
    const int *groups = m_rowGroups.data(), *ofEntry = m_groupOfEntry;
    m_have.assign(size_t(m_groups), 0);
    char *have = m_have.data();
    int distinct = 0; // groups placed
    // Held in locals: each cell's kind byte written would make the compiler read members again.
    VArray::TypedWriter::Field label = m_labelField, values[2] = {m_valueFields[0], m_valueFields[1]};
    uint8_t *hints = m_labelKinds.data();
    const auto placeAll = [&](auto single, auto twoValues) {
        for (size_t r = 0; r < rows.size(); ++r) {
            const Row &row = rows[r];
            const int a = ofEntry ? ofEntry[row.label->id] : groups[r];
            if (a < 0) [[unlikely]]
                continue;
            distinct += have[a] == 0;
            have[a] = 1;
            const size_t cell = first + size_t(a) * groupStep;
            setLabel(label, hints, cell + measureStep, *row.label);
            setValue<decltype(single)::value>(values[0], cell + 2 * measureStep, row.v[0]);
            if constexpr (decltype(twoValues)::value)
                setValue<decltype(single)::value>(values[1], cell + 3 * measureStep, row.v[1]);
        }
    };
    using Yes = std::true_type;
    using No = std::false_type;
    if (m_single)
        m_table->values > 1 ? placeAll(Yes(), Yes()) : placeAll(Yes(), No());
    else
        m_table->values > 1 ? placeAll(No(), Yes()) : placeAll(No(), No());
    const int names = int(m_scheme.names.size());
    if (distinct < names) [[unlikely]]
        for (int a = 0; a < names; ++a)
            if (!have[a])
                lacking(k, c, nullptr, a);
}

// A cause with a sequela list: its sequela table, and the sums of the sequelae in the cause's cells.
// again: the cause was placed before for this year and BPU, so its cells may hold sums already.
void ArrayFiller::placeSequelae(int k, int c, bool again)
{
    const std::span<const Row> rows = m_run->rows;
    const int nYld = m_groups, count = m_lists.sequelae[size_t(c)].count;
    const size_t first = causeAt(k, c);
    // Most runs hold the rows of the cause's run placed before, row for row: they are placed as that one was.
    LastTable &last = m_lastTables[size_t(c)];
    const SequelaPlan *plan = &last.plan;
    if (last.reusable && sameRows(last)) {
        m_lacking += plan->lacking;
    } else {
        planSequelae(k, c);
        plan = &m_plan;
    }
    // A listed sequela without rows in a run of its cause (when the cause is placed again the first run may
    // have had them).
    SequelaGaps &gaps = m_sequelaGaps[size_t(c)];
    for (int s = 0; s < count; ++s)
        if (plan->has[size_t(s)])
            gaps.had[size_t(s)] = 1;
        else if (!again && gaps.missing[size_t(s)]++ == 0)
            gaps.first[size_t(s)] = where(k, vb::CStr(m_lists.cause(c)));
    // The sums of the cause's cells, in the order of the list.
    std::vector<SequelaSum> &sums = m_sums;
    sums.assign(size_t(nYld) * 2, SequelaSum());
    if (again)
        for (int a = 0; a < nYld; ++a)
            for (int v = 0; v < 2; ++v)
                sums[size_t(a) * 2 + size_t(v)].resume(m_arr.cellAt(first + size_t(a) * m_groupStep
                                                                    + size_t(2 + v) * m_measureStep));
    // A group is summed over all its sequelae when each has a row there, with values.
    m_whole.assign(size_t(nYld), 1);
    for (int s = 0; s < count; ++s) {
        const int *of = plan->byPlace.data() + size_t(s) * size_t(nYld);
        if (!plan->has[size_t(s)]) {
            std::fill(m_whole.begin(), m_whole.end(), 0);
            continue;
        }
        SequelaSum *sum = sums.data();
        for (int a = 0; a < nYld; ++a, sum += 2)
            if (const int r = of[a]; r >= 0) {
                const Row &row = rows[size_t(r)];
                sum[0].add(row.v[0]);
                sum[1].add(row.v[1]);
                if (row.v[0].isNull || row.v[1].isNull) [[unlikely]]
                    m_whole[size_t(a)] = 0;
            } else {
                m_whole[size_t(a)] = 0;
            }
    }
    for (int a = 0; a < nYld; ++a)
        if (!m_whole[size_t(a)]) [[unlikely]]
            m_partial.push_back(first + size_t(a) * m_groupStep);
    VArray S = sequelaTable(c, plan == &last.plan); // the run's plan is the cause's last from here
    const bool summed = last.plan.summed;
    const LabelTable::Entry *const *labels = last.plan.causeLabels.data();
    const size_t groupStep = m_groupStep, measureStep = m_measureStep;
    const SequelaSum *sum = sums.data();
    VArray::TypedWriter::Field label = m_labelField, values[2] = {m_valueFields[0], m_valueFields[1]};
    uint8_t *hints = m_labelKinds.data();
    for (int a = 0; a < nYld; ++a, sum += 2) {
        const size_t cell = first + size_t(a) * groupStep;
        if (labels[a])
            setLabel(label, hints, cell + measureStep, *labels[a]);
        if (summed)
            for (int v = 0; v < 2; ++v) {
                const size_t place = cell + size_t(2 + v) * measureStep;
                if (sum[v].any)
                    values[v].setSingle(place, sum[v].sum);
                else if (sum[v].rows)
                    values[v].setNull(place);
                else
                    values[v].setEmpty(place);
            }
    }
    m_writer->set(first, Variant(std::move(S)));
}

bool ArrayFiller::sameRows(const LastTable &last) const
{
    const std::span<const Row> rows = m_run->rows;
    const int nSqla = m_run->nSqla;
    if (rows.size() != last.rowLabels.size() || size_t(nSqla) != last.sqlaKeys.size())
        return false;
    for (int i = 0; i < nSqla; ++i)
        if ((*m_run->sqlaKeys)[size_t(i)] != last.sqlaKeys[size_t(i)])
            return false;
    const LabelTable::Entry *const *labels = last.rowLabels.data();
    const int *sqla = last.rowSqla.data();
    bool same = true;
    for (size_t r = 0; r < rows.size(); ++r)
        same &= rows[r].label == labels[r] && rows[r].sqla == sqla[r];
    return same;
}

// How the run's rows are placed into m_plan: each row of the list's sequelae at its group, the labels the cause's
// cells take (the last sequela's), the sequelae with rows and the cells lacking, named as they are found.
void ArrayFiller::planSequelae(int k, int c)
{
    const StudyLists::Sequelae &q = m_lists.sequelae[size_t(c)];
    const std::span<const Row> rows = m_run->rows;
    const int nYld = m_groups;
    const int leftOut = m_leftOut;
    const qint64 lackingBefore = m_lacking;
    SequelaPlan &plan = m_plan;
    plan.byPlace.assign(size_t(q.count) * size_t(nYld), -1);
    const std::vector<QByteArray> &keys = *m_run->sqlaKeys;
    std::vector<int> &listed = m_listed; // the run's sequela codes in the list
    listed.assign(size_t(m_run->nSqla), -1);
    for (int i = 0; i < m_run->nSqla; ++i) {
        const auto code = std::find(q.keys.begin(), q.keys.end(), keys[size_t(i)]);
        if (code != q.keys.end())
            listed[size_t(i)] = int(code - q.keys.begin());
    }
    int *byPlace = plan.byPlace.data();
    const int *groups = m_rowGroups.data(), *ofEntry = m_groupOfEntry, *inList = listed.data();
    for (size_t r = 0; r < rows.size(); ++r) {
        const int s = inList[rows[r].sqla], a = ofEntry ? ofEntry[rows[r].label->id] : groups[r];
        if (s < 0) [[unlikely]] {
            if (a >= 0)
                notOfTheStudy(
                    k, QStringLiteral("a row of the sequela %1").arg(QString::fromUtf8(keys[size_t(rows[r].sqla)])));
            continue;
        }
        if (a >= 0)
            byPlace[size_t(s) * size_t(nYld) + size_t(a)] = int(r);
    }
    plan.causeLabels.assign(size_t(nYld), nullptr);
    plan.has.assign(size_t(q.count), 0);
    plan.summed = false;
    const int named = int(m_scheme.names.size());
    for (int s = 0; s < q.count; ++s) {
        const int *of = byPlace + size_t(s) * size_t(nYld);
        bool any = false;
        for (int a = 0; a < nYld && !any; ++a)
            any = of[a] >= 0;
        if (!any)
            continue; // the sequela's row of the table stays Empty
        plan.summed = true;
        plan.has[size_t(s)] = 1;
        for (int a = 0; a < nYld; ++a) {
            if (of[a] < 0) {
                if (a < named)
                    lacking(k, c, &q.keys[size_t(s)], a);
                continue;
            }
            plan.causeLabels[size_t(a)] = rows[size_t(of[a])].label;
        }
    }
    const size_t cells = plan.byPlace.size();
    plan.tableLabels.resize(cells);
    for (size_t i = 0; i < cells; ++i)
        plan.tableLabels[i] = byPlace[i] < 0 ? nullptr : rows[size_t(byPlace[i])].label;
    plan.lacking = m_lacking - lackingBefore;
    plan.reusable = m_leftOut == leftOut; // a plan that named rows left out is made again, to name them again
}

// The run's sequela table: codes and labels by (sequela, group), then the two values. Built a (sequela, measure)
// run along the groups at a time, each cell written as it is. Tens of thousands of these stay with the results,
// most holding the same codes and labels as the cause's table before: that one is then copied (its side list
// shared) and only the values are written; otherwise the texts are read from the list of the cause's table built
// last when they are the same. lastPlan: the run is placed by the plan of the cause's table built last.
VArray ArrayFiller::sequelaTable(int c, bool lastPlan)
{
    const StudyLists::Sequelae &q = m_lists.sequelae[size_t(c)];
    const std::span<const Row> rows = m_run->rows;
    const size_t nYld = size_t(m_groups);
    LastTable &last = m_lastTables[size_t(c)];
    const bool sameTexts = lastPlan
                           || (last.table.isAllocated() && last.plan.has == m_plan.has
                               && last.plan.tableLabels == m_plan.tableLabels);
    if (!lastPlan) {
        // The plan and the rows it was made of are kept for the cause's next run.
        std::swap(last.plan, m_plan);
        last.reusable = last.plan.reusable;
        last.rowLabels.resize(rows.size());
        last.rowSqla.resize(rows.size());
        for (size_t r = 0; r < rows.size(); ++r) {
            last.rowLabels[r] = rows[r].label;
            last.rowSqla[r] = rows[r].sqla;
        }
        last.sqlaKeys.assign(m_run->sqlaKeys->begin(), m_run->sqlaKeys->begin() + m_run->nSqla);
    }
    const SequelaPlan &plan = last.plan;
    int runSqla = 0, runField = 0;
    // The run of the next (sequela, measure): false for codes and labels.
    const auto values = [&](VArray::TypedRun &run, size_t count) {
        const int s = runSqla, f = runField;
        if (++runSqla == q.count) {
            runSqla = 0;
            ++runField;
        }
        if (!plan.has[size_t(s)]) {
            run.empty(count);
            return true;
        }
        if (f < 2)
            return false;
        using Number = VArray::TypedRun::Number;
        run.numbers(count, [of = plan.byPlace.data() + size_t(s) * nYld, rows = rows.data(), f](size_t a, float &v) {
            if (of[a] < 0)
                return Number::Empty;
            const Value &value = rows[of[a]].v[f - 2];
            if (value.isNull)
                return Number::Null;
            v = float(value.number);
            return Number::Single;
        });
        return true;
    };
    if (sameTexts)
        return VArray::generateTypedRunsLike(last.table, {2, 1, 3},
                                             [&](VArray::TypedRun &run, size_t, size_t, size_t count) {
                                                 if (!values(run, count))
                                                     run.keep(count);
                                             });
    VArray S = VArray::generateTypedRuns(
        {Dim{0, q.count - 1}, Dim{0, m_groups - 1}, Dim{0, 3}}, {2, 1, 3}, sequelaLayout(),
        [&](VArray::TypedRun &run, size_t, size_t, size_t count) {
            const int s = runSqla, f = runField;
            if (values(run, count))
                return;
            if (f == 0) {
                run.copy(q.codes[size_t(s)]);
                run.empty(count - 1);
                return;
            }
            const int *of = plan.byPlace.data() + size_t(s) * nYld;
            for (size_t a = 0; a < count; ++a) {
                if (of[a] < 0)
                    run.empty();
                else
                    run.copy(rows[size_t(of[a])].label->value);
            }
        },
        &last.seed);
    S.shareSideList(last.seed);
    last.table = S;
    return S;
}

void ArrayFiller::emptySequelaTables(int b, int k)
{
    m_b = b;
    for (int c = 0; c < m_lists.nCauses; ++c) {
        const StudyLists::Sequelae &q = m_lists.sequelae[size_t(c)];
        if (q.count <= 0)
            continue;
        const size_t place = at(k, c, 0, 0);
        if (!m_arr.cellAt(place).isArray())
            m_writer->set(place, Variant(VArray::typedEmpty({Dim{0, q.count - 1}, Dim{0, m_groups - 1}, Dim{0, 3}},
                                                            sequelaLayout())));
    }
}

} // namespace vorn::stored
