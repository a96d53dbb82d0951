// The result writers' rows, bound from flat values.
#include "results/ResultStoreRows.h"
#include "platform/db/EngineError.h"
#include <cstring>

namespace vorn::store {

// The batch is at least 1: rowDone() flushes when the pending count equals it, and a batch of 0
// would never match.
FlatInsert::FlatInsert(db::Database &db, const QString &table, const QStringList &columns, int batchRows)
    : m_db(db), m_columns(int(columns.size())), m_batch(std::max(1, batchRows)),
      m_statements(db, table, columns, m_batch, db.transactionDepth() == 1)
{
    m_cells.resize(size_t(m_batch) * size_t(m_columns));
    m_checks = db::FieldChecks::of(db, table, columns);
    if (m_checks.known())
        m_checksLeftOut.emplace(db);
    for (int c = 0; c < m_columns; ++c) {
        m_anyNumber.push_back(m_checks.anyNumberPasses(size_t(c)));
        m_nullPasses.push_back(m_checks.nullPasses(size_t(c)));
    }
    m_textIndex.resize(size_t(m_columns));
    m_texts.resize(size_t(m_columns));
    m_recent.resize(size_t(m_columns) * kRecent);
}

const FlatInsert::Text &FlatInsert::text(int column, const vb::Variant &v)
{
    const QString *s = v.textOrNull();
    // Each column has 64 slots, picked by the text's address without its low four bits. Address
    // 0x1230 in column 2 gives slot 35, element 2 * 64 + 35 = 163. Texts sharing a slot displace
    // each other here but stay in the index.
    Recent &recent = m_recent[size_t(column) * kRecent + ((reinterpret_cast<uintptr_t>(s) >> 4) & (kRecent - 1))];
    if (recent.text == s)
        return *recent.entry;
    QHash<const QString *, size_t> &index = m_textIndex[size_t(column)];
    // A deque leaves its elements in place when it grows at the end, so the pointers in m_recent
    // and the references returned stay valid.
    std::deque<Text> &texts = m_texts[size_t(column)];
    if (const auto found = index.constFind(s); found != index.constEnd()) {
        recent = {s, &texts[*found]};
        return texts[*found];
    }
    Text t;
    t.keep = v;
    t.utf8 = s->toUtf8();
    // A text holding a NUL keeps its length, or it would be cut there; any other is read in place, terminated.
    t.bytes = t.utf8.contains('\0') ? int(t.utf8.size()) : -1;
    t.certain = m_checks.certain(size_t(column), v);
    texts.push_back(std::move(t));
    // The key is read from the stored entry, not from v: keep holds that text, so its address
    // cannot pass to another text while the index knows it.
    index.insert(texts.back().keep.textOrNull(), texts.size() - 1);
    recent = {texts.back().keep.textOrNull(), &texts.back()};
    return texts.back();
}

FlatCell FlatInsert::cell(int column, const vb::Variant &v)
{
    FlatCell c;
    db::FlatValue &f = c.value;
    switch (v.type()) {
    case vb::VarType::Empty:
    case vb::VarType::Null: return null(column);
    case vb::VarType::String: {
        const Text &t = text(column, v);
        f.kind = db::FlatValue::Text;
        f.text = t.utf8.constData();
        f.textBytes = t.bytes;
        c.certain = t.certain;
        return c;
    }
    case vb::VarType::Boolean:
        f.kind = db::FlatValue::Whole;
        f.whole = v.toBool() ? -1 : 0;
        break;
    case vb::VarType::Integer:
    case vb::VarType::Long:
        f.kind = db::FlatValue::Whole;
        f.whole = v.toLong();
        break;
    case vb::VarType::Single:
    case vb::VarType::Double:
        f.kind = db::FlatValue::Real;
        f.real = v.toDouble();
        break;
    case vb::VarType::Currency:
        f.kind = db::FlatValue::Real;
        // Currency is scaled by ten thousand: 12.5 is held as 125000 and divided back here.
        f.real = double(v.toCurrencyScaled()) / 10000.0;
        break;
    case vb::VarType::Date:
        f.kind = db::FlatValue::Real;
        f.real = v.toDateSerial();
        break;
    default: throw db::engineError(db::err::ConversionError);
    }
    c.certain = m_checks.certain(size_t(column), v);
    return c;
}

namespace {

// Texts compare by address, since text() gives one buffer for each stored text; equal words in
// separate buffers merely count as different. Reals compare by bits, so 0.0 and -0.0 stay apart
// and a NaN matches its own copy.
bool sameValue(const db::FlatValue &a, const db::FlatValue &b)
{
    if (a.kind != b.kind || a.textBytes != b.textBytes)
        return false;
    switch (a.kind) {
    case db::FlatValue::Null: return true;
    case db::FlatValue::Whole: return a.whole == b.whole;
    case db::FlatValue::Real: return std::memcmp(&a.real, &b.real, sizeof a.real) == 0;
    case db::FlatValue::Text: return a.text == b.text;
    }
    return false;
}

} // namespace

void FlatInsert::flush()
{
    // rowDone() comes here only at a full batch, so the caller has to flush once more after its
    // last row.
    if (m_pending == 0)
        return;
    // The checks must be back before the run below, or this batch's uncertain cells would be
    // written without them. They stay back for later batches, even when those are certain.
    if (m_checksLeftOut && m_uncertain && !m_checksBack)
        m_checksBack.emplace(m_db, false);
    m_statements.run(m_cells.data(), m_pending, m_distinct, sameValue);
    m_pending = 0;
    m_uncertain = false;
}

} // namespace vorn::store
