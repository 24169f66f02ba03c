// talvex-calc payrun: the payroll run from the command line. Keeps an employer's pay items, runs
// a month from its wage list (工资表) into the ledger, and reports the month's run.
#include <unistd.h>

#include <string>

#include "cli/Command.h"
#include "cli/LedgerOptions.h"
#include "cli/PayrunOut.h"
#include "cli/Output.h"
#include "ledger/PayrollRun.h"
#include "formats/RunReport.h"

namespace {

using namespace cli;

// The synopses and the rows for the actions are broken by hand, while paragraphs and options go
// through WrapText and OptionHelp. A new action needs a synopsis and a row here, a branch in
// Payrun and any option of its own in `registered`.
std::string Usage()
{
    return "Usage: talvex-calc payrun [--ledger FILE] run [--company ID] --month YYYY-MM [--rules FILE] "
           "[--replace] SHEET\n"
           "       talvex-calc payrun [--ledger FILE] report [--company ID] --month YYYY-MM [--format F] "
           "[--output FILE]\n"
           "       talvex-calc payrun [--ledger FILE] items [--company ID] [--set FILE] [--format "
           "text|json]\n"
           "       talvex-calc payrun [--ledger FILE] slips [--company ID] --month YYYY-MM --output FILE\n"
           "       talvex-calc payrun [--ledger FILE] taxsheet [--company ID] --month YYYY-MM --output "
           "FILE\n"
           "       talvex-calc payrun [--ledger FILE] accounts [--company ID] [--set FILE] [--chart "
           "small|enterprise]\n"
           "       talvex-calc payrun [--ledger FILE] vouchers [--company ID] --month YYYY-MM [--date "
           "YYYY-MM-DD]\n"
           "                  [--first-number N] [--format F] [--layout FILE] [--output FILE]\n"
           "       talvex-calc payrun [--ledger FILE] bank [--company ID] --month YYYY-MM [--format F] "
           "[--layout FILE]\n"
           "                  [--output FILE] [--allow-non-card]\n" +
        WrapText("The payroll run: from the wage list (工资表) to each person's social insurance and housing "
                 "fund by the employer's city's rules as they stood that month, the tax by the cumulative "
                 "method from the employer's earlier months in the ledger, and the net pay. The month is "
                 "stored in the ledger with its tax rows, so roster report works on it too.",
                 0, 92) +
        "  run                 run a month from its wage list (CSV or XLSX): columns 工号, 姓名, 证件类型,\n"
        "                      证件号码, 缴费基数 and 公积金基数 (empty: the gross, the 缴费基数), one per\n"
        "                      pay item, and the tax sheet's 累计 deductions and the columns after them\n"
        "  report              the month's run for everyone, and a 合计 row\n"
        "  items               the employer's pay items, one a line: name, kind, tab-separated\n"
        "  slips               the month's payslips: a PDF of A4 pages to cut apart (.pdf), or XLSX strips\n"
        "                      (.xlsx: a heading row above each person)\n"
        "  taxsheet            the month as the tax client's 正常工资薪金所得 import sheet (.xlsx or .csv),\n"
        "                      its template's 30 headings in order; roster import reads it back\n"
        "  accounts            the employer's accounts for the vouchers (用途, 部门, 科目代码, 科目名称),\n"
        "                      or the shipped chart's when it set none\n"
        "  vouchers            the month's payroll vouchers: 计提工资, 计提社保, 计提公积金, 发放工资\n"
        "  bank                the month's salary file for the bank (代发工资): a row per person paid\n" +
        OptionHelp("--ledger FILE", "the ledger; default $XDG_DATA_HOME/Talvex/ledger.sqlite") +
        OptionHelp("--company ID",
                   "the employer, by its 纳税人识别号; may be left out while the ledger holds one employer") +
        OptionHelp("--month YYYY-MM", "the month") +
        OptionHelp("--rules FILE",
                   "run: the contribution rules from this file alone, not the shipped file and the user's "
                   "$XDG_CONFIG_HOME/Talvex/contribution-rules.json") +
        OptionHelp("--replace", "run: replace the month already in the ledger") +
        OptionHelp("--set FILE",
                   "items: replace every pay item with the file's (CSV or XLSX, columns 项目 and 类型, the "
                   "kind one of 应发, 免税, 扣发, 税后扣款); all or nothing") +
        OptionHelp("--format F",
                   "report: text (the default, tab-separated), csv, json or xlsx (needs --output); items: "
                   "text or json ({\"items\": [{\"name\", \"kind\"}]})") +
        OptionHelp("--output FILE", "report, vouchers, bank: write FILE instead of standard output") +
        OptionHelp("--chart KEY",
                   "accounts: use the shipped chart small (小企业会计准则, the default) or enterprise "
                   "(企业会计准则); without --set it takes the place of the employer's own rows") +
        OptionHelp("--date YYYY-MM-DD", "vouchers: their date; default the month's last day") +
        OptionHelp("--first-number N", "vouchers: the first voucher's number; default 1") +
        OptionHelp("--layout FILE",
                   "vouchers, bank: the columns as this layout file gives them, not the shipped one") +
        OptionHelp("--allow-non-card", "bank: take 16 to 19 digit accounts that fail a card's check digit") +
        WrapText("report json: {\"month\", \"company\", \"people\": [{\"id_number\", \"name\", \"items\": "
                 "{NAME: money}, \"gross\", \"contribution_base\", \"housing_fund_base\", \"employee\": "
                 "{FUND: money}, \"employer\": {FUND: money}, \"special_deduction\", \"tax\", "
                 "\"after_tax_deductions\", \"net\", \"employer_cost\"}], \"totals\": {the same money "
                 "keys}}; money as text with two decimals, funds keyed as in the rules file. A refused "
                 "list leaves the ledger as it was, exits with 1 and lists every bad row on standard "
                 "error: \"row N, COLUMN: reason\".",
                 2, 92);
}

// The options are registered for payrun as a whole, so each action turns down the ones that mean
// nothing to it. Only the names passed in are looked at, in their order, and the first one present
// is reported.
void Refuse(const Options& options, std::initializer_list<const char*> names, const char* what)
{
    for (const char* name : names)
        if (options.Has(name))
            throw UsageError{"--" + std::string(name) + " does not go with " + what};
}

// Everything the user typed and the rules file are read before the ledger is opened, so a mistake
// there ends the command before the ledger is touched.
int Run(const Options& options)
{
    // The action's own name is argument 0, so one wage list makes two arguments.
    if (options.Arguments().size() != 2)
        throw UsageError{"run takes one wage list"};
    Refuse(options, {"format", "output", "set"}, "run");
    const ledger::YearMonth month = LedgerMonth(options);
    ledger::ImportOptions how;
    // Without --replace this stays false, and a month already in the ledger is not to be
    // overwritten.
    how.replace = options.Has("replace");
    // Progress is shown only when standard error is a terminal, so a log file or a pipe that
    // collects the errors does not fill with progress output.
    if (isatty(STDERR_FILENO))
        how.progress = &ShowProgress;
    const payrun::ContributionRules rules = LoadContributionRules(options);
    // An empty result means there is no ledger to work on; the action then ends with a failure
    // status and adds no message of its own.
    std::optional<ledger::Ledger> book = OpenExisting(options, "payrun");
    if (!book)
        return kExitFailed;
    // The wage list is argument 1, after the action. ImportOutcome turns the result into messages
    // and the exit status, as it does for a refused items file below.
    return ImportOutcome(payrun::RunPayroll(*book, month, rules, options.Arguments()[1], how), "payrun");
}

// Reads the stored run and never computes one, so the month must have been through `run` first.
// The result goes either to the file or to standard output, not to both.
int Report(const Options& options)
{
    // Size 1 is the action alone: the month comes from --month and the people from the ledger.
    if (options.Arguments().size() != 1)
        throw UsageError{"report takes no sheet"};
    Refuse(options, {"replace", "rules", "set"}, "report");
    const ledger::YearMonth month = LedgerMonth(options);
    const auto kind = ReportFormatOption<payrun::RunReportFormat>(options);
    const std::optional<std::string> output = options.Value("output");
    // Checked before the ledger is opened. The other formats are text and can go to standard
    // output through RunReportString; a workbook is a binary file and needs a path.
    if (kind == payrun::RunReportFormat::kXlsx && !output)
        throw UsageError{"--format xlsx writes a file: give it with --output FILE"};
    std::optional<ledger::Ledger> book = OpenExisting(options, "payrun");
    if (!book)
        return kExitFailed;
    // Takes the opened ledger as well as the path, so it can run only after OpenExisting, and it
    // has to come before WriteRunReport creates or replaces the file.
    RefuseOutputOver(*book, output, "报表");
    const payrun::RunMonth run = payrun::ReadRun(*book, month);
    if (output) {
        // Whatever WriteRunReport returns is passed on as a warning only: the report has been
        // written by then, and the status stays kExitOk.
        WarnAmountsAsText(payrun::WriteRunReport(run, kind, *output), "payrun");
        return kExitOk;
    }
    Write(payrun::RunReportString(run, kind));
    return kExitOk;
}

// Two uses in one action: with --set it replaces the employer's pay items and prints nothing on
// success, without it it lists them.
int Items(const Options& options)
{
    // The message names --set because a file given as a plain argument, `items FILE`, is the
    // likely way to get here.
    if (options.Arguments().size() != 1)
        throw UsageError{"items takes its file with --set FILE"};
    Refuse(options, {"month", "replace", "rules", "output"}, "items");
    const std::optional<std::string> set = options.Value("set");
    // Replacing prints no list, so there would be nothing for a format to apply to.
    if (set && options.Has("format"))
        throw UsageError{"--format goes with the list of items, not --set"};
    // Read ahead of the ledger, so that a bad --format is reported first.
    const bool json = JsonFormat(options);
    std::optional<ledger::Ledger> book = OpenExisting(options, "payrun");
    if (!book)
        return kExitFailed;
    if (set) {
        // The whole file is read before anything is stored. SetPayItems is reached only when no
        // row is bad, which keeps the replacement all or nothing.
        const payrun::PayItemsFile file = payrun::ReadPayItems(*set);
        if (!file.bad.empty()) {
            // Builds by hand the result a refused import would have, so the bad rows of this file
            // are reported, and the exit status chosen, in the same way as for a refused wage
            // list.
            ledger::ImportResult refused;
            refused.status = ledger::ImportStatus::kRefused;
            refused.message = *set + "：有错误，工资项目未作改动";
            refused.badRows = file.bad;
            return ImportOutcome(refused, "payrun");
        }
        payrun::SetPayItems(*book, file.items);
        return kExitOk;
    }
    // Both forms are built in one pass over the items and one of them is printed at the end.
    std::string out;
    std::vector<std::string> items;
    for (const ledger::PayItem& item : book->PayItems()) {
        const std::string kind(ledger::PayItemKindText(item.kind));
        // A tab keeps the two columns apart, so names with spaces in them still split correctly.
        out += item.name + "\t" + kind + "\n";
        items.push_back(JsonObject().Add("name", item.name).Add("kind", kind).Text());
    }
    // With no pay items the text form is empty, while json still gives an object with an empty
    // `items` array, so a script always has something to parse.
    Write(json ? JsonObject().AddJson("items", JsonArray(items)).Text() + "\n" : out);
    return kExitOk;
}

// The parsed Format is ignored: the actions accept different formats, xlsx for report but only
// text and json for items, so each reads --format for itself.
int Payrun(const Options& options, Format)
{
    // Tested first because argument 0 is read right after it.
    if (options.Arguments().empty())
        throw UsageError{"say what to do: run, report, items, slips or taxsheet"};
    const std::string& action = options.Arguments()[0];
    // The lambda captures by reference, which holds because `options` belongs to the caller and
    // `action` refers into it. Its result, the action's exit status, passes back through
    // LedgerAction.
    return LedgerAction("payrun", [&]() -> int {
        if (action == "run")
            return Run(options);
        if (action == "report")
            return Report(options);
        if (action == "items")
            return Items(options);
        if (action == "slips")
            return PayrunSlips(options);
        if (action == "taxsheet")
            return PayrunTaxsheet(options);
        // This one, vouchers and bank are defined in cli/PayrunMoney.cpp, each with its own check
        // of the arguments and options.
        if (action == "accounts")
            return PayrunAccounts(options);
        if (action == "vouchers")
            return PayrunVouchers(options);
        if (action == "bank")
            return PayrunBank(options);
        throw UsageError{"'" + Quoted(action) + "': run, report, items, slips or taxsheet"};
    });
}

// `valued` options take the next word as their value and `flags` stand alone, so a new option has
// to go in the right list. Both cover all the actions together; what fits one action is decided
// inside it.
const bool registered = RegisterCommand({
    .name = "payrun",
    .summary = "the payroll run: a month's wage list to contributions, tax and net pay in the ledger",
    .usage = Usage(),
    .valued = {"ledger", "month", "output", "company", "rules", "set", "chart", "date", "first-number",
               "layout"},
    .flags = {"replace", "allow-non-card"},
    .arguments = true,
    .ownFormat = true,
    .run = &Payrun,
});

} // namespace
