/*
 * Turns the first column of an array into texts and joins texts into a phrase for a message; the
 * Variant overload hands arrays to the VArray one.
 */
#include "util/TextLists.h"
#include "platform/value/Runtime.h"

namespace vorn::util {

QStringList firstColumnTexts(const vb::VArray &a)
{
    QStringList out;
    if (!a.isAllocated())
        return out;
    for (int i = a.lbound(1); i <= a.ubound(1); ++i)
        out << vb::CStr(a.rank() == 2 ? a.at({i, a.lbound(2)}) : a.at({i}));
    return out;
}

QStringList firstColumnTexts(const vb::Variant &v)
{
    return v.isArray() ? firstColumnTexts(v.array()) : QStringList();
}

QString listedInWords(const QStringList &items)
{
    // No items give an empty text, and a single one comes back alone.
    if (items.size() <= 1)
        return items.join(QString());
    return QStringList(items.mid(0, items.size() - 1)).join(QStringLiteral(", ")) + QStringLiteral(" and ")
           + items.last();
}

} // namespace vorn::util
