#pragma once
// The rows of the one-off incomes' sheets (a severance, an early retirement's lump sum, a listed
// company's equity incentives: 工号, 姓名, 证件类型, 证件号码, 收入, 免税收入, 分摊年度数, 减免税额,
// 备注) and each row's tax by its rule (core/OneOffIncome.h).
#include <array>
#include <string_view>

#include "core/OneOffIncome.h"
#include "payroll/Import.h"
#include "payroll/PayRow.h"

namespace ledger {

enum LumpAmount {
    kLumpIncome, // 收入
    kLumpExempt, // 免税收入: a severance's exempt part, as the clerk gives it
    kLumpRelief, // 减免税额
    kLumpAmountCount
};

struct LumpRow : Person {
    std::array<Cents, kLumpAmountCount> amounts{};
    int years = 0; // 分摊年度数: an early retirement's N; 0 for the others
};

// The most years an early retirement's lump sum is spread over: more than a working life is a
// typing slip.
constexpr int kMostLumpYears = 50;

// A row's figures, the same for every kind; a figure its rule does not have stays 0.
// The sheet's amount columns: the client's heading and the stored column of each.
extern const std::array<AmountColumn, kLumpAmountCount> kLumpColumns;

struct LumpTaxFigures {
    Cents income = 0; // 收入
    Cents exempt = 0; // 免税收入 (severance)
    int years = 0; // N (early retirement)
    Cents earlier = 0; // the year's earlier equity at this employer (equity)
    Cents taxable = 0; // 应纳税所得额: the severance's taxable part, a year's share less 60,000, or
        // the year's equity in all
    int rate = 0; // whole percent
    Cents quickDeduction = 0;
    Cents taxTotal = 0; // equity: the table on the year's total
    Cents earlierTax = 0; // equity: what the earlier grants' rule gave
    Cents taxDue = 0; // 应纳税额, by the rule
    Cents relief = 0; // 减免税额, as far as it goes
    Cents tax = 0; // 应扣缴税额
};

// The kind's name as the tax forms give it: 解除劳动关系一次性补偿收入, ...
std::string_view LumpKindText(SheetKind kind);
// And as the command line and the report's JSON give it: "severance", "early-retirement", "equity".
std::string_view LumpKindKey(SheetKind kind);

// A row's tax: `earlier`, for equity, the person's equity income in the year's earlier months at
// this employer. Amounts within 0..kMaxMoney; for early retirement years ≥ 1.
LumpTaxFigures LumpTaxOf(SheetKind kind, const std::array<Cents, kLumpAmountCount>& amounts, int years,
                         Cents earlier);

} // namespace ledger
