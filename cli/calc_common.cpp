/*
 * Reads a command line into a list of option names and values, turns typed numbers and rates into
 * values, and prints result fields. Parsing code reports bad input by throwing UsageError, and
 * LoadRates reports saved rates it cannot read by throwing StoreError. RunGuarded wraps a
 * command's body, catches both and maps them to a message and an exit code, so the parsing code
 * needs no error returns.
 */
#include "cli/calc_common.h"

#include <cfloat>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "core/NumberFormat.h"
#include "winapi/ParamsStore.h"

namespace calccli {

namespace {

bool Contains(const std::vector<std::string_view>& names, std::string_view name) {
    for (std::string_view n : names) {
        if (n == name) return true;
    }
    return false;
}

// Folds ASCII letters by hand, so the result does not depend on the locale and other bytes must
// match exactly.
bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// Each entry of kRates carries a pointer to its member in TCalcParams, so the name that matches
// leads straight to the float to overwrite: czl=0.05 finds CZL whatever the capitals and sets that
// one field.
void ApplyRate(TCalcParams& params, std::string_view assignment) {
    const std::size_t eq = assignment.find('=');
    if (eq == std::string_view::npos) {
        throw UsageError{"--rate wants NAME=VALUE, got '" + std::string(assignment) + "'"};
    }
    const std::string_view name = assignment.substr(0, eq);
    const std::string_view text = assignment.substr(eq + 1);
    for (const TRateInfo& rate : kRates) {
        if (!EqualsNoCase(name, rate.name)) continue;
        long double value = 0;
        // Bytes are widened one by one and not decoded as UTF-8, which is enough for ASCII digits.
        std::u16string wide(text.begin(), text.end());
        // !(value >= 0) refuses NaN as well, which value < 0 would let through. The FLT_MAX limit
        // comes before the cast because converting a value outside float's range is undefined.
        if (text.empty() || !TryParseNumber(wide, value) || !(value >= 0) || value > FLT_MAX) {
            throw UsageError{"rate " + std::string(rate.name) + ": '" + std::string(text) +
                             "' is not a percentage (a number from 0 up)"};
        }
        // Stored as the settings page stores it: the nearest 32-bit float.
        params.*rate.field = static_cast<float>(value);
        return;
    }
    throw UsageError{"unknown rate '" + std::string(name) +
                     "' (GrYangLao GrYiLiao GrShiYe GrZhuFang QyYangLao QyYiLiao QyShiYe QyZhuFang ZLJE CZL)"};
}

}  // namespace

const char* const kRateHelp =
    "  --rate NAME=VALUE   use VALUE (percent) for one rate: GrYangLao GrYiLiao GrShiYe\n"
    "                      GrZhuFang QyYangLao QyYiLiao QyShiYe QyZhuFang ZLJE CZL\n"
    "  --default-rates     start from the built-in rates instead of the saved ones\n"
    "  --keys              print key=value lines with English keys\n"
    "  --help              show this help\n";

Options::Options(int argc, char** argv, const std::vector<std::string_view>& valued,
                 const std::vector<std::string_view>& flags, const std::vector<std::string_view>& repeatable) {
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg.size() < 3 || arg.substr(0, 2) != "--") {
            throw UsageError{"unexpected argument '" + std::string(arg) + "'"};
        }
        std::string name(arg.substr(2));
        std::optional<std::string> value;
        // Splitting at the first '=' keeps later ones in the value: --rate=CZL=0.05 gives the name
        // rate and the value CZL=0.05.
        if (const std::size_t eq = name.find('='); eq != std::string::npos) {
            value = name.substr(eq + 1);
            name.resize(eq);
        }
        if (Contains(flags, name)) {
            if (value) throw UsageError{"--" + name + " takes no value"};
            // A flag is stored with an empty value, so `value` is set on every path that reaches
            // the move below.
            value = std::string();
        } else if (Contains(valued, name) || Contains(repeatable, name)) {
            if (!value) {
                if (i + 1 >= argc) throw UsageError{"--" + name + " needs a value"};
                // The next argument is taken whatever it looks like, so --income --keys makes
                // "--keys" the value of income.
                value = argv[++i];
            }
            if (!Contains(repeatable, name) && Has(name)) throw UsageError{"--" + name + " given twice"};
        } else {
            throw UsageError{"unknown option --" + name};
        }
        FItems.emplace_back(std::move(name), std::move(*value));
    }
}

bool Options::Has(std::string_view name) const {
    for (const auto& item : FItems) {
        if (item.first == name) return true;
    }
    return false;
}

// For a repeatable option this gives just the first use; Values gives them all in command-line
// order.
std::optional<std::string> Options::Value(std::string_view name) const {
    for (const auto& item : FItems) {
        if (item.first == name) return item.second;
    }
    return std::nullopt;
}

std::vector<std::string> Options::Values(std::string_view name) const {
    std::vector<std::string> values;
    for (const auto& item : FItems) {
        if (item.first == name) values.push_back(item.second);
    }
    return values;
}

// Checks the text against the limits before converting it. "1,234.50" with 2 decimals becomes
// "1234.50" with 4 integer and 2 fraction digits and passes. "007" counts as one integer digit,
// because leading zeros are kept in the text but not counted.
long double ParseFieldNumber(std::string_view option, std::string_view text, int decimals) {
    auto fail = [&](const std::string& why) -> UsageError {
        return UsageError{"--" + std::string(option) + " '" + std::string(text) + "': " + why};
    };
    constexpr int kIntegerLength = 8;  // what the page's edits let one type
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) throw fail("no sign can be typed here");
    std::string plain;
    int integerDigits = 0;
    int fractionDigits = 0;
    bool point = false;
    bool leading = true;
    for (char c : text) {
        // A comma is skipped anywhere before the point, not just between groups of three; after
        // the point it is refused as not a number.
        if (c == ',' && !point) continue;
        if (c == '.' && !point) {
            point = true;
        } else if (c >= '0' && c <= '9') {
            if (point) {
                ++fractionDigits;
            } else if (c != '0' || !leading) {
                leading = false;
                ++integerDigits;
            }
        } else {
            throw fail("not a number");
        }
        plain += c;
    }
    if (plain.find_first_of("0123456789") == std::string::npos) throw fail("not a number");
    // Needed beside the next check: "5." has no fraction digits and would pass that one.
    if (decimals == 0 && point) throw fail("whole numbers only");
    if (fractionDigits > decimals) throw fail("at most " + std::to_string(decimals) + " decimals");
    if (integerDigits > kIntegerLength) throw fail("at most 8 integer digits");
    return ParseValueText(std::string_view(plain), false);
}

// The saved rates come first and --rate goes on top in command-line order, so the last one given
// for a rate wins. With --default-rates the store is not read and params keeps its initial values.
TCalcParams LoadRates(const Options& options) {
    TCalcParams params;
    if (!options.Has("default-rates")) {
        try {
            ReadParamsFromUserStore(params);
        } catch (const std::exception& e) {
            throw StoreError{e.what()};
        }
    }
    // Outside the try block, so a bad --rate stays a usage error and is not reported as a store
    // failure.
    for (const std::string& assignment : options.Values("rate")) ApplyRate(params, assignment);
    return params;
}

void FieldPrinter::Print(std::string_view key, std::string_view label, std::string_view text) const {
    std::string line;
    if (FKeys) {
        line.append(key).append("=").append(text);
    } else {
        line.append(label).append(": ").append(text);
    }
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stdout);
}

// Just these two types are caught; anything else that `body` throws passes on to the caller.
int RunGuarded(std::string_view command, int (*body)(int, char**), int argc, char** argv) {
    try {
        return body(argc, argv);
    } catch (const UsageError& e) {
        std::fprintf(stderr, "talvex-calc %.*s: %s\nTry 'talvex-calc %.*s --help'.\n",
                     static_cast<int>(command.size()), command.data(), e.message.c_str(),
                     static_cast<int>(command.size()), command.data());
        return kExitUsage;
    } catch (const StoreError& e) {
        std::fprintf(stderr, "talvex-calc %.*s: cannot read the saved rates: %s\n",
                     static_cast<int>(command.size()), command.data(), e.message.c_str());
        return kExitStoreError;
    }
}

}  // namespace calccli
