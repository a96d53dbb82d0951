// FieldChecks: the CHECK constraints the layer writes for a field, decided for a value without running them.
#include "platform/db/FieldChecks.h"
#include "platform/db/Database.h"
#include "platform/db/SchemaSql.h"
#include <algorithm>
#include <cmath>

namespace vorn::db {

using detail::sameName;

// Values bind as Values.cpp binds them: Empty and Null as Null, Boolean as -1/0, the other numbers as numbers.
bool FieldChecks::passes(const Field &f, const vb::Variant &v)
{
    const bool text = f.type == FieldType::Text || f.type == FieldType::Memo;
    double d = 0;
    switch (v.type()) {
    case vb::VarType::Empty:
    case vb::VarType::Null: return f.nullPasses;
    case vb::VarType::String: {
        if (!text)
            return false; // a text in a number field may or may not read as a number: SQLite decides
        const QString &s = *v.textOrNull();
        // A UTF-16 length within the width is a character count within it. SQLite's length() stops at a NUL.
        if (f.type == FieldType::Text && s.size() > f.width)
            return false;
        for (const QChar c : s)
            if (c.unicode() == 0)
                return false;
        return f.emptyText || !s.isEmpty();
    }
    case vb::VarType::Single:
    case vb::VarType::Double:
    case vb::VarType::Date:
        d = v.toDouble();
        // SQLite binds a NaN as Null: it meets the checks as Null does.
        if (std::isnan(d))
            return f.nullPasses;
        if (f.type == FieldType::Boolean)
            return false;
        break;
    case vb::VarType::Currency:
        if (f.type == FieldType::Boolean)
            return false;
        d = double(v.toCurrencyScaled()) / 10000.0;
        break;
    case vb::VarType::Boolean: d = v.toBool() ? -1 : 0; break;
    case vb::VarType::Integer:
    case vb::VarType::Long: d = v.toDouble(); break;
    default: return false;
    }
    if (f.anyNumber)
        return true;
    switch (f.type) {
    case FieldType::Boolean: return d == -1 || d == 0;
    case FieldType::Byte:
    case FieldType::Integer:
    case FieldType::Long: return d >= f.low && d <= f.high;
    default: return false; // a number in a text field: SQLite decides
    }
}

FieldChecks FieldChecks::of(Database &db, const QString &table, const QStringList &columns)
{
    FieldChecks checks;
    const TableDef def = db.tableDef(table);
    if (!def.validationRule.isEmpty())
        return checks;
    std::vector<RelationDef> mine;
    for (const RelationDef &r : db.relations())
        if (sameName(r.childTable, def.name))
            mine.push_back(r);
    // Only a table whose stored text is what the layer writes for these fields has exactly their checks.
    Query q = db.query(QStringLiteral("SELECT sql FROM sqlite_schema WHERE type = 'table' AND name = ?"),
                       {vb::Variant(def.name)});
    if (!q.next() || q.value(0).toString() != detail::createTableStatements(def, mine).value(0))
        return checks;
    const IndexDef *pk = def.primaryKey();
    std::vector<Field> fields;
    for (const QString &c : columns) {
        const FieldDef *f = def.field(c);
        if (!f)
            return checks;
        const bool inKey = pk && std::any_of(pk->fields.begin(), pk->fields.end(), [&](const QString &n) {
                               return sameName(n, f->name);
                           });
        Field field;
        field.type = f->type;
        field.width = f->size;
        field.emptyText = f->allowZeroLength;
        // A check on Null passes, except "is not Null" on a key field and the Yes/No check.
        field.nullPasses = f->type != FieldType::Boolean && !(inKey && !f->required);
        qint64 low = 0, high = 0;
        if (detail::wholeNumberRange(f->type, low, high)) {
            field.low = double(low);
            field.high = double(high);
        }
        field.anyNumber = f->type == FieldType::Currency || f->type == FieldType::Single || f->type == FieldType::Double
                          || f->type == FieldType::Date;
        fields.push_back(field);
    }
    checks.m_fields = std::move(fields);
    return checks;
}

bool FieldChecks::certain(size_t column, const vb::Variant &v) const
{
    return column < m_fields.size() && passes(m_fields[column], v);
}

bool FieldChecks::anyNumberPasses(size_t column) const
{
    return column < m_fields.size() && m_fields[column].anyNumber && m_fields[column].type != FieldType::Boolean;
}

bool FieldChecks::nullPasses(size_t column) const
{
    return column < m_fields.size() && m_fields[column].nullPasses;
}

bool FieldChecks::certainRows(const vb::Variant *const *cells, size_t rows) const
{
    const size_t n = m_fields.size();
    for (size_t r = 0; r < rows; ++r, cells += n)
        for (size_t c = 0; c < n; ++c)
            // A cell the row before shares (a key of the same combination) has its verdict already.
            if ((r == 0 || cells[c] != (cells - n)[c]) && !passes(m_fields[c], *cells[c]))
                return false;
    return true;
}

ChecksLeftOut::ChecksLeftOut(Database &db, bool leaveOut) : m_db(db)
{
    m_before = !db.checksEvaluated();
    if (leaveOut != m_before) {
        db.setChecksEvaluated(!leaveOut);
        m_changed = true;
    }
}

ChecksLeftOut::~ChecksLeftOut()
{
    if (!m_changed)
        return;
    try {
        m_db.setChecksEvaluated(!m_before);
    } catch (...) {
        // A closed connection keeps no flag to restore.
    }
}

} // namespace vorn::db
