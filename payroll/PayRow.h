#pragma once
// The rows the ledger is made of, whatever sheet they came from: a person as the tax client names
// one, a month's pay row (the tax client's wage template, 正常工资薪金所得) with its amounts, a
// year's opening figures, a wage list's row, and a refused cell or row.
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Money.h"

namespace ledger {

using iit::Cents;

// One refused cell or row: its row number as a spreadsheet shows it (1 = the file's first row),
// the column's heading ("" for the whole row) and why.
struct BadRow {
    int row = 0;
    std::string column;
    std::string reason;
};

// The pay sheet's amounts, in the order the template has them.
enum PayAmount {
    kIncome, // 本期收入
    kTaxFree, // 本期免税收入
    kPension, // 基本养老保险费
    kMedical, // 基本医疗保险费
    kUnemployment, // 失业保险费
    kHousingFund, // 住房公积金
    kChildEducation, // 累计子女教育 (this and the five after it are cumulative already)
    kContinuingEducation,
    kLoanInterest,
    kRent,
    kElderlyCare,
    kInfantCare, // 累计3岁以下婴幼儿照护
    kPrivatePension, // 累计个人养老金, cumulative too
    kAnnuity, // 企业(职业)年金
    kHealthInsurance, // 商业健康保险
    kDeferredPension, // 税延养老保险
    kOther, // 其他
    kDonation, // 准予扣除的捐赠额
    kRelief, // 减免税额
    kPayAmountCount
};

// The opening figures: each person's year from January to the month before the first one in
// the ledger.
enum OpeningFigure {
    kOpeningIncome, // 累计收入
    kOpeningTaxFree, // 累计免税收入
    kOpeningAllowance, // 累计减除费用
    kOpeningSpecial, // 累计专项扣除
    kOpeningOther, // 累计其他扣除, without 个人养老金 (the month's sheet has that cumulative)
    kOpeningRelief, // 累计减免税额
    kOpeningWithheld, // 累计已预扣预缴税额
    kOpeningFigureCount
};

// An amount's heading in the tax client's sheets, and its name where the ledger keeps it.
struct AmountColumn {
    std::string_view heading;
    std::string_view key; // the ledger's column name
};
extern const std::array<AmountColumn, kPayAmountCount> kPayAmountColumns;

struct Person {
    int row = 0; // in the file
    std::string employeeNumber; // 工号
    std::string name; // 姓名
    std::string idType; // 证件类型
    std::string idNumber; // 证件号码; a 居民身份证's check character in upper case
};

struct PayRow : Person {
    std::array<Cents, kPayAmountCount> amounts{};
    bool lowIncome = false; // 适用6万元减除
    bool firstWages = false; // 本年首次取得工资
};

struct OpeningRow : Person {
    std::array<Cents, kOpeningFigureCount> figures{};
};

// A wage list's row (工资表): the pay sheet's columns it may have (the 累计 deductions and those
// after them, and the two flags) and one amount for each of the caller's headings: the pay items
// and the bases, nothing where the cell is empty.
struct WageRow : PayRow {
    std::vector<std::optional<Cents>> extra;
    std::string note; // 备注, for the tax sheet
    std::string department; // 部门, as ParseDepartments reads it
    std::string bankAccount; // 银行账号, as written
    std::string bankName; // 开户行
};
// The wage list gives the pay sheet's amounts from here on; 本期收入 and the contributions are
// the run's to work out.
inline constexpr PayAmount kFirstWageListAmount = kChildEducation;

} // namespace ledger
