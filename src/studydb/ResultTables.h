// The three result tables, each defined once: the schema, the writers, the loader and the result arrays take their
// names and fields from here.
#pragma once
#include "platform/value/Variant.h"
#include <array>

namespace vorn {

// One result table. Its rows are keyed by YEAR, BPUID, DAPID, COBCd, then SqlaCd where the table has sequela rows,
// then ASG (files made before key them BPUID, YEAR, ...); the value fields follow, and EstDt (the date of the estimate, never written) comes first or last.
// The result array of the kind holds, per (year, BPU, DAP set, cause, age-sex group), measure 0 the sequela table
// (or nothing), measure 1 the label, and from measure 2 on the first `values` value fields.
struct ResultTableDef {
    const char *table;                  // "RsltYLD"
    const char *kind;                   // "YLD", as the windows and messages name it
    bool sequela;                       // the table has SqlaCd: a cause with a sequela list stores one row per sequela
    bool estDtFirst;                    // EstDt is the table's first field (else its last)
    std::array<const char *, 2> fields; // the value fields in their order (nullptr: none)
    int values;                         // how many of them the program writes and loads, from the first
    std::array<const char *, 2> measureNames; // measures 2 on, as the label structures name them
    vb::VArray::Width valueWidth;             // the computed array's cells of values
    bool sequelaTables;                       // the computed array holds sequela tables in measure 0

    // The last measure of the kind's array.
    int lastMeasure() const { return 1 + values; }
    // The array's layout by field: sequela tables (or an empty field), labels, values of `width` bytes (the
    // computed array's own width when none is given).
    vb::VArray::Layout layout() const { return layout(valueWidth); }
    vb::VArray::Layout layout(vb::VArray::Width width) const
    {
        using W = vb::VArray::Width;
        const W first = sequelaTables ? W::Four : W::Zero;
        return values == 2 ? vb::VArray::Layout{first, W::Zero, width, width}
                           : vb::VArray::Layout{first, W::Zero, width};
    }
};

inline constexpr ResultTableDef kRsltYld{
    "RsltYLD", "YLD", true, false, {"IYLD", "PYLD"}, 2, {"IYLD", "PYLD"}, vb::VArray::Width::Four, true};
inline constexpr ResultTableDef kRsltYll{
    "RsltYLL", "YLL", false, true, {"IYLL", "PYLL"}, 1, {"YLL", nullptr}, vb::VArray::Width::Eight, false};
inline constexpr ResultTableDef kRsltDaly{
    "RsltDALY", "DALY", false, false, {"IDALY", "PDALY"}, 2, {"IDALY", "PDALY"}, vb::VArray::Width::Eight, true};

// In the order the run computes, stores and loads them.
inline constexpr std::array<const ResultTableDef *, 3> kResultTables{&kRsltYld, &kRsltYll, &kRsltDaly};

} // namespace vorn
