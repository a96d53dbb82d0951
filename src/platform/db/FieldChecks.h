// FieldChecks: the verdicts of a table's field checks worked out here, so a bulk write of values that certainly
// pass them can leave SQLite's evaluation of the same checks out.
#pragma once
#include "platform/db/Schema.h"
#include <QStringList>
#include <vector>

namespace vorn::db {

class Database;

// Built for some columns of a table. It knows the checks only when the table's stored definition is exactly the
// one this layer writes for its fields (no validation rule, no form written by another program or an earlier
// build); otherwise known() is false and every value is "not certain".
class FieldChecks
{
public:
    FieldChecks() = default;
    static FieldChecks of(Database &db, const QString &table, const QStringList &columns);

    bool known() const { return !m_fields.empty(); }
    // True only when the value, bound as the layer binds it, passes every CHECK of its column; false when it fails
    // one or this cannot tell (SQLite then decides). NOT NULL and the keys are not CHECKs: SQLite always enforces
    // them.
    bool certain(size_t column, const vb::Variant &v) const;
    // Whether every number that is not a NaN, and whether Null (and so a NaN, which binds as Null), certainly
    // passes the column's checks.
    bool anyNumberPasses(size_t column) const;
    bool nullPasses(size_t column) const;
    // certain() for every cell of `rows` rows of one cell per column each, laid out row after row.
    bool certainRows(const vb::Variant *const *cells, size_t rows) const;

private:
    // What each field's checks ask of a value, worked out once from its definition.
    struct Field {
        FieldType type = FieldType::Text;
        int width = 0;            // Text: the most characters
        bool emptyText = false;   // Text, Memo: the empty text passes
        bool nullPasses = true;   // no "is not Null" or Yes/No check
        double low = 0, high = 0; // Byte, Integer, Long: the range
        bool anyNumber = false;   // Currency, Single, Double, Date: every number passes
    };
    static bool passes(const Field &f, const vb::Variant &v);
    std::vector<Field> m_fields; // one per column, in the order given
};

// While one lives, the connection does not evaluate CHECK constraints in the statements it prepares (statements
// prepared before are prepared again on their next run). The state before comes back when it goes.
class ChecksLeftOut
{
public:
    explicit ChecksLeftOut(Database &db, bool leaveOut = true);
    ~ChecksLeftOut();
    ChecksLeftOut(const ChecksLeftOut &) = delete;
    ChecksLeftOut &operator=(const ChecksLeftOut &) = delete;

private:
    Database &m_db;
    bool m_before = false;
    bool m_changed = false;
};

} // namespace vorn::db
