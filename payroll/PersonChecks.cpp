// The checks of a person's cells the sheets share.
#include "payroll/PersonChecks.h"

#include <string>
#include <utility>

namespace ledger {

// The 证件类型 the tax client's withholding template takes, as it spells them.
const std::array<std::string_view, 15> kIdTypes = {
    kResidentId,
    "中国护照",
    "港澳居民来往内地通行证",
    "台湾居民来往大陆通行证",
    "外国护照",
    "外国人永久居留身份证",
    "港澳台居民居住证",
    "港澳居民居住证",
    "台湾居民居住证",
    "中华人民共和国港澳居民居住证",
    "中华人民共和国台湾居民居住证",
    "外国人工作许可证（A类）",
    "外国人工作许可证（B类）",
    "外国人工作许可证（C类）",
    "其他个人证件",
};

// The view returned points at the entry in kIdTypes, not at `text`, so it stays valid after the
// caller's string is gone.
std::optional<std::string_view> KnownIdType(std::string_view text)
{
    if (text.find_first_of("()") == std::string_view::npos) {
        for (const std::string_view type : kIdTypes)
            if (type == text)
                return type;
        return std::nullopt;
    }
    // Parentheses are widened before comparing, so "外国人工作许可证(A类)" finds its full-width entry. The
    // wide forms hold no ASCII byte, so each replacement leaves one fewer to find and the loop
    // ends.
    std::string spelt(text);
    for (const auto& [ascii, wide] : {std::pair<char, std::string_view>{'(', "（"}, {')', "）"}})
        for (std::size_t at; (at = spelt.find(ascii)) != std::string::npos;)
            spelt.replace(at, 1, wide);
    for (const std::string_view type : kIdTypes)
        if (type == spelt)
            return type;
    return std::nullopt;
}

// Length, digits and the check character are what is tested; the region and birth date within the
// digits are not.
bool IsResidentIdNumber(std::string_view number)
{
    static constexpr int kWeights[17] = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
    static constexpr char kCheck[11] = {'1', '0', 'X', '9', '8', '7', '6', '5', '4', '3', '2'};
    if (number.size() != 18)
        return false;
    int sum = 0;
    for (std::size_t i = 0; i < 17; ++i) {
        if (number[i] < '0' || number[i] > '9')
            return false;
        sum += (number[i] - '0') * kWeights[i];
    }
    // The remainder picks the character: seventeen zeros sum to 0, so kCheck[0], '1', must follow.
    // Remainder 2 wants 'X', which is why a lower-case x is raised first.
    const char last = number[17] == 'x' ? 'X' : number[17];
    return last == kCheck[sum % 11];
}

} // namespace ledger
