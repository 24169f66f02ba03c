// ReadCapitals: any text of capitals and other characters, and the round trip of any amount.
#include <cstdlib>
#include <string>

#include "core/Capitals.h"
#include "core/CapitalsReader.h"
#include "core/NumberFormat.h"
#include "fuzz/FuzzInput.h"

namespace {

// What capital amounts are made of, a blank and a character of none.
constexpr char16_t kAlphabet[] = u"零壹贰叁肆伍陆柒捌玖拾佰仟万亿兆京元圆角分整正负人民币 x";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzInput in(data, size);
    // Any amount a field holds reads back from both forms.
    const iit::Cents cents =
        static_cast<iit::Cents>(in.U64() % static_cast<std::uint64_t>(iit::kMaxMoney + 1));
    const long double value = ParseValueText(std::string_view(iit::FormatMoney(cents)), false);
    for (const std::u16string& text : {MoneyToCapitals(value), MoneyToBillCapitals(value)}) {
        const CapitalsReading r = ReadCapitals(text);
        if (!(r.Read() ? r.amount == cents : cents == 0 && r.refusal == CapitalsRefusal::kEmpty))
            std::abort();
    }

    std::u16string text;
    const bool raw = in.Bool();
    while (!in.Empty() && text.size() < 40) {
        const std::uint8_t low = in.Byte();
        text += raw ? static_cast<char16_t>(low | in.Byte() << 8)
                    : kAlphabet[low % (sizeof kAlphabet / sizeof kAlphabet[0] - 1)];
    }
    const CapitalsReading r = ReadCapitals(text);
    if (r.position > text.size())
        std::abort();
    if (r.Read()) {
        // What reads is within range and reads the same as the capitals of its amount.
        if (r.amount > iit::kMaxMoney || r.amount < -iit::kMaxMoney)
            std::abort();
        const std::string figures = iit::FormatMoney(r.amount);
        const CapitalsReading again =
            ReadCapitals(MoneyToBillCapitals(ParseValueText(std::string_view(figures), false)));
        if (!again.Read() || again.amount != r.amount)
            std::abort();
    } else if (r.position < text.size()) {
        // The text up to the refused character is still the start of an amount.
        const CapitalsReading start = ReadCapitals(text.substr(0, r.position));
        if (!start.Read() && start.position != r.position && start.refusal != CapitalsRefusal::kEmpty)
            std::abort();
    }
    return 0;
}
