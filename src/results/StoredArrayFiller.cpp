// The runs of stored rows placed into a typed result array.
#include "results/StoredArrayFiller.h"
#include "platform/value/Runtime.h"
#include <algorithm>
#include <cmath>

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

} // namespace

void ArrayFiller::begin(const ResultTableDef &t, int groups)
{
    const StudyLists &l = m_lists;
    m_arr = VArray::typedEmpty({Dim{0, l.nYears - 1}, Dim{0, l.nBpus - 1}, Dim{0, l.nDaps - 1}, Dim{0, l.nCauses - 1},
                                Dim{0, groups - 1}, Dim{0, t.lastMeasure()}},
                               t.layout());
    m_table = &t;
    m_single = t.valueWidth == VArray::Width::Four;
    m_groups = groups;
    m_writer.emplace(m_arr);
    m_index = vb::CellIndex(m_arr);
    m_sideLists.assign(size_t(l.nCauses), VArray::SideList());
    m_leftOut = 0;
    m_onYllGroups = false;
    m_lacking = 0;
    m_firstLacking.clear();
    // The groups of the table's scheme; the DALY's (laid on the YLD groups) may be on the YLL scheme instead,
    // whose rows then take the places the YLL groups have.
    const bool yll = qstrcmp(t.table, kRsltYll.table) == 0, daly = qstrcmp(t.table, kRsltDaly.table) == 0;
    const VArray *lists[2] = {yll ? &l.study.ArrAsgYll : &l.study.ArrAsgYld, daly ? &l.study.ArrAsgYll : nullptr};
    m_schemes = daly ? 2 : 1;
    for (int s = 0; s < m_schemes; ++s) {
        Scheme &scheme = m_scheme[s];
        scheme.keys.clear();
        scheme.ofEntry.clear();
        scheme.names.clear();
        const VArray &list = *lists[s];
        for (int i = 0; i <= list.ubound(1) - list.lbound(1) && i < groups; ++i) {
            const Variant label = list.value({list.lbound(1) + i});
            scheme.names.push_back(label);
            const QByteArray key = foldedKey(label);
            if (!key.isEmpty() && !scheme.keys.contains(key))
                scheme.keys.insert(key, i);
        }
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

void ArrayFiller::endBatch()
{
    writeLabels();
}

VArray ArrayFiller::take()
{
    m_writer.reset();
    const QString table = QString::fromLatin1(m_table->table);
    if (m_errors && m_leftOut > kNamedBadValues)
        m_errors->record(vb::err::SubscriptOutOfRange,
                         QStringLiteral("%1 more rows of %2 are of groups, causes or sequelae the study does not have "
                                        "and were not loaded")
                             .arg(m_leftOut - kNamedBadValues)
                             .arg(table),
                         QStringLiteral("LoadStroedResults"));
    if (m_errors && m_lacking > 0)
        m_errors->record(vb::err::NoCurrentRecord,
                         QStringLiteral("The table %1 has no row for %2 of the study's cells (the first: %3): they "
                                        "are left empty")
                             .arg(table, QString::number(m_lacking), m_firstLacking),
                         QStringLiteral("LoadStroedResults"));
    return std::move(m_arr);
}

// Label cells are written a label at a time (the array's side list finds a text it took last at once); a cell
// placed twice has its labels written in between, so the later one stays.
void ArrayFiller::setLabel(size_t place, const LabelTable::Entry &label)
{
    if (label.id < 0) {
        m_writer->set(place, label.value);
        return;
    }
    if (size_t(label.id) >= m_labelPlaces.size())
        m_labelPlaces.resize(size_t(label.id) + 1);
    auto &[entry, places] = m_labelPlaces[size_t(label.id)];
    entry = &label;
    places.push_back(place);
}

void ArrayFiller::writeLabels()
{
    for (auto &[entry, places] : m_labelPlaces) {
        if (places.empty())
            continue;
        const Variant &value = entry->value;
        for (size_t place : places)
            m_writer->set(place, value);
        places.clear();
    }
}

// The group of a row by its label on a scheme, looked up once per label text.
int ArrayFiller::groupOf(const LabelTable::Entry &label, int scheme)
{
    if (label.id < 0)
        return -1;
    Scheme &sc = m_scheme[scheme];
    if (size_t(label.id) >= sc.ofEntry.size())
        sc.ofEntry.resize(size_t(label.id) + 1, -2);
    int &g = sc.ofEntry[size_t(label.id)];
    if (g == -2)
        g = sc.keys.value(foldedKey(label.value), -1);
    return g;
}

QString ArrayFiller::where(int k, const QString &cause) const
{
    return QStringLiteral("BPU %1, year %2, DAP %3, cause %4")
        .arg(vb::CStr(m_lists.bpu(m_b)), vb::CStr(m_lists.year(m_y)), vb::CStr(m_lists.dap(k)), cause);
}

// A row (or a run of rows) whose key the study does not have: named, the first hundred of the table.
void ArrayFiller::notOfTheStudy(int k, const QString &what)
{
    if (++m_leftOut > kNamedBadValues || !m_errors)
        return;
    m_errors->record(vb::err::SubscriptOutOfRange,
                     QStringLiteral("The table %1 holds %2 for %3 that the study does not have: it is not loaded")
                         .arg(QString::fromLatin1(m_table->table), what, where(k, m_run->causeText())),
                     QStringLiteral("LoadStroedResults"));
}

// A group the rows of a cause (or of one of its sequelae) lack: its cells stay Empty.
void ArrayFiller::lacking(int k, int c, const QByteArray *sqla, int a)
{
    if (m_lacking++ > 0)
        return;
    m_firstLacking = where(k, vb::CStr(m_lists.cause(c)))
                     + (sqla ? QStringLiteral(", sequela ") + QString::fromUtf8(*sqla) : QString())
                     + QStringLiteral(", group ") + vb::CStr(m_scheme[m_runScheme].names[size_t(a)]);
}

void ArrayFiller::place(const Run &run)
{
    if (run.daps->empty() || run.rows->empty())
        return;
    m_run = &run;
    m_b = run.bpu;
    const auto found = m_lists.causes.constFind(*run.causeKey);
    if (found == m_lists.causes.constEnd()) {
        notOfTheStudy(run.daps->front(), QStringLiteral("%1 rows of a cause").arg(run.rows->size()));
        m_run = nullptr;
        return;
    }
    // Each row's group, and the rows of groups the study does not have named. A DALY run whose groups are all
    // among the YLL groups and not all among the YLD groups is on the YLL scheme.
    const std::vector<Row> &rows = *run.rows;
    int scheme = 0;
    if (m_schemes == 2) {
        bool first = true, second = true;
        for (const Row &row : rows) {
            first = first && groupOf(*row.label, 0) >= 0;
            second = second && groupOf(*row.label, 1) >= 0;
        }
        if (!first && second) {
            scheme = 1;
            m_onYllGroups = true;
        }
    }
    m_runScheme = scheme;
    m_rowGroups.resize(rows.size());
    for (size_t r = 0; r < rows.size(); ++r) {
        const int g = groupOf(*rows[r].label, scheme);
        m_rowGroups[r] = g;
        if (g < 0)
            notOfTheStudy(run.daps->front(),
                          QStringLiteral("a row of the age-sex group \"%1\"")
                              .arg(rows[r].label->id < 0 ? QStringLiteral("(Null)") : vb::CStr(rows[r].label->value)));
    }
    for (int c : *found)
        for (int k : *run.daps) {
            char &placed = m_placed[size_t(run.slot)][size_t(k) * size_t(m_lists.nCauses) + size_t(c)];
            const bool again = placed != 0;
            if (again)
                writeLabels(); // placed again: its labels go in the order they come
            placed = 1;
            if (m_table->sequela && m_lists.sequelae[size_t(c)].count > 0)
                placeSequelae(k, c, again);
            else
                placeCauseRows(k, c);
        }
    m_run = nullptr;
}

// A cause without a sequela list: each row at its group, whatever its sequela code (a later row of a group stays).
void ArrayFiller::placeCauseRows(int k, int c)
{
    const std::vector<Row> &rows = *m_run->rows;
    m_have.assign(size_t(m_groups), 0);
    for (size_t r = 0; r < rows.size(); ++r) {
        const int a = m_rowGroups[r];
        if (a < 0)
            continue;
        m_have[size_t(a)] = 1;
        const Row &row = rows[r];
        setLabel(at(k, c, a, 1), *row.label);
        for (int v = 0; v < m_table->values; ++v)
            m_writer->set(at(k, c, a, 2 + v), row.v[v].variant(m_single));
    }
    for (int a = 0; a < int(m_scheme[m_runScheme].names.size()); ++a)
        if (!m_have[size_t(a)])
            lacking(k, c, nullptr, a);
}

// A cause with a sequela list: its sequela table, and the sums of the sequelae in the cause's cells.
// again: the cause was placed before for this year and BPU, so its cells may hold sums already.
void ArrayFiller::placeSequelae(int k, int c, bool again)
{
    const StudyLists::Sequelae &q = m_lists.sequelae[size_t(c)];
    const std::vector<Row> &rows = *m_run->rows;
    const int nYld = m_groups;
    // The sums of the cause's cells, kept here until the last sequela is added.
    std::vector<SequelaSum> &sums = m_sums;
    sums.assign(size_t(nYld) * 2, SequelaSum());
    if (again)
        for (int a = 0; a < nYld; ++a)
            for (int v = 0; v < 2; ++v)
                sums[size_t(a) * 2 + size_t(v)].resume(m_arr.cellAt(at(k, c, a, 2 + v)));
    bool summed = false;
    // Each row of the list's sequelae by group: (group, row), the row -1 where it has none.
    m_sequelaRows.assign(size_t(q.count) * size_t(nYld), {0, -1});
    const std::vector<QByteArray> &keys = *m_run->sqlaKeys;
    std::vector<int> &listed = m_listed; // the run's sequela codes in the list
    listed.assign(size_t(m_run->nSqla), -1);
    for (int i = 0; i < m_run->nSqla; ++i) {
        const auto code = std::find(q.keys.begin(), q.keys.end(), keys[size_t(i)]);
        if (code != q.keys.end())
            listed[size_t(i)] = int(code - q.keys.begin());
    }
    for (size_t r = 0; r < rows.size(); ++r) {
        const int s = listed[size_t(rows[r].sqla)], a = m_rowGroups[r];
        if (s < 0) {
            if (a >= 0)
                notOfTheStudy(
                    k, QStringLiteral("a row of the sequela %1").arg(QString::fromUtf8(keys[size_t(rows[r].sqla)])));
            continue;
        }
        if (a >= 0)
            m_sequelaRows[size_t(s) * size_t(nYld) + size_t(a)] = {a, int(r)};
    }
    // The sums, the labels the cause's cells take and the groups lacking, in the order of the list.
    m_causeLabels.assign(size_t(nYld), nullptr);
    m_sequelaHas.assign(size_t(q.count), 0);
    for (int s = 0; s < q.count; ++s) {
        const auto *of = &m_sequelaRows[size_t(s) * size_t(nYld)];
        bool any = false;
        for (int a = 0; a < nYld && !any; ++a)
            any = of[a].second >= 0;
        if (!any)
            continue; // the sequela's row of the table stays Empty
        summed = true;
        m_sequelaHas[size_t(s)] = 1;
        for (int a = 0; a < nYld; ++a) {
            if (of[a].second < 0) {
                if (a < int(m_scheme[0].names.size()))
                    lacking(k, c, &q.keys[size_t(s)], a);
                continue;
            }
            const Row &row = rows[size_t(of[a].second)];
            m_causeLabels[size_t(a)] = row.label; // the last sequela's label stays in the cause's cell
            for (int v = 0; v < 2; ++v)
                sums[size_t(a) * 2 + size_t(v)].add(row.v[v]);
        }
    }
    // The table a (sequela, measure) run along the groups at a time, each cell written as it is, its texts read
    // from the list of the cause's table built last when they are the same: tens of thousands of these stay with
    // the results, most holding the same codes and labels as the one before.
    VArray::SideList &seed = m_sideLists[size_t(c)];
    int runSqla = 0, runField = 0;
    VArray S = VArray::generateTypedRuns(
        {Dim{0, q.count - 1}, Dim{0, nYld - 1}, Dim{0, 3}}, {2, 1, 3}, sequelaLayout(),
        [&](VArray::TypedRun &run, size_t, size_t, size_t count) {
            const int s = runSqla, f = runField;
            if (++runSqla == q.count) {
                runSqla = 0;
                ++runField;
            }
            if (!m_sequelaHas[size_t(s)]) {
                run.empty(count);
                return;
            }
            if (f == 0) {
                run.copy(q.codes[size_t(s)]);
                run.empty(count - 1);
                return;
            }
            const auto *of = &m_sequelaRows[size_t(s) * size_t(nYld)];
            for (size_t a = 0; a < count; ++a) {
                if (of[a].second < 0) {
                    run.empty();
                    continue;
                }
                const Row &row = rows[size_t(of[a].second)];
                if (f == 1) {
                    run.copy(row.label->value);
                } else if (const Value &v = row.v[f - 2]; v.isNull) {
                    run.null();
                } else {
                    run.single(float(v.number));
                }
            }
        },
        &seed);
    S.shareSideList(seed);
    for (int a = 0; a < nYld; ++a) {
        if (m_causeLabels[size_t(a)])
            setLabel(at(k, c, a, 1), *m_causeLabels[size_t(a)]);
        if (summed)
            for (int v = 0; v < 2; ++v)
                m_writer->set(at(k, c, a, 2 + v), sums[size_t(a) * 2 + size_t(v)].variant());
    }
    m_writer->set(at(k, c, 0, 0), Variant(std::move(S)));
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
