/*
 * Reads a cell that assigns a person to one or more departments by percentage, and divides the
 * person's amounts accordingly. ParseDepartments yields shares that add up to exactly kWholeShare,
 * or a problem and no shares; SplitAmount demands the same sum and throws otherwise. SplitPerson
 * applies SplitAmount to one amount after another, so that the parts of any divided amount add up
 * to the original to the cent. Shares are whole numbers in ten-thousandths of a percent, which
 * keeps the sum check and the division exact.
 */
#include "payroll/Departments.h"

#include <algorithm>
#include <numeric>
#include <stdexcept>

namespace payrun {

namespace {

constexpr std::string_view kIdeographicSpace = "\xE3\x80\x80";
constexpr std::string_view kWideSemicolon = "\xEF\xBC\x9B"; // ；
constexpr std::string_view kWideColon = "\xEF\xBC\x9A"; // ：
constexpr int kShareDecimals = 4; // kWholeShare is 100 % with four decimals
constexpr std::size_t kMaxNameBytes = 200;

// Takes off one space, tab or ideographic space per round until neither end has one, so mixed runs
// of them go as well. The result is a view into the caller's text.
std::string_view Trim(std::string_view s)
{
    for (;;) {
        if (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
            s.remove_prefix(1);
        else if (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
            s.remove_suffix(1);
        else if (s.starts_with(kIdeographicSpace))
            s.remove_prefix(kIdeographicSpace.size());
        else if (s.ends_with(kIdeographicSpace))
            s.remove_suffix(kIdeographicSpace.size());
        else
            return s;
    }
}

std::string Quoted(std::string_view s) { return "「" + std::string(s) + "」"; }

// The parts between ";" and "；", trimmed; empty ones (a trailing separator) left out.
std::vector<std::string_view> Parts(std::string_view cell)
{
    std::vector<std::string_view> parts;
    for (;;) {
        const std::size_t narrow = cell.find(';'), wide = cell.find(kWideSemicolon);
        // npos is the largest value, so the minimum is the nearer separator, and npos only when
        // there is neither.
        const std::size_t at = std::min(narrow, wide);
        if (const std::string_view part = Trim(cell.substr(0, at)); !part.empty())
            parts.push_back(part);
        if (at == std::string_view::npos)
            return parts;
        // The wide semicolon takes three bytes in UTF-8, the narrow one a single byte.
        cell.remove_prefix(at + (at == wide ? kWideSemicolon.size() : 1));
    }
}

// "33", "33.5", "12.3456", "50%": the share of kWholeShare, or a problem.
std::int64_t ReadShare(std::string_view name, std::string_view text, std::string& problem)
{
    text = Trim(text);
    if (text.ends_with('%') || text.ends_with("\xEF\xBC\x85")) // % or ％
        text = Trim(text.substr(0, text.ends_with('%') ? text.size() - 1 : text.size() - 3));
    std::int64_t whole = 0, fraction = 0;
    int decimals = 0, digits = 0;
    bool point = false;
    // Gathers the digits before and after the point as two integers. For "33.5" whole is 33,
    // fraction 5 and decimals 1; the fraction is then scaled to 5000 and the share is 335000.
    for (const char c : text) {
        if (c == '.' && !point) {
            point = true;
        } else if (c >= '0' && c <= '9') {
            if (point) {
                if (++decimals > kShareDecimals) {
                    problem = "部门" + Quoted(name) + "的比例" + Quoted(text) + "最多四位小数";
                    return 0;
                }
                fraction = fraction * 10 + (c - '0');
            } else if (++digits > 3) {
                break; // past 100 either way
            } else {
                whole = whole * 10 + (c - '0');
            }
        } else {
            // Setting digits to 0 marks the text as unreadable for the check after the loop; a
            // second point ends up here too.
            digits = 0;
            break;
        }
    }
    // Digits are needed before a point and after it, so ".5" and "5." are refused. So are more
    // than three whole digits, leading zeros included.
    if (digits == 0 || (point && decimals == 0) || digits > 3) {
        problem = "部门" + Quoted(name) + "的比例" + Quoted(text) + "不是百分数";
        return 0;
    }
    for (int d = decimals; d < kShareDecimals; ++d)
        fraction *= 10;
    const std::int64_t share = whole * 10000 + fraction;
    if (share <= 0 || share > kWholeShare)
        problem = "部门" + Quoted(name) + "的比例须大于 0、不超过 100";
    return share;
}

std::string ShareText(std::int64_t share)
{
    std::string text = std::to_string(share / 10000);
    if (std::int64_t fraction = share % 10000; fraction != 0) {
        // Adding 10000 and dropping the first character keeps the leading zeros: a share of 330500
        // has fraction 500, which becomes "10500", "0500" and, trimmed, "05", giving "33.05".
        std::string digits = std::to_string(fraction + 10000).substr(1);
        while (digits.back() == '0')
            digits.pop_back();
        text += "." + digits;
    }
    return text;
}

// Gives the reason a name is refused, or an empty string when it is acceptable.
std::string NameProblem(std::string_view name)
{
    if (name.empty())
        return "部门名称为空";
    if (name.size() > kMaxNameBytes)
        return "部门名称" + Quoted(name.substr(0, 30)) + "…太长";
    // Without the cast, the bytes of a Chinese name would be negative where char is signed and
    // count as control characters.
    if (std::any_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; }))
        return "部门名称含控制字符";
    return {};
}

} // namespace

// Stops at the first problem. A blank cell, or one of nothing but separators, gives a single
// unnamed department with the whole share.
DepartmentsCell ParseDepartments(std::string_view cell)
{
    DepartmentsCell result;
    const std::vector<std::string_view> parts = Parts(cell);
    if (parts.empty()) {
        result.shares.push_back({"", kWholeShare});
        return result;
    }
    std::int64_t sum = 0;
    for (const std::string_view part : parts) {
        const std::size_t narrow = part.rfind(':'), wide = part.rfind(kWideColon);
        // The last colon of either width separates the share, so a name may itself contain colons.
        // Here npos must be ruled out before taking the maximum, as it would win.
        const std::size_t at = narrow == std::string_view::npos ? wide
            : wide == std::string_view::npos                    ? narrow
                                                                : std::max(narrow, wide);
        const std::string_view name = Trim(part.substr(0, at));
        DepartmentShare share{std::string(name), kWholeShare};
        if (result.problem = NameProblem(name); !result.problem.empty())
            break;
        // A name without a percentage stands for the whole share, which makes sense only when it
        // is the sole part.
        if (at == std::string_view::npos) {
            if (parts.size() > 1) {
                result.problem = "部门" + Quoted(name) + "缺少比例（写成 部门:百分比，用分号隔开）";
                break;
            }
        } else {
            share.share =
                ReadShare(name, part.substr(at + (at == wide ? kWideColon.size() : 1)), result.problem);
            if (!result.problem.empty())
                break;
        }
        if (std::any_of(result.shares.begin(), result.shares.end(),
                        [&](const DepartmentShare& s) { return s.name == name; })) {
            result.problem = "部门" + Quoted(name) + "出现了两次";
            break;
        }
        sum += share.share;
        result.shares.push_back(std::move(share));
    }
    // The sum has to be exact: three times 33.33 makes 99.99 and is refused, while 33.34, 33.33
    // and 33.33 pass.
    if (result.problem.empty() && sum != kWholeShare)
        result.problem = "各部门比例合计 " + ShareText(sum) + "，须恰为 100";
    // Drops the parts read before the problem, so a caller cannot divide by an incomplete list.
    if (!result.problem.empty())
        result.shares.clear();
    return result;
}

// Rounds the parts down and hands the leftover cents to those with the largest remainders, so the
// result adds up to the amount. An empty list of shares fails the sum check and throws.
std::vector<Cents> SplitAmount(Cents amount, const std::vector<DepartmentShare>& shares)
{
    std::int64_t sum = 0;
    for (const DepartmentShare& share : shares) {
        if (share.share <= 0 || share.share > kWholeShare)
            throw std::invalid_argument("部门比例须大于 0、不超过 100");
        sum += share.share;
    }
    if (sum != kWholeShare)
        throw std::invalid_argument("各部门比例合计须恰为 100");
    if (shares.size() == 1)
        return {amount};
    // |amount| × share needs more than 64 bits for the largest amounts.
    using Wide = unsigned __int128;
    const bool negative = amount < 0;
    // Negating in unsigned arithmetic and keeping the low 64 bits gives the absolute value even
    // for the most negative amount, where a signed negation would overflow.
    const Wide magnitude = negative ? Wide(0) - Wide(static_cast<unsigned long long>(amount))
                                    : Wide(static_cast<unsigned long long>(amount));
    const Wide magnitude64 = static_cast<unsigned long long>(magnitude);
    std::vector<Cents> parts(shares.size());
    std::vector<Wide> remainders(shares.size());
    Wide given = 0;
    for (std::size_t i = 0; i < shares.size(); ++i) {
        const Wide exact = magnitude64 * static_cast<unsigned long long>(shares[i].share);
        parts[i] = static_cast<Cents>(exact / kWholeShare);
        remainders[i] = exact % kWholeShare;
        given += static_cast<unsigned long long>(parts[i]);
    }
    std::vector<std::size_t> order(shares.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // The sort is stable, so equal remainders favour the department given first: 101 cents in two
    // halves leave 50 and 50 with one over, and become 51 and 50.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return remainders[a] > remainders[b]; });
    // The remainders add up to fewer whole cents than there are shares, so no part gets more than
    // one extra and the index stays in range.
    for (Wide left = magnitude64 - given, i = 0; i < left; ++i)
        ++parts[order[static_cast<std::size_t>(i)]];
    // The sign returns last, so a negative amount divides as the mirror of the positive one: -101
    // gives -51 and -50.
    if (negative)
        for (Cents& part : parts)
            part = -part;
    return parts;
}

// Starts from full copies of the person, so whatever is not divided below is repeated in each
// part. A new amount in RunPerson that should be divided must be added here, or each department
// would carry it in full.
std::vector<RunPerson> SplitPerson(const RunPerson& person, const std::vector<DepartmentShare>& shares)
{
    std::vector<RunPerson> parts(shares.size(), person);
    for (std::size_t i = 0; i < shares.size(); ++i)
        parts[i].department = shares[i].name;
    if (shares.size() <= 1)
        return parts;
    auto split = [&](auto member) {
        const std::vector<Cents> cents = SplitAmount(person.*member, shares);
        for (std::size_t i = 0; i < parts.size(); ++i)
            parts[i].*member = cents[i];
    };
    // Divides the elements one by one; the parts are copies of the person, so their sizes match.
    auto splitEach = [&](auto member) {
        for (std::size_t k = 0; k < (person.*member).size(); ++k) {
            const std::vector<Cents> cents = SplitAmount((person.*member)[k], shares);
            for (std::size_t i = 0; i < parts.size(); ++i)
                (parts[i].*member)[k] = cents[i];
        }
    };
    // The amounts are rounded independently, so a sum that holds for the person can be a cent off
    // within a part: two amounts of 1 cent in halves both give 1 and 0, while their sum of 2 gives
    // 1 and 1.
    for (auto member :
         {&RunPerson::gross, &RunPerson::taxFree, &RunPerson::contributionBase, &RunPerson::housingFundBase,
          &RunPerson::specialDeduction, &RunPerson::annuity, &RunPerson::tax, &RunPerson::afterTaxDeductions,
          &RunPerson::net, &RunPerson::employerCost})
        split(member);
    splitEach(&RunPerson::items);
    splitEach(&RunPerson::employee);
    splitEach(&RunPerson::employer);
    splitEach(&RunPerson::taxSheet);
    return parts;
}

// Gives the unnamed department that a blank cell produces a readable label; the stored name stays
// empty.
std::string DepartmentText(std::string_view name)
{
    return name.empty() ? std::string(kUnassignedDepartment) : std::string(name);
}

} // namespace payrun
