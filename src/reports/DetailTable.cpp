// The detail window's table, built with the result grid's own cross-tab and rounding.
#include "reports/DetailTable.h"
#include "platform/value/Runtime.h"
#include "platform/value/VbError.h"
#include "results/ResultGridData.h"

namespace vorn::reports {

using vb::Variant;
using vb::VArray;

namespace {

// Fetches one label vector, turning an unallocated set, an axis past its end or an entry that is
// not an array into error 9. The reference points into labels, so labels must outlive its use.
const VArray &labelVector(const VArray &labels, int axis)
{
    if (!labels.isAllocated() || axis > labels.ubound(1) || !labels(axis).isArray())
        throw vb::VbError(vb::err::SubscriptOutOfRange);
    return labels(axis).array();
}

} // namespace

// The position counts in the label vector's own bounds, and the first match wins if a year occurs
// twice.
int yearPosition(const VArray &labels, const Variant &year)
{
    if (!labels.isAllocated() || labels.ubound(1) < 0 || !labels(0).isArray())
        return -1;
    const VArray &years = labels(0).array();
    for (int i = years.lbound(1); i <= years.ubound(1); ++i)
        if (vb::cellEquals(years(i), year))
            return i;
    return -1;
}

Variant detailTable(const VArray &arr, const VArray &labels, int year, int unit, int dap, int measure,
                    const Variant &decimals, NameLookup &names, ui::NoticeSink *notices, ui::Progress *progress)
{
    if (arr.rank() != 6)
        throw vb::VbError(vb::err::TypeMismatch);
    const VArray &causes = labelVector(labels, 3);
    const VArray &groups = labelVector(labels, 4);
    // Out-of-range positions are refused before the long loop, with the number the window reports them by.
    if (year < arr.lbound(1) || year > arr.ubound(1) || unit < arr.lbound(2) || unit > arr.ubound(2)
        || dap < arr.lbound(3) || dap > arr.ubound(3) || measure > arr.ubound(6) || causes.ubound(1) > arr.ubound(4)
        || groups.ubound(1) < arr.ubound(5))
        throw vb::VbError(vb::err::SubscriptOutOfRange);
    // Causes are counted by their labels, groups by the array's axis 5, so surplus group labels
    // are ignored.
    const int nCauses = causes.ubound(1) + 1, nAsg = arr.ubound(5) + 1;
    // One flat row per cause and group pair: 3 causes by 2 groups make 6 rows, and cause 1 with
    // group 1 lands in row 3.
    VArray rows = VArray::make2D(nCauses * nAsg, 4);
    if (progress) {
        progress->setMaximum(nCauses);
        progress->setShown(true);
    }
    int r = 0;
    for (int c = 0; c < nCauses; ++c) {
        if (progress)
            progress->setValue(c + 1);
        const Variant &code = causes(c);
        // Looked up once per cause, because its nAsg rows share the text.
        const Variant desc(names.FnGetDisease(code));
        for (int a = 0; a < nAsg; ++a) {
            rows(r, 0) = code;
            rows(r, 1) = desc;
            rows(r, 2) = groups(a);
            rows(r, 3) = arr.value(year, unit, dap, c, a, measure);
            ++r;
        }
    }
    // The flat rows are handed over here and must not be read afterwards.
    Variant table = resultGridTable(Variant(std::move(rows)), decimals, notices);
    table.array()(0, 0) = Variant(QStringLiteral("CobCD"));
    // A throw above skips this call; Fill6DGrid hides the progress display in its error handler
    // instead.
    if (progress)
        progress->setShown(false);
    return table;
}

} // namespace vorn::reports
