#include "core/DepreciationSchedule.h"

#include <algorithm>
#include <stdexcept>

#include "core/Depreciation.h"

namespace calc {

namespace {

using iit::Cents;

// num ÷ den rounded half up, for num ≥ 0 and den > 0. The callers keep 2 × num within 64 bits:
// num is at most 2 × kMaxScheduleLife × kMaxMoney, about 2 × 10^18.
Cents RoundDiv(Cents num, Cents den) { return (2 * num + den) / (2 * den); }

} // namespace

std::string_view ScheduleMethodName(ScheduleMethod method)
{
    switch (method) {
    case ScheduleMethod::kStraightLine:
        return DepreciationMethodName(kStraightLine);
    case ScheduleMethod::kSumOfYears:
        return "年数总和法";
    case ScheduleMethod::kDoubleDeclining:
        return DepreciationMethodName(kDoubleDeclining);
    }
    return {};
}

std::vector<ScheduleYear> DepreciationSchedule(ScheduleMethod method, Cents cost, Cents salvage, int life)
{
    if (life < 1 || life > kMaxScheduleLife)
        throw std::invalid_argument("life out of range");
    if (cost < 0 || cost > iit::kMaxMoney)
        throw std::invalid_argument("cost out of range");
    if (salvage < 0 || salvage > cost)
        throw std::invalid_argument("salvage out of range");

    const Cents base = cost - salvage;
    const Cents n = life;
    std::vector<ScheduleYear> years;
    years.reserve(static_cast<std::size_t>(life));
    Cents book = cost;
    for (Cents k = 1; k <= n; ++k) {
        Cents d = 0;
        switch (method) {
        case ScheduleMethod::kStraightLine:
            d = RoundDiv(base, n);
            break;
        case ScheduleMethod::kSumOfYears:
            d = RoundDiv(base * (n - k + 1) * 2, n * (n + 1));
            break;
        case ScheduleMethod::kDoubleDeclining:
            d = k >= n - 1 ? RoundDiv(book - salvage, 2) : RoundDiv(2 * book, n);
            break;
        }
        // The last year takes what is left, and no year more.
        d = k == n ? book - salvage : std::min(d, book - salvage);
        book -= d;
        years.push_back({static_cast<int>(k), d, cost - book, book});
    }
    return years;
}

TableCells ScheduleTableCells(std::span<const MethodSchedule> schedules)
{
    static constexpr const char* kColumns[] = {"折旧额", "累计折旧", "期末账面价值"};
    TableCells cells(1, {"年份"});
    for (const MethodSchedule& s : schedules) {
        for (const char* column : kColumns)
            cells[0].push_back(schedules.size() == 1
                                   ? std::string(column)
                                   : std::string(ScheduleMethodName(s.method)) + " " + column);
    }
    const std::size_t rows = schedules.empty() ? 0 : schedules.front().years.size();
    for (std::size_t i = 0; i < rows; ++i) {
        std::vector<std::string> row{std::to_string(i + 1)};
        for (const MethodSchedule& s : schedules) {
            const ScheduleYear& y = s.years.at(i);
            row.insert(row.end(),
                       {iit::FormatMoney(y.depreciation), iit::FormatMoney(y.accumulated),
                        iit::FormatMoney(y.bookValue)});
        }
        cells.push_back(std::move(row));
    }
    return cells;
}

} // namespace calc
