// talvex-calc payrun accounts, vouchers and bank: the month's money out, from a run month.
#include <charconv>
#include <optional>
#include <string>

#include "cli/LedgerOptions.h"
#include "cli/Output.h"
#include "cli/PayrunOut.h"
#include "core/ProgramModule.h"
#include "formats/money/AccountsSheet.h"
#include "ledger/MonthMoney.h"

namespace cli {

namespace {

// The twin of Refuse in cli/PayrunCommand.cpp, which sits in that file's unnamed namespace and
// cannot be called from here.
void RefuseOptions(const Options& options, std::initializer_list<const char*> names, const char* what)
{
    for (const char* name : names)
        if (options.Has(name))
            throw UsageError{"--" + std::string(name) + " does not go with " + what};
}

// Takes the output as well because xlsx is allowed only with a file to write to. The callers run
// it before opening the ledger, so a bad combination is refused early.
payrun::MoneyFileFormat MoneyFormat(const Options& options, const std::optional<std::string>& output)
{
    switch (
        FormatOption(options.Value("format"),
                     {OutputFormat::kText, OutputFormat::kCsv, OutputFormat::kJson, OutputFormat::kXlsx})) {
    // Text leaves the switch for the return at the end, which also gives the function a value on
    // every path.
    case OutputFormat::kText:
        break;
    case OutputFormat::kCsv:
        return payrun::MoneyFileFormat::kCsv;
    case OutputFormat::kJson:
        return payrun::MoneyFileFormat::kJson;
    case OutputFormat::kXlsx:
        if (!output)
            throw UsageError{"--format xlsx writes a file: give it with --output FILE"};
        return payrun::MoneyFileFormat::kXlsx;
    }
    return payrun::MoneyFileFormat::kText;
}

// Pairs the path to write with the form of it that messages show. Without --output both members
// keep their defaults.
payrun::MoneyOutput MoneyOutputOf(const std::optional<std::string>& output)
{
    payrun::MoneyOutput out;
    if (output) {
        out.path = *output;
        out.shown = OutputShown(*output);
    }
    return out;
}

// An empty result stands for the shipped layout; a given path replaces it for this one call.
std::optional<std::filesystem::path> LayoutOption(const Options& options)
{
    if (const std::optional<std::string> layout = options.Value("layout"))
        return std::filesystem::path(*layout);
    return std::nullopt;
}

// Prints the heading and then one line for each problem, all on standard error, and returns the
// failure status so that a caller can report and leave in one statement.
int Problems(const std::vector<std::string>& problems, const std::string& heading)
{
    Complain("payrun", heading);
    for (const std::string& problem : problems)
        Complain("payrun", problem);
    return kExitFailed;
}

} // namespace

// With --set or --chart it changes the employer's accounts and prints nothing on success; with
// neither it lists the accounts in use.
int PayrunAccounts(const Options& options)
{
    if (options.Arguments().size() != 1)
        throw UsageError{"accounts takes its file with --set FILE"};
    RefuseOptions(
        options,
        {"month", "replace", "rules", "output", "format", "date", "first-number", "layout", "allow-non-card"},
        "accounts");
    const std::optional<std::string> set = options.Value("set");
    const std::optional<std::string> chart = options.Value("chart");
    // Checked before the ledger is opened, so an unknown chart never gets as far as
    // SetEmployerAccounts.
    if (chart && *chart != "small" && *chart != "enterprise")
        throw UsageError{"--chart '" + Quoted(*chart) + "': small or enterprise"};
    std::optional<ledger::Ledger> book = OpenExisting(options, "payrun");
    if (!book)
        return kExitFailed;
    const std::filesystem::path programDir = module::ProgramFolder();
    if (set || chart) {
        std::optional<std::filesystem::path> file;
        // With --chart alone `file` stays empty, and the shipped chart then takes the place of the
        // employer's own rows.
        if (set)
            file = *set;
        const std::vector<std::string> problems = payrun::SetEmployerAccounts(*book, file, chart, programDir);
        if (!problems.empty())
            return Problems(problems, *set + "：有错误，会计科目未作改动");
        return kExitOk;
    }
    const payrun::AccountsInUse use = payrun::EmployerAccounts(*book, programDir);
    // Goes to standard error, so the table on standard output stays the same shape whether the
    // accounts are the employer's own or the shipped chart's.
    if (!use.own)
        Complain("payrun", "本单位未设会计科目，使用科目表 " + use.chart + "（" + use.chartTitle + "）");
    std::string out;
    for (const std::vector<std::string>& row : payrun::AccountsCells(use.accounts)) {
        // The tab goes before every cell but the first, so a row of four cells has three tabs and
        // none at its end.
        for (std::size_t c = 0; c < row.size(); ++c)
            out.append(c == 0 ? "" : "\t").append(row[c]);
        out += "\n";
    }
    Write(out);
    return kExitOk;
}

// Fills the whole request from the options first and opens the ledger last, so a wrong date,
// number or format is reported without touching it.
int PayrunVouchers(const Options& options)
{
    if (options.Arguments().size() != 1)
        throw UsageError{"vouchers takes no sheet"};
    RefuseOptions(options, {"replace", "rules", "set", "chart", "allow-non-card"}, "vouchers");
    payrun::VoucherRequest request;
    request.month = LedgerMonth(options);
    if (const std::optional<std::string> date = options.Value("date")) {
        request.date = payrun::ParseVoucherDate(*date);
        // An empty date here means the text could not be read as a day. Without --date the field
        // is left alone, and the month's last day is used.
        if (!request.date)
            throw UsageError{"--date '" + Quoted(*date) + "': a day as YYYY-MM-DD"};
    }
    if (const std::optional<std::string> first = options.Value("first-number")) {
        const char* end = first->data() + first->size();
        // from_chars skips no blanks and takes no plus sign. "12x" stops early and fails `at !=
        // end`, "abc" or a number too large for the type sets `error`, and "0" parses but fails
        // the range; "007" is taken as 7.
        const auto [at, error] = std::from_chars(first->data(), end, request.firstNumber);
        if (error != std::errc() || at != end || request.firstNumber < 1 || request.firstNumber > 99999)
            throw UsageError{"--first-number '" + Quoted(*first) + "': a number from 1 to 99999"};
    }
    const std::optional<std::string> output = options.Value("output");
    request.format = MoneyFormat(options, output);
    request.layout = LayoutOption(options);
    request.output = MoneyOutputOf(output);
    std::optional<ledger::Ledger> book = OpenExisting(options, "payrun");
    if (!book)
        return kExitFailed;
    Write(payrun::MonthVouchers(*book, request, module::ProgramFolder()));
    return kExitOk;
}

// Has the same order as PayrunVouchers: the request first, then the ledger, then the output.
int PayrunBank(const Options& options)
{
    if (options.Arguments().size() != 1)
        throw UsageError{"bank takes no sheet"};
    RefuseOptions(options, {"replace", "rules", "set", "chart", "date", "first-number"}, "bank");
    payrun::BankRequest request;
    request.month = LedgerMonth(options);
    const std::optional<std::string> output = options.Value("output");
    request.format = MoneyFormat(options, output);
    request.layout = LayoutOption(options);
    request.output = MoneyOutputOf(output);
    // Off unless asked for, so an account number that fails the check digit counts against the
    // file by default.
    request.allowNonCard = options.Has("allow-non-card");
    std::optional<ledger::Ledger> book = OpenExisting(options, "payrun");
    if (!book)
        return kExitFailed;
    const payrun::BankOut out = payrun::MonthBankFile(*book, request, module::ProgramFolder());
    // Any problem ends the command before Write, so no part of a salary file reaches standard
    // output.
    if (!out.problems.empty())
        return Problems(out.problems, "代发文件未生成：");
    // People with no net pay are named on standard error for information only: they have no row in
    // the file, and the exit status is still kExitOk.
    for (const std::string& name : out.unpaid)
        Complain("payrun", "实发工资为 0，不在代发文件中：" + name);
    Write(out.bytes);
    return kExitOk;
}

} // namespace cli
