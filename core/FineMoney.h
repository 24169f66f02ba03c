#pragma once
// Amounts in hundredths of a cent, for the rules that take a percent of a percent: a whole
// percent of whole cents, and 70 % of that, are whole here, so nothing is rounded on the way.
#include <cstdint>

#include "core/Withholding.h"

namespace iit::fine {

using Fine = std::int64_t;
inline constexpr Fine kFinePerCent = 100;

constexpr Fine ToFine(Cents cents) { return cents * kFinePerCent; }

// Half up to the cent; `fine` is not negative.
constexpr Cents RoundToCent(Fine fine) { return (fine + kFinePerCent / 2) / kFinePerCent; }

// fine × percent %, exact: percent of hundredths of a cent is whole when fine holds only what
// these rules make.
constexpr Fine PercentOfFine(Fine fine, int percent)
{
    return fine / 100 * percent + fine % 100 * percent / 100;
}

// Tax on a taxable amount in hundredths of a cent by the table's row: taxable × rate % in cents,
// rounded half up, less the quick deduction. The division by 100 × kFinePerCent is split into
// whole and rest so that no product leaves 64 bits.
inline Cents TaxOnFine(const TaxRow* row, Fine taxable)
{
    if (!row || taxable <= 0)
        return 0;
    constexpr Fine kDivisor = 100 * kFinePerCent;
    const Fine whole = taxable / kDivisor;
    const Fine rest = taxable % kDivisor;
    return whole * row->rate + (rest * row->rate + kDivisor / 2) / kDivisor - row->quickDeduction;
}

} // namespace iit::fine
