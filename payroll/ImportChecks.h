#pragma once
// The checks an import holds a sheet to besides its cells, each from what the ledger has already
// (read by the caller): the 60,000 deduction only for a year from January, one year-end bonus a
// person a year and none taxed on its own after 2027, and each column's total within one amount.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "payroll/IncomeRows.h"
#include "payroll/PayRow.h"
#include "core/YearMonth.h"

namespace ledger {

// Whether the month's rows need the people whose year starts in January (`LowIncomeFromJanuary`):
// some row after January takes the 60,000 deduction.
bool NeedsYearStart(YearMonth month, const std::vector<PayRow>& rows);
// Opening figures of `openingMonth` give the basic deduction of every month since January.
bool OpeningFromJanuary(int openingMonth, Cents allowance);
// The 60,000 rule is for a year that starts in January: each row taking it whose person (ids, a
// row's stored person) is not among `fromJanuary` (a January row, or opening figures that
// OpeningFromJanuary takes) is refused.
std::vector<BadRow> LowIncomeFromJanuary(YearMonth month, const std::vector<PayRow>& rows,
                                         const std::vector<std::int64_t>& ids,
                                         const std::unordered_set<std::int64_t>& fromJanuary);

// After 2027 a year-end bonus is the month's wages, taxed with them by the cumulative method: why
// the month cannot have a bonus sheet, or nothing.
std::optional<std::string> BonusMonthProblem(YearMonth month);
// A year-end bonus is taxed on its own once a year: each row whose person (ids[personOf[i]], 0
// for one new to the ledger) has a bonus in another month of the year (`earlier`, the person's
// month) is refused in `column`.
std::vector<BadRow> SecondBonuses(YearMonth month, std::string_view column, const std::vector<BonusRow>& rows,
                                  const std::vector<std::size_t>& personOf,
                                  const std::vector<std::int64_t>& ids,
                                  const std::unordered_map<std::int64_t, YearMonth>& earlier);

// Each column's total must stay within one amount, so that every sum a report makes of a year
// (at most thirteen sheets) fits. The totals are kept in 128 bits, so no sheet overflows them.
class ColumnTotals {
public:
    explicit ColumnTotals(std::size_t columns) : totals_(columns) {}
    void Add(std::size_t column, Cents amount) { totals_[column] += amount; }
    template <std::size_t N> void AddRow(const std::array<Cents, N>& amounts)
    {
        for (std::size_t a = 0; a < N; ++a)
            totals_[a] += amounts[a];
    }
    // The first column whose total passes the largest amount, or nothing.
    std::optional<std::size_t> FirstOver() const;

private:
    std::vector<__int128> totals_;
};
// "本期收入 的合计超过 99,999,999,999,999.99，超出可计算的范围"
std::string ColumnTotalProblem(std::string_view heading);
// The first column of the rows' amounts whose total passes the largest amount, or nothing.
template <class Row, std::size_t N>
std::optional<std::size_t> FirstColumnOver(const std::vector<Row>& rows, std::array<Cents, N> Row::*values)
{
    ColumnTotals totals(N);
    for (const Row& row : rows)
        totals.AddRow(row.*values);
    return totals.FirstOver();
}

} // namespace ledger
