// The payroll run against a real ledger: a month worked by hand, the next month's tax following
// it, the report's shapes, refused lists leaving the ledger as it was, and the pay items file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "payrun/PayrollRun.h"
#include "payrun/RunReport.h"
#include "tests/ledger/ledger_fixtures.h"

namespace {

using namespace ledger;
using ledger_test::PersonId;
using ledger_test::ScratchDir;
using ledger_test::WriteFile;

const std::string kTaxId = "91350100M000100Y43";

// Invented figures, shaped as the cities' are: 上海's housing-fund ceiling and floor (rounded to
// the yuan), a jiao-up fund, and a fixed 3.00 on the employee's medical share as 北京 has it.
payrun::ContributionRules Rules()
{
    return payrun::ContributionRules::Parse(R"({"cities": {"上海": {
  "pension": [{"from": "2025-01", "floor": "7460", "ceiling": "37302", "employee": "8", "employer": "16",
               "rounding": "cent", "source": "t"}],
  "medical": [{"from": "2025-01", "floor": "7460", "ceiling": "37302", "employee": "2", "employer": "10",
               "employee_fixed": "3.00", "rounding": "cent", "source": "t"}],
  "unemployment": [{"from": "2025-01", "floor": "7460", "ceiling": "37302", "employee": "0.5",
                    "employer": "0.5", "rounding": "jiao-up", "source": "t"}],
  "injury": [{"from": "2025-01", "floor": "7460", "ceiling": "37302", "employee": "0", "employer": "0.16",
              "rounding": "cent", "source": "t"}],
  "housing_fund": [{"from": "2025-01", "floor": "2690", "ceiling": "37302", "employee_min": "5",
                    "employee_max": "7", "rounding": "yuan", "source": "t"}]
}}})",
                                            "rules.json");
}

const std::string kListHeader =
    "工号,姓名,证件类型,证件号码,基本工资,午餐补助,考勤扣款,工会费,缴费基数,公积金基数\n";

// 张三 above the ceiling with his bases left to the gross; 李四 below every floor.
std::string HandWorkedList()
{
    return kListHeader + "1,张三,居民身份证," + PersonId(1) + ",40000,300,200,50,,\n" + "2,李四,居民身份证," +
        PersonId(2) + ",5000,,,,5000,2000\n";
}

class PayrollRun : public testing::Test {
protected:
    PayrollRun() : book_(Ledger::Open(dir_ / "ledger.sqlite"))
    {
        book_.AddCompany({kTaxId, "测试公司", "上海"});
        book_.UseCompany(kTaxId);
        book_.SetPayItems({{"基本工资", PayItemKind::kEarning},
                           {"午餐补助", PayItemKind::kTaxFree},
                           {"考勤扣款", PayItemKind::kDeduction},
                           {"工会费", PayItemKind::kAfterTax}});
        book_.SetHousingFundRate("7");
    }
    ImportResult Run(YearMonth month, const std::string& csv, bool replace = false)
    {
        const auto path = dir_ / ("list-" + YearMonthText(month) + ".csv");
        WriteFile(path, csv);
        ImportOptions how;
        how.replace = replace;
        return payrun::RunPayroll(book_, month, Rules(), path, how);
    }
    ScratchDir dir_;
    Ledger book_;
};

TEST_F(PayrollRun, AMonthWorkedByHandComesBackAsTheReportsJson)
{
    ASSERT_EQ(Run({2025, 1}, HandWorkedList()).status, ImportStatus::kImported);
    // 张三: gross 40000 + 300 − 200 = 40100.00; base held at 37302. Pension 8 % 2984.16 / 16 %
    // 5968.32; medical 2 % 746.04 + 3.00 / 10 % 3730.20; unemployment 186.51 jiao-up to 186.60;
    // injury 59.6832 to 59.68; housing fund 7 % 2611.14 to the yuan, 2611.00 a side. 专项扣除
    // 6530.80; taxable 40100 − 300 − 5000 − 6530.80 = 28269.20 at 3 % = 848.08; net 40100 −
    // 6530.80 − 848.08 − 50 = 32671.12; cost 40100 + 12555.80. 李四 at the floors: 7460 × 8 % =
    // 596.80, housing fund 2690 × 7 % = 188.30 to 188.00, no tax.
    EXPECT_EQ(
        payrun::RunReportJson(payrun::ReadRun(book_, {2025, 1})),
        "{\"month\": \"2025-01\", \"company\": \"91350100M000100Y43\", \"people\": [{\"id_number\": \"" +
            PersonId(1) +
            "\", \"name\": \"张三\", \"items\": {\"基本工资\": \"40000.00\", \"午餐补助\": \"300.00\", "
            "\"考勤扣款\": \"200.00\", \"工会费\": \"50.00\"}, \"gross\": \"40100.00\", "
            "\"contribution_base\": "
            "\"40100.00\", \"housing_fund_base\": \"40100.00\", \"employee\": {\"pension\": \"2984.16\", "
            "\"medical\": \"749.04\", \"unemployment\": \"186.60\", \"injury\": \"0.00\", \"housing_fund\": "
            "\"2611.00\"}, \"employer\": {\"pension\": \"5968.32\", \"medical\": \"3730.20\", "
            "\"unemployment\": \"186.60\", \"injury\": \"59.68\", \"housing_fund\": \"2611.00\"}, "
            "\"special_deduction\": \"6530.80\", \"tax\": \"848.08\", \"after_tax_deductions\": \"50.00\", "
            "\"net\": \"32671.12\", \"employer_cost\": \"52655.80\"}, {\"id_number\": \"" +
            PersonId(2) +
            "\", \"name\": \"李四\", \"items\": {\"基本工资\": \"5000.00\", \"午餐补助\": \"0.00\", "
            "\"考勤扣款\": \"0.00\", \"工会费\": \"0.00\"}, \"gross\": \"5000.00\", \"contribution_base\": "
            "\"5000.00\", \"housing_fund_base\": \"2000.00\", \"employee\": {\"pension\": \"596.80\", "
            "\"medical\": \"152.20\", \"unemployment\": \"37.30\", \"injury\": \"0.00\", \"housing_fund\": "
            "\"188.00\"}, \"employer\": {\"pension\": \"1193.60\", \"medical\": \"746.00\", "
            "\"unemployment\": \"37.30\", \"injury\": \"11.94\", \"housing_fund\": \"188.00\"}, "
            "\"special_deduction\": \"974.30\", \"tax\": \"0.00\", \"after_tax_deductions\": \"0.00\", "
            "\"net\": \"4025.70\", \"employer_cost\": \"7176.84\"}], \"totals\": {\"items\": {\"基本工资\": "
            "\"45000.00\", \"午餐补助\": \"300.00\", \"考勤扣款\": \"200.00\", \"工会费\": \"50.00\"}, "
            "\"gross\": \"45100.00\", \"contribution_base\": \"45100.00\", \"housing_fund_base\": "
            "\"42100.00\", \"employee\": {\"pension\": \"3580.96\", \"medical\": \"901.24\", "
            "\"unemployment\": \"223.90\", \"injury\": \"0.00\", \"housing_fund\": \"2799.00\"}, "
            "\"employer\": {\"pension\": \"7161.92\", \"medical\": \"4476.20\", \"unemployment\": "
            "\"223.90\", \"injury\": \"71.62\", \"housing_fund\": \"2799.00\"}, \"special_deduction\": "
            "\"7505.10\", \"tax\": \"848.08\", \"after_tax_deductions\": \"50.00\", \"net\": \"36696.82\", "
            "\"employer_cost\": \"59832.64\"}}\n");
    // The ledger's own report has the tax sheet's rows the run made.
    const MonthReport report = book_.Report({2025, 1});
    ASSERT_EQ(report.people.size(), 2u);
    EXPECT_EQ(report.people[0].wage, 4010000);
    EXPECT_EQ(report.people[0].cumulativeSpecial, 653080);
}

TEST_F(PayrollRun, TheSecondMonthsTaxFollowsTheFirst)
{
    ASSERT_EQ(Run({2025, 1}, HandWorkedList()).status, ImportStatus::kImported);
    ASSERT_EQ(Run({2025, 2}, HandWorkedList()).status, ImportStatus::kImported);
    // Two months: taxable 56538.40 at 10 % less 2520 = 3133.84, less January's 848.08.
    const payrun::RunPerson zhang = payrun::ReadRun(book_, {2025, 2}).people[0];
    EXPECT_EQ(zhang.tax, 228576);
    EXPECT_EQ(zhang.net, 4010000 - 653080 - 228576 - 5000);
    // Replacing January changes February's tax: the tax is the ledger's, never stored.
    ASSERT_EQ(Run({2025, 1}, kListHeader + "1,张三,居民身份证," + PersonId(1) + ",20000,,,,,\n", true).status,
              ImportStatus::kImported);
    EXPECT_NE(payrun::ReadRun(book_, {2025, 2}).people[0].tax, 228576);
}

// The tax sheet's own columns in a wage list go into the month's tax row as they are.
TEST_F(PayrollRun, TheTaxSheetsDeductionsInTheListReduceTheTax)
{
    const std::string list =
        "姓名,证件类型,证件号码,基本工资,午餐补助,考勤扣款,累计子女教育,本年首次取得工资\n张三,居民身份证," +
        PersonId(1) + ",40000,300,200,4000,是\n";
    ASSERT_EQ(Run({2025, 1}, list).status, ImportStatus::kImported);
    const payrun::RunPerson zhang = payrun::ReadRun(book_, {2025, 1}).people[0];
    EXPECT_EQ(zhang.tax, 72808); // (28269.20 − 4000) × 3 % = 728.076
    EXPECT_EQ(zhang.taxSheet[kChildEducation], 400000);
    EXPECT_EQ(zhang.taxSheet[kHousingFund], 261100);
    EXPECT_TRUE(zhang.firstWages);
}

TEST_F(PayrollRun, TheTextAndCsvReportsEndWithTheTotalsRow)
{
    ASSERT_EQ(Run({2025, 1}, HandWorkedList()).status, ImportStatus::kImported);
    const TableCells cells = payrun::RunReportCells(payrun::ReadRun(book_, {2025, 1}));
    ASSERT_EQ(cells.size(), 4u);
    const std::vector<std::string>& heading = cells.front();
    const std::vector<std::string>& total = cells.back();
    const auto at = [&](const std::string& name) {
        return static_cast<std::size_t>(std::find(heading.begin(), heading.end(), name) - heading.begin());
    };
    EXPECT_EQ(total[at("姓名")], "合计");
    EXPECT_EQ(total[at("证件号码")], "");
    for (const auto& [column, sum] :
         std::vector<std::pair<std::string, std::string>>{{"基本工资", "45000.00"},
                                                          {"应发合计", "45100.00"},
                                                          {"住房公积金(个人)", "2799.00"},
                                                          {"工伤保险(单位)", "71.62"},
                                                          {"个人所得税", "848.08"},
                                                          {"实发工资", "36696.82"},
                                                          {"单位成本", "59832.64"}}) {
        ASSERT_LT(at(column), heading.size()) << column;
        EXPECT_EQ(total[at(column)], sum) << column;
    }
    const std::string csv =
        payrun::RunReportString(payrun::ReadRun(book_, {2025, 1}), payrun::RunReportFormat::kCsv);
    EXPECT_NE(csv.find("\r\n,合计,,,45000.00,"), std::string::npos);

    // The XLSX report read back holds the same cells, money as numbers.
    ASSERT_EQ(payrun::WriteRunReport(payrun::ReadRun(book_, {2025, 1}), payrun::RunReportFormat::kXlsx,
                                     dir_ / "report.xlsx"),
              0u);
    const Sheet sheet = ReadSheet(dir_ / "report.xlsx");
    ASSERT_EQ(sheet.size(), cells.size());
    for (std::size_t r = 0; r < cells.size(); ++r)
        for (std::size_t c = 0; c < heading.size(); ++c) {
            const std::string read(sheet[r][c]);
            const std::optional<Cents> money = iit::ParseMoney(cells[r][c]);
            if (r == 0 || !money || c < 4)
                EXPECT_EQ(read, cells[r][c]) << r << "," << c;
            else
                EXPECT_EQ(iit::ParseMoney(SpreadsheetNumberText(read)), money)
                    << r << "," << c << ": " << read;
        }
}

// A pay item's name heads a column of the CSV report: one a spreadsheet would run as a formula is
// kept as text there, as the cells are; the text report keeps it as it is.
TEST_F(PayrollRun, TheCsvReportsHeadingsAreKeptFromSpreadsheetFormulas)
{
    book_.SetPayItems({{"基本工资", PayItemKind::kEarning},
                       {"=HYPERLINK(\"http://x\",\"a\")", PayItemKind::kEarning},
                       {"+1+1", PayItemKind::kTaxFree},
                       {"@SUM(A1)", PayItemKind::kDeduction}});
    const std::string list =
        "工号,姓名,证件类型,证件号码,基本工资,\"=HYPERLINK(\"\"http://x\"\",\"\"a\"\")\","
        "+1+1,@SUM(A1)\n1,张三,居民身份证," +
        PersonId(1) + ",8000,100,50,20\n";
    ASSERT_EQ(Run({2025, 1}, list).status, ImportStatus::kImported);
    const payrun::RunMonth run = payrun::ReadRun(book_, {2025, 1});
    const Sheet csv = ParseCsv(payrun::RunReportString(run, payrun::RunReportFormat::kCsv));
    ASSERT_GE(csv.size(), 1u);
    std::vector<std::string> heading;
    for (std::size_t c = 0; c < csv[0].size(); ++c) {
        const std::string_view cell = csv[0][c];
        ASSERT_FALSE(cell.empty());
        EXPECT_EQ(std::string_view("=+-@").find(cell.front()), std::string_view::npos) << cell;
        heading.emplace_back(cell);
    }
    for (const char* guarded : {"'=HYPERLINK(\"http://x\",\"a\")", "'+1+1", "'@SUM(A1)"})
        EXPECT_NE(std::find(heading.begin(), heading.end(), guarded), heading.end()) << guarded;
    EXPECT_EQ(payrun::RunReportCells(run).front()[5], "=HYPERLINK(\"http://x\",\"a\")");
}

// Each list is refused as a whole, its reason named, and the ledger keeps what it had.
TEST_F(PayrollRun, ABadListIsRefusedAndTheLedgerKeepsItsMonth)
{
    ASSERT_EQ(Run({2025, 1}, HandWorkedList()).status, ImportStatus::kImported);
    const std::string before = payrun::RunReportJson(payrun::ReadRun(book_, {2025, 1}));
    const std::string person3 = ",居民身份证," + PersonId(3);
    struct Case {
        std::string list, column, reason; // reason: in the message, or a bad row's
    };
    const std::vector<Case> cases = {
        {"工号,姓名,证件类型,证件号码,基本工资,加班费\n1,张三,居民身份证," + PersonId(1) + ",1,2\n", "",
         "加班费"},
        {kListHeader + "3,王五,身份证," + PersonId(3) + ",1,,,,,\n", "证件类型", "证件类型"},
        {kListHeader + "3,王\t五" + person3 + ",1,,,,,\n", "姓名", "控制字符"},
        {kListHeader + "3,王五" + person3 + ",1,,,,,\n4,赵六" + person3 + ",1,,,,,\n", "证件号码", "相同"},
        {kListHeader + "3,王五" + person3 + ",1.234,,,,,\n", "基本工资", "小数"},
        {kListHeader + "3,王五" + person3 + ",100,,200,,,\n", "", "为负"},
        {kListHeader + "1,张四,居民身份证," + PersonId(1) + ",100,,,,,\n", "姓名", "张三"},
        {kListHeader, "", "没有数据"},
    };
    for (const Case& c : cases) {
        const ImportResult r = Run({2025, 1}, c.list, true);
        EXPECT_EQ(r.status, ImportStatus::kRefused) << c.list;
        std::string said = r.message;
        for (const BadRow& bad : r.badRows)
            said += "|" + bad.column + ":" + bad.reason;
        EXPECT_NE(said.find(c.reason), std::string::npos) << said;
        if (!c.column.empty()) {
            EXPECT_NE(said.find("|" + c.column + ":"), std::string::npos) << said;
        }
        EXPECT_EQ(payrun::RunReportJson(payrun::ReadRun(book_, {2025, 1})), before) << c.list;
    }
    // An unknown heading says how to make it a pay item.
    const ImportResult unknown = Run({2025, 2}, cases[0].list);
    EXPECT_NE(unknown.message.find("payrun items"), std::string::npos) << unknown.message;
    EXPECT_FALSE(book_.HasMonth({2025, 2}));
    EXPECT_EQ(book_.History().size(), 1u);
}

TEST_F(PayrollRun, TheHousingFundRateIsTheEmployersWithinTheCitysRange)
{
    book_.SetHousingFundRate(std::nullopt); // the city's minimum, 5 %: 37302 × 5 % = 1865.10
    ASSERT_EQ(Run({2025, 1}, HandWorkedList()).status, ImportStatus::kImported);
    EXPECT_EQ(payrun::ReadRun(book_, {2025, 1}).people[0].employee.back(), 186500);
    book_.SetHousingFundRate("12");
    const ImportResult r = Run({2025, 2}, HandWorkedList());
    EXPECT_EQ(r.status, ImportStatus::kRefused);
    EXPECT_NE(r.message.find("5%～7%"), std::string::npos) << r.message;
    EXPECT_EQ(payrun::HousingFundRateProblem(Rules(), "上海", *payrun::ParseRate("7")), std::nullopt);
    EXPECT_TRUE(payrun::HousingFundRateProblem(Rules(), "上海", *payrun::ParseRate("7.5")));
}

TEST_F(PayrollRun, AMonthTheRulesCannotComputeIsRefused)
{
    EXPECT_EQ(Run({2024, 12}, HandWorkedList()).status, ImportStatus::kRefused); // before the first period
    book_.SetCompany(kTaxId, std::nullopt, "");
    const ImportResult noCity = Run({2025, 1}, HandWorkedList());
    EXPECT_NE(noCity.message.find("未设城市"), std::string::npos) << noCity.message;
    book_.SetCompany(kTaxId, std::nullopt, "北京");
    EXPECT_EQ(Run({2025, 1}, HandWorkedList()).status, ImportStatus::kRefused);
    EXPECT_TRUE(book_.Months().empty());
    // Stale figures compute, with a warning.
    book_.SetCompany(kTaxId, std::nullopt, "上海");
    const ImportResult late = Run({2026, 3}, HandWorkedList());
    EXPECT_EQ(late.status, ImportStatus::kImported);
    ASSERT_EQ(late.warnings.size(), 1u);
    EXPECT_NE(late.warnings[0].find("过时"), std::string::npos);
}

TEST_F(PayrollRun, ATaxSheetImportedOverARunLeavesNoRunBehind)
{
    ASSERT_EQ(Run({2025, 1}, HandWorkedList()).status, ImportStatus::kImported);
    EXPECT_TRUE(book_.HasRun({2025, 1}));
    EXPECT_FALSE(book_.HasRun({2025, 2}));
    WriteFile(dir_ / "sheet.csv",
              "姓名,证件类型,证件号码,本期收入\n张三,居民身份证," + PersonId(1) + ",9000\n");
    ImportOptions replace;
    replace.replace = true;
    ASSERT_EQ(book_.ImportMonth({2025, 1}, dir_ / "sheet.csv", replace).status, ImportStatus::kImported);
    EXPECT_EQ(book_.ReadStoredRun({2025, 1}), std::nullopt);
    EXPECT_FALSE(book_.HasRun({2025, 1}));
    EXPECT_THROW(payrun::ReadRun(book_, {2025, 1}), LedgerError);
    // And a run over it is a run again.
    ASSERT_EQ(Run({2025, 1}, HandWorkedList(), true).status, ImportStatus::kImported);
    EXPECT_EQ(payrun::ReadRun(book_, {2025, 1}).people.size(), 2u);
    EXPECT_TRUE(book_.HasRun({2025, 1}));
}

TEST(PayItemsFile, EveryBadRowIsNamedAndTheGoodOnesKeepTheirOrder)
{
    const ScratchDir dir;
    WriteFile(dir / "items.csv",
              "说明\n项目,类型\n基本工资,应发\n交通补贴,免税\n\n病假扣款,扣发\n房租,税后扣款\n");
    const payrun::PayItemsFile good = payrun::ReadPayItems(dir / "items.csv");
    EXPECT_TRUE(good.bad.empty());
    const std::vector<PayItem> expected = {{"基本工资", PayItemKind::kEarning},
                                           {"交通补贴", PayItemKind::kTaxFree},
                                           {"病假扣款", PayItemKind::kDeduction},
                                           {"房租", PayItemKind::kAfterTax}};
    EXPECT_EQ(good.items, expected);

    WriteFile(dir / "bad.csv",
              "项目,类型\n基本工资,应发\n基本工资,应发\n姓名,应发\n奖金,奖励\n,免税\n缴费基数,扣发\n");
    const payrun::PayItemsFile bad = payrun::ReadPayItems(dir / "bad.csv");
    std::vector<std::pair<int, std::string>> rows;
    for (const BadRow& b : bad.bad)
        rows.emplace_back(b.row, b.column);
    EXPECT_EQ(rows,
              (std::vector<std::pair<int, std::string>>{
                  {3, "项目"}, {4, "项目"}, {5, "类型"}, {6, "项目"}, {7, "项目"}}));

    Ledger book = Ledger::Open(dir / "ledger.sqlite");
    book.SetPayItems(expected);
    EXPECT_THROW(book.SetPayItems({{"基本工资", PayItemKind::kEarning}, {"基本工资", PayItemKind::kTaxFree}}),
                 LedgerError);
    EXPECT_EQ(book.PayItems(), expected);

    // A file with its headings alone is refused, not taken as "no items".
    WriteFile(dir / "empty.csv", "项目,类型\n\n");
    EXPECT_THROW(payrun::ReadPayItems(dir / "empty.csv"), ledger::SheetError);
}

} // namespace
