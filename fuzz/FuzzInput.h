#pragma once
// Reads typed values off a fuzzer's byte string; runs out into zeros.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

class FuzzInput {
public:
    FuzzInput(const std::uint8_t* data, std::size_t size) : p_(data), end_(data + size) {}
    bool Empty() const { return p_ == end_; }
    std::uint8_t Byte() { return p_ == end_ ? 0 : *p_++; }
    std::uint64_t U64()
    {
        std::uint64_t v = 0;
        for (int i = 0; i < 8; ++i)
            v = v << 8 | Byte();
        return v;
    }
    int Int(int lo, int hi) { return lo + static_cast<int>(U64() % static_cast<std::uint64_t>(hi - lo + 1)); }
    bool Bool() { return Byte() & 1; }
    // Any finite long double or an infinity/NaN, built from a significand and an exponent.
    long double LongDouble()
    {
        const std::uint8_t kind = Byte();
        if (kind == 0xFF)
            return INFINITY;
        if (kind == 0xFE)
            return NAN;
        const std::uint64_t m = U64();
        const int e = kind < 0x80 ? Int(-80, 60) : Int(-16500, 16400);
        const long double v = std::ldexp(static_cast<long double>(m), e);
        return (kind & 1) ? -v : v;
    }
    // A text over a small alphabet that hits the interesting branches, or raw code units.
    std::u16string Text(std::size_t maxLen)
    {
        static const char16_t kAlphabet[] = u"0123456789.,-+eE \t1597.0,";
        const std::size_t len = Byte() % (maxLen + 1);
        const bool raw = Bool();
        std::u16string s;
        for (std::size_t i = 0; i < len && !Empty(); ++i) {
            if (raw) {
                s += static_cast<char16_t>(Byte() | (Byte() << 8));
            } else {
                s += kAlphabet[Byte() % (sizeof kAlphabet / sizeof kAlphabet[0] - 1)];
            }
        }
        return s;
    }

private:
    const std::uint8_t* p_;
    const std::uint8_t* end_;
};
