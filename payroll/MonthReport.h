#pragma once
// A month's withholding for everyone in the ledger's sheet of that month: each person's row by
// the cumulative rule, the 合计, and the month's bonus and labour payments with their taxes.
#include <string>
#include <vector>

#include "core/Money.h"
#include "core/Withholding.h"
#include "core/YearMonth.h"
#include "payroll/Import.h"
#include "payroll/IncomeRows.h"
#include "payroll/LumpRows.h"

namespace ledger {

using iit::Cents;

// One person's month: who, and the month's row by the cumulative rule (its wage is the sheet's
// 本期收入).
struct ReportRow : iit::MonthRow {
    std::string employeeNumber; // 工号, may be empty
    std::string name; // 姓名
    std::string idType; // 证件类型
    std::string idNumber; // 证件号码
};

// Who a bonus or a labour payment went to.
struct IncomePerson {
    std::string employeeNumber; // 工号 of the sheet's (first) row, may be empty
    std::string name;
    std::string idType;
    std::string idNumber;
};

// A year-end bonus of the month's bonus sheet (全年一次性奖金收入), taxed on its own.
struct BonusLine : IncomePerson {
    YearMonth month;
    BonusTaxFigures figures;
};

// A labour payment of the month's labour sheet (劳务报酬所得): a person's rows of one 所得项目,
// added together.
struct LabourPayment : IncomePerson {
    YearMonth month;
    std::string kind; // 所得项目
    LabourTaxFigures figures;
};

// A one-off income of the month (a severance, an early retirement's lump sum, an equity grant),
// taxed on its own by its rule.
struct LumpLine : IncomePerson {
    YearMonth month;
    SheetKind kind = SheetKind::kSeverance;
    LumpTaxFigures figures;
};

struct MonthReport {
    YearMonth month;
    std::vector<ReportRow> people; // in the order of the month's sheet
    ReportRow total; // the 合计 row: every money column summed; name "合计", rate 0
    // The month's other sheets, in their order; empty when it has none. A month may have either
    // without a wage sheet: then `people` is empty and `total` all 0.
    std::vector<BonusLine> bonus;
    std::vector<LabourPayment> labour; // in the order of each payment's first row
    std::vector<LumpLine> lumps; // the one-off incomes, by kind, each kind in its sheet's order
    Cents bonusTax = 0, labourTax = 0, lumpTax = 0; // their taxes summed
    Cents MonthTax() const { return total.tax + bonusTax + labourTax + lumpTax; } // everything withheld
};

} // namespace ledger
