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

// 零 to 玖, by value.
inline constexpr char16_t kCapitalDigits[10] = {u'零', u'壹', u'贰', u'叁', u'肆',
                                                u'伍', u'陆', u'柒', u'捌', u'玖'};

// The UTF-8 message of a digit string too long to convert.
inline constexpr const char* kTooLongToConvert = "数据太长，无法转换";

// Spells out decimal digits (no sign or separators, no leading zeros, or "0") with the
// four-digit grouping: "105" gives 壹佰零伍. Empty for "" and "0". Throws EDataTooLong
// for more than 20 digits.
std::u16string DigitsToCapitals(std::string_view digits);

// The money text of an amount: 1234.56 gives 壹仟贰佰叁拾肆圆伍角陆分; 0, INF and NAN give
// the empty text. Throws EDataTooLong when the whole units have more than 20 digits.
std::u16string MoneyToCapitals(long double amount);

// The form bank bills and cheques use: 人民币 in front, 元 for 圆, 整 after 元 or 角 when
// nothing follows, no 零 between 元 and 角: 1000 gives 人民币壹仟元整, 1000.50 人民币壹仟元伍角整,
// 1001.01 人民币壹仟零壹元零壹分, 0.05 人民币伍分, 0 人民币零元整. Units and cents are read as
// MoneyToCapitals reads them; a negative amount shows 负 after 人民币 (人民币负伍角整), and
// one that spells as no cents at all is 人民币零元整 without it. INF and NAN give the empty
// text; more than 20 digits of whole units throw EDataTooLong.
std::u16string MoneyToBillCapitals(long double amount);
