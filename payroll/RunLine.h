#pragma once
// A run's month as it is read back: per person every figure a payslip, the tax client's sheet or
// a report needs, the ledger's tax included, and the month's totals.
#include <array>
#include <string>
#include <vector>

#include "payroll/ContributionRules.h"
#include "payroll/Employer.h"
#include "payroll/PayRun.h"

namespace payrun {

// One person's month as the run stored it, with the tax the ledger computes.
struct RunPerson {
    std::string employeeNumber; // 工号, may be empty
    std::string name;
    std::string idType;
    std::string idNumber;
    std::vector<Cents> items; // in RunMonth::items' order
    Cents gross = 0; // 应发合计 = 本期收入
    Cents taxFree = 0; // 本期免税收入
    Cents contributionBase = 0; // as the list gave it (or the gross), before each fund's floor and ceiling
    Cents housingFundBase = 0;
    std::vector<Cents> employee, employer; // in RunMonth::funds' order
    Cents specialDeduction = 0; // 专项扣除: the employee's pension, medical, unemployment, housing fund
    Cents annuity = 0; // 企业(职业)年金, taken from the net too
    Cents tax = 0; // 个人所得税 by the cumulative rule
    Cents afterTaxDeductions = 0; // Σ 税后扣款
    Cents net = 0; // 实发工资
    Cents employerCost = 0; // gross + the employer's contributions
    // The tax sheet's row the run stored, as the tax client's template has it (ledger::PayAmount:
    // 本期收入, the four shares, the 累计 deductions the list gave, 企业(职业)年金 ...).
    std::array<Cents, ledger::kPayAmountCount> taxSheet{};
    bool lowIncome = false; // 适用6万元减除
    bool firstWages = false; // 本年首次取得工资
    // The wage list's optional columns, as it gave them (empty when it had none).
    std::string department; // 部门: one name or a split (payroll/Departments.h)
    std::string bankAccount; // 银行账号
    std::string bankName; // 开户行
};

struct RunMonth {
    ledger::YearMonth month;
    ledger::Company company;
    std::string city;
    std::string housingFundRate; // percent as text
    std::vector<ledger::PayItem> items;
    std::vector<Fund> funds; // the funds the city's rules have, in kFunds' order
    std::vector<RunPerson> people; // in the wage list's order
    RunPerson total; // every amount summed; name "合计"
};

} // namespace payrun
