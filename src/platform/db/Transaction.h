// Transaction: a scope guard that begins a transaction and rolls it back unless commit() was called.
#pragma once

namespace vorn::db {

class Database;

class Transaction
{
public:
    explicit Transaction(Database &db);
    ~Transaction(); // rolls back when not committed; never throws
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    void commit();
    bool committed() const { return m_done; }

private:
    Database &m_db;
    bool m_done = false;
};

} // namespace vorn::db
