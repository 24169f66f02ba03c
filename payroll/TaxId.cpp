// GB 32100-2015: 31 characters (the digits and the capitals but I, O, S, V and Z), weights 3^i
// mod 31, and a check character that makes the weighted sum a multiple of 31.
#include "payroll/TaxId.h"

#include <array>

namespace ledger {

namespace {

constexpr std::string_view kAlphabet = "0123456789ABCDEFGHJKLMNPQRTUWXY";
constexpr std::size_t kLength = 18;

int ValueOf(char c)
{
    const std::size_t at = kAlphabet.find(c);
    return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

} // namespace

std::string NormalTaxId(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return out;
}

std::optional<char> TaxIdCheckCharacter(std::string_view first17)
{
    if (first17.size() != kLength - 1)
        return std::nullopt;
    int sum = 0;
    int weight = 1;
    for (const char c : first17) {
        const int value = ValueOf(c);
        if (value < 0)
            return std::nullopt;
        sum = (sum + value * weight) % 31;
        weight = weight * 3 % 31;
    }
    return kAlphabet[static_cast<std::size_t>((31 - sum) % 31)];
}

std::optional<std::string> TaxIdProblem(std::string_view taxId)
{
    const std::string quoted = "纳税人识别号 " + std::string(taxId);
    if (taxId.size() != kLength)
        return quoted + " 不是 18 位的统一社会信用代码";
    for (const char c : taxId)
        if (ValueOf(c) < 0)
            return quoted + " 含有统一社会信用代码不用的字符（只用数字和除 I、O、S、V、Z 以外的大写字母）";
    if (TaxIdCheckCharacter(taxId.substr(0, kLength - 1)) != taxId.back())
        return quoted + " 的校验码不对，请核对";
    return std::nullopt;
}

} // namespace ledger
