// ParseValueText, the number format and the 18-digit form.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/NumberFormat.h"
#include "fuzz/FuzzInput.h"
#include "tests/core/decimal18_reference.h"

namespace {

// Feeds one random text to the parsers and one random long double to the formatters, and aborts
// through Fail at the first broken rule. Fail prints the value with 21 decimals in exponent form,
// so the report shows the number itself. The rules are a finite parse result, bounded text
// lengths, agreement with an 18-digit reference, and a format that reads back.
[[noreturn]] void Fail(const char* what, long double x)
{
    std::fprintf(stderr, "%s: %.21Le\n", what, x);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzInput in(data, size);
    const std::u16string text = in.Text(64);
    const long double parsed = ParseValueText(std::u16string_view(text), in.Bool());
    if (!std::isfinite(parsed))
        Fail("parse gave a non-finite value", parsed);
    long double tried = 0;
    (void)TryParseNumber(text, tried);
    const std::string ascii(text.begin(), text.end());
    (void)ParseValueText(std::string_view(ascii), true);

    const long double x = in.LongDouble();
    char buf[kNumberTextMax];
    const int decimals = in.Int(-2, 300);
    const std::size_t n = FormatNumberTo(buf, x, in.Bool(), decimals);
    if (n == 0 || n > kNumberTextMax)
        Fail("bad number text length", x);
    if (FormatGeneralTo(buf, x) > 40)
        Fail("general format too long", x);

    // The reference gets the absolute value, so only digits and decimals are compared, not the
    // sign.
    if (std::isfinite(x) && x != 0 && !decimal18::IsTie(std::fabs(x))) {
        const TDecimal18 d = Decimal18(x);
        const TDecimal18 ref = decimal18::Reference(std::fabs(x));
        if (d.digits != ref.digits || d.decimals != ref.decimals)
            Fail("18-digit form differs", x);
    }
    // A formatted amount reads back as itself.
    if (std::isfinite(x) && std::fabs(x) < 1e15L) {
        const std::string shown = FormatNumberAscii(x, true, 2);
        const long double back = ParseValueText(std::string_view(shown), true);
        // Texts are compared, not numbers: two decimals drop the rest of x, so back may differ
        // from x.
        if (FormatNumberAscii(back, true, 2) != shown)
            Fail("format does not read back", x);
    }
    return 0;
}
