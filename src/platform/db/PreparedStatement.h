// PreparedStatement: one statement prepared once and run many times with new values, for writes in bulk.
#pragma once
#include "platform/db/Params.h"
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

struct sqlite3_stmt;

namespace vorn::db {

namespace detail {
class Connection;
}

// A value as a bulk writer keeps it in a flat buffer, bound as it is: Null, a whole number, a number or a text.
struct FlatValue {
    enum Kind : uint8_t { Null, Whole, Real, Text };
    Kind kind = Null;
    int textBytes = -1; // a text's length in bytes; -1: terminated and holding no NUL (SQLite then reads it in place)
    union {
        int64_t whole;
        double real;
        const char *text; // UTF-8, unchanged until the run that binds it returns
    };
    FlatValue() : whole(0) {}
};

// Made by Database::prepare. Each run() binds a full set of values and steps the statement once; the statement
// stays prepared until this object goes, so a loop of runs parses nothing and looks nothing up. Values bind as
// Database::execute binds them; texts are bound as UTF-8 from a buffer the statement keeps, which SQLite reads
// in place. Failures are the engine errors execute() raises; the statement can be run again after one.
class PreparedStatement
{
public:
    PreparedStatement();
    ~PreparedStatement();
    PreparedStatement(PreparedStatement &&o) noexcept;
    PreparedStatement &operator=(PreparedStatement &&o) noexcept;
    PreparedStatement(const PreparedStatement &) = delete;
    PreparedStatement &operator=(const PreparedStatement &) = delete;

    bool isPrepared() const { return m_stmt != nullptr; }
    int parameterCount() const;
    // The values of the placeholders in order: exactly parameterCount() of them (3061 when too few, 3001 when
    // too many). Returns the rows the statement changed.
    int run(const vb::Variant *const *values, size_t count);
    int run(const Params &params);
    // The same from flat values, each bound as it is (texts in place).
    int run(const FlatValue *values, size_t count);

private:
    friend class Database;
    PreparedStatement(std::shared_ptr<detail::Connection> conn, sqlite3_stmt *stmt, QString sql);
    void checkCount(size_t count) const;
    template <typename At> int bindAndStep(size_t count, At at);
    int stepBound(); // steps the bound statement once, resets it, and gives the rows changed
    void release();

    std::shared_ptr<detail::Connection> m_conn;
    sqlite3_stmt *m_stmt = nullptr;
    QString m_sql;
    std::vector<char> m_text; // the UTF-8 of the bound texts
};

} // namespace vorn::db
