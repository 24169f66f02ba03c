/*
 * Ties the bonus and labour amounts to their headings and stored names by position: entry i
 * belongs to enumerator i, so a table and its enum must be reordered together.
 */
#include "payroll/IncomeRows.h"

namespace ledger {

const std::array<AmountColumn, kBonusAmountCount> kBonusColumns = {{
    {"全年一次性奖金额", "bonus"},
    {"免税收入", "tax_free"},
    {"其他", "other"},
    {"准予扣除的捐赠额", "donation"},
    {"减免税额", "relief"},
    {"协定减免", "treaty_relief"},
}};

const std::array<AmountColumn, kLabourAmountCount> kLabourColumns = {{
    {"收入", "income"},
    {"免税收入", "tax_free"},
    {"商业健康保险", "health_insurance"},
    {"税延养老保险", "deferred_pension"},
    {"其他", "other"},
    {"允许扣除的税费", "taxes"},
    {"减免税额", "relief"},
    {"协定减免", "treaty_relief"},
}};

} // namespace ledger
