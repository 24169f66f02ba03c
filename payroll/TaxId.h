#pragma once
// The 纳税人识别号 of an employer: its unified social credit code (统一社会信用代码), 18
// characters whose last is a check character over the other seventeen (GB 32100-2015).
#include <optional>
#include <string>
#include <string_view>

namespace ledger {

// The code with ASCII letters made upper case: the codes are written in capitals, but a clerk
// typing one in lower case means the same code.
std::string NormalTaxId(std::string_view text);

// The check character for the first seventeen characters of a code, or nothing when one of them
// is not in the code's alphabet.
std::optional<char> TaxIdCheckCharacter(std::string_view first17);

// Why `taxId` (already normal) is not a unified social credit code, in Chinese, or nothing.
std::optional<std::string> TaxIdProblem(std::string_view taxId);

} // namespace ledger
