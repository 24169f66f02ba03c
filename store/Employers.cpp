// The employers' and the grants' rows.
#include "store/Employers.h"

#include "store/postgres/Postgres.h"
#include "store/Schema.h"
#include "store/Sql.h"

namespace ledger::store {

using namespace sql;

std::vector<StoredCompany> Employers::All() const
{
    std::vector<StoredCompany> all;
    Statement each(db_, "SELECT id, coalesce(tax_id, ''), name, city FROM companies ORDER BY id", path_);
    while (each.Step())
        all.push_back(
            {each.Int(0), {std::string(each.Text(1)), std::string(each.Text(2)), std::string(each.Text(3))}});
    return all;
}

std::optional<std::int64_t> Employers::Find(std::string_view taxId) const
{
    Statement find(db_,
                   taxId.empty() ? "SELECT id FROM companies WHERE tax_id IS NULL ORDER BY id LIMIT 1"
                                 : "SELECT id FROM companies WHERE tax_id = ?",
                   path_);
    if (!taxId.empty())
        find.Bind(1, taxId);
    if (!find.Step())
        return std::nullopt;
    return find.Int(0);
}

bool Employers::Has(std::int64_t id) const
{
    Statement any(db_, "SELECT 1 FROM companies WHERE id = ?", path_);
    return any.Bind(1, id).Step();
}

bool Employers::Any() const
{
    Statement any(db_, "SELECT 1 FROM companies LIMIT 1", path_);
    return any.Step();
}

void Employers::Add(std::int64_t id, const Company& company) const
{
    Statement add(db_, "INSERT INTO companies(id, tax_id, name, city) VALUES(?, ?, ?, ?)", path_);
    add.Bind(1, id).Bind(2, company.taxId).Bind(3, company.name).Bind(4, company.city).Run();
}

void Employers::Update(std::int64_t id, const Company& company) const
{
    Statement set(db_, "UPDATE companies SET tax_id = ?, name = ?, city = ? WHERE id = ?", path_);
    set.Bind(1, company.taxId).Bind(2, company.name).Bind(3, company.city);
    set.Bind(4, id).Run();
}

void Employers::AddFirst(std::int64_t id) const
{
    // Two first imports at once into a server's new ledger make the one employer.
    Statement make(
        db_, "INSERT INTO companies(id, tax_id, name, city) VALUES(?, NULL, ?, '') ON CONFLICT DO NOTHING",
        path_);
    make.Bind(1, id).Bind(2, schema::FirstCompanyName(db_, path_)).Run();
}

bool Employers::SeesGrantedOnly() const
{
    if (!db_->Behaviour().grants)
        return false;
    Statement clerk(db_, "SELECT row_security_active('companies')", path_);
    return clerk.Step() && clerk.Int(0) == 1;
}

bool Grants::Kept() const { return db_->Behaviour().grants; }

bool Grants::RoleExists(std::string_view role) const
{
    Statement exists(db_, "SELECT 1 FROM pg_roles WHERE rolname = ?", path_);
    return exists.Bind(1, role).Step();
}

bool Grants::Has(std::int64_t company, std::string_view role) const
{
    Statement had(db_, "SELECT 1 FROM grants WHERE company = ? AND role = ?", path_);
    return had.Bind(1, company).Bind(2, role).Step();
}

bool Grants::AnyOf(std::string_view role) const
{
    Statement left(db_, "SELECT 1 FROM grants WHERE role = ?", path_);
    return left.Bind(1, role).Step();
}

void Grants::Add(std::int64_t company, std::string_view role) const
{
    Statement add(db_, "INSERT INTO grants(company, role) VALUES(?, ?) ON CONFLICT DO NOTHING", path_);
    add.Bind(1, company).Bind(2, role).Run();
    schema::GrantTables(db_, path_, role);
}

void Grants::Remove(std::int64_t company, std::string_view role) const
{
    Statement drop(db_, "DELETE FROM grants WHERE company = ? AND role = ?", path_);
    drop.Bind(1, company).Bind(2, role).Run();
    // With its last grant goes every privilege: the role can no longer call the ledger's
    // functions or read even its empty tables.
    if (!AnyOf(role))
        schema::RevokeTables(db_, path_, role);
}

std::vector<std::pair<std::string, Company>> Grants::All(std::optional<std::int64_t> company) const
{
    std::string sql = "SELECT g.role, coalesce(c.tax_id, ''), c.name, c.city FROM grants g "
                      "JOIN companies c ON c.id = g.company";
    if (company)
        sql += " WHERE g.company = ?";
    sql += " ORDER BY g.company, g.role";
    Statement each(db_, sql, path_);
    if (company)
        each.Bind(1, *company);
    std::vector<std::pair<std::string, Company>> out;
    while (each.Step())
        out.emplace_back(
            std::string(each.Text(0)),
            Company{std::string(each.Text(1)), std::string(each.Text(2)), std::string(each.Text(3))});
    return out;
}

} // namespace ledger::store
