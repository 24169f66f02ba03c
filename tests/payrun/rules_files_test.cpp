#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "formats/RulesFiles.h"
#include "rules_fixture.h"
#include "tests/support/test_env.h"

namespace {

using namespace payrun;
namespace fs = std::filesystem;

Month M(std::string_view text) { return ParseMonth(text).value(); }
Cents C(std::string_view text) { return money::ParseMoney(text).value(); }

void Write(const fs::path& file, const std::string& text)
{
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// A program folder with the fixture as its shipped file, and a config folder of its own.
class RulesFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        root_ = fs::temp_directory_path() /
            ("talvex-rules-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(root_);
        programDir_ = root_ / "bin";
        Write(programDir_ / kRulesFileName, payrun_test::FixtureRulesJson());
        testenv::Set(testenv::kConfigHome, testenv::U8(root_ / "config"));
    }
    void TearDown() override
    {
        testenv::Set(testenv::kConfigHome, std::nullopt);
        fs::remove_all(root_);
    }
    fs::path UserFile() const { return root_ / "config" / "Talvex" / kRulesFileName; }
    RulesOptions Options() const
    {
        RulesOptions options;
        options.programDir = programDir_;
        return options;
    }

    fs::path root_, programDir_;
};

const char* kUserRules = R"({"cities": {"测试市": {"pension": [
  {"from": "2025-07", "floor": "7000", "ceiling": "36000", "employee": "8", "employer": "15",
   "rounding": "cent", "source": "用户的文号"}]}}})";

TEST_F(RulesFiles, TheUsersFileReplacesAndAddsPeriods)
{
    Write(UserFile(), kUserRules);
    const auto rules = LoadRules(Options());
    const auto july = rules.Compute(payrun_test::kTestCity, Fund::Pension, M("2025-07"), C("10000"));
    EXPECT_EQ(july.period->source, "用户的文号");
    EXPECT_EQ(money::FormatMoney(july.employer), "1500.00");
    // The shipped period before it and the other funds stay.
    EXPECT_EQ(rules.Periods(payrun_test::kTestCity, Fund::Pension).size(), 2u);
    EXPECT_EQ(rules.Periods(payrun_test::kTestCity, Fund::Medical).size(), 1u);
}

TEST_F(RulesFiles, TheUsersFileIsUnderHomeWhenXdgIsUnset)
{
    // (On Windows with no APPDATA either.)
    testenv::Set(testenv::kConfigHome, std::nullopt);
    const testenv::Scoped noXdg("XDG_CONFIG_HOME", std::nullopt);
    const testenv::Scoped home("HOME", testenv::U8(root_));
    EXPECT_EQ(UserRulesPath(), root_ / ".config" / "Talvex" / kRulesFileName);
}

TEST_F(RulesFiles, OneFileAloneIgnoresTheShippedAndTheUsersFiles)
{
    Write(UserFile(), R"({"cities": {"x": [}})"); // would be refused if read
    const auto only = root_ / "only.json";
    Write(only, kUserRules);
    auto options = Options();
    options.onlyFile = only;
    const auto rules = LoadRules(options);
    EXPECT_EQ(rules.Periods(payrun_test::kTestCity, Fund::Pension).size(), 1u);
    EXPECT_TRUE(rules.Periods(payrun_test::kTestCity, Fund::Medical).empty());
}

TEST_F(RulesFiles, ABadUsersFileIsRefusedNamingIt)
{
    Write(UserFile(), R"({"cities": {"测试市": {"pension": [{"from": "2025-07"}]}}})");
    try {
        LoadRules(Options());
        FAIL();
    } catch (const RulesError& error) {
        EXPECT_EQ(error.file(), UserFile().string());
        EXPECT_EQ(error.field(), "floor");
    }
}

TEST_F(RulesFiles, AMissingFileIsRefused)
{
    fs::remove(programDir_ / kRulesFileName);
    EXPECT_THROW(LoadRules(Options()), RulesError);
    auto options = Options();
    options.onlyFile = root_ / "none.json";
    try {
        LoadRules(options);
        FAIL();
    } catch (const RulesError& error) {
        EXPECT_EQ(error.reason(), "文件不存在");
    }
}

// The user's file says the employer pays no pension there: the shipped periods go, the rest stay.
TEST_F(RulesFiles, TheUsersFileMarksAFundAsNotApplying)
{
    Write(UserFile(), R"({"cities": {"测试市": {"pension": "not-applicable"}}})");
    const auto rules = LoadRules(Options());
    EXPECT_FALSE(rules.Applies(payrun_test::kTestCity, Fund::Pension));
    EXPECT_TRUE(rules.Periods(payrun_test::kTestCity, Fund::Pension).empty());
    EXPECT_TRUE(rules.Applies(payrun_test::kTestCity, Fund::Medical));
    EXPECT_FALSE(rules.Periods(payrun_test::kTestCity, Fund::Medical).empty());
    EXPECT_THROW(rules.Compute(payrun_test::kTestCity, Fund::Pension, M("2025-07"), C("10000")),
                 ComputeError);
    // The medical fund's warning of stale figures does not stumble on the fund without periods.
    EXPECT_NO_THROW(rules.Compute(payrun_test::kTestCity, Fund::Medical, M("2025-07"), C("10000")));
}

TEST_F(RulesFiles, TheShippedFileIsFoundInstalledUnderShare)
{
    fs::remove(programDir_ / kRulesFileName);
    Write(root_ / "share" / "talvex" / kRulesFileName, payrun_test::FixtureRulesJson());
    EXPECT_EQ(FindShippedRules(programDir_),
              (root_ / "share" / "talvex" / kRulesFileName).lexically_normal());
}

// The file Talvex ships.
ContributionRules Shipped()
{
    RulesOptions options;
    options.shippedFile = TALVEX_SHIPPED_RULES;
    options.userFile = false;
    return LoadRules(options);
}

TEST(ShippedRules, ShanghaiHousingFundFrom2025JulyMatchesItsNotice)
{
    // The notice publishes 5,222 and 376 a month for both sides together at 7 %.
    const auto rules = Shipped();
    const auto ceiling = rules.Compute("上海", Fund::HousingFund, M("2025-07"), C("50000"), ParseRate("7"));
    EXPECT_EQ(money::FormatMoney(ceiling.base), "37302.00");
    EXPECT_EQ(money::FormatMoney(ceiling.employee), "2611.00");
    EXPECT_EQ(money::FormatMoney(ceiling.employer), "2611.00");
    const auto floor = rules.Compute("上海", Fund::HousingFund, M("2025-07"), C("1000"), ParseRate("7"));
    EXPECT_EQ(money::FormatMoney(floor.base), "2690.00");
    EXPECT_EQ(money::FormatMoney(floor.employee), "188.00");
    EXPECT_EQ(money::FormatMoney(floor.employer), "188.00");
}

// A run needs the four funds with an employee's share; these cities ship without some, so their
// runs are refused until the user's file gives them (or marks them not applying).
TEST(ShippedRules, TheCitiesLackingAFundARunNeeds)
{
    const auto rules = Shipped();
    std::vector<std::string> lacking;
    for (const auto& city : rules.Cities())
        for (const Fund fund : {Fund::Pension, Fund::Medical, Fund::Unemployment, Fund::HousingFund})
            if (rules.Periods(city, fund).empty() && rules.Applies(city, fund))
                lacking.push_back(city + " " + std::string(FundKey(fund)));
    EXPECT_EQ(lacking,
              (std::vector<std::string>{"杭州 pension", "杭州 medical", "杭州 unemployment", "深圳 pension",
                                        "深圳 medical"}));
}

TEST(ShippedRules, EveryPeriodCarriesASourceAndStartsFrom2024July)
{
    const auto rules = Shipped();
    int periods = 0;
    for (const auto& city : rules.Cities())
        for (const Fund fund : kFunds)
            for (const auto& period : rules.Periods(city, fund)) {
                ++periods;
                EXPECT_FALSE(period.source.empty()) << city << ' ' << FundKey(fund);
                EXPECT_GE(period.from, M("2024-07")) << city << ' ' << FundKey(fund);
            }
    EXPECT_GT(periods, 0);
}

// A source is a notice's number (〔2024〕) or a page's address, never a bare remark.
TEST(ShippedRules, EverySourceNamesANoticeOrAnAddress)
{
    const auto rules = Shipped();
    for (const auto& city : rules.Cities())
        for (const Fund fund : kFunds)
            for (const auto& period : rules.Periods(city, fund))
                EXPECT_TRUE(period.source.find("https://") != std::string::npos ||
                            period.source.find("http://") != std::string::npos ||
                            period.source.find("〔") != std::string::npos)
                    << city << ' ' << FundKey(fund) << ' ' << MonthText(period.from);
}

// Amounts the notices (or the pages quoting them) publish, or that follow from their floor,
// ceiling and rates: one side, at a base below the floor or above the ceiling.
TEST(ShippedRules, GiveTheSourcedAmountsAtFloorAndCeiling)
{
    enum class Side { Employee, Employer };
    struct Case {
        const char* city;
        Fund fund;
        const char* month;
        const char* base;
        const char* housingRate; // nullptr: the city's minimum
        Side side;
        const char* expected;
    };
    const Case cases[] = {
        // Beijing, published employer caps for July 2024 on: 16 %, 9.8 %, 12 % of 35,283.
        {"北京", Fund::Pension, "2024-07", "90000", nullptr, Side::Employer, "5645.28"},
        {"北京", Fund::Pension, "2025-03", "1000", nullptr, Side::Employee, "545.68"},
        {"北京", Fund::Medical, "2024-07", "90000", nullptr, Side::Employer, "3457.73"},
        {"北京", Fund::Medical, "2024-07", "90000", nullptr, Side::Employee, "708.66"}, // 2 % + 3
        {"北京", Fund::Medical, "2024-12", "1000", nullptr, Side::Employee, "139.42"},
        {"北京", Fund::HousingFund, "2024-07", "90000", "12", Side::Employer, "4234.00"}, // 4233.96
        {"北京", Fund::HousingFund, "2024-07", "1000", nullptr, Side::Employee, "121.00"}, // 5 %
        // Beijing from July 2025; its housing fund's floor rises only in September.
        {"北京", Fund::Pension, "2025-07", "90000", nullptr, Side::Employer, "5729.76"},
        {"北京", Fund::Medical, "2025-07", "1000", nullptr, Side::Employee, "146.24"},
        {"北京", Fund::Unemployment, "2025-07", "90000", nullptr, Side::Employee, "179.06"}, // 179.055
        {"北京", Fund::Unemployment, "2025-06", "90000", nullptr, Side::Employer, "176.42"}, // published
        {"北京", Fund::HousingFund, "2025-07", "90000", "12", Side::Employee, "4297.00"},
        {"北京", Fund::HousingFund, "2025-08", "1000", nullptr, Side::Employee, "121.00"},
        {"北京", Fund::HousingFund, "2025-09", "1000", nullptr, Side::Employee, "127.00"},
        // Shanghai, July 2024 to June 2025: published employer caps on 36,921.
        {"上海", Fund::Pension, "2024-07", "90000", nullptr, Side::Employer, "5907.36"},
        {"上海", Fund::Unemployment, "2025-06", "90000", nullptr, Side::Employer, "184.61"}, // 184.605
        {"上海", Fund::Medical, "2024-07", "1000", nullptr, Side::Employee, "147.68"},
        {"上海", Fund::HousingFund, "2024-07", "90000", "7", Side::Employer, "2584.00"}, // published
        // Shanghai from July 2025.
        {"上海", Fund::Pension, "2025-07", "1000", nullptr, Side::Employee, "596.80"},
        {"上海", Fund::Pension, "2025-07", "90000", nullptr, Side::Employer, "5968.32"},
        {"上海", Fund::Medical, "2025-07", "90000", nullptr, Side::Employer, "3357.18"},
        {"上海", Fund::Unemployment, "2025-07", "90000", nullptr, Side::Employee, "186.51"},
        {"上海", Fund::HousingFund, "2025-07", "1000", nullptr, Side::Employee, "135.00"}, // 5 %: 134.50
        // Shenzhen's unemployment insurance, whose floor follows the minimum wage from March 2025.
        {"深圳", Fund::Unemployment, "2025-02", "1000", nullptr, Side::Employee, "4.72"},
        {"深圳", Fund::Unemployment, "2025-03", "1000", nullptr, Side::Employee, "5.04"},
        {"深圳", Fund::Unemployment, "2024-07", "90000", nullptr, Side::Employer, "349.27"}, // 349.272
        // Guangzhou's social insurance from July 2024: each fund its own floor and ceiling.
        {"广州", Fund::Pension, "2024-07", "90000", nullptr, Side::Employer, "3963.15"},
        {"广州", Fund::Medical, "2024-07", "1000", nullptr, Side::Employee, "119.92"},
        {"广州", Fund::Unemployment, "2024-07", "90000", nullptr, Side::Employer, "304.66"}, // 304.656
        // Shenzhen's and Hangzhou's housing funds.
        {"深圳", Fund::HousingFund, "2025-07", "90000", "12", Side::Employer, "5311.80"},
        {"深圳", Fund::HousingFund, "2025-07", "1000", nullptr, Side::Employee, "118.00"},
        {"杭州", Fund::HousingFund, "2024-07", "90000", "12", Side::Employee, "4743.60"},
        {"杭州", Fund::HousingFund, "2025-06", "1000", nullptr, Side::Employer, "124.50"},
        // Guangzhou's housing fund: July 2024 to June 2025, then from July 2025.
        {"广州", Fund::HousingFund, "2025-06", "90000", "12", Side::Employer, "4749.48"},
        {"广州", Fund::HousingFund, "2024-07", "1000", nullptr, Side::Employee, "115.00"},
        {"广州", Fund::HousingFund, "2025-07", "90000", "12", Side::Employee, "4779.36"},
        {"广州", Fund::HousingFund, "2025-07", "1000", nullptr, Side::Employer, "125.00"},
    };
    const auto rules = Shipped();
    for (const auto& c : cases) {
        const auto rate = c.housingRate ? ParseRate(c.housingRate) : std::nullopt;
        const auto result = rules.Compute(c.city, c.fund, M(c.month), C(c.base), rate);
        EXPECT_EQ(money::FormatMoney(c.side == Side::Employee ? result.employee : result.employer),
                  c.expected)
            << c.city << ' ' << FundKey(c.fund) << ' ' << c.month << " base " << c.base;
        EXPECT_TRUE(result.warning.empty()) << c.city << ' ' << c.month;
    }
}

TEST(ShippedRules, RefuseRatesOutsideTheRangeAndMonthsOrFundsNoNoticeCovers)
{
    const auto rules = Shipped();
    // Shanghai's basic housing fund is 5 % to 7 %; more belongs to the supplementary fund, not held here.
    EXPECT_THROW(rules.Compute("上海", Fund::HousingFund, M("2025-07"), C("10000"), ParseRate("8")),
                 ComputeError);
    EXPECT_THROW(rules.Compute("北京", Fund::HousingFund, M("2024-07"), C("10000"), ParseRate("4")),
                 ComputeError);
    // Before a city's first sourced period, or for a fund no notice was found for, there is
    // nothing to compute with: never a guess.
    EXPECT_THROW(rules.Compute("上海", Fund::HousingFund, M("2024-06"), C("10000")), ComputeError);
    EXPECT_THROW(rules.Compute("深圳", Fund::Pension, M("2025-07"), C("10000")), ComputeError);
}

} // namespace
