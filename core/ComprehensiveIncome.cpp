#include "core/ComprehensiveIncome.h"

#include <algorithm>
#include <array>

#include "core/FineMoney.h"

namespace iit {

using namespace fine;

namespace {

// A change of law is an edit here.
constexpr std::array<TaxRow, 3> kLabourRows{{
    {Yuan(20000), 20, Yuan(0)},
    {Yuan(50000), 30, Yuan(2000)},
    {kNoUpper, 40, Yuan(7000)},
}};

} // namespace

const PaymentRules kPaymentRules{
    .effectiveFrom = "2019-01-01",
    .fixedExpenseUpTo = Yuan(4000),
    .fixedExpense = Yuan(800),
    .expensePercent = 20,
    .authorPercent = 70,
    .flatRate = 20,
    .labourTable = {"2019-01-01", kLabourRows},
};

const SettlementRules kSettlementRules{
    .effectiveFrom = "2023-01-01",
    .incomePercent = 80,
    .authorPercent = 70,
    .basicDeduction = Yuan(60000),
    .pensionMax = Yuan(12000),
    .exemptIncomeMax = Yuan(120000),
    .exemptBalanceMax = Yuan(400),
};

std::string_view PaymentKindText(PaymentKind kind)
{
    switch (kind) {
    case PaymentKind::kLabour:
        return "劳务报酬";
    case PaymentKind::kAuthor:
        return "稿酬";
    case PaymentKind::kRoyalty:
        break;
    }
    return "特许权使用费";
}

PaymentTax ComputePaymentTax(PaymentKind kind, Cents amount)
{
    CheckAmount(amount);
    const PaymentRules& rules = kPaymentRules;
    const Fine payment = ToFine(amount);
    const Fine expense = amount <= rules.fixedExpenseUpTo ? ToFine(rules.fixedExpense)
                                                          : PercentOfFine(payment, rules.expensePercent);
    Fine income = std::max<Fine>(0, payment - expense);
    if (kind == PaymentKind::kAuthor)
        income = PercentOfFine(income, rules.authorPercent);

    PaymentTax t;
    t.kind = kind;
    t.amount = amount;
    t.expense = RoundToCent(expense);
    t.incomeAmount = RoundToCent(income);
    const TaxRow flat{kNoUpper, rules.flatRate, 0};
    const TaxRow* row = kind == PaymentKind::kLabour ? FindTaxRow(rules.labourTable, income, kFinePerCent)
        : income > 0                                 ? &flat
                                                     : nullptr;
    if (row) {
        t.rate = row->rate;
        t.quickDeduction = row->quickDeduction;
        t.tax = TaxOnFine(row, income);
    }
    return t;
}

std::string_view FilingKey(Filing filing)
{
    switch (filing) {
    case Filing::kRefund:
        return "refund";
    case Filing::kPay:
        return "pay";
    case Filing::kExempt:
        return "exempt";
    case Filing::kNone:
        break;
    }
    return "none";
}

std::string_view FilingText(Filing filing)
{
    switch (filing) {
    case Filing::kRefund:
        return "申请退税";
    case Filing::kPay:
        return "补缴税款";
    case Filing::kExempt:
        return "免于汇算";
    case Filing::kNone:
        break;
    }
    return "无需补退";
}

AnnualSettlement ComputeAnnualSettlement(const AnnualInput& in)
{
    for (const Cents amount : {in.wages, in.labour, in.author, in.royalty, in.bonus, in.special,
                               in.additional, in.other, in.pension, in.prepaid})
        CheckAmount(amount);
    const SettlementRules& rules = kSettlementRules;
    const bool joined = in.bonusMethod == BonusMethod::kCombined;

    const Fine labour = PercentOfFine(ToFine(in.labour), rules.incomePercent);
    const Fine author =
        PercentOfFine(PercentOfFine(ToFine(in.author), rules.incomePercent), rules.authorPercent);
    const Fine royalty = PercentOfFine(ToFine(in.royalty), rules.incomePercent);
    const Fine income = ToFine(in.wages) + labour + author + royalty + (joined ? ToFine(in.bonus) : 0);

    AnnualSettlement s;
    s.income = in.wages + in.labour + in.author + in.royalty + (joined ? in.bonus : 0);
    s.labourAmount = RoundToCent(labour);
    s.authorAmount = RoundToCent(author);
    s.royaltyAmount = RoundToCent(royalty);
    s.incomeAmount = RoundToCent(income);
    s.basicDeduction = rules.basicDeduction;
    s.pensionDeduction = std::min(in.pension, rules.pensionMax);
    s.deductions = s.basicDeduction + in.special + in.additional + in.other + s.pensionDeduction;

    const Fine taxable = income - ToFine(s.deductions);
    if (const TaxRow* row = FindTaxRow(kAnnualTaxTable, taxable, kFinePerCent)) {
        s.taxable = RoundToCent(taxable);
        s.rate = row->rate;
        s.quickDeduction = row->quickDeduction;
        s.tax = TaxOnFine(row, taxable);
    }
    if (!joined)
        s.bonusTax = SeparateBonusTax(in.bonus);

    s.prepaid = in.prepaid;
    s.balance = s.tax - s.prepaid;
    if (s.balance < 0)
        s.filing = Filing::kRefund;
    else if (s.balance == 0)
        s.filing = Filing::kNone;
    else if (s.income <= rules.exemptIncomeMax || s.balance <= rules.exemptBalanceMax)
        s.filing = Filing::kExempt;
    else
        s.filing = Filing::kPay;
    return s;
}

} // namespace iit
