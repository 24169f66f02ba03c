/*
 * Gives each pay amount its sheet heading and ledger column name, looked up by PayAmount value.
 */
#include "payroll/PayRow.h"

namespace ledger {

// Entries must follow the enum's order. One left out still compiles, but shifts those after it and
// leaves the last pair empty.
const std::array<AmountColumn, kPayAmountCount> kPayAmountColumns = {{
    {"本期收入", "income"},
    {"本期免税收入", "tax_free"},
    {"基本养老保险费", "pension"},
    {"基本医疗保险费", "medical"},
    {"失业保险费", "unemployment"},
    {"住房公积金", "housing_fund"},
    {"累计子女教育", "child_education"},
    {"累计继续教育", "continuing_education"},
    {"累计住房贷款利息", "loan_interest"},
    {"累计住房租金", "rent"},
    {"累计赡养老人", "elderly_care"},
    {"累计3岁以下婴幼儿照护", "infant_care"},
    {"累计个人养老金", "private_pension"},
    {"企业(职业)年金", "annuity"},
    {"商业健康保险", "health_insurance"},
    {"税延养老保险", "deferred_pension"},
    {"其他", "other"},
    {"准予扣除的捐赠额", "donation"},
    {"减免税额", "relief"},
}};

} // namespace ledger
