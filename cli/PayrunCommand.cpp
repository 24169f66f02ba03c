// talvex-calc payrun: the payroll run on a ledger's employer. Each action's code is in a file of its
// own (cli/Payrun*.cpp); this is their usage and dispatch.
#include <string>

#include "cli/Command.h"
#include "cli/Output.h"
#include "cli/PayrunOut.h"
#include "ledger/Ledger.h"

namespace {

using namespace cli;

std::string Usage()
{
    return "Usage: talvex-calc payrun [--ledger FILE] taxsheet [--company ID] --month YYYY-MM --output FILE\n"
           "       talvex-calc payrun [--ledger FILE] slips [--company ID] --month YYYY-MM --output FILE\n" +
        WrapText("The payroll run's output for a month stored in the ledger.", 0, 92) +
        "  taxsheet            the month as the tax client's 正常工资薪金所得 import sheet (.xlsx or .csv),\n"
        "                      its template's 30 headings in order; roster import reads it back\n"
        "  slips               the month's payslips: a PDF of A4 pages to cut apart, or XLSX strips\n"
        "                      (a heading row above each person)\n" +
        OptionHelp("--ledger FILE", "the ledger; default $XDG_DATA_HOME/Talvex/ledger.sqlite") +
        OptionHelp("--company ID",
                   "the employer, by its 纳税人识别号; may be left out while the ledger holds one employer") +
        OptionHelp("--month YYYY-MM", "the month") + OptionHelp("--output FILE", "the file to write");
}

int Payrun(const Options& options, Format)
{
    if (options.Arguments().empty())
        throw UsageError{"say what to do: taxsheet or slips"};
    const std::string& action = options.Arguments()[0];
    try {
        if (action == "taxsheet")
            return PayrunTaxsheet(options);
        if (action == "slips")
            return PayrunSlips(options);
    } catch (const ledger::CompanyNeeded& e) {
        throw UsageError{std::string(e.what()) + "; --company TAX_ID says which"};
    } catch (const std::runtime_error& e) { // the ledger's LedgerError and a file not written
        Complain("payrun", e.what());
        return kExitFailed;
    }
    throw UsageError{"'" + Quoted(action) + "': taxsheet or slips"};
}

const bool registered = RegisterCommand({
    .name = "payrun",
    .summary = "the payroll run: the tax client's sheet and the payslips of a month in the ledger",
    .usage = Usage(),
    .valued = {"ledger", "month", "output", "company"},
    .flags = {},
    .arguments = true,
    .ownFormat = true,
    .run = &Payrun,
});

} // namespace
