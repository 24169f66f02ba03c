#pragma once
// The month's money out for the chosen employer: the accounts its payroll vouchers post to (its
// own rows or a shipped chart), the vouchers and the bank's salary file of a run month. The
// command line's payrun accounts, vouchers and bank and the window's 凭证… and 代发文件… call these.
//
//   const std::string text = payrun::MonthVouchers(book, {.month = {2026, 1}}, programDir);
//   const payrun::BankOut bank = payrun::MonthBankFile(book, {.month = {2026, 1}}, programDir);
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "formats/money/MoneyLayout.h"
#include "ledger/Ledger.h"
#include "payroll/Accounts.h"
#include "payroll/Vouchers.h"

namespace payrun {

struct AccountsInUse {
    Accounts accounts;
    bool own = false; // the employer's own rows; else the chart below
    std::string chart; // the shipped chart's key when not own
    std::string chartTitle;
};

// The employer's own accounts, else the shipped chart it chose, else the default one. Throws
// LayoutError (the charts' file missing or bad), ledger::LedgerError (a stored row unreadable).
AccountsInUse EmployerAccounts(const ledger::Ledger& book, const std::filesystem::path& programDir);

// Sets the employer's accounts: the rows of `file` (CSV or XLSX: 用途, 部门, 科目代码, 科目名称),
// or, without one, the shipped chart `chart` in place of any rows it had. Gives the file's
// problems, a line each, and stores nothing when there is any. Throws ledger::SheetError,
// LayoutError, ledger::LedgerError (an unknown chart).
std::vector<std::string> SetEmployerAccounts(ledger::Ledger& book,
                                             const std::optional<std::filesystem::path>& file,
                                             const std::optional<std::string>& chart,
                                             const std::filesystem::path& programDir);

// Where a file goes: nothing for the caller to print the bytes given back.
struct MoneyOutput {
    std::optional<std::filesystem::path> path;
    std::string shown; // the path as the user gave it
};

struct VoucherRequest {
    ledger::YearMonth month;
    std::optional<VoucherDate> date; // the month's last day when not given
    int firstNumber = 1;
    MoneyFileFormat format = MoneyFileFormat::kText;
    std::optional<std::filesystem::path> layout; // the shipped one when not given
    MoneyOutput output;
};

// The month's vouchers: their bytes when there is no output, else written there (and "" given
// back). Throws VoucherError (naming the people or the account), ledger::OwnFileError before
// anything is read, LayoutError, ledger::LedgerError (no run of the month), std::runtime_error.
std::string MonthVouchers(const ledger::Ledger& book, const VoucherRequest& request,
                          const std::filesystem::path& programDir);

struct BankRequest {
    ledger::YearMonth month;
    MoneyFileFormat format = MoneyFileFormat::kText;
    std::optional<std::filesystem::path> layout;
    MoneyOutput output;
    bool allowNonCard = false;
};

struct BankOut {
    std::string bytes; // when there is no output and no problem
    std::vector<std::string> problems; // a line per person; nothing was written when there is any
    std::vector<std::string> unpaid; // the people with nothing to pay
    std::size_t count = 0;
    Cents total = 0;
};

// The month's bank salary file, written to the output or given back as bytes. Throws as
// MonthVouchers does.
BankOut MonthBankFile(const ledger::Ledger& book, const BankRequest& request,
                      const std::filesystem::path& programDir);

} // namespace payrun
