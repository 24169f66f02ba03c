#pragma once
// The program's number texts: the fixed-decimals number format, the general format and the parser.
#include <string>
#include <string_view>

// x in the number format: n decimals, optional "," grouping, half away from zero on the
// 18-significant-digit form, no sign on a rounded zero, general format from 10^18 and for INF/NAN.
std::u16string FormatNumber(long double x, bool showThousands, int decimalPlaces);
std::string FormatNumberAscii(long double x, bool showThousands, int decimalPlaces);

// x in the general format (15 significant digits; 1234.5, 1E15, 1.5E-5, INF, NAN).
std::u16string FormatGeneral(long double x);

// Reads a field's text; any failure gives 0.
long double ParseValueText(std::u16string_view text, bool stripCommas);
long double ParseValueText(std::string_view text, bool stripCommas);

// The number syntax alone (no trimming beyond trailing spaces, no comma removal):
// true and the value when `text` is a number.
bool TryParseNumber(std::u16string_view text, long double& value);
