#pragma once
// Text conversions the rules and the tools share.
#include <string>
#include <string_view>

// UTF-16 to UTF-8; a lone surrogate becomes U+FFFD.
std::string ToUtf8(std::u16string_view text);

// Equal when only the case of ASCII letters differs.
bool EqualsAsciiNoCase(std::string_view a, std::string_view b);
