#include "formats/money/BankFile.h"

#include <nlohmann/json.hpp>

#include "formats/Sheet.h"
#include "money_files.h"
#include "money_fixture.h"

namespace {

using payrun::MoneyFileFormat;

class BankFile : public money_files::ScratchDir {
protected:
    payrun::RunMonth run_ = money_fixture::Month();
    payrun::BankList list_ = payrun::BankRowsOf(run_, false);
    payrun::MoneyLayout layout_ = payrun::ReadBankLayout(TALVEX_BANK_LAYOUT);
};

TEST_F(BankFile, TheGenericCsvHasARowPerPersonPaidAndTheTotal)
{
    EXPECT_EQ(payrun::BankString(list_, run_.month, layout_, MoneyFileFormat::kCsv),
              "\xEF\xBB\xBF序号,账号,户名,金额,备注\r\n"
              "1,6222021234567894,张三,7764.50,工资 2026-01\r\n"
              "2,6217000000000000129,李四,7864.52,工资 2026-01\r\n"
              "3,110200100012,王五,3975.00,工资 2026-01\r\n"
              "合计,,,19604.02,\r\n");
    const nlohmann::json json = nlohmann::json::parse(payrun::BankJson(list_, run_.month));
    EXPECT_EQ(json["month"], "2026-01");
    EXPECT_EQ(json["count"], 3);
    EXPECT_EQ(json["total"], "19604.02");
    EXPECT_EQ(json["rows"][1],
              (nlohmann::json{{"account", "6217000000000000129"}, {"name", "李四"}, {"amount", "7864.52"}}));
}

TEST_F(BankFile, AFixedWidthGb18030LayoutWithTheTotalFirst)
{
    const payrun::MoneyLayout layout = payrun::ParseBankLayout(R"({"kind": "bank", "encoding": "GB18030",
        "headings": false, "total": "first", "columns": [{"field": "account", "width": 20},
        {"field": "name", "width": 8}, {"field": "amount", "width": 10, "align": "right"}]})",
                                                               "bank.json");
    const std::filesystem::path file = dir_ / "代发.txt";
    payrun::WriteBankFile(list_, run_.month, layout, MoneyFileFormat::kText, file);
    EXPECT_EQ(money_files::Bytes(file),
              std::string("\xBA\xCF\xBC\xC6") + std::string(16, ' ') + std::string(8, ' ') +
                  "  19604.02\r\n"
                  "6222021234567894    \xD5\xC5\xC8\xFD    " +
                  "   7764.50\r\n"
                  "6217000000000000129 \xC0\xEE\xCB\xC4    " +
                  "   7864.52\r\n"
                  "110200100012        \xCD\xF5\xCE\xE5    " +
                  "   3975.00\r\n");
    // A name wider than its column is refused, never cut.
    run_.people[0].name = "欧阳诸葛长名";
    EXPECT_THROW(
        payrun::BankString(payrun::BankRowsOf(run_, false), run_.month, layout, MoneyFileFormat::kText),
        std::runtime_error);
}

TEST_F(BankFile, RefusedPeopleMeanNoFile)
{
    run_.people[1].bankAccount = "";
    run_.people[0].bankAccount = "6222021234567895";
    const payrun::BankList bad = payrun::BankRowsOf(run_, false);
    const std::filesystem::path file = dir_ / "bank.csv";
    try {
        payrun::WriteBankFile(bad, run_.month, layout_, MoneyFileFormat::kCsv, file);
        ADD_FAILURE();
    } catch (const std::invalid_argument& e) {
        EXPECT_EQ(
            std::string(e.what()),
            "代发文件不能生成：\n张三（工号 001）：卡号「6222021234567895」的校验位不对，多半有一位抄错；"
            "存折或对公账号不按卡号校验\n李四：没有银行账号");
    }
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(BankFile, XlsxKeepsAccountsAndAmountsAsWritten)
{
    const std::filesystem::path file = dir_ / "bank.xlsx";
    payrun::WriteBankFile(list_, run_.month, layout_, MoneyFileFormat::kXlsx, file);
    const ledger::Sheet sheet = ledger::ReadSheet(file);
    ASSERT_EQ(sheet.size(), 5u);
    EXPECT_EQ(sheet[2][1], "6217000000000000129"); // all 19 digits: a text cell
    EXPECT_EQ(sheet[1][3], "7764.50");
    EXPECT_EQ(sheet[4][0], "合计");
    EXPECT_EQ(sheet[4][3], "19604.02");
}

} // namespace
