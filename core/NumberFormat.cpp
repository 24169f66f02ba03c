#include "core/Pow10.h"
#include "core/NumberFormat.h"
#include "core/NumberText.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <charconv>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

using u128 = unsigned __int128;

constexpr std::uint64_t Pow5(int k)
{
    std::uint64_t r = 1;
    for (int i = 0; i < k; ++i)
        r *= 5;
    return r;
}

// 5^27 is the largest power of five below 2^63, so m * 5^k stays below 2^127.
constexpr int kMaxPow5 = 27;
constexpr auto kPow5 = [] {
    struct T {
        std::uint64_t v[kMaxPow5 + 1];
    } t{};
    for (int k = 0; k <= kMaxPow5; ++k)
        t.v[k] = Pow5(k);
    return t;
}();

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// ax = m * 2^e exactly; ax finite and positive.
inline void Split(long double ax, std::uint64_t& m, int& e)
{
#if LDBL_MANT_DIG == 64 && (defined(__x86_64__) || defined(__i386__))
    // x87 extended: explicit 64-bit significand, then sign and 15-bit biased exponent.
    unsigned char raw[sizeof(long double)];
    std::memcpy(raw, &ax, sizeof raw);
    std::uint16_t se;
    std::memcpy(&m, raw, 8);
    std::memcpy(&se, raw + 8, 2);
    const int biased = se & 0x7fff;
    e = (biased == 0 ? 1 : biased) - 16383 - 63;
#else
    int ex = 0;
    const long double f = std::frexp(ax, &ex); // [0.5, 1)
    m = static_cast<std::uint64_t>(std::ldexp(f, 64));
    e = ex - 64;
#endif
}

// floor(v * 10^k) and whether the rest is at least one half, for v = m * 2^e.
// k >= 0 needs k <= 27 and a result below 2^128; k < 0 needs -k <= 19 and e >= -60.
inline void Scale(std::uint64_t m, int e, int k, std::uint64_t& q, bool& up)
{
    if (k >= 0) {
        const u128 p = static_cast<u128>(m) * kPow5.v[k];
        const int t = k + e;
        if (t >= 0) {
            q = static_cast<std::uint64_t>(p << t);
            up = false;
            return;
        }
        const int s = -t;
        if (s >= 128) {
            q = 0;
            up = false;
            return;
        }
        q = static_cast<std::uint64_t>(p >> s);
        const u128 rest = p & ((static_cast<u128>(1) << s) - 1);
        up = rest >= (static_cast<u128>(1) << (s - 1));
        return;
    }
    const u128 n = static_cast<u128>(m) << std::max(e, 0);
    const u128 den = static_cast<u128>(kPow10[-k]) << std::max(-e, 0);
    q = static_cast<std::uint64_t>(n / den);
    const u128 rest = n % den;
    up = rest >= den - rest;
}

// Outside the exact integer range the 18-digit form cannot be a tie (the expansions there have
// far more than 19 significant digits), so the C library's round-to-nearest gives the same digits.
TDecimal18 Decimal18Slow(long double ax)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.17Le", ax);
    TDecimal18 d;
    const char* p = buf;
    int count = 0;
    for (; *p && *p != 'e' && *p != 'E'; ++p) {
        if (*p >= '0' && *p <= '9' && count < 18) {
            d.digits = d.digits * 10 + static_cast<std::uint64_t>(*p - '0');
            ++count;
        }
    }
    const int exp10 = (*p) ? static_cast<int>(std::strtol(p + 1, nullptr, 10)) : 0;
    d.decimals = 17 - exp10;
    return d;
}

char* WriteUInt(char* end, std::uint64_t v)
{
    // Writes v backwards ending at `end`; returns the first character.
    while (v >= 100) {
        const unsigned i = static_cast<unsigned>(v % 100) * 2;
        v /= 100;
        *--end = kDigitPairs[i + 1];
        *--end = kDigitPairs[i];
    }
    if (v >= 10) {
        const unsigned i = static_cast<unsigned>(v) * 2;
        *--end = kDigitPairs[i + 1];
        *--end = kDigitPairs[i];
    } else {
        *--end = static_cast<char>('0' + v);
    }
    return end;
}

// Exactly `width` digits of v (v < 10^width when width < 20), zero-padded on the left.
void WriteFixed(char* out, std::uint64_t v, int width)
{
    for (int i = width - 1; i >= 0; --i) {
        out[i] = static_cast<char>('0' + v % 10);
        v /= 10;
    }
}

std::size_t WriteGeneral(char* out, long double x)
{
    char* p = out;
    if (std::isnan(x)) {
        std::memcpy(p, "NAN", 3);
        return 3;
    }
    if (std::isinf(x)) {
        if (x < 0)
            *p++ = '-';
        std::memcpy(p, "INF", 3);
        return static_cast<std::size_t>(p - out) + 3;
    }
    const TDecimal18 d = Decimal18(x);
    if (d.digits == 0) {
        *p = '0';
        return 1;
    }
    // 15 significant digits, half away from zero on the 18-digit form.
    std::uint64_t q = d.digits / 1000;
    if (d.digits % 1000 >= 500)
        ++q;
    int exp10 = 3 - d.decimals; // value = q * 10^exp10
    if (q == kPow10[15]) {
        q = kPow10[14];
        ++exp10;
    }
    const int lead = exp10 + 14; // decimal exponent of the first digit
    char sig[16];
    WriteFixed(sig, q, 15);
    int n = 15;
    while (n > 1 && sig[n - 1] == '0')
        --n;

    if (x < 0)
        *p++ = '-';
    if (lead >= -4 && lead <= 14) {
        if (lead >= 0) {
            const int intDigits = lead + 1;
            for (int i = 0; i < intDigits; ++i)
                *p++ = i < n ? sig[i] : '0';
            if (n > intDigits) {
                *p++ = '.';
                for (int i = intDigits; i < n; ++i)
                    *p++ = sig[i];
            }
        } else {
            *p++ = '0';
            *p++ = '.';
            for (int i = 0; i < -lead - 1; ++i)
                *p++ = '0';
            for (int i = 0; i < n; ++i)
                *p++ = sig[i];
        }
    } else {
        *p++ = sig[0];
        if (n > 1) {
            *p++ = '.';
            for (int i = 1; i < n; ++i)
                *p++ = sig[i];
        }
        *p++ = 'E';
        if (lead < 0)
            *p++ = '-';
        char tmp[8];
        char* end = tmp + sizeof tmp;
        char* b = WriteUInt(end, static_cast<std::uint64_t>(lead < 0 ? -lead : lead));
        while (b != end)
            *p++ = *b++;
    }
    return static_cast<std::size_t>(p - out);
}

template <class CharT> std::basic_string<CharT> Widen(const char* s, std::size_t n)
{
    std::basic_string<CharT> r(n, CharT{});
    for (std::size_t i = 0; i < n; ++i)
        r[i] = static_cast<CharT>(static_cast<unsigned char>(s[i]));
    return r;
}

// --- parser ---

template <class CharT> long double ParseValueTextImpl(std::basic_string_view<CharT> text, bool stripCommas)
{
    auto isBlank = [](CharT c) { return static_cast<std::make_unsigned_t<CharT>>(c) <= 32; };
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    TNumberSyntax syntax;
    long double v = 0;
    if (!ScanNumber(text, stripCommas ? kFieldGrammarNoCommas : kFieldGrammar, syntax) ||
        !NumberValue(text, syntax, v))
        return 0;
    return v;
}

// Copies `count` digits with "," before each group of three counted from the right: 1,234,567.
char* CopyGrouped(char* out, const char* digits, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0 && (count - i) % 3 == 0)
            *out++ = ',';
        *out++ = digits[i];
    }
    return out;
}

} // namespace

TDecimal18 Decimal18(long double x)
{
    TDecimal18 d;
    const long double ax = std::fabs(x);
    if (ax == 0)
        return d;
    std::uint64_t m;
    int e;
    Split(ax, m, e);
    const int e2 = e + 63 - std::countl_zero(m); // ax in [2^e2, 2^(e2+1))
    if (e2 < -32 || e2 > 99)
        return Decimal18Slow(ax);
    // floor(log10(ax)) is lo or lo + 1.
    const int lo = (e2 * 315653) >> 20;
    int k = 17 - (lo + 1);
    std::uint64_t q;
    bool up;
    Scale(m, e, k, q, up);
    if (q < kPow10[17]) {
        ++k;
        Scale(m, e, k, q, up);
    }
    if (up)
        ++q;
    if (q == kPow10[18]) {
        q = kPow10[17];
        --k;
    }
    d.digits = q;
    d.decimals = k;
    return d;
}

std::size_t FormatGeneralTo(char* out, long double x) { return WriteGeneral(out, x); }

std::size_t FormatNumberTo(char* out, long double x, bool showThousands, int decimalPlaces)
{
    if (!std::isfinite(x))
        return WriteGeneral(out, x);
    const int n = std::clamp(decimalPlaces, 0, 255);
    const TDecimal18 d = Decimal18(x);
    if (d.digits != 0 && d.decimals < 0)
        return WriteGeneral(out, x); // 10^18 and up

    // Half away from zero to n places on the 18-digit form: q * 10^-nd.
    std::uint64_t q = 0;
    int nd = 0;
    if (d.digits != 0) {
        if (d.decimals <= n) {
            q = d.digits;
            nd = d.decimals;
        } else {
            const int drop = d.decimals - n;
            nd = n;
            if (drop <= 18) {
                q = d.digits / kPow10[drop];
                if (d.digits % kPow10[drop] >= 5 * kPow10[drop - 1])
                    ++q;
            }
        }
    }
    std::uint64_t intPart = 0, fracPart = q;
    if (nd < 20) {
        intPart = q / kPow10[nd];
        fracPart = q - intPart * kPow10[nd];
    }

    char* p = out;
    if (q != 0 && x < 0)
        *p++ = '-';
    char tmp[32];
    char* end = tmp + sizeof tmp;
    char* b = WriteUInt(end, intPart);
    if (showThousands) {
        p = CopyGrouped(p, b, static_cast<std::size_t>(end - b));
    } else {
        while (b != end)
            *p++ = *b++;
    }
    if (n > 0) {
        *p++ = '.';
        // nd fraction digits, then zeros up to n.
        if (nd > 19) {
            std::memset(p, '0', static_cast<std::size_t>(nd - 19));
            p += nd - 19;
            WriteFixed(p, fracPart, 19);
            p += 19;
        } else {
            WriteFixed(p, fracPart, nd);
            p += nd;
        }
        std::memset(p, '0', static_cast<std::size_t>(n - nd));
        p += n - nd;
    }
    return static_cast<std::size_t>(p - out);
}

std::u16string FormatNumber(long double x, bool showThousands, int decimalPlaces)
{
    char buf[kNumberTextMax];
    return Widen<char16_t>(buf, FormatNumberTo(buf, x, showThousands, decimalPlaces));
}

std::string FormatNumberAscii(long double x, bool showThousands, int decimalPlaces)
{
    char buf[kNumberTextMax];
    return std::string(buf, FormatNumberTo(buf, x, showThousands, decimalPlaces));
}

std::string GroupThousands(std::string_view plain)
{
    const std::size_t sign = !plain.empty() && plain.front() == '-' ? 1 : 0;
    const std::size_t point = std::min(plain.find('.'), plain.size());
    if (point == sign)
        return std::string(plain);
    for (std::size_t i = sign; i < plain.size(); ++i)
        if (i != point && (plain[i] < '0' || plain[i] > '9'))
            return std::string(plain);
    const std::size_t whole = point - sign;
    std::string out(plain.size() + (whole - 1) / 3, '\0');
    char* p = std::copy_n(plain.data(), sign, out.data());
    p = CopyGrouped(p, plain.data() + sign, whole);
    std::copy(plain.begin() + static_cast<std::ptrdiff_t>(point), plain.end(), p);
    return out;
}

std::u16string FormatGeneral(long double x)
{
    char buf[kNumberTextMax];
    return Widen<char16_t>(buf, WriteGeneral(buf, x));
}

long double ParseValueText(std::u16string_view text, bool stripCommas)
{
    return ParseValueTextImpl(text, stripCommas);
}

long double ParseValueText(std::string_view text, bool stripCommas)
{
    return ParseValueTextImpl(text, stripCommas);
}

bool TryParseNumber(std::u16string_view text, long double& value)
{
    TNumberSyntax syntax;
    long double v = 0;
    if (!ScanNumber(text, kFieldGrammar, syntax) || !NumberValue(text, syntax, v))
        return false;
    value = v;
    return true;
}
