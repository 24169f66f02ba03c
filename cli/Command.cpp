#include "cli/Command.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <initializer_list>
#include <iostream>
#include <new>

#include "cli/Output.h"
#include "core/CalcField.h"
#include "core/NumberFormat.h"
#include "core/Pow10.h"
#include "core/Text.h"
#include "winapi/ParamsStore.h"

namespace cli {

namespace {

// A function-local registry, so registrars in other files may run in any order.
std::vector<Command>& Registry()
{
    static std::vector<Command> commands;
    return commands;
}

bool Contains(const Names& names, std::string_view name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

// "pension medical … salvage" (readable) or "GrYangLao GrYiLiao … CZL" (the members' names).
std::string RateNames(bool readable)
{
    std::string out;
    for (const TRateInfo& rate : kRates)
        out.append(out.empty() ? "" : " ").append(readable ? rate.readableName : rate.name);
    return out;
}

// One line of --help per rate: its readable name, its member's name and what it is.
std::string RateTable(std::size_t indent)
{
    std::string out;
    for (const TRateInfo& rate : kRates) {
        std::string line(indent, ' ');
        line.append(rate.readableName).resize(indent + 22, ' ');
        line.append(rate.name).resize(indent + 34, ' ');
        line += rate.caption;
        if (rate.share != TRateShare::Single)
            line += rate.share == TRateShare::Personal ? ", personal share" : ", company share";
        else if (&rate == &kLateFeeRate)
            line += ", percent of the amount per day";
        out += line + "\n";
    }
    return out;
}

// "0 to 99.99": the range the settings page's rate fields take.
std::string RateRange()
{
    const long double top =
        static_cast<long double>(kPow10[kRateField.integerDigits]) - 1.0L / kPow10[kRateField.decimals];
    return "0 to " + FormatNumberAscii(top, false, kRateField.decimals);
}

void ApplyRate(TCalcParams& params, std::string_view assignment)
{
    const std::size_t eq = assignment.find('=');
    if (eq == std::string_view::npos)
        throw UsageError{"--rate wants NAME=VALUE, got '" + Quoted(assignment) + "'"};
    const std::string_view name = assignment.substr(0, eq);
    const std::string_view text = assignment.substr(eq + 1);
    const TRateInfo* rate = FindRate(name);
    if (!rate) {
        throw UsageError{"unknown rate '" + Quoted(name) + "' (" + RateNames(true) + "; or " +
                         RateNames(false) + ")"};
    }
    TTypedNumber number;
    const TNumberFit fit = ReadTypedNumber(text, kRateField, number);
    if (fit != TNumberFit::kOk) {
        // Named as the user named it, in the table's spelling.
        const char* shown = EqualsAsciiNoCase(name, rate->name) ? rate->name : rate->readableName;
        throw UsageError{"rate " + std::string(shown) + " '" + Quoted(text) +
                         "': " + NumberFitText(fit, kRateField) + " (a percentage from " + RateRange() + ")"};
    }
    // Stored as the settings page stores it: the nearest 32-bit float.
    params.*rate->field = static_cast<float>(number.value);
}

Format ParseFormat(const std::optional<std::string>& text)
{
    switch (FormatOption(text, {OutputFormat::kText, OutputFormat::kCsv, OutputFormat::kJson})) {
    case OutputFormat::kCsv:
        return Format::kCsv;
    case OutputFormat::kJson:
        return Format::kJson;
    default:
        return Format::kText;
    }
}

std::string Help(const Command& c)
{
    std::string help = c.usage;
    if (!c.ownFormat)
        help += "  --format F          text (the default), csv (a header row, then the values) or json\n"
                "                      (one object)\n";
    if (c.rates) {
        help += "  --rate NAME=VALUE   use VALUE (percent, " + RateRange() +
            ") for one rate; NAME is from the first column\n"
            "                      or the older name beside it, in either case:\n" +
            RateTable(24);
        help +=
            "  --default-rates     start from the built-in rates instead of the saved ones\n"
            "  --keys              with text: key=value lines with English keys, as csv and json name them\n";
    }
    help += "  --help              show this help\n";
    return help;
}

} // namespace

OutputFormat FormatOption(const std::optional<std::string>& value,
                          std::initializer_list<OutputFormat> allowed)
{
    static constexpr std::string_view kNames[] = {"text", "csv", "json", "xlsx"};
    const auto name = [](OutputFormat f) { return kNames[static_cast<std::size_t>(f)]; };
    if (!value)
        return OutputFormat::kText;
    std::string choices;
    std::size_t index = 0;
    for (const OutputFormat f : allowed) {
        if (*value == name(f))
            return f;
        if (index > 0)
            choices += ++index == allowed.size() ? " or " : ", ";
        else
            ++index;
        choices += name(f);
    }
    throw UsageError{"--format '" + Quoted(*value) + "': " + choices};
}

bool JsonFormat(const Options& options)
{
    return FormatOption(options.Value("format"), {OutputFormat::kText, OutputFormat::kJson}) ==
        OutputFormat::kJson;
}

Options::Options(int argc, char** argv, const Names& valued, const Names& flags, const Names& repeatable,
                 bool arguments)
{
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (optionsEnded || arg.size() < 3 || arg.substr(0, 2) != "--") {
            if (arg == "--" && arguments && !optionsEnded) {
                optionsEnded = true;
                continue;
            }
            if (!arguments)
                throw UsageError{"unexpected argument '" + Quoted(arg) + "'"};
            FArguments.emplace_back(arg);
            continue;
        }
        std::string name(arg.substr(2));
        std::optional<std::string> value;
        if (const std::size_t eq = name.find('='); eq != std::string::npos) {
            value = name.substr(eq + 1);
            name.resize(eq);
        }
        if (Contains(flags, name)) {
            if (value)
                throw UsageError{"--" + Quoted(name) + " takes no value"};
            value = std::string();
        } else if (Contains(valued, name) || Contains(repeatable, name)) {
            if (!value) {
                if (i + 1 >= argc)
                    throw UsageError{"--" + name + " needs a value"};
                value = argv[++i];
            }
            if (!Contains(repeatable, name) && Has(name))
                throw UsageError{"--" + name + " given twice"};
        } else {
            throw UsageError{"unknown option --" + Quoted(name)};
        }
        FItems.emplace_back(std::move(name), std::move(*value));
    }
}

bool Options::Has(std::string_view name) const
{
    return std::any_of(FItems.begin(), FItems.end(), [&](const auto& item) { return item.first == name; });
}

std::optional<std::string> Options::Value(std::string_view name) const
{
    for (const auto& item : FItems)
        if (item.first == name)
            return item.second;
    return std::nullopt;
}

std::vector<std::string> Options::Values(std::string_view name) const
{
    std::vector<std::string> values;
    for (const auto& item : FItems)
        if (item.first == name)
            values.push_back(item.second);
    return values;
}

bool RegisterCommand(Command command)
{
    auto& commands = Registry();
    if (FindCommand(command.name))
        return false;
    const auto at = std::find_if(commands.begin(), commands.end(),
                                 [&](const Command& c) { return std::strcmp(c.name, command.name) > 0; });
    commands.insert(at, std::move(command));
    return true;
}

const std::vector<Command>& RegisteredCommands() { return Registry(); }

const Command* FindCommand(std::string_view name)
{
    for (const Command& c : Registry())
        if (name == c.name)
            return &c;
    return nullptr;
}

int RunCommand(const Command& c, int argc, char** argv)
{
    int status = kExitOk;
    try {
        Names valued = c.valued, flags = c.flags, repeatable = c.repeatable;
        valued.push_back("format");
        flags.push_back("help");
        if (c.rates) {
            flags.insert(flags.end(), {"default-rates", "keys"});
            repeatable.push_back("rate");
        }
        const Options options(argc, argv, valued, flags, repeatable, c.arguments);
        if (options.Has("help")) {
            Write(Help(c));
        } else {
            const Format format = c.ownFormat ? Format::kText : ParseFormat(options.Value("format"));
            if (options.Has("keys") && format != Format::kText)
                throw UsageError{"--keys goes with --format text"};
            status = c.run(options, format);
        }
    } catch (const UsageError& e) {
        Complain(c.name, e.message + "\nTry 'talvex-calc " + c.name + " --help'.");
        status = kExitUsage;
    } catch (const StoreError& e) {
        Complain(c.name, "cannot read the saved rates: " + e.message);
        status = kExitFailed;
    } catch (const std::bad_alloc&) {
        // A word and exit status 1, never an abort.
        Complain(c.name, "内存不足，无法完成");
        status = kExitFailed;
    } catch (const std::exception& e) {
        Complain(c.name, e.what());
        status = kExitFailed;
    }
    return FinishOutput(status);
}

std::string NumberFitText(TNumberFit fit, const TNumberLook& look)
{
    switch (fit) {
    case TNumberFit::kOk:
        return {};
    case TNumberFit::kNotANumber:
        return "not a number";
    case TNumberFit::kMinus:
        return "no sign can be typed here";
    case TNumberFit::kIntegerDigits:
        return "at most " + std::to_string(look.integerDigits) + " integer digits";
    case TNumberFit::kDecimals:
        return look.decimals == 0 ? "whole numbers only"
                                  : "at most " + std::to_string(look.decimals) + " decimals";
    }
    return {};
}

TTypedNumber OptionNumber(const Options& options, std::string_view name, const TNumberLook& look,
                          std::optional<std::string_view> fallback)
{
    const std::optional<std::string> given = options.Value(name);
    if (!given && !fallback)
        throw UsageError{"--" + std::string(name) + " is required"};
    const std::string text = given ? *given : std::string(*fallback);
    TTypedNumber number;
    const TNumberFit fit = ReadTypedNumber(text, look, number);
    if (fit != TNumberFit::kOk)
        throw UsageError{"--" + std::string(name) + " '" + Quoted(text) + "': " + NumberFitText(fit, look)};
    return number;
}

iit::Cents OptionCents(const Options& options, std::string_view name, const TNumberLook& look,
                       std::optional<std::string_view> fallback)
{
    const std::string plain = OptionNumber(options, name, look, fallback).plain;
    const std::optional<iit::Cents> cents = iit::ParseMoney(plain);
    if (!cents)
        throw UsageError{"--" + std::string(name) + " '" + plain + "': too large"};
    return *cents;
}

TCalcParams LoadRates(const Options& options)
{
    TCalcParams params;
    if (!options.Has("default-rates")) {
        try {
            ReadParamsFromUserStore(params);
        } catch (const std::exception& e) {
            throw StoreError{e.what()};
        }
    }
    for (const std::string& assignment : options.Values("rate"))
        ApplyRate(params, assignment);
    return params;
}

} // namespace cli
