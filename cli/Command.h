#pragma once
// talvex-calc's one command-line layer: the commands' table, their options, the numbers and
// rates they read, and the one way a run ends (its exit status). Each *Command.cpp registers
// its command with a static registrar:
//   namespace { const bool registered = RegisterCommand({...}); }
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/CalcParams.h"
#include "core/NumberText.h"
#include "core/Money.h"

namespace cli {

// The exit statuses; `talvex-calc --help` and README describe them.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1; // a bad input line, an unusable store, a failed write
inline constexpr int kExitUsage = 2;

// Misuse; the message names what is wrong.
struct UsageError {
    std::string message;
};

// The saved rates cannot be used.
struct StoreError {
    std::string message;
};

enum class Format { kText, kCsv, kJson };

// What --format may name: the calculators' three shapes, and xlsx for the ledger's reports.
enum class OutputFormat { kText, kCsv, kJson, kXlsx };

// --format's value (text when it is not given), one of `allowed`, which starts with text. Throws
// UsageError "--format 'VALUE': text, csv or json", naming `allowed`. Every command that takes
// --format reads it here.
OutputFormat FormatOption(const std::optional<std::string>& value,
                          std::initializer_list<OutputFormat> allowed);

using Names = std::vector<std::string_view>;

// "--name value" and "--name=value" options, "--flag"s, and plain arguments where the command
// takes them ("--" ends the options).
class Options {
public:
    // Throws UsageError for an unknown option, a missing value, a repeated single option or an
    // argument the command does not take.
    Options(int argc, char** argv, const Names& valued, const Names& flags, const Names& repeatable,
            bool arguments);

    bool Has(std::string_view name) const;
    std::optional<std::string> Value(std::string_view name) const;
    std::vector<std::string> Values(std::string_view name) const;
    const std::vector<std::string>& Arguments() const { return FArguments; }

private:
    std::vector<std::pair<std::string, std::string>> FItems;
    std::vector<std::string> FArguments;
};

// Whether --format asks for json: text (the default) or json. Throws UsageError for another.
bool JsonFormat(const Options& options);

struct Command {
    const char* name;
    const char* summary; // one line in talvex-calc --help
    std::string usage; // the command's help, before the options every command shares
    Names valued = {}, flags = {}, repeatable = {}; // besides --format and --help (and the rates' options)
    bool rates = false; // takes --rate, --default-rates and --keys
    bool arguments = false; // takes plain arguments
    bool ownFormat = false; // reads --format itself (roster also writes xlsx); run gets kText
    // Writes its results through cli/Output.h; returns kExitOk or kExitFailed.
    int (*run)(const Options& options, Format format);
};

// False when a command of that name is already registered.
bool RegisterCommand(Command command);
const std::vector<Command>& RegisteredCommands(); // sorted by name
const Command* FindCommand(std::string_view name);

// Runs a command on its arguments (argv[0] its name) and returns the exit status: usage errors
// are reported with a hint and give kExitUsage, store errors and failed writes kExitFailed.
int RunCommand(const Command& command, int argc, char** argv);

// Why a number does not fit its field, as talvex-calc says it.
std::string NumberFitText(TNumberFit fit, const TNumberLook& look);

// An option's number, read as typed into a field of that look; `fallback` when the option is
// absent (nullopt: the option is required). Throws UsageError.
TTypedNumber OptionNumber(const Options& options, std::string_view name, const TNumberLook& look,
                          std::optional<std::string_view> fallback = std::nullopt);

// An option's amount in exact cents, read as typed into a field of that look (at most two
// decimals): the typed digits go to iit::ParseMoney, never through a binary fraction. Throws
// UsageError.
iit::Cents OptionCents(const Options& options, std::string_view name, const TNumberLook& look,
                       std::optional<std::string_view> fallback = std::nullopt);

// The rates: the user's stored ones unless --default-rates, then each --rate NAME=VALUE.
TCalcParams LoadRates(const Options& options);

} // namespace cli
