#pragma once
#include <array>
#include <cstdint>

// 10^0 .. 10^19: every power of ten a 64-bit unsigned integer holds.
inline constexpr std::array<std::uint64_t, 20> kPow10 = [] {
    std::array<std::uint64_t, 20> p{};
    std::uint64_t v = 1;
    for (auto& e : p) {
        e = v;
        v *= 10;
    }
    return p;
}();
