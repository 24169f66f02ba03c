#pragma once
// Text conversions the rules, the registry file and the tools share.
#include <string>
#include <string_view>

// ASCII letters to lower case; every other byte as it is.
constexpr char FoldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Equal when only the case of ASCII letters differs.
bool EqualsAsciiNoCase(std::string_view a, std::string_view b);

// One code point (at most U+10FFFF, no surrogate) appended as UTF-8.
void AppendUtf8(std::string& out, char32_t cp);

// UTF-16 to UTF-8; a lone surrogate becomes U+FFFD.
std::string ToUtf8(std::u16string_view text);

// UTF-16 to UTF-8 that reads back to the same units: false, leaving `out` unspecified, at a lone
// surrogate.
bool ToUtf8Exact(std::u16string_view text, std::string& out);
