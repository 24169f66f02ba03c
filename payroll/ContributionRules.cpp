/*
 * Reads cities' contribution rules from JSON, merges rule sets, and computes one person's monthly
 * amounts from them. Reader checks the text strictly and keeps its current city, fund, period and
 * field, so that a refusal becomes a RulesError naming the place. The result is a map from city to
 * fund to periods in strictly rising order of start, an order that Merge preserves and Compute's
 * binary search relies on. A fund missing from the map has no known rules, while one present with
 * an empty list is marked as not paid; Applies tells the two apart, and Compute refuses both.
 */
#include "payroll/ContributionRules.h"

#include <algorithm>
#include <array>
#include <set>

#include <nlohmann/json.hpp>

namespace payrun {

namespace {

// Ties a fund to its key in the rules file and to the name shown in messages.
struct FundInfo {
    Fund fund;
    std::string_view key;
    std::string_view name;
};
// Must stay in the order of the Fund enumerators, because Info uses the enumerator's value as the
// index.
constexpr std::array<FundInfo, 6> kFundInfo{{
    {Fund::Pension, "pension", "养老保险"},
    {Fund::Medical, "medical", "医疗保险"},
    {Fund::Unemployment, "unemployment", "失业保险"},
    {Fund::Injury, "injury", "工伤保险"},
    {Fund::Maternity, "maternity", "生育保险"},
    {Fund::HousingFund, "housing_fund", "住房公积金"},
}};

const FundInfo& Info(Fund fund) { return kFundInfo[static_cast<std::size_t>(fund)]; }

// Joins the known parts of the place with slashes and leaves out the empty ones, and a period of
// 0. City 上海, fund pension, period 2 and field floor give （上海 / pension / 第2段 / floor）; with no
// part known, the brackets go too.
std::string Message(std::string_view file, std::string_view city, std::string_view fund, int period,
                    std::string_view field, std::string_view reason)
{
    std::string text = "缴费规则文件 ";
    text += file;
    std::string place;
    const auto add = [&](std::string_view part) {
        if (part.empty())
            return;
        if (!place.empty())
            place += " / ";
        place += part;
    };
    add(city);
    add(fund);
    if (period > 0)
        add("第" + std::to_string(period) + "段");
    add(field);
    if (!place.empty())
        text += "（" + place + "）";
    text += "：";
    text += reason;
    return text;
}

// Reads one file, remembering where it is, so every refusal names its place.
class Reader {
public:
    explicit Reader(std::string_view file) : file_(file) {}

    // Reports whatever place the members hold at that moment, so the reading methods set them
    // before a check and clear them when they leave a level. As it does not return, callers may
    // use a checked value straight after it.
    [[noreturn]] void Fail(std::string_view reason) const
    {
        throw RulesError(file_, city_, fund_, period_, field_, std::string(reason));
    }

    // Hands back the value it was given, so a check can be wrapped around an expression.
    const nlohmann::json& Object(const nlohmann::json& value, std::string_view what) const
    {
        if (!value.is_object())
            Fail(std::string(what) + "应为对象（{…}）");
        return value;
    }

    // Sets field_ before looking, so even a missing item is named. The field stays set after the
    // return, and the later checks in Amount, Percent and ReadPeriod count on that to name the
    // item they refuse.
    std::string Text(const nlohmann::json& period, std::string_view field)
    {
        field_ = field;
        const auto found = period.find(field);
        if (found == period.end())
            Fail("缺少此项");
        if (!found->is_string())
            Fail("应为带引号的文本");
        return found->get<std::string>();
    }

    // The amount has to be quoted text: a bare JSON number is refused by Text before it could pass
    // through a double.
    Cents Amount(const nlohmann::json& period, std::string_view field)
    {
        const auto text = Text(period, field);
        const auto amount = money::ParseMoney(text);
        if (!amount || *amount < 0)
            Fail("“" + text + "”不是金额（如 2690 或 2690.00）");
        return *amount;
    }

    Rate Percent(const nlohmann::json& period, std::string_view field)
    {
        const auto text = Text(period, field);
        const auto rate = ParseRate(text);
        if (!rate)
            Fail("“" + text + "”不是 0 到 100 之间的百分比（如 8 或 0.5，至多四位小数）");
        return *rate;
    }

    // Refuses unknown items first, then reads the known ones in an order that lets a later item be
    // checked against an earlier one. The housing fund takes a range of rates and the other funds
    // a rate for either side; the pair that does not belong to the fund keeps its zeros.
    Period ReadPeriod(const nlohmann::json& value, Fund fund)
    {
        field_.clear();
        Object(value, "缴费时段");
        const bool housing = fund == Fund::HousingFund;
        static constexpr std::string_view kCommon[] = {"from",     "floor",          "ceiling",
                                                       "rounding", "employee_fixed", "source"};
        static constexpr std::string_view kRates[] = {"employee", "employer"};
        static constexpr std::string_view kRange[] = {"employee_min", "employee_max"};
        // A misspelt optional item such as employee_fixed would otherwise be passed over silently
        // and leave its amount at zero.
        for (const auto& [key, unused] : value.items()) {
            const auto known = [&](const auto& keys) {
                return std::find(std::begin(keys), std::end(keys), key) != std::end(keys);
            };
            field_ = key;
            if (known(kCommon) || (housing ? known(kRange) : known(kRates)))
                continue;
            // The other kind of fund's rate items get a message of their own, since they are known
            // names in the wrong place.
            if (housing && known(kRates))
                Fail("住房公积金用 employee_min 和 employee_max，单位与个人比例相同");
            if (!housing && known(kRange))
                Fail("只有住房公积金有 employee_min 和 employee_max");
            Fail("不认识的项");
        }

        Period period;
        const auto from = Text(value, "from");
        const auto month = ParseMonth(from);
        if (!month)
            Fail("“" + from + "”不是年月（如 2025-07）");
        period.from = *month;
        period.floor = Amount(value, "floor");
        period.ceiling = Amount(value, "ceiling");
        // field_ is still "ceiling" here, so the message points at that item. Equal limits are
        // allowed and fix the base to one amount; a ceiling below the floor would break the
        // precondition of std::clamp in Compute.
        if (period.ceiling < period.floor)
            Fail("上限低于下限 " + money::FormatMoney(period.floor));
        if (housing) {
            period.employeeMin = Percent(value, "employee_min");
            period.employeeMax = Percent(value, "employee_max");
            if (period.employeeMax < period.employeeMin)
                Fail("比例上限低于下限 " + RateText(period.employeeMin) + "%");
        } else {
            period.employee = Percent(value, "employee");
            period.employer = Percent(value, "employer");
        }
        // The one optional item: without it the fixed amount stays 0.
        if (value.contains("employee_fixed")) {
            period.employeeFixed = Amount(value, "employee_fixed");
            // Added to a share of at most the ceiling: the sum must stay an amount.
            if (period.employeeFixed > money::kMaxMoney - period.ceiling)
                Fail("与上限之和超过可计算的范围");
        }
        const auto rounding = Text(value, "rounding");
        const auto mode = ParseRounding(rounding);
        if (!mode)
            Fail("“" + rounding + "”不是 cent、jiao-up 或 yuan");
        period.rounding = *mode;
        period.source = Text(value, "source");
        if (period.source.find_first_not_of(" \t\r\n") == std::string::npos)
            Fail("缺少来源（通知的文号或官方网址）");
        // Keeps a later refusal, such as one for an unknown fund, from naming this period's last
        // field.
        field_.clear();
        return period;
    }

    // Parses the whole text, then walks cities, funds and periods, setting the place members on
    // the way down and resetting them on the way up. The first fault found ends the reading by an
    // exception, so a partly read map does not get out.
    std::map<std::string, std::map<Fund, std::vector<Period>>, std::less<>> Read(std::string_view json)
    {
        nlohmann::json root;
        // JSON leaves a key given twice to the reader, and nlohmann keeps the last: a figure
        // given twice is a mistake in the file, never a choice, so it is refused.
        std::vector<std::set<std::string>> keys;
        std::string repeated;
        // The stack holds a set of keys for each object still open, so the same key in two
        // different objects is no repeat. The first repeat is remembered and refused after
        // parsing, which means a syntax error is reported ahead of it. Returning true keeps the
        // parsed value.
        const auto noRepeats = [&](int, nlohmann::json::parse_event_t event, nlohmann::json& parsed) {
            using Event = nlohmann::json::parse_event_t;
            if (event == Event::object_start)
                keys.emplace_back();
            else if (event == Event::object_end && !keys.empty())
                keys.pop_back();
            else if (event == Event::key && repeated.empty() && !keys.empty() &&
                     !keys.back().insert(parsed.get<std::string>()).second)
                repeated = parsed.get<std::string>();
            return true;
        };
        // parse_error derives from exception, so it has to be caught first for the byte position
        // to be reported.
        try {
            root = nlohmann::json::parse(json, noRepeats);
        } catch (const nlohmann::json::parse_error& error) {
            Fail("不是有效的 JSON（第 " + std::to_string(error.byte) + " 个字节附近）");
        } catch (const nlohmann::json::exception&) { // a number past a double's range, and the like
            Fail("不是可读的 JSON（有超出范围的数字）");
        }
        if (!repeated.empty())
            Fail("“" + repeated + "”出现了两次");
        Object(root, "文件");
        for (const auto& [key, unused] : root.items())
            if (key != "cities") {
                field_ = key;
                Fail("不认识的项（只应有 cities）");
            }
        field_ = "cities";
        // Must come before root["cities"], which on a non-const object would insert a null for a
        // missing key and lead to a misleading message.
        if (!root.contains("cities"))
            Fail("缺少此项");
        const auto& cities = Object(root["cities"], "cities ");
        field_.clear();

        std::map<std::string, std::map<Fund, std::vector<Period>>, std::less<>> result;
        for (const auto& [city, funds] : cities.items()) {
            city_ = city;
            if (city.empty())
                Fail("城市名为空");
            Object(funds, "城市的各项");
            if (funds.empty())
                Fail("没有任何险种");
            auto& cityFunds = result[city];
            for (const auto& [key, periods] : funds.items()) {
                fund_ = key;
                const auto fund = FundFromKey(key);
                if (!fund)
                    Fail("不认识的险种（应为 pension、medical、unemployment、injury、maternity 或 "
                         "housing_fund）");
                // Creates the fund's entry before its value is examined, so a fund marked as not
                // applicable is left in the map with an empty list rather than missing from it.
                auto& list = cityFunds[*fund];
                // The employer pays no such fund (the list stays empty: Applies).
                if (periods.is_string() && periods.get<std::string>() == kNotApplicable)
                    continue;
                if (!periods.is_array() || periods.empty())
                    Fail(std::string("应为至少一段的列表（[…]），或 \"") + kNotApplicable +
                         "\"（本单位不缴纳此险种）");
                for (std::size_t i = 0; i < periods.size(); ++i) {
                    period_ = static_cast<int>(i) + 1;
                    auto period = ReadPeriod(periods[i], *fund);
                    // Starts must rise strictly: 2024-07 followed by 2025-07 is accepted, a second
                    // 2024-07 or an earlier month is not. ReadPeriod has cleared field_, so it is
                    // set again for the message.
                    if (!list.empty() && period.from <= list.back().from) {
                        field_ = "from";
                        Fail(period.from == list.back().from ? "与上一段的起始年月重复"
                                                             : "早于上一段的起始年月 " +
                                     MonthText(list.back().from) + "，各段应按时间先后排列");
                    }
                    list.push_back(std::move(period));
                }
                // Without this reset, a refusal of the next fund's value would name this fund's
                // last period.
                period_ = 0;
            }
            fund_.clear();
        }
        return result;
    }

private:
    std::string file_, city_, fund_;
    int period_ = 0;
    std::string field_;
};

} // namespace

std::string_view FundKey(Fund fund) { return Info(fund).key; }
std::string_view FundName(Fund fund) { return Info(fund).name; }

// The match is exact, so a key in another case or with spaces around it is unknown.
std::optional<Fund> FundFromKey(std::string_view key)
{
    for (const auto& info : kFundInfo)
        if (info.key == key)
            return info.fund;
    return std::nullopt;
}

// The base class is initialised first, so Message reads the strings before the members move them
// away.
RulesError::RulesError(std::string file, std::string city, std::string fund, int period, std::string field,
                       std::string reason)
    : std::runtime_error(Message(file, city, fund, period, field, reason)), file_(std::move(file)),
      city_(std::move(city)), fund_(std::move(fund)), period_(period), field_(std::move(field)),
      reason_(std::move(reason))
{}

ContributionRules ContributionRules::Parse(std::string_view json, std::string_view file)
{
    ContributionRules rules;
    rules.cities_ = Reader(file).Read(json);
    return rules;
}

// Adds the other set's periods into this one, keeping the order by start. Inserting, overwriting
// or clearing periods can leave the period pointer of an earlier Contribution dangling or showing
// other figures, so merge before computing.
void ContributionRules::Merge(const ContributionRules& other)
{
    for (const auto& [city, funds] : other.cities_)
        for (const auto& [fund, periods] : funds) {
            // Creates the entry even when the other list is empty, which carries a not-applicable
            // mark over to a city or fund this set did not have. In the other direction, periods
            // added to an empty list make the fund apply again.
            auto& mine = cities_[city][fund];
            if (periods.empty()) // marked as not applying: the other file's word is the last
                mine.clear();
            for (const auto& period : periods) {
                // Finds the first held period that does not start before the new one. With 2024-07
                // and 2025-07 held, a new 2025-07 overwrites the second, and a new 2025-01 goes in
                // between them.
                const auto at =
                    std::lower_bound(mine.begin(), mine.end(), period.from,
                                     [](const Period& held, Month from) { return held.from < from; });
                if (at != mine.end() && at->from == period.from)
                    *at = period;
                else
                    mine.insert(at, period);
            }
        }
}

std::vector<std::string> ContributionRules::Cities() const
{
    std::vector<std::string> names;
    for (const auto& [city, unused] : cities_)
        names.push_back(city);
    return names;
}

// An unknown city or fund answers true: it is a gap in the rules, which Compute then refuses, and
// not a statement that nothing is due.
bool ContributionRules::Applies(std::string_view city, Fund fund) const
{
    const auto found = cities_.find(city);
    if (found == cities_.end())
        return true;
    const auto periods = found->second.find(fund);
    return periods == found->second.end() || !periods->second.empty();
}

// The shared empty list lets a reference be returned for an unknown city or fund too. A fund
// marked as not applicable looks the same here; Applies tells the difference.
const std::vector<Period>& ContributionRules::Periods(std::string_view city, Fund fund) const
{
    static const std::vector<Period> kNone;
    const auto found = cities_.find(city);
    if (found == cities_.end())
        return kNone;
    const auto periods = found->second.find(fund);
    return periods == found->second.end() ? kNone : periods->second;
}

// Finds the period in force, holds the base within its limits, picks the rates, rounds both shares
// and notes whether the rules look old. The returned period pointer refers into this object, so it
// must not outlive it.
Contribution ContributionRules::Compute(std::string_view city, Fund fund, Month month, Cents base,
                                        std::optional<Rate> housingFundRate) const
{
    const auto found = cities_.find(city);
    if (found == cities_.end())
        throw ComputeError("没有" + std::string(city) + "的缴费规则");
    const auto& periods = Periods(city, fund);
    // Only a refusal needs it; a run asks for a hundred thousand amounts.
    const auto what = [&] { return std::string(city) + "的" + std::string(FundName(fund)); };
    // Also reached for a fund marked as not applicable, so callers ask Applies first.
    if (periods.empty())
        throw ComputeError("没有" + what() + "的缴费规则");
    // Guarantees that the search below does not return the first period, of which std::prev would
    // have no predecessor.
    if (month < periods.front().from)
        throw ComputeError(what() + "的缴费规则从 " + MonthText(periods.front().from) + " 起，没有 " +
                           MonthText(month) + " 的");
    if (base < 0 || base > money::kMaxMoney)
        throw ComputeError("缴费基数 " + money::FormatMoney(base) + " 不是有效的金额");

    // Finds the first period starting after the month; the one before it is in force. With starts
    // 2024-07 and 2025-07, month 2025-06 gives the first period and 2025-07 already the second.
    const auto at = std::upper_bound(periods.begin(), periods.end(), month,
                                     [](Month wanted, const Period& held) { return wanted < held.from; });
    const Period& period = *std::prev(at);

    Contribution result;
    result.period = &period;
    // A base of 0 is lifted to the floor like any other low base, so it does not mean that nothing
    // is due.
    result.base = std::clamp(base, period.floor, period.ceiling);
    if (fund == Fund::HousingFund) {
        const Rate rate = housingFundRate.value_or(period.employeeMin);
        // An employer's chosen rate outside the city's range is refused rather than moved to the
        // nearest limit.
        if (rate < period.employeeMin || rate > period.employeeMax)
            throw ComputeError("住房公积金缴存比例 " + RateText(rate) + "% 不在" + std::string(city) +
                               "的范围 " + RateText(period.employeeMin) + "%～" +
                               RateText(period.employeeMax) + "% 内");
        result.employeeRate = result.employerRate = rate;
    } else {
        result.employeeRate = period.employee;
        result.employerRate = period.employer;
    }
    // The fixed amount is added after rounding, and to the employee's side alone: 2% of 10000.00
    // is 200.00, and a fixed 3.00 makes it 203.00.
    result.employee = RoundedShare(result.base, result.employeeRate, period.rounding) + period.employeeFixed;
    result.employer = RoundedShare(result.base, result.employerRate, period.rounding);

    // A year past the newest notice of any of the city's funds, the next one has likely come out.
    Month newest = periods.back().from;
    // Looks across the city's funds, so a fund whose rules seldom change gives no warning while
    // another fund has a recent period. Empty lists are skipped because they have no last element.
    for (const auto& [unused, list] : found->second)
        if (!list.empty())
            newest = std::max(newest, list.back().from);
    // Exactly twelve months is still accepted: with the newest start at 2024-07, month 2025-07
    // gives no warning and 2025-08 does. The amounts are returned either way.
    if (MonthsBetween(newest, month) > 12)
        result.warning = std::string(city) + "的缴费规则最新一段从 " + MonthText(newest) + " 起，" +
            MonthText(month) + " 已在其后一年以上，数字可能已过时";
    return result;
}

} // namespace payrun
