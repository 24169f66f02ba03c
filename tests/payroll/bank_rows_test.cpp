/*
 * Checks how a run month becomes a list of bank transfers, and the account rules behind it. The
 * first two tests start from the month worked by hand, the second after spoiling its accounts: a
 * person gets a row, is listed as unpaid, or is named in a problem, and with problems the list has
 * no rows. The last test calls the check-digit test and the digit clean-up directly.
 */
#include "payroll/BankRows.h"

#include <gtest/gtest.h>

#include "money_fixture.h"

namespace {

TEST(BankRows, OneRowPerPersonPaidWithTheRunsNetTotal)
{
    const payrun::RunMonth run = money_fixture::Month();
    const payrun::BankList list = payrun::BankRowsOf(run, false);
    EXPECT_TRUE(list.problems.empty());
    ASSERT_EQ(list.rows.size(), 3u);
    EXPECT_EQ(list.total, run.total.net);
    // In cents: 776450 + 786452 + 397500; 赵六 nets 0 and adds nothing.
    EXPECT_EQ(list.total, 1960402);
    EXPECT_EQ(list.rows[0].account, "6222021234567894");
    EXPECT_EQ(list.rows[1].account, "6217000000000000129");
    EXPECT_EQ(list.rows[2].account, "110200100012"); // a passbook: not a card's length, not checked
    EXPECT_EQ(list.rows[1].amount, 786452);
    EXPECT_EQ(list.rows[2].number, 3);
    EXPECT_EQ(list.unpaid, (std::vector<std::string>{"赵六：实发工资 0.00"}));
}

TEST(BankRows, RefusesNamingThePeople)
{
    payrun::RunMonth run = money_fixture::Month();
    run.people[0].bankAccount = "6222021234567895"; // one digit off
    // Spaces and hyphens do not count, so this is a missing account, not a malformed one.
    run.people[1].bankAccount = " - ";
    run.people[2].bankAccount = "1102001000.12"; // a third decimal's worth of a cell: not an account
    const payrun::BankList list = payrun::BankRowsOf(run, false);
    EXPECT_TRUE(list.rows.empty());
    EXPECT_EQ(list.problems,
              (std::vector<std::string>{
                  "张三（工号 "
                  "001）：卡号「6222021234567895」的校验位不对，多半有一位抄错；存折或对公账号不按卡号校验",
                  "李四：没有银行账号", "王五：银行账号「1102001000.12」只能有数字（空格和短横线不算）"}));

    // With the other two mended, the wrong check digit stands alone, and passing true lets it
    // through.
    run.people[1].bankAccount = "6217000000000000129";
    run.people[2].bankAccount = "110200100012";
    const payrun::BankList allowed = payrun::BankRowsOf(run, true);
    EXPECT_TRUE(allowed.problems.empty());
    EXPECT_EQ(allowed.rows[0].account, "6222021234567895");
}

TEST(BankRows, Luhn)
{
    // For 79927398713, doubling every second digit from the right and adding up the digits gives
    // 70, a multiple of 10; ending in 0 it gives 67.
    for (const char* good : {"4111111111111111", "6222021234567894", "79927398713"})
        EXPECT_TRUE(payrun::LuhnValid(good)) << good;
    for (const char* bad : {"4111111111111112", "79927398710", "", "12a4"})
        EXPECT_FALSE(payrun::LuhnValid(bad)) << bad;
    EXPECT_EQ(payrun::BankAccountDigits("6222　0212-3456"), "622202123456");
    // Exponent form gives nothing at all, rather than its digits run together.
    EXPECT_EQ(payrun::BankAccountDigits("6.22202E+18"), "");
}

} // namespace
