#pragma once
// talvex-calc roster person: one person's year at the employer, the roster command's part.
#include "cli/Command.h"
#include "ledger/Ledger.h"

namespace cli {

// --id ID_NUMBER --year YYYY [--format text|json] on the ledger `book` (its employer chosen).
int RosterPerson(const Options& options, const ledger::Ledger& book);

} // namespace cli
