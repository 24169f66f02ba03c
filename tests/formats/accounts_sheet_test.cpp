#include "formats/money/AccountsSheet.h"

#include "money_files.h"

namespace {

TEST(AccountsSheet, ReadsTheRowsAndNamesTheCellsOfTheRefusedOnes)
{
    const payrun::AccountsRead read =
        payrun::ReadAccounts(ledger::ParseCsv("科目表,,,\n"
                                              "用途,部门,科目代码,科目名称\n"
                                              "工资费用,,6602.01,管理费用—工资\n"
                                              "工资费用,销售部,6601.01,销售费用—工资\n"
                                              ",,,\n"
                                              "奖金费用,,6602.09,管理费用—奖金\n"
                                              "银行存款,,10O2,银行存款\n"
                                              "银行存款,总部,1002,银行存款\n"
                                              "工资费用,销售部,6601.02,销售费用\n"
                                              "代扣个税,,2221.01,\n"));
    EXPECT_EQ(read.accounts.Rows().size(), 2u);
    EXPECT_EQ(read.accounts.Find(payrun::AccountUse::kWageCost, "销售部")->name, "销售费用—工资");
    EXPECT_EQ(
        read.problems,
        (std::vector<std::string>{
            "第 6 行第 1 列（A6）：用途「奖金费用」不认识；用途是 工资费用、社保费用、公积金费用、应付工资、"
            "应付社保、应付公积金、代扣社保、代扣公积金、代扣个税、税后扣款、银行存款、代扣年金 之一",
            "第 7 行第 3 列（C7）：科目代码「10O2」只能由数字和小数点组成",
            "第 8 行第 2 列（B8）：用途「银行存款」不分部门，部门须留空",
            "第 9 行第 1 列（A9）：用途「工资费用」在部门「销售部」给了两次",
            "第 10 行第 4 列（D10）：科目名称为空",
        }));
    EXPECT_THROW(payrun::ReadAccounts(ledger::ParseCsv("a,b\n1,2\n")), ledger::SheetError);
}

TEST(AccountsSheet, TheShippedChartsAreCompleteAndWriteBackAsTheyRead)
{
    const std::vector<payrun::AccountChart> charts = payrun::ReadAccountChartsFile(TALVEX_SHIPPED_CHARTS);
    ASSERT_EQ(charts.size(), 2u);
    for (const payrun::AccountChart& chart : charts) {
        for (const payrun::AccountUse use : payrun::kAccountUses)
            EXPECT_NE(chart.accounts.Find(use, ""), nullptr)
                << chart.key << " " << payrun::AccountUseText(use);
        const payrun::AccountsRead again =
            payrun::ReadAccounts(ledger::ParseCsv(TableCsv(payrun::AccountsCells(chart.accounts))));
        EXPECT_TRUE(again.problems.empty());
        EXPECT_EQ(again.accounts.Rows(), chart.accounts.Rows()) << chart.key;
    }
    EXPECT_EQ(charts[0].key == "small" ? charts[0].title : charts[1].title, "小企业会计准则");
    EXPECT_EQ(payrun::ParseBankLayout(payrun::ReadDataFile(TALVEX_BANK_LAYOUT), "b").columns.size(), 5u);
}

} // namespace
