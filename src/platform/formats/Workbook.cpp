// Cell storage of the worksheet model.
#include "platform/formats/Workbook.h"
#include <algorithm>

namespace vorn::formats {

// Keeps only cells that hold a value: setting Empty or Null erases the key, so a null pointer from
// a lookup means blank.
const vb::Variant *Sheet::cell(int row, int col) const
{
    auto it = cells.find(key(row, col));
    return it == cells.end() ? nullptr : &it->second;
}

void Sheet::set(int row, int col, const vb::Variant &v)
{
    if (v.isEmpty() || v.isNull())
        cells.erase(key(row, col));
    else
        cells[key(row, col)] = v;
}

CellRect Sheet::usedArea() const
{
    CellRect r;
    if (cells.empty())
        return r;
    // Keys sort by row first, so the two ends of the map give the rows; the columns need a pass
    // over every cell.
    r.row1 = int(cells.begin()->first / 65536u);
    r.row2 = int(cells.rbegin()->first / 65536u);
    r.col1 = 65535;
    r.col2 = 0;
    for (const auto &[k, v] : cells) {
        const int c = int(k % 65536u);
        r.col1 = std::min(r.col1, c);
        r.col2 = std::max(r.col2, c);
    }
    return r;
}

} // namespace vorn::formats
