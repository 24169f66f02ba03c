#pragma once
// Reading a year's pay rows up to a month, several months at once: each month on a worker with
// its own read-only connection, the rows handed to the caller's thread month by month, in key
// order, as each person's figures. The report reads 1.2 million rows this way; one connection
// reading them in turn spends most of the report's time inside SQLite.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "core/CumulativeRule.h"

namespace ledger {

namespace sql {
class Connection;
}

struct ScannedRow {
    std::int64_t person = 0;
    iit::MonthFigures figures;
};

// A writer was about to commit when a worker came to read, and waits for the caller's read to end:
// the caller ends its read transaction (letting the writer through) and scans again.
class ScanBusy : public std::runtime_error {
public:
    ScanBusy() : std::runtime_error("a writer is committing") {}
};

// A month's rows: pay_rows.id from first to last, both included.
struct KeyRange {
    std::int64_t first = 0;
    std::int64_t last = 0;
    std::size_t rows = 0; // as many as the months table says, to make room
};

// A stored row's figures from its key, flags and packed amounts; throws LedgerError for a row it
// cannot read.
using RowDecoder = std::function<void(std::int64_t key, std::int64_t flags, std::string_view amounts,
                                      iit::MonthFigures& out)>;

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

// The same on a server's ledger: each worker reads on one of `readers` (Connection::OpenReader,
// in the caller's snapshot), as many workers as there are readers; no ScanBusy.
void ScanMonths(std::span<const std::unique_ptr<sql::Connection>> readers, const std::filesystem::path& path,
                std::span<const KeyRange> months, const RowDecoder& decode,
                const std::function<void(std::size_t month, std::span<const ScannedRow> rows)>& onRows);

} // namespace ledger
