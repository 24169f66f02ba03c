#pragma once
// Amounts in Chinese capital numerals, the money text of cheques and invoices.
#include <stdexcept>
#include <string>
#include <string_view>

// The conversion's own error; what() is the UTF-8 message "数据太长，无法转换".
class EDataTooLong : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The UTF-8 message of a digit string too long to convert.
inline constexpr const char* kTooLongToConvert = "数据太长，无法转换";

// Spells out decimal digits (no sign or separators, no leading zeros, or "0") with the
// four-digit grouping: "105" gives 壹佰零伍. Empty for "" and "0". Throws EDataTooLong
// for more than 20 digits.
std::u16string DigitsToCapitals(std::string_view digits);

// The money text of an amount: 1234.56 gives 壹仟贰佰叁拾肆圆伍角陆分; 0, INF and NAN give
// the empty text. Throws EDataTooLong when the whole units have more than 20 digits.
std::u16string MoneyToCapitals(long double amount);
