// Query: the rows of a SELECT read once, front to back, columns by position; nothing is kept in memory.
#pragma once
#include "platform/db/Params.h"
#include <QByteArrayView>
#include <QString>
#include <memory>
#include <vector>

namespace vorn::db {

namespace detail {
class Connection;
class Statement;
struct ColumnType;
} // namespace detail

// For loaders that read large tables once: Database::query() gives one. Values are typed as a Recordset's are
// (Recordset.h). The statement is read as it is stepped, so the query holds its tables' read lock until it is
// done or destroyed; write nothing while one is open.
class Query
{
public:
    Query();
    ~Query();
    Query(Query &&) noexcept;
    Query &operator=(Query &&) noexcept;

    // Moves to the next row: false after the last one.
    bool next();
    int columnCount() const;
    vb::Variant value(int col) const;
    bool isNull(int col) const;
    // The UTF-8 bytes of a text column of the current row, valid until next() or value() of the same column
    // (which converts it); empty for Null. Cheaper than value() when the text is only compared. A column holding
    // binary data is 3421, as value() has it.
    QByteArrayView text(int col) const;
    // The current row's value of a column as stored, without conversion: its storage class (Null, Integer, Real,
    // Text, Blob, as Storage lists them) and, for a number, the number.
    enum class Storage { Integer = 1, Real = 2, Text = 3, Blob = 4, Null = 5 };
    Storage storage(int col) const;
    double number(int col) const;
    qint64 whole(int col) const;

    // A column of the current row as stored: its storage class and what it holds (for Integer the whole number
    // and the same as a number; for Real the number; for Text its UTF-8 bytes, valid until next()). Binary data
    // and Null are left unread.
    struct StoredColumn {
        Storage storage = Storage::Null;
        qint64 whole = 0;
        double number = 0;
        QByteArrayView text;
    };
    // Columns first .. first + count - 1 of the current row into out, each read once as it is stored: for loaders
    // of large tables, where every call per value counts.
    void readStored(int first, int count, StoredColumn *out) const;
    // The type value() gives every number (Integer or Real storage) of a column: Single or Double for a column
    // declared so, Empty where it depends on more than the storage class (value() tells then). With readStored,
    // a loader reads a column of numbers as value() would, without making a value of each.
    vb::VarType numberType(int col) const;

private:
    friend class Database;
    static Query open(const std::shared_ptr<detail::Connection> &conn, const QString &sql, const Params &params);
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace vorn::db
