#include "payroll/LumpRows.h"

#include <algorithm>

#include "core/Withholding.h"

namespace ledger {

const std::array<AmountColumn, kLumpAmountCount> kLumpColumns = {{
    {"收入", "income"},
    {"免税收入", "exempt"},
    {"减免税额", "relief"},
}};

std::string_view LumpKindText(SheetKind kind)
{
    switch (kind) {
    case SheetKind::kSeverance:
        return iit::OneOffKindText(iit::OneOffKind::kSeverance);
    case SheetKind::kEarlyRetirement:
        return iit::OneOffKindText(iit::OneOffKind::kEarlyRetirement);
    case SheetKind::kEquity:
    default:
        break;
    }
    return iit::OneOffKindText(iit::OneOffKind::kEquity);
}

std::string_view LumpKindKey(SheetKind kind)
{
    switch (kind) {
    case SheetKind::kSeverance:
        return "severance";
    case SheetKind::kEarlyRetirement:
        return "early-retirement";
    default:
        return "equity";
    }
}

LumpTaxFigures LumpTaxOf(SheetKind kind, const std::array<Cents, kLumpAmountCount>& amounts, int years,
                         Cents earlier)
{
    LumpTaxFigures f;
    f.income = amounts[kLumpIncome];
    switch (kind) {
    case SheetKind::kSeverance: {
        // The exempt part is the clerk's (3 × the local average wage): the rest by the annual table.
        f.exempt = std::min(amounts[kLumpExempt], f.income);
        f.taxable = f.income - f.exempt;
        if (const iit::TaxRow* row = iit::FindTaxRow(iit::kAnnualTaxTable, f.taxable)) {
            f.rate = row->rate;
            f.quickDeduction = row->quickDeduction;
        }
        f.taxDue = iit::TaxOn(iit::kAnnualTaxTable, f.taxable);
        break;
    }
    case SheetKind::kEarlyRetirement: {
        const iit::EarlyRetirementTax t = iit::ComputeEarlyRetirementTax(f.income, years);
        f.years = t.years;
        f.taxable = t.taxablePerYear;
        f.rate = t.rate;
        f.quickDeduction = t.quickDeduction;
        f.taxDue = t.tax;
        break;
    }
    default: {
        // The earlier grants' tax is the table on their total: each one's rule took the table on
        // the total so far less what came before.
        earlier = std::clamp<Cents>(earlier, 0, iit::kMaxMoney - f.income); // a year's total is in range
        const Cents earlierTax = iit::TaxOn(iit::kAnnualTaxTable, earlier);
        const iit::EquityTax t = iit::ComputeEquityTax(f.income, earlier, earlierTax);
        f.earlier = t.earlier;
        f.taxable = t.total;
        f.rate = t.rate;
        f.quickDeduction = t.quickDeduction;
        f.taxTotal = t.taxTotal;
        f.earlierTax = t.earlierTax;
        f.taxDue = t.tax;
        break;
    }
    }
    f.relief = std::min(amounts[kLumpRelief], f.taxDue);
    f.tax = f.taxDue - f.relief;
    return f;
}

} // namespace ledger
