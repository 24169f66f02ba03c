#pragma once
// The number fields: how each kind looks and what it takes, and how the calculator pages see a
// number once it has been written into one. Every later step of a page reads the field back, so
// it works with the rounded, shown value; this is the one place that rounding is modelled. The
// program's edits and talvex-calc both take their looks from here.
#include <string>

struct TNumberLook {
    int integerDigits = 8; // what a user may type before the point
    int decimals = 2;
    bool thousands = true; // "1,234.00"
    bool autoCut = false; // decimals typed beyond the last place are cut rather than refused
    bool hideZero = false; // an exactly-zero value shows as an empty field
    bool minus = false; // a leading "-" may be typed
};

// The amount in figures on the capitals page.
inline constexpr TNumberLook kAmountField{.integerDigits = 14, .autoCut = true, .minus = true};
// Money typed into the payroll and depreciation pages.
inline constexpr TNumberLook kMoneyField{.autoCut = true};
// Money typed into the withholding page: as on the payroll page (no minus, two decimals,
// thousands), which the page reads back as exact cents.
inline constexpr TNumberLook kWithholdingField = kMoneyField;
// The amount due on the late-fee page.
inline constexpr TNumberLook kDueField{};
// Read-only money results of the payroll and late-fee pages.
inline constexpr TNumberLook kMoneyResultField{.hideZero = true};
// The depreciation page's results.
inline constexpr TNumberLook kDepreciationResultField{.autoCut = true, .hideZero = true};
// The labour and settlement page's money results: a year's sums, and a balance below 0 when
// money comes back.
inline constexpr TNumberLook kSettlementResultField{.integerDigits = 14, .minus = true};
// The late-fee day count: a plain integer.
inline constexpr TNumberLook kDaysField{.decimals = 0, .thousands = false};
// The years or months a lump sum is spread over: a whole number.
inline constexpr TNumberLook kSpanField{.integerDigits = 3, .decimals = 0, .thousands = false};
// The ten rates on the settings page: 0 to 99.99 percent.
inline constexpr TNumberLook kRateField{.integerDigits = 2, .thousands = false, .autoCut = true};

namespace calc {

// What reading the field gives after `written` was written into it: the value as shown,
// rounded half away from zero to the field's decimals (0 for an empty field).
long double ReadBack(long double written, const TNumberLook& look = kMoneyField);

// The field's text after `written` was written into it (UTF-8; ASCII in practice).
std::string FieldText(long double written, const TNumberLook& look = kMoneyResultField);

} // namespace calc
