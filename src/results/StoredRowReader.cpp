// The stored rows of a result table read back a (DAP set, cause) run at a time.
#include "results/StoredRowReader.h"
#include "setup/Bounds.h"
#include "platform/value/Runtime.h"
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

namespace vorn::stored {

using vb::Variant;
using vb::VArray;
using vb::VbError;
using Storage = db::Query::Storage;

namespace {

QString lbl(const char *s)
{
    return QString::fromLatin1(s);
}

QByteArray folded(QByteArrayView text)
{
    QByteArray out(text.data(), text.size());
    for (char &ch : out)
        if (ch >= 'a' && ch <= 'z')
            ch = char(ch - 'a' + 'A');
    return out;
}

// A text column as Query::text reads it: the bytes read with the row, or (binary data, a number) the column read
// again, which refuses binary data as the layer does.
QByteArrayView textOf(const db::Query &q, const db::Query::StoredColumn *cols, int col)
{
    const db::Query::StoredColumn &c = cols[col];
    if (c.storage == Storage::Text || c.storage == Storage::Null)
        return c.text;
    return q.text(col);
}

// Why a stored number is no possible result (the error number and the words), or nothing when it can be one: the
// bounds table's range for a stored result.
struct NoResult {
    int number;
    QString why;
};
std::optional<NoResult> noPossibleResult(double d, double groupHigh)
{
    if (!std::isfinite(d))
        return NoResult{vb::err::Overflow,
                        QStringLiteral("is ") + (std::isnan(d) ? lbl("not a number") : lbl("infinite"))};
    if (d < 0)
        return NoResult{vb::err::InvalidCall,
                        QStringLiteral("is %1, and no burden is below 0 years").arg(vb::CStr(Variant(d)))};
    if (const QString why = boundFault(Quantity::ResultYears, d); !why.isEmpty())
        return NoResult{vb::err::Overflow, QStringLiteral("is %1, which ").arg(vb::CStr(Variant(d))) + why};
    if (d > groupHigh)
        return NoResult{vb::err::Overflow,
                        QStringLiteral("is %1, more than its group can hold: %2 years (at most %3 people of one sex "
                                       "in each year of age, each with the years a life can have left, to age %4)")
                            .arg(vb::CStr(Variant(d)), boundNumber(groupHigh), boundNumber(kMaxPeoplePerYearOfAge),
                                 boundNumber(kMaxAge))};
    return std::nullopt;
}

QString badValueSource()
{
    return loaderSource();
}

} // namespace

void subscriptOutOfRange()
{
    throw VbError(vb::err::SubscriptOutOfRange, vb::errorText(vb::err::SubscriptOutOfRange));
}

void foldInto(QByteArray &out, QByteArrayView text)
{
    out.resize(text.size());
    char *p = out.data();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char ch = text[i];
        p[i] = ch >= 'a' && ch <= 'z' ? char(ch - 'a' + 'A') : ch;
    }
}

QByteArray foldedKey(const Variant &v)
{
    return v.isEmpty() || v.isNull() ? QByteArray() : folded(vb::CStr(v).toUtf8());
}

StudyLists::StudyLists(const LabelSources &s)
    : study(s), nYears(s.VctrYrLst.ubound(1) + 1), nBpus(s.VctrBPULst.ubound(1) + 1), nDaps(s.MtxDAP.ubound(1) + 1),
      nCauses(s.MtxCobCd.ubound(1) + 1), nYld(s.ArrAsgYld.ubound(1) + 1), nYll(s.ArrAsgYll.ubound(1) + 1)
{
    if (nDaps < 1 || nYears < 1 || nBpus < 1 || nCauses < 1)
        subscriptOutOfRange();
    for (int k = 0; k < nDaps; ++k)
        dapIds.push_back(vb::CInt(s.MtxDAP.at({k, 0})));
    sequelae.resize(size_t(nCauses));
    for (int c = 0; c < nCauses; ++c) {
        causes[foldedKey(cause(c))].push_back(c);
        const Variant &list = s.MtxCobCd.at({c, 1});
        if (!list.isArray())
            continue;
        Sequelae &q = sequelae[size_t(c)];
        const VArray &codes = list.array();
        q.count = codes.ubound(1) - codes.lbound(1) + 1;
        for (int i = 0; i < q.count; ++i) {
            q.codes.push_back(codes.value({codes.lbound(1) + i}));
            q.keys.push_back(foldedKey(q.codes.back()));
        }
    }
}

const LabelTable::Entry &LabelTable::find(QByteArrayView bytes, bool isNull, Entry *&last)
{
    if (isNull)
        return m_null;
    for (Entry &e : m_entries)
        if (sameBytes(e.bytes, bytes))
            return take(&e, last);
    m_entries.push_back({QByteArray(bytes.data(), bytes.size()), Variant(QString::fromUtf8(bytes)), nullptr,
                         int(m_entries.size()), resultHighOf(bytes)});
    return take(&m_entries.back(), last);
}

// "F0-4" holds ages 0 to 5, "M80-w" from 80 on: the group's bound; a label of no such form the table's.
double LabelTable::resultHighOf(QByteArrayView label)
{
    const QString text = QString::fromUtf8(label).trimmed();
    const qsizetype dash = text.indexOf(QLatin1Char('-'));
    bool fromOk = false, toOk = false;
    const double from = dash > 1 ? text.mid(1, dash - 1).toDouble(&fromOk) : 0;
    const QString end = dash > 1 ? text.mid(dash + 1) : QString();
    const bool open = end.compare(QLatin1String("w"), Qt::CaseInsensitive) == 0;
    const double to = open ? -1 : end.toDouble(&toOk) + 1;
    if (!fromOk || !(open || toOk) || from < 0)
        return boundOf(Quantity::ResultYears).high;
    return groupResultHigh(from, to);
}

const LabelTable::Entry &LabelTable::take(Entry *e, Entry *&last)
{
    if (last)
        last->next = e;
    last = e;
    return *e;
}

// The query of one year and BPU, read a (DAP set, cause) run at a time; the row after the run is held.
struct RowReader::Reader {
    int b = 0;
    db::Query q;
    db::Query::StoredColumn col[6];
    bool hasRow = false;
    LabelTable::Entry *lastLabel = nullptr;
    std::vector<char> seen; // the DAP sets with rows
    // Read from the BPU's first row on: the key (DAP id, cause, sequela, group) of the year's last row ends it.
    bool toLast = false;
    db::Query::Storage lastDapStorage = db::Query::Storage::Null;
    qint64 lastDap = 0;
    double lastDapNumber = 0;
    QByteArray lastText[3];

    // Whether the row read is the last: in the key's order no other row of the BPU and year has its key, and
    // equal stored bytes are equal keys. Its DAP id and cause code (the run's), then the rest of its key.
    bool headIsLast() const
    {
        const db::Query::StoredColumn &dap = col[0];
        return dap.storage == lastDapStorage
               && (dap.storage == Storage::Integer ? dap.whole == lastDap : dap.number == lastDapNumber)
               && col[1].storage == Storage::Text && sameBytes(lastText[0], col[1].text);
    }
    bool tailIsLast(int keyTexts) const
    {
        for (int i = 1; i < keyTexts; ++i)
            if (col[1 + i].storage != Storage::Text || !sameBytes(lastText[i], col[1 + i].text))
                return false;
        return true;
    }
    bool isLast(int keyTexts) const { return toLast && headIsLast() && tailIsLast(keyTexts); }
};

RowReader::RowReader(db::Database &db, const StudyLists &lists, vb::ErrorSink *errors)
    : m_db(db), m_lists(lists), m_errors(errors)
{
    const Bound &range = boundOf(Quantity::ResultYears);
    m_low = std::max(0.0, range.low);
}

RowReader::~RowReader() = default;

void RowReader::open(const ResultTableDef &t, int y, int first, int count)
{
    if (m_table != &t) {
        m_table = &t;
        const QString key = lbl("DAPID, COBCd, ") + (t.sequela ? lbl("SqlaCd, ") : QString()) + lbl("ASG");
        QString fields = key;
        for (int v = 0; v < t.values; ++v)
            fields += lbl(", ") + lbl(t.fields[size_t(v)]);
        const QString table = lbl(t.table);
        m_sql
            = QStringLiteral("SELECT %1 FROM \"%2\" WHERE BPUID = ? AND YEAR = ? ORDER BY %3").arg(fields, table, key);
        // From a BPU's first row on, in the key's order: keyed by YEAR first (studies made now), within the year.
        const QString fromYear = QStringLiteral(
                                     "SELECT %1 FROM \"%2\" WHERE YEAR = ? AND BPUID >= ? ORDER BY BPUID, %3")
                                     .arg(fields, table, key);
        const QString fromBpu
            = QStringLiteral("SELECT %1 FROM \"%2\" WHERE BPUID >= ? ORDER BY BPUID, YEAR, %3").arg(fields, table, key);
        m_lastSql = QStringLiteral("SELECT %1 FROM \"%2\" WHERE BPUID = ? AND YEAR = ? ORDER BY %3 LIMIT 1")
                        .arg(key, table, QString(key).replace(lbl(","), lbl(" DESC,")) + lbl(" DESC"));
        m_earlierSql = QStringLiteral("SELECT YEAR FROM \"%1\" WHERE BPUID = ? AND YEAR < ? LIMIT 1").arg(table);
        m_columns = (t.sequela ? 4 : 3) + t.values;
        m_keyTexts = t.sequela ? 3 : 2;
        // The order the table's key gives without sorting: a table without its key (another program's) would sort
        // the rest of the table for every BPU.
        const auto inKeyOrder = [&](const QString &sql, const db::Params &params) {
            db::Query plan = m_db.query(lbl("EXPLAIN QUERY PLAN ") + sql, params);
            while (plan.next())
                if (plan.text(3).contains("TEMP B-TREE"))
                    return false;
            return true;
        };
        m_yearFirst = inKeyOrder(fromYear, {Variant(0), Variant(QString())});
        m_keyOrderScan = m_yearFirst || inKeyOrder(fromBpu, {Variant(QString())});
        m_fromSql = m_yearFirst ? fromYear : fromBpu;
    }
    m_y = y;
    if (m_readers.size() < size_t(count))
        m_readers.resize(size_t(count));
    m_count = count;
    m_next = 0;
    for (int i = 0; i < count; ++i) {
        Reader &r = m_readers[size_t(i)];
        r.b = first + i;
        r.lastLabel = nullptr;
        r.seen.assign(size_t(m_lists.nDaps), 0);
        openPair(r);
    }
}

// The rows of a BPU and year come in key order. SQLite's own reading of them tests every row against the end of
// the range; read from the BPU's first row on instead, they end at the key of the year's last row, found first:
// when the table is keyed by YEAR first, or the year is the BPU's first in the table (most often its only one),
// and each key column is a number or a text. Otherwise the range is read.
void RowReader::openPair(Reader &r)
{
    const Variant &bpu = m_lists.bpu(r.b), &year = m_lists.year(m_y);
    r.toLast = false;
    if (m_keyOrderScan) {
        db::Query last = m_db.query(m_lastSql, {bpu, year});
        if (!last.next()) {
            r.hasRow = false; // no rows
            return;
        }
        const int keyTexts = m_keyTexts;
        db::Query::StoredColumn key[4];
        last.readStored(0, 1 + keyTexts, key);
        bool comparable = key[0].storage == Storage::Integer || key[0].storage == Storage::Real;
        for (int i = 0; i < keyTexts; ++i) {
            comparable = comparable && key[1 + i].storage == Storage::Text;
            r.lastText[i] = QByteArray(key[1 + i].text.data(), key[1 + i].text.size());
        }
        if (comparable && (m_yearFirst || !m_db.query(m_earlierSql, {bpu, year}).next())) {
            r.toLast = true;
            r.lastDapStorage = key[0].storage;
            r.lastDap = key[0].whole;
            r.lastDapNumber = key[0].number;
        }
    }
    // Stepped at once (and let go when it has no rows): a query of the same text opened after it gets a statement
    // of its own, not this one's cached statement.
    r.q = !r.toLast     ? m_db.query(m_sql, {bpu, year})
          : m_yearFirst ? m_db.query(m_fromSql, {year, bpu})
                        : m_db.query(m_fromSql, {bpu});
    r.hasRow = r.q.next();
    if (r.hasRow)
        r.q.readStored(0, m_columns, r.col);
    else
        r.q = db::Query(); // its statement goes back for the next query
}

bool RowReader::next(Run &run)
{
    for (int tries = 0; tries < m_count; ++tries) {
        const int i = m_next;
        m_next = (m_next + 1) % m_count;
        if (m_readers[size_t(i)].hasRow) {
            run.slot = i;
            Reader &r = m_readers[size_t(i)];
            if (m_table->sequela)
                m_table->values > 1 ? readRun<true, true>(r, run) : readRun<true, false>(r, run);
            else
                m_table->values > 1 ? readRun<false, true>(r, run) : readRun<false, false>(r, run);
            return true;
        }
    }
    return false;
}

bool RowReader::seen(int slot, int k) const
{
    return m_readers[size_t(slot)].seen[size_t(k)] != 0;
}

// Every row of every table passes through here, in a loop for each kind of table: what it needs is held in
// locals (a row written through a pointer would otherwise make the compiler read the reader's members again).
template <bool Sequela, bool TwoValues> void RowReader::readRun(Reader &r, Run &run)
{
    constexpr int asgCol = Sequela ? 3 : 2, columns = asgCol + (TwoValues ? 3 : 2), keyTexts = Sequela ? 3 : 2;
    const double low = m_low;
    const db::Query::StoredColumn *col = r.col;
    m_b = r.b;
    // The run's DAP id as stored (a change of it or of the cause code ends the run).
    const auto dapOf = [&](bool &valid) {
        const Storage ds = col[0].storage;
        valid = ds == Storage::Integer || ds == Storage::Real;
        return ds == Storage::Integer ? col[0].whole : valid ? qint64(col[0].number) : 0;
    };
    bool runDapValid = false;
    const qint64 runDap = dapOf(runDapValid);
    const bool integerDap = col[0].storage == Storage::Integer;
    const QByteArrayView firstCode = textOf(r.q, col, 1);
    std::vector<int> &ks = m_ks;
    daps(col[0], ks);
    for (int k : ks)
        r.seen[size_t(k)] = 1;
    m_causeCode.resize(firstCode.size());
    if (!firstCode.empty())
        std::memcpy(m_causeCode.data(), firstCode.data(), size_t(firstCode.size()));
    foldInto(m_causeKey, firstCode);
    const QByteArrayView causeCode = m_causeCode;
    // The rows of a run with the last row's DAP id and cause code are tested for the rest of its key.
    const bool runHoldsLast = r.toLast && r.headIsLast();
    bool atLast = runHoldsLast && r.tailIsLast(keyTexts);
    // The next row, read with the state in locals (and inlined in both loops: it is most of their work): false at
    // the end of the run (the row after it held) or of the rows.
    const auto nextOfRun = [&]() __attribute__((always_inline))
    {
        if (atLast || !r.q.next()) {
            r.hasRow = false;
            r.q = db::Query(); // done: its statement goes back for the next query
            return false;
        }
        r.q.readStored(0, columns, r.col);
        const QByteArrayView code = textOf(r.q, col, 1);
        const bool sameCode = code.size() == causeCode.size() && sameBytes(code.data(), causeCode.data(), code.size());
        // The same stored DAP id and code as the run's first row: the same head of the key.
        if (sameCode && integerDap && col[0].storage == Storage::Integer && col[0].whole == runDap) [[likely]] {
            atLast = runHoldsLast && r.tailIsLast(keyTexts);
            return true;
        }
        bool dapValid = false;
        const qint64 dapId = dapOf(dapValid);
        if (dapValid != runDapValid || dapId != runDap || !(sameCode || foldsTo(code, m_causeKey)))
            return false;
        atLast = r.isLast(keyTexts);
        return true;
    };
    Row *rows = m_rows.data();
    size_t n = 0, room = m_rows.size();
    int nSqla = 0;
    QByteArrayView sqlaRaw; // the sequela code of the row before, as stored
    LabelTable::Entry *lastLabel = r.lastLabel;
    bool anyNull = false;
    if (ks.empty()) { // rows of none of the study's DAP sets are passed over
        while (nextOfRun()) {
        }
    } else {
        const int firstDap = ks.front();
        do {
            if (n == room) [[unlikely]] {
                m_rows.resize(std::max<size_t>(64, room * 2));
                rows = m_rows.data();
                room = m_rows.size();
            }
            Row &row = rows[n++];
            if constexpr (Sequela) {
                const QByteArrayView sq = textOf(r.q, col, 2);
                if (nSqla == 0 || sq.size() != sqlaRaw.size() || !sameBytes(sq.data(), sqlaRaw.data(), sq.size()))
                    [[unlikely]] {
                    m_sqlaRaw = QByteArray(sq.data(), sq.size());
                    sqlaRaw = m_sqlaRaw;
                    if (nSqla == 0 || !foldsTo(sq, m_sqlaKeys[size_t(nSqla - 1)])) {
                        if (size_t(nSqla) == m_sqlaKeys.size())
                            m_sqlaKeys.emplace_back();
                        foldInto(m_sqlaKeys[size_t(nSqla++)], sq);
                    }
                }
                row.sqla = nSqla - 1;
            }
            const db::Query::StoredColumn &asg = col[asgCol];
            const bool nullLabel = asg.storage == Storage::Null;
            anyNull |= nullLabel;
            row.label = &m_labels.label(asg.storage == Storage::Text ? asg.text : textOf(r.q, col, asgCol), nullLabel,
                                        lastLabel);
            // Nearly every value is a number within the range of a result: taken without a call.
            const db::Query::StoredColumn *stored = col + asgCol + 1;
            // Within its group's bound, which is at most the table's.
            const double groupHigh = row.label->high;
            if (stored[0].storage == Storage::Real && stored[0].number >= low && stored[0].number <= groupHigh)
                [[likely]]
                row.v[0] = {stored[0].number, false};
            else
                row.v[0] = value(stored[0], row, firstDap, 0);
            if constexpr (TwoValues) {
                if (stored[1].storage == Storage::Real && stored[1].number >= low && stored[1].number <= groupHigh)
                    [[likely]]
                    row.v[1] = {stored[1].number, false};
                else
                    row.v[1] = value(stored[1], row, firstDap, 1);
            }
        } while (nextOfRun());
    }
    r.lastLabel = lastLabel;
    m_nSqla = nSqla;
    run.bpu = r.b;
    run.daps = &m_ks;
    run.causeKey = &m_causeKey;
    run.causeCode = &m_causeCode;
    run.rows = std::span<const Row>(rows, n);
    run.labels = m_labels.size();
    run.nullLabel = anyNull;
    run.sqlaKeys = &m_sqlaKeys;
    run.nSqla = nSqla;
}

void RowReader::daps(const db::Query::StoredColumn &dap, std::vector<int> &ks) const
{
    ks.clear();
    qint64 id = 0;
    switch (dap.storage) {
    case Storage::Integer: id = dap.whole; break;
    case Storage::Real: {
        const double d = dap.number;
        if (d != std::floor(d) || !(std::fabs(d) < 1e15))
            return;
        id = qint64(d);
        break;
    }
    default: return;
    }
    for (int k = 0; k < m_lists.nDaps; ++k)
        if (m_lists.dapIds[size_t(k)].toLong() == id)
            ks.push_back(k);
}

Value RowReader::value(const db::Query::StoredColumn &col, const Row &row, int k, int v)
{
    switch (col.storage) {
    case Storage::Null: return {};
    case Storage::Integer:
    case Storage::Real: {
        const double d = col.number;
        if (const std::optional<NoResult> no = noPossibleResult(d, row.label->high)) {
            badValue(no->number, row, k, v, no->why);
            return {};
        }
        return {d, false};
    }
    case Storage::Text:
        badValue(vb::err::TypeMismatch, row, k, v,
                 QStringLiteral("holds the text \"") + QString::fromUtf8(col.text).left(40) + QStringLiteral("\""));
        return {};
    case Storage::Blob: badValue(vb::err::TypeMismatch, row, k, v, QStringLiteral("holds binary data")); return {};
    }
    return {};
}

void RowReader::badValue(int number, const Row &row, int k, int v, const QString &why)
{
    if (++m_badValues > kNamedBadValues || !m_errors)
        return;
    QString where = QStringLiteral("BPU ") + vb::CStr(m_lists.bpu(m_b)) + QStringLiteral(", year ")
                    + vb::CStr(m_lists.year(m_y)) + QStringLiteral(", DAP ") + vb::CStr(m_lists.dap(k))
                    + QStringLiteral(", cause ") + QString::fromUtf8(m_causeCode);
    if (m_table->sequela && m_sqlaKeys[size_t(row.sqla)] != "XXXXXXX")
        where += QStringLiteral(", sequela ") + QString::fromUtf8(m_sqlaKeys[size_t(row.sqla)]);
    where += QStringLiteral(", group ") + vb::CStr(row.label->value);
    m_errors->record(number,
                     QStringLiteral("The stored ") + lbl(m_table->fields[size_t(v)]) + QStringLiteral(" of ") + where
                         + QStringLiteral(" in ") + lbl(m_table->table) + QLatin1Char(' ') + why
                         + QStringLiteral(": it is loaded as Null"),
                     badValueSource());
}

void RowReader::finish()
{
    countMoreBadValues(m_errors, m_badValues);
}

void countMoreBadValues(vb::ErrorSink *errors, int badValues)
{
    if (errors && badValues > kNamedBadValues)
        errors->record(vb::err::TypeMismatch,
                       QStringLiteral("%1 more stored result values are no possible result and were loaded as Null")
                           .arg(badValues - kNamedBadValues),
                       badValueSource());
}

} // namespace vorn::stored
