#pragma once
// How the calculator pages see a number once it has been written into one of their fields.
// Every later step of a page reads the field back, so it works with the rounded, shown value;
// this is the one place that rounding is modelled.
#include <string>

namespace calc {

// Display settings of a vtFloat result or input field.
struct FieldFormat {
    int decimals = 2;
    bool showThousands = true;
    bool hideZero = false;  // an exactly-zero write leaves the field empty
};

// The money fields of the pages: two decimals, thousands shown.
inline constexpr FieldFormat kMoneyField{2, true, false};
// Their read-only result fields, which show an exact zero as an empty field.
inline constexpr FieldFormat kMoneyResultField{2, true, true};
// The late-fee day count: a plain integer.
inline constexpr FieldFormat kDaysField{0, false, false};

// What reading the field gives after `written` was written into it: the value as shown,
// rounded half away from zero to the field's decimals (0 for an empty field).
long double ReadBack(long double written, const FieldFormat& format = kMoneyField);

// The field's text after `written` was written into it (UTF-8; ASCII in practice).
std::string FieldText(long double written, const FieldFormat& format = kMoneyResultField);

}  // namespace calc
