#pragma once
// The program's number texts: the fixed-decimals number format, the general format and the parser.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// x in the number format: n decimals, optional "," grouping, half away from zero on the
// 18-significant-digit form, no sign on a rounded zero, general format from 10^18 and for INF/NAN.
std::u16string FormatNumber(long double x, bool showThousands, int decimalPlaces);
std::string FormatNumberAscii(long double x, bool showThousands, int decimalPlaces);

// A plain decimal ("1234567.89", "-5.00", "12") with "," between the groups of three whole
// digits ("1,234,567.89"), as the number format groups them; any other text as it is.
std::string GroupThousands(std::string_view plain);

// x in the general format (15 significant digits; 1234.5, 1E15, 1.5E-5, INF, NAN).
std::u16string FormatGeneral(long double x);

// Reads a field's text by the field grammar (core/NumberText.h), dropping every "," when asked;
// any failure gives 0.
long double ParseValueText(std::u16string_view text, bool stripCommas);
long double ParseValueText(std::string_view text, bool stripCommas);

// The number syntax alone (no trimming beyond trailing spaces, no comma removal):
// true and the value when `text` is a number.
bool TryParseNumber(std::u16string_view text, long double& value);

// |x| to 18 significant decimal digits, rounded to nearest (a tie away from zero):
// |x| ~ digits * 10^-decimals with digits in [10^17, 10^18), or digits 0 for a zero.
// `decimals` is negative from 10^18 up. x must be finite.
struct TDecimal18 {
    std::uint64_t digits = 0;
    int decimals = 0;
};
TDecimal18 Decimal18(long double x);

// FormatNumberAscii / FormatGeneral into a caller's buffer of at least kNumberTextMax bytes,
// without allocating; returns the length (no terminating zero).
inline constexpr std::size_t kNumberTextMax = 320;
std::size_t FormatNumberTo(char* out, long double x, bool showThousands, int decimalPlaces);
std::size_t FormatGeneralTo(char* out, long double x);
