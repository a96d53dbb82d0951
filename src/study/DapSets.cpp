// DapSets: the DAP grids of the study tab.
#include "study/DapSets.h"
#include "kernel/DapEntry.h"
#include "platform/grid/FlexGridModel.h"
#include "platform/value/Runtime.h"

namespace vorn {

namespace {

const char *const kHeaders[5] = {"DAP Id", "r", "K", "Beta", "C"};
const char *const kSets[4][5] = {
    {"0", "0", "0", nullptr, nullptr},
    {"1", "0.03", "1", "0.04", "0.1658"},
    {"2", "0", "1", "0.04", "0.1658"},
    {"3", "0.03", "0", nullptr, nullptr},
};

void headers(grid::FlexGridModel &g)
{
    for (int c = 0; c < 5; ++c)
        g.setTextMatrix(0, c, QString::fromLatin1(kHeaders[c]));
}

} // namespace

void filbuildandaddldap(grid::FlexGridModel &b, grid::FlexGridModel &a)
{
    b.setRows(5);
    b.setCols(6);
    b.setFixedRows(1);
    b.setFixedCols(1);
    headers(b);
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 5; ++c)
            if (kSets[r][c])
                b.setTextMatrix(r + 1, c, QString::fromLatin1(kSets[r][c]));
        b.setTextMatrix(r + 1, 5, QStringLiteral("False"));
    }
    a.setRows(10);
    a.setCols(5);
    a.setFixedRows(1);
    a.setFixedCols(1);
    headers(a);
    for (int r = 1; r < a.rows(); ++r)
        a.setTextMatrix(r, 0, QString::number(r + 3));
}

void markDapSet(grid::FlexGridModel &b, const vb::Variant &MtxDAP)
{
    if (!MtxDAP.isArray() || MtxDAP.array().rank() != 2)
        return;
    const vb::Variant &first = MtxDAP.array()(MtxDAP.array().lbound(1), MtxDAP.array().lbound(2));
    if (vb::isBlank(first))
        return;
    const double id = vb::Val(vb::CStr(first));
    for (int r = 1; r < b.rows(); ++r) {
        if (vb::Val(b.textMatrix(r, 0)) == id && !b.textMatrix(r, 0).isEmpty()) {
            b.setTextMatrix(r, 5, QStringLiteral("True"));
            return;
        }
    }
}

bool chooseBuiltInDap(grid::FlexGridModel &b, vb::Variant &MtxDAP)
{
    if (b.col() != 5)
        return false;
    const int row = b.row();
    // The same entry ranges as every DAP grid; the built-in sets lie within them.
    if (!checkDapEntry(b.textMatrix(row, 1), b.textMatrix(row, 2), b.textMatrix(row, 3), b.textMatrix(row, 4)).ok())
        return false;
    for (int r = 1; r < b.rows(); ++r)
        b.setTextMatrix(r, 5, QStringLiteral("False"));
    b.setTextMatrix(row, 5, QStringLiteral("True"));
    vb::VArray m = vb::VArray::make2D(1, 5);
    for (int c = 0; c < 5; ++c)
        m(0, c) = vb::Variant(b.textMatrix(row, c));
    MtxDAP = vb::Variant(m);
    return true;
}

} // namespace vorn
