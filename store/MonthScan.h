#pragma once
// A year's pay rows read month by month for the report: the months' key ranges, each row as its
// person's figures, and what tells the caller to read again.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <string_view>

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

// Given the rows of months[month], in key order, a month in one call or several.
using MonthRowsTaker = std::function<void(std::size_t month, std::span<const ScannedRow> rows)>;

// Reads `months` as the file's workers do (store/sqlite/YearScan.h), each worker on one of
// `readers` (Connection::OpenReader, in the caller's snapshot), as many workers as there are
// readers; no ScanBusy.
void ScanMonths(std::span<const std::unique_ptr<sql::Connection>> readers, const std::filesystem::path& path,
                std::span<const KeyRange> months, const RowDecoder& decode, const MonthRowsTaker& onRows);

} // namespace ledger
