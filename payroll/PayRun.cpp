// A run's pay items by kind, and the net pay its figures give.
#include "payroll/PayRun.h"

#include <utility>

namespace ledger {

namespace {

// Both lookups below scan this one table, so a kind's text and the way back from it cannot differ.
// A new PayItemKind needs a row here, or its text comes out empty.
constexpr std::pair<PayItemKind, std::string_view> kKindTexts[] = {
    {PayItemKind::kEarning, "应发"},
    {PayItemKind::kTaxFree, "免税"},
    {PayItemKind::kDeduction, "扣发"},
    {PayItemKind::kAfterTax, "税后扣款"},
};

} // namespace

std::string_view PayItemKindText(PayItemKind kind)
{
    for (const auto& [k, text] : kKindTexts)
        if (k == kind)
            return text;
    return {};
}

std::optional<PayItemKind> PayItemKindFromText(std::string_view text)
{
    for (const auto& [kind, t] : kKindTexts)
        if (t == text)
            return kind;
    return std::nullopt;
}

NetPay NetPayOf(const std::vector<PayItem>& items, const PayRow& pay, const RunFigures& figures, Cents tax)
{
    NetPay n;
    n.gross = pay.amounts[kIncome];
    for (const Cents c : figures.employee)
        n.contributions += c;
    n.annuity = pay.amounts[kAnnuity];
    n.tax = tax;
    for (std::size_t k = 0; k < items.size() && k < figures.items.size(); ++k)
        if (items[k].kind == PayItemKind::kAfterTax)
            n.afterTax += figures.items[k];
    n.net = n.gross - n.contributions - n.annuity - n.tax - n.afterTax;
    return n;
}

std::vector<BadRow> NegativeNetPays(const std::vector<PayItem>& items, std::span<const PayRow> rows,
                                    std::span<const RunFigures> figures, std::span<const Cents> taxes)
{
    std::vector<BadRow> negative;
    // Row i, its figures and its tax must belong to the same person; the loop ends with the
    // shortest of the three.
    for (std::size_t i = 0; i < taxes.size() && i < rows.size() && i < figures.size(); ++i) {
        const NetPay n = NetPayOf(items, rows[i], figures[i], taxes[i]);
        // A net of exactly 0 passes.
        if (n.net >= 0)
            continue;
        const PayRow& who = rows[i];
        using money::FormatMoney;
        negative.push_back({who.row, "实发工资",
                            who.name + "（" + who.idNumber + "）的实发工资为负：应发合计 " +
                                FormatMoney(n.gross) + " − 个人社保和公积金 " + FormatMoney(n.contributions) +
                                " − 企业(职业)年金 " + FormatMoney(n.annuity) + " − 个人所得税 " +
                                FormatMoney(n.tax) + " − 税后扣款 " + FormatMoney(n.afterTax) + " = " +
                                FormatMoney(n.net)});
    }
    return negative;
}

} // namespace ledger
