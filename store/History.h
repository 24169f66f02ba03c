#pragma once
// The ledger's record of what was done: every import, replace, opening import and upgrade, with
// who did it, when, and the sheet's name and SHA-256. Written inside the transaction of what it
// records, so a refused or cancelled import leaves none; its rows are never changed (triggers
// refuse an UPDATE or DELETE). Only the ledger's own files include it.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "payroll/Employer.h"

namespace ledger::sql {
class Connection;
}

namespace ledger {

// One line of the ledger's record of what was done (Ledger::History).
struct HistoryEntry {
    std::string when; // UTC, ISO 8601: 2025-01-31T08:00:00Z
    std::string who; // the login name, or the database role
    // "import", "replace", "opening", "upgrade", "grant" or "revoke"; "import-bonus",
    // "replace-bonus", "import-labour" and "replace-labour" for the month's other sheets
    std::string action;
    Company company; // tax id and name as they are now (city not filled); empty for an upgrade
    std::string month; // YYYY-MM; empty for an upgrade
    std::string file; // the sheet's file name (the role, for a grant or revoke), and the SHA-256 of
        // its bytes; empty for an upgrade
    std::string sha256;
    std::optional<std::size_t> rows; // the rows imported; none for an upgrade
};

} // namespace ledger

namespace ledger::history {

// The login name of the user running the program ($USER or $LOGNAME when the password database
// has none; the user id as a last resort).
std::string LoginName();

// The SHA-256 of the file's bytes as lowercase hex, read in pieces; empty for what is not a
// regular file (a pipe cannot be read twice); nothing when it cannot be read or `stop` was set.
std::optional<std::string> FileSha256(const std::filesystem::path& path, const std::atomic<bool>& stop);

struct Entry {
    std::string action; // import, replace, opening, upgrade
    std::optional<std::int64_t> company; // the employer's id; none for an upgrade
    std::string month; // YYYY-MM; empty for an upgrade
    std::string file; // the sheet's file name; the role for a grant; empty for an upgrade
    std::string sha256; // empty when the sheet was not a regular file
    std::optional<std::int64_t> rows;
};

// The current UTC time as the record keeps it: 2025-01-31T08:00:00Z.
std::string UtcNow();

// Adds `entry`, by the connection's Who() (the login name, or the database role) and at the
// current UTC time, in the caller's transaction.
void Record(sql::Connection* db, const std::filesystem::path& path, const Entry& entry);

// The record, oldest first: every line, or `company`'s and the upgrades (every employer's).
std::vector<HistoryEntry> Read(sql::Connection* db, const std::filesystem::path& path,
                               std::optional<std::int64_t> company);

} // namespace ledger::history
