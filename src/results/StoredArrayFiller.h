// The loading of stored results, second half: the runs StoredRowReader reads placed into a typed result array.
#pragma once
#include "results/StoredRowReader.h"
#include <optional>

namespace vorn::stored {

// A cause's value summed over its sequelae as the computation sums it, so that a load gives back the figure the
// run showed: in the order of the sequela list and in single precision (the YLD's own), a Null adding nothing;
// nothing added leaves the cell Empty. The sum comes back as a double, as every loaded value does. (Stored values
// are at most 1e12, which a single holds.)
struct SequelaSum {
    bool any = false;
    float sum = 0;

    // A cell this array holds already (a cause placed again): a number goes on from there.
    void resume(const vb::Variant &cell)
    {
        any = cell.isNumberType();
        sum = any ? float(cell.toDouble()) : 0.0f;
    }
    void add(const Value &v)
    {
        if (v.isNull)
            return;
        sum = any ? sum + float(v.number) : float(v.number);
        any = true;
    }
    vb::Variant variant() const { return any ? vb::Variant(double(sum)) : vb::Variant(); }
};

// Fills one result array from the runs of its table: the k-th row of a cause (or of a sequela) at age-sex index k
// with its own label in measure 1; a cause with a sequela list gets its sequela table in measure 0 of age-sex
// index 0 and the sums of its sequelae as its values (a Null adds nothing).
class ArrayFiller
{
public:
    // The runs' labels are read through their entries alone, so the reader may add entries meanwhile.
    explicit ArrayFiller(const StudyLists &lists) : m_lists(lists) {}

    // A new array of the table's kind, every cell Empty: groups age-sex groups, measures fields, typed by layout.
    void begin(const ResultTableDef &t, int groups, int measures, vb::VArray::Layout layout);
    // The runs of year y's BPUs at slots 0 .. count - 1 of a batch follow.
    void beginBatch(int y, int count);
    void place(const Run &run);
    // The labels of the batch written; then, for a table with sequela rows, every cause with a sequela list of
    // (BPU b, DAP set k) with rows gets its table, rows or not.
    void endBatch();
    void emptySequelaTables(int b, int k);
    // The array filled.
    vb::VArray take();

private:
    size_t at(int k, int c, int a, int m) const
    {
        return size_t(m_y) * m_stride[0] + size_t(m_b) * m_stride[1] + size_t(k) * m_stride[2] + size_t(c) * m_stride[3]
               + size_t(a) * m_stride[4] + size_t(m) * m_stride[5];
    }
    void setLabel(size_t place, const LabelTable::Entry &label);
    void writeLabels();
    void placeCauseRows(int k, int c);
    [[noreturn]] void groupsDoNotFit(int k, int c, const std::vector<Row> &rows) const;
    void placeSequelae(int k, int c, bool again);

    const StudyLists &m_lists;
    const ResultTableDef *m_table = nullptr;
    vb::VArray m_arr;
    std::optional<vb::VArray::TypedWriter> m_writer;
    vb::VArray::SideList m_sideList; // of the sequela table loaded last
    size_t m_stride[6] = {};
    int m_groups = 0, m_y = 0, m_b = 0;
    std::vector<std::vector<char>> m_placed; // by slot: the (DAP set, cause) cells placed
    // Label cells not yet written, by label.
    std::vector<std::pair<const LabelTable::Entry *, std::vector<size_t>>> m_labelPlaces;
    // The run being placed, and buffers kept from run to run.
    const Run *m_run = nullptr;
    std::vector<Row> m_sorted;
    std::vector<const LabelTable::Entry *> m_causeLabels;
    std::vector<SequelaSum> m_sums;
    std::vector<int> m_firstRows;
};

} // namespace vorn::stored
