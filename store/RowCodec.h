#pragma once
// How a row sits in the ledger file: its key, its flags, its amounts packed in one blob, and the
// openings table's columns. Everything here is a stored layout: ledgers already written depend on
// it, so a value here is never changed or reordered; a new amount or flag is only appended, and a
// change of layout is a schema upgrade (Schema.h).
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "payroll/PayRow.h"
#include "payroll/YearMonth.h"

namespace ledger::codec {

// Every employer (扣缴单位) of the ledger has its own months: a month's key is company ×
// kMonthsPerCompany + year × 100 + month, and a pay row's key is its month's key × kRowsPerMonth +
// its place in the sheet. So an employer's month's rows sit together in the sheet's order, a year
// up to a month is one range of keys, and a ledger of version 1 (which had one employer, company 0
// since) kept its keys as they were.
inline constexpr std::int64_t kRowsPerMonth = 10000000;
inline constexpr std::int64_t kMonthsPerCompany = 1000000;
// Employers are numbered from 0 below this, so that every row key fits in 64 bits.
inline constexpr std::int64_t kMostCompanies = 900000;

// Throws std::invalid_argument for a month outside the keys' range (years 1000..9999).
void CheckMonth(YearMonth m);

inline std::int64_t MonthKey(std::int64_t company, YearMonth m)
{
    return company * kMonthsPerCompany + m.year * 100 + m.month;
}
inline YearMonth MonthOfKey(std::int64_t key)
{
    const std::int64_t own = key % kMonthsPerCompany;
    return {static_cast<int>(own / 100), static_cast<int>(own % 100)};
}
inline std::int64_t FirstRowKey(std::int64_t company, YearMonth m)
{
    return MonthKey(company, m) * kRowsPerMonth;
}
inline std::int64_t LastRowKey(std::int64_t company, YearMonth m)
{
    return FirstRowKey(company, m) + kRowsPerMonth - 1;
}
// The first employer's: a version-1 ledger's keys.
inline std::int64_t FirstRowKey(YearMonth m) { return FirstRowKey(0, m); }
inline std::int64_t LastRowKey(YearMonth m) { return LastRowKey(0, m); }

// A row's flags, bit by bit. Stored: never renumber.
inline constexpr std::int64_t kLowIncomeFlag = 1; // 适用6万元减除
inline constexpr std::int64_t kFirstWagesFlag = 2; // 本年首次取得工资

inline std::int64_t PackFlags(bool lowIncome, bool firstWages)
{
    return (lowIncome ? kLowIncomeFlag : 0) | (firstWages ? kFirstWagesFlag : 0);
}

// The packed amounts' order: stored slot → PayAmount. This is the stored contract, not the
// order of PayAmount (which follows the template's columns and may change): never reorder it;
// a new amount only gets a new slot at the end, with a schema upgrade that rewrites the rows.
inline constexpr std::array<PayAmount, kPayAmountCount> kAmountSlots = {
    kIncome, // slot 0: 本期收入
    kTaxFree,
    kPension,
    kMedical,
    kUnemployment,
    kHousingFund,
    kChildEducation,
    kContinuingEducation,
    kLoanInterest,
    kRent,
    kElderlyCare,
    kInfantCare,
    kPrivatePension,
    kAnnuity,
    kHealthInsurance,
    kDeferredPension,
    kOther,
    kDonation,
    kRelief, // slot 18: 减免税额
};

// True when every value of Enum below `count` has exactly one slot.
template <class Enum, std::size_t N>
constexpr bool EverySlotOnce(const std::array<Enum, N>& slots, std::size_t count)
{
    if (N != count)
        return false;
    for (std::size_t value = 0; value < count; ++value) {
        int seen = 0;
        for (const Enum slot : slots)
            seen += static_cast<std::size_t>(slot) == value ? 1 : 0;
        if (seen != 1)
            return false;
    }
    return true;
}
static_assert(EverySlotOnce(kAmountSlots, kPayAmountCount), "every PayAmount has exactly one stored slot");

// The openings table's columns, in the order the statements list them: stored name → figure.
// The names are the table's columns; never rename one.
struct OpeningColumn {
    std::string_view name;
    OpeningFigure figure;
};
inline constexpr std::array<OpeningColumn, kOpeningFigureCount> kOpeningStoredColumns = {{
    {"income", kOpeningIncome},
    {"tax_free", kOpeningTaxFree},
    {"allowance", kOpeningAllowance},
    {"special", kOpeningSpecial},
    {"other", kOpeningOther},
    {"relief", kOpeningRelief},
    {"withheld", kOpeningWithheld},
}};

constexpr bool EveryOpeningOnce()
{
    std::array<OpeningFigure, kOpeningFigureCount> figures{};
    for (std::size_t i = 0; i < figures.size(); ++i)
        figures[i] = kOpeningStoredColumns[i].figure;
    return EverySlotOnce(figures, kOpeningFigureCount);
}
static_assert(EveryOpeningOnce(), "every opening figure has exactly one stored column");

// ", income, tax_free, ...": the openings' columns in kOpeningStoredColumns' order, for a
// statement's list.
std::string OpeningColumnList();

// A pay row's amounts are one blob: the amount of each slot of kAmountSlots in turn, as an
// unsigned LEB128 number of cents. The report reads 1.2 million rows; one column a row instead of
// nineteen is what keeps it within a second, and most amounts are 0 and take one byte.
void PackAmounts(const std::array<Cents, kPayAmountCount>& amounts, std::string& out);
// One amount packed as the pay rows' are (unsigned LEB128), for other packed rows.
void PackNumber(std::uint64_t v, std::string& out);
// Reads one such amount at `data`, moving it on; false at the end, for a number past 9 bytes or
// one above the largest amount.
inline bool UnpackNumber(const unsigned char*& data, const unsigned char* end, Cents& value)
{
    std::uint64_t v = 0;
    for (int shift = 0;; shift += 7) {
        if (data == end || shift > 56)
            return false;
        const unsigned char byte = *data++;
        v |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
        if (byte < 0x80)
            break;
    }
    if (v > static_cast<std::uint64_t>(iit::kMaxMoney))
        return false;
    value = static_cast<Cents>(v);
    return true;
}
// False when the blob is not exactly kPayAmountCount amounts each within iit::kMaxMoney.
bool UnpackAmounts(std::string_view blob, std::array<Cents, kPayAmountCount>& amounts);

} // namespace ledger::codec
