#pragma once
// What talvex-calc's ledger commands (roster, payrun) share: --ledger and --company, --month,
// the progress line, and how an import's result is told.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "cli/Command.h"
#include "ledger/Ledger.h"
#include "payroll/ContributionRules.h"

namespace cli {

// --month YYYY-MM, required. Throws UsageError.
ledger::YearMonth LedgerMonth(const Options& options);
// A report's --format: text (the default), csv, json or xlsx, as the report's writer names it
// (ledger::ReportFormat, payrun::RunReportFormat). Throws UsageError.
template <class ReportKind> ReportKind ReportFormatOption(const Options& options)
{
    switch (
        FormatOption(options.Value("format"),
                     {OutputFormat::kText, OutputFormat::kCsv, OutputFormat::kJson, OutputFormat::kXlsx})) {
    case OutputFormat::kText:
        break;
    case OutputFormat::kCsv:
        return ReportKind::kCsv;
    case OutputFormat::kJson:
        return ReportKind::kJson;
    case OutputFormat::kXlsx:
        return ReportKind::kXlsx;
    }
    return ReportKind::kText;
}
// --ledger's file or PostgreSQL URI, or the default file.
std::filesystem::path LedgerPath(const Options& options);
// The employer of --company, when given; without it the ledger's only one (Ledger::UseCompany).
void UseCompany(ledger::Ledger& book, const Options& options);
// False when --ledger names a file that is not there (a server's database is looked at when
// opened).
bool LedgerThere(const std::filesystem::path& path);
// The ledger a command only reads (or writes only what needs it there), on the employer
// --company names: none is made where there is none (nothing when it is missing, which `where`
// has said).
std::optional<ledger::Ledger> OpenExisting(const Options& options, std::string_view where);
// --output's file as a refusal names it: "--output 'FILE'".
std::string OutputShown(const std::string& output);
// Throws ledger::OwnFileError, which the roster and payrun commands tell as a usage error, when
// --output's `output` (when given) would be written over the ledger, its journals or another
// SQLite database; `what` is the file's kind (报表, 人员信息采集表).
void RefuseOutputOver(const ledger::Ledger& book, const std::optional<std::string>& output,
                      std::string_view what);
// Runs one of the roster or payrun command's actions (`where`), telling how the ledger refused as
// talvex-calc does: no employer chosen, or an output over the ledger, as usage errors; anything
// else the ledger, a sheet, the rules file or a write failed with on standard error, and
// kExitFailed.
int LedgerAction(std::string_view where, const std::function<int()>& action);
// Warns, when a report written to a spreadsheet has any (`asText` > 0), of the amounts written as
// text because a spreadsheet's numbers cannot hold them to the cent.
void WarnAmountsAsText(std::size_t asText, std::string_view where);
// The contribution rules: --rules FILE alone, else the shipped file and the user's. Throws
// payrun::RulesError.
payrun::ContributionRules LoadContributionRules(const Options& options);
// "importing 5000/100000" on a terminal, rewritten in place.
void ShowProgress(std::size_t done, std::size_t total);
// Says an import's warnings and why it was refused (every bad row on standard error, one a
// line: "row N, COLUMN: reason"); kExitOk when it was imported.
int ImportOutcome(const ledger::ImportResult& result, std::string_view where);

} // namespace cli
