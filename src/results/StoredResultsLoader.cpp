// LoadStroedResults: the result tables read back into the three result arrays, each table in one ordered pass.
#include "results/StoredResultsLoader.h"
#include "platform/db/Transaction.h"
#include "platform/value/Arith.h"
#include "platform/value/Runtime.h"
#include <QHash>
#include <QSet>
#include <algorithm>
#include <deque>
#include <optional>
#include <cmath>
#include <cstring>

namespace vorn {

using vb::Dim;
using vb::Variant;
using vb::VArray;
using vb::VbError;
using Storage = db::Query::Storage;

namespace {

QString lbl(const char *s)
{
    return QString::fromLatin1(s);
}

[[noreturn]] void subscriptOutOfRange()
{
    throw VbError(vb::err::SubscriptOutOfRange, vb::errorText(vb::err::SubscriptOutOfRange));
}

// Keys compare as the text columns do: ASCII letters without case.
QByteArray folded(QByteArrayView text)
{
    QByteArray out(text.data(), text.size());
    for (char &ch : out)
        if (ch >= 'a' && ch <= 'z')
            ch = char(ch - 'a' + 'A');
    return out;
}

// The same into a buffer that keeps its memory from one use to the next.
void foldInto(QByteArray &out, QByteArrayView text)
{
    out.resize(text.size());
    char *p = out.data();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char ch = text[i];
        p[i] = ch >= 'a' && ch <= 'z' ? char(ch - 'a' + 'A') : ch;
    }
}

bool foldsTo(QByteArrayView text, const QByteArray &key)
{
    if (text.size() != key.size())
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char ch = text[i];
        if ((ch >= 'a' && ch <= 'z' ? char(ch - 'a' + 'A') : ch) != key[i])
            return false;
    }
    return true;
}

QByteArray foldedKey(const Variant &v)
{
    return v.isEmpty() || v.isNull() ? QByteArray() : folded(vb::CStr(v).toUtf8());
}

// The order of the text columns (their NOCASE collation): ASCII letters folded, then the shorter first.
bool noCaseLess(const QByteArray &a, const QByteArray &b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        unsigned char x = uchar(a[i]), y = uchar(b[i]);
        if (x >= 'A' && x <= 'Z')
            x = uchar(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = uchar(y - 'A' + 'a');
        if (x != y)
            return x < y;
    }
    return a.size() < b.size();
}

bool sameBytes(const QByteArray &a, QByteArrayView b)
{
    return a.size() == b.size() && (b.empty() || std::memcmp(a.constData(), b.data(), size_t(b.size())) == 0);
}

// Labels read once per distinct text and shared by every cell that holds them. Rows come in the same label
// order again and again, so the label that followed last time is tried first.
class LabelTable
{
public:
    struct Entry {
        QByteArray bytes;
        Variant value;
        Entry *next = nullptr;
        int id = -1; // its place in the table; -1 for Null
    };
    // last: the label the reader took before (nullptr at its first row), moved on to this one.
    const Entry &label(QByteArrayView bytes, bool isNull, Entry *&last)
    {
        if (isNull)
            return m_null;
        if (last && last->next && sameBytes(last->next->bytes, bytes))
            return take(last->next, last);
        for (Entry &e : m_entries)
            if (sameBytes(e.bytes, bytes))
                return take(&e, last);
        m_entries.push_back({QByteArray(bytes.data(), bytes.size()), Variant(QString::fromUtf8(bytes)), nullptr,
                             int(m_entries.size())});
        return take(&m_entries.back(), last);
    }
    const Entry &entry(int id) const { return m_entries[size_t(id)]; }

private:
    static const Entry &take(Entry *e, Entry *&last)
    {
        if (last)
            last->next = e;
        last = e;
        return *e;
    }
    std::deque<Entry> m_entries; // rows point at their entries: a deque keeps them in place as it grows
    Entry m_null{QByteArray(), Variant::null(), nullptr, -1};
};

// Stored values that are no finite number are named in the error list and loaded as Null.
class BadValueLog
{
public:
    explicit BadValueLog(vb::ErrorSink *errors) : m_errors(errors) {}
    void record(int number, const QString &what)
    {
        ++m_count;
        if (m_errors && m_count <= kNamed)
            m_errors->record(number, what, source());
    }
    void finish()
    {
        if (m_errors && m_count > kNamed)
            m_errors->record(vb::err::TypeMismatch,
                             QStringLiteral("%1 more stored result values are not numbers and were loaded as Null")
                                 .arg(m_count - kNamed),
                             source());
    }

private:
    static constexpr int kNamed = 100;
    static QString source() { return QStringLiteral("LoadStroedResults"); }
    vb::ErrorSink *m_errors;
    int m_count = 0;
};

// A stored value as loaded: a finite number, or Null.
struct Value {
    double number = 0;
    bool isNull = true;
    Variant variant() const { return isNull ? Variant::null() : Variant(number); }
};

// A cause's sum over its sequelae with one more value, as vb::add makes it from the cell (Empty as 0) and the
// value (Null as 0); the sums hold Integer 0 or doubles, which are added here as vb::add adds them.
Variant addToSum(const Variant &sum, const Value &v)
{
    static const Variant zero(int16_t(0));
    const Variant &a = sum.isEmpty() ? zero : sum;
    const bool number = a.type() == vb::VarType::Double || (a.type() == vb::VarType::Integer && !v.isNull);
    if (number) {
        const long double x = a.toDouble(), y = v.isNull ? 0.0L : (long double)v.number;
        const double r = double(x + y);
        if (std::isfinite(r))
            return Variant(r);
    }
    return vb::add(a, v.isNull ? zero : v.variant()); // the rest, and the overflow error
}

// A sequela table: its codes and labels, then the two values as doubles.
VArray::Layout sequelaLayout()
{
    using W = VArray::Width;
    return {W::Zero, W::Zero, W::Eight, W::Eight};
}

// One stored row of a (DAP set, cause) run: its sequela code, its label and up to two values.
struct Row {
    int sqla = 0; // which of the run's sequela codes (m_sqlaKeys)
    const LabelTable::Entry *label = nullptr;
    Value v[2];
};

struct TableShape {
    const char *table;
    const char *valueFields[2];
    int values;   // 1 or 2
    bool sequela; // the table has SqlaCd
};

class Loader
{
public:
    Loader(db::Database &db, const LabelSources &study, const QString &id, ui::Progress *progress,
           vb::ErrorSink *errors)
        : m_db(db), m_s(study), m_id(id), m_p(progress), m_bad(errors)
    {
        nYears = m_s.VctrYrLst.ubound(1) + 1;
        nBpus = m_s.VctrBPULst.ubound(1) + 1;
        nDaps = m_s.MtxDAP.ubound(1) + 1;
        nCauses = m_s.MtxCobCd.ubound(1) + 1;
        nYld = m_s.ArrAsgYld.ubound(1) + 1;
        nYll = m_s.ArrAsgYll.ubound(1) + 1;
        if (nDaps < 1 || nYears < 1 || nBpus < 1 || nCauses < 1)
            subscriptOutOfRange();
        for (int k = 0; k < nDaps; ++k)
            m_dapIds.push_back(vb::CInt(m_s.MtxDAP.at({k, 0})));
        m_sequelae.resize(size_t(nCauses));
        for (int c = 0; c < nCauses; ++c) {
            m_causes[foldedKey(cause(c))].push_back(c);
            const Variant &list = m_s.MtxCobCd.at({c, 1});
            if (!list.isArray())
                continue;
            Sequelae &q = m_sequelae[size_t(c)];
            const VArray &codes = list.array();
            q.count = codes.ubound(1) - codes.lbound(1) + 1;
            for (int s = 0; s < q.count; ++s) {
                q.codes.push_back(codes.value({codes.lbound(1) + s}));
                q.keys.push_back(foldedKey(q.codes.back()));
            }
        }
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
        db::Query q = m_db.query(sql, params);
        return q.next();
    }
    QString studyBpus() const { return lbl("BPUID IN (SELECT BPUID FROM \"_DctBPU\" WHERE BDSId = ?)"); }

    // Step 2: true to go on; at the first combination without DALY rows the question decides.
    bool missingDataCheck(const AskContinue &ask)
    {
        const QString sql = lbl("SELECT YEAR FROM \"RsltDALY\" WHERE YEAR = ? AND BPUID = ? AND DAPID = ? LIMIT 1");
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
        return exists(QStringLiteral("SELECT YEAR FROM \"RsltYLD\" WHERE YEAR = ? AND %1 LIMIT 1").arg(studyBpus()),
                      {year(0), m_id});
    }
    bool yllPresent()
    {
        return exists(QStringLiteral("SELECT YEAR FROM \"RsltYLL\" WHERE DAPID = ? AND %1 LIMIT 1").arg(studyBpus()),
                      {dap(0), m_id});
    }
    bool dalyPresent()
    {
        for (int k = 0; k < nDaps; ++k)
            if (!exists(QStringLiteral("SELECT YEAR FROM \"RsltDALY\" WHERE DAPID = ? AND %1 LIMIT 1").arg(studyBpus()),
                        {dap(k), m_id}))
                return false;
        return true;
    }

    // One kind: for every year and BPU one query in key order; the rows of each (DAP set, cause) are placed as
    // they come, the k-th row of a cause (or sequela) at age-sex index k.
    // The array is typed with eight-byte cells for values: stored values come back as doubles (the YLD's too), and
    // an eight-byte cell holds one in place where a four-byte one would send it to the array's side list.
    VArray load(const TableShape &t, int groups, int measures, VArray::Layout layout)
    {
        m_arr = VArray::typedEmpty({Dim{0, nYears - 1}, Dim{0, nBpus - 1}, Dim{0, nDaps - 1}, Dim{0, nCauses - 1},
                                    Dim{0, groups - 1}, Dim{0, measures - 1}},
                                   layout);
        m_shape = &t;
        m_groups = groups;
        m_writer.emplace(m_arr);
        m_stride[0] = 1;
        const int counts[6] = {nYears, nBpus, nDaps, nCauses, groups, measures};
        for (int d = 1; d < 6; ++d)
            m_stride[d] = m_stride[d - 1] * size_t(counts[d - 1]);
        QString fields = lbl("DAPID, COBCd, ") + (t.sequela ? lbl("SqlaCd, ") : QString()) + lbl("ASG");
        for (int v = 0; v < t.values; ++v)
            fields += lbl(", ") + lbl(t.valueFields[v]);
        const QString sql = QStringLiteral(
                                "SELECT %1 FROM \"%2\" WHERE BPUID = ? AND YEAR = ? ORDER BY DAPID, COBCd, %3ASG")
                                .arg(fields, lbl(t.table), t.sequela ? lbl("SqlaCd, ") : QString());
        m_columns = (t.sequela ? 4 : 3) + t.values;
        // The BPUs of a batch are read side by side, a run at a time: neighbouring BPUs are neighbouring cells,
        // so a run's cells of the batch's BPUs share the memory the processor fetches, where one BPU after
        // another would fetch all of the array's memory for each.
        constexpr int kBatch = 8;
        std::vector<Reader> readers(kBatch);
        int n = 0;
        for (int y = 0; y < nYears; ++y) {
            m_y = y;
            for (int first = 0; first < nBpus; first += kBatch) {
                const int count = std::min(kBatch, nBpus - first);
                for (int i = 0; i < count; ++i)
                    open(readers[size_t(i)], sql, first + i);
                for (bool more = true; more;) {
                    more = false;
                    for (int i = 0; i < count; ++i)
                        if (readers[size_t(i)].hasRow) {
                            readRun(readers[size_t(i)]);
                            more = true;
                        }
                }
                writeLabels();
                for (int i = 0; i < count; ++i) {
                    m_b = first + i;
                    for (int k = 0; k < nDaps; ++k) {
                        if (!readers[size_t(i)].seen[size_t(k)])
                            continue;
                        n += nCauses;
                        if (t.sequela)
                            emptySequelaArrays(k);
                    }
                    bar(n);
                }
            }
        }
        m_writer.reset();
        return std::move(m_arr);
    }

private:
    struct Sequelae {
        std::vector<Variant> codes;   // the list's codes in order,
        std::vector<QByteArray> keys; // and folded as the text columns compare them
        int count = 0;
    };

    size_t at(int k, int c, int a, int m) const
    {
        return size_t(m_y) * m_stride[0] + size_t(m_b) * m_stride[1] + size_t(k) * m_stride[2] + size_t(c) * m_stride[3]
               + size_t(a) * m_stride[4] + size_t(m) * m_stride[5];
    }

    void daps(const db::Query::StoredColumn &dap, std::vector<int> &ks) const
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
        for (int k = 0; k < nDaps; ++k)
            if (m_dapIds[size_t(k)].toLong() == id)
                ks.push_back(k);
    }

    Value value(const db::Query::StoredColumn &col, const Row &row, const QByteArray &causeCode, int k, int v)
    {
        switch (col.storage) {
        case Storage::Null: return {};
        case Storage::Integer:
        case Storage::Real: {
            const double d = col.number;
            if (std::isfinite(d))
                return {d, false};
            badValue(vb::err::Overflow, row, causeCode, k, v,
                     QStringLiteral("is ") + (std::isnan(d) ? lbl("not a number") : lbl("infinite")));
            return {};
        }
        case Storage::Text:
            badValue(vb::err::TypeMismatch, row, causeCode, k, v,
                     QStringLiteral("holds the text \"") + QString::fromUtf8(col.text).left(40) + QStringLiteral("\""));
            return {};
        case Storage::Blob:
            badValue(vb::err::TypeMismatch, row, causeCode, k, v, QStringLiteral("holds binary data"));
            return {};
        }
        return {};
    }

    // A text column as Query::text reads it: the bytes read with the row, or (binary data, a number) the
    // column read again, which refuses binary data as the layer does.
    static QByteArrayView textOf(const db::Query &q, const db::Query::StoredColumn *cols, int col)
    {
        const db::Query::StoredColumn &c = cols[col];
        if (c.storage == Storage::Text || c.storage == Storage::Null)
            return c.text;
        return q.text(col);
    }

    void badValue(int number, const Row &row, const QByteArray &causeCode, int k, int v, const QString &why)
    {
        QString where = QStringLiteral("BPU ") + vb::CStr(bpu(m_b)) + QStringLiteral(", year ") + vb::CStr(year(m_y))
                        + QStringLiteral(", DAP ") + vb::CStr(dap(k)) + QStringLiteral(", cause ")
                        + QString::fromUtf8(causeCode);
        if (m_shape->sequela && m_sqlaKeys[size_t(row.sqla)] != "XXXXXXX")
            where += QStringLiteral(", sequela ") + QString::fromUtf8(m_sqlaKeys[size_t(row.sqla)]);
        where += QStringLiteral(", group ") + vb::CStr(row.label->value);
        m_bad.record(number, QStringLiteral("The stored ") + lbl(m_shape->valueFields[v]) + QStringLiteral(" of ")
                                 + where + QStringLiteral(" in ") + lbl(m_shape->table) + QLatin1Char(' ') + why
                                 + QStringLiteral(": it is loaded as Null"));
    }

    // The query of one year and BPU, read a (DAP set, cause) run at a time; the row after the run is held.
    struct Reader {
        int b = 0;
        db::Query q;
        db::Query::StoredColumn col[6];
        bool hasRow = false;
        LabelTable::Entry *lastLabel = nullptr;
        std::vector<char> seen;   // the DAP sets with rows
        std::vector<char> placed; // the (DAP set, cause) cells placed
    };

    void open(Reader &r, const QString &sql, int b)
    {
        r.b = b;
        r.lastLabel = nullptr;
        r.seen.assign(size_t(nDaps), 0);
        r.placed.assign(size_t(nDaps) * size_t(nCauses), 0);
        // Stepped at once (and let go when it has no rows): a query of the same text opened after it gets a
        // statement of its own, not this one's cached statement.
        r.q = m_db.query(sql, {bpu(b), year(m_y)});
        step(r);
    }
    void step(Reader &r)
    {
        r.hasRow = r.q.next();
        if (r.hasRow)
            r.q.readStored(0, m_columns, r.col);
        else
            r.q = db::Query(); // done: its statement goes back for the next query
    }

    // The run that starts at the reader's row, placed; the reader is left at the row after it.
    void readRun(Reader &r)
    {
        const TableShape &t = *m_shape;
        const int asgCol = t.sequela ? 3 : 2;
        const db::Query::StoredColumn *col = r.col;
        m_b = r.b;
        m_reader = &r;
        // The run's DAP id as stored (a change of it or of the cause code ends the run).
        const auto dapOf = [&](bool &valid) {
            const Storage ds = col[0].storage;
            valid = ds == Storage::Integer || ds == Storage::Real;
            return ds == Storage::Integer ? col[0].whole : valid ? qint64(col[0].number) : 0;
        };
        bool runDapValid = false;
        const qint64 runDap = dapOf(runDapValid);
        const QByteArrayView firstCode = textOf(r.q, col, 1);
        // The run's keys go to buffers kept from run to run.
        std::vector<int> &ks = m_ks;
        daps(col[0], ks);
        for (int k : ks)
            r.seen[size_t(k)] = 1;
        QByteArray &causeCode = m_causeCode, &causeKey = m_causeKey, &sqlaRaw = m_sqlaRaw;
        causeCode.resize(firstCode.size());
        if (!firstCode.empty())
            std::memcpy(causeCode.data(), firstCode.data(), size_t(firstCode.size()));
        foldInto(causeKey, firstCode);
        m_rows.clear();
        m_nSqla = 0;
        for (;;) {
            if (!ks.empty()) {
                Row &row = m_rows.emplace_back();
                if (t.sequela) {
                    const QByteArrayView sq = textOf(r.q, col, 2);
                    if (m_nSqla == 0 || !sameBytes(sqlaRaw, sq)) {
                        sqlaRaw.resize(sq.size());
                        if (!sq.empty())
                            std::memcpy(sqlaRaw.data(), sq.data(), size_t(sq.size()));
                        if (m_nSqla == 0 || !foldsTo(sq, m_sqlaKeys[size_t(m_nSqla - 1)])) {
                            if (size_t(m_nSqla) == m_sqlaKeys.size())
                                m_sqlaKeys.emplace_back();
                            foldInto(m_sqlaKeys[size_t(m_nSqla++)], sq);
                        }
                    }
                    row.sqla = m_nSqla - 1;
                }
                row.label = &m_labels.label(textOf(r.q, col, asgCol), col[asgCol].storage == Storage::Null,
                                            r.lastLabel);
                for (int v = 0; v < t.values; ++v)
                    row.v[v] = value(col[asgCol + 1 + v], row, causeCode, ks.front(), v);
            }
            step(r);
            if (!r.hasRow)
                break;
            bool dapValid = false;
            const qint64 dapId = dapOf(dapValid);
            const QByteArrayView code = textOf(r.q, col, 1);
            const bool sameRun = dapValid == runDapValid && dapId == runDap
                                 && (sameBytes(causeCode, code) || foldsTo(code, causeKey));
            if (!sameRun)
                break;
        }
        placeRun(ks, causeKey);
        m_rows.clear();
    }

    // Label cells are written a label at a time (the array's side list finds a text it took last at once); a
    // cell placed twice has its labels written in between, so the later one stays.
    void setLabel(size_t place, const LabelTable::Entry &label)
    {
        if (label.id < 0) {
            m_writer->set(place, label.value);
            return;
        }
        if (size_t(label.id) >= m_labelPlaces.size())
            m_labelPlaces.resize(size_t(label.id) + 1);
        m_labelPlaces[size_t(label.id)].push_back(place);
    }
    void writeLabels()
    {
        for (size_t id = 0; id < m_labelPlaces.size(); ++id) {
            std::vector<size_t> &places = m_labelPlaces[id];
            const Variant &value = m_labels.entry(int(id)).value;
            for (size_t place : places)
                m_writer->set(place, value);
            places.clear();
        }
    }

    void placeRun(const std::vector<int> &ks, const QByteArray &causeKey)
    {
        if (ks.empty() || m_rows.empty())
            return;
        const auto found = m_causes.constFind(causeKey);
        if (found == m_causes.constEnd())
            return;
        for (int c : *found)
            for (int k : ks) {
                char &placed = m_reader->placed[size_t(k) * size_t(nCauses) + size_t(c)];
                const bool again = placed != 0;
                if (again)
                    writeLabels(); // placed again: its labels go in the order they come
                placed = 1;
                if (m_shape->sequela && m_sequelae[size_t(c)].count > 0)
                    placeSequelae(k, c, again);
                else
                    placeCauseRows(k, c);
            }
    }

    // A cause without a sequela list: its rows whatever their sequela code, in label order.
    void placeCauseRows(int k, int c)
    {
        if (m_shape->sequela) {
            // Rows come by sequela code, then label: more than one code means merging them in label order.
            bool sorted = true;
            for (size_t i = 1; i < m_rows.size() && sorted; ++i)
                sorted = !noCaseLess(m_rows[i].label->bytes, m_rows[i - 1].label->bytes);
            if (!sorted)
                std::stable_sort(m_rows.begin(), m_rows.end(),
                                 [](const Row &a, const Row &b) { return noCaseLess(a.label->bytes, b.label->bytes); });
        }
        if (int(m_rows.size()) > m_groups)
            groupsDoNotFit(k, c);
        for (int a = 0; a < int(m_rows.size()); ++a) {
            const Row &row = m_rows[size_t(a)];
            setLabel(at(k, c, a, 1), *row.label);
            for (int v = 0; v < m_shape->values; ++v)
                m_writer->set(at(k, c, a, 2 + v), row.v[v].variant());
        }
    }

    // More rows for a cause than the study has age-sex groups: a row of a group the study does not have. Named
    // with its table and place, as the values that are no number are.
    [[noreturn]] void groupsDoNotFit(int k, int c) const
    {
        // The YLD's groups, the YLL's, or (the DALY, on either scheme) both.
        const bool yll = qstrcmp(m_shape->table, "RsltYLL") == 0, yld = qstrcmp(m_shape->table, "RsltYLD") == 0;
        QSet<QByteArray> known;
        for (const VArray *groups : {yll ? nullptr : &m_s.ArrAsgYld, yld ? nullptr : &m_s.ArrAsgYll})
            if (groups)
                for (int i = groups->lbound(1); i <= groups->ubound(1); ++i)
                    known.insert(foldedKey(groups->value({i})));
        const Row *odd = &m_rows[size_t(m_groups)];
        for (const Row &r : m_rows)
            if (r.label->id >= 0 && !known.contains(folded(r.label->bytes))) {
                odd = &r;
                break;
            }
        const QString group = odd->label->id < 0 ? QStringLiteral("(Null)") : QString::fromUtf8(odd->label->bytes);
        throw VbError(vb::err::SubscriptOutOfRange,
                      QStringLiteral("The table %1 holds %2 rows of age-sex groups for BPU %3, year %4, DAP %5, "
                                     "cause %6, where the study has %7 age-sex groups: the row of the group \"%8\" "
                                     "has no place among them")
                          .arg(lbl(m_shape->table), QString::number(m_rows.size()), vb::CStr(bpu(m_b)),
                               vb::CStr(year(m_y)), vb::CStr(dap(k)), vb::CStr(cause(c)), QString::number(m_groups),
                               group));
    }

    // A cause with a sequela list: its sequela array, and the sums of the sequelae in the cause's cells.
    // again: the cause was placed before for this year and BPU, so its cells may hold sums already.
    void placeSequelae(int k, int c, bool again)
    {
        const Sequelae &q = m_sequelae[size_t(c)];
        // The sums of the cause's cells, kept here until the last sequela is added.
        m_sums.assign(size_t(nYld) * 2, Variant());
        if (again)
            for (int a = 0; a < nYld; ++a)
                for (int v = 0; v < 2; ++v)
                    m_sums[size_t(a) * 2 + size_t(v)] = m_arr.cellAt(at(k, c, a, 2 + v));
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
            for (int s = 0; s < q.count; ++s) {
                const auto end = m_sqlaKeys.begin() + m_nSqla;
                const auto run = std::find(m_sqlaKeys.begin(), end, q.keys[size_t(s)]);
                if (run == end)
                    continue; // the sequela's row of S stays Empty
                const int id = int(run - m_sqlaKeys.begin());
                summed = true;
                size_t first = 0;
                while (first < m_rows.size() && m_rows[first].sqla != id)
                    ++first;
                put.set(in(s, 0, 0), q.codes[size_t(s)]);
                m_firstRows[size_t(s)] = int(first);
                for (int a = 0; a < nYld; ++a) {
                    const size_t r = first + size_t(a);
                    if (r >= m_rows.size() || m_rows[r].sqla != id)
                        throw VbError(vb::err::NoCurrentRecord, lbl("No current record."));
                    const Row &row = m_rows[r];
                    m_causeLabels[size_t(a)] = row.label; // the last sequela's label stays in the cause's cell
                    for (int v = 0; v < 2; ++v) {
                        Variant &sum = m_sums[size_t(a) * 2 + size_t(v)];
                        sum = addToSum(sum, row.v[v]);
                        put.set(in(s, a, 2 + v), row.v[v].variant());
                    }
                }
            }
            // The labels a group at a time: the sequelae's labels of a group are mostly one text, which the
            // array's side list finds at once when it comes again.
            for (int a = 0; a < nYld; ++a)
                for (int s = 0; s < q.count; ++s)
                    if (const int first = m_firstRows[size_t(s)]; first >= 0)
                        put.set(in(s, a, 1), m_rows[size_t(first + a)].label->value);
        }
        // Tens of thousands of these, most holding the same codes and labels as the one before.
        S.shareSideList(m_sideList);
        for (int a = 0; a < nYld; ++a) {
            if (m_causeLabels[size_t(a)])
                setLabel(at(k, c, a, 1), *m_causeLabels[size_t(a)]);
            if (summed)
                for (int v = 0; v < 2; ++v)
                    m_writer->set(at(k, c, a, 2 + v), m_sums[size_t(a) * 2 + size_t(v)]);
        }
        m_writer->set(at(k, c, 0, 0), Variant(std::move(S)));
    }

    // A (year, BPU, DAP set) with rows: every cause with a sequela list gets its array, rows or not.
    void emptySequelaArrays(int k)
    {
        for (int c = 0; c < nCauses; ++c) {
            const Sequelae &q = m_sequelae[size_t(c)];
            if (q.count <= 0)
                continue;
            const size_t place = at(k, c, 0, 0);
            if (!m_arr.cellAt(place).isArray())
                m_writer->set(place, Variant(VArray::typedEmpty({Dim{0, q.count - 1}, Dim{0, nYld - 1}, Dim{0, 3}},
                                                                sequelaLayout())));
        }
    }

    db::Database &m_db;
    const LabelSources &m_s;
    QString m_id;
    ui::Progress *m_p;
    BadValueLog m_bad;
    std::vector<Variant> m_dapIds;
    QHash<QByteArray, std::vector<int>> m_causes; // folded code -> rows of MtxCobCd
    std::vector<Sequelae> m_sequelae;
    LabelTable m_labels;
    std::vector<std::vector<size_t>> m_labelPlaces; // label cells not yet written, by label
    Reader *m_reader = nullptr;                     // the reader whose run is placed
    int m_columns = 0;
    std::vector<const LabelTable::Entry *> m_causeLabels;
    std::vector<Row> m_rows;
    std::vector<QByteArray> m_sqlaKeys; // the folded sequela codes of the run, in the order they come: the first
    int m_nSqla = 0;                    // m_nSqla of them (the rest are buffers kept for later runs)
    std::vector<int> m_ks;              // the run's DAP sets
    QByteArray m_causeCode, m_causeKey, m_sqlaRaw;
    std::vector<Variant> m_sums;
    std::vector<int> m_firstRows;
    // The array being filled and where.
    VArray m_arr;
    std::optional<VArray::TypedWriter> m_writer;
    VArray::SideList m_sideList; // of the sequela table loaded last
    size_t m_stride[6] = {};
    const TableShape *m_shape = nullptr;
    int m_groups = 0, m_y = 0, m_b = 0;

public:
    void finish() { m_bad.finish(); }
};

const TableShape kYld{"RsltYLD", {"IYLD", "PYLD"}, 2, true};
const TableShape kYll{"RsltYLL", {"IYLL", nullptr}, 1, false};
const TableShape kDaly{"RsltDALY", {"IDALY", "PDALY"}, 2, false};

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

        // Whether each kind is there, before anything is built: a kind missing leaves memory as it was.
        const bool yld = L.yldPresent(), yll = L.yllPresent(), daly = L.dalyPresent();
        const struct {
            bool present;
            const char *kind;
        } kinds[] = {{yld, "YLD"}, {yll, "YLL"}, {daly, "DALY"}};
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
        // The DALY's layout: stored values come back as doubles, the YLD's too.
        loaded.ArrYld = L.load(kYld, L.nYld, 4, dalyLayout());
        L.line(QStringLiteral("YLD results Loaded "), out);
        L.bar(0);
        L.label(QStringLiteral("YLD stored results are loaded"));

        L.label(QStringLiteral("Loading YLL stored results....."));
        loaded.ArrYll = L.load(kYll, L.nYll, 3, yllLayout());
        L.line(QStringLiteral("YLL results Loaded"), out);
        L.bar(0);
        L.label(QStringLiteral("YLL stored results are loaded"));

        L.label(QStringLiteral("Loading DALY stored results....."));
        loaded.ArrDaly = L.load(kDaly, L.nYld, 4, dalyLayout());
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
