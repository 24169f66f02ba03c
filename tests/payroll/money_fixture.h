/*
 * Gives the bank and department tests one shared month whose derived figures follow from the
 * amounts typed in. Month builds its people through Person, which works out each net, and then
 * adds up the run's totals from them. Tests compare against fixed results and pick people by
 * position, so a changed amount or order here has to be followed there.
 */
#pragma once
// A run month worked by hand: 张三 in 研发部, 李四 split 33/33/34 between 研发部, 销售部 and 管理部
// with amounts that leave cents over, 王五 without a department and 赵六 with nothing to pay.
#include "payroll/RunLine.h"

namespace money_fixture {

using payrun::Fund;
using payrun::RunMonth;
using payrun::RunPerson;

// Amounts are in cents, and each list holds one per fund. The net is derived, so it cannot
// disagree with its parts: for 张三 1000000 − 205000 − 8550 − 10000 = 776450. The employer's amounts
// do not touch it.
inline RunPerson Person(std::string name, std::string department, iit::Cents gross,
                        std::vector<iit::Cents> employee, std::vector<iit::Cents> employer, iit::Cents tax,
                        iit::Cents afterTax, std::string account)
{
    RunPerson p;
    p.name = std::move(name);
    p.department = std::move(department);
    p.gross = gross;
    p.employee = std::move(employee);
    p.employer = std::move(employer);
    p.tax = tax;
    p.afterTaxDeductions = afterTax;
    iit::Cents contributions = 0;
    for (const iit::Cents c : p.employee)
        contributions += c;
    p.specialDeduction = contributions;
    p.net = gross - contributions - tax - afterTax;
    p.bankAccount = std::move(account);
    p.bankName = "工商银行";
    return p;
}

inline RunMonth Month()
{
    RunMonth run;
    run.month = {2026, 1};
    run.company = {"91110000MA0000000X", "测试科技有限公司", "北京"};
    // The four amounts in each person's lists follow this order.
    run.funds = {Fund::Pension, Fund::Medical, Fund::Unemployment, Fund::HousingFund};
    run.people = {
        Person("张三", "研发部", 1000000, {80000, 20000, 5000, 100000}, {160000, 95000, 5000, 100000}, 8550,
               10000, "6222 0212 3456 7894"),
        Person("李四", "研发部:33;销售部:33；管理部:34", 1000002, {80000, 20000, 5000, 100000},
               {160000, 95001, 5000, 100000}, 8550, 0, "6217-0000-0000-0000-129"),
        Person("王五", "", 500000, {40000, 10000, 2500, 50000}, {80000, 47500, 2500, 50000}, 0, 0,
               "110200100012"),
        Person("赵六", "销售部", 0, {0, 0, 0, 0}, {0, 0, 0, 0}, 0, 0, ""),
    };
    run.people[0].employeeNumber = "001";
    // Only gross and net are totalled; the other figures of the total keep their defaults.
    for (const RunPerson& p : run.people) {
        run.total.gross += p.gross;
        run.total.net += p.net;
    }
    run.total.name = "合计";
    return run;
}

} // namespace money_fixture
