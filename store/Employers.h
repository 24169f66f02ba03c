#pragma once
// Where the employers and their grants are stored: the companies table, and on a server the
// grants table with each role's privileges (PostgresSchema.cpp). Only reading and writing rows:
// what may be added or changed is the use cases' to say (ledger/LedgerCompanies.cpp).
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "payroll/Employer.h"

namespace ledger::sql {
class Connection;
}

namespace ledger::store {

struct StoredCompany {
    std::int64_t id = 0;
    Company company;
};

class Employers {
public:
    Employers(sql::Connection* db, const std::filesystem::path& path) : db_(db), path_(path) {}

    // Every employer the connection sees, by id (the order they came in).
    std::vector<StoredCompany> All() const;
    // The one with `taxId`; for an empty one, the first without a tax id.
    std::optional<std::int64_t> Find(std::string_view taxId) const;
    bool Has(std::int64_t id) const;
    bool Any() const;
    void Add(std::int64_t id, const Company& company) const;
    void Update(std::int64_t id, const Company& company) const;
    // The first employer of a ledger that has none, named after the ledger, unless another
    // writer made it meanwhile.
    void AddFirst(std::int64_t id) const;
    // True for a role that row-level security keeps to its granted employers (a clerk).
    bool SeesGrantedOnly() const;

private:
    sql::Connection* db_;
    const std::filesystem::path& path_;
};

// A server's grants of employers to database roles.
class Grants {
public:
    Grants(sql::Connection* db, const std::filesystem::path& path) : db_(db), path_(path) {}

    // Whether the database keeps grants at all (a file's mode is its access control).
    bool Kept() const;
    bool RoleExists(std::string_view role) const;
    bool Has(std::int64_t company, std::string_view role) const;
    // Any grant left to the role.
    bool AnyOf(std::string_view role) const;
    // Adds the grant (once) and gives the role a clerk's privileges.
    void Add(std::int64_t company, std::string_view role) const;
    // Removes the grant; with the role's last goes every privilege it had on the ledger.
    void Remove(std::int64_t company, std::string_view role) const;
    // Every grant the connection sees (of `company` alone, when given), by employer then role.
    std::vector<std::pair<std::string, Company>> All(std::optional<std::int64_t> company) const;

private:
    sql::Connection* db_;
    const std::filesystem::path& path_;
};

} // namespace ledger::store
