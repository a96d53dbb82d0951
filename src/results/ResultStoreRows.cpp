// The result writers' rows, bound from flat values.
#include "results/ResultStoreRows.h"
#include "platform/db/EngineError.h"
#include "platform/db/Identifier.h"
#include <cstring>

namespace vorn::store {

FlatInsert::FlatInsert(db::Database &db, const QString &table, const QStringList &columns, int batchRows)
    : m_db(db), m_columns(int(columns.size())), m_batch(std::max(1, batchRows))
{
    QStringList quoted;
    for (const QString &c : columns)
        quoted << db::quoteIdentifier(c);
    const bool wholeTransaction = db.transactionDepth() == 1;
    m_head = QStringLiteral("INSERT %1INTO %2 (%3) VALUES ")
                 .arg(wholeTransaction ? QStringLiteral("OR ROLLBACK ") : QString(), db::quoteTableName(table),
                      quoted.join(u','));
    QString one = QStringLiteral("(");
    for (int i = 0; i < m_columns; ++i)
        one += i ? QStringLiteral(",?") : QStringLiteral("?");
    m_tuple = one + u')';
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
    Recent &recent = m_recent[size_t(column) * kRecent + ((reinterpret_cast<uintptr_t>(s) >> 4) & (kRecent - 1))];
    if (recent.text == s)
        return *recent.entry;
    QHash<const QString *, size_t> &index = m_textIndex[size_t(column)];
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

void FlatInsert::flush()
{
    if (m_pending == 0)
        return;
    const size_t count = size_t(m_pending) * size_t(m_columns);
    if (m_checksLeftOut && m_uncertain && !m_checksBack)
        m_checksBack.emplace(m_db, false);
    if (db::PreparedStatement *shared = sharedStatement(count)) {
        shared->run(m_distinct.data(), m_distinct.size());
    } else if (m_pending == m_batch) {
        if (!m_full.isPrepared())
            m_full = m_db.prepare(sqlFor(m_batch));
        m_full.run(m_cells.data(), count);
    } else {
        m_db.prepare(sqlFor(m_pending)).run(m_cells.data(), count);
    }
    m_pending = 0;
    m_uncertain = false;
}

namespace {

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

db::PreparedStatement *FlatInsert::sharedStatement(size_t count)
{
    // The cells that repeat the row before's in the same column (the keys a run of rows shares) take the
    // parameter bound for it there, so each shared value is bound once per batch.
    const size_t columns = size_t(m_columns);
    std::string shape(count, '0');
    m_slot.resize(count);
    m_distinct.clear();
    for (size_t i = 0; i < count; ++i) {
        if (i >= columns && sameValue(m_cells[i], m_cells[i - columns])) {
            shape[i] = '1';
            m_slot[i] = m_slot[i - columns];
        } else {
            m_slot[i] = int(m_distinct.size()) + 1;
            m_distinct.push_back(m_cells[i]);
        }
    }
    if (m_distinct.size() == count)
        return nullptr;
    if (const auto it = m_shared.find(shape); it != m_shared.end())
        return &it->second;
    // Rows of a fixed shape give a few patterns; anything else keeps the plain statement.
    if (m_shared.size() >= 16)
        return nullptr;
    QString sql = m_head;
    sql.reserve(m_head.size() + qsizetype(count) * 6);
    for (size_t i = 0; i < count; ++i) {
        if (i % columns)
            sql += u',';
        else
            sql += i ? QStringLiteral("),(") : QStringLiteral("(");
        // A value's first cell takes the next number as a plain "?" does; only a repeat names its number.
        sql += shape[i] == '1' ? u'?' + QString::number(m_slot[i]) : QStringLiteral("?");
    }
    sql += u')';
    return &m_shared.emplace(std::move(shape), m_db.prepare(sql)).first->second;
}

QString FlatInsert::sqlFor(int rows) const
{
    QString sql = m_head;
    sql.reserve(m_head.size() + rows * (m_tuple.size() + 1));
    for (int r = 0; r < rows; ++r) {
        if (r)
            sql += u',';
        sql += m_tuple;
    }
    return sql;
}

} // namespace vorn::store
