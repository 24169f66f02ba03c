#pragma once
// The rows of the two sheets a month files beside its wages: the tax client's 全年一次性奖金收入
// sheet (a year-end bonus taxed on its own) and its 劳务报酬所得 sheet (labour paid per payment),
// and each row's tax (core/SheetTax.h).
#include <array>
#include <string>

#include "core/SheetTax.h"
#include "payroll/PayRow.h"

namespace ledger {

using iit::BonusTaxFigures;
using iit::LabourKind;
using iit::LabourTaxFigures;

enum BonusAmount {
    kBonus, // 全年一次性奖金额
    kBonusTaxFree, // 免税收入
    kBonusOther, // 其他
    kBonusDonation, // 准予扣除的捐赠额
    kBonusRelief, // 减免税额
    kBonusTreatyRelief, // 协定减免
    kBonusAmountCount
};

enum LabourAmount {
    kLabourIncome, // 收入
    kLabourTaxFree, // 免税收入
    kLabourHealthInsurance, // 商业健康保险
    kLabourDeferredPension, // 税延养老保险
    kLabourOther, // 其他
    kLabourTaxes, // 允许扣除的税费
    kLabourRelief, // 减免税额
    kLabourTreatyRelief, // 协定减免
    kLabourAmountCount
};

// The sheets' amount columns: the client's heading and the stored column of each.
extern const std::array<AmountColumn, kBonusAmountCount> kBonusColumns;
extern const std::array<AmountColumn, kLabourAmountCount> kLabourColumns;

struct BonusRow : Person {
    std::array<Cents, kBonusAmountCount> amounts{};
};

struct LabourRow : Person {
    std::string kind; // 所得项目, one the rules tax per payment (LabourKind)
    std::array<Cents, kLabourAmountCount> amounts{};
};

// A bonus's tax from its sheet's amounts: 减免税额 and 协定减免 both come off the tax.
inline BonusTaxFigures BonusTaxOf(const std::array<Cents, kBonusAmountCount>& a)
{
    return iit::BonusSheetTax(a[kBonus], a[kBonusTaxFree], a[kBonusOther], a[kBonusDonation],
                              a[kBonusRelief] + a[kBonusTreatyRelief]);
}

// One labour payment's tax from its rows' amounts added together.
inline LabourTaxFigures LabourTaxOf(iit::PaymentKind kind, const std::array<Cents, kLabourAmountCount>& a)
{
    return iit::LabourSheetTax(kind, a[kLabourIncome], a[kLabourTaxFree],
                               a[kLabourHealthInsurance] + a[kLabourDeferredPension] + a[kLabourOther] +
                                   a[kLabourTaxes],
                               a[kLabourRelief] + a[kLabourTreatyRelief]);
}

} // namespace ledger
