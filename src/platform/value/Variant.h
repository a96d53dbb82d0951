// Variant and VArray: the any-type cell and the N-dimensional array of cells that all data moves in. The one header
// to include: the declarations (VArray.h, VariantCell.h), the block and ordinary arrays' inline parts (ArrayBlock.h)
// and the typed arrays' (TypedCells.h), each including the one before it.
#pragma once
#include "platform/value/TypedCells.h"
