// The ledger's employers: adding and changing them, and which one the other calls work on.
#include <utility>

#include "ledger/Ledger.h"
#include "formats/PaySheet.h"
#include "store/Employers.h"
#include "store/RowCodec.h"
#include "store/Sql.h"
#include "payroll/TaxId.h"

namespace ledger {

namespace fs = std::filesystem;
using namespace codec;
using namespace sql;

namespace {

using Stored = store::StoredCompany;

std::vector<Stored> AllCompanies(Connection* db, const fs::path& path)
{
    return store::Employers(db, path).All();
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
    if (taxId.empty())
        return;
    // A clerk sees only its employers: one it cannot see is not its to know of, there or not.
    if (store::Employers(db, path).SeesGrantedOnly())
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
    store::Employers(db_, path_).Add(id, {taxId, company.name, company.city});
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
    store::Employers(db_, path_)
        .Update(target->id,
                {taxId, name.value_or(target->company.name), city.value_or(target->company.city)});
    tx.Commit();
}

void Ledger::UseCompany(std::string_view taxIdText)
{
    const std::string taxId = NormalTaxId(taxIdText);
    // An empty tax id is the employer made without one, so that it can be chosen before it has one.
    const std::optional<std::int64_t> found = store::Employers(db_, path_).Find(taxId);
    if (!found)
        RefuseHidden(db_, path_, taxId);
    if (!found)
        throw LedgerError(Described(path_) +
                          (taxId.empty() ? std::string(" 中没有未设纳税人识别号的扣缴单位")
                                         : " 中没有纳税人识别号为 " + taxId + " 的扣缴单位"));
    chosen_ = *found;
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
    // Today's one-employer ledger: the employer is the file, named after it until told more.
    const store::Employers employers(db_, path_);
    if (!employers.Any())
        employers.AddFirst(id);
    return id;
}

} // namespace ledger
