// InsertToArray and DelFltr.
#include "app/MainMenuRoutines.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/UiServices.h"
#include "platform/value/Runtime.h"
#include "util/ArrayManager.h"

namespace vorn {

namespace {

// Gives the array held by v, so v must outlive the reference. Anything that is not an array of
// rank 2 raises the type mismatch error for the caller's catch to show.
const vb::VArray &twoDimensional(const vb::Variant &v)
{
    if (!v.isArray() || v.array().rank() != 2)
        throw vb::VbError(vb::err::TypeMismatch, vb::errorText(vb::err::TypeMismatch));
    return v.array();
}

const vb::VArray &oneDimensional(const vb::Variant &v)
{
    if (!v.isArray() || v.array().rank() != 1)
        throw vb::VbError(vb::err::TypeMismatch, vb::errorText(vb::err::TypeMismatch));
    return v.array();
}

void showDescription(const vb::VbError &e)
{
    ui::prompter().msgBox(e.description());
}

} // namespace

vb::Variant InsertToArray(const vb::Variant &Arr, const vb::Variant &Row)
{
    try {
        const vb::VArray &row = oneDimensional(Row);
        const int rowLower = row.lbound(1);
        // Counted from the bounds, so a Row of any base fits: bounds 1 to 3 give 3 entries,
        // written to columns 0 to 2.
        const int entries = row.ubound(1) - rowLower + 1;
        if (!Arr.isArray()) {
            vb::VArray out = vb::VArray::make2D(1, entries);
            for (int j = 0; j < entries; ++j)
                out(0, j) = row(rowLower + j);
            return vb::Variant(out);
        }
        const vb::VArray &a = twoDimensional(Arr);
        const int rows = a.ubound(1) + 1;
        const int cols = a.ubound(2) + 1;
        // A shorter Row is accepted; its missing last columns keep what make2D put there.
        if (entries > cols)
            throw vb::VbError(vb::err::SubscriptOutOfRange, vb::errorText(vb::err::SubscriptOutOfRange));
        vb::VArray out = vb::VArray::make2D(rows + 1, cols);
        for (int i = a.lbound(1); i < rows; ++i)
            for (int j = a.lbound(2); j < cols; ++j)
                out(i, j) = a(i, j);
        // With rows counted from 0, index rows is the one added at the end: an Arr of 4 rows gets
        // its new row at index 4.
        for (int j = 0; j < entries; ++j)
            out(rows, j) = row(rowLower + j);
        return vb::Variant(out);
    } catch (const vb::VbError &e) {
        showDescription(e);
        return vb::Variant();
    }
}

vb::Variant DelFltr(vb::Variant &Arr, int16_t Col, const vb::Variant &Value)
{
    try {
        const vb::VArray &a = twoDimensional(Arr);
        const int r0 = a.lbound(1), r1 = a.ubound(1), c0 = a.lbound(2), c1 = a.ubound(2);
        if (Col < c0 || Col > c1)
            throw vb::VbError(vb::err::SubscriptOutOfRange, vb::errorText(vb::err::SubscriptOutOfRange));
        // The blanking is done in a copy, so an error raised further on leaves Arr as it was.
        vb::VArray emptied = a;
        for (int i = r0; i <= r1; ++i)
            if (vb::cellEquals(a(i, Col), Value))
                for (int j = c0; j <= c1; ++j)
                    emptied(i, j) = vb::Variant(QString());
        ui::PrompterNotices shown;
        const vb::Variant result = FnRmvBlanks(vb::Variant(emptied), 2, &shown);
        // Stored only once FnRmvBlanks has returned. The reference a points into Arr, so it must
        // not be used after this line.
        Arr = result;
        return result;
    } catch (const vb::VbError &e) {
        showDescription(e);
        return vb::Variant();
    }
}

} // namespace vorn
