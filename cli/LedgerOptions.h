#pragma once
// The options every ledger command reads alike (roster, payrun): --ledger, --company, --month.
#include <filesystem>
#include <optional>
#include <string_view>

#include "cli/Command.h"
#include "ledger/Ledger.h"

namespace cli {

// --month YYYY-MM, required. Throws UsageError.
ledger::YearMonth LedgerMonth(const Options& options);
// --ledger FILE, else the user's own ledger.
std::filesystem::path LedgerPath(const Options& options);
// The employer of --company, when given; without it the ledger's only one (Ledger::UseCompany).
// Throws UsageError when a company command's option (--tax-id, --name, --city) is given.
void UseCompany(ledger::Ledger& book, const Options& options);
// The ledger a command only reads, on the employer --company names: none is made where there is
// none (nothing when it is missing, which has been said as `command`'s complaint).
std::optional<ledger::Ledger> OpenToRead(const Options& options, std::string_view command);

} // namespace cli
