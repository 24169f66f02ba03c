// talvex-calc payrun slips: a stored month's payslips as a PDF to cut apart or XLSX strips.
#include <optional>
#include <stdexcept>
#include <string>

#include "cli/LedgerOptions.h"
#include "cli/Output.h"
#include "cli/PayrunOut.h"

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
    std::optional<ledger::Ledger> book = OpenToRead(options, "payrun");
    if (!book)
        return kExitFailed;
    if (book->IsOwnFile(*output))
        throw UsageError{"--output '" + Quoted(*output) + "' 是账本本身或它的日志文件，工资条不能写在那里"};
    payrun::WriteSlips(StoredSlips(*book, month), *output);
    return kExitOk;
}

// TO BE REPLACED by the run's own reading of a stored month (payrun run keeps the items, bases
// and contributions); until it is wired, a month has no payslips to give.
std::vector<payrun::Payslip> StoredSlips(const ledger::Ledger& book, ledger::YearMonth month)
{
    (void)book;
    throw std::runtime_error(ledger::YearMonthText(month) + " 月没有用 payrun run 计算过，没有工资条");
}

} // namespace cli
