// Byte strings compared for equality where every row of a table asks it.
#pragma once
#include <cstdint>
#include <cstring>
#include <string_view>

namespace vb {

// Whether n bytes at a and at b are the same. The texts compared per row (codes, labels, units) are short: up to
// 16 bytes they are compared in two overlapping words each, without a call.
[[gnu::always_inline]] inline bool sameBytes(const char *a, const char *b, size_t n)
{
    if (n > 16)
        return std::memcmp(a, b, n) == 0;
    auto same = [&](auto word) {
        decltype(word) x0, y0, x1, y1;
        const size_t w = sizeof word, last = n - w;
        std::memcpy(&x0, a, w);
        std::memcpy(&y0, b, w);
        std::memcpy(&x1, a + last, w);
        std::memcpy(&y1, b + last, w);
        return ((x0 ^ y0) | (x1 ^ y1)) == 0;
    };
    if (n >= 8)
        return same(uint64_t());
    if (n >= 4)
        return same(uint32_t());
    if (n >= 2)
        return same(uint16_t());
    return n == 0 || a[0] == b[0];
}

[[gnu::always_inline]] inline bool sameBytes(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && sameBytes(a.data(), b.data(), a.size());
}

} // namespace vb
