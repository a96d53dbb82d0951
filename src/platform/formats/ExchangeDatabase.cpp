// The guarded entry points of every exchange database: one place turns any failure into a VbError.
#include "platform/formats/ExchangeDatabase.h"
#include "platform/formats/DriverSupport.h"
#include <utility>

namespace vorn::formats {

// Wraps each table operation so that a failure leaves as a VbError and its text stays in
// m_errorString. The public methods pass their work to the matching do... methods inside guarded,
// and the two that write call requireWritable first. Since guarded empties m_errorString at the
// start of each call, the text describes the latest guarded call only.
ExchangeDatabase::ExchangeDatabase(Kind kind, QString location, bool writable)
    : m_kind(kind), m_location(std::move(location)), m_writable(writable)
{
}

ExchangeDatabase::~ExchangeDatabase() = default;

template <class F> auto ExchangeDatabase::guarded(F &&fn) -> decltype(fn())
{
    return detail::guardedCall(m_errorString, std::forward<F>(fn));
}

QStringList ExchangeDatabase::tables()
{
    return guarded([&] { return doTables(); });
}

bool ExchangeDatabase::hasTable(const QString &name)
{
    // findTable calls doTables directly instead of tables(), so the lookup runs under this one
    // guard.
    return guarded([&] { return !findTable(name).isEmpty(); });
}

std::vector<FieldDef> ExchangeDatabase::fields(const QString &table)
{
    return guarded([&] { return doFields(table); });
}

vb::VArray ExchangeDatabase::readTable(const QString &table)
{
    // Cleared before the read so that a note or left-out rows from an earlier table cannot be
    // taken for this one's.
    m_readNote.clear();
    m_readLeft = vb::VArray();
    return guarded([&] { return doReadTable(table); });
}

TableRows ExchangeDatabase::readRows(const QString &table)
{
    // The read has to come first: readTable resets m_readNote and m_readLeft, and they are copied
    // only once it has returned.
    TableRows out{readTable(table), QString(), vb::VArray()};
    out.leftNote = m_readNote;
    out.left = m_readLeft;
    return out;
}

vb::VArray ExchangeDatabase::readQuery(const QString &select)
{
    return guarded([&] { return doReadQuery(select); });
}

void ExchangeDatabase::createTable(const QString &table, const std::vector<FieldDef> &fields)
{
    guarded([&] {
        // Checked inside the guard, so that the refusal is also recorded in m_errorString.
        requireWritable();
        doCreateTable(table, fields);
    });
}

AppendResult ExchangeDatabase::appendRows(const QString &table, const vb::VArray &rows, const AppendOptions &options)
{
    return guarded([&] {
        requireWritable();
        if (rows.rank() != 2)
            raise(vb::err::InvalidCall, QStringLiteral("The rows to add must be a two-dimensional array."));
        return doAppendRows(table, rows, options);
    });
}

vb::VArray ExchangeDatabase::doReadQuery(const QString &)
{
    raise(err::NotSupported, QStringLiteral("Only a database file can answer a query."));
}

QString ExchangeDatabase::findTable(const QString &name)
{
    const QString wanted = name.trimmed();
    for (const QString &t : doTables())
        if (t.compare(wanted, Qt::CaseInsensitive) == 0)
            return t;
    return {};
}

void ExchangeDatabase::requireWritable() const
{
    if (!m_writable)
        raise(err::ReadOnly, QStringLiteral("'%1' was opened for reading only.").arg(m_location));
}

} // namespace vorn::formats
