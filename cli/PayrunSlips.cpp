// talvex-calc payrun slips: a stored month's payslips as a PDF to cut apart or XLSX strips.
#include <optional>
#include <stdexcept>
#include <string>

#include "cli/LedgerOptions.h"
#include "cli/Output.h"
#include "cli/PayrunOut.h"
#include "payrun/PayrollRun.h"

namespace cli {

int PayrunSlips(const Options& options)
{
    if (options.Arguments().size() != 1)
        throw UsageError{"slips takes no sheet"};
    for (const char* name : {"replace", "format"})
        if (options.Has(name))
            throw UsageError{"--" + std::string(name) + " does not go with slips"};
    const ledger::YearMonth month = LedgerMonth(options);
    const std::optional<std::string> output = options.Value("output");
    if (!output)
        throw UsageError{"slips writes a file: give it with --output FILE.pdf or FILE.xlsx"};
    std::optional<ledger::Ledger> book = OpenExisting(options, "payrun");
    if (!book)
        return kExitFailed;
    if (book->IsOwnFile(*output))
        throw UsageError{"--output '" + Quoted(*output) + "' 是账本本身或它的日志文件，工资条不能写在那里"};
    payrun::WriteSlips(StoredSlips(*book, month), *output);
    return kExitOk;
}

std::vector<payrun::Payslip> StoredSlips(const ledger::Ledger& book, ledger::YearMonth month)
{
    const payrun::RunMonth run = payrun::ReadRun(book, month);
    std::vector<payrun::Payslip> slips;
    slips.reserve(run.people.size());
    for (const payrun::RunPerson& person : run.people) {
        payrun::Payslip& slip = slips.emplace_back();
        slip.employer = run.company.name;
        slip.employerTaxId = run.company.taxId;
        slip.month = {run.month.year, run.month.month};
        slip.name = person.name;
        slip.employeeNumber = person.employeeNumber;
        slip.idNumber = person.idNumber;
        for (std::size_t i = 0; i < run.items.size() && i < person.items.size(); ++i)
            slip.items.emplace_back(run.items[i].name, person.items[i]);
        slip.gross = person.gross;
        for (std::size_t f = 0; f < run.funds.size() && f < person.employee.size(); ++f)
            slip.Employee(run.funds[f]) = person.employee[f];
        slip.tax = person.tax;
        slip.afterTaxDeductions = person.afterTaxDeductions;
        slip.net = person.net;
    }
    return slips;
}

} // namespace cli
