#pragma once
// What the roster command's files share: the ledger of --ledger and the employer of --company.
#include <filesystem>
#include <optional>
#include <string>

#include "cli/Command.h"
#include "ledger/Ledger.h"

namespace cli {

// --ledger's file or PostgreSQL URI, or the default file.
std::filesystem::path LedgerPath(const Options& options);
// False when --ledger names a file that is not there.
bool LedgerThere(const std::filesystem::path& path);
// Chooses the employer --company names; throws UsageError for the company options' own flags.
void UseCompany(ledger::Ledger& book, const Options& options);
// The ledger a command only reads, on the employer --company names: none is made where there is
// none (nothing when it is missing, which has been said).
std::optional<ledger::Ledger> OpenToRead(const Options& options);

// roster init, and roster grant, revoke and grants (RosterGrant.cpp).
int Init(const Options& options);
int Grants(const Options& options, const std::string& action);

} // namespace cli
