// MoneyToCapitals and DigitsToCapitals: any value, any digit string.
#include <cmath>
#include <cstdlib>
#include <string>

#include "core/Capitals.h"
#include "core/NumberFormat.h"
#include "fuzz/FuzzInput.h"

// Turns the fuzzer's bytes into three conversions and aborts where a result breaks a rule. First
// comes an arbitrary long double: zero and non-finite values must give empty text. Then an amount
// in cents goes through ParseValueText, and its last digit must survive. Last, a string of up to
// 24 characters, mostly digits, may be refused only when longer than 20.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzInput in(data, size);
    const long double x = in.LongDouble();
    try {
        const std::u16string text = MoneyToCapitals(x);
        if ((x == 0 || !std::isfinite(x)) && !text.empty())
            std::abort();
    } catch (const EDataTooLong&) {
        if (std::fabs(x) < 1e20L)
            std::abort(); // up to 20 digits always convert
    }
    // Amounts a field can hold keep their cents: 14 integer digits and two decimals.
    const std::uint64_t cents = in.U64() % 10000000000000000ull;
    const std::string typed =
        std::to_string(cents / 100) + "." + std::to_string(cents % 100 / 10) + std::to_string(cents % 10);
    const std::u16string money = MoneyToCapitals(ParseValueText(std::string_view(typed), false));
    const unsigned c = static_cast<unsigned>(cents % 100);
    // With cents 1234567 the typed text is 12345.67, c is 67 and the capitals must end in 柒分.
    if (c % 10 != 0) {
        static const char16_t kDigits[] = u"零壹贰叁肆伍陆柒捌玖";
        if (money.size() < 2 || money[money.size() - 2] != kDigits[c % 10] || money.back() != u'分')
            std::abort();
    }
    std::string digits;
    const int n = in.Int(0, 24);
    for (int i = 0; i < n; ++i)
        digits += static_cast<char>(in.Byte() % 16 < 15 ? '0' + in.Byte() % 10 : in.Byte());
    try {
        (void)DigitsToCapitals(digits);
    } catch (const EDataTooLong&) {
        if (digits.size() <= 20)
            std::abort();
    }
    return 0;
}
