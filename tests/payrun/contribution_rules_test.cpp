/*
 * Checks contribution sums from a single rounded share up to a whole rules file. RoundedShare and
 * ParseRate come first, then Compute, which picks the period in force, holds the base within its
 * limits and works out both sides, and last Merge and Parse. The compute tests parse the same
 * fixture text and compare money as text, so a cent's difference is readable. The parse tests
 * spoil one thing in otherwise small input and expect the error to name its place.
 */
#include <gtest/gtest.h>

#include "payroll/ContributionRules.h"
#include "rules_fixture.h"

namespace {

using namespace payrun;
using payrun_test::FixtureRulesJson;
using payrun_test::kTestCity;

// These three helpers throw on text that does not parse, so a mistyped literal in a test fails
// there and is not computed with.
Month M(std::string_view text) { return ParseMonth(text).value(); }
Cents C(std::string_view text) { return money::ParseMoney(text).value(); }
Rate R(std::string_view text) { return ParseRate(text).value(); }

ContributionRules Fixture() { return ContributionRules::Parse(FixtureRulesJson(), "fixture.json"); }

// The modes differ in their steps. JiaoUp rounds to the cent first and then raises any cents left
// to the next jiao, while Yuan rounds the exact share once.
TEST(RoundedShare, RoundsEachModeExactlyFromDecimalRates)
{
    struct Case {
        const char* base;
        const char* rate;
        Rounding rounding;
        const char* expected;
    };
    // 49.99 at 1 % is 0.4999, which gives 0 yuan; by way of the cent it would be 0.50 and then 1.
    // The last case multiplies 9999999999999999 cents by 1000000 millionths, about 10^22, which is
    // more than 64 bits hold, so the product needs a wider type or must be split.
    const Case cases[] = {
        {"10000.00", "8", Rounding::Cent, "800.00"},
        {"6821.00", "0.5", Rounding::Cent, "34.11"}, // 34.105: half up
        {"100.50", "1", Rounding::Cent, "1.01"}, // 1.005 is below itself as a double
        {"123.45", "0.2", Rounding::Cent, "0.25"},
        {"3333.33", "0.16", Rounding::Cent, "5.33"},
        {"6821.00", "0.5", Rounding::JiaoUp, "34.20"}, // 34.11, then the cent raises the 角
        {"3410.00", "1", Rounding::JiaoUp, "34.10"}, // no cents: stays
        {"4.00", "1", Rounding::JiaoUp, "0.10"},
        {"1000.04", "1", Rounding::JiaoUp, "10.00"}, // 10.0004 is 10.00 at the cent first
        {"37302.00", "7", Rounding::Yuan, "2611.00"},
        {"2690.00", "7", Rounding::Yuan, "188.00"},
        {"50.00", "1", Rounding::Yuan, "1.00"},
        {"49.99", "1", Rounding::Yuan, "0.00"},
        {"0.00", "12", Rounding::Cent, "0.00"},
        {"99999999999999.99", "100", Rounding::Cent, "99999999999999.99"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(money::FormatMoney(RoundedShare(C(c.base), R(c.rate), c.rounding)), c.expected)
            << c.base << " × " << c.rate << "% mode " << static_cast<int>(c.rounding);
}

TEST(ParseRate, ReadsPercentTextExactlyAndRefusesTheRest)
{
    EXPECT_EQ(R("8").millionths, 80000);
    EXPECT_EQ(R("0.5").millionths, 5000);
    EXPECT_EQ(R("7.25").millionths, 72500);
    // The finest rate there is: one percent is 10000 millionths, so four decimals of a percent
    // reach a single millionth and a fifth could not be kept.
    EXPECT_EQ(R("0.0001").millionths, 1);
    EXPECT_EQ(R("100").millionths, 1000000);
    // Refused for an empty side of the point, a value over 100, an exponent, a sign, a unit, a
    // fifth decimal, or spaces around the number. Nothing is trimmed or cut to fit.
    for (const char* bad : {"", ".5", "5.", "100.01", "1000", "1e2", "-1", "8%", "0.12345", " 8", "8 "})
        EXPECT_FALSE(ParseRate(bad)) << '"' << bad << '"';
    // The text is built from the number, not kept from the input, so the trailing zero is gone.
    EXPECT_EQ(RateText(R("0.50")), "0.5");
    EXPECT_EQ(RateText(R("12")), "12");
}

TEST(RulesCompute, HoldsTheBaseWithinFloorAndCeiling)
{
    const auto rules = Fixture();
    struct Case {
        const char* base;
        const char* held;
        const char* employee;
        const char* employer;
    };
    // The limits in force in 2025-01 are 6821 and 35283. A base of 3000 is raised, so the employee
    // pays 8 % of 6821, 545.68; 80000 is lowered to 35283. The limits themselves are passed
    // through unchanged.
    const Case cases[] = {
        {"3000.00", "6821.00", "545.68", "1091.36"},    {"6821.00", "6821.00", "545.68", "1091.36"},
        {"10000.00", "10000.00", "800.00", "1600.00"},  {"35283.00", "35283.00", "2822.64", "5645.28"},
        {"80000.00", "35283.00", "2822.64", "5645.28"},
    };
    for (const auto& c : cases) {
        // The month lies before the newest period's start, so the warning checked below stays
        // empty.
        const auto result = rules.Compute(kTestCity, Fund::Pension, M("2025-01"), C(c.base));
        EXPECT_EQ(money::FormatMoney(result.base), c.held) << c.base;
        EXPECT_EQ(money::FormatMoney(result.employee), c.employee) << c.base;
        EXPECT_EQ(money::FormatMoney(result.employer), c.employer) << c.base;
        EXPECT_TRUE(result.warning.empty());
    }
}

TEST(RulesCompute, TakesThePeriodInForceAcrossTheJulyChange)
{
    const auto rules = Fixture();
    // A period counts from its first month and lasts until the next one starts, so 2025-06 still
    // has the old floor and 2025-07 the new. The newest has no end of its own.
    const struct {
        const char* month;
        const char* floorBase;
        const char* source;
    } cases[] = {
        {"2024-07", "6821.00", "测试文号〔2024〕1号"},
        {"2025-06", "6821.00", "测试文号〔2024〕1号"},
        {"2025-07", "7162.00", "测试文号〔2025〕1号"},
        {"2026-06", "7162.00", "测试文号〔2025〕1号"},
    };
    for (const auto& c : cases) {
        // A base of 0 is accepted and raised to the floor, so the base that comes back shows which
        // period was used.
        const auto result = rules.Compute(kTestCity, Fund::Pension, M(c.month), 0);
        EXPECT_EQ(money::FormatMoney(result.base), c.floorBase) << c.month;
        EXPECT_EQ(result.period->source, c.source) << c.month;
    }
}

TEST(RulesCompute, AddsTheFixedAmountToTheEmployeeAfterRounding)
{
    // This base leaves a fraction of a cent in the 2 % share, so the result shows the rounding as
    // well as the fixed amount.
    const auto result = Fixture().Compute(kTestCity, Fund::Medical, M("2024-09"), C("10000.55"));
    EXPECT_EQ(money::FormatMoney(result.employee), "203.01"); // 200.011 → 200.01, + 3.00
    EXPECT_EQ(money::FormatMoney(result.employer), "980.05"); // no fixed amount for the employer
}

TEST(RulesCompute, RoundsEachSideOnItsOwn)
{
    // 0.5 % of 6821: 34.105 → 34.11 → 34.20 on each side, not 68.21 split.
    const auto result = Fixture().Compute(kTestCity, Fund::Unemployment, M("2024-07"), C("6821"));
    EXPECT_EQ(money::FormatMoney(result.employee), "34.20");
    EXPECT_EQ(money::FormatMoney(result.employer), "34.20");
}

TEST(RulesCompute, HousingFundUsesTheEmployersRateWithinTheRange)
{
    const auto rules = Fixture();
    // With no rate given, the lowest the period allows applies to both sides, here 5 %.
    const auto byDefault = rules.Compute(kTestCity, Fund::HousingFund, M("2025-07"), C("10000.00"));
    EXPECT_EQ(byDefault.employerRate, R("5"));
    EXPECT_EQ(money::FormatMoney(byDefault.employee), "500.00");
    EXPECT_EQ(money::FormatMoney(byDefault.employer), "500.00");

    const auto chosen = rules.Compute(kTestCity, Fund::HousingFund, M("2025-07"), C("10004.00"), R("12"));
    EXPECT_EQ(money::FormatMoney(chosen.employee), "1200.00"); // 1200.48 to the yuan
    EXPECT_EQ(money::FormatMoney(chosen.employer), "1200.00");

    // Just under the range, just over it, and 0, which is refused like the others and not read as
    // "no rate chosen". A rate outside the range is never moved to the nearest limit.
    for (const char* rate : {"4.99", "12.5", "0"})
        EXPECT_THROW(rules.Compute(kTestCity, Fund::HousingFund, M("2025-07"), C("10000"), R(rate)),
                     ComputeError)
            << rate;
}

TEST(RulesCompute, RefusesWhatTheRulesDoNotCover)
{
    const auto rules = Fixture();
    // Gives back the refusal's text, or "computed" when there was none, so a missing refusal shows
    // up as a readable mismatch. Another type of exception is not caught and fails the test.
    const auto message = [&](std::string_view city, Fund fund, const char* month, Cents base) {
        try {
            rules.Compute(city, fund, M(month), base);
        } catch (const ComputeError& error) {
            return std::string(error.what());
        }
        return std::string("computed");
    };
    EXPECT_EQ(message(kTestCity, Fund::Pension, "2024-06", C("8000")),
              "测试市的养老保险的缴费规则从 2024-07 起，没有 2024-06 的");
    // Each fund has its own start: the pension can be computed for this month, the housing fund a
    // month later.
    EXPECT_EQ(message(kTestCity, Fund::HousingFund, "2025-06", C("8000")),
              "测试市的住房公积金的缴费规则从 2025-07 起，没有 2025-06 的");
    EXPECT_EQ(message("别处", Fund::Pension, "2025-01", C("8000")), "没有别处的缴费规则");
    // The city is known but has no such fund, which reads differently from the unknown city above.
    EXPECT_EQ(message(kTestCity, Fund::Maternity, "2025-01", C("8000")), "没有测试市的生育保险的缴费规则");
    // One cent below zero is refused, not raised to the floor as 0 is.
    EXPECT_NE(message(kTestCity, Fund::Pension, "2025-01", -1).find("不是有效的金额"), std::string::npos);
}

TEST(RulesCompute, WarnsAYearPastTheCitysNewestPeriod)
{
    const auto rules = Fixture();
    // The city's newest period is 2025-07 (pension and housing fund), even for medical.
    EXPECT_TRUE(rules.Compute(kTestCity, Fund::Medical, M("2026-07"), C("9000")).warning.empty());
    const auto late = rules.Compute(kTestCity, Fund::Medical, M("2026-08"), C("9000"));
    EXPECT_EQ(late.warning,
              "测试市的缴费规则最新一段从 2025-07 起，2026-08 已在其后一年以上，数字可能已过时");
    // A warning does not stop the sum: 2 % of 9000 is 180.00, plus the fixed 3.00.
    EXPECT_EQ(money::FormatMoney(late.employee), "183.00"); // still computed with the newest
}

TEST(RulesMerge, ReplacesTheSameStartAndAddsTheRest)
{
    auto rules = Fixture();
    // The merged file carries one start the fixture has, one later start, and a city it lacks, so
    // replacing, adding and creating are each covered.
    rules.Merge(ContributionRules::Parse(R"({"cities": {
      "测试市": {"pension": [
        {"from": "2025-07", "floor": "7000", "ceiling": "36000", "employee": "8", "employer": "15",
         "rounding": "cent", "source": "用户"},
        {"from": "2026-07", "floor": "7500", "ceiling": "37000", "employee": "8", "employer": "16",
         "rounding": "cent", "source": "用户"}]},
      "新市": {"injury": [
        {"from": "2025-01", "floor": "1", "ceiling": "2", "employee": "0", "employer": "0.2",
         "rounding": "cent", "source": "用户"}]}}})",
                                         "user.json"));
    const auto& pension = rules.Periods(kTestCity, Fund::Pension);
    // 2024-07 stays, 2025-07 is replaced and 2026-07 is added, which makes three and not four, in
    // order of their start.
    ASSERT_EQ(pension.size(), 3u);
    EXPECT_EQ(MonthText(pension[0].from), "2024-07");
    // The merged file's 15 shows that the later file wins for an equal start.
    EXPECT_EQ(pension[1].employer, R("15"));
    EXPECT_EQ(MonthText(pension[2].from), "2026-07");
    // A fund the merged file does not mention keeps its periods.
    EXPECT_EQ(rules.Periods(kTestCity, Fund::Medical).size(), 1u);
    EXPECT_EQ(rules.Periods("新市", Fund::Injury).size(), 1u);
}

// Builds the JSON of one valid period for a fund other than the housing fund. The extra text goes
// in as further members at the end, so it can add an unknown item or repeat one that is already
// there.
std::string Period(std::string_view extra, std::string_view from = "2025-07")
{
    // Each raw literal ends at the first parenthesis followed by a quote, so the quote that closes
    // the from value is the first character of the next literal.
    std::string text = R"({"from": ")" + std::string(from) +
        R"(", "floor": "100", "ceiling": "200", "employee": "8", "employer": "16", "rounding": "cent", "source": "文号")";
    // The comma is added just when something follows it, as JSON allows none before the closing
    // brace.
    if (!extra.empty())
        text += ", " + std::string(extra);
    return text + "}";
}

TEST(RulesParse, RefusesABadFileNamingThePlaceAndTheReason)
{
    // One bad file and the place its error must name. An empty city, fund or field means that the
    // error does not reach that deep.
    struct Case {
        std::string json;
        const char* city;
        const char* fund;
        // Counted from 1 within the fund's list; 0 means the error is not about one period.
        int period;
        const char* field;
        const char* reason; // a part of it
    };
    const auto pension = [](std::string periods) {
        return R"({"cities": {"北京": {"pension": [)" + periods + "]}}}";
    };
    // Changes the first match alone, so the callers include the quotes to hit a single value:
    // "200" in quotes is the ceiling. If the text is not found, std::string::replace throws, so a
    // case that no longer fits Period cannot pass by testing an unchanged file.
    const auto replace = [](std::string text, std::string_view from, std::string_view to) {
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    // Bad syntax, repeated names and the number 1e400 concern the text as a whole, so they carry
    // no city even when they stand inside one. The cases with period 2 put a good period first,
    // which shows that the count moves on. A ceiling of 50 is a proper amount, refused because the
    // floor is 100.
    const Case cases[] = {
        {"{\"cities\": ", "", "", 0, "", "不是有效的 JSON"},
        {"[]", "", "", 0, "", "文件应为对象"},
        {"{}", "", "", 0, "cities", "缺少此项"},
        {R"({"cities": {}, "extra": 1})", "", "", 0, "extra", "不认识的项"},
        {R"({"cities": {"北京": {"pension_x": []}}})", "北京", "pension_x", 0, "", "不认识的险种"},
        {R"({"cities": {"北京": {"pension": []}}})", "北京", "pension", 0, "", "至少一段"},
        {pension(Period("") + ", " + replace(Period(""), "\"floor\": \"100\"", "\"floor\": 100")), "北京",
         "pension", 2, "floor", "应为带引号的文本"},
        {pension(replace(Period(""), "\"200\"", "\"2OO\"")), "北京", "pension", 1, "ceiling", "不是金额"},
        {pension(replace(Period(""), "\"200\"", "\"-5\"")), "北京", "pension", 1, "ceiling", "不是金额"},
        {pension(replace(Period(""), "\"200\"", "\"50\"")), "北京", "pension", 1, "ceiling", "上限低于下限"},
        {pension(replace(Period(""), "\"8\"", "\"8%\"")), "北京", "pension", 1, "employee", "不是 0 到 100"},
        {pension(replace(Period(""), "\"16\"", "\"101\"")), "北京", "pension", 1, "employer",
         "不是 0 到 100"},
        {pension(replace(Period(""), "\"cent\"", "\"fen\"")), "北京", "pension", 1, "rounding", "不是 cent"},
        {pension(replace(Period(""), "\"2025-07\"", "\"2025-13\"")), "北京", "pension", 1, "from",
         "不是年月"},
        {pension(replace(Period(""), "\"文号\"", "\" \"")), "北京", "pension", 1, "source", "缺少来源"},
        {pension(replace(Period(""), ", \"source\": \"文号\"", "")), "北京", "pension", 1, "source",
         "缺少此项"},
        {pension(Period("\"note\": \"x\"")), "北京", "pension", 1, "note", "不认识的项"},
        {pension(Period("\"employee_min\": \"5\"")), "北京", "pension", 1, "employee_min", "只有住房公积金"},
        {pension(Period("\"employee_fixed\": \"3.001\"")), "北京", "pension", 1, "employee_fixed",
         "不是金额"},
        {pension(Period("", "2025-07") + ", " + Period("", "2025-07")), "北京", "pension", 2, "from", "重复"},
        {pension(Period("", "2025-07") + ", " + Period("", "2024-07")), "北京", "pension", 2, "from",
         "早于上一段"},
        {R"({"cities": {"上海": {"housing_fund": [)" + Period("") + "]}}}", "上海", "housing_fund", 1,
         "employee", "住房公积金用 employee_min"},
        {R"({"cities": {"上海": {"housing_fund": [{"from": "2025-07", "floor": "1", "ceiling": "2",
           "employee_min": "12", "employee_max": "5", "rounding": "yuan", "source": "文号"}]}}})",
         "上海", "housing_fund", 1, "employee_max", "比例上限低于下限"},
        {R"({"cities": {}, "n": 1e400})", "", "", 0, "", "超出范围的数字"},
        {R"({"cities": {"北京": {}}})", "北京", "", 0, "", "没有任何险种"},
        {pension(Period("\"employee\": \"50\"")), "", "", 0, "", "“employee”出现了两次"},
        {R"({"cities": {"北京": {}, "北京": {}}})", "", "", 0, "", "“北京”出现了两次"},
        {pension(replace(Period("\"employee_fixed\": \"5\""), "\"200\"", "\"99999999999999.99\"")), "北京",
         "pension", 1, "employee_fixed", "超过可计算的范围"},
    };
    for (const auto& c : cases) {
        try {
            ContributionRules::Parse(c.json, "bad.json");
            // Not fatal, so one wrongly accepted file does not hide the cases after it.
            ADD_FAILURE() << "accepted: " << c.json;
        } catch (const RulesError& error) {
            EXPECT_EQ(error.file(), "bad.json");
            EXPECT_EQ(error.city(), c.city) << c.json;
            EXPECT_EQ(error.fund(), c.fund) << c.json;
            EXPECT_EQ(error.period(), c.period) << c.json;
            EXPECT_EQ(error.field(), c.field) << c.json;
            // Looks for a part of the reason, so the rest of the wording may change; the place
            // above must match exactly.
            EXPECT_NE(error.reason().find(c.reason), std::string::npos) << error.what();
            // rfind from position 0 can match at the very start alone, so this checks that the
            // message begins with the file's name.
            EXPECT_EQ(std::string(error.what()).rfind("缴费规则文件 bad.json", 0), 0u) << error.what();
        }
    }
}

TEST(RulesParse, ShowsThePlaceInTheMessage)
{
    try {
        // The period also lacks its floor, rates and source, but the error must be about the
        // month, so from has to be judged before those gaps are reported.
        ContributionRules::Parse(R"({"cities": {"北京": {"pension": [{"from": "2025-7"}]}}})", "r.json");
        FAIL();
    } catch (const RulesError& error) {
        // Compares the whole message, which fixes how the file, the place and the reason are put
        // together; the table above checks them one at a time.
        EXPECT_STREQ(error.what(),
                     "缴费规则文件 r.json（北京 / pension / 第1段 / from）：“2025-7”不是年月（如 2025-07）");
    }
}

} // namespace
