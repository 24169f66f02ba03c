#pragma once
// What the roster command's files share: RosterCommand.cpp reads the common options and
// dispatches; each further action is a file of its own.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/Command.h"
#include "ledger/Ledger.h"

namespace cli {

// --month YYYY-MM, required. Throws UsageError.
ledger::YearMonth RosterMonth(const Options& options);
// The ledger of --ledger (or the default one) to read, on the employer of --company; nothing,
// said on standard error, when there is no ledger there.
std::optional<ledger::Ledger> RosterLedgerToRead(const Options& options);

// "talvex-calc roster: FILE 有…的行" and each bad row, one a line, "row N, COLUMN: reason", on
// standard error, as an import lists a refused sheet's.
void ListBadRows(std::string_view file, std::string_view what, const std::vector<ledger::BadRow>& bad);

int RosterReconcile(const Options& options); // roster reconcile
int RosterStaff(const Options& options); // roster staff

// roster init, and roster grant, revoke and grants (RosterGrant.cpp).
int Init(const Options& options);
int Grants(const Options& options, const std::string& action);

} // namespace cli
