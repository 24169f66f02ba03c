#pragma once
// The worked examples of the three calculator pages, as the fields show them, shared by the
// arithmetic tests and the talvex-calc tests. "" is an empty (zero-hidden) field.
#include <array>
#include <string_view>

#include "core/Depreciation.h"
#include "core/NumberFormat.h"

namespace calctables {

// A field's value as the page reads it from its text.
inline long double Field(const char* text) { return ParseValueText(std::string_view(text), true); }

inline constexpr int kFunds = 4;

// Default rates, all four "计算" boxes checked.
struct FundsRow {
    const char* income;
    const char* base;
    std::array<const char*, kFunds> personal;
    std::array<const char*, kFunds> company;
    const char* afterDeductions;
    const char* tax;
    const char* afterTax;
};

inline constexpr FundsRow kFundsRows[] = {
    {"3,000.00",
     "3,000.00",
     {"240.00", "60.00", "30.00", "210.00"},
     {"675.00", "360.00", "60.00", "210.00"},
     "2,460.00",
     "23.00",
     "2,437.00"},
    {"5,000.00",
     "5,000.00",
     {"400.00", "100.00", "50.00", "350.00"},
     {"1,125.00", "600.00", "100.00", "350.00"},
     "4,100.00",
     "190.00",
     "3,910.00"},
    {"8,000.00",
     "6,000.00",
     {"480.00", "120.00", "60.00", "420.00"},
     {"1,350.00", "720.00", "120.00", "420.00"},
     "6,920.00",
     "613.00",
     "6,307.00"},
    {"12,000.00",
     "8,765.43",
     {"701.23", "175.31", "87.65", "613.58"},
     {"1,972.22", "1,051.85", "175.31", "613.58"},
     "10,422.23",
     "1,309.45",
     "9,112.78"},
    // The shares enter the deduction as shown (0.13, 0.88), not as computed (0.125, 0.875).
    {"1,000.00",
     "12.50",
     {"1.00", "0.25", "0.13", "0.88"},
     {"2.81", "1.50", "0.25", "0.88"},
     "997.74",
     "",
     "997.74"},
};

// All four boxes cleared: the whole income is taxed.
struct TaxRow {
    const char* income;
    const char* tax;
    const char* afterTax;
};

inline constexpr TaxRow kTaxRows[] = {
    {"2,000.00", "", "2,000.00"}, // the allowance exactly: no tax
    {"2,500.00", "25.00", "2,475.00"}, // row 1 includes its upper bound 500
    {"4,000.00", "175.00", "3,825.00"}, // row 2
    {"7,000.00", "625.00", "6,375.00"}, // row 3
    {"102,000.00", "29,625.00", "72,375.00"}, // row 8
    {"102,000.01", "29,625.00", "72,375.01"}, // row 9: 29,625.0045
    {"500.00", "", "500.00"},
};

// Default daily rate 5 %.
struct LateFeeRow {
    const char* amount;
    const char* due;
    const char* paid;
    const char* days;
    const char* fee;
    const char* total;
};

inline constexpr LateFeeRow kLateFeeRows[] = {
    {"10,000.00", "2009-10-01", "2009-10-11", "10", "5,000.00", "15,000.00"},
    // 185.184 shown 185.18; the total 1,419.744 comes from the full fee.
    {"1,234.56", "2009-10-01", "2009-10-04", "3", "185.18", "1,419.74"},
    {"1,000.00", "2009-10-11", "2009-10-01", "0", "", "1,000.00"}, // paid early: 0 days
    {"1,000.00", "2009-10-01", "2009-10-01", "0", "", "1,000.00"},
    {"0.00", "2009-10-01", "2009-10-11", "10", "", ""},
    {"100.00", "2007-12-31", "2008-03-01", "61", "305.00", "405.00"}, // a leap day and a year end
};

// Default salvage rate 5 %; the salvage is the one proposed from the cost.
struct DepreciationRow {
    int method;
    const char* cost;
    const char* accumulated;
    const char* salvage;
    const char* life;
    const char* used;
    const char* result;
};

inline constexpr DepreciationRow kDepreciationRows[] = {
    {0, "100,000.00", "0.00", "5,000.00", "10", "0", "9,500.00"},
    {0, "100,000.00", "19,000.00", "5,000.00", "10", "2", "9,500.00"},
    {1, "100,000.00", "19,000.00", "5,000.00", "50,000", "10,000", "1.90"},
    // 617.2835 shown 617.28, which is what the division uses.
    {0, "12,345.67", "0.00", "617.28", "7", "0", "1,675.48"},
    {0, "100,000.00", "0.00", "5,000.00", "10", "10", ""},
    {0, "100,000.00", "0.00", "5,000.00", "10", "12", ""},
    {1, "100,000.00", "0.00", "5,000.00", "0", "0", ""},
    // Double-declining balance: twice the straight rate on the book value while more than two
    // periods remain, the salvage ignored; the last two periods share book value less salvage.
    {2, "100,000.00", "0.00", "5,000.00", "10", "0", "20,000.00"},
    {2, "100,000.00", "19,000.00", "5,000.00", "10", "2", "16,200.00"},
    {2, "100,000.00", "83,222.78", "5,000.00", "10", "8", "5,888.61"},
    {2, "100,000.00", "88,888.61", "5,000.00", "10", "9", "6,111.39"},
    {2, "100,000.00", "95,000.00", "5,000.00", "10", "10", ""},
    {2, "100,000.00", "0.00", "5,000.00", "2.50", "0", "80,000.00"},
    {2, "100,000.00", "0.00", "5,000.00", "2.50", "0.50", "47,500.00"},
};

// The page's inputs of a row, read from its fields (the salvage is proposed from the cost).
inline calc::DepreciationInputs Inputs(const DepreciationRow& row)
{
    calc::DepreciationInputs in;
    in.method = row.method;
    in.cost = Field(row.cost);
    in.accumulated = Field(row.accumulated);
    in.life = Field(row.life);
    in.used = Field(row.used);
    return in;
}

} // namespace calctables
