/*
 * Reads a number in two passes over the same text. ScanImpl walks it once from left to right,
 * checks it against a grammar and records where the digits stand. ValueImpl then goes back through
 * those ranges to build the value, so it must be given the very text that was scanned. The public
 * overloads pick the character type, and ReadTypedNumber runs both passes with a field's limits
 * checked between them.
 */
#include "core/NumberText.h"

#include <cerrno>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <type_traits>

#include "core/CalcField.h"

namespace {

template <class CharT> bool IsDigit(CharT c) { return c >= CharT('0') && c <= CharT('9'); }

// The position only moves forward, and `out` is assigned only on success, so a refused text leaves
// the caller's syntax as it was.
template <class CharT>
bool ScanImpl(std::basic_string_view<CharT> s, const TNumberGrammar& g, TNumberSyntax& out)
{
    const std::size_t len = s.size();
    const bool anywhere = g.commas == TCommas::kAnywhere;
    std::size_t i = 0;
    auto skipCommas = [&] {
        if (anywhere)
            while (i < len && s[i] == CharT(','))
                ++i;
    };
    TNumberSyntax r;
    skipCommas();
    if (i < len && (s[i] == CharT('-') || (!g.typedOnly && s[i] == CharT('+')))) {
        r.negative = s[i] == CharT('-');
        ++i;
        skipCommas();
    }
    r.intBegin = i;
    // In "1,234,567" this is 1 at the first comma, then 3 at the second and 3 at the end.
    // "1234,567" is refused at its comma with 4, and ",123" with 0.
    int group = 0; // digits since the last comma (kGroups)
    bool grouped = false; // a comma has been seen (kGroups)
    for (; i < len; ++i) {
        if (IsDigit(s[i])) {
            ++r.intDigits;
            ++group;
        } else if (s[i] == CharT(',') && anywhere) {
            continue;
        } else if (s[i] == CharT(',') && g.commas == TCommas::kGroups) {
            // "1,23" might be a decimal comma: refused rather than read as 123.
            if (group == 0 || group > 3 || (grouped && group != 3))
                return false;
            grouped = true;
            group = 0;
        } else {
            break;
        }
    }
    // The last group has no comma after it, so it is checked here: "1,23" passes the loop and
    // fails with 2. Digits without commas may have any length.
    if (grouped && group != 3)
        return false;
    r.intEnd = i;
    if (i < len && s[i] == CharT('.')) {
        r.point = true;
        r.fracBegin = ++i;
        // Under kGroups a comma ends this loop and is then refused as leftover text, as in
        // "1.234,5".
        for (; i < len && (IsDigit(s[i]) || (anywhere && s[i] == CharT(','))); ++i)
            if (IsDigit(s[i]))
                ++r.fracDigits;
        r.fracEnd = i;
    } else {
        r.fracBegin = r.fracEnd = i;
    }
    // An empty text or a lone sign fails in both forms. A lone "." passes only in the lenient one.
    if (r.intDigits + r.fracDigits == 0 && (g.typedOnly || !r.point))
        return false;
    if (!g.typedOnly) {
        if (i < len && (s[i] == CharT('e') || s[i] == CharT('E'))) {
            ++i;
            skipCommas();
            bool expNegative = false;
            if (i < len && (s[i] == CharT('+') || s[i] == CharT('-'))) {
                expNegative = s[i] == CharT('-');
                ++i;
                skipCommas();
            }
            bool expDigit = false;
            for (; i < len && (IsDigit(s[i]) || (anywhere && s[i] == CharT(','))); ++i) {
                if (!IsDigit(s[i]))
                    continue;
                expDigit = true;
                // The test comes before the multiplication, so the exponent stays below 10^7 and
                // fits a 32-bit long. Further digits are still consumed, only not counted.
                if (r.exponent < 1000000)
                    r.exponent = r.exponent * 10 + (s[i] - CharT('0'));
            }
            if (!expDigit)
                return false;
            if (expNegative)
                r.exponent = -r.exponent;
        }
        while (i < len && (s[i] == CharT(' ') || (anywhere && s[i] == CharT(','))))
            ++i;
    }
    if (i != len)
        return false;
    out = r;
    return true;
}

// Integers up to this bound convert to long double without rounding: 2^64 - 1 with a 64-bit
// mantissa, 2^53 with a 53-bit one. The inner choice keeps the shift count valid even where that
// branch is not taken.
constexpr std::uint64_t kExactMax =
    LDBL_MANT_DIG >= 64 ? ~0ull : (1ull << (LDBL_MANT_DIG < 64 ? LDBL_MANT_DIG : 0));
// 10^n is exact while 5^n fits the mantissa, since the factor 2^n only moves the exponent: 5^27
// fits 64 bits and 5^22 fits 53.
constexpr int kMaxExactPow10 = LDBL_MANT_DIG >= 64 ? 27 : 22;

constexpr auto kPow10L = [] {
    struct T {
        long double v[28];
    } t{};
    long double p = 1;
    for (int i = 0; i < 28; ++i) {
        t.v[i] = p;
        p *= 10;
    }
    return t;
}();

// std::from_chars for long double, but not on MinGW-w64: its libstdc++ (GCC 12) reads a long double
// as a double and widens it, losing 11 bits and the range beyond 1.8e308. Its strtold is exact, and
// the texts given here (digits and an exponent, no decimal point) read alike in every locale. As
// with from_chars, out of range leaves `value` alone.
std::from_chars_result LongDoubleFromChars(const char* first, const char* last, long double& value)
{
#ifdef __MINGW32__
    // strtold needs a terminating zero, which the given range does not promise.
    const std::string text(first, last);
    char* end = nullptr;
    // strtold sets errno on a range error but does not clear it on success, so an old ERANGE would
    // be taken for this call's.
    errno = 0;
    const long double v = std::strtold(text.c_str(), &end);
    if (end == text.c_str())
        return {first, std::errc::invalid_argument};
    const char* stop = first + (end - text.c_str());
    if (errno == ERANGE)
        return {stop, std::errc::result_out_of_range};
    value = v;
    return {stop, std::errc()};
#else
    return std::from_chars(first, last, value);
#endif
}

// The value is the collected digits times 10^scale. "12.50" gives 1250 with scale -2, then 125
// with scale -1 once the trailing zero goes, and 125 / 10 is 12.5.
template <class CharT>
bool ValueImpl(std::basic_string_view<CharT> s, const TNumberSyntax& x, long double& value)
{
    // Significant digits: the integer and fraction digits without leading and trailing zeros.
    char digits[64];
    std::string spill;
    const std::size_t total = x.intDigits + x.fracDigits;
    char* buf = digits;
    // The total includes leading zeros, so it is an upper bound for what collect writes.
    if (total > sizeof digits) {
        spill.resize(total);
        buf = spill.data();
    }
    std::size_t nd = 0;
    // Zeros are skipped only until the first nonzero digit, across both ranges: "0.005" gives "5",
    // and its scale of -3 already counts the skipped fraction zeros.
    auto collect = [&](std::size_t begin, std::size_t end) {
        for (std::size_t j = begin; j < end; ++j)
            if (IsDigit(s[j]) && (nd > 0 || s[j] != CharT('0')))
                buf[nd++] = static_cast<char>(s[j]);
    };
    collect(x.intBegin, x.intEnd);
    collect(x.fracBegin, x.fracEnd);
    long scale = x.exponent - static_cast<long>(x.fracDigits);
    // Besides shortening the digits, this brings more numbers within the exact path below: 1
    // followed by 21 zeros becomes 1 with scale 21.
    while (nd > 0 && buf[nd - 1] == '0') {
        --nd;
        ++scale;
    }
    // A zero is settled before its exponent matters, so "0e999999" is 0 and not out of range.
    if (nd == 0) {
        value = x.negative ? -0.0L : 0.0L;
        return true;
    }
    // One correctly rounded operation on exact operands gives the correctly rounded value.
    if (nd <= 19) {
        // Nineteen digits stay below 10^19, which fits 64 bits, so this cannot overflow.
        std::uint64_t m = 0;
        for (std::size_t j = 0; j < nd; ++j)
            m = m * 10 + static_cast<std::uint64_t>(buf[j] - '0');
        // Past either bound an operand would already be rounded, and the operation would round a
        // second time.
        if (m <= kExactMax && scale >= -kMaxExactPow10 && scale <= kMaxExactPow10) {
            long double v = static_cast<long double>(m);
            v = scale >= 0 ? v * kPow10L.v[scale] : v / kPow10L.v[-scale];
            value = x.negative ? -v : v;
            return true;
        }
    }
    // General case: the library's correctly rounded, locale-independent conversion.
    std::string text(buf, nd);
    text += 'e';
    text += std::to_string(scale);
    long double v = 0;
    const auto r = LongDoubleFromChars(text.data(), text.data() + text.size(), v);
    if (r.ec == std::errc::result_out_of_range) {
        // The decimal exponent of the first digit tells overflow from underflow.
        if (static_cast<long>(nd) + scale > 0)
            return false;
        // "1e-6000" comes here with 1 - 6000 below 0 and counts as read; "1e6000" was refused
        // above.
        value = x.negative ? -0.0L : 0.0L;
        return true;
    }
    if (r.ec != std::errc() || std::isinf(v))
        return false;
    value = x.negative ? -v : v;
    return true;
}

} // namespace

bool ScanNumber(std::string_view text, const TNumberGrammar& grammar, TNumberSyntax& syntax)
{
    return ScanImpl(text, grammar, syntax);
}

bool ScanNumber(std::u16string_view text, const TNumberGrammar& grammar, TNumberSyntax& syntax)
{
    return ScanImpl(text, grammar, syntax);
}

bool NumberValue(std::string_view text, const TNumberSyntax& syntax, long double& value)
{
    return ValueImpl(text, syntax, value);
}

bool NumberValue(std::u16string_view text, const TNumberSyntax& syntax, long double& value)
{
    return ValueImpl(text, syntax, value);
}

// `number` is filled only after every check has passed.
TNumberFit ReadTypedNumber(std::string_view text, const TNumberLook& look, TTypedNumber& number)
{
    TNumberSyntax x;
    if (!ScanNumber(text, kTypedGrammar, x))
        return TNumberFit::kNotANumber;
    if (x.negative && !look.minus)
        return TNumberFit::kMinus;
    std::string plain;
    if (x.negative)
        plain += '-';
    for (std::size_t j = x.intBegin; j < x.intEnd; ++j) {
        // While `plain` holds no more than the sign, a zero is a leading one: "-007" becomes "-7"
        // and "0,012" becomes "12".
        if (text[j] == ',' || (text[j] == '0' && plain.size() == (x.negative ? 1u : 0u)))
            continue;
        plain += text[j];
    }
    const std::size_t significant = plain.size() - (x.negative ? 1 : 0);
    if (significant > static_cast<std::size_t>(look.integerDigits))
        return TNumberFit::kIntegerDigits;
    // The second test refuses "5." where the look has no decimals, though it has no fraction
    // digits to count.
    if (x.fracDigits > static_cast<std::size_t>(look.decimals) || (x.point && look.decimals == 0))
        return TNumberFit::kDecimals;
    // Added after the length check, so "0.5" fits even a look with no integer digits.
    if (significant == 0)
        plain += '0';
    // A point with nothing after it is dropped, so "5." becomes "5". The typed grammar allows no
    // comma here, so the range can be copied whole.
    if (x.fracDigits > 0)
        plain.append(1, '.').append(text.substr(x.fracBegin, x.fracEnd - x.fracBegin));
    // At most 255 + 255 digits and no exponent: always in range.
    NumberValue(text, x, number.value);
    number.plain = std::move(plain);
    return TNumberFit::kOk;
}
