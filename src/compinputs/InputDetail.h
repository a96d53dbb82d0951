// Small helpers the input builders share (internal to the computation inputs): list access, texts of cells,
// labels keyed without case, the IN-list of a query.
#pragma once
#include "compinputs/InputRun.h"
#include "platform/db/Params.h"
#include "platform/value/Bytes.h"
#include "platform/value/Runtime.h"
#include "platform/value/Variant.h"
#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vorn::inputdetail {

// Number of entries of a one-dimensional list (0 when it holds no array).
inline int countOf(const vb::Variant &list)
{
    return list.isArray() && list.array().isAllocated() ? list.array().ubound(1) - list.array().lbound(1) + 1 : 0;
}

// The text of a cell: "" for Empty and Null, CStr otherwise.
inline QString textOf(const vb::Variant &v)
{
    return v.isEmpty() || v.isNull() ? QString() : vb::CStr(v);
}

// Labels compare as the database compares text: without case.
inline QString labelKey(const vb::Variant &v)
{
    return textOf(v).trimmed().toUpper();
}

// Index of every label of a list by labelKey.
inline QHash<QString, int> labelIndex(const vb::Variant &labels)
{
    QHash<QString, int> index;
    if (!labels.isArray())
        return index;
    const vb::VArray &a = labels.array();
    for (int i = a.lbound(1); i <= a.ubound(1); ++i)
        index.insert(labelKey(a.at({i})), i);
    return index;
}

// "?,?,?" for n values.
inline QString placeholders(int n)
{
    QStringList marks;
    for (int i = 0; i < n; ++i)
        marks << QStringLiteral("?");
    return marks.join(QLatin1Char(','));
}

// Every entry of a one-dimensional list as a parameter.
inline void appendParams(db::Params &params, const vb::Variant &list)
{
    if (!list.isArray())
        return;
    const vb::VArray &a = list.array();
    for (int i = a.lbound(1); i <= a.ubound(1); ++i)
        params.push_back(a.at({i}));
}

// Labels joined for a message: "M05-9, F0".
inline QString joinLabels(const QStringList &labels)
{
    return labels.join(QStringLiteral(", "));
}

// How stored rows differ from the study's: "missing M05-9, F0; not in the study F100" (a part without entries is
// left out; empty when nothing differs).
inline QString differenceText(const QStringList &missing, const QStringList &extra)
{
    QStringList parts;
    if (!missing.isEmpty())
        parts << QStringLiteral("missing ") + joinLabels(missing);
    if (!extra.isEmpty())
        parts << QStringLiteral("not in the study ") + joinLabels(extra);
    return parts.join(QStringLiteral("; "));
}

// A cell's numeric value as the builders multiply it: numbers as they are, texts as Val reads them, Empty 0.
inline double numericValue(const vb::Variant &v)
{
    if (v.isString())
        return vb::Val(v.toString());
    return v.toDouble();
}

// Whether checkedValue passes the number x as it is.
inline bool passesNumber(double x, double low, double high)
{
    return std::isfinite(x) && std::fabs(x) <= double(FLT_MAX) && x >= low && x <= high;
}

// Whether checkedValue passes a value as it is, found without the texts its errors need: false for a value it
// would refuse and for a text (which it converts), so the caller asks checkedValue then.
inline bool passesChecks(const vb::Variant &v, double low, double high)
{
    if (v.isEmpty() || v.isNull())
        return true;
    if (!v.isNumberType())
        return false;
    return passesNumber(v.toDouble(), low, high);
}

// The UTF-8 bytes of a key column of the query's current row, read with readStored into `stored`: as
// Query::text() gives them (empty for Null; binary data raises its error; a number as its text).
template <typename Query, typename Stored> QByteArrayView storedText(const Query &q, int col, const Stored &stored)
{
    return stored.storage == Query::Storage::Text ? stored.text : q.text(col);
}

// ASCII letters upper-cased, other bytes as they are: text as the database compares it (COLLATE NOCASE), for
// keys built from the bytes of a column.
inline void appendFolded(QByteArray &key, QByteArrayView text)
{
    for (const char ch : text)
        key += ch >= 'a' && ch <= 'z' ? char(ch - 'a' + 'A') : ch;
    key += '\0';
}

// The order of ORDER BY on a text column that compares without case: Null (nullptr) first, then the bytes with
// ASCII letters folded to lower case, a prefix before what it begins.
inline bool nocaseLess(const std::string *a, const std::string *b)
{
    if (!a || !b)
        return !a && b;
    const size_t n = std::min(a->size(), b->size());
    for (size_t i = 0; i < n; ++i) {
        unsigned char x = static_cast<unsigned char>((*a)[i]), y = static_cast<unsigned char>((*b)[i]);
        if (x >= 'A' && x <= 'Z')
            x = static_cast<unsigned char>(x + 32);
        if (y >= 'A' && y <= 'Z')
            y = static_cast<unsigned char>(y + 32);
        if (x != y)
            return x < y;
    }
    return a->size() < b->size();
}

// Maps keyed by stored bytes, looked up by a view of them without a copy. The standard hash: the loaders hash
// every row, and a plain scalar hash leaves the vector registers alone.
struct BytesHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
template <typename V> using BytesMap = std::unordered_map<std::string, V, BytesHash, std::equal_to<>>;
inline std::string_view bytesOf(QByteArrayView v)
{
    return {v.data(), size_t(v.size())};
}

using vb::sameBytes;

// Values kept per distinct text of a column, each text looked at once. Rows repeat their texts in the same order,
// so the text of the row before and the one that followed it last time are tried before a lookup, the one that
// was right last time first (a code repeats for many rows, a label follows the one before).
template <typename V> class TextLookup
{
public:
    struct Entry {
        V value;
        const std::string *text = nullptr; // the key: stays where it is while the lookup lives
        Entry *next = nullptr;             // the entry met after this one last time
    };
    // The entry of text; make() gives the value of a text met for the first time (the text is copied before, so
    // make may end the view).
    template <typename Make> Entry &find(QByteArrayView text, Make &&make)
    {
        const std::string_view bytes = bytesOf(text);
        if (m_last) {
            Entry *const next = m_last->next;
            if (m_followed && next && sameBytes(bytes, *next->text))
                return *(m_last = next);
            if (sameBytes(bytes, *m_last->text)) {
                m_followed = false;
                return *m_last;
            }
            if (!m_followed && next && sameBytes(bytes, *next->text)) {
                m_followed = true;
                return *(m_last = next);
            }
        }
        m_followed = false;
        auto it = m_known.find(bytes);
        if (it == m_known.end()) {
            std::string raw(bytes);
            it = m_known.emplace(std::move(raw), Entry{make()}).first;
            it->second.text = &it->first;
        }
        if (m_last)
            m_last->next = &it->second;
        return *(m_last = &it->second);
    }
    template <typename F> void forEach(F &&visit)
    {
        for (auto &[text, entry] : m_known)
            visit(entry);
    }

private:
    BytesMap<Entry> m_known; // elements keep their addresses
    Entry *m_last = nullptr;
    bool m_followed = false; // the last text was the one that followed the text before
};

// The place of each text in the order of ORDER BY on a text column without case (nullptr, for Null, first),
// equal texts sharing one. Returns the number of places.
inline int rankTexts(const std::vector<const std::string *> &texts, std::vector<int> &ranks)
{
    std::vector<size_t> order(texts.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return nocaseLess(texts[a], texts[b]); });
    ranks.assign(texts.size(), 0);
    int rank = 0;
    for (size_t i = 0; i < order.size(); ++i) {
        if (i > 0 && nocaseLess(texts[order[i - 1]], texts[order[i]]))
            ++rank;
        ranks[order[i]] = rank;
    }
    return rank + 1;
}

// A label as an input table stores it, with its study group, its population group and its place in the order of
// ORDER BY on the column (without case, Null first).
struct StoredLabel {
    vb::Variant asg;    // Null for Null
    int group = -1;     // the study's group of the label (labelIndex numbering), -1 when none
    int regrouped = -1; // the population's regrouped group, -1 when none
    int rank = 0;
};

// The labels of an input table's rows; a label's address stays the same while the table lives.
class LabelTable
{
public:
    LabelTable(const QHash<QString, int> &groups, const QHash<QString, int> &regrouped)
        : m_groups(groups), m_regrouped(regrouped)
    {
        m_null.asg = vb::Variant::null();
        place(m_null);
    }
    // The label of column col of the query's current row (db::Query), read with readStored into `stored`.
    template <typename Query, typename Stored> const StoredLabel *find(const Query &q, int col, const Stored &stored)
    {
        if (stored.storage == Query::Storage::Null)
            return &m_null;
        const QByteArrayView bytes = storedText(q, col, stored);
        return &m_known
                    .find(bytes,
                          [&] {
                              StoredLabel seen;
                              seen.asg = q.value(col);
                              place(seen);
                              m_ranked = false;
                              return seen;
                          })
                    .value;
    }
    // Gives every label its rank; returns the number of ranks.
    int rank()
    {
        if (m_ranked)
            return m_ranks;
        std::vector<StoredLabel *> labels{&m_null};
        std::vector<const std::string *> texts{nullptr};
        m_known.forEach([&](auto &entry) {
            labels.push_back(&entry.value);
            texts.push_back(entry.text);
        });
        std::vector<int> ranks;
        m_ranks = rankTexts(texts, ranks);
        for (size_t i = 0; i < labels.size(); ++i)
            labels[i]->rank = ranks[i];
        m_ranked = true;
        return m_ranks;
    }

private:
    void place(StoredLabel &l) const
    {
        const QString key = labelKey(l.asg);
        l.group = m_groups.value(key, -1);
        l.regrouped = m_regrouped.value(key, -1);
    }
    const QHash<QString, int> &m_groups;
    const QHash<QString, int> &m_regrouped;
    TextLookup<StoredLabel> m_known;
    StoredLabel m_null;
    bool m_ranked = false;
    int m_ranks = 0;
};

// Puts records in the order of their labels' ranks (below `ranks`), keeping the order of equal ones: a counting
// sort, as the ranks are few. rankOf(record) gives the rank; buffer is reused between calls.
template <typename Record, typename RankOf>
void sortByRank(std::vector<Record> &records, int ranks, RankOf rankOf, std::vector<size_t> &start,
                std::vector<Record> &buffer)
{
    // Most come in order already: that is found without counting.
    bool sorted = true;
    for (size_t i = 1; i < records.size() && sorted; ++i)
        sorted = rankOf(records[i - 1]) <= rankOf(records[i]);
    if (sorted)
        return;
    start.assign(size_t(ranks) + 1, 0);
    for (const Record &r : records)
        ++start[size_t(rankOf(r)) + 1];
    for (size_t i = 1; i < start.size(); ++i)
        start[i] += start[i - 1];
    buffer.resize(records.size());
    for (Record &r : records)
        buffer[start[size_t(rankOf(r))]++] = std::move(r);
    records.swap(buffer);
}

// The cells (y, b, 0, c, k, m) of an input array of that shape, gathered for a run of BPUs and moved into the array
// together. The array keeps one BPU's cells apart by the whole array's width for every measure, group and cause,
// so writing them a record at a time would touch a new page for nearly every cell. The BPUs of a year come in
// increasing order, each once; the array's cells are Empty until flush() moves them in. A typed array is filled
// through a writer and stays typed; it must stay unshared while the batch lives.
class BpuBatch
{
public:
    // array: bounds 0 To n on each of its six dimensions (the third 0 To 0); perBatch: the BPUs gathered.
    BpuBatch(vb::VArray &array, int perBatch)
        : m_array(array), m_years(array.ubound(1) + 1), m_bpus(array.ubound(2) + 1), m_causes(array.ubound(4) + 1),
          m_groups(array.ubound(5) + 1), m_measures(array.ubound(6) + 1),
          m_perBatch(std::max(1, std::min(perBatch, m_bpus))),
          m_cells(size_t(m_perBatch) * size_t(m_causes) * size_t(m_groups) * size_t(m_measures)),
          m_touched(size_t(m_groups) * size_t(m_measures), 0)
    {
        if (array.isTyped())
            m_writer.emplace(array);
    }
    // The cell (y, b, 0, c, k, m) of the array; moves the batch on (and into the array) when y or b leave it.
    vb::Variant &at(int y, int b, int c, int k, int m)
    {
        if (y != m_year || b < m_first || b >= m_first + m_perBatch) {
            flush();
            m_year = y;
            m_first = b;
        }
        if (c < 0 || c >= m_causes || k < 0 || k >= m_groups || m < 0 || m >= m_measures)
            throw vb::VbError(vb::err::SubscriptOutOfRange);
        m_touched[size_t(k) + size_t(m_groups) * size_t(m)] = 1;
        // A BPU's cells together in the batch, in the array's order otherwise.
        return m_cells[size_t(c) + size_t(m_causes) * (size_t(k) + size_t(m_groups) * size_t(m))
                       + segments() * size_t(b - m_first)];
    }
    // Moves the batch's cells into the array.
    void flush()
    {
        if (m_year < 0)
            return;
        const int count = std::min(m_perBatch, m_bpus - m_first);
        const size_t n = segments();
        vb::Variant *const cells = m_writer ? nullptr : m_array.data();
        // Only the groups and measures the batch was given cells of: a cause given per sequela has one.
        for (size_t km = 0; km < m_touched.size(); ++km) {
            if (!m_touched[km])
                continue;
            m_touched[km] = 0;
            for (size_t seg = km * size_t(m_causes); seg < (km + 1) * size_t(m_causes); ++seg) {
                const size_t to = size_t(m_year) + size_t(m_years) * (size_t(m_first) + size_t(m_bpus) * seg);
                for (int i = 0; i < count; ++i) {
                    vb::Variant &cell = m_cells[seg + n * size_t(i)];
                    if (m_writer) {
                        if (!cell.isEmpty()) // the array's cells are Empty until now
                            m_writer->set(to + size_t(i) * size_t(m_years), std::move(cell));
                    } else { // the array's cells are Empty until now: nothing to let go
                        vb::Variant::relocate(cells + to + size_t(i) * size_t(m_years), 1, &cell, 1);
                    }
                }
            }
        }
        m_year = -1;
    }

private:
    // The cells of one BPU and year.
    size_t segments() const { return size_t(m_causes) * size_t(m_groups) * size_t(m_measures); }
    vb::VArray &m_array;
    int m_years, m_bpus, m_causes, m_groups, m_measures, m_perBatch;
    std::vector<vb::Variant> m_cells;
    std::vector<char> m_touched; // by group and measure: a cell of the batch was given
    std::optional<vb::VArray::TypedWriter> m_writer;
    int m_year = -1, m_first = 0;
};

// The progress an input builder shows while it walks its steps: the computation window's bar and label in modes
// 1 and 2, the main window's bar in mode 0, nothing in other modes.
class StepProgress
{
public:
    // caption: the label's text before the seconds; setupTail / stepTail: what follows the seconds when the display
    // is set up and at each step. valueAtSetup: the bar starts at 1.
    StepProgress(const InputRun &run, QString caption, QString setupTail, QString stepTail, int maximum,
                 bool valueAtSetup)
        : m_run(run), m_caption(std::move(caption)), m_stepTail(std::move(stepTail))
    {
        if (computeMode() && m_run.computeWindow) {
            m_run.computeWindow->setMaximum(maximum);
            if (valueAtSetup)
                m_run.computeWindow->setValue(1);
            m_run.computeWindow->setText(text(setupTail));
        } else if (m_run.CalChos == 0 && m_run.mainWindow) {
            m_run.mainWindow->setShown(true);
            m_run.mainWindow->setMaximum(maximum);
            if (valueAtSetup)
                m_run.mainWindow->setValue(1);
        }
    }

    void step(int counter)
    {
        if (computeMode() && m_run.computeWindow) {
            m_run.computeWindow->setValue(counter);
            // The text changes only when the rounded seconds do: built again only then.
            const double secs = roundedSecs(m_run.computeWindow->elapsed());
            if (m_stepText.isNull() || secs != m_stepSecs) {
                m_stepSecs = secs;
                m_stepText = m_caption + QStringLiteral("   ") + vb::CStr(vb::Variant(secs)) + m_stepTail;
            }
            m_run.computeWindow->setText(m_stepText);
        } else if (m_run.CalChos == 0 && m_run.mainWindow) {
            m_run.mainWindow->setValue(counter);
        }
    }

private:
    bool computeMode() const { return m_run.CalChos == 1 || m_run.CalChos == 2; }
    // vb::Round(x, 2) of a time, rounded again only where it can differ from the last: x hundred times rounds
    // to another whole, or lies near a half, where a rounding can go either way.
    double roundedSecs(double x)
    {
        const double u = x * 100 + 0.5;
        const double whole = std::floor(u);
        // Far below 1e7 hundredths the 15 digits Round works with leave far less than 1e-6 of doubt.
        const bool clear = u >= 0.5 && u < 1e7 && u - whole > 1e-6 && u - whole < 1 - 1e-6;
        if (clear && m_roundedWhole == whole)
            return m_roundedSecs;
        const double secs = vb::Round(x, 2);
        m_roundedWhole = clear ? whole : -1;
        m_roundedSecs = secs;
        return secs;
    }
    QString text(const QString &tail) const
    {
        const double secs = m_run.computeWindow ? m_run.computeWindow->elapsed() : 0.0;
        return m_caption + QStringLiteral("   ") + vb::CStr(vb::Variant(vb::Round(secs, 2))) + tail;
    }

    const InputRun &m_run;
    QString m_caption;
    QString m_stepTail;
    QString m_stepText;
    double m_stepSecs = 0;
    double m_roundedWhole = -1; // the whole of the last time rounded clear of a half (-1 for none) and its rounding
    double m_roundedSecs = 0;
};

} // namespace vorn::inputdetail
