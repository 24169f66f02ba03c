// Times the number format, ParseValueText and MoneyToCapitals beside snprintf("%.2Lf") on the
// same 1,000,000 amounts (0 to 14 integer digits, two decimals). Prints ns per call and ratios.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/Capitals.h"
#include "core/NumberFormat.h"

namespace {

constexpr int kCount = 1000000;
constexpr int kRounds = 3;

// Runs body, which must make kCount calls, kRounds times and keeps the fastest round, the one
// least disturbed by other work on the machine. A round of 50 ms comes out as 50 ns per call.
template <class F> double NsPerCall(F&& body)
{
    double best = 1e300;
    for (int r = 0; r < kRounds; ++r) {
        const auto t0 = std::chrono::steady_clock::now();
        body();
        const auto t1 = std::chrono::steady_clock::now();
        const double ns = std::chrono::duration<double, std::nano>(t1 - t0).count() / kCount;
        if (ns < best)
            best = ns;
    }
    return best;
}

} // namespace

int main()
{
    // Fixed pseudo-random amounts (xorshift, fixed seed), read the way a field reads its text.
    std::uint64_t state = 0x9E3779B97F4A7C15ull;
    // Each step depends only on the state before it, so every run gets the same amounts. The seed
    // must not be 0, as xorshift would then give nothing but zeros.
    auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    std::vector<long double> values(kCount);
    std::vector<std::u16string> texts(kCount);
    for (int i = 0; i < kCount; ++i) {
        const int intDigits = static_cast<int>(next() % 15);
        std::string s;
        // The first digit is 1 to 9, so the number keeps its drawn length without leading zeros. A
        // length of 0 leaves the text empty, and it becomes "0" below, as in "0.37".
        for (int d = 0; d < intDigits; ++d)
            s += static_cast<char>('0' + (d == 0 ? 1 + next() % 9 : next() % 10));
        if (s.empty())
            s = "0";
        s += '.';
        s += static_cast<char>('0' + next() % 10);
        s += static_cast<char>('0' + next() % 10);
        // About one amount in four is negative.
        if (next() % 4 == 0)
            s.insert(0, "-");
        values[i] = ParseValueText(std::string_view(s), false);
        texts[i] = FormatNumber(values[i], true, 2); // as a field shows it: "1,234.56"
    }

    // Every timed call adds something to this sum, and it is printed at the end, so the optimiser
    // cannot drop the calls as unused.
    std::uint64_t sink = 0;
    // Shared by snprintf and FormatNumberTo, which therefore both run without allocating a result
    // string.
    char buf[kNumberTextMax];
    const double printfNs = NsPerCall([&] {
        for (long double v : values)
            sink += static_cast<std::uint64_t>(std::snprintf(buf, sizeof buf, "%.2Lf", v));
    });
    const double formatNs = NsPerCall([&] {
        for (long double v : values)
            sink += FormatNumber(v, true, 2).size();
    });
    const double formatToNs = NsPerCall([&] {
        for (long double v : values)
            sink += FormatNumberTo(buf, v, true, 2);
    });
    const double parseNs = NsPerCall([&] {
        for (const auto& t : texts)
            sink += ParseValueText(t, true) > 0;
    });
    const double capitalsNs = NsPerCall([&] {
        for (long double v : values)
            sink += MoneyToCapitals(v).size();
    });

    std::printf("talvex core benchmark: %d amounts (0-14 integer digits, two decimals), best of %d\n", kCount,
                kRounds);
    std::printf("  %-50s %8.1f ns/call\n", "snprintf(\"%.2Lf\")", printfNs);
    // The ratio divides by the snprintf time measured above: 30 ns against 60 ns prints 0.50, and
    // below 1 means faster than snprintf.
    auto row = [&](const char* name, double ns, const char* target) {
        std::printf("  %-50s %8.1f ns/call   ratio to snprintf %.2f%s\n", name, ns, ns / printfNs, target);
    };
    row("FormatNumber (2 decimals, thousands, u16string)", formatNs, "  (target <= 1.0)");
    row("FormatNumberTo (2 decimals, thousands, buffer)", formatToNs, "");
    row("ParseValueText (\"1,234.56\" texts)", parseNs, "");
    row("MoneyToCapitals", capitalsNs, "  (target <= 3.0)");
    std::printf("  (checksum %llu)\n", static_cast<unsigned long long>(sink));
    return 0;
}
