/*
 * Turns a month's people into the rows of a salary payment list, or into the reasons it cannot be
 * made. BankRowsOf takes the people in order, reduces the account to digits with
 * BankAccountDigits, tests card-length numbers with LuhnValid, and files the person under unpaid,
 * problems or rows. A single problem empties the rows, so a caller gets a complete list or none.
 */
#include "payroll/BankRows.h"

#include <algorithm>

#include "core/Money.h"

namespace payrun {

namespace {

std::string PersonText(const RunPerson& person)
{
    return person.employeeNumber.empty() ? person.name
                                         : person.name + "（工号 " + person.employeeNumber + "）";
}

// A bit of the account for a message: enough to find it, not a whole number in a log.
std::string Shown(std::string_view account)
{
    constexpr std::size_t kMax = 40;
    return "「" + std::string(account.substr(0, kMax)) + (account.size() > kMax ? "…" : "") + "」";
}

} // namespace

// A foreign character rejects the whole account instead of being dropped: "6222x01" gives an empty
// result, not "622201".
std::string BankAccountDigits(std::string_view account)
{
    static constexpr std::string_view kIdeographicSpace = "\xE3\x80\x80";
    std::string digits;
    for (std::size_t i = 0; i < account.size();) {
        const char c = account[i];
        if (c == ' ' || c == '-' || c == '\t') {
            ++i;
        } else if (account.substr(i).starts_with(kIdeographicSpace)) {
            i += kIdeographicSpace.size();
        } else if (c >= '0' && c <= '9') {
            digits += c, ++i;
        } else {
            return {};
        }
    }
    return digits;
}

bool LuhnValid(std::string_view digits)
{
    if (digits.empty() ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    int sum = 0;
    bool twice = false;
    // Counted from the right, every second digit is doubled, less 9 when that passes 9. For "59"
    // the 9 stays, 5 becomes 10 and then 1, and the sum 10 passes.
    for (auto it = digits.rbegin(); it != digits.rend(); ++it, twice = !twice) {
        int d = *it - '0';
        if (twice && (d *= 2) > 9)
            d -= 9;
        sum += d;
    }
    return sum % 10 == 0;
}

bool LooksLikeCard(std::string_view digits) { return digits.size() >= 16 && digits.size() <= 19; }

BankList BankRowsOf(const RunMonth& run, bool allowNonCard)
{
    BankList list;
    for (const RunPerson& person : run.people) {
        // Decided before the account is looked at, so a missing account is no problem for someone
        // who is paid nothing.
        if (person.net <= 0) {
            list.unpaid.push_back(PersonText(person) + "：实发工资 " + iit::FormatMoney(person.net));
            continue;
        }
        const std::string digits = BankAccountDigits(person.bankAccount);
        if (person.bankAccount.find_first_not_of(" -\t") == std::string::npos)
            list.problems.push_back(PersonText(person) + "：没有银行账号");
        else if (digits.empty())
            list.problems.push_back(PersonText(person) + "：银行账号" + Shown(person.bankAccount) +
                                    "只能有数字（空格和短横线不算）");
        else if (!allowNonCard && LooksLikeCard(digits) && !LuhnValid(digits))
            list.problems.push_back(PersonText(person) + "：卡号" + Shown(digits) +
                                    "的校验位不对，多半有一位抄错；存折或对公账号不按卡号校验");
        else
            list.rows.push_back(
                {static_cast<int>(list.rows.size()) + 1, digits, person.name, person.bankName, person.net});
        list.total += person.net;
    }
    // The total has counted the refused people as well, so it is zeroed together with the rows;
    // the unpaid list stays.
    if (!list.problems.empty())
        list.rows.clear(), list.total = 0;
    return list;
}

} // namespace payrun
