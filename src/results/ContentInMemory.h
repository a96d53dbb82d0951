// ContentInMemory: what FrmShwCntMem lists, without its window: GetMax and the table of years, BPUs ("Regions")
// and DAP sets (in words, dapSetWords) of the results in memory.
#pragma once
#include "platform/value/Variant.h"
#include <cstdint>

namespace vorn {

// The largest of the last indexes of VctrYrLst, VctrBPULst and the last row index of MtxDAP. Raises when one
// holds no array.
int16_t GetMax(const vb::Variant &VctrYrLst, const vb::Variant &VctrBPULst, const vb::Variant &MtxDAP);

// The grid's texts: row 0 "Column No", "Years", "Regions", "Dap Ids"; data row n numbered n, with entry n - 1 of
// each list (empty below its end). GetMax() + 2 rows.
vb::VArray contentInMemoryTable(const vb::Variant &VctrYrLst, const vb::Variant &VctrBPULst, const vb::Variant &MtxDAP);

} // namespace vorn
