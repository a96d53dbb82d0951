// MainMenuRoutines: the main window's public array routines other windows call, InsertToArray and DelFltr.
#pragma once
#include "platform/value/Variant.h"
#include <cstdint>

namespace vorn {

// A new two-dimensional array: Arr (row, column from 0) with Row appended as its last row, or, when Arr holds no
// array, a one-row array holding Row. Arr is not changed. A Row longer than Arr is wide (or not an array) shows
// the error's description (OK, the application's title) and gives Empty.
vb::Variant InsertToArray(const vb::Variant &Arr, const vb::Variant &Row);

// Empties every row of Arr whose cell in column Col equals Value (cell equality), then drops the rows that are
// entirely blank, renumbering the rest from 0; the empty text when none is left. The result is stored back into
// Arr and returned. An error (Arr not a two-dimensional array, Col outside it) shows its description and gives
// Empty, Arr unchanged.
vb::Variant DelFltr(vb::Variant &Arr, int16_t Col, const vb::Variant &Value);

} // namespace vorn
