// Which database roles may see and work on which employer: a server's ledger only. The grants
// table says it; row-level security on every employer's table (PostgresSchema.cpp) enforces it.
#include "store/History.h"
#include "ledger/Ledger.h"
#include "store/postgres/Postgres.h"
#include "store/Sql.h"

namespace ledger {

namespace fs = std::filesystem;
using namespace sql;

namespace {

void NeedServer(const Connection* db, const fs::path& path)
{
    if (!db->Behaviour().grants)
        throw LedgerError(Described(path) +
                          " 是文件账本：由文件的权限（只有本用户可读写）控制访问，没有授权");
}

void CheckRole(std::string_view role)
{
    if (role.empty() || role.size() > 63)
        throw LedgerError("数据库角色名须为 1 至 63 个字节");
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
    const std::int64_t company = CompanyId();
    Statement any(db_, "SELECT 1 FROM companies WHERE id = ?", path_);
    if (!any.Bind(1, company).Step())
        throw LedgerError(Described(path_) + " 中还没有扣缴单位");
    Statement exists(db_, "SELECT 1 FROM pg_roles WHERE rolname = ?", path_);
    if (!exists.Bind(1, role).Step())
        throw LedgerError("数据库中没有角色 " + std::string(role));
    Statement add(db_, "INSERT INTO grants(company, role) VALUES(?, ?) ON CONFLICT DO NOTHING", path_);
    add.Bind(1, company).Bind(2, role).Run();
    schema::GrantTables(db_, path_, role);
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
    Statement had(db_, "SELECT 1 FROM grants WHERE company = ? AND role = ?", path_);
    if (!had.Bind(1, company).Bind(2, role).Step())
        throw LedgerError("角色 " + std::string(role) + " 没有该扣缴单位的授权");
    Statement drop(db_, "DELETE FROM grants WHERE company = ? AND role = ?", path_);
    drop.Bind(1, company).Bind(2, role).Run();
    // With its last grant goes every privilege: the role can no longer call the ledger's
    // functions or read even its empty tables.
    Statement left(db_, "SELECT 1 FROM grants WHERE role = ?", path_);
    if (!left.Bind(1, role).Step())
        schema::RevokeTables(db_, path_, role);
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
    std::string sql = "SELECT g.role, coalesce(c.tax_id, ''), c.name, c.city FROM grants g "
                      "JOIN companies c ON c.id = g.company";
    if (chosen_)
        sql += " WHERE g.company = ?";
    sql += " ORDER BY g.company, g.role";
    Statement each(db_, sql, path_);
    if (chosen_)
        each.Bind(1, *chosen_);
    std::vector<RoleGrant> out;
    while (each.Step())
        out.push_back({std::string(each.Text(0)),
                       {std::string(each.Text(1)), std::string(each.Text(2)), std::string(each.Text(3))}});
    return out;
}

} // namespace ledger
