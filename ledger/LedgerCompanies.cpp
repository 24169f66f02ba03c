// The ledger's employers: adding and changing them, and which one the other calls work on.
#include <utility>

#include "ledger/Ledger.h"
#include "formats/PaySheet.h"
#include "store/RowCodec.h"
#include "store/Schema.h"
#include "store/Sql.h"
#include "payroll/TaxId.h"

namespace ledger {

namespace fs = std::filesystem;
using namespace codec;
using namespace sql;

namespace {

struct Stored {
    std::int64_t id = 0;
    Company company;
};

std::vector<Stored> AllCompanies(Connection* db, const fs::path& path)
{
    std::vector<Stored> all;
    Statement each(db, "SELECT id, coalesce(tax_id, ''), name, city FROM companies ORDER BY id", path);
    while (each.Step())
        all.push_back(
            {each.Int(0), {std::string(each.Text(1)), std::string(each.Text(2)), std::string(each.Text(3))}});
    return all;
}

std::string Named(const Company& c)
{
    return (c.taxId.empty() ? std::string("（未设纳税人识别号）") : c.taxId + " ") + c.name;
}

std::string CheckedTaxId(std::string_view text)
{
    std::string taxId = NormalTaxId(text);
    if (const std::optional<std::string> problem = TaxIdProblem(taxId))
        throw LedgerError(*problem);
    return taxId;
}

// A name or city is one line of text: the list shows them tab-separated, one employer a line; and
// a format character would show the slips' heading other than it is stored (U+202E reverses it).
void CheckText(const std::string& text, const char* what)
{
    if (HasControlCharacter(text))
        throw LedgerError(std::string("扣缴单位的") + what +
                          "不能含有制表符、换行等控制字符或不可见的格式字符（如零宽空格、方向控制符）");
}

// On a server, row-level security hides the employers not granted to the role: one of those is
// told as not this role's, as every command tells it.
void RefuseHidden(Connection* db, const fs::path& path, const std::string& taxId)
{
    if (!db->Behaviour().grants || taxId.empty())
        return;
    // A clerk sees only its employers: one it cannot see is not its to know of, there or not.
    Statement clerk(db, "SELECT row_security_active('companies')", path);
    if (clerk.Step() && clerk.Int(0) == 1)
        throw LedgerError("无权访问该扣缴单位: " + taxId);
}

void CheckName(const std::string& name)
{
    if (name.find_first_not_of(' ') == std::string::npos)
        throw LedgerError("扣缴单位的名称不能为空");
    CheckText(name, "名称");
}

} // namespace

std::vector<Company> Ledger::Companies() const
{
    std::vector<Company> out;
    for (Stored& s : AllCompanies(db_, path_))
        out.push_back(std::move(s.company));
    return out;
}

void Ledger::AddCompany(const Company& company)
{
    const std::string taxId = CheckedTaxId(company.taxId);
    CheckName(company.name);
    CheckText(company.city, "城市");
    Transaction tx(db_, path_);
    const std::vector<Stored> all = AllCompanies(db_, path_);
    for (const Stored& s : all)
        if (s.company.taxId == taxId)
            throw LedgerError(Described(path_) + " 中已有纳税人识别号为 " + taxId + " 的扣缴单位：" +
                              s.company.name);
    const std::int64_t id = all.empty() ? 0 : all.back().id + 1;
    if (id >= kMostCompanies)
        throw LedgerError(Described(path_) + " 的扣缴单位已满，不能再添加");
    Statement add(db_, "INSERT INTO companies(id, tax_id, name, city) VALUES(?, ?, ?, ?)", path_);
    add.Bind(1, id).Bind(2, taxId).Bind(3, company.name).Bind(4, company.city).Run();
    tx.Commit();
}

void Ledger::SetCompany(std::string_view taxIdText, const std::optional<std::string>& name,
                        const std::optional<std::string>& city)
{
    const std::string taxId = CheckedTaxId(taxIdText);
    if (name)
        CheckName(*name);
    if (city)
        CheckText(*city, "城市");
    Transaction tx(db_, path_);
    const std::vector<Stored> all = AllCompanies(db_, path_);
    const Stored* target = nullptr;
    for (const Stored& s : all)
        if (s.company.taxId == taxId)
            target = &s;
    // Else the employer without a tax id would be given another's.
    if (target == nullptr)
        RefuseHidden(db_, path_, taxId);
    // Only the employer made without a tax id is ever without one, so there is at most one.
    for (const Stored& s : all)
        if (target == nullptr && s.company.taxId.empty())
            target = &s;
    if (target == nullptr)
        throw LedgerError(Described(path_) + " 中没有纳税人识别号为 " + taxId + " 的扣缴单位");
    Statement set(db_, "UPDATE companies SET tax_id = ?, name = ?, city = ? WHERE id = ?", path_);
    set.Bind(1, taxId)
        .Bind(2, name.value_or(target->company.name))
        .Bind(3, city.value_or(target->company.city));
    set.Bind(4, target->id).Run();
    tx.Commit();
}

void Ledger::UseCompany(std::string_view taxIdText)
{
    const std::string taxId = NormalTaxId(taxIdText);
    // An empty tax id is the employer made without one, so that it can be chosen before it has one.
    Statement find(db_,
                   taxId.empty() ? "SELECT id FROM companies WHERE tax_id IS NULL ORDER BY id LIMIT 1"
                                 : "SELECT id FROM companies WHERE tax_id = ?",
                   path_);
    if (!taxId.empty())
        find.Bind(1, taxId);
    const bool found = find.Step();
    if (!found)
        RefuseHidden(db_, path_, taxId);
    if (!found)
        throw LedgerError(Described(path_) +
                          (taxId.empty() ? std::string(" 中没有未设纳税人识别号的扣缴单位")
                                         : " 中没有纳税人识别号为 " + taxId + " 的扣缴单位"));
    chosen_ = find.Int(0);
}

std::int64_t Ledger::CompanyId() const
{
    if (chosen_)
        return *chosen_;
    const std::vector<Stored> all = AllCompanies(db_, path_);
    if (all.size() <= 1)
        return all.empty() ? 0 : all.front().id;
    std::string names;
    for (const Stored& s : all)
        names += (names.empty() ? "" : "、") + Named(s.company);
    throw CompanyNeeded(Described(path_) + " 有 " + std::to_string(all.size()) +
                        " 个扣缴单位，须指明是哪一个：" + names);
}

std::int64_t Ledger::CompanyToWrite()
{
    const std::int64_t id = CompanyId();
    // Every write to an employer's rows holds it until the transaction ends (on a server: two
    // clerks' writes to one employer take turns).
    db_->LockCompany(id, path_);
    if (chosen_)
        return id;
    Statement any(db_, "SELECT 1 FROM companies LIMIT 1", path_);
    if (!any.Step()) {
        // Today's one-employer ledger: the employer is the file, named after it until told more.
        // Two first imports at once into a server's new ledger make the one employer.
        Statement make(
            db_,
            "INSERT INTO companies(id, tax_id, name, city) VALUES(?, NULL, ?, '') ON CONFLICT DO NOTHING",
            path_);
        make.Bind(1, id).Bind(2, schema::FirstCompanyName(db_, path_)).Run();
    }
    return id;
}

} // namespace ledger
