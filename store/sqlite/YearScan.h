#pragma once
// Reading a year's pay rows up to a month, several months at once: each month on a worker with
// its own read-only connection, the rows handed to the caller's thread month by month, in key
// order, as each person's figures. The report reads 1.2 million rows this way; one connection
// reading them in turn spends most of the report's time inside SQLite.
#include <filesystem>
#include <functional>
#include <span>

#include "store/MonthScan.h"

namespace ledger {

// Reads `months` of the ledger at `path` and calls onRows(i, rows of months[i]) on this thread,
// for i = 0, 1, ... in turn, each month's rows in key order in one call or several (a month is
// read in pieces, so only a few pieces are held decoded at a time).
//
// The caller must hold a read transaction on the ledger (a SHARED lock: BEGIN and a read) from
// before this call until after it: that is what makes every worker see the caller's state (see
// YearScan.cpp). Throws ScanBusy when a writer waits to commit (see ScanBusy), LedgerError when a
// worker's connection cannot read, or what the decoder or onRows threw.
void ScanMonths(const std::filesystem::path& path, std::span<const KeyRange> months, const RowDecoder& decode,
                int busyMilliseconds,
                const std::function<void(std::size_t month, std::span<const ScannedRow> rows)>& onRows);

// The same on a server's ledger is in MonthScan.h (readers of the caller's snapshot).

} // namespace ledger
