// VectorState: vzeroupper behind a check of the processor, so the program still runs without AVX.
#include "kernel/VectorState.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>

namespace vorn {

namespace {

__attribute__((target("avx"))) void zeroUpper() noexcept
{
    _mm256_zeroupper();
}

const bool kHasAvx = __builtin_cpu_supports("avx");

} // namespace

void clearUpperVectorState() noexcept
{
    if (kHasAvx)
        zeroUpper();
}

} // namespace vorn

#else

namespace vorn {

void clearUpperVectorState() noexcept {}

} // namespace vorn

#endif
