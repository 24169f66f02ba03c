// talvex-calc roster: the payroll ledger from the command line. Keeps the ledger's employers,
// imports a month's pay sheet or opening figures, and writes a month's withholding for everyone.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "cli/Command.h"
#include "cli/Output.h"
#include "cli/Roster.h"
#include "ledger/Ledger.h"

namespace cli {

std::filesystem::path LedgerPath(const Options& options)
{
    const std::optional<std::string> path = options.Value("ledger");
    return path ? std::filesystem::path(*path) : ledger::Ledger::DefaultPath();
}

bool LedgerThere(const std::filesystem::path& path)
{
    const std::string text = path.string();
    // A server's database is looked at when opened.
    return text.starts_with("postgresql://") || text.starts_with("postgres://") ||
        std::filesystem::exists(path);
}

// The employer of --company, when given; without it the ledger's only one (Ledger::UseCompany).
void UseCompany(ledger::Ledger& book, const Options& options)
{
    for (const char* name : {"tax-id", "name", "city"})
        if (options.Has(name))
            throw UsageError{"--" + std::string(name) +
                             " goes with company; --company ID names the employer"};
    if (const std::optional<std::string> company = options.Value("company"))
        book.UseCompany(*company);
}

std::optional<ledger::Ledger> OpenToRead(const Options& options)
{
    const std::filesystem::path path = LedgerPath(options);
    if (!LedgerThere(path)) {
        Complain("roster", "no ledger at " + path.string());
        return std::nullopt;
    }
    std::optional<ledger::Ledger> book(ledger::Ledger::Open(path, ledger::Ledger::OpenMode::kExisting));
    UseCompany(*book, options);
    return book;
}

} // namespace cli

namespace {

using namespace cli;

std::string Usage()
{
    return "Usage: talvex-calc roster [--ledger FILE] import [--company ID] --month YYYY-MM [--replace] "
           "SHEET\n"
           "       talvex-calc roster [--ledger FILE] opening [--company ID] --month YYYY-MM [--replace] "
           "SHEET\n"
           "       talvex-calc roster [--ledger FILE] report [--company ID] --month YYYY-MM\n"
           "                                  [--format F] [--output FILE]\n"
           "       talvex-calc roster [--ledger FILE] company add --tax-id ID --name NAME [--city CITY]\n"
           "       talvex-calc roster [--ledger FILE] company list [--format text|json]\n"
           "       talvex-calc roster [--ledger FILE] company set --tax-id ID [--name NAME] [--city CITY]\n"
           "       talvex-calc roster [--ledger FILE] history [--company ID] [--format text|json]\n"
           "       talvex-calc roster --ledger URI init | grant --company ID ROLE | revoke --company ID "
           "ROLE\n"
           "       talvex-calc roster --ledger URI grants [--company ID] [--format text|json]\n" +
        WrapText("The payroll ledger: one file keeping its employers (扣缴单位), each employer's months of "
                 "pay sheets, and each person's income tax withheld by the cumulative method (累计预扣法) "
                 "computed from them. The tax year is kept per employer and person: a person paid by two "
                 "employers has two separate years.",
                 0, 92) +
        "  import              add a month's pay sheet (CSV or XLSX, the tax client's wage template)\n"
        "  opening             add the opening figures: each person's year before that month\n"
        "  report              the month's withholding for everyone in its sheet, and a 合计 row\n"
        "  company add         add an employer\n"
        "  company list        the employers, one a line: tax id, name, city, tab-separated\n"
        "  company set         change an employer's name or city; a tax id no employer has yet goes to\n"
        "                      the employer without one (the one made by a first import or an upgrade)\n"
        "  init                make a new ledger (in an empty PostgreSQL database, or a new file)\n"
        "  grant, revoke       let a database role see and work on the employer, or no longer\n"
        "  grants              the roles and the employers granted to them: role, tax id, name\n" +
        OptionHelp("--ledger FILE",
                   "the ledger; default $XDG_DATA_HOME/Talvex/ledger.sqlite "
                   "(~/.local/share/Talvex/ledger.sqlite); import and opening make it when missing, "
                   "report needs it there") +
        OptionHelp("--ledger URI",
                   "a PostgreSQL database shared by an office: postgresql://ROLE@HOST/DB "
                   "(libpq's own URI; .pgpass, a service file and PGPASSWORD apply); made by init only") +
        OptionHelp("--company ID",
                   "the employer, by its 纳税人识别号; may be left out while the ledger holds one employer. "
                   "An import or opening into a ledger without employers makes one named after the "
                   "ledger's file, without a tax id until company set gives one") +
        OptionHelp("--tax-id ID",
                   "company: the 纳税人识别号, the 18-character 统一社会信用代码 (its check "
                   "character is checked)") +
        OptionHelp("--name NAME", "company: the employer's name") +
        OptionHelp("--city CITY", "company: the city its contributions follow") +
        OptionHelp("--month YYYY-MM", "the month") +
        OptionHelp("--replace", "replace the month (or the year's opening figures) already in the ledger") +
        OptionHelp("--format F",
                   "report: text (the default, tab-separated), csv (UTF-8 with a byte-order mark), "
                   "json or xlsx (needs --output); company list: text or json "
                   "({\"companies\": [{\"tax_id\", \"name\", \"city\"}]}); history: text or json "
                   "({\"history\": [{\"when\", \"who\", \"action\", \"company\", \"month\", \"file\", "
                   "\"sha256\", \"rows\"}]}, null where an upgrade has none)") +
        OptionHelp("--output FILE", "report: write FILE instead of standard output") +
        WrapText("A refused sheet leaves the ledger as it was, exits with 1 and lists every bad row on "
                 "standard "
                 "error, one a line: \"row N, COLUMN: reason\". json: {\"month\", \"people\": [{\"id_type\", "
                 "\"id_number\", \"name\", \"income\", \"cumulative_income\", \"cumulative_allowance\", "
                 "\"cumulative_special\", \"cumulative_additional\", \"cumulative_other\", "
                 "\"cumulative_taxable\", \"rate\", \"quick_deduction\", \"cumulative_tax\", "
                 "\"cumulative_relief\", \"withheld_before\", \"tax\"}, ...], \"total_tax\"}; money as text "
                 "with two decimals, rate a whole percent as a number.",
                 2, 92);
}

ledger::YearMonth Month(const Options& options)
{
    const std::optional<std::string> text = options.Value("month");
    if (!text)
        throw UsageError{"--month YYYY-MM is required"};
    const std::optional<ledger::YearMonth> month = ledger::ParseYearMonth(*text);
    if (!month)
        throw UsageError{"--month '" + Quoted(*text) + "': a month as YYYY-MM"};
    return *month;
}

// "importing 5000/100000" on a terminal, rewritten in place; nothing into a file or a pipe.
void ShowProgress(std::size_t done, std::size_t total)
{
    std::fprintf(stderr, "\rimporting %zu/%zu", done, total);
    if (done == total)
        std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
}

int Import(const Options& options, bool opening)
{
    if (options.Arguments().size() != 2)
        throw UsageError{std::string(opening ? "opening" : "import") + " takes one sheet"};
    if (options.Has("format") || options.Has("output"))
        throw UsageError{"--format and --output go with report"};
    const ledger::YearMonth month = Month(options);
    ledger::ImportOptions how;
    how.replace = options.Has("replace");
    if (isatty(STDERR_FILENO))
        how.progress = &ShowProgress;
    ledger::Ledger book = ledger::Ledger::Open(LedgerPath(options));
    UseCompany(book, options);
    const std::string& sheet = options.Arguments()[1];
    const ledger::ImportResult result =
        opening ? book.ImportOpening(month, sheet, how) : book.ImportMonth(month, sheet, how);
    for (const std::string& warning : result.warnings)
        Complain("roster", "warning: " + warning);
    switch (result.status) {
    case ledger::ImportStatus::kImported:
        return kExitOk;
    case ledger::ImportStatus::kAlreadyThere:
        Complain("roster", result.message + "; --replace replaces it");
        return kExitFailed;
    case ledger::ImportStatus::kCancelled:
        return kExitFailed;
    case ledger::ImportStatus::kRefused:
        break;
    }
    if (!result.message.empty())
        Complain("roster", result.message);
    std::string lines;
    for (const ledger::BadRow& bad : result.badRows) {
        lines += "row " + std::to_string(bad.row);
        if (!bad.column.empty())
            lines += ", " + bad.column;
        lines += ": " + bad.reason + "\n";
    }
    std::fflush(stdout);
    std::fwrite(lines.data(), 1, lines.size(), stderr);
    return kExitFailed;
}

int Report(const Options& options)
{
    if (options.Arguments().size() != 1)
        throw UsageError{"report takes no sheet"};
    if (options.Has("replace"))
        throw UsageError{"--replace goes with import and opening"};
    const ledger::YearMonth month = Month(options);
    const std::string format = options.Value("format").value_or("text");
    ledger::ReportFormat kind = ledger::ReportFormat::kText;
    if (format == "csv")
        kind = ledger::ReportFormat::kCsv;
    else if (format == "json")
        kind = ledger::ReportFormat::kJson;
    else if (format == "xlsx")
        kind = ledger::ReportFormat::kXlsx;
    else if (format != "text")
        throw UsageError{"--format '" + Quoted(format) + "': text, csv, json or xlsx"};
    const std::optional<std::string> output = options.Value("output");
    if (kind == ledger::ReportFormat::kXlsx && !output)
        throw UsageError{"--format xlsx writes a file: give it with --output FILE"};

    std::optional<ledger::Ledger> book = OpenToRead(options);
    if (!book)
        return kExitFailed;
    if (output && book->IsOwnFile(*output))
        throw UsageError{"--output '" + Quoted(*output) + "' 是账本本身或它的日志文件，报表不能写在那里"};
    const ledger::MonthReport report = book->Report(month);
    if (output) {
        if (const std::size_t asText = ledger::WriteReport(report, kind, *output))
            Complain("roster",
                     "warning: " + std::to_string(asText) +
                         " 个金额超过 15 位有效数字，表格程序的数字存不准到分，已作为文本写入");
        return kExitOk;
    }
    Write(ledger::ReportString(report, kind));
    return kExitOk;
}

std::string Line(const ledger::Company& c) { return c.taxId + "\t" + c.name + "\t" + c.city + "\n"; }

int Companies(const Options& options)
{
    if (options.Arguments().size() != 2)
        throw UsageError{"say what to do with the employers: company add, list or set"};
    const std::string& what = options.Arguments()[1];
    for (const char* name : {"company", "month", "replace", "output"})
        if (options.Has(name))
            throw UsageError{"--" + std::string(name) + " does not go with company " + Quoted(what)};
    const std::optional<std::string> taxId = options.Value("tax-id");
    const std::optional<std::string> name = options.Value("name");
    const std::optional<std::string> city = options.Value("city");
    const std::filesystem::path path = LedgerPath(options);
    if (what == "list") {
        if (taxId || name || city)
            throw UsageError{"company list takes no --tax-id, --name or --city"};
        const std::string format = options.Value("format").value_or("text");
        if (format != "text" && format != "json")
            throw UsageError{"--format '" + Quoted(format) + "': text or json"};
        std::vector<ledger::Company> all;
        if (LedgerThere(path)) // no ledger has no employers
            all = ledger::Ledger::Open(path, ledger::Ledger::OpenMode::kExisting).Companies();
        std::string out;
        std::vector<std::string> items;
        for (const ledger::Company& c : all) {
            out += Line(c);
            items.push_back(
                JsonObject().Add("tax_id", c.taxId).Add("name", c.name).Add("city", c.city).Text());
        }
        Write(format == "json" ? JsonObject().AddJson("companies", JsonArray(items)).Text() + "\n" : out);
        return kExitOk;
    }
    if (options.Has("format"))
        throw UsageError{"--format goes with company list and report"};
    if (what != "add" && what != "set")
        throw UsageError{"'" + Quoted(what) + "': company add, list or set"};
    if (!taxId)
        throw UsageError{"company " + what + " needs --tax-id ID"};
    // An employer is added to a new ledger as its first; set changes one that is there.
    ledger::Ledger book = ledger::Ledger::Open(
        path, what == "add" ? ledger::Ledger::OpenMode::kCreate : ledger::Ledger::OpenMode::kExisting);
    if (what == "add") {
        if (!name)
            throw UsageError{"company add needs --name NAME"};
        book.AddCompany({*taxId, *name, city.value_or("")});
    } else {
        book.SetCompany(*taxId, name, city);
    }
    return kExitOk;
}

// A text for json, or null when there is none.
std::string TextOrNull(const std::string& text) { return text.empty() ? "null" : JsonString(text); }

int History(const Options& options)
{
    if (options.Arguments().size() != 1)
        throw UsageError{"history takes no sheet"};
    for (const char* name : {"month", "replace", "output"})
        if (options.Has(name))
            throw UsageError{"--" + std::string(name) + " does not go with history"};
    const std::string format = options.Value("format").value_or("text");
    if (format != "text" && format != "json")
        throw UsageError{"--format '" + Quoted(format) + "': text or json"};
    std::optional<ledger::Ledger> book = OpenToRead(options);
    if (!book)
        return kExitFailed;
    std::string out;
    std::vector<std::string> items;
    for (const ledger::HistoryEntry& e : book->History()) {
        const std::string rows = e.rows ? std::to_string(*e.rows) : "";
        out += e.when + "\t" + e.who + "\t" + e.action + "\t" + e.company.taxId + "\t" + e.company.name +
            "\t" + e.month + "\t" + e.file + "\t" + e.sha256 + "\t" + rows + "\n";
        items.push_back(JsonObject()
                            .Add("when", e.when)
                            .Add("who", e.who)
                            .Add("action", e.action)
                            .AddJson("company", TextOrNull(e.company.taxId))
                            .AddJson("month", TextOrNull(e.month))
                            .AddJson("file", TextOrNull(e.file))
                            .AddJson("sha256", TextOrNull(e.sha256))
                            .AddJson("rows", e.rows ? rows : "null")
                            .Text());
    }
    Write(format == "json" ? JsonObject().AddJson("history", JsonArray(items)).Text() + "\n" : out);
    return kExitOk;
}

int Roster(const Options& options, Format)
{
    if (options.Arguments().empty())
        throw UsageError{
            "say what to do: import, opening, report, company, history, init, grant, revoke or grants"};
    const std::string& action = options.Arguments()[0];
    try {
        if (action == "import")
            return Import(options, false);
        if (action == "opening")
            return Import(options, true);
        if (action == "report")
            return Report(options);
        if (action == "company")
            return Companies(options);
        if (action == "history")
            return History(options);
        if (action == "init")
            return Init(options);
        if (action == "grant" || action == "revoke" || action == "grants")
            return Grants(options, action);
    } catch (const ledger::CompanyNeeded& e) {
        throw UsageError{std::string(e.what()) + "; --company TAX_ID says which"};
    } catch (const std::runtime_error& e) { // the ledger's LedgerError and a report not written
        Complain("roster", e.what());
        return kExitFailed;
    }
    throw UsageError{"'" + Quoted(action) +
                     "': import, opening, report, company, history, init, grant, revoke or grants"};
}

const bool registered = RegisterCommand({
    .name = "roster",
    .summary = "the payroll ledger: import a month's pay sheet, report everyone's withholding (累计预扣)",
    .usage = Usage(),
    .valued = {"ledger", "month", "output", "company", "tax-id", "name", "city"},
    .flags = {"replace"},
    .arguments = true,
    .ownFormat = true,
    .run = &Roster,
});

} // namespace
