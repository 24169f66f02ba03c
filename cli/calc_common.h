#pragma once
// Shared pieces of the payroll, latefee and depreciation subcommands: option parsing, field
// values read the way the page's edits read them, the rates, and printing results as shown.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/CalcParams.h"

namespace calccli {

// Exit codes: 0 done, 1 the saved rates could not be read, 2 usage error.
inline constexpr int kExitOk = 0;
inline constexpr int kExitStoreError = 1;
inline constexpr int kExitUsage = 2;

// A usage error; the message names what is wrong.
struct UsageError {
    std::string message;
};

// The saved rates could not be read.
struct StoreError {
    std::string message;
};

// "--name value" and "--name=value" options; "--flag" for the names in `flags`.
class Options {
public:
    // Throws UsageError for an unknown option, a missing value or a repeated single option.
    Options(int argc, char** argv, const std::vector<std::string_view>& valued,
            const std::vector<std::string_view>& flags, const std::vector<std::string_view>& repeatable = {});

    bool Has(std::string_view name) const;
    std::optional<std::string> Value(std::string_view name) const;
    std::vector<std::string> Values(std::string_view name) const;

private:
    std::vector<std::pair<std::string, std::string>> FItems;
};

// A number as it can be typed into a field with `decimals` places and eight integer digits:
// digits with optional "," grouping, no sign. Returns the value the field reads.
long double ParseFieldNumber(std::string_view option, std::string_view text, int decimals);

// The rates: the user's stored rates (defaults where none are stored) unless --default-rates,
// then each --rate NAME=VALUE, NAME one of the ten rate names (GrYangLao … CZL).
TCalcParams LoadRates(const Options& options);

// The rate options every subcommand accepts, for its help text.
extern const char* const kRateHelp;

// Prints one field: "label: text", or "key=text" with --keys.
class FieldPrinter {
public:
    explicit FieldPrinter(bool keys) : FKeys(keys) {}
    void Print(std::string_view key, std::string_view label, std::string_view text) const;

private:
    bool FKeys;
};

// Runs a subcommand body, turning a UsageError into its message and exit code 2, a StoreError
// into exit code 1.
int RunGuarded(std::string_view command, int (*body)(int, char**), int argc, char** argv);

}  // namespace calccli
