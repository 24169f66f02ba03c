// Labour, author's fees and royalties per payment, and the annual settlement.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "core/ComprehensiveIncome.h"
#include "tests/core/money_cases.h"

namespace {

using namespace iit;

using money_test::Money;

// Every edge of the 800 rule and of the labour table, and a half cent rounded up.
TEST(PaymentTax, EachKindAtEveryEdge)
{
    // Each row gives one payment as typed and its results as shown text, so a rounding error of
    // one cent shows up as a different string.
    const struct {
        PaymentKind kind;
        const char* amount;
        // The expense stays at the flat 800.00 even for payments smaller than that. It is not cut
        // down to the payment, and it is the income amount that stops at zero.
        const char* expense;
        // Payment less expense, and for kAuthor 70 % of that: 1,000 gives (1,000 − 800) × 70 % =
        // 140.00.
        const char* incomeAmount;
        // A whole percentage, 0 when no income amount is left. Only kLabour climbs to 30 and 40;
        // the other two kinds stay at 20 however large the payment, as the 1,000,000 royalty
        // shows.
        int rate;
        // Keeps the tax continuous where the labour rate steps up. At an income amount of 50,000,
        // 30 % less 2,000 and 40 % less 7,000 both give 13,000, so at the edges the rate and this
        // field show which row was used, and the tax does not.
        const char* quickDeduction;
        const char* tax;
    } cases[] = {
        {PaymentKind::kLabour, "0", "800.00", "0.00", 0, "0.00", "0.00"},
        {PaymentKind::kLabour, "800", "800.00", "0.00", 0, "0.00", "0.00"},
        {PaymentKind::kLabour, "800.01", "800.00", "0.01", 20, "0.00", "0.00"},
        {PaymentKind::kLabour, "1000", "800.00", "200.00", 20, "0.00", "40.00"},
        {PaymentKind::kLabour, "4000", "800.00", "3200.00", 20, "0.00", "640.00"},
        // Above 4,000 the expense is 20 %: 800.002, an income amount of 3,200.008.
        {PaymentKind::kLabour, "4000.01", "800.00", "3200.01", 20, "0.00", "640.00"},
        {PaymentKind::kLabour, "25000", "5000.00", "20000.00", 20, "0.00", "4000.00"},
        {PaymentKind::kLabour, "25000.01", "5000.00", "20000.01", 30, "2000.00", "4000.00"},
        {PaymentKind::kLabour, "50000", "10000.00", "40000.00", 30, "2000.00", "10000.00"},
        {PaymentKind::kLabour, "62500", "12500.00", "50000.00", 30, "2000.00", "13000.00"},
        {PaymentKind::kLabour, "62500.01", "12500.00", "50000.01", 40, "7000.00", "13000.00"},
        {PaymentKind::kLabour, "100000", "20000.00", "80000.00", 40, "7000.00", "25000.00"},
        {PaymentKind::kAuthor, "100", "800.00", "0.00", 0, "0.00", "0.00"},
        // 0.25 × 70 % = 0.175 shows 0.18; its 20 %, 0.035, is taxed 0.04.
        {PaymentKind::kAuthor, "800.25", "800.00", "0.18", 20, "0.00", "0.04"},
        {PaymentKind::kAuthor, "1000", "800.00", "140.00", 20, "0.00", "28.00"},
        {PaymentKind::kAuthor, "4000", "800.00", "2240.00", 20, "0.00", "448.00"},
        {PaymentKind::kAuthor, "4000.01", "800.00", "2240.01", 20, "0.00", "448.00"},
        {PaymentKind::kAuthor, "50000", "10000.00", "28000.00", 20, "0.00", "5600.00"},
        {PaymentKind::kRoyalty, "3000", "800.00", "2200.00", 20, "0.00", "440.00"},
        {PaymentKind::kRoyalty, "50000", "10000.00", "40000.00", 20, "0.00", "8000.00"},
        {PaymentKind::kRoyalty, "1000000", "200000.00", "800000.00", 20, "0.00", "160000.00"},
    };
    for (const auto& c : cases) {
        const PaymentTax t = ComputePaymentTax(c.kind, Money(c.amount));
        // The kind's number and the typed amount go into every message, because all rows share
        // these same assertions.
        const std::string what = std::to_string(static_cast<int>(c.kind)) + " " + c.amount;
        EXPECT_EQ(t.amount, Money(c.amount)) << what;
        EXPECT_EQ(FormatMoney(t.expense), c.expense) << what;
        EXPECT_EQ(FormatMoney(t.incomeAmount), c.incomeAmount) << what;
        EXPECT_EQ(t.rate, c.rate) << what;
        EXPECT_EQ(FormatMoney(t.quickDeduction), c.quickDeduction) << what;
        EXPECT_EQ(FormatMoney(t.tax), c.tax) << what;
    }
}

TEST(PaymentTax, WidestAmountAndOutOfRange)
{
    // The largest accepted amount is 9,999,999,999,999,999 cents. Multiplied by 80 and then by 40
    // it passes 3 × 10^19, more than a 64-bit integer holds, and a double cannot represent every
    // cent at this size. A change to the arithmetic that is exact for ordinary amounts can still
    // fail here.
    const PaymentTax widest = ComputePaymentTax(PaymentKind::kLabour, kMaxMoney);
    EXPECT_EQ(widest.rate, 40);
    // 99,999,999,999,999.99 × 80 % × 40 % − 7,000, exactly.
    EXPECT_EQ(FormatMoney(widest.tax), "31999999993000.00");
    // 56 % of the maximum is 55,999,999,999,999.9944, which rounds down, while the tax above ends
    // in .9968 before rounding and goes up. Together they cover both directions at full width.
    EXPECT_EQ(FormatMoney(ComputePaymentTax(PaymentKind::kAuthor, kMaxMoney).incomeAmount),
              "55999999999999.99");
    // The accepted range includes both ends: 0 and kMaxMoney compute in the tests above, and one
    // cent beyond either end throws.
    EXPECT_THROW(ComputePaymentTax(PaymentKind::kRoyalty, -1), std::invalid_argument);
    EXPECT_THROW(ComputePaymentTax(PaymentKind::kRoyalty, kMaxMoney + 1), std::invalid_argument);
}

TEST(AnnualSettlement, Cases)
{
    struct Case {
        const char* what;
        // Fields a row leaves out keep their defaults. Designated initializers must follow the
        // order in which AnnualInput declares its fields, so a row that names them in another
        // order does not compile.
        AnnualInput in;
        const char* incomeAmount;
        // Contains a fixed 60,000 besides the inputs. In the refund row 60,000 + 20,000 + 12,000 +
        // 1,000 + 12,000 of pension makes 105,000.
        const char* deductions;
        // Income amount less deductions, never below zero: wages of 50,000 against 60,000 give
        // 0.00 and rate 0, and whatever was prepaid comes back.
        const char* taxable;
        int rate;
        const char* tax;
        // The tax on a bonus taxed separately, 36,000 × 3 % = 1,080. It stays out of the balance;
        // a joined bonus leaves it at zero and raises the income amount instead.
        const char* bonusTax;
        const char* balance;
        // Follows the sign of the balance first: negative is kRefund, zero is kNone. A positive
        // balance is kExempt if the gross income is at most 120,000 or the balance at most 400,
        // and kPay otherwise.
        Filing filing;
    };
    const Case cases[] = {
        {"owes little on a small income",
         {.wages = Yuan(120000), .special = Yuan(12000), .additional = Yuan(24000)},
         "120000.00",
         "96000.00",
         "24000.00",
         3,
         "720.00",
         "0.00",
         "720.00",
         Filing::kExempt},
        // 200,000 + 8,000 + 5,600 + 8,000; the pension held to 12,000.
        {"all kinds, a refund",
         {.wages = Yuan(200000),
          .labour = Yuan(10000),
          .author = Yuan(10000),
          .royalty = Yuan(10000),
          .special = Yuan(20000),
          .additional = Yuan(12000),
          .other = Yuan(1000),
          .pension = Yuan(15000),
          .prepaid = Yuan(10000)},
         "221600.00",
         "105000.00",
         "116600.00",
         10,
         "9140.00",
         "0.00",
         "-860.00",
         Filing::kRefund},
        {"pays",
         {.wages = Yuan(300000), .special = Yuan(30000), .prepaid = Yuan(20000)},
         "300000.00",
         "90000.00",
         "210000.00",
         20,
         "25080.00",
         "0.00",
         "5080.00",
         Filing::kPay},
        {"owes 380",
         {.wages = Yuan(300000), .special = Yuan(30000), .prepaid = Yuan(24700)},
         "300000.00",
         "90000.00",
         "210000.00",
         20,
         "25080.00",
         "0.00",
         "380.00",
         Filing::kExempt},
        {"owes 400",
         {.wages = Yuan(300000), .special = Yuan(30000), .prepaid = Yuan(24680)},
         "300000.00",
         "90000.00",
         "210000.00",
         20,
         "25080.00",
         "0.00",
         "400.00",
         Filing::kExempt},
        {"owes 400.01",
         {.wages = Yuan(300000), .special = Yuan(30000), .prepaid = Money("24679.99")},
         "300000.00",
         "90000.00",
         "210000.00",
         20,
         "25080.00",
         "0.00",
         "400.01",
         Filing::kPay},
        {"owes nothing",
         {.wages = Yuan(300000), .special = Yuan(30000), .prepaid = Yuan(25080)},
         "300000.00",
         "90000.00",
         "210000.00",
         20,
         "25080.00",
         "0.00",
         "0.00",
         Filing::kNone},
        {"income 120,000",
         {.wages = Yuan(120000)},
         "120000.00",
         "60000.00",
         "60000.00",
         10,
         "3480.00",
         "0.00",
         "3480.00",
         Filing::kExempt},
        {"income 120,000.01",
         {.wages = Money("120000.01")},
         "120000.01",
         "60000.00",
         "60000.01",
         10,
         "3480.00",
         "0.00",
         "3480.00",
         Filing::kPay},
        // The gross labour counts toward 120,000; 20,001 × 80 % toward the income amount.
        {"gross income",
         {.wages = Yuan(100000), .labour = Yuan(20001)},
         "116000.80",
         "60000.00",
         "56000.80",
         10,
         "3080.08",
         "0.00",
         "3080.08",
         Filing::kPay},
        {"bonus separate",
         {.wages = Yuan(200000), .bonus = Yuan(36000)},
         "200000.00",
         "60000.00",
         "140000.00",
         10,
         "11480.00",
         "1080.00",
         "11480.00",
         Filing::kPay},
        {"bonus joined",
         {.wages = Yuan(200000), .bonus = Yuan(36000), .bonusMethod = BonusMethod::kCombined},
         "236000.00",
         "60000.00",
         "176000.00",
         20,
         "18280.00",
         "0.00",
         "18280.00",
         Filing::kPay},
        {"nothing taxable",
         {.wages = Yuan(50000), .prepaid = Yuan(100)},
         "50000.00",
         "60000.00",
         "0.00",
         0,
         "0.00",
         "0.00",
         "-100.00",
         Filing::kRefund},
        // Fractions of a cent count: 0.008 + 0.0056 + 0.008 shows 0.02.
        {"fractions",
         {.labour = 1, .author = 1, .royalty = 1},
         "0.02",
         "60000.00",
         "0.00",
         0,
         "0.00",
         "0.00",
         "0.00",
         Filing::kNone},
    };
    for (const Case& c : cases) {
        const AnnualSettlement s = ComputeAnnualSettlement(c.in);
        EXPECT_EQ(FormatMoney(s.incomeAmount), c.incomeAmount) << c.what;
        EXPECT_EQ(FormatMoney(s.deductions), c.deductions) << c.what;
        EXPECT_EQ(FormatMoney(s.taxable), c.taxable) << c.what;
        EXPECT_EQ(s.rate, c.rate) << c.what;
        EXPECT_EQ(FormatMoney(s.tax), c.tax) << c.what;
        EXPECT_EQ(FormatMoney(s.bonusTax), c.bonusTax) << c.what;
        EXPECT_EQ(FormatMoney(s.balance), c.balance) << c.what;
        EXPECT_EQ(s.filing, c.filing) << c.what;
        // Holds exactly in cents because the tax is already rounded when the prepaid amount is
        // taken off.
        EXPECT_EQ(s.balance, s.tax - s.prepaid) << c.what;
    }
    // Rows are picked by index here and for the joined bonus below, so a row inserted earlier in
    // the table means changing both indexes.
    const AnnualSettlement all = ComputeAnnualSettlement(cases[1].in);
    // Gross income, before any expense is taken off: 200,000 + 3 × 10,000, against an income
    // amount of 221,600.
    EXPECT_EQ(all.income, Yuan(230000));
    EXPECT_EQ(all.labourAmount, Yuan(8000));
    EXPECT_EQ(all.authorAmount, Yuan(5600));
    EXPECT_EQ(all.royaltyAmount, Yuan(8000));
    EXPECT_EQ(all.pensionDeduction, Yuan(12000));
    // Belongs to the 10 % row: 116,600 × 10 % − 2,520 = 9,140.
    EXPECT_EQ(all.quickDeduction, Yuan(2520));
    EXPECT_EQ(ComputeAnnualSettlement(cases[11].in).income, Yuan(236000)); // the joined bonus
    EXPECT_EQ(FilingText(Filing::kRefund), "申请退税");
    EXPECT_EQ(FilingText(Filing::kExempt), "免于汇算");
}

// The annual table at every edge: taxable exactly at an edge takes the lower row.
TEST(AnnualSettlement, AnnualTableEdges)
{
    const struct {
        const char* taxable;
        int rate;
        const char* tax;
    } cases[] = {
        {"36000.00", 3, "1080.00"},     {"36000.01", 10, "1080.00"},    {"144000.00", 10, "11880.00"},
        {"144000.01", 20, "11880.00"},  {"300000.00", 20, "43080.00"},  {"300000.01", 25, "43080.00"},
        {"420000.00", 25, "73080.00"},  {"420000.01", 30, "73080.00"},  {"660000.00", 30, "145080.00"},
        {"660000.01", 35, "145080.00"}, {"960000.00", 35, "250080.00"}, {"960000.01", 45, "250080.00"},
    };
    for (const auto& c : cases) {
        // Adding the fixed 60,000 deduction back makes the taxable amount land exactly on the edge
        // under test. The next check confirms that it did; if that deduction changed, the rows
        // would miss their edges.
        const AnnualSettlement s = ComputeAnnualSettlement({.wages = Money(c.taxable) + Yuan(60000)});
        EXPECT_EQ(FormatMoney(s.taxable), c.taxable);
        // The rate is what tells the two sides of an edge apart. 36,000.01 × 10 % − 2,520 is
        // 1,080.001, shown as the same 1,080.00 that 3 % gives at 36,000.
        EXPECT_EQ(s.rate, c.rate) << c.taxable;
        EXPECT_EQ(FormatMoney(s.tax), c.tax) << c.taxable;
    }
    // Holding the pension to 12,000 would not stop a negative one, which would raise the taxable
    // amount, so it has to be refused as input.
    EXPECT_THROW(ComputeAnnualSettlement({.pension = -1}), std::invalid_argument);
    // Every input at its widest still computes without overflow.
    const Cents m = kMaxMoney;
    // Filled by position, so it depends on the field order: five incomes, the bonus method, then
    // the deductions and the prepaid tax at zero. kCombined brings the bonus into the income.
    const AnnualSettlement widest =
        ComputeAnnualSettlement({m, m, m, m, m, BonusMethod::kCombined, 0, 0, 0, 0, 0});
    EXPECT_EQ(widest.rate, 45);
    // The total is five times kMaxMoney, so the limit applies to each input and not to the sums
    // made from them.
    EXPECT_EQ(widest.income, 5 * m);
}

} // namespace
