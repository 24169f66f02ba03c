// Which database roles may see and work on which employer: a server's ledger only. The grants
// table says it; row-level security on every employer's table (PostgresSchema.cpp) enforces it.
#include "store/History.h"
#include "ledger/Ledger.h"
#include "store/Employers.h"
#include "store/Sql.h"

namespace ledger {

namespace fs = std::filesystem;
using namespace sql;

namespace {

// Throws unless the store keeps grants. Grant, Revoke and Grants call it first, so a file ledger
// is refused before a transaction is opened or a role looked up.
void NeedServer(Connection* db, const fs::path& path)
{
    if (!store::Grants(db, path).Kept())
        throw LedgerError(Described(path) +
                          " 是文件账本：由文件的权限（只有本用户可读写）控制访问，没有授权");
}

void CheckRole(std::string_view role)
{
    // The length counts bytes, not characters: a name of 21 three-byte Chinese characters makes 63
    // and just fits, and one more is refused.
    if (role.empty() || role.size() > 63)
        throw LedgerError("数据库角色名须为 1 至 63 个字节");
    // Without the cast, where char is signed, the bytes of a UTF-8 name from 0x80 up would be
    // negative, fall below 0x20 and be refused as control characters.
    for (const char c : role)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            throw LedgerError("数据库角色名不能含有控制字符");
}

} // namespace

void Ledger::Grant(std::string_view role)
{
    NeedServer(db_, path_);
    CheckRole(role);
    Transaction tx(db_, path_);
    // Throws CompanyNeeded when there are several employers and none is chosen, and gives 0 for an
    // empty ledger, so the id alone does not prove there is an employer: hence the check with Has.
    const std::int64_t company = CompanyId();
    if (!store::Employers(db_, path_).Has(company))
        throw LedgerError(Described(path_) + " 中还没有扣缴单位");
    const store::Grants grants(db_, path_);
    if (!grants.RoleExists(role))
        throw LedgerError("数据库中没有角色 " + std::string(role));
    grants.Add(company, role);
    // The role goes in the entry's file field, which is where History() shows it. Recording before
    // the commit keeps the grant and its entry together: both are stored or neither.
    history::Entry entry;
    entry.action = "grant";
    entry.company = company;
    entry.file = role;
    history::Record(db_, path_, entry);
    tx.Commit();
}

void Ledger::Revoke(std::string_view role)
{
    NeedServer(db_, path_);
    CheckRole(role);
    Transaction tx(db_, path_);
    const std::int64_t company = CompanyId();
    const store::Grants grants(db_, path_);
    // Only the grant is looked for, not the role itself, so a grant left behind by a role that no
    // longer exists can still be revoked.
    if (!grants.Has(company, role))
        throw LedgerError("角色 " + std::string(role) + " 没有该扣缴单位的授权");
    grants.Remove(company, role);
    history::Entry entry;
    entry.action = "revoke";
    entry.company = company;
    entry.file = role;
    history::Record(db_, path_, entry);
    tx.Commit();
}

std::vector<Ledger::RoleGrant> Ledger::Grants() const
{
    NeedServer(db_, path_);
    std::vector<RoleGrant> out;
    // chosen_ is passed as it stands, even when unset, instead of CompanyId(), so that listing
    // does not throw CompanyNeeded in a ledger of several employers.
    for (auto& [role, company] : store::Grants(db_, path_).All(chosen_))
        out.push_back({std::move(role), std::move(company)});
    return out;
}

} // namespace ledger
