// VectorState: the formula loops start from clean upper vector registers.
#pragma once

namespace vorn {

// Clears the upper halves of the vector registers where the processor has them (AVX), else does nothing. The
// kernel is built for the baseline instruction set; after wider code elsewhere in the process (library string
// and hashing routines) leaves those halves in use, every baseline vector instruction, and so every exp(), pays a
// merge with them, an order of magnitude on the formula loops. Cheap enough to call before each block.
void clearUpperVectorState() noexcept;

} // namespace vorn
