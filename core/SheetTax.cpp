#include "core/SheetTax.h"

#include <algorithm>

#include "core/Withholding.h"

namespace iit {

namespace {

// The labour items of the tax client's sheet that are paid and taxed one payment at a time.
constexpr std::string_view kLabourItems[] = {"一般劳务报酬所得", "其他非连续劳务报酬"};

// What is left of `amount` after `off`, never below 0.
Cents Less(Cents amount, Cents off) { return std::max<Cents>(0, amount - off); }

} // namespace

std::optional<PaymentKind> LabourKind(std::string_view item)
{
    if (std::find(std::begin(kLabourItems), std::end(kLabourItems), item) != std::end(kLabourItems))
        return PaymentKind::kLabour;
    return std::nullopt;
}

BonusTaxFigures BonusSheetTax(Cents bonus, Cents taxFree, Cents other, Cents donation, Cents reliefs)
{
    BonusTaxFigures f;
    f.bonus = bonus;
    f.taxFree = taxFree;
    f.other = other;
    f.donation = donation;
    f.taxable = Less(f.bonus, f.taxFree + f.other + f.donation);
    if (const TaxRow* row = FindTaxRow(kMonthlyTaxTable, f.taxable, 12)) {
        f.rate = row->rate;
        f.quickDeduction = row->quickDeduction;
    }
    f.taxDue = SeparateBonusTax(f.taxable);
    f.relief = std::min(f.taxDue, reliefs);
    f.tax = f.taxDue - f.relief;
    return f;
}

LabourTaxFigures LabourSheetTax(PaymentKind kind, Cents income, Cents taxFree, Cents deductions,
                                Cents reliefs)
{
    LabourTaxFigures f;
    f.income = income;
    f.taxFree = taxFree;
    f.deductions = deductions;
    const PaymentTax t = ComputePaymentTax(kind, Less(f.income, f.taxFree + f.deductions));
    f.expense = t.expense;
    f.incomeAmount = t.incomeAmount;
    f.rate = t.rate;
    f.quickDeduction = t.quickDeduction;
    f.taxDue = t.tax;
    f.relief = std::min(f.taxDue, reliefs);
    f.tax = f.taxDue - f.relief;
    return f;
}

} // namespace iit
