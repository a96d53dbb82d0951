// Workbook: the in-memory cells and named ranges of a worksheet file (WK1, XLS), as read and as written back.
#pragma once
#include "platform/value/Variant.h"
#include <QString>
#include <cstdint>
#include <map>
#include <vector>

namespace vorn::formats {

struct CellRect {
    int row1 = 0, col1 = 0, row2 = -1, col2 = -1; // inclusive; empty when row2 < row1
    bool isEmpty() const { return row2 < row1 || col2 < col1; }
    int rows() const { return row2 - row1 + 1; }
    int cols() const { return col2 - col1 + 1; }
};

struct Sheet {
    QString name;
    // Key row * 65536 + column, so the map runs row by row.
    std::map<uint64_t, vb::Variant> cells;

    static uint64_t key(int row, int col) { return uint64_t(row) * 65536u + uint64_t(col); }
    const vb::Variant *cell(int row, int col) const;
    void set(int row, int col, const vb::Variant &v); // Empty and Null remove the cell
    CellRect usedArea() const;                        // bounding box of the cells; empty when none
};

struct NamedRange {
    QString name;
    int sheet = 0;
    CellRect rect;
    // The sheet a name belongs to when it is that sheet's own (a copied sheet keeps one of the same name in
    // spreadsheets); -1 for a name of the whole workbook.
    int scope = -1;
};

struct Workbook {
    std::vector<Sheet> sheets;
    std::vector<NamedRange> names;
    // Why the file cannot be written back without losing something (formulas, other sheets, another version);
    // empty when it can.
    QString notRewritable;
};

} // namespace vorn::formats
