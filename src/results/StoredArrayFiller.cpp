// The runs of stored rows placed into a typed result array.
#include "results/StoredArrayFiller.h"
#include "platform/value/Runtime.h"
#include <QSet>
#include <algorithm>
#include <cmath>

namespace vorn::stored {

using vb::Dim;
using vb::Variant;
using vb::VArray;
using vb::VbError;

namespace {

// A sequela table: its codes and labels, then the two values as doubles.
VArray::Layout sequelaLayout()
{
    using W = VArray::Width;
    return {W::Zero, W::Zero, W::Eight, W::Eight};
}

} // namespace

void ArrayFiller::begin(const ResultTableDef &t, int groups, int measures, VArray::Layout layout)
{
    const StudyLists &l = m_lists;
    m_arr = VArray::typedEmpty({Dim{0, l.nYears - 1}, Dim{0, l.nBpus - 1}, Dim{0, l.nDaps - 1}, Dim{0, l.nCauses - 1},
                                Dim{0, groups - 1}, Dim{0, measures - 1}},
                               layout);
    m_table = &t;
    m_groups = groups;
    m_writer.emplace(m_arr);
    m_stride[0] = 1;
    const int counts[6] = {l.nYears, l.nBpus, l.nDaps, l.nCauses, groups, measures};
    for (int d = 1; d < 6; ++d)
        m_stride[d] = m_stride[d - 1] * size_t(counts[d - 1]);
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

void ArrayFiller::place(const Run &run)
{
    if (run.daps->empty() || run.rows->empty())
        return;
    const auto found = m_lists.causes.constFind(*run.causeKey);
    if (found == m_lists.causes.constEnd())
        return;
    m_run = &run;
    m_b = run.bpu;
    m_sorted.clear();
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

// A cause without a sequela list: its rows whatever their sequela code, in label order.
void ArrayFiller::placeCauseRows(int k, int c)
{
    if (m_table->sequela && m_sorted.empty()) {
        // Rows come by sequela code, then label: more than one code means merging them in label order (and the
        // rest of the run reads them so).
        const std::vector<Row> &rows = *m_run->rows;
        bool sorted = true;
        for (size_t i = 1; i < rows.size() && sorted; ++i)
            sorted = !noCaseLess(rows[i].label->bytes, rows[i - 1].label->bytes);
        if (!sorted) {
            m_sorted = rows;
            std::stable_sort(m_sorted.begin(), m_sorted.end(),
                             [](const Row &a, const Row &b) { return noCaseLess(a.label->bytes, b.label->bytes); });
        }
    }
    const std::vector<Row> &rows = m_sorted.empty() ? *m_run->rows : m_sorted;
    if (int(rows.size()) > m_groups)
        groupsDoNotFit(k, c, rows);
    for (int a = 0; a < int(rows.size()); ++a) {
        const Row &row = rows[size_t(a)];
        setLabel(at(k, c, a, 1), *row.label);
        for (int v = 0; v < m_table->values; ++v)
            m_writer->set(at(k, c, a, 2 + v), row.v[v].variant());
    }
}

// More rows for a cause than the study has age-sex groups: a row of a group the study does not have. Named with its
// table and place, as the values that are no number are.
void ArrayFiller::groupsDoNotFit(int k, int c, const std::vector<Row> &rows) const
{
    // The YLD's groups, the YLL's, or (the DALY, on either scheme) both.
    const bool yll = qstrcmp(m_table->table, "RsltYLL") == 0, yld = qstrcmp(m_table->table, "RsltYLD") == 0;
    QSet<QByteArray> known;
    for (const VArray *groups : {yll ? nullptr : &m_lists.study.ArrAsgYld, yld ? nullptr : &m_lists.study.ArrAsgYll})
        if (groups)
            for (int i = groups->lbound(1); i <= groups->ubound(1); ++i)
                known.insert(foldedKey(groups->value({i})));
    const Row *odd = &rows[size_t(m_groups)];
    for (const Row &r : rows)
        if (r.label->id >= 0 && !known.contains(foldedKey(r.label->value))) {
            odd = &r;
            break;
        }
    const QString group = odd->label->id < 0 ? QStringLiteral("(Null)") : QString::fromUtf8(odd->label->bytes);
    throw VbError(vb::err::SubscriptOutOfRange,
                  QStringLiteral("The table %1 holds %2 rows of age-sex groups for BPU %3, year %4, DAP %5, cause %6, "
                                 "where the study has %7 age-sex groups: the row of the group \"%8\" has no place "
                                 "among them")
                      .arg(QString::fromLatin1(m_table->table), QString::number(rows.size()),
                           vb::CStr(m_lists.bpu(m_b)), vb::CStr(m_lists.year(m_y)), vb::CStr(m_lists.dap(k)),
                           vb::CStr(m_lists.cause(c)), QString::number(m_groups), group));
}

// A cause with a sequela list: its sequela table, and the sums of the sequelae in the cause's cells.
// again: the cause was placed before for this year and BPU, so its cells may hold sums already.
void ArrayFiller::placeSequelae(int k, int c, bool again)
{
    const StudyLists::Sequelae &q = m_lists.sequelae[size_t(c)];
    const std::vector<Row> &rows = m_sorted.empty() ? *m_run->rows : m_sorted;
    const int nYld = m_lists.nYld;
    // The sums of the cause's cells, kept here until the last sequela is added.
    std::vector<SequelaSum> &sums = m_sums;
    sums.assign(size_t(nYld) * 2, SequelaSum());
    if (again)
        for (int a = 0; a < nYld; ++a)
            for (int v = 0; v < 2; ++v)
                sums[size_t(a) * 2 + size_t(v)].resume(m_arr.cellAt(at(k, c, a, 2 + v)));
    bool summed = false;
    m_firstRows.assign(size_t(q.count), -1); // where each sequela's rows start (-1: it has none)
    VArray S = VArray::typedEmpty({Dim{0, q.count - 1}, Dim{0, nYld - 1}, Dim{0, 3}}, sequelaLayout());
    {
        VArray::TypedWriter put(S);
        m_causeLabels.assign(size_t(nYld), nullptr);
        const auto in = [&](int s, int a, int f) {
            return size_t(s) + size_t(q.count) * (size_t(a) + size_t(nYld) * size_t(f));
        };
        // The runs of each sequela code, in the order of the list.
        const std::vector<QByteArray> &keys = *m_run->sqlaKeys;
        for (int s = 0; s < q.count; ++s) {
            const auto end = keys.begin() + m_run->nSqla;
            const auto code = std::find(keys.begin(), end, q.keys[size_t(s)]);
            if (code == end)
                continue; // the sequela's row of S stays Empty
            const int id = int(code - keys.begin());
            summed = true;
            size_t first = 0;
            while (first < rows.size() && rows[first].sqla != id)
                ++first;
            put.set(in(s, 0, 0), q.codes[size_t(s)]);
            m_firstRows[size_t(s)] = int(first);
            for (int a = 0; a < nYld; ++a) {
                const size_t r = first + size_t(a);
                if (r >= rows.size() || rows[r].sqla != id)
                    throw VbError(vb::err::NoCurrentRecord, QStringLiteral("No current record."));
                const Row &row = rows[r];
                m_causeLabels[size_t(a)] = row.label; // the last sequela's label stays in the cause's cell
                for (int v = 0; v < 2; ++v) {
                    sums[size_t(a) * 2 + size_t(v)].add(row.v[v]);
                    put.set(in(s, a, 2 + v), row.v[v].variant());
                }
            }
        }
        // The labels a group at a time: the sequelae's labels of a group are mostly one text, which the array's
        // side list finds at once when it comes again.
        for (int a = 0; a < nYld; ++a)
            for (int s = 0; s < q.count; ++s)
                if (const int first = m_firstRows[size_t(s)]; first >= 0)
                    put.set(in(s, a, 1), rows[size_t(first + a)].label->value);
    }
    // Tens of thousands of these, most holding the same codes and labels as the one before.
    S.shareSideList(m_sideList);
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
            m_writer->set(place, Variant(VArray::typedEmpty({Dim{0, q.count - 1}, Dim{0, m_lists.nYld - 1}, Dim{0, 3}},
                                                            sequelaLayout())));
    }
}

} // namespace vorn::stored
