// The content-in-memory table: the years, BPUs and DAP sets the result arrays were made for.
#include "results/ContentInMemory.h"
#include "studydb/DapSetTexts.h"
#include "platform/value/Runtime.h"
#include <algorithm>

namespace vorn {

using vb::Variant;
using vb::VArray;

namespace {

// Empty and Null list entries become blank cells and never reach CStr.
QString text(const Variant &v)
{
    return v.isEmpty() || v.isNull() ? QString() : vb::CStr(v);
}

} // namespace

int16_t GetMax(const Variant &VctrYrLst, const Variant &VctrBPULst, const Variant &MtxDAP)
{
    return int16_t(std::max({VctrYrLst.array().ubound(1), VctrBPULst.array().ubound(1), MtxDAP.array().ubound(1)}));
}

VArray contentInMemoryTable(const Variant &VctrYrLst, const Variant &VctrBPULst, const Variant &MtxDAP)
{
    // GetMax gives a last index, not a count, so one row is added for index 0 and one for the
    // headings: lists ending at 4, 2 and 1 give 6 rows, 0 to 5.
    const int rows = GetMax(VctrYrLst, VctrBPULst, MtxDAP) + 2;
    VArray t = VArray::make2D(rows, 4);
    const char *headings[] = {"Column No", "Years", "Regions", "Dap Ids"};
    for (int c = 0; c < 4; ++c)
        t.at({0, c}) = Variant(QString::fromLatin1(headings[c]));
    // Filling the data rows with texts first leaves the columns of shorter lists blank below their
    // end; the loops that follow overwrite only the rows their list reaches.
    for (int n = 1; n < rows; ++n)
        for (int c = 0; c < 4; ++c)
            t.at({n, c}) = Variant(c == 0 ? QString::number(n) : QString());
    const VArray &years = VctrYrLst.array();
    for (int i = 0; i <= years.ubound(1); ++i)
        t.at({i + 1, 1}) = Variant(text(years.at({i})));
    const VArray &bpus = VctrBPULst.array();
    for (int i = 0; i <= bpus.ubound(1); ++i)
        t.at({i + 1, 2}) = Variant(text(bpus.at({i})));
    // Each row of the matrix is one DAP set, so a whole set becomes one cell.
    const VArray &dap = MtxDAP.array();
    for (int i = 0; i <= dap.ubound(1); ++i)
        t.at({i + 1, 3}) = Variant(dapSetWords(dapSetOfMatrix(dap, i)));
    return t;
}

} // namespace vorn
