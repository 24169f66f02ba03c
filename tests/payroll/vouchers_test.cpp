/*
 * Turns a fixed January 2026 run into vouchers and checks their accounts, departments and cents,
 * then the runs that cannot be posted. The run comes from money_fixture and the accounts from the
 * shipped charts, looked up by key; PayrollVouchers joins them with a date and a first number.
 * ExpectLines compares one voucher with its expected lines and checks that it balances. A test
 * that needs an odd run changes its own copy. The last two tests need no run: they check dates and
 * the account table by themselves.
 */
#include "payroll/Vouchers.h"

#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "money_fixture.h"

namespace {

using payrun::AccountUse;
using payrun::Voucher;
using payrun::VoucherLine;

// Reads the shipped file anew on each call, so a change to the charts users get shows up in these
// tests. An unknown key records a failure and yields an empty table.
payrun::Accounts Chart(std::string_view key)
{
    std::ifstream in(TALVEX_SHIPPED_CHARTS, std::ios::binary);
    // The extra parentheses around the first argument keep this from being parsed as a function
    // declaration.
    const std::string json((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (payrun::AccountChart& chart : payrun::ParseAccountCharts(json))
        if (chart.key == key)
            return std::move(chart.accounts);
    ADD_FAILURE() << "no chart " << key;
    return {};
}

// One voucher line in cents; the side that is not posted is 0.
struct Expected {
    std::string code, department;
    iit::Cents debit, credit;
};

void ExpectLines(const Voucher& voucher, const std::vector<Expected>& expected)
{
    // Stops before the loop can index past a shorter voucher. It leaves this helper alone, so the
    // calling test goes on to its next voucher.
    ASSERT_EQ(voucher.lines.size(), expected.size()) << voucher.summary;
    iit::Cents debits = 0, credits = 0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const VoucherLine& line = voucher.lines[i];
        EXPECT_EQ(line.accountCode, expected[i].code) << voucher.summary << " line " << i;
        EXPECT_EQ(line.department, expected[i].department) << voucher.summary << " line " << i;
        EXPECT_EQ(line.debit, expected[i].debit) << voucher.summary << " line " << i;
        EXPECT_EQ(line.credit, expected[i].credit) << voucher.summary << " line " << i;
        debits += line.debit, credits += line.credit;
    }
    // Sums the voucher's own figures, so it also catches an expected table that was written out of
    // balance.
    EXPECT_EQ(debits, credits) << voucher.summary;
}

TEST(Vouchers, ThreeDepartmentsAndASplitPersonBalanceToTheCent)
{
    const payrun::RunMonth run = money_fixture::Month();
    const std::vector<Voucher> vouchers =
        payrun::PayrollVouchers(run, Chart("small"), payrun::LastDayOf(run.month), 7);
    ASSERT_EQ(vouchers.size(), 4u);
    EXPECT_EQ(vouchers[0].summary, "计提2026年1月工资");
    EXPECT_EQ(vouchers[1].summary, "计提2026年1月社保");
    EXPECT_EQ(vouchers[2].summary, "计提2026年1月公积金");
    EXPECT_EQ(vouchers[3].summary, "发放2026年1月工资");
    // The first number was given as 7, so the four run 7, 8, 9, 10, and they share the one date.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(vouchers[i].number, 7 + i);
        EXPECT_EQ(vouchers[i].date, (payrun::VoucherDate{2026, 1, 31}));
    }
    // 张三 10000.00 and 李四's 3300.01 (of 10000.02: .66/.66/.68, the second cent to the tie's
    // earlier) in 研发部; 销售部 also 赵六's 0; 王五 unassigned. Together the run's 应发合计.
    ExpectLines(vouchers[0],
                {{"5602.01", "研发部", 1330001, 0},
                 {"5601.01", "销售部", 330000, 0},
                 {"5602.01", "管理部", 340001, 0},
                 {"5602.01", "未分配部门", 500000, 0},
                 {"2211.01", "", 0, 2500002}});
    // Ties the literal in the credit line to the run, so the split between departments neither
    // loses nor adds a cent.
    EXPECT_EQ(2500002, run.total.gross);
    // The employer's pension, medical and unemployment: 李四's 950.01 medical leaves 管理部 a cent.
    ExpectLines(vouchers[1],
                {{"5602.02", "研发部", 345800, 0},
                 {"5601.02", "销售部", 85800, 0},
                 {"5602.02", "管理部", 88401, 0},
                 {"5602.02", "未分配部门", 130000, 0},
                 {"2211.02", "", 0, 650001}});
    // The housing fund divides without a remainder: 张三's 1000.00 and 330.00 of 李四's 1000.00 make
    // 研发部's 1330.00.
    ExpectLines(vouchers[2],
                {{"5602.03", "研发部", 133000, 0},
                 {"5601.03", "销售部", 33000, 0},
                 {"5602.03", "管理部", 34000, 0},
                 {"5602.03", "未分配部门", 50000, 0},
                 {"2211.03", "", 0, 250000}});
    // No annuity this month: its line is left out.
    ExpectLines(vouchers[3],
                {{"2211.01", "", 2500002, 0},
                 {"2241.01", "", 0, 262500},
                 {"2241.02", "", 0, 250000},
                 {"2221.01", "", 0, 17100},
                 {"2241.04", "", 0, 10000},
                 {"1002", "", 0, 1960402}});
    // The bank pays what is left of the gross: 25000.02 − 2625.00 − 2500.00 − 171.00 − 100.00 =
    // 19604.02.
    EXPECT_EQ(1960402, run.total.net);
}

TEST(Vouchers, EnterpriseChartAndADepartmentsOwnAccount)
{
    // The date is the caller's choice and need not fall in the run's month. With no first number
    // given, numbering starts at 1.
    const std::vector<Voucher> vouchers =
        payrun::PayrollVouchers(money_fixture::Month(), Chart("enterprise"), {2026, 2, 5});
    EXPECT_EQ(vouchers[0].lines[1].accountCode, "6601.01"); // 销售部 → 销售费用
    // 研发部 has no row of its own in this chart and takes the default cost account.
    EXPECT_EQ(vouchers[0].lines[0].accountCode, "6602.01");
    EXPECT_EQ(vouchers[0].number, 1);
}

TEST(Vouchers, AVoucherWithoutLinesIsLeftOutAndTheNumbersRunOn)
{
    payrun::RunMonth run = money_fixture::Month();
    run.funds.pop_back(); // a city without a housing fund
    for (payrun::RunPerson& p : run.people) {
        // The dropped share goes back into the net before it is popped, since a person's figures
        // must still add up or the run is refused.
        p.net += p.employee.back();
        p.employee.pop_back(), p.employer.pop_back();
    }
    const std::vector<Voucher> vouchers = payrun::PayrollVouchers(run, Chart("small"), {2026, 1, 31});
    // The housing fund voucher would have no lines, so three remain and the payout takes number 3
    // with no gap.
    ASSERT_EQ(vouchers.size(), 3u);
    EXPECT_EQ(vouchers[2].summary, "发放2026年1月工资");
    EXPECT_EQ(vouchers[2].number, 3);
}

TEST(Vouchers, RefusesARunItCannotPost)
{
    payrun::RunMonth run = money_fixture::Month();
    // Add returns the problem, or nothing when the row is accepted, so ASSERT_FALSE means the row
    // went in. With just these two uses, the run's other postings have no account, and the whole
    // run is refused.
    payrun::Accounts partial;
    ASSERT_FALSE(partial.Add("工资费用", "", "6602", "管理费用"));
    ASSERT_FALSE(partial.Add("应付工资", "", "2211", "应付职工薪酬"));
    EXPECT_THROW(payrun::PayrollVouchers(run, partial, {2026, 1, 31}), payrun::VoucherError);

    run.people[2].department = "研发部:50;销售部:40";
    try {
        payrun::PayrollVouchers(run, Chart("small"), {2026, 1, 31});
        // Reached if nothing was thrown; without it a run that posts would pass unnoticed.
        ADD_FAILURE();
    } catch (const payrun::VoucherError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "王五的部门「研发部:50;销售部:40」有误：各部门比例合计 90，须恰为 100");
    }
    // The first voucher number must be at least 1.
    EXPECT_THROW(payrun::PayrollVouchers(money_fixture::Month(), Chart("small"), {2026, 1, 31}, 0),
                 payrun::VoucherError);
    // Starts from a fresh run, or the bad department above would cause the throw instead of the
    // changed net.
    run = money_fixture::Month();
    run.people[0].net += 1; // figures that do not add up are never posted
    EXPECT_THROW(payrun::PayrollVouchers(run, Chart("small"), {2026, 1, 31}), payrun::VoucherError);
}

TEST(Vouchers, Dates)
{
    EXPECT_EQ(payrun::ParseVoucherDate("2024-02-29"), (payrun::VoucherDate{2024, 2, 29}));
    // In turn: no leap day in 2025, month 13, parts without their leading zeros, day 0, the wrong
    // separator, and no text.
    for (const char* bad : {"2025-02-29", "2026-13-01", "2026-1-5", "2026-01-00", "2026/01/05", ""})
        EXPECT_FALSE(payrun::ParseVoucherDate(bad)) << bad;
    EXPECT_EQ(payrun::LastDayOf({2024, 2}), (payrun::VoucherDate{2024, 2, 29}));
    const payrun::VoucherDate date{2026, 1, 5};
    EXPECT_EQ(payrun::FormatVoucherDate(date, "YYYY-MM-DD"), "2026-01-05");
    EXPECT_EQ(payrun::FormatVoucherDate(date, "YYYYMMDD"), "20260105");
    // A single M or D writes the number without padding, where MM and DD give two digits.
    EXPECT_EQ(payrun::FormatVoucherDate(date, "YYYY年M月D日"), "2026年1月5日");
}

TEST(Accounts, RefusesBadRowsAndFallsBackToTheDefault)
{
    payrun::Accounts accounts;
    EXPECT_EQ(accounts.Add("工资费用", "", "5602", "管理费用"), std::nullopt);
    EXPECT_EQ(accounts.Add("工资费用", "销售部", "5601.01", "销售费用"), std::nullopt);
    // These are tried against the two rows accepted above, which is what makes the third and
    // fourth entries duplicates: one repeats the default, the other 销售部's own row.
    const struct {
        const char *use, *department, *code, *problem;
    } refused[] = {
        {"奖金费用", "", "5602",
         "用途「奖金费用」不认识；用途是 工资费用、社保费用、公积金费用、应付工资、应付社保、"
         "应付公积金、代扣社保、代扣公积金、代扣个税、税后扣款、银行存款、代扣年金 之一"},
        {"工资费用", "", "6602", "用途「工资费用」（默认）给了两次"},
        {"工资费用", "销售部", "6601", "用途「工资费用」在部门「销售部」给了两次"},
        {"银行存款", "销售部", "1002", "用途「银行存款」不分部门，部门须留空"},
        {"银行存款", "", "1002-01", "科目代码「1002-01」只能由数字和小数点组成"},
        {"银行存款", "", "1002.", "科目代码「1002.」只能由数字和小数点组成"},
        {"银行存款", "", "", "科目代码为空"},
    };
    for (const auto& r : refused)
        EXPECT_EQ(accounts.Add(r.use, r.department, r.code, "名称"), r.problem) << r.code;
    EXPECT_EQ(accounts.Find(AccountUse::kWageCost, "销售部")->code, "5601.01");
    // 研发部 has no row, so the one with the empty department answers.
    EXPECT_EQ(accounts.Find(AccountUse::kWageCost, "研发部")->code, "5602");
    // The four bank rows above were refused and must have left nothing behind. A use without a row
    // gives null, not another use's account.
    EXPECT_EQ(accounts.Find(AccountUse::kBank, ""), nullptr);
}

} // namespace
