#pragma once
// Where an employer's accounts for the payroll vouchers are stored: its own rows (account_rows)
// and the shipped chart it chose (account_settings). Only reading and writing rows: what may be
// stored is the use cases' to check (ledger/MonthMoney.cpp).
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace ledger::sql {
class Connection;
}

namespace ledger::store {

struct StoredAccountRow {
    std::string use, department, code, name; // as the sheet gave them
};

struct StoredAccounts {
    std::vector<StoredAccountRow> rows; // in the order given; empty when the employer set none
    std::string chart; // the shipped chart chosen; empty for the default
};

class AccountRows {
public:
    AccountRows(sql::Connection* db, const std::filesystem::path& path) : db_(db), path_(path) {}

    StoredAccounts Read(std::int64_t company) const;
    // Replaces the employer's rows and chart, inside the caller's transaction.
    void Write(std::int64_t company, const StoredAccounts& accounts) const;

private:
    sql::Connection* db_;
    const std::filesystem::path& path_;
};

} // namespace ledger::store
