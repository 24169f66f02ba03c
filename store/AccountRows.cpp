// An employer's accounts' rows.
#include "store/AccountRows.h"

#include "store/Sql.h"

namespace ledger::store {

using namespace sql;

StoredAccounts AccountRows::Read(std::int64_t company) const
{
    StoredAccounts out;
    Statement rows(
        db_, "SELECT purpose, department, code, name FROM account_rows WHERE company = ? ORDER BY position",
        path_);
    rows.Bind(1, company);
    while (rows.Step())
        out.rows.push_back({std::string(rows.Text(0)), std::string(rows.Text(1)), std::string(rows.Text(2)),
                            std::string(rows.Text(3))});
    Statement chart(db_, "SELECT chart FROM account_settings WHERE company = ?", path_);
    if (chart.Bind(1, company).Step())
        out.chart = chart.Text(0);
    return out;
}

void AccountRows::Write(std::int64_t company, const StoredAccounts& accounts) const
{
    Statement drop(db_, "DELETE FROM account_rows WHERE company = ?", path_);
    drop.Bind(1, company).Run();
    Statement add(db_,
                  "INSERT INTO account_rows(company, position, purpose, department, code, name) "
                  "VALUES(?, ?, ?, ?, ?, ?)",
                  path_);
    for (std::size_t i = 0; i < accounts.rows.size(); ++i) {
        const StoredAccountRow& row = accounts.rows[i];
        add.Bind(1, company).Bind(2, static_cast<std::int64_t>(i)).Bind(3, row.use).Bind(4, row.department);
        add.Bind(5, row.code).Bind(6, row.name).Run();
    }
    Statement dropChart(db_, "DELETE FROM account_settings WHERE company = ?", path_);
    dropChart.Bind(1, company).Run();
    if (!accounts.chart.empty()) {
        Statement set(db_, "INSERT INTO account_settings(company, chart) VALUES(?, ?)", path_);
        set.Bind(1, company).Bind(2, accounts.chart).Run();
    }
}

} // namespace ledger::store
