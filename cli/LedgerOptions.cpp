// The ledger commands' shared options.
#include "cli/LedgerOptions.h"

#include <string>

#include "cli/Output.h"

namespace cli {

ledger::YearMonth LedgerMonth(const Options& options)
{
    const std::optional<std::string> text = options.Value("month");
    if (!text)
        throw UsageError{"--month YYYY-MM is required"};
    const std::optional<ledger::YearMonth> month = ledger::ParseYearMonth(*text);
    if (!month)
        throw UsageError{"--month '" + Quoted(*text) + "': a month as YYYY-MM"};
    return *month;
}

std::filesystem::path LedgerPath(const Options& options)
{
    const std::optional<std::string> path = options.Value("ledger");
    return path ? std::filesystem::path(*path) : ledger::Ledger::DefaultPath();
}

void UseCompany(ledger::Ledger& book, const Options& options)
{
    for (const char* name : {"tax-id", "name", "city"})
        if (options.Has(name))
            throw UsageError{"--" + std::string(name) +
                             " goes with company; --company ID names the employer"};
    if (const std::optional<std::string> company = options.Value("company"))
        book.UseCompany(*company);
}

std::optional<ledger::Ledger> OpenToRead(const Options& options, std::string_view command)
{
    const std::filesystem::path path = LedgerPath(options);
    if (!std::filesystem::exists(path)) {
        Complain(command, "no ledger at " + path.string());
        return std::nullopt;
    }
    std::optional<ledger::Ledger> book(ledger::Ledger::Open(path, ledger::Ledger::OpenMode::kExisting));
    UseCompany(*book, options);
    return book;
}

} // namespace cli
