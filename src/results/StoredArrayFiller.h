// The loading of stored results, second half: the runs StoredRowReader reads placed into a typed result array.
#pragma once
#include "results/StoredRowReader.h"
#include "platform/value/CellIndex.h"
#include <QHash>
#include <optional>

namespace vorn::stored {

// A cause's value summed over its sequelae as the computation sums it, so that a load gives back the figure the
// run showed: in the order of the sequela list and in single precision (the YLD's own), a Null adding nothing;
// rows without value leave the cell Null, as the run does, and no row at all leaves it Empty. (A stored value
// within the bounds table's range for a result is held by a single.)
struct SequelaSum {
    bool any = false, rows = false;
    float sum = 0;

    // A cell this array holds already (a cause placed again): a number goes on from there.
    void resume(const vb::Variant &cell)
    {
        any = cell.isNumberType();
        rows = !cell.isEmpty();
        sum = any ? float(cell.toDouble()) : 0.0f;
    }
    void add(const Value &v)
    {
        rows = true;
        if (v.isNull)
            return;
        sum = any ? sum + float(v.number) : float(v.number);
        any = true;
    }
};

// Fills one result array from the runs of its table, every row at the place of its key: its year, BPU, DAP set
// and cause, and its age-sex group found by its label among the study's groups (the text columns' comparison,
// without case), with its own label in measure 1. A cause with a sequela list gets its sequela table in measure 0
// of age-sex index 0, each sequela's rows in the row of its code in the list, and the sums of its sequelae as its
// values (a Null adds nothing). Values come back of the width the computation gives them (a YLD as a Single).
// A row whose group, cause or sequela the study does not have is not loaded and is named in errors; a group a
// cause (or sequela) with rows lacks leaves its cells Empty, named once per table.
class ArrayFiller
{
public:
    // The runs' labels are read through their entries alone, so the reader may add entries meanwhile.
    ArrayFiller(const StudyLists &lists, vb::ErrorSink *errors) : m_lists(lists), m_errors(errors) {}

    // A new array of the table's kind, every cell Empty, on the age-sex groups of groupList (the study's list the
    // run lays the kind on), typed as the computation types it.
    void begin(const ResultTableDef &t, const vb::VArray &groupList);
    // The runs of year y's BPUs at slots 0 .. count - 1 of a batch follow.
    void beginBatch(int y, int count);
    void place(const Run &run);
    // For a table with sequela rows, after the batch: every cause with a sequela list of (BPU b, DAP set k) with
    // rows gets its table, rows or not.
    void emptySequelaTables(int b, int k);
    // The array filled; the rows left out and the cells left Empty named: once each year, BPU, DAP set, cause and
    // sequela of the study without any row of the table, then the combinations without rows among the others.
    vb::VArray take();
    // The cells (their places, measure 0) of causes summed over their sequelae where a sequela had no row or no
    // value: their sums are not the run's.
    const std::vector<size_t> &partialSums() const { return m_partial; }
    // The rows left out and the cells left Empty.
    qint64 notLoaded() const { return m_leftOut + m_lacking + m_missingCells; }

private:
    size_t at(int k, int c, int a, int m) const { return m_index.place(m_y, m_b, k, c, a, m); }
    // The cells of a run, by group and measure from the place of its first: steps of m_groupStep, m_measureStep.
    size_t causeAt(int k, int c) const { return m_bpuAt + size_t(k) * m_dapStep + size_t(c) * m_causeStep; }
    bool groupsOf(std::span<const Row> rows, std::vector<int> &out);
    // The group of a label, looked up once per label text.
    int findGroup(const LabelTable::Entry &label);
    void placeCauseRows(int k, int c);
    void placeSequelae(int k, int c, bool again);
    struct LastTable;
    bool sameRows(const LastTable &last) const;
    void planSequelae(int k, int c);
    vb::VArray sequelaTable(int c, bool lastPlan);
    void notOfTheStudy(int k, const QString &what);
    void lacking(int k, int c, const QByteArray *sqla, int a);
    QString where(int k, const QString &cause) const { return placeText(m_y, m_b, k, cause); }
    QString placeText(int y, int b, int k, const QString &cause) const;
    void nameWholeGaps();
    template <typename Each> void eachCombination(Each each) const
    {
        for (int y = 0; y < m_lists.nYears; ++y)
            for (int b = 0; b < m_lists.nBpus; ++b)
                for (int k = 0; k < m_lists.nDaps; ++k)
                    for (int c = 0; c < m_lists.nCauses; ++c)
                        each(y, b, k, c);
    }
    size_t combination(int y, int b, int k, int c) const
    {
        return ((size_t(y) * size_t(m_lists.nBpus) + size_t(b)) * size_t(m_lists.nDaps) + size_t(k))
                   * size_t(m_lists.nCauses)
               + size_t(c);
    }

    const StudyLists &m_lists;
    vb::ErrorSink *m_errors;
    const ResultTableDef *m_table = nullptr;
    vb::VArray m_arr;
    std::optional<vb::VArray::TypedWriter> m_writer;
    vb::VArray::TypedWriter::Field m_labelField, m_valueFields[2]; // measures 1, 2 and 3
    // Where a run's rows of a cause with a sequela list go.
    struct SequelaPlan {
        std::vector<int> byPlace;                           // by (row of the list, group): the run's row (-1: none)
        std::vector<const LabelTable::Entry *> causeLabels; // by group: the label of the cause's cell (nullptr: none)
        std::vector<const LabelTable::Entry *> tableLabels; // by (row of the list, group): the table's label
        std::vector<char> has;                              // by row of the list: a row of some group
        bool summed = false;                                // some sequela has rows
        qint64 lacking = 0;                                 // the cells it found lacking
        bool reusable = false;                              // it left no row out
    };
    // By cause: its sequela table built last, which the next is copied from when it holds the same codes and
    // labels, the side list of the tables the cause's others read when their texts are the same, and the plan
    // of the run it was built from, with that run's rows (label and sequela code each).
    struct LastTable {
        vb::VArray table;
        vb::VArray::SideList seed;
        SequelaPlan plan;
        bool reusable = false;
        std::vector<const LabelTable::Entry *> rowLabels;
        std::vector<int> rowSqla;
        std::vector<QByteArray> sqlaKeys;
    };
    std::vector<LastTable> m_lastTables;
    SequelaPlan m_plan;
    std::vector<uint8_t> m_labelKinds; // by label entry: the writer's hint for its text (as many as a run's labels)
    vb::CellIndex m_index;
    size_t m_bpuAt = 0, m_dapStep = 0, m_causeStep = 0, m_groupStep = 0, m_measureStep = 0;
    bool m_single = false; // values as Singles
    int m_groups = 0, m_y = 0, m_b = 0;
    // The table's groups by folded label, their names, and by label entry the group found (-1: none, -2: not
    // looked up yet).
    struct Scheme {
        QHash<QByteArray, int> keys;
        std::vector<vb::Variant> names;
        std::vector<int> ofEntry;
    };
    Scheme m_scheme;
    int m_allFound = 0;                  // the label entries 0 .. m_allFound - 1 are all of the table's groups
    const int *m_groupOfEntry = nullptr; // while a run is placed: the group by label entry, when all are found
    // Rows left out (the first named, the rest counted) and cells left Empty (counted, the first named).
    int m_leftOut = 0;
    qint64 m_lacking = 0, m_missingCells = 0;
    QString m_firstLacking;
    std::vector<std::vector<char>> m_placed; // by slot: the (DAP set, cause) cells placed
    // By (year, BPU, DAP set, cause): rows were placed. By cause and sequela of its list: some run had its rows,
    // and the runs of the cause without them (the first named).
    std::vector<char> m_had;
    struct SequelaGaps {
        std::vector<char> had;
        std::vector<qint64> missing;
        std::vector<QString> first;
    };
    std::vector<SequelaGaps> m_sequelaGaps;
    // The run being placed, and buffers kept from run to run.
    const Run *m_run = nullptr;
    std::vector<SequelaSum> m_sums;
    std::vector<int> m_rowGroups; // by row of the run: its group (-1: none of the study's)
    std::vector<char> m_have;     // by group: a row placed
    std::vector<char> m_whole;    // by group: each sequela had a row with values
    std::vector<size_t> m_partial;
    std::vector<int> m_listed; // by sequela code of the run: its row of the list (-1: none)
};

} // namespace vorn::stored
