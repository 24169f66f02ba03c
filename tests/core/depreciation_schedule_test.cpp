// The depreciation schedule year by year, in exact cents.
#include <gtest/gtest.h>

#include <cstdlib>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/DepreciationSchedule.h"

namespace {

using calc::ScheduleMethod;
using iit::Cents;

constexpr ScheduleMethod kLine = ScheduleMethod::kStraightLine;
constexpr ScheduleMethod kDigits = ScheduleMethod::kSumOfYears;
constexpr ScheduleMethod kDouble = ScheduleMethod::kDoubleDeclining;

Cents Money(const char* text) { return iit::ParseMoney(text).value(); }

std::vector<std::string> Figures(const std::vector<calc::ScheduleYear>& years)
{
    std::vector<std::string> out;
    for (const calc::ScheduleYear& y : years)
        out.push_back(iit::FormatMoney(y.depreciation));
    return out;
}

TEST(DepreciationSchedule, YearlyFigures)
{
    const struct {
        ScheduleMethod method;
        const char* cost;
        const char* salvage;
        int life;
        std::vector<std::string> figures;
    } cases[] = {
        // The double-declining example: 40 % of the book value, then the last two years halve
        // what is left above the salvage.
        {kDouble, "100000", "4000", 5, {"40000.00", "24000.00", "14400.00", "8800.00", "8800.00"}},
        {kLine, "100000", "4000", 5, {"19200.00", "19200.00", "19200.00", "19200.00", "19200.00"}},
        {kDigits, "100000", "4000", 5, {"32000.00", "25600.00", "19200.00", "12800.00", "6400.00"}},
        // No salvage.
        {kDouble, "100000", "0", 5, {"40000.00", "24000.00", "14400.00", "10800.00", "10800.00"}},
        {kLine, "100000", "0", 4, {"25000.00", "25000.00", "25000.00", "25000.00"}},
        {kDigits, "100000", "0", 4, {"40000.00", "30000.00", "20000.00", "10000.00"}},
        // A life of one year takes it all; of two, the double-declining balance halves it.
        {kLine, "5000", "200", 1, {"4800.00"}},
        {kDigits, "5000", "200", 1, {"4800.00"}},
        {kDouble, "5000", "200", 1, {"4800.00"}},
        {kLine, "5000", "200", 2, {"2400.00", "2400.00"}},
        {kDigits, "5000", "200", 2, {"3200.00", "1600.00"}},
        {kDouble, "5000", "200", 2, {"2400.00", "2400.00"}},
        // Half a cent rounds up; the last year takes what brings the book value to the salvage.
        {kLine, "1000", "0", 3, {"333.33", "333.33", "333.34"}},
        {kLine, "100.01", "0", 2, {"50.01", "50.00"}},
        {kDigits, "1000", "0", 3, {"500.00", "333.33", "166.67"}},
        {kDigits, "100", "0", 6, {"28.57", "23.81", "19.05", "14.29", "9.52", "4.76"}},
        {kDouble, "100.01", "0", 2, {"50.01", "50.00"}},
        {kDouble, "1000", "0", 3, {"666.67", "166.67", "166.66"}},
        // The last two years halve what is left above the salvage, not the book value.
        {kDouble, "1000", "0.01", 3, {"666.67", "166.66", "166.66"}},
        // A salvage above what the double-declining rate leaves: no year goes below it.
        {kDouble, "100000", "50000", 5, {"40000.00", "10000.00", "0.00", "0.00", "0.00"}},
        // A few cents over many years: rounding up never writes the book value below the salvage.
        {kLine, "0.02", "0", 4, {"0.01", "0.01", "0.00", "0.00"}},
        {kLine, "10", "10", 3, {"0.00", "0.00", "0.00"}},
        {kDouble, "0", "0", 3, {"0.00", "0.00", "0.00"}},
    };
    for (const auto& c : cases) {
        const auto years = calc::DepreciationSchedule(c.method, Money(c.cost), Money(c.salvage), c.life);
        EXPECT_EQ(Figures(years), c.figures)
            << calc::ScheduleMethodName(c.method) << " " << c.cost << " " << c.salvage << " " << c.life;
    }
}

TEST(DepreciationSchedule, RowsAddUp)
{
    const auto years = calc::DepreciationSchedule(kDouble, Money("100000"), Money("4000"), 5);
    ASSERT_EQ(years.size(), 5u);
    const char* accumulated[] = {"40000.00", "64000.00", "78400.00", "87200.00", "96000.00"};
    const char* book[] = {"60000.00", "36000.00", "21600.00", "12800.00", "4000.00"};
    for (std::size_t i = 0; i < years.size(); ++i) {
        EXPECT_EQ(years[i].year, static_cast<int>(i + 1));
        EXPECT_EQ(iit::FormatMoney(years[i].accumulated), accumulated[i]);
        EXPECT_EQ(iit::FormatMoney(years[i].bookValue), book[i]);
    }
}

// Over a spread of inputs, every method ends at the salvage, never passes it, never takes a
// negative year, and the rows agree with each other; the largest inputs do not overflow.
TEST(DepreciationSchedule, EndsAtTheSalvageExactly)
{
    const Cents costs[] = {0, 1, 2, 99, 12345, 100000, 9999999, 1234567891, iit::kMaxMoney};
    for (const ScheduleMethod method : calc::kScheduleMethods) {
        for (const Cents cost : costs) {
            for (const Cents salvage : {Cents{0}, cost / 25, cost / 2, cost - 1, cost}) {
                if (salvage < 0)
                    continue;
                for (const int life : {1, 2, 3, 7, 12, 99, 100}) {
                    const auto years = calc::DepreciationSchedule(method, cost, salvage, life);
                    ASSERT_EQ(years.size(), static_cast<std::size_t>(life));
                    Cents accumulated = 0;
                    for (const calc::ScheduleYear& y : years) {
                        accumulated += y.depreciation;
                        ASSERT_GE(y.depreciation, 0) << cost << " " << salvage << " " << life;
                        ASSERT_EQ(y.accumulated, accumulated);
                        ASSERT_EQ(y.bookValue, cost - accumulated);
                        ASSERT_GE(y.bookValue, salvage);
                    }
                    ASSERT_EQ(years.back().bookValue, salvage) << cost << " " << salvage << " " << life;
                }
            }
        }
    }
    // Straight line spreads evenly: no year differs from another by more than rounding.
    const auto even = calc::DepreciationSchedule(kLine, iit::kMaxMoney, 0, 97);
    for (const calc::ScheduleYear& y : even)
        EXPECT_LE(std::abs(y.depreciation - even.front().depreciation), 97);
}

TEST(DepreciationSchedule, RefusesWhatIsNoSchedule)
{
    const auto refused = [](Cents cost, Cents salvage, int life) {
        EXPECT_THROW(calc::DepreciationSchedule(kLine, cost, salvage, life), std::invalid_argument)
            << cost << " " << salvage << " " << life;
    };
    refused(100, 0, 0);
    refused(100, 0, -1);
    refused(100, 0, calc::kMaxScheduleLife + 1);
    refused(100, 101, 5);
    refused(100, -1, 5);
    refused(-100, -100, 5);
    refused(iit::kMaxMoney + 1, 0, 5);
    EXPECT_NO_THROW(calc::DepreciationSchedule(kDigits, 100, 100, calc::kMaxScheduleLife));
}

TEST(DepreciationSchedule, TableCells)
{
    const Cents cost = Money("100000"), salvage = Money("4000");
    std::vector<calc::MethodSchedule> schedules;
    for (const ScheduleMethod method : calc::kScheduleMethods)
        schedules.push_back({method, calc::DepreciationSchedule(method, cost, salvage, 5)});

    const auto one = calc::ScheduleTableCells(std::span(schedules).last(1));
    ASSERT_EQ(one.size(), 6u);
    EXPECT_EQ(one[0], (std::vector<std::string>{"年份", "折旧额", "累计折旧", "期末账面价值"}));
    EXPECT_EQ(one[1], (std::vector<std::string>{"1", "40000.00", "40000.00", "60000.00"}));
    EXPECT_EQ(one[5], (std::vector<std::string>{"5", "8800.00", "96000.00", "4000.00"}));

    const auto all = calc::ScheduleTableCells(schedules);
    ASSERT_EQ(all.size(), 6u);
    EXPECT_EQ(all[0],
              (std::vector<std::string>{"年份", "平均年限法 折旧额", "平均年限法 累计折旧",
                                        "平均年限法 期末账面价值", "年数总和法 折旧额", "年数总和法 累计折旧",
                                        "年数总和法 期末账面价值", "双倍余额递减法 折旧额",
                                        "双倍余额递减法 累计折旧", "双倍余额递减法 期末账面价值"}));
    EXPECT_EQ(all[2],
              (std::vector<std::string>{"2", "19200.00", "38400.00", "61600.00", "25600.00", "57600.00",
                                        "42400.00", "24000.00", "64000.00", "36000.00"}));
}

} // namespace
