// The month's money out: the employer's accounts kept, the vouchers and the bank's salary file
// made from the run as ReadRun gives it.
#include "ledger/MonthMoney.h"

#include <utility>

#include "formats/money/AccountsSheet.h"
#include "formats/money/BankFile.h"
#include "formats/money/VoucherFile.h"
#include "ledger/OwnFile.h"
#include "ledger/PayrollRun.h"
#include "payroll/BankRows.h"
#include "store/AccountRows.h"
#include "store/Sql.h"

namespace ledger {

store::StoredAccounts Ledger::EmployerAccountRows() const
{
    return store::AccountRows(db_, path_).Read(CompanyId());
}

void Ledger::SetEmployerAccountRows(const store::StoredAccounts& accounts)
{
    sql::Transaction tx(db_, path_);
    store::AccountRows(db_, path_).Write(CompanyToWrite(), accounts);
    tx.Commit();
}

} // namespace ledger

namespace payrun {

namespace fs = std::filesystem;

namespace {

fs::path Shipped(const fs::path& programDir, const char* name)
{
    if (std::optional<fs::path> found = FindShippedFile(programDir, name))
        return *found;
    throw LayoutError(std::string("找不到随程序提供的 ") + name);
}

std::vector<AccountChart> Charts(const fs::path& programDir)
{
    return ReadAccountChartsFile(Shipped(programDir, kAccountChartsFileName));
}

const AccountChart* FindChart(const std::vector<AccountChart>& charts, std::string_view key)
{
    for (const AccountChart& chart : charts)
        if (chart.key == key)
            return &chart;
    return nullptr;
}

void Guard(const ledger::Ledger& book, const MoneyOutput& output, std::string_view what)
{
    if (output.path)
        ledger::RefuseOwnFile(&book, *output.path, output.shown, what);
}

} // namespace

AccountsInUse EmployerAccounts(const ledger::Ledger& book, const fs::path& programDir)
{
    const ledger::store::StoredAccounts stored = book.EmployerAccountRows();
    AccountsInUse use;
    if (!stored.rows.empty()) {
        use.own = true;
        for (const ledger::store::StoredAccountRow& row : stored.rows)
            if (const std::optional<std::string> problem =
                    use.accounts.Add(row.use, row.department, row.code, row.name))
                throw ledger::LedgerError("账本 " + book.Path().string() + " 已损坏（会计科目无法读取：" +
                                          *problem + "）");
        return use;
    }
    const std::vector<AccountChart> charts = Charts(programDir);
    const std::string key = stored.chart.empty() ? std::string(kDefaultChart) : stored.chart;
    const AccountChart* chart = FindChart(charts, key);
    if (!chart)
        throw ledger::LedgerError("找不到科目表 " + key);
    use.chart = chart->key;
    use.chartTitle = chart->title;
    use.accounts = chart->accounts;
    return use;
}

std::vector<std::string> SetEmployerAccounts(ledger::Ledger& book, const std::optional<fs::path>& file,
                                             const std::optional<std::string>& chart,
                                             const fs::path& programDir)
{
    ledger::store::StoredAccounts stored;
    if (chart) {
        if (!FindChart(Charts(programDir), *chart))
            throw ledger::LedgerError("没有这个科目表：" + *chart + "（可选 small、enterprise）");
        stored.chart = *chart;
    }
    if (file) {
        AccountsRead read = ReadAccountsFile(*file);
        if (!read.problems.empty())
            return read.problems;
        if (read.accounts.empty())
            return {file->string() + "：标题行下没有数据"};
        for (const AccountRow& row : read.accounts.Rows())
            stored.rows.push_back(
                {std::string(AccountUseText(row.use)), row.department, row.account.code, row.account.name});
    }
    book.SetEmployerAccountRows(stored);
    return {};
}

std::string MonthVouchers(const ledger::Ledger& book, const VoucherRequest& request,
                          const fs::path& programDir)
{
    Guard(book, request.output, "凭证");
    const MoneyLayout layout =
        ReadVoucherLayout(request.layout ? *request.layout : Shipped(programDir, kVoucherLayoutFileName));
    const AccountsInUse accounts = EmployerAccounts(book, programDir);
    const RunMonth run = ReadRun(book, request.month);
    const std::vector<Voucher> vouchers = PayrollVouchers(
        run, accounts.accounts, request.date.value_or(LastDayOf(request.month)), request.firstNumber);
    if (request.output.path) {
        WriteVouchers(vouchers, request.month, run.company.name, layout, request.format,
                      *request.output.path);
        return {};
    }
    return VoucherString(vouchers, request.month, run.company.name, layout, request.format);
}

BankOut MonthBankFile(const ledger::Ledger& book, const BankRequest& request, const fs::path& programDir)
{
    Guard(book, request.output, "代发文件");
    const MoneyLayout layout =
        ReadBankLayout(request.layout ? *request.layout : Shipped(programDir, kBankLayoutFileName));
    const RunMonth run = ReadRun(book, request.month);
    BankList list = BankRowsOf(run, request.allowNonCard);
    BankOut out;
    out.problems = std::move(list.problems);
    out.unpaid = list.unpaid;
    out.count = list.rows.size();
    out.total = list.total;
    if (!out.problems.empty())
        return out;
    if (request.output.path)
        WriteBankFile(list, request.month, layout, request.format, *request.output.path);
    else
        out.bytes = BankString(list, request.month, layout, request.format);
    return out;
}

} // namespace payrun
