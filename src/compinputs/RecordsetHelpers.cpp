/*
 * Copies the records of an open recordset into a zero-based array.
 */
#include "compinputs/RecordsetHelpers.h"

namespace vorn {

using vb::Variant;
using vb::VArray;

Variant RecordsetToArray(db::Recordset &rs, ui::NoticeSink *messages)
{
    try {
        // Going to the end comes before the count is read; going back makes the copy start at the
        // first record.
        rs.moveLast();
        rs.moveFirst();
        const int n = rs.recordCount();
        VArray out = VArray::make2D(n, rs.fieldCount());
        for (int i = 0; i < n; ++i) {
            for (int k = 0; k < rs.fieldCount(); ++k)
                out.at({i, k}) = rs.value(k);
            rs.moveNext();
        }
        return Variant(out);
    } catch (const vb::VbError &e) {
        ui::notify(messages, {QString::number(e.number()) + e.description()});
        return Variant();
    }
}

} // namespace vorn
