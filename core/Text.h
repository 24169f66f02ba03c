#pragma once
// Text conversions the rules, the registry file and the tools share.
#include <cstddef>
#include <string>
#include <string_view>

// ASCII letters to lower case; every other byte as it is.
constexpr char FoldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Equal when only the case of ASCII letters differs.
bool EqualsAsciiNoCase(std::string_view a, std::string_view b);

// UTF-16 code units from these ranges come in pairs, high then low, one pair for each code point
// above U+FFFF; a code point of its own is never in them.
inline constexpr char32_t kHighSurrogateFirst = 0xD800;
inline constexpr char32_t kHighSurrogateLast = 0xDBFF;
inline constexpr char32_t kLowSurrogateFirst = 0xDC00;
inline constexpr char32_t kLowSurrogateLast = 0xDFFF;
constexpr bool IsHighSurrogate(char32_t u) { return u >= kHighSurrogateFirst && u <= kHighSurrogateLast; }
constexpr bool IsLowSurrogate(char32_t u) { return u >= kLowSurrogateFirst && u <= kLowSurrogateLast; }
constexpr bool IsSurrogate(char32_t u) { return u >= kHighSurrogateFirst && u <= kLowSurrogateLast; }

// The UTF-8 sequence at text[i]: its length, and its code point in `cp`. 0 when the bytes there
// are not UTF-8: a stray or cut-off byte, an overlong form, a surrogate or a value past U+10FFFF.
std::size_t DecodeUtf8(std::string_view text, std::size_t i, char32_t& cp);

// Unicode's format characters (general category Cf, as of Unicode 15.1): invisible, yet each
// changes how the text around it shows (U+200B, U+FEFF, U+061C, the bidirectional controls ...).
bool IsFormatCharacter(char32_t cp);

// C0 and C1 controls and DEL, the Unicode line and paragraph separators, and the format
// characters (the bidirectional controls, zero-width spaces, the byte-order mark ...): each breaks
// a report's rows or shows a name other than the one stored. Bytes that are not UTF-8 are skipped
// (the sheet reader's to refuse).
bool HasControlCharacter(std::string_view text);

// UTF-8 to UTF-16; every byte that does not start a UTF-8 sequence becomes one U+FFFD.
std::u16string ToUtf16(std::string_view text);

// One code point (at most U+10FFFF, no surrogate) appended as UTF-8.
void AppendUtf8(std::string& out, char32_t cp);

// UTF-16 to UTF-8; a lone surrogate becomes U+FFFD.
std::string ToUtf8(std::u16string_view text);

// UTF-16 to UTF-8 that reads back to the same units: false, leaving `out` unspecified, at a lone
// surrogate.
bool ToUtf8Exact(std::u16string_view text, std::string& out);
