#include "cli/LedgerOptions.h"

#include <cstdio>
#include <string>

#include "cli/Output.h"
#include "core/ProgramModule.h"
#include "formats/OutputFile.h"
#include "ledger/OwnFile.h"
#include "formats/RulesFiles.h"

namespace cli {

ledger::YearMonth LedgerMonth(const Options& options)
{
    const std::optional<std::string> text = options.Value("month");
    if (!text)
        throw UsageError{"--month YYYY-MM is required"};
    const std::optional<ledger::YearMonth> month = ledger::ParseYearMonth(*text);
    if (!month)
        throw UsageError{"--month '" + Quoted(*text) + "': a month as YYYY-MM"};
    return *month;
}

std::filesystem::path LedgerPath(const Options& options)
{
    const std::optional<std::string> path = options.Value("ledger");
    return path ? std::filesystem::path(*path) : ledger::Ledger::DefaultPath();
}

void UseCompany(ledger::Ledger& book, const Options& options)
{
    for (const char* name : {"tax-id", "name", "city", "housing-fund-rate"})
        if (options.Has(name))
            throw UsageError{"--" + std::string(name) +
                             " goes with company; --company ID names the employer"};
    if (const std::optional<std::string> company = options.Value("company"))
        book.UseCompany(*company);
}

bool LedgerThere(const std::filesystem::path& path)
{
    const std::string text = path.string();
    // A server's database is looked at when opened.
    return text.starts_with("postgresql://") || text.starts_with("postgres://") ||
        std::filesystem::exists(path);
}

std::optional<ledger::Ledger> OpenExisting(const Options& options, std::string_view where)
{
    const std::filesystem::path path = LedgerPath(options);
    if (!LedgerThere(path)) {
        Complain(where, "no ledger at " + path.string());
        return std::nullopt;
    }
    std::optional<ledger::Ledger> book(ledger::Ledger::Open(path, ledger::Ledger::OpenMode::kExisting));
    UseCompany(*book, options);
    return book;
}

int LedgerAction(std::string_view where, const std::function<int()>& action)
{
    try {
        return action();
    } catch (const ledger::CompanyNeeded& e) {
        throw UsageError{std::string(e.what()) + "; --company TAX_ID says which"};
    } catch (const ledger::OwnFileError& e) {
        throw UsageError{e.what()};
    } catch (const std::runtime_error& e) {
        Complain(where, e.what());
        return kExitFailed;
    }
}

void WarnAmountsAsText(std::size_t asText, std::string_view where)
{
    if (asText > 0)
        Complain(where,
                 "warning: " + std::to_string(asText) +
                     " 个金额超过 15 位有效数字，表格程序的数字存不准到分，已作为文本写入");
}

payrun::ContributionRules LoadContributionRules(const Options& options)
{
    payrun::RulesOptions how;
    how.onlyFile = options.Value("rules").value_or("");
    how.programDir = module::ProgramFolder();
    return payrun::LoadRules(how);
}

void ShowProgress(std::size_t done, std::size_t total)
{
    std::fprintf(stderr, "\rimporting %zu/%zu", done, total);
    if (done == total)
        std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
}

int ImportOutcome(const ledger::ImportResult& result, std::string_view where)
{
    for (const std::string& warning : result.warnings)
        Complain(where, "warning: " + warning);
    switch (result.status) {
    case ledger::ImportStatus::kImported:
        return kExitOk;
    case ledger::ImportStatus::kAlreadyThere:
        Complain(where, result.message + "; --replace replaces it");
        return kExitFailed;
    case ledger::ImportStatus::kCancelled:
    case ledger::ImportStatus::kChangesLater: // never asked for here: told after the import instead
        return kExitFailed;
    case ledger::ImportStatus::kRefused:
        break;
    }
    if (!result.message.empty())
        Complain(where, result.message);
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

std::string OutputShown(const std::string& output) { return "--output '" + Quoted(output) + "'"; }

void RefuseOutputOver(const ledger::Ledger& book, const std::optional<std::string>& output,
                      std::string_view what)
{
    if (output)
        ledger::RefuseOwnFile(&book, *output, OutputShown(*output), what);
}

} // namespace cli
