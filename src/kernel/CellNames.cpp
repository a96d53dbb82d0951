#include "kernel/CellNames.h"
#include "platform/value/Runtime.h"

namespace vorn {

namespace {

// The entry of a list at index i (column 0 of a table), or the index itself where the list has none.
QString nameAt(const vb::VArray &list, int i)
{
    try {
        if (list.isAllocated() && list.rank() == 1 && i >= list.lbound(1) && i <= list.ubound(1))
            return vb::CStr(list.at({i}));
        if (list.isAllocated() && list.rank() == 2 && i >= list.lbound(1) && i <= list.ubound(1))
            return vb::CStr(list.at({i, list.lbound(2)}));
    } catch (const vb::VbError &) {
        // a cell that has no text (an array): named by its index
    }
    return QStringLiteral("#%1").arg(i);
}

} // namespace

QString CellNames::where(int y, int b, int c, int k) const
{
    QString s = QStringLiteral(" (BPU ") + nameAt(bpus, b) + QStringLiteral(", year ") + nameAt(years, y);
    if (c >= 0)
        s += QStringLiteral(", cause ") + nameAt(causes, c);
    return s + QStringLiteral(", DAP set ") + nameAt(daps, k) + QLatin1Char(')');
}

void OverflowLog::record(const QString &what, int y, int b, int c, int k)
{
    ++m_count;
    if (!m_errors)
        return;
    const int limit = m_names ? m_names->namedLimit : 100;
    if (m_count > limit)
        return;
    const QString place = m_names ? m_names->where(y, b, c, k) : CellNames().where(y, b, c, k);
    m_errors->record(vb::err::Overflow, QStringLiteral("Overflow: ") + what + place + QStringLiteral(" has no value"),
                     m_source);
}

void OverflowLog::finish()
{
    const int limit = m_names ? m_names->namedLimit : 100;
    if (m_errors && m_count > limit)
        m_errors->record(vb::err::Overflow,
                         QStringLiteral("Overflow: %1 more cells have no value").arg(m_count - limit), m_source);
    m_count = 0;
}

} // namespace vorn
