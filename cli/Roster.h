#pragma once
// What the roster command's files share: RosterCommand.cpp reads the common options and
// dispatches; each further action is a file of its own.
#include <optional>

#include "cli/Command.h"
#include "ledger/Ledger.h"

namespace cli {

// --month YYYY-MM, required. Throws UsageError.
ledger::YearMonth RosterMonth(const Options& options);
// The ledger of --ledger (or the default one) to read, on the employer of --company; nothing,
// said on standard error, when there is no ledger there.
std::optional<ledger::Ledger> RosterLedgerToRead(const Options& options);
// --format text (the default) or json. Throws UsageError for another.
bool RosterJson(const Options& options);

int RosterReconcile(const Options& options); // roster reconcile
int RosterStaff(const Options& options); // roster staff

} // namespace cli
