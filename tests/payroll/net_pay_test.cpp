/*
 * Checks the pay left after all deductions, first for one person and then as a search for people
 * whose pay would fall below zero. Both work from the same inputs: the list of pay items, a sheet
 * row, that row's figures and its tax. Rows, figures and taxes run parallel by index, as each
 * row's item amounts do with the item list.
 */
#include <gtest/gtest.h>

#include "core/Money.h"
#include "payroll/PayRun.h"

namespace {

using namespace ledger;

TEST(NetPay, TheGrossLessSharesAnnuityTaxAndAfterTaxItems)
{
    const std::vector<PayItem> items = {{"基本工资", PayItemKind::kEarning},
                                        {"罚款", PayItemKind::kAfterTax}};
    std::vector<PayRow> rows(2);
    std::vector<RunFigures> figures(2);
    for (std::size_t i = 0; i < 2; ++i) {
        rows[i].row = static_cast<int>(i) + 2;
        rows[i].name = i == 0 ? "张三" : "李四";
        rows[i].idNumber = i == 0 ? "A" : "B";
        rows[i].amounts[kIncome] = money::Yuan(1000);
        rows[i].amounts[kAnnuity] = money::Yuan(50);
        figures[i].employee = {money::Yuan(80), money::Yuan(20)};
    }
    figures[0].items = {money::Yuan(1000), money::Yuan(800)};
    figures[1].items = {money::Yuan(1000), money::Yuan(900)};
    // 1,000 − 100 − 50 − 10 − 800 = 40. The earning item is not added again, as kIncome already
    // holds it.
    const NetPay n = NetPayOf(items, rows[0], figures[0], money::Yuan(10));
    EXPECT_EQ(n.contributions, money::Yuan(100));
    EXPECT_EQ(n.afterTax, money::Yuan(800));
    EXPECT_EQ(n.net, money::Yuan(40));

    const std::vector<Cents> taxes = {money::Yuan(10), money::Yuan(10)};
    // The second person differs only by a fine of 900, which turns 40 into −60.
    const std::vector<BadRow> bad = NegativeNetPays(items, rows, figures, taxes);
    ASSERT_EQ(bad.size(), 1u);
    EXPECT_EQ(bad[0].row, 3);
    EXPECT_EQ(bad[0].column, "实发工资");
    EXPECT_EQ(bad[0].reason,
              "李四（B）的实发工资为负：应发合计 1000.00 − 个人社保和公积金 100.00 − 企业(职业)年金 50.00 − "
              "个人所得税 10.00 − 税后扣款 900.00 = -60.00");
    // A kind's text must read back as the same kind.
    EXPECT_EQ(PayItemKindFromText(PayItemKindText(PayItemKind::kAfterTax)), PayItemKind::kAfterTax);
    EXPECT_FALSE(PayItemKindFromText("应发 "));
}

} // namespace
