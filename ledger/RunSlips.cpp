// A run month's payslips: what the run stored, one slip per person, for the command line and the
// ledger window alike.
#include "ledger/PayrollRun.h"
#include "payroll/Payslip.h"

namespace payrun {

namespace {

SlipItemKind SlipKind(ledger::PayItemKind kind)
{
    switch (kind) {
    case ledger::PayItemKind::kDeduction:
        return SlipItemKind::kDeduction;
    case ledger::PayItemKind::kAfterTax:
        return SlipItemKind::kAfterTax;
    case ledger::PayItemKind::kEarning:
    case ledger::PayItemKind::kTaxFree:
        break;
    }
    return SlipItemKind::kEarning;
}

} // namespace

std::vector<Payslip> SlipsOfRun(const RunMonth& run)
{
    std::vector<Payslip> slips;
    slips.reserve(run.people.size());
    for (const RunPerson& person : run.people) {
        Payslip& slip = slips.emplace_back();
        slip.employer = run.company.name;
        slip.employerTaxId = run.company.taxId;
        slip.month = {run.month.year, run.month.month};
        slip.name = person.name;
        slip.employeeNumber = person.employeeNumber;
        slip.idNumber = person.idNumber;
        for (std::size_t i = 0; i < run.items.size() && i < person.items.size(); ++i)
            slip.items.push_back({run.items[i].name, SlipKind(run.items[i].kind), person.items[i]});
        slip.gross = person.gross;
        for (std::size_t f = 0; f < run.funds.size() && f < person.employee.size(); ++f)
            slip.Employee(run.funds[f]) = person.employee[f];
        slip.annuity = person.annuity;
        slip.tax = person.tax;
        slip.afterTaxDeductions = person.afterTaxDeductions;
        slip.net = person.net;
    }
    return slips;
}

} // namespace payrun
