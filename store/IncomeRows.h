#pragma once
// Where a month's bonus and labour sheets are stored (IncomeTables.h): which months of an employer
// have which, and their rows read back as imported, amounts and all. Their taxes are the use
// cases' to compute (ledger/LedgerIncome.cpp).
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "payroll/IncomeRows.h" // the sheets' amounts
#include "payroll/MonthReport.h" // IncomePerson
#include "payroll/LumpRows.h"
#include "payroll/Import.h" // SheetKind
#include "payroll/YearMonth.h"

namespace ledger::sql {
class Connection;
}

namespace ledger::store {

// The rows of the employer's months from..to, or of one person's only.
struct IncomeFilter {
    std::int64_t company = 0;
    YearMonth from, to;
    std::int64_t person = 0; // 0: everyone
};

struct StoredBonus : IncomePerson {
    YearMonth month;
    std::array<Cents, kBonusAmountCount> amounts{};
};

struct StoredLabour : IncomePerson {
    YearMonth month;
    std::int64_t person = 0; // the ledger's id
    std::string kind; // 所得项目
    std::array<Cents, kLabourAmountCount> amounts{};
};

// A row of a one-off income's sheet (lump_rows).
struct StoredLump : IncomePerson {
    YearMonth month;
    std::int64_t person = 0;
    SheetKind kind = SheetKind::kSeverance;
    std::array<Cents, kLumpAmountCount> amounts{};
    int years = 0;
};

class IncomeRows {
public:
    IncomeRows(sql::Connection* db, const std::filesystem::path& path) : db_(db), path_(path) {}

    bool Has(std::int64_t company, YearMonth month, SheetKind kind) const;
    // The months with a bonus or labour sheet, ascending.
    std::vector<YearMonth> Months(std::int64_t company) const;
    // By month, each month's in the sheet's order. Throws LedgerError for an amount no import
    // would have kept.
    std::vector<StoredBonus> Bonus(const IncomeFilter& filter) const;
    std::vector<StoredLabour> Labour(const IncomeFilter& filter) const;
    // The one-off incomes of every kind, by month, each month's by kind and then the sheet's order.
    std::vector<StoredLump> Lumps(const IncomeFilter& filter) const;

private:
    sql::Connection* db_;
    const std::filesystem::path& path_;
};

} // namespace ledger::store
