#pragma once
// The cumulative withholding rule (累计预扣法) over a person's rows in the ledger, month by month
// through a year: what each month's row adds, and that month's figures and tax.
#include <array>

#include "core/Withholding.h"
#include "ledger/PaySheet.h"

namespace ledger {

// A row's figures as the rule reads them; PayRow and the ledger's stored rows both give these.
struct MonthFigures {
    int month = 0; // 1..12
    std::array<Cents, kPayAmountCount> amounts{};
    bool lowIncome = false;
    bool firstWages = false;
};

// A month's figures and tax by the rule.
struct MonthResult {
    Cents cumulativeIncome = 0; // 累计收入额: Σ (本期收入 − 本期免税收入)
    Cents cumulativeAllowance = 0; // 累计减除费用
    Cents cumulativeSpecial = 0; // 累计专项扣除
    Cents cumulativeAdditional = 0; // 累计专项附加扣除
    Cents cumulativeOther = 0; // 累计其他扣除
    Cents cumulativeTaxable = 0; // 累计应纳税所得额, 0 when the deductions reach the income
    int rate = 0; // whole percent
    Cents quickDeduction = 0; // 速算扣除数
    Cents cumulativeTax = 0; // 累计应纳税额
    Cents cumulativeRelief = 0; // 累计减免税额
    Cents withheldBefore = 0; // 累计已预扣预缴税额
    Cents tax = 0; // 本期应预扣预缴税额
};

// One person's year so far. Feed it the person's rows in month order; each Add gives that
// month's figures.
class PersonYearRule {
public:
    // Starts from opening figures (those of January to the month before the first row).
    void SetOpening(const std::array<Cents, kOpeningFigureCount>& opening);
    MonthResult Add(const MonthFigures& row);

private:
    Cents FIncome = 0; // Σ (本期收入 − 本期免税收入)
    Cents FSpecial = 0; // Σ the four insurance and fund shares
    Cents FOther = 0; // Σ the five other deductions, without 个人养老金
    Cents FRelief = 0;
    Cents FWithheld = 0;
    Cents FOpeningAllowance = 0;
    int FRows = 0;
};

} // namespace ledger
