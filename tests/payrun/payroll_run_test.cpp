// The payroll run against a real ledger: a month worked by hand, the next month's tax following
// it, the report's shapes, refused lists leaving the ledger as it was, and the pay items file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ledger/PayrollRun.h"
#include "formats/RunReport.h"
#include "formats/Sheet.h"
#include "formats/TaxSheet.h"
#include "tests/ledger/ledger_fixtures.h"
#include "tests/ledger/xlsx_parts.h"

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

// A name the wage list reads already (通讯费用 would count as income and again as 其他), one of the
// run's own figures (a slip would show two 实发工资), or one with an invisible character is never an
// item's: refused in the items file, by SetPayItems, and by a run whose items were stored before.
TEST_F(PayrollRun, PayItemsNamedAsTheListsOrTheRunsOwnColumnsOrWithFormatCharactersAreRefused)
{
    const std::vector<PayItem> kept = book_.PayItems();
    const std::string before = ledger_test::ReadBytes(dir_ / "ledger.sqlite");
    struct Case {
        std::string name;
        bool ledgerRefuses; // else the run's to refuse (the ledger does not know its figures)
    };
    const std::vector<Case> cases = {
        {"通讯费用", true},          {"公务交通费用", true},   {"西藏附加减除费用", true},
        {"协定减免", true},          {"本期收入", true},       {"个人所得税", false},
        {"应发合计", false},         {"实发工资", false},      {"养老保险(个人)", false},
        {"住房公积金(单位)", false}, {"企业(职业)年金", true}, {"专项扣除", false},
        {"税后扣款", false},         {"单位成本", false},      {"奖\u200B金", true},
        {"\uFEFF奖金", true},        {"奖金\u061C", true},     {"奖\u2067金", true},
        {"奖\u00AD金", true},        {"奖\U000E0001金", true},
    };
    for (const Case& c : cases) {
        WriteFile(dir_ / "items.csv", "项目,类型\n基本工资,应发\n" + c.name + ",应发\n");
        const payrun::PayItemsFile file = payrun::ReadPayItems(dir_ / "items.csv");
        ASSERT_EQ(file.bad.size(), 1u) << c.name;
        EXPECT_EQ(file.bad[0].row, 3) << c.name;
        EXPECT_EQ(file.bad[0].column, "项目") << c.name;
        const std::vector<PayItem> items = {{"基本工资", PayItemKind::kEarning},
                                            {c.name, PayItemKind::kEarning}};
        EXPECT_THROW(payrun::SetPayItems(book_, items), LedgerError) << c.name;
        if (c.ledgerRefuses) {
            EXPECT_THROW(book_.SetPayItems(items), LedgerError) << c.name;
        }
        EXPECT_EQ(book_.PayItems(), kept) << c.name;
        EXPECT_EQ(ledger_test::ReadBytes(dir_ / "ledger.sqlite"), before) << c.name;
    }
    // Items a ledger kept from before are refused by the run, naming them.
    book_.SetPayItems({{"基本工资", PayItemKind::kEarning}, {"实发工资", PayItemKind::kEarning}});
    const std::string stored = ledger_test::ReadBytes(dir_ / "ledger.sqlite");
    const ImportResult r =
        Run({2025, 1},
            "姓名,证件类型,证件号码,基本工资,实发工资\n张三,居民身份证," + PersonId(1) + ",9000,9000\n");
    EXPECT_EQ(r.status, ImportStatus::kRefused);
    EXPECT_NE(r.message.find("“实发工资”"), std::string::npos) << r.message;
    EXPECT_EQ(ledger_test::ReadBytes(dir_ / "ledger.sqlite"), stored);
}

// 深圳 and 杭州 ship without pension and medical: such a run would pay no pension at all.
TEST_F(PayrollRun, ACityWithoutAFundTheRunNeedsIsRefusedUnlessTheRulesSayItDoesNotApply)
{
    const std::string housing = R"("housing_fund": [{"from": "2025-01", "floor": "2690", "ceiling": "37302",
        "employee_min": "5", "employee_max": "7", "rounding": "yuan", "source": "t"}])";
    const std::string unemployment =
        R"("unemployment": [{"from": "2025-01", "floor": "7460", "ceiling": "37302",
        "employee": "0.5", "employer": "0.5", "rounding": "cent", "source": "t"}])";
    payrun::ContributionRules shipped = payrun::ContributionRules::Parse(
        R"({"cities": {"深圳": {)" + unemployment + ", " + housing + "}}}", "shipped.json");
    book_.SetCompany(kTaxId, std::nullopt, std::string("深圳"));
    const std::string before = ledger_test::ReadBytes(dir_ / "ledger.sqlite");
    const auto run = [&](const payrun::ContributionRules& rules) {
        WriteFile(dir_ / "list.csv", HandWorkedList());
        return payrun::RunPayroll(book_, {2025, 1}, rules, dir_ / "list.csv");
    };
    const ImportResult refused = run(shipped);
    EXPECT_EQ(refused.status, ImportStatus::kRefused);
    EXPECT_NE(refused.message.find("深圳的养老保险、医疗保险"), std::string::npos) << refused.message;
    EXPECT_NE(refused.message.find(R"("pension": "not-applicable")"), std::string::npos) << refused.message;
    EXPECT_EQ(ledger_test::ReadBytes(dir_ / "ledger.sqlite"), before);

    // The user's file says the employer pays only one of them: still refused, naming the other.
    shipped.Merge(payrun::ContributionRules::Parse(R"({"cities": {"深圳": {"medical": "not-applicable"}}})",
                                                   "user.json"));
    const ImportResult pension = run(shipped);
    EXPECT_EQ(pension.status, ImportStatus::kRefused);
    EXPECT_EQ(pension.message.find("医疗保险"), std::string::npos) << pension.message;
    EXPECT_NE(pension.message.find("养老保险"), std::string::npos) << pension.message;
    EXPECT_EQ(ledger_test::ReadBytes(dir_ / "ledger.sqlite"), before);

    // Both marked: the month runs without them.
    shipped.Merge(payrun::ContributionRules::Parse(R"({"cities": {"深圳": {"pension": "not-applicable"}}})",
                                                   "user.json"));
    EXPECT_FALSE(shipped.Applies("深圳", payrun::Fund::Pension));
    ASSERT_EQ(run(shipped).status, ImportStatus::kImported);
    EXPECT_EQ(payrun::ReadRun(book_, {2025, 1}).funds,
              (std::vector<payrun::Fund>{payrun::Fund::Unemployment, payrun::Fund::HousingFund}));

    // A later file's periods make the fund apply again; anything but the mark is refused.
    shipped.Merge(payrun::ContributionRules::Parse(
        R"({"cities": {"深圳": {"pension": [{"from": "2025-01", "floor": "1", "ceiling": "2", "employee": "8",
            "employer": "16", "rounding": "cent", "source": "t"}]}}})",
        "later.json"));
    EXPECT_TRUE(shipped.Applies("深圳", payrun::Fund::Pension));
    EXPECT_THROW(payrun::ContributionRules::Parse(R"({"cities": {"深圳": {"pension": "none"}}})", "bad.json"),
                 payrun::RulesError);
}

// 税后扣款 beyond what is left after tax would pay out a negative 实发工资.
TEST_F(PayrollRun, ANegativeNetPayIsRefusedNamingTheRowThePersonAndTheFigures)
{
    const std::string before = ledger_test::ReadBytes(dir_ / "ledger.sqlite");
    // 李四 at the floors: 5000 − 974.30 contributions − 0 tax = 4025.70; 工会费 4025.71 is a cent too much.
    const std::string list = kListHeader + "1,张三,居民身份证," + PersonId(1) + ",40000,300,200,50,,\n" +
        "2,李四,居民身份证," + PersonId(2) + ",5000,,,4025.71,5000,2000\n";
    const ImportResult r = Run({2025, 1}, list);
    ASSERT_EQ(r.status, ImportStatus::kRefused);
    ASSERT_EQ(r.badRows.size(), 1u);
    EXPECT_EQ(r.badRows[0].row, 3);
    EXPECT_EQ(r.badRows[0].column, "实发工资");
    EXPECT_EQ(r.badRows[0].reason,
              "李四（" + PersonId(2) +
                  "）的实发工资为负：应发合计 5000.00 − 个人社保和公积金 974.30 − "
                  "企业(职业)年金 0.00 − 个人所得税 0.00 − 税后扣款 4025.71 = -0.01");
    EXPECT_EQ(ledger_test::ReadBytes(dir_ / "ledger.sqlite"), before);
    EXPECT_FALSE(book_.HasMonth({2025, 1}));
    // Exactly what is left pays out 0.00.
    const std::string nothingLeft =
        kListHeader + "2,李四,居民身份证," + PersonId(2) + ",5000,,,4025.70,5000,2000\n";
    ASSERT_EQ(Run({2025, 1}, nothingLeft).status, ImportStatus::kImported);
    EXPECT_EQ(payrun::ReadRun(book_, {2025, 1}).people[0].net, 0);
}

// A wage list's rows its XLSX hides are run as the others are, and said so, as an import says it.
TEST_F(PayrollRun, RowsTheWageListHidesAreRunAndNamed)
{
    const std::vector<std::string> header = {"工号", "姓名", "证件类型", "证件号码", "基本工资"};
    const auto person = [](int n) {
        return std::vector<std::string>{std::to_string(n), "员工" + std::to_string(n), "居民身份证",
                                        PersonId(n), "8000"};
    };
    const auto path = dir_ / "list.xlsx";
    ledger_test::WriteXlsxParts(path,
                                {{"工资", "",
                                  ledger_test::InlineRow(1, header) + ledger_test::InlineRow(2, person(1)) +
                                      ledger_test::InlineRow(3, person(2), "", " hidden=\"1\"")}});
    const ImportResult r = payrun::RunPayroll(book_, {2025, 1}, Rules(), path, {});
    ASSERT_EQ(r.status, ImportStatus::kImported);
    EXPECT_EQ(r.warnings, std::vector<std::string>{"第 3 行在文件中是隐藏的，已同其他行一样读入"});
    EXPECT_EQ(payrun::ReadRun(book_, {2025, 1}).people.size(), 2u);
}

// The tax of a month follows the earlier ones: running March after April changes April's tax,
// and so the net its slips said. The result says whose, or with askBeforeChangingLater stops first.
TEST_F(PayrollRun, AnEarlierMonthRunAfterALaterOneSaysWhoseLaterTaxChanges)
{
    ASSERT_EQ(Run({2025, 4}, HandWorkedList()).status, ImportStatus::kImported);
    const payrun::RunPerson april = payrun::ReadRun(book_, {2025, 4}).people[0];
    EXPECT_EQ(april.tax, 84808);

    const std::string before = ledger_test::ReadBytes(dir_ / "ledger.sqlite");
    WriteFile(dir_ / "march.csv", HandWorkedList());
    ImportOptions ask;
    ask.askBeforeChangingLater = true;
    const ImportResult asked = payrun::RunPayroll(book_, {2025, 3}, Rules(), dir_ / "march.csv", ask);
    ASSERT_EQ(asked.status, ImportStatus::kChangesLater);
    EXPECT_EQ(ledger_test::ReadBytes(dir_ / "ledger.sqlite"), before);
    EXPECT_FALSE(book_.HasMonth({2025, 3}));

    const ImportResult r = Run({2025, 3}, HandWorkedList());
    ASSERT_EQ(r.status, ImportStatus::kImported);
    const Cents after = payrun::ReadRun(book_, {2025, 4}).people[0].tax;
    EXPECT_NE(after, april.tax);
    // 李四 owes no tax either way: only 张三's April changed.
    for (const ImportResult* result : {&asked, &r}) {
        ASSERT_EQ(result->laterChanges.size(), 1u);
        EXPECT_EQ(result->laterChanges[0].month, (YearMonth{2025, 4}));
        ASSERT_EQ(result->laterChanges[0].people.size(), 1u);
        const LaterChange::Person& zhang = result->laterChanges[0].people[0];
        EXPECT_EQ(zhang.name, "张三");
        EXPECT_EQ(zhang.idNumber, PersonId(1));
        EXPECT_EQ(zhang.taxBefore, 84808);
        EXPECT_EQ(zhang.taxAfter, after);
    }
    ASSERT_EQ(r.warnings.size(), 1u);
    EXPECT_NE(r.warnings[0].find("2025-04 月：张三（" + PersonId(1) + "）个税 848.08 → "), std::string::npos)
        << r.warnings[0];

    // Run again as it was, March changes nothing later: no word.
    const ImportResult same = Run({2025, 3}, HandWorkedList(), true);
    EXPECT_EQ(same.status, ImportStatus::kImported);
    EXPECT_TRUE(same.laterChanges.empty());
    EXPECT_TRUE(same.warnings.empty());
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

// Each person's 备注 goes with the run to the tax sheet, guarded in the CSV from a spreadsheet's
// formula as the names are (an XLSX string cell is never run); a month imported, or a run over
// it, has none of another's. One that would break a row or show other text than it holds, or is
// longer than the tax client takes, refuses the list, naming the row, the ledger as it was.
TEST_F(PayrollRun, TheListsRemarksGoToTheTaxSheetAndABadOneIsRefused)
{
    std::string longest;
    for (std::size_t n = 0; n < kMaxNoteChars; ++n)
        longest += "备";
    const std::string header = "姓名,证件类型,证件号码,基本工资,备注\n";
    ASSERT_EQ(Run({2025, 1},
                  header + "张三,居民身份证," + PersonId(1) + ",9000,=1+2\n李四,居民身份证," + PersonId(2) +
                      ",8000, 年中调薪 \n王五,居民身份证," + PersonId(3) + ",7000,\n赵六,居民身份证," +
                      PersonId(4) + ",6000," + longest + "\n")
                  .status,
              ImportStatus::kImported);
    const std::vector<std::string> notes = {"=1+2", "年中调薪", "", longest};
    EXPECT_EQ(book_.MonthNotes({2025, 1}), notes);
    EXPECT_EQ(book_.ReadStoredRun({2025, 1})->figures[1].note, "年中调薪");
    for (const std::string name : {"tax.csv", "tax.xlsx"}) {
        SCOPED_TRACE(name);
        WriteTaxSheet(book_.MonthRows({2025, 1}), dir_ / name, book_.MonthNotes({2025, 1}));
        const Sheet sheet = ReadSheet(dir_ / name);
        ASSERT_EQ(sheet.size(), 5u);
        ASSERT_EQ(sheet[0][kTaxSheetHeadings.size() - 1], "备注");
        for (std::size_t r = 0; r < notes.size(); ++r)
            EXPECT_EQ(sheet[r + 1][kTaxSheetHeadings.size() - 1],
                      (name == "tax.csv" && r == 0 ? "'" : "") + notes[r]);
    }

    const std::string before = ledger_test::ReadBytes(dir_ / "ledger.sqlite");
    const std::vector<std::string> bad = {
        "调\t薪", "\"调\n薪\"", "调\u200B薪", "\u202E调薪", "调\uFEFF薪", "调\u0085薪", longest + "备",
    };
    for (const std::string& note : bad) {
        const ImportResult r = Run({2025, 1},
                                   header + "钱七,居民身份证," + PersonId(5) + ",9000,\n张三,居民身份证," +
                                       PersonId(1) + ",9000," + note + "\n",
                                   true);
        EXPECT_EQ(r.status, ImportStatus::kRefused) << note;
        ASSERT_EQ(r.badRows.size(), 1u) << note << r.message;
        EXPECT_EQ(r.badRows[0].row, 3) << note;
        EXPECT_EQ(r.badRows[0].column, "备注") << note;
        EXPECT_EQ(ledger_test::ReadBytes(dir_ / "ledger.sqlite"), before) << note;
    }

    // A run without 备注 over it, and a month from a tax sheet, have none.
    ASSERT_EQ(Run({2025, 1}, HandWorkedList(), true).status, ImportStatus::kImported);
    EXPECT_EQ(book_.MonthNotes({2025, 1}), std::vector<std::string>(2));
    WriteFile(dir_ / "sheet.csv",
              "姓名,证件类型,证件号码,本期收入,备注\n张三,居民身份证," + PersonId(1) + ",9000,x\n");
    ASSERT_EQ(book_.ImportMonth({2025, 2}, dir_ / "sheet.csv").status, ImportStatus::kImported);
    EXPECT_EQ(book_.MonthNotes({2025, 2}), std::vector<std::string>(1));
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
