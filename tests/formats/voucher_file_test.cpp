#include "formats/money/VoucherFile.h"

#include <map>
#include <regex>

#include <nlohmann/json.hpp>

#include "formats/Sheet.h"
#include "formats/XlsxSheet.h"
#include "money_files.h"
#include "money_fixture.h"

namespace {

using payrun::MoneyFileFormat;

class VoucherFile : public money_files::ScratchDir {
protected:
    payrun::RunMonth run_ = money_fixture::Month();
    std::vector<payrun::Voucher> vouchers_ =
        payrun::PayrollVouchers(run_, money_files::SmallChart(), payrun::LastDayOf(run_.month));
    payrun::MoneyLayout layout_ = payrun::ReadVoucherLayout(TALVEX_VOUCHER_LAYOUT);
};

TEST_F(VoucherFile, CsvInTheGenericLayoutBalancesWithTwoDecimals)
{
    const std::string csv =
        payrun::VoucherString(vouchers_, run_.month, run_.company.name, layout_, MoneyFileFormat::kCsv);
    const ledger::Sheet sheet = ledger::ParseCsv(csv);
    ASSERT_EQ(sheet.size(), 1u + 5 + 5 + 5 + 6);
    const auto row = [&](std::size_t r) {
        std::vector<std::string> cells;
        for (std::size_t c = 0; c < sheet[r].size(); ++c)
            cells.emplace_back(sheet[r][c]);
        return cells;
    };
    using Cells = std::vector<std::string>;
    EXPECT_EQ(
        row(0),
        (Cells{"日期", "凭证字", "凭证号", "摘要", "科目代码", "科目名称", "借方金额", "贷方金额", "部门"}));
    EXPECT_EQ(row(1),
              (Cells{"2026-01-31", "记", "1", "计提2026年1月工资", "5602.01", "管理费用—职工薪酬", "13300.01",
                     "0.00", "研发部"}));
    EXPECT_EQ(row(5),
              (Cells{"2026-01-31", "记", "1", "计提2026年1月工资", "2211.01", "应付职工薪酬—工资", "0.00",
                     "25000.02", ""}));
    EXPECT_EQ(
        row(21),
        (Cells{"2026-01-31", "记", "4", "发放2026年1月工资", "1002", "银行存款", "0.00", "19604.02", ""}));
    // Every amount has exactly two decimals and no grouping; each voucher's sides agree.
    const std::regex amount("-?[0-9]+\\.[0-9]{2}");
    std::map<std::string, std::pair<iit::Cents, iit::Cents>> sides;
    for (std::size_t r = 1; r < sheet.size(); ++r) {
        for (std::size_t c : {6, 7})
            EXPECT_TRUE(std::regex_match(std::string(sheet[r][c]), amount)) << sheet[r][c];
        sides[std::string(sheet[r][2])].first += *iit::ParseMoney(sheet[r][6]);
        sides[std::string(sheet[r][2])].second += *iit::ParseMoney(sheet[r][7]);
    }
    for (const auto& [number, side] : sides)
        EXPECT_EQ(side.first, side.second) << "voucher " << number;
}

TEST_F(VoucherFile, JsonHasTheKeysAndZeroOnTheUnusedSide)
{
    const nlohmann::json json =
        nlohmann::json::parse(payrun::VoucherJson(vouchers_, run_.month, run_.company.name));
    EXPECT_EQ(json["month"], "2026-01");
    EXPECT_EQ(json["company"], "测试科技有限公司");
    ASSERT_EQ(json["vouchers"].size(), 4u);
    const nlohmann::json& first = json["vouchers"][0];
    EXPECT_EQ(first["number"], 1);
    EXPECT_EQ(first["date"], "2026-01-31");
    EXPECT_EQ(first["summary"], "计提2026年1月工资");
    EXPECT_EQ(first["lines"][2],
              (nlohmann::json{{"account_code", "5602.01"},
                              {"account_name", "管理费用—职工薪酬"},
                              {"department", "管理部"},
                              {"debit", "3400.01"},
                              {"credit", "0.00"}}));
    EXPECT_EQ(json["vouchers"][3]["lines"][5]["credit"], "19604.02");
}

TEST_F(VoucherFile, AUsersLayoutGivesTheirTemplatesColumnsDatesAndGuardsFormulas)
{
    const payrun::MoneyLayout layout =
        payrun::ParseVoucherLayout(R"({"kind": "vouchers", "date_format": "YYYY/M/D",
        "voucher_word": "转", "blank_unused_side": true, "columns": [
        {"field": "number", "heading": "凭证编号"}, {"field": "word", "heading": "类别"},
        {"field": "date", "heading": "制单日期"}, {"field": "account_name", "heading": "=科目"},
        {"field": "debit", "heading": "借"}, {"field": "credit", "heading": "贷"},
        {"field": "text", "heading": "币别", "text": "RMB"}, {"field": "empty", "heading": "备注"}]})",
                                   "mine.json");
    payrun::Accounts accounts = money_files::SmallChart();
    payrun::Accounts hostile;
    for (const payrun::AccountRow& row : accounts.Rows())
        ASSERT_FALSE(
            hostile.Add(payrun::AccountUseText(row.use), row.department, row.account.code,
                        row.use == payrun::AccountUse::kBank ? "=HYPERLINK(\"x\")" : row.account.name));
    const std::vector<payrun::Voucher> vouchers = payrun::PayrollVouchers(run_, hostile, {2026, 2, 5}, 12);
    const std::string csv = payrun::VoucherString(vouchers, run_.month, "", layout, MoneyFileFormat::kCsv);
    EXPECT_TRUE(csv.starts_with("\xEF\xBB\xBF凭证编号,类别,制单日期,'=科目,借,贷,币别,备注\r\n12,转,2026/2/"
                                "5,管理费用—职工薪酬,13300.01,,RMB,\r\n"))
        << csv;
    EXPECT_TRUE(csv.ends_with("15,转,2026/2/5,\"'=HYPERLINK(\"\"x\"\")\",,19604.02,RMB,\r\n")) << csv;
}

TEST_F(VoucherFile, XlsxReadsBackWithTheHeadingsAndAmounts)
{
    const std::filesystem::path file = dir_ / "凭证.xlsx";
    payrun::WriteVouchers(vouchers_, run_.month, run_.company.name, layout_, MoneyFileFormat::kXlsx, file);
#ifndef _WIN32 // Windows has no POSIX modes: its files are the user's by their folder's rights
    EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
#endif
    const ledger::Sheet sheet = ledger::ReadSheet(file);
    ASSERT_EQ(sheet.size(), 22u);
    EXPECT_EQ(sheet[0][6], "借方金额");
    EXPECT_EQ(sheet[1][3], "计提2026年1月工资");
    EXPECT_EQ(sheet[1][6], "13300.01");
    EXPECT_EQ(sheet[21][7], "19604.02");
    EXPECT_EQ(sheet[21][8], "");
}

TEST_F(VoucherFile, TextAndARefusedWriteLeaveTheFileAsItWas)
{
    const std::string text =
        payrun::VoucherString(vouchers_, run_.month, run_.company.name, layout_, MoneyFileFormat::kText);
    EXPECT_TRUE(text.starts_with(
        "日期\t凭证字\t凭证号\t摘要\t科目代码\t科目名称\t借方金额\t贷方金额\t部门\n"
        "2026-01-31\t记\t1\t计提2026年1月工资\t5602.01\t管理费用—职工薪酬\t13300.01\t0.00\t研发部\n"))
        << text;
    const std::filesystem::path file = dir_ / "v.txt";
    payrun::WriteVouchers(vouchers_, run_.month, "", layout_, MoneyFileFormat::kText, file);
    const std::string before = money_files::Bytes(file);
    // A summary wider than a fixed-width column: refused whole, the file left as it was.
    const payrun::MoneyLayout narrow = payrun::ParseVoucherLayout(
        R"({"kind": "vouchers", "columns": [{"field": "summary", "width": 10}, {"field": "debit", "width": 12}]})",
        "n");
    EXPECT_THROW(payrun::WriteVouchers(vouchers_, run_.month, "", narrow, MoneyFileFormat::kText, file),
                 std::runtime_error);
    EXPECT_EQ(money_files::Bytes(file), before);
}

TEST(MoneyLayout, RefusesWhatItDoesNotKnow)
{
    const struct {
        const char* json;
        const char* message;
    } cases[] = {
        {R"({"kind": "bank", "columns": [{"field": "date"}]})", "不是凭证的格式（kind 应为 \"vouchers\"）"},
        {R"({"kind": "vouchers", "columns": [{"field": "amount"}]})",
         "不认识的列 \"amount\"（可用 "
         "date、word、number、summary、account_code、account_name、debit、credit、"
         "department、text、empty）"},
        {R"({"kind": "vouchers", "columns": []})", "缺少 columns（至少一列）"},
        {R"({"kind": "vouchers", "colums": [{"field": "date"}]})", "不认识的项 \"colums\""},
        {R"({"kind": "vouchers", "encoding": "GBK", "columns": [{"field": "date"}]})",
         "\"encoding\" 应为 UTF-8、GB18030 之一"},
        {R"({"kind": "vouchers", "columns": [{"field": "date", "width": 0}]})",
         "\"width\" 应为 1 到 200 的整数"},
        {R"({"kind": "vouchers", "sheet": "a/b", "columns": [{"field": "date"}]})",
         "工作表名称 \"a/b\" 不可用（不能为空、不能有 [ ] : * ? / \\）"},
        {R"({"kind": "vouchers", "columns": [{"heading": "日期"}]})", "第 1 列缺少 \"field\""},
        {"[1,", "不是 JSON 对象"},
    };
    for (const auto& c : cases) {
        try {
            payrun::ParseVoucherLayout(c.json, "my.json");
            ADD_FAILURE() << c.json;
        } catch (const payrun::LayoutError& e) {
            EXPECT_EQ(std::string(e.what()), std::string("格式文件 my.json 有误：") + c.message);
        }
    }
}

// A spreadsheet cuts a cell off at the next one: each column is as wide as its widest cell shows
// (a CJK character counts 2, money grouped with two decimals), with a little room.
TEST(FitColumns, EachColumnAsWideAsItsWidestCellShows)
{
    using ledger::XlsxCell;
    ledger::XlsxSheet sheet;
    sheet.rows = {
        {XlsxCell::Text("日期", true), XlsxCell::Text("摘要", true), XlsxCell::Text("借方金额", true)},
        {XlsxCell::Text("2026-01-31"), XlsxCell::Text("计提2026年1月工资"), XlsxCell::Money(123456789)},
        {XlsxCell{}, XlsxCell{}, XlsxCell::Money(-100000)},
        {XlsxCell{}, XlsxCell{}, XlsxCell{}, XlsxCell::Money(5)}};
    payrun::FitColumns(sheet);
    // 2026-01-31; 计提2026年1月工资; 1,234,567.89; 0.05.
    EXPECT_EQ(sheet.columnWidths, (std::vector<double>{12, 19, 14, 6}));
}

} // namespace
