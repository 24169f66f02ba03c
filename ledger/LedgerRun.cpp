// The payroll run's part of the ledger: each employer's pay items and housing-fund rate, and a
// run's month stored beside its tax rows and read back.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "store/History.h"
#include "ledger/ImportSteps.h"
#include "ledger/Ledger.h"
#include "store/RowCodec.h"
#include "store/Sql.h"

namespace ledger {

namespace fs = std::filesystem;
using namespace codec;
using namespace sql;

namespace {

void PackFigures(const RunFigures& f, std::string& out)
{
    out.clear();
    for (const std::vector<Cents>* list : {&f.items, &f.employee, &f.employer})
        for (const Cents c : *list)
            PackNumber(static_cast<std::uint64_t>(c), out);
}

bool UnpackFigures(std::string_view blob, RunFigures& f)
{
    const auto* data = reinterpret_cast<const unsigned char*>(blob.data());
    const unsigned char* end = data + blob.size();
    for (std::vector<Cents>* list : {&f.items, &f.employee, &f.employer})
        for (Cents& c : *list)
            if (!UnpackNumber(data, end, c))
                return false;
    return data == end;
}

// Tab-separated fields, a line each: names hold neither (PayItemNameProblem).
std::vector<std::vector<std::string>> Lines(std::string_view text)
{
    std::vector<std::vector<std::string>> lines;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        std::string_view line = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        std::vector<std::string>& fields = lines.emplace_back();
        for (;;) {
            const std::size_t tab = line.find('\t');
            fields.emplace_back(line.substr(0, tab));
            if (tab == std::string_view::npos)
                break;
            line.remove_prefix(tab + 1);
        }
    }
    return lines;
}

[[noreturn]] void Damaged(const fs::path& path, const std::string& what)
{
    throw LedgerError(Described(path) + " 已损坏（" + what + "）");
}

} // namespace

std::optional<std::string> PayItemNameProblem(std::string_view name)
{
    if (name.empty())
        return "项目名称为空";
    if (HasControlCharacter(name))
        return "项目名称含有控制字符或不可见的格式字符（如制表符、换行、零宽空格）";
    if (name != Heading(name))
        return "项目名称前后不能有空格或 *，括号用半角：" + Heading(name);
    const std::vector<std::string_view> taken = WageListHeadings();
    if (name == kContributionBaseHeading || name == kHousingFundBaseHeading ||
        std::find(taken.begin(), taken.end(), name) != taken.end())
        return "工资表已有此列，不能用作工资项目：" + std::string(name);
    return std::nullopt;
}

Company Ledger::ChosenCompany() const
{
    Statement one(db_, "SELECT coalesce(tax_id, ''), name, city FROM companies WHERE id = ?", path_);
    if (!one.Bind(1, CompanyId()).Step())
        return {};
    return {std::string(one.Text(0)), std::string(one.Text(1)), std::string(one.Text(2))};
}

std::vector<PayItem> Ledger::PayItems() const
{
    std::vector<PayItem> items;
    Statement each(db_, "SELECT name, kind FROM pay_items WHERE company = ? ORDER BY position", path_);
    each.Bind(1, CompanyId());
    while (each.Step()) {
        const std::optional<PayItemKind> kind = PayItemKindFromText(each.Text(1));
        if (!kind)
            Damaged(path_, "工资项目的类型无法识别：" + std::string(each.Text(1)));
        items.push_back({std::string(each.Text(0)), *kind});
    }
    return items;
}

void Ledger::SetPayItems(const std::vector<PayItem>& items)
{
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (const std::optional<std::string> problem = PayItemNameProblem(items[i].name))
            throw LedgerError(*problem);
        for (std::size_t j = 0; j < i; ++j)
            if (items[j].name == items[i].name)
                throw LedgerError("工资项目重复：" + items[i].name);
    }
    Transaction tx(db_, path_);
    const std::int64_t company = CompanyToWrite();
    Statement drop(db_, "DELETE FROM pay_items WHERE company = ?", path_);
    drop.Bind(1, company).Run();
    Statement add(db_, "INSERT INTO pay_items(company, position, name, kind) VALUES(?, ?, ?, ?)", path_);
    for (std::size_t i = 0; i < items.size(); ++i)
        add.Bind(1, company)
            .Bind(2, static_cast<std::int64_t>(i))
            .Bind(3, items[i].name)
            .Bind(4, PayItemKindText(items[i].kind))
            .Run();
    tx.Commit();
}

std::optional<std::string> Ledger::HousingFundRate() const
{
    Statement rate(db_, "SELECT housing_fund_rate FROM payrun_settings WHERE company = ?", path_);
    if (!rate.Bind(1, CompanyId()).Step())
        return std::nullopt;
    return std::string(rate.Text(0));
}

void Ledger::SetHousingFundRate(const std::optional<std::string>& rate)
{
    Transaction tx(db_, path_);
    const std::int64_t company = CompanyToWrite();
    if (rate) {
        Statement set(db_,
                      "INSERT INTO payrun_settings(company, housing_fund_rate) VALUES(?, ?) "
                      "ON CONFLICT(company) DO UPDATE SET housing_fund_rate = excluded.housing_fund_rate",
                      path_);
        set.Bind(1, company).Bind(2, *rate).Run();
    } else {
        Statement drop(db_, "DELETE FROM payrun_settings WHERE company = ?", path_);
        drop.Bind(1, company).Run();
    }
    tx.Commit();
}

void Ledger::ForgetRun(std::int64_t company, YearMonth month)
{
    Statement rows(db_, "DELETE FROM run_rows WHERE id BETWEEN ? AND ?", path_);
    rows.Bind(1, FirstRowKey(company, month)).Bind(2, LastRowKey(company, month)).Run();
    Statement items(db_, "DELETE FROM run_items WHERE month = ?", path_);
    items.Bind(1, MonthKey(company, month)).Run();
    Statement months(db_, "DELETE FROM run_months WHERE month = ?", path_);
    months.Bind(1, MonthKey(company, month)).Run();
}

ImportResult Ledger::StoreRun(StoredRun run, const fs::path& sheet, const ImportOptions& options,
                              std::vector<BadRow> bad)
{
    CheckMonth(run.month);
    if (run.figures.size() != run.pay.size())
        throw std::invalid_argument("a run's figures go one to a person");
    steps::SheetHash hash(sheet);
    ImportResult refused;
    refused.status = ImportStatus::kRefused;
    if (run.pay.size() >= static_cast<std::size_t>(kRowsPerMonth)) {
        refused.message = sheet.string() + "：行数过多，超出一个月的容量";
        return refused;
    }
    const std::optional<std::string> sha256 = hash.Get();
    if (!sha256) {
        refused.message = sheet.string() + "：无法读取";
        return refused;
    }
    std::string funds;
    for (const std::string& fund : run.funds)
        funds += (funds.empty() ? "" : "\t") + fund;
    MonthToWrite write{run.month, std::move(run.pay), std::move(bad), sheet, *sha256, {}, {}};
    // A net pay below nothing would be paid out as a debt: the clerk is told whose and why.
    write.checkTaxes = [&](std::span<const Cents> taxes) {
        return NegativeNetPays(run.items, write.rows, run.figures, taxes);
    };
    return WriteMonth(write, options, [&](std::int64_t company) {
        Statement month(db_,
                        "INSERT INTO run_months(month, company, city, housing_fund_rate, items, funds) "
                        "VALUES(?, ?, ?, ?, ?, ?)",
                        path_);
        month.Bind(1, MonthKey(company, run.month)).Bind(2, company).Bind(3, run.city);
        month.Bind(4, run.housingFundRate).Bind(5, std::string_view("")).Bind(6, funds).Run();
        Statement item(
            db_, "INSERT INTO run_items(month, company, position, name, kind) VALUES(?, ?, ?, ?, ?)", path_);
        for (std::size_t i = 0; i < run.items.size(); ++i)
            item.Bind(1, MonthKey(company, run.month))
                .Bind(2, company)
                .Bind(3, static_cast<std::int64_t>(i))
                .Bind(4, run.items[i].name)
                .Bind(5, PayItemKindText(run.items[i].kind))
                .Run();
        const std::int64_t first = FirstRowKey(company, run.month);
        std::vector<std::string> blobs(steps::kBatch);
        steps::InsertRows(
            db_, path_,
            "INSERT INTO run_rows(id, company, contribution_base, housing_fund_base, amounts, note, "
            "department, "
            "bank_account, bank_name)",
            9, run.figures.size(),
            [&](Statement& insert, int p, std::size_t i) {
                const RunFigures& f = run.figures[i];
                std::string& blob = blobs[i % steps::kBatch];
                PackFigures(f, blob);
                insert.Bind(p, first + static_cast<std::int64_t>(i)).Bind(p + 1, company);
                insert.Bind(p + 2, f.contributionBase).Bind(p + 3, f.housingFundBase).BindBlob(p + 4, blob);
                insert.Bind(p + 5, f.note).Bind(p + 6, f.department).Bind(p + 7, f.bankAccount);
                insert.Bind(p + 8, f.bankName);
            },
            [](std::size_t) { return true; });
    });
}

bool Ledger::HasRun(YearMonth month) const
{
    CheckMonth(month);
    Statement has(db_, "SELECT 1 FROM run_months WHERE month = ?", path_);
    return has.Bind(1, MonthKey(CompanyId(), month)).Step();
}

std::optional<StoredRun> Ledger::ReadStoredRun(YearMonth month) const
{
    CheckMonth(month);
    const std::int64_t company = CompanyId();
    Statement head(db_, "SELECT city, housing_fund_rate, funds FROM run_months WHERE month = ?", path_);
    if (!head.Bind(1, MonthKey(company, month)).Step())
        return std::nullopt;
    StoredRun run;
    run.month = month;
    run.city = head.Text(0);
    run.housingFundRate = head.Text(1);
    if (!head.Text(2).empty())
        run.funds = Lines(head.Text(2)).front();
    Statement items(db_, "SELECT name, kind FROM run_items WHERE month = ? ORDER BY position", path_);
    items.Bind(1, MonthKey(company, month));
    while (items.Step()) {
        const std::optional<PayItemKind> kind = PayItemKindFromText(items.Text(1));
        if (!kind)
            Damaged(path_, "工资项目无法读取");
        run.items.push_back({std::string(items.Text(0)), *kind});
    }

    Statement pay(db_,
                  "SELECT r.id, r.employee_number, r.flags, r.amounts, p.name, p.id_type, p.id_number "
                  "FROM pay_rows r JOIN people p ON p.id = r.person WHERE r.id BETWEEN ? AND ? ORDER BY r.id",
                  path_);
    pay.Bind(1, FirstRowKey(company, month)).Bind(2, LastRowKey(company, month));
    Statement figures(
        db_,
        "SELECT id, contribution_base, housing_fund_base, amounts, note, department, bank_account, "
        "bank_name FROM run_rows "
        "WHERE id BETWEEN ? AND ? ORDER BY id",
        path_);
    figures.Bind(1, FirstRowKey(company, month)).Bind(2, LastRowKey(company, month));
    while (pay.Step()) {
        if (!figures.Step() || figures.Int(0) != pay.Int(0))
            Damaged(path_, "工资表的计算结果与个税数据不符");
        PayRow& row = run.pay.emplace_back();
        row.employeeNumber = pay.Text(1);
        row.lowIncome = (pay.Int(2) & kLowIncomeFlag) != 0;
        row.firstWages = (pay.Int(2) & kFirstWagesFlag) != 0;
        if (!UnpackAmounts(pay.Blob(3), row.amounts))
            Damaged(path_, "有一行的金额无法读取");
        row.name = pay.Text(4);
        row.idType = pay.Text(5);
        row.idNumber = pay.Text(6);
        RunFigures& f = run.figures.emplace_back();
        f.items.resize(run.items.size());
        f.employee.resize(run.funds.size());
        f.employer.resize(run.funds.size());
        f.contributionBase = figures.Int(1);
        f.housingFundBase = figures.Int(2);
        f.note = figures.Text(4);
        f.department = figures.Text(5);
        f.bankAccount = figures.Text(6);
        f.bankName = figures.Text(7);
        if (!UnpackFigures(figures.Blob(3), f))
            Damaged(path_, "有一行的工资项目金额无法读取");
    }
    if (figures.Step())
        Damaged(path_, "工资表的计算结果与个税数据不符");
    return run;
}

std::vector<std::string> Ledger::MonthNotes(YearMonth month) const
{
    CheckMonth(month);
    const std::int64_t company = CompanyId();
    // A run's row has the key of the pay row it goes with; a month imported has none.
    Statement notes(db_,
                    "SELECT coalesce(n.note, '') FROM pay_rows r LEFT JOIN run_rows n ON n.id = r.id "
                    "WHERE r.id BETWEEN ? AND ? ORDER BY r.id",
                    path_);
    notes.Bind(1, FirstRowKey(company, month)).Bind(2, LastRowKey(company, month));
    std::vector<std::string> out;
    while (notes.Step())
        out.emplace_back(notes.Text(0));
    return out;
}

} // namespace ledger
