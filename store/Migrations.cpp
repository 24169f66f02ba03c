#include "store/Migrations.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ledger::schema {

namespace fs = std::filesystem;
using namespace sql;

namespace {

// The items as run_months held them: a line each, the name and the kind with a tab between.
struct OldItem {
    std::string name, kind;
};
std::vector<OldItem> OldItems(std::string_view text)
{
    std::vector<OldItem> items;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        const std::size_t tab = line.find('\t');
        OldItem& item = items.emplace_back();
        item.name = line.substr(0, tab);
        // A line without exactly two fields had no kind: it stays a row the run cannot read, as
        // it was.
        if (tab != std::string_view::npos && line.find('\t', tab + 1) == std::string_view::npos)
            item.kind = line.substr(tab + 1);
    }
    return items;
}

// The month's key says its employer, as run_months' does. The old column stays (empty), for
// whatever still writes it.
constexpr const char* kVersion6 =
    "CREATE TABLE run_items(month INTEGER NOT NULL, company INTEGER NOT NULL, position INTEGER NOT NULL, "
    "name TEXT NOT NULL, kind TEXT NOT NULL, PRIMARY KEY(month, position));\n";

// `kind` is the sheet's key (IncomeTables.h); `years` an early retirement's N, else 0.
constexpr const char* kVersion8 =
    "CREATE TABLE lump_rows(company INTEGER NOT NULL, month INTEGER NOT NULL, kind TEXT NOT NULL, "
    "line INTEGER NOT NULL, person INTEGER NOT NULL, employee_number TEXT NOT NULL, income INTEGER NOT NULL, "
    "exempt INTEGER NOT NULL, years INTEGER NOT NULL, relief INTEGER NOT NULL, "
    "PRIMARY KEY(company, month, kind, line));\n"
    "CREATE INDEX lump_rows_person ON lump_rows(company, person, month);\n";

// A run's line keeps the wage list's 部门, 银行账号 and 开户行 (the runs before have none), and
// each employer may keep its own accounts for the payroll vouchers (none: a shipped chart, the one
// named in account_settings, else the default).
constexpr const char* kVersion9 =
    "ALTER TABLE run_rows ADD COLUMN department TEXT NOT NULL DEFAULT '';\n"
    "ALTER TABLE run_rows ADD COLUMN bank_account TEXT NOT NULL DEFAULT '';\n"
    "ALTER TABLE run_rows ADD COLUMN bank_name TEXT NOT NULL DEFAULT '';\n"
    "CREATE TABLE account_rows(company INTEGER NOT NULL REFERENCES companies(id), "
    "position INTEGER NOT NULL, purpose TEXT NOT NULL, department TEXT NOT NULL, code TEXT NOT NULL, "
    "name TEXT NOT NULL, PRIMARY KEY(company, position));\n"
    "CREATE TABLE account_settings(company INTEGER NOT NULL PRIMARY KEY REFERENCES companies(id), "
    "chart TEXT NOT NULL);\n";

} // namespace

void ToVersion8(Connection* db, const fs::path& path)
{
    Execute(db, kVersion8, path);
    if (const char* constraints = db->Behaviour().lumpRowConstraints)
        Execute(db, constraints, path);
}

void ToVersion9(Connection* db, const fs::path& path) { Execute(db, kVersion9, path); }

void ToVersion6(Connection* db, const fs::path& path)
{
    Execute(db, kVersion6, path);
    struct Run {
        std::int64_t month, company;
        std::vector<OldItem> items;
    };
    std::vector<Run> runs;
    Statement each(db, "SELECT month, company, items FROM run_months ORDER BY month", path);
    while (each.Step())
        runs.push_back({each.Int(0), each.Int(1), OldItems(each.Text(2))});
    Statement add(db, "INSERT INTO run_items(month, company, position, name, kind) VALUES(?, ?, ?, ?, ?)",
                  path);
    for (const Run& run : runs)
        for (std::size_t i = 0; i < run.items.size(); ++i)
            add.Bind(1, run.month)
                .Bind(2, run.company)
                .Bind(3, static_cast<std::int64_t>(i))
                .Bind(4, run.items[i].name)
                .Bind(5, run.items[i].kind)
                .Run();
    Execute(db, "UPDATE run_months SET items = '';\n", path);
    if (const char* constraints = db->Behaviour().runItemConstraints)
        Execute(db, constraints, path);
}

void ToVersion7(Connection* db, const fs::path& path)
{
    if (const char* checks = db->Behaviour().rowChecks)
        Execute(db, checks, path);
}

} // namespace ledger::schema
