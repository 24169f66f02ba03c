#pragma once
// Where the months' wage rows are stored: the months table and each month's pay rows with their
// people (keys: RowCodec.h). Only reading them here; an import writes them in its transaction
// (ledger/LedgerImport.cpp).
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "payroll/PayRow.h"
#include "payroll/YearMonth.h"

namespace ledger::sql {
class Connection;
}

namespace ledger::store {

class PayRows {
public:
    PayRows(sql::Connection* db, const std::filesystem::path& path) : db_(db), path_(path) {}

    bool Has(std::int64_t company, YearMonth month) const;
    // The employer's months with wages, ascending.
    std::vector<YearMonth> Months(std::int64_t company) const;
    // The month's rows as the sheet had them, in its order (each row's `row` its place, from 1).
    std::vector<PayRow> Sheet(std::int64_t company, YearMonth month) const;
    // The first month each person (by 证件号码) has a wage row at the employer, in any year.
    std::map<std::string, YearMonth, std::less<>> FirstMonths(std::int64_t company) const;

private:
    sql::Connection* db_;
    const std::filesystem::path& path_;
};

} // namespace ledger::store
