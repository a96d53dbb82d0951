#include "compinputs/EpiRows.h"

namespace vorn::epidetail {

using vb::Variant;
using vb::VArray;
using vb::VbError;
using namespace inputdetail;

namespace {

const char *const kFields[] = {"i", "P", "ago", "DURN", "agp"};

// The columns of a table's rows of a year and a BPU: its codes (COBCd and, for sequelae, SqlaCd), ASG and the
// five values, after the BPU's own column with `bpu`.
QString rowsSql(const QString &table, int codes, bool bpu)
{
    QString columns = bpu ? QStringLiteral("BPUID, COBCd") : QStringLiteral("COBCd");
    if (codes > 1)
        columns += QStringLiteral(", SqlaCd");
    columns += QStringLiteral(", ASG");
    for (const char *f : kFields)
        columns += QStringLiteral(", ") + QLatin1StringView(f);
    return QStringLiteral("SELECT %1 FROM %2 WHERE YEAR = ? AND BPUID = ?").arg(columns, table);
}

// The text of a key column, or what it is when it cannot be read.
QString keyText(const db::Query &q, int col)
{
    try {
        return textOf(q.value(col));
    } catch (const VbError &) {
        return QStringLiteral("(binary data)");
    }
}

} // namespace

void EpiRows::read(db::Database &db, const QString &table, const Variant &year, const Variant &bpu, int codes,
                   LabelTable &labels)
{
    for (std::vector<EpiRecord> &g : m_groups)
        g.clear();
    m_others.clear();
    // The BPU's own column is left out: every row is the BPU's. It names a record that cannot be read.
    db::Query q = db.query(rowsSql(table, codes, false), {year, bpu});
    // Each row's columns are read at once, the numbers typed as the columns type them, without a value made of
    // each: a national study reads millions of rows.
    const int values = codes + 1;
    vb::VarType numberType[5];
    for (int f = 0; f < 5; ++f)
        numberType[f] = q.numberType(values + f);
    db::Query::StoredColumn cols[8];
    QByteArray last[2];
    std::vector<EpiRecord> *group = nullptr;
    const Variant *sqlaCd = nullptr;
    QByteArray folded;
    for (int row = 0; q.next(); ++row) {
        q.readStored(0, values + 5, cols);
        QByteArrayView codeTexts[2];
        bool same = group != nullptr;
        for (int i = 0; i < codes; ++i) {
            codeTexts[i] = storedText(q, i, cols[i]);
            same = same && bytesOf(codeTexts[i]) == bytesOf(last[i]);
        }
        if (!same) {
            for (int i = 0; i < codes; ++i)
                last[i] = codeTexts[i].toByteArray();
            folded.clear();
            appendFolded(folded, codeTexts[0]);
            appendFolded(folded, codes > 1 ? codeTexts[1] : QByteArrayView());
            const int id = idOf(m_codeIds, folded);
            if (m_groups.size() <= size_t(id))
                m_groups.resize(size_t(id) + 1);
            group = &m_groups[size_t(id)];
            if (group->capacity() == 0)
                group->reserve(m_groupSize);
            if (codes > 1)
                sqlaCd = &sequelaCode(q, codeTexts[1]);
        }
        // Made in place; a row that cannot be read ends the read.
        EpiRecord &r = group->emplace_back();
        r.sqlaCd = sqlaCd;
        r.label = labels.find(q, codes, cols[codes]);
        bool pending[5] = {};
        bool inPlace = true;
        for (int f = 0; f < 5; ++f) {
            const db::Query::StoredColumn &c = cols[values + f];
            const bool number = c.storage == db::Query::Storage::Integer || c.storage == db::Query::Storage::Real;
            if (c.storage == db::Query::Storage::Null) {
                r.kind[f] = EpiRecord::Null;
            } else if (number && numberType[f] == vb::VarType::Single) {
                r.kind[f] = EpiRecord::Single;
                r.number[f] = float(c.number);
            } else if (number && numberType[f] == vb::VarType::Double) {
                r.kind[f] = EpiRecord::Double;
                r.number[f] = c.number;
            } else {
                pending[f] = true;
                inPlace = false;
            }
        }
        if (!inPlace) {
            try {
                keepAside(q, r, pending, values);
            } catch (const Unreadable &u) {
                throw unreadableValue(u, db, q, table, year, bpu, row, codes);
            }
        }
    }
    // The rows come in the table's order, which needs no index lookups; each group is put in label order.
    const int ranks = labels.rank();
    std::vector<size_t> start;
    std::vector<EpiRecord> buffer;
    for (std::vector<EpiRecord> &records : m_groups)
        sortByRank(
            records, ranks, [](const EpiRecord &r) { return r.label->rank; }, start, buffer);
}

void EpiRows::keepAside(const db::Query &q, EpiRecord &r, const bool *pending, int values)
{
    const auto first = uint32_t(m_others.size());
    for (int f = 0; f < 5; ++f) {
        Variant v;
        if (!pending[f]) {
            v = value(r, f);
        } else {
            try {
                v = q.value(values + f);
            } catch (const VbError &e) {
                throw Unreadable{e, f};
            }
        }
        m_others.push_back(std::move(v));
    }
    r.other = first;
    for (int f = 0; f < 5; ++f)
        r.kind[f] = EpiRecord::Other;
}

VbError EpiRows::unreadableValue(const Unreadable &u, db::Database &db, const db::Query &q, const QString &table,
                                 const Variant &year, const Variant &bpu, int row, int codes)
{
    // The record: table, year, BPU, cause, sequela and age-sex group, and the field. The BPU as stored is the
    // BPU column of the same row of the same rows with it.
    QString bpuText;
    db::Query named = db.query(rowsSql(table, codes, true), {year, bpu});
    for (int i = 0; i <= row && named.next(); ++i)
        if (i == row)
            bpuText = keyText(named, 0);
    QString record = QStringLiteral("BPU %1, cause %2").arg(bpuText, keyText(q, 0));
    if (codes > 1)
        record += QStringLiteral(", sequela ") + keyText(q, 1);
    record += QStringLiteral(", group ") + keyText(q, codes);
    const VbError &e = u.error;
    return VbError(e.number(),
                   QStringLiteral("The value of %1 in the row of %2 (year %3, table %4) cannot be read (binary data, "
                                  "which is no number): %5")
                       .arg(QLatin1StringView(kFields[u.field]), record, textOf(year), table, e.description()),
                   e.source());
}

Variant EpiRows::value(const EpiRecord &r, int f) const
{
    switch (r.kind[f]) {
    case EpiRecord::Empty: return Variant();
    case EpiRecord::Null: return Variant::null();
    case EpiRecord::Single: return Variant(float(r.number[f]));
    case EpiRecord::Double: return Variant(r.number[f]);
    default: return m_others[size_t(r.other) + size_t(f)];
    }
}

bool EpiRows::anyGiven(const EpiRecord &r) const
{
    for (int f = 0; f < 5; ++f) {
        if (r.kind[f] == EpiRecord::Single || r.kind[f] == EpiRecord::Double)
            return true;
        if (r.kind[f] == EpiRecord::Other) {
            const Variant &v = m_others[size_t(r.other) + size_t(f)];
            if (!(v.isEmpty() || v.isNull()))
                return true;
        }
    }
    return false;
}

QByteArray EpiRows::keyOf(const Variant &code, const Variant &sqla)
{
    QByteArray k;
    appendFolded(k, textOf(code).toUtf8());
    appendFolded(k, textOf(sqla).toUtf8());
    return k;
}

const std::vector<EpiRecord> &EpiRows::of(const QByteArray &key) const
{
    static const std::vector<EpiRecord> none;
    const auto it = m_codeIds.find(bytesOf(key));
    return it == m_codeIds.end() || size_t(it->second) >= m_groups.size() ? none : m_groups[size_t(it->second)];
}

int EpiRows::idOf(BytesMap<int> &ids, const QByteArray &key)
{
    const auto it = ids.find(bytesOf(key));
    if (it != ids.end())
        return it->second;
    const int id = int(ids.size());
    ids.emplace(std::string(bytesOf(key)), id);
    return id;
}

bool anyInput(const EpiRows &rows, const std::vector<EpiRecord> &records)
{
    for (const EpiRecord &r : records)
        if (rows.anyGiven(r))
            return true;
    return false;
}

QString missingWhat(const std::vector<EpiRecord> &records)
{
    return records.empty() ? QStringLiteral("there are no rows") : QStringLiteral("its rows hold no values");
}

QString labelDifference(const std::vector<EpiRecord> &records, const VArray &labels, std::vector<char> &seen)
{
    // Runs for every BPU and cause: the usual answer (no difference) is found without building any text.
    const int first = labels.lbound(1), count = labels.ubound(1) - first + 1;
    seen.assign(size_t(std::max(count, 0)), 0);
    bool anyExtra = false;
    int seenCount = 0;
    for (const EpiRecord &r : records) {
        const int k = r.label->group - first;
        if (r.label->group < 0) {
            anyExtra = true;
        } else if (k >= 0 && k < count && !seen[size_t(k)]) {
            seen[size_t(k)] = 1;
            ++seenCount;
        }
    }
    if (!anyExtra && seenCount == count)
        return QString();
    QStringList extra, missing;
    for (const EpiRecord &r : records)
        if (r.label->group < 0)
            extra << textOf(r.label->asg);
    for (int k = 0; k < count; ++k)
        if (!seen[size_t(k)])
            missing << textOf(labels.at({first + k}));
    return differenceText(missing, extra);
}

} // namespace vorn::epidetail
