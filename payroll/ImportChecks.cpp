/*
 * Tests a parsed sheet against what the caller has read from the ledger, and keeps no state
 * between calls. Refusals of single rows come back as BadRow lists, where empty means passed;
 * refusals of a whole sheet come back as optional text. NeedsYearStart tells the caller whether
 * the January set that LowIncomeFromJanuary takes is needed at all. ColumnTotals is filled first
 * and asked once at the end.
 */
#include "payroll/ImportChecks.h"

#include <algorithm>

#include "core/Withholding.h"

namespace ledger {

bool NeedsYearStart(YearMonth month, const std::vector<PayRow>& rows)
{
    return month.month != 1 &&
        std::any_of(rows.begin(), rows.end(), [](const PayRow& r) { return r.lowIncome; });
}

// The opening figures stop at the month before openingMonth, so 4 needs at least 3 monthly
// allowances, and 1 needs none.
bool OpeningFromJanuary(int openingMonth, Cents allowance)
{
    return allowance >= iit::kMonthlyAllowance * (openingMonth - 1);
}

std::vector<BadRow> LowIncomeFromJanuary(YearMonth month, const std::vector<PayRow>& rows,
                                         const std::vector<std::int64_t>& ids,
                                         const std::unordered_set<std::int64_t>& fromJanuary)
{
    // ids runs parallel to rows. A January sheet passes whole, since its own rows start the year.
    std::vector<BadRow> bad;
    if (month.month == 1)
        return bad;
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].lowIncome && !fromJanuary.contains(ids[i]))
            bad.push_back(BadRow{rows[i].row, "适用6万元减除",
                                 "6万元减除须从1月起适用，此人在账本中的本年记录不是从1月开始"});
    return bad;
}

std::optional<std::string> BonusMonthProblem(YearMonth month)
{
    // Compares whole months, so the last permitted month itself still passes. The parse result is
    // dereferenced unchecked: the constant must begin with a valid year and month.
    if (month > *ParseYearMonth(iit::kSeparateBonusUntil.substr(0, 7)))
        return "全年一次性奖金单独计税执行至 " + std::string(iit::kSeparateBonusUntil) + "，" +
            YearMonthText(month) + " 月的奖金应并入当月工资薪金";
    return std::nullopt;
}

std::vector<BadRow> SecondBonuses(YearMonth month, std::string_view column, const std::vector<BonusRow>& rows,
                                  const std::vector<std::size_t>& personOf,
                                  const std::vector<std::int64_t>& ids,
                                  const std::unordered_map<std::int64_t, YearMonth>& earlier)
{
    std::vector<BadRow> bad;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // ids is indexed by person, not by row, hence the step through personOf. Id 0 has no
        // history and skips the lookup.
        const std::int64_t id = ids[personOf[i]];
        const auto it = id == 0 ? earlier.end() : earlier.find(id);
        // A bonus already stored for this same month is not a second one, so importing the month
        // again passes.
        if (it != earlier.end() && it->second != month)
            bad.push_back(BadRow{rows[i].row, std::string(column),
                                 "此人 " + std::to_string(month.year) + " 年已有全年一次性奖金（" +
                                     YearMonthText(it->second) + " 月），一年只能有一次"});
    }
    return bad;
}

std::optional<std::size_t> ColumnTotals::FirstOver() const
{
    // A total of exactly kMaxMoney passes; only more is refused.
    for (std::size_t a = 0; a < totals_.size(); ++a)
        if (totals_[a] > money::kMaxMoney)
            return a;
    return std::nullopt;
}

std::string ColumnTotalProblem(std::string_view heading)
{
    return std::string(heading) + " 的合计超过 " + money::FormatMoney(money::kMaxMoney, true) +
        "，超出可计算的范围";
}

} // namespace ledger
