// Transaction: begin on construction, roll back on leaving the scope unless committed.
#include "platform/db/Transaction.h"
#include "platform/db/Database.h"

namespace vorn::db {

Transaction::Transaction(Database &db) : m_db(db)
{
    m_db.begin();
}

Transaction::~Transaction()
{
    if (m_done)
        return;
    try {
        if (m_db.isOpen() && m_db.transactionDepth() > 0)
            m_db.rollback();
    } catch (...) {
        // a destructor reports nothing; the engine has already undone what it could not keep
    }
}

void Transaction::commit()
{
    m_db.commit();
    m_done = true;
}

} // namespace vorn::db
