#pragma once
// Each city's social-insurance and housing-fund rules by date, as a JSON file holds them: per city,
// per fund, periods that each last until the next one's start. A period's floor and ceiling hold a
// person's base; each side's amount is base × rate rounded as the period says, plus a fixed amount.
// Rates are read as exact decimals, so no binary fraction ever enters an amount.
#include <compare>
#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/Money.h"
#include "core/YearMonth.h"

namespace payrun {

using money::Cents;

enum class Fund { Pension, Medical, Unemployment, Injury, Maternity, HousingFund };
inline constexpr Fund kFunds[] = {Fund::Pension, Fund::Medical,   Fund::Unemployment,
                                  Fund::Injury,  Fund::Maternity, Fund::HousingFund};

// The key in the rules file ("pension", "housing_fund") and the name a clerk reads (养老保险).
std::string_view FundKey(Fund fund);
std::string_view FundName(Fund fund);
std::optional<Fund> FundFromKey(std::string_view key);

// The ledger's month; the rules read and write it as the ledger does.
using Month = ledger::YearMonth;
// "YYYY-MM", year 1000..9999, month 01..12.
inline std::optional<Month> ParseMonth(std::string_view text) { return ledger::ParseYearMonth(text); }
inline std::string MonthText(Month month) { return ledger::YearMonthText(month); }
// Months from the first to the second; negative when the second comes first.
int MonthsBetween(Month first, Month second);

// A percentage held exactly: millionths of the whole, so "8" is 80000 and "0.16" is 1600.
struct Rate {
    std::int64_t millionths = 0;
    auto operator<=>(const Rate&) const = default;
};
// "8", "0.5", "7.25": digits with at most four decimals, 0 to 100. Nothing for anything else.
std::optional<Rate> ParseRate(std::string_view text);
std::string RateText(Rate rate); // "8", "0.5"

enum class Rounding {
    Cent, // half up to the cent
    JiaoUp, // 见分进角: half up to the cent, then any cents raise it to the next 角
    Yuan, // half up to the whole yuan
};
std::optional<Rounding> ParseRounding(std::string_view text);
// base × rate, rounded; base must not be negative.
Cents RoundedShare(Cents base, Rate rate, Rounding rounding);

struct Period {
    Month from;
    Cents floor = 0;
    Cents ceiling = 0;
    // The two sides' rates; for the housing fund both are chosen by the employer within
    // employeeMin..employeeMax, and these two stay zero.
    Rate employee;
    Rate employer;
    Rate employeeMin;
    Rate employeeMax;
    Cents employeeFixed = 0;
    Rounding rounding = Rounding::Cent;
    std::string source;
};

// Where a rules file is wrong and why: city, fund, period (1-based, 0 for none), field.
class RulesError : public std::runtime_error {
public:
    RulesError(std::string file, std::string city, std::string fund, int period, std::string field,
               std::string reason);
    const std::string& file() const { return file_; }
    const std::string& city() const { return city_; }
    const std::string& fund() const { return fund_; }
    int period() const { return period_; }
    const std::string& field() const { return field_; }
    const std::string& reason() const { return reason_; }

private:
    std::string file_, city_, fund_;
    int period_;
    std::string field_, reason_;
};

// A month the rules cannot compute: no such city or fund, a month before its first period, a
// housing-fund rate outside the city's range, a negative base.
class ComputeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Contribution {
    const Period* period = nullptr;
    Cents base = 0; // the person's base held within floor and ceiling
    Rate employeeRate;
    Rate employerRate;
    Cents employee = 0;
    Cents employer = 0;
    std::string warning; // the city's figures may be out of date; empty when they are not
};

// A city's fund given as this text in place of its periods: the employer pays no such fund there
// (a run then goes without it rather than being refused for want of its rules).
inline constexpr const char* kNotApplicable = "not-applicable";

class ContributionRules {
public:
    // Throws RulesError; `file` names the file in its messages.
    static ContributionRules Parse(std::string_view json, std::string_view file);

    // The other file's periods replace this one's with the same city, fund and start, and the
    // rest are added; a fund the other marks kNotApplicable loses this one's periods.
    void Merge(const ContributionRules& other);

    std::vector<std::string> Cities() const;
    // A fund's periods in order of their start; empty when the city has none.
    const std::vector<Period>& Periods(std::string_view city, Fund fund) const;
    // False when a file marks the city's fund kNotApplicable (and no later file gives it periods).
    bool Applies(std::string_view city, Fund fund) const;

    // The month's amounts for one person's base. housingFundRate: the employer's chosen rate,
    // the period's minimum when absent; ignored for the other funds.
    Contribution Compute(std::string_view city, Fund fund, Month month, Cents base,
                         std::optional<Rate> housingFundRate = std::nullopt) const;

private:
    // A fund marked kNotApplicable has an empty list.
    std::map<std::string, std::map<Fund, std::vector<Period>>, std::less<>> cities_;
};

} // namespace payrun
