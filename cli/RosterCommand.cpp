// talvex-calc roster: the payroll ledger from the command line. Keeps the ledger's employers,
// imports a month's pay sheet or opening figures, and writes a month's withholding for everyone.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "cli/Command.h"
#include "cli/LedgerOptions.h"
#include "cli/Output.h"
#include "cli/Roster.h"
#include "cli/RosterPerson.h"
#include "ledger/Ledger.h"
#include "payroll/TaxId.h"
#include "ledger/PayrollRun.h"

namespace {

using namespace cli;

// Runs the roster command: its help text, the choice of action, and the import, report, company,
// history and check actions. Roster takes the action from the first argument and calls its
// function inside LedgerAction. The actions defined here refuse options that do not fit with
// UsageError, open the ledger, work on it and return an exit code. Report, History and Check need
// a ledger that exists and return kExitFailed without one. The registration at the end calls this
// function once and keeps the text, so a new action needs a line here, a branch in Roster and its
// options in the registration.
std::string Usage()
{
    return "Usage: talvex-calc roster [--ledger FILE] import [--company ID] --month YYYY-MM [--kind K] "
           "[--replace] SHEET\n"
           "       talvex-calc roster [--ledger FILE] opening [--company ID] --month YYYY-MM [--replace] "
           "SHEET\n"
           "       talvex-calc roster [--ledger FILE] report [--company ID] --month YYYY-MM\n"
           "                                  [--format F] [--output FILE]\n"
           "       talvex-calc roster [--ledger FILE] company add --tax-id ID --name NAME [--city CITY]\n"
           "       talvex-calc roster [--ledger FILE] company list [--format text|json]\n"
           "       talvex-calc roster [--ledger FILE] company set --tax-id ID [--name NAME] [--city CITY]\n"
           "                                  [--housing-fund-rate PERCENT] [--rules FILE]\n"
           "       talvex-calc roster [--ledger FILE] history [--company ID] [--format text|json]\n"
           "       talvex-calc roster [--ledger FILE] reconcile [--company ID] --month YYYY-MM\n"
           "                                  [--format text|json] EXPORT\n"
           "       talvex-calc roster [--ledger FILE] staff [--company ID] --month YYYY-MM\n"
           "                                  [--format text|json] [--output FILE.xlsx] LIST\n"
           "       talvex-calc roster [--ledger FILE] person [--company ID] --id ID_NUMBER --year YYYY\n"
           "                                  [--format text|json]\n"
           "       talvex-calc roster [--ledger FILE] history [--company ID] [--format text|json]\n"
           "       talvex-calc roster [--ledger FILE] check\n"
           "       talvex-calc roster --ledger URI init | grant --company ID ROLE | revoke --company ID "
           "ROLE\n"
           "       talvex-calc roster --ledger URI grants [--company ID] [--format text|json]\n" +
        WrapText("The payroll ledger: one file keeping its employers (扣缴单位), each employer's months of "
                 "pay sheets, and each person's income tax withheld by the cumulative method (累计预扣法) "
                 "computed from them. The tax year is kept per employer and person: a person paid by two "
                 "employers has two separate years.",
                 0, 92) +
        "  import              add a month's pay sheet (CSV or XLSX, the tax client's wage template),\n"
        "                      or with --kind its bonus, labour or one-off income sheet\n"
        "  opening             add the opening figures: each person's year before that month\n"
        "  report              the month's withholding for everyone in its sheet, and a 合计 row\n"
        "  person              one person's year here: the wages' months, the bonus, the labour\n"
        "                      payments and a preview of the annual settlement (年度汇算) from them\n"
        "  company add         add an employer\n"
        "  company list        the employers, one a line: tax id, name, city, tab-separated\n"
        "  company set         change an employer's name or city; a tax id no employer has yet goes to\n"
        "                      the employer without one (the one made by a first import or an upgrade)\n"
        "  reconcile           check the tax client's export of the month's declaration (XLSX, CSV or\n"
        "                      .xls) against the ledger, person by person and income (所得项目) by income\n"
        "  staff               beside the client's staff list (人员信息): who was paid and is not on it,\n"
        "                      who is on it, employed, and was paid neither this month nor the one before,\n"
        "                      and the list's rows whose dates contradict themselves, another row or the "
        "pay\n"
        "  check               read the whole ledger file and check every page: says it is sound, or\n"
        "                      names the damage and exits with 1 (other commands check the pages they\n"
        "                      read, an upgrade the whole file)\n"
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
        OptionHelp("--housing-fund-rate PERCENT",
                   "company set: the employer's housing-fund rate (住房公积金缴存比例); the city's "
                   "minimum until one is set. A month is run only with a rate within that month's range; "
                   "one outside the range of the city's newest rules is set with a warning") +
        OptionHelp("--rules FILE", "company set: check the rate against this rules file alone") +
        OptionHelp("--month YYYY-MM", "the month") +
        OptionHelp(
               "--kind K",
               "import: wages (the default), bonus (全年一次性奖金收入: 全年一次性奖金额, 免税收入, 其他, "
               "准予扣除的捐赠额, 减免税额, 协定减免; taxed on its own by the monthly table on the bonus "
               "less 免税收入, 其他 and 准予扣除的捐赠额; one a person a year) or labour (劳务报酬所得: "
               "所得项目, 收入, 免税收入, 商业健康保险, 税延养老保险, 其他, 允许扣除的税费, 减免税额, "
               "协定减免; "
               "a person's rows of one 所得项目 in the month are one payment), or a one-off income taxed "
               "on its own, once a person a sheet (收入, 免税收入, 分摊年度数, 减免税额): severance "
               "(解除劳动关系一次性补偿收入; 免税收入 its exempt part, the rest by the annual table), "
               "early-retirement (提前退休一次性补贴; 分摊年度数 required, the years to the statutory age) "
               "or equity (上市公司股权激励; by the annual table on the year's equity here, less its "
               "earlier tax); 减免税额 comes off the tax") +
        OptionHelp("--id ID_NUMBER", "person: the 证件号码") + OptionHelp("--year YYYY", "person: the year") +
        OptionHelp("--replace",
                   "replace the month's sheet of that kind (or the year's opening figures) already in the "
                   "ledger") +
        OptionHelp("--format F",
                   "report: text (the default, tab-separated), csv (UTF-8 with a byte-order mark), "
                   "json or xlsx (needs --output); company list: text or json "
                   "({\"companies\": [{\"tax_id\", \"name\", \"city\"}]}); history: text or json "
                   "({\"history\": [{\"when\", \"who\", \"action\", \"company\", \"month\", \"file\", "
                   "\"sha256\", \"rows\"}]}, null where an upgrade has none)") +
        OptionHelp("--output FILE",
                   "report: write FILE instead of standard output; staff: also write the client's "
                   "人员信息采集 import sheet (XLSX) for the people to add") +
        WrapText("reconcile: each person and income is match, differs (each column by its heading, ours "
                 "and theirs), not_filed (in the ledger only) or not_in_ledger (in the export only); text "
                 "lists the problems and the counts, json is {\"month\", \"people\": [{\"id_number\", "
                 "\"name\", \"income\", \"status\", \"differences\": [{\"column\", \"ours\", "
                 "\"theirs\"}]}], \"counts\": {\"match\", \"differs\", \"not_filed\", "
                 "\"not_in_ledger\"}}; exits with 0 when everything matches, else 1. staff json: "
                 "{\"month\", \"joiners\": [{\"id_number\", \"name\"}], \"leavers\": [...], \"problems\": "
                 "[{\"row\", \"id_number\", \"name\", \"reason\"}]} (text: problem, row, id, name, reason); "
                 "January "
                 "looks back to the December before, and without the month before in the ledger no one is "
                 "listed as leaving.",
                 2, 92) +
        WrapText("A refused sheet leaves the ledger as it was, exits with 1 and lists every bad row on "
                 "standard "
                 "error, one a line: \"row N, COLUMN: reason\". json: {\"month\", \"people\": [{\"id_type\", "
                 "\"id_number\", \"name\", \"income\", \"cumulative_income\", \"cumulative_allowance\", "
                 "\"cumulative_special\", \"cumulative_additional\", \"cumulative_other\", "
                 "\"cumulative_taxable\", \"rate\", \"quick_deduction\", \"cumulative_tax\", "
                 "\"cumulative_relief\", \"withheld_before\", \"tax\"}, ...], \"total_tax\", "
                 "\"bonus\": [{\"id_number\", \"name\", \"bonus\", "
                 "\"exempt\", \"tax\"}], \"labour\": [{\"id_number\", \"name\", \"kind\", \"income\", "
                 "\"income_amount\", \"tax\"}] (one per payment), \"bonus_tax\", \"labour_tax\", for a "
                 "month with one-off incomes \"lumps\": [{\"id_number\", \"name\", \"kind\", \"income\", "
                 "\"exempt\", \"tax\"}] and \"lump_tax\", and "
                 "\"month_tax\" (the taxes together; \"total_tax\" is the wages'); text and csv add "
                 "those sections after the wages, xlsx as sheets of their own. A month may have a bonus or "
                 "labour sheet without wages. Money as text with two decimals, rate a whole percent as a "
                 "number.",
                 2, 92);
}

// --kind: the month's wage sheet (the default), its bonus sheet, its labour sheet or a one-off
// income's sheet.
ledger::SheetKind SheetKindOf(const Options& options)
{
    // Without --kind the sheet is a wage sheet, so a plain import and --kind wages take the same
    // path.
    const std::string kind = options.Value("kind").value_or("wages");
    if (kind == "wages")
        return ledger::SheetKind::kWages;
    if (kind == "bonus")
        return ledger::SheetKind::kBonus;
    if (kind == "labour")
        return ledger::SheetKind::kLabour;
    // The one-off incomes are compared with LumpKindKey, so their spelling is kept by the ledger
    // and not repeated here. For example, a kind that is none of the three words above is tried
    // against the keys of kSeverance, kEarlyRetirement and kEquity in turn. A new one-off kind has
    // to be added to this list and to the message below.
    for (const ledger::SheetKind lump :
         {ledger::SheetKind::kSeverance, ledger::SheetKind::kEarlyRetirement, ledger::SheetKind::kEquity})
        if (kind == ledger::LumpKindKey(lump))
            return lump;
    throw UsageError{"--kind '" + Quoted(kind) +
                     "': wages, bonus, labour, severance, early-retirement or equity"};
}

// Reads one sheet into the ledger, for both import and opening. The two share the month,
// --replace, the progress display and the choice of employer, and part only at the last call:
// opening goes to ImportOpening, import to ImportSheet with the kind from --kind.
int Import(const Options& options, bool opening)
{
    // ImportOpening takes no sheet kind, so a --kind given with opening would otherwise be dropped
    // without a word.
    if (opening && options.Has("kind"))
        throw UsageError{"--kind goes with import"};
    // The action word is itself an argument: "roster import pay.xlsx" has two, the word at 0 and
    // the sheet at 1.
    if (options.Arguments().size() != 2)
        throw UsageError{std::string(opening ? "opening" : "import") + " takes one sheet"};
    if (options.Has("format") || options.Has("output"))
        throw UsageError{"--format and --output go with report"};
    const ledger::YearMonth month = LedgerMonth(options);
    ledger::ImportOptions how;
    how.replace = options.Has("replace");
    // Progress is shown only when standard error is a terminal. Redirected to a file, it would mix
    // with the list of bad rows that scripts read from there.
    if (isatty(STDERR_FILENO))
        how.progress = &ShowProgress;
    // No open mode is named here, unlike in Companies, because a first import or opening may make
    // the ledger. UseCompany has to come before the import, as it settles which employer the sheet
    // is stored under.
    ledger::Ledger book = ledger::Ledger::Open(LedgerPath(options));
    UseCompany(book, options);
    const std::string& sheet = options.Arguments()[1];
    const ledger::ImportResult result = opening ? book.ImportOpening(month, sheet, how)
                                                : book.ImportSheet(SheetKindOf(options), month, sheet, how);
    return ImportOutcome(result, "roster");
}

// Writes one month's withholding to standard output or, with --output, to a file. The ledger
// computes a MonthReport once, and WriteReport or ReportString turns that same report into the
// chosen format.
int Report(const Options& options)
{
    if (options.Arguments().size() != 1)
        throw UsageError{"report takes no sheet"};
    if (options.Has("replace"))
        throw UsageError{"--replace goes with import and opening"};
    if (options.Has("kind"))
        throw UsageError{"--kind goes with import"};
    const ledger::YearMonth month = LedgerMonth(options);
    const auto kind = ReportFormatOption<ledger::ReportFormat>(options);
    const std::optional<std::string> output = options.Value("output");
    // An xlsx is a binary zip archive, which is of no use on a terminal, so this format needs a
    // file. The check comes before the ledger is opened.
    if (kind == ledger::ReportFormat::kXlsx && !output)
        throw UsageError{"--format xlsx writes a file: give it with --output FILE"};

    std::optional<ledger::Ledger> book = OpenExisting(options, "roster");
    if (!book)
        return kExitFailed;
    // This has to stay ahead of WriteReport, since a refusal after the file was written would come
    // too late. It is called with an empty output too, when the report goes to standard output.
    RefuseOutputOver(*book, output, "报表");
    const ledger::MonthReport report = book->Report(month);
    if (output) {
        // WriteReport's result goes straight to WarnAmountsAsText. Whatever that says, the report
        // is written and the exit code is kExitOk.
        WarnAmountsAsText(ledger::WriteReport(report, kind, *output), "roster");
        return kExitOk;
    }
    Write(ledger::ReportString(report, kind));
    return kExitOk;
}

// company set with --housing-fund-rate. The rate must be within the range of the rules a month is
// run with, which may be another file (payrun run --rules): here a rate outside the city's newest
// range in the rules at hand is set with a warning, and the run refuses it where it does not fit.
void SetWithHousingFundRate(ledger::Ledger& book, const Options& options, const std::string& taxId,
                            const std::optional<std::string>& name, const std::optional<std::string>& city,
                            const std::string& rateText)
{
    // The rate is parsed before anything else, so a mistyped one is refused while the employer's
    // name and city are still unchanged.
    const std::optional<payrun::Rate> rate = payrun::ParseRate(rateText);
    if (!rate)
        throw UsageError{"--housing-fund-rate '" + Quoted(rateText) + "': a percent such as 7 or 7.5"};
    // The city to check against is the one the employer will have after this command. With --city
    // it is the new city, even though the ledger still holds the old one. Without it, the stored
    // city is looked up below.
    std::string cityNow = city.value_or("");
    if (!city) {
        // As SetCompany finds it: the employer with the tax id, else the one without any.
        const std::string wanted = ledger::NormalTaxId(taxId);
        const std::vector<ledger::Company> all = book.Companies();
        // The stored ids are compared with the normal form of the typed one, so a difference in
        // typing alone does not miss the employer. The second search matters when this command is
        // also the one that gives an employer its first tax id: its city is then found although no
        // stored id matches yet.
        auto found = std::find_if(all.begin(), all.end(), [&](const auto& c) { return c.taxId == wanted; });
        if (found == all.end())
            found = std::find_if(all.begin(), all.end(), [](const auto& c) { return c.taxId.empty(); });
        // When neither search finds an employer, cityNow stays empty, the range check is skipped,
        // and an unknown tax id is left for SetCompany to deal with.
        if (found != all.end())
            cityNow = found->city;
    }
    // Holds the warning text until the changes are made. It stays empty when the rate fits or when
    // there is no city to check it against.
    std::optional<std::string> problem;
    if (!cityNow.empty()) {
        // Loading the rules and checking the rate are both inside the try, so a RulesError from
        // either is handled the same way: passed on with --rules, turned into a warning without
        // it.
        try {
            problem = payrun::HousingFundRateProblem(LoadContributionRules(options), cityNow, *rate);
            if (problem)
                *problem += "；计算某月时，比例不在该月缴费规则的范围内将被拒绝";
        } catch (const payrun::RulesError& e) {
            if (options.Has("rules"))
                throw; // the file asked for is refused before anything is changed
            // The check only advises, and a month's run names a bad rules file itself.
            problem = std::string("无法按缴费规则核对比例：") + e.what();
        }
    }
    // The order of these three calls matters. SetCompany may be what gives the employer this tax
    // id, so UseCompany can select it by that id only afterwards, and SetHousingFundRate takes no
    // employer and so relies on the one selected.
    book.SetCompany(taxId, name, city);
    book.UseCompany(taxId);
    // The parsed rate is turned back into text for storing, so the ledger gets RateText's form and
    // not whatever the user typed.
    book.SetHousingFundRate(payrun::RateText(*rate));
    // The warning comes last so that it speaks of a rate that has been set. If one of the calls
    // above throws, it is not printed. It does not change the exit code.
    if (problem)
        Complain("roster", "warning: " + *problem);
}

// One employer as a line of company list. An employer without a tax id gives an empty first field,
// and the tabs stay, so name and city keep their columns for a script that splits the line.
std::string Line(const ledger::Company& c) { return c.taxId + "\t" + c.name + "\t" + c.city + "\n"; }

// Handles company add, list and set. List returns early and opens the ledger for reading. Add and
// set share the checks after it and the open ledger, and set goes through SetWithHousingFundRate
// when a rate is given.
int Companies(const Options& options)
{
    // The two arguments are "company" itself and the word after it.
    if (options.Arguments().size() != 2)
        throw UsageError{"say what to do with the employers: company add, list or set"};
    const std::string& what = options.Arguments()[1];
    // --company is refused here because these actions name their employer with --tax-id.
    for (const char* name : {"company", "month", "replace", "output"})
        if (options.Has(name))
            throw UsageError{"--" + std::string(name) + " does not go with company " + Quoted(what)};
    const std::optional<std::string> taxId = options.Value("tax-id");
    const std::optional<std::string> name = options.Value("name");
    const std::optional<std::string> city = options.Value("city");
    const std::optional<std::string> housingFundRate = options.Value("housing-fund-rate");
    // This stands before the list branch so that it covers list, add and an unknown word alike.
    if ((housingFundRate || options.Has("rules")) && what != "set")
        throw UsageError{"--housing-fund-rate and --rules go with company set"};
    const std::filesystem::path path = LedgerPath(options);
    if (what == "list") {
        if (taxId || name || city)
            throw UsageError{"company list takes no --tax-id, --name or --city"};
        const bool json = JsonFormat(options);
        // A missing ledger leaves this list empty, and company list then succeeds with no
        // employers, where history and report would fail. The kExisting mode keeps a mere listing
        // from making a ledger.
        std::vector<ledger::Company> all;
        if (LedgerThere(path)) // no ledger has no employers
            all = ledger::Ledger::Open(path, ledger::Ledger::OpenMode::kExisting).Companies();
        // Both forms are built in one pass over the employers, and the format decides at the end
        // which is written. With no employers the text form is empty.
        std::string out;
        std::vector<std::string> items;
        for (const ledger::Company& c : all) {
            out += Line(c);
            items.push_back(
                JsonObject().Add("tax_id", c.taxId).Add("name", c.name).Add("city", c.city).Text());
        }
        Write(json ? JsonObject().AddJson("companies", JsonArray(items)).Text() + "\n" : out);
        return kExitOk;
    }
    // List has returned by now, so this concerns add, set and unknown words, which print no data
    // to format.
    if (options.Has("format"))
        throw UsageError{"--format goes with company list and report"};
    // Has to come before the ledger is opened below: there any word other than add is taken as
    // set.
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
        // A new employer without --city is stored with an empty city, and SetWithHousingFundRate
        // later takes that as having no rules to check against. For set, name and city are passed
        // on as optionals, so that leaving one out stays different from giving an empty one.
        book.AddCompany({*taxId, *name, city.value_or("")});
    } else if (!housingFundRate) {
        book.SetCompany(*taxId, name, city);
    } else {
        SetWithHousingFundRate(book, options, *taxId, name, city, *housingFundRate);
    }
    return kExitOk;
}

// A text for json, or null when there is none.
std::string TextOrNull(const std::string& text) { return text.empty() ? "null" : JsonString(text); }

// Prints the ledger's history entries in the order the ledger returns them, as tab-separated lines
// or as json. --company is not refused, because OpenExisting reads it from the options.
int History(const Options& options)
{
    if (options.Arguments().size() != 1)
        throw UsageError{"history takes no sheet"};
    for (const char* name : {"month", "replace", "output"})
        if (options.Has(name))
            throw UsageError{"--" + std::string(name) + " does not go with history"};
    const bool json = JsonFormat(options);
    std::optional<ledger::Ledger> book = OpenExisting(options, "roster");
    if (!book)
        return kExitFailed;
    std::string out;
    std::vector<std::string> items;
    for (const ledger::HistoryEntry& e : book->History()) {
        // An entry without a row count gives an empty string, while a count of zero gives "0", so
        // the two can still be told apart in the output.
        const std::string rows = e.rows ? std::to_string(*e.rows) : "";
        // Each entry is nine fields. Empty ones keep their tabs, so a field's position does not
        // shift when month, file or hash is missing.
        out += e.when + "\t" + e.who + "\t" + e.action + "\t" + e.company.taxId + "\t" + e.company.name +
            "\t" + e.month + "\t" + e.file + "\t" + e.sha256 + "\t" + rows + "\n";
        // The json names the employer by tax id alone, so one without a tax id becomes null here
        // while the text line still shows its name. AddJson inserts its value as it stands: that
        // is what lets null and the row count appear without quotes, and why TextOrNull has to
        // quote real text itself.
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
    Write(json ? JsonObject().AddJson("history", JsonArray(items)).Text() + "\n" : out);
    return kExitOk;
}

// Checks the whole ledger and says whether it is sound. The good news goes to standard output with
// kExitOk; damage goes to standard error with kExitFailed, so a script can go by the exit code
// alone.
int Check(const Options& options)
{
    if (options.Arguments().size() != 1)
        throw UsageError{"check takes no sheet"};
    // The check covers the whole ledger and its answer has one form, so options that would narrow
    // it to an employer or month, or choose a format, are refused and not ignored.
    for (const char* name : {"company", "month", "replace", "output", "format", "kind"})
        if (options.Has(name))
            throw UsageError{"--" + std::string(name) + " does not go with check"};
    std::optional<ledger::Ledger> book = OpenExisting(options, "roster");
    if (!book)
        return kExitFailed;
    // Each string describes one piece of damage, and an empty list means that none was found.
    const std::vector<std::string> damage = book->Check();
    const std::string ledger = "账本 " + book->Path().string();
    if (damage.empty()) {
        Write(ledger + " 完好，未发现损坏\n");
        return kExitOk;
    }
    Complain("roster", ledger + " 已损坏：");
    std::string lines;
    for (const std::string& line : damage)
        lines += line + "\n";
    // The lines are written by length and not as a printf format, so a percent sign in a damage
    // message is printed as it is.
    std::fwrite(lines.data(), 1, lines.size(), stderr);
    return kExitFailed;
}

// Entry point of the command. The Format parameter is unnamed because it is not used: the command
// is registered with ownFormat, and the actions read --format from the options themselves, since
// they do not all offer the same formats.
int Roster(const Options& options, Format)
{
    // Must come before the first argument is read below, as indexing an empty vector is undefined.
    if (options.Arguments().empty())
        throw UsageError{
            "say what to do: import, opening, report, person, company, history, reconcile, staff, check, "
            "init, grant, revoke or grants"};
    const std::string& action = options.Arguments()[0];
    // The action runs as a callback inside LedgerAction, whose result is the exit code. Actions
    // that open the ledger do so within it, so what they throw passes through LedgerAction first.
    return LedgerAction("roster", [&]() -> int {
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
        if (action == "check")
            return Check(options);
        if (action == "reconcile")
            return RosterReconcile(options);
        if (action == "staff")
            return RosterStaff(options);
        // The ledger is opened here because RosterPerson takes it by reference. The optional lives
        // until that call has returned.
        if (action == "person") {
            std::optional<ledger::Ledger> book = OpenExisting(options, "roster");
            return book ? RosterPerson(options, *book) : kExitFailed;
        }
        if (action == "init")
            return Init(options);
        // These three share one function, which needs the word to tell them apart.
        if (action == "grant" || action == "revoke" || action == "grants")
            return Grants(options, action);
        throw UsageError{
            "'" + Quoted(action) +
            "': import, opening, report, person, company, history, reconcile, staff, check, init, grant, "
            "revoke or grants"};
    });
}

// Registers the command while the program's static objects are being initialised, before main.
// Usage() runs at that point too, so what it calls must not depend on globals of other source
// files that need initialising at run time, as their order is not fixed. The option lists are
// shared by all the actions: an option added here is let through to each of them, and those it
// does not suit have to refuse it themselves. The initialisers must keep the order of the struct's
// fields.
const bool registered = RegisterCommand({
    .name = "roster",
    .summary = "the payroll ledger: import a month's pay sheet, report everyone's withholding (累计预扣)",
    .usage = Usage(),
    .valued = {"ledger", "month", "output", "company", "tax-id", "name", "city", "kind", "id", "year",
               "housing-fund-rate", "rules"},
    .flags = {"replace"},
    .arguments = true,
    .ownFormat = true,
    .run = &Roster,
});

} // namespace

namespace cli {

// Lets the roster actions in other files read the month just as import and report do.
ledger::YearMonth RosterMonth(const Options& options) { return LedgerMonth(options); }

// Fixes the command name as "roster", so the other files' messages about a missing ledger match
// those of the actions here.
std::optional<ledger::Ledger> RosterLedgerToRead(const Options& options)
{
    return OpenExisting(options, "roster");
}

} // namespace cli
