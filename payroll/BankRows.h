#pragma once
// The bank's salary file (代发工资) as rows: one per person paid more than 0, their account
// checked before a bank sees it.
#include <string>
#include <string_view>
#include <vector>

#include "payroll/RunLine.h"

namespace payrun {

struct BankRow {
    int number = 0; // 序号, from 1
    std::string account; // digits only
    std::string name; // 户名: the person's 姓名
    std::string bank; // 开户行, as the wage list gave it
    Cents amount = 0; // 实发工资, above 0
};

struct BankList {
    std::vector<BankRow> rows;
    Cents total = 0;
    // Why the file cannot be made, a line per person (empty when it can): no account, an account
    // of anything but digits, a card number whose check digit is wrong.
    std::vector<std::string> problems;
    // The people with nothing to pay (实发工资 0 or below), for the caller to list.
    std::vector<std::string> unpaid;
};

// The account as a bank takes it: spaces (ASCII and ideographic) and dashes taken out; empty when
// anything but digits is left.
std::string BankAccountDigits(std::string_view account);
// The Luhn check a bank card's last digit is (ISO/IEC 7812).
bool LuhnValid(std::string_view digits);
// A card number is 16 to 19 digits; passbooks and company accounts have other lengths.
bool LooksLikeCard(std::string_view digits);

// The month's rows in the wage list's order. A 16–19 digit account failing the Luhn check is a
// problem unless `allowNonCard`.
BankList BankRowsOf(const RunMonth& run, bool allowNonCard);

} // namespace payrun
