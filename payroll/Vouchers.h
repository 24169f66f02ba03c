#pragma once
// The month's payroll vouchers for the books: 计提工资, 计提社保 and 计提公积金 (the costs by
// department), and 发放工资 (what was withheld and the net paid from the bank). Pure functions of
// the run's month and the employer's accounts.
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "payroll/Accounts.h"
#include "payroll/RunLine.h"

namespace payrun {

struct VoucherDate {
    int year = 0, month = 0, day = 0;
    bool operator==(const VoucherDate&) const = default;
};
// "YYYY-MM-DD", a real day of years 1000..9999; nothing for anything else.
std::optional<VoucherDate> ParseVoucherDate(std::string_view text);
// The month's last day: where a month's accrual is dated by default.
VoucherDate LastDayOf(ledger::YearMonth month);
// As a layout writes it: YYYY, MM, DD (two digits), M, D (no leading zero); anything else as it is.
std::string FormatVoucherDate(VoucherDate date, std::string_view format);

struct VoucherLine {
    AccountUse use = AccountUse::kBank;
    std::string accountCode, accountName;
    std::string department; // shown (未分配部门 for ""); empty on a line not per department
    Cents debit = 0, credit = 0;
};

struct Voucher {
    int number = 0;
    VoucherDate date;
    std::string summary; // 计提2026年1月工资, ...
    std::vector<VoucherLine> lines;
};

// A run the vouchers cannot be made from: a person's 部门 unreadable, an account the employer's
// accounts lack, a voucher that would not balance. what() says which, in Chinese.
class VoucherError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The departments in the order the wage list first names them, "" among them where a person has none.
// Throws VoucherError naming the person whose 部门 cannot be read.
std::vector<std::string> RunDepartments(const RunMonth& run);

// The four vouchers, numbered from `firstNumber`: every person's amounts split by their 部门, each
// department's costs debited to its accounts, lines of 0 (and a voucher left without lines) left
// out. Every voucher's debits equal its credits to the cent. Throws VoucherError.
std::vector<Voucher> PayrollVouchers(const RunMonth& run, const Accounts& accounts, VoucherDate date,
                                     int firstNumber = 1);

} // namespace payrun
