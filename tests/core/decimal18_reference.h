#pragma once
// The C library's digits as a reference for the 18-digit form (Decimal18), shared by the number
// format tests and the value fuzzer. printf's %.17Le is correctly rounded with ties to even; our
// form rounds a tie away from zero, so the two are compared away from exact ties only.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/NumberFormat.h"

namespace decimal18 {

// True when the digits of |x| after the 18th are exactly 5000…: a tie, rounded differently.
inline bool IsTie(long double ax)
{
    char buf[128];
    std::snprintf(buf, sizeof buf, "%.60Le", ax);
    std::string digits;
    for (const char* p = buf; *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            digits += *p;
    return digits[18] == '5' && digits.find_first_not_of('0', 19) == std::string::npos;
}

// |x| to 18 significant digits by the C library.
inline TDecimal18 Reference(long double ax)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.17Le", ax);
    TDecimal18 d;
    const char* p = buf;
    for (; *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            d.digits = d.digits * 10 + static_cast<unsigned>(*p - '0');
    d.decimals = 17 - std::atoi(p + 1);
    return d;
}

} // namespace decimal18
