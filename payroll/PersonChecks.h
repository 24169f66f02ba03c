#pragma once
// The checks of a person's cells every sheet shares: the 证件类型 the tax client lists, a 居民身份证
// number's check character.
#include <array>
#include <optional>
#include <string_view>

namespace ledger {

// A 居民身份证 number (GB 11643): 17 digits and a check character (ISO 7064 MOD 11-2) that
// matches them; an upper- or lower-case X.
bool IsResidentIdNumber(std::string_view number);

inline constexpr std::string_view kResidentId = "居民身份证";
// The 证件类型 the tax client lists, in its spelling; half-width parentheses are taken for
// full-width ones. Nothing for any other text.
extern const std::array<std::string_view, 15> kIdTypes;
std::optional<std::string_view> KnownIdType(std::string_view text);

} // namespace ledger
