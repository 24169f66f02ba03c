// A version-4 file's run, upgraded: its pay items come back from their rows as the text held them.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>

#include "ledger/Ledger.h"
#include "tests/ledger/ledger_fixtures.h"
#include "tests/ledger/v4_fixture.h"
#include "tests/support/test_env.h"

namespace {

namespace fs = std::filesystem;
using namespace ledger;

// Runs one query on a read-only connection of its own and gives the first column of its first row
// as text. It therefore sees what is stored in the file, not what a Ledger makes of it. A query
// that can't be prepared, or that finds no row, gives "(none)".
std::string One(const fs::path& path, const char* sql)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(testenv::U8(path).c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* stmt = nullptr;
    std::string out = "(none)";
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
        out = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return out;
}

TEST(LedgerVersion4, ARunsItemsStoredAsTextReadBackFromTheirRows)
{
    ledger_test::ScratchDir dir;
    const fs::path path = dir / "ledger.sqlite";
    fs::copy_file(v4_fixture::kDir / "ledger-v4.sqlite", path);
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
    // Checked before Ledger::Open upgrades the copy: the items are still one text, a line for each
    // item with a tab between its name and its kind.
    ASSERT_EQ(One(path, "SELECT items FROM run_months"), "基本工资\t应发\n房租\t税后扣款\n");
    const std::vector<PayItem> items = {{"基本工资", PayItemKind::kEarning},
                                        {"房租", PayItemKind::kAfterTax}};
    {
        // Opening does the upgrade, and the block closes the ledger before the file is queried
        // directly again.
        Ledger book = Ledger::Open(path);
        book.UseCompany(v4_fixture::kA);
        EXPECT_EQ(book.ReadStoredRun({2025, 1}).value().items, items);
        // The employer's items changed since do not change what the month was run with.
        book.SetPayItems({{"岗位工资", PayItemKind::kEarning}});
        EXPECT_EQ(book.ReadStoredRun({2025, 1}).value().items, items);
    }
    // The subquery sorts by position so that the joined text shows the items in the order of the
    // old text's lines.
    EXPECT_EQ(One(path,
                  "SELECT group_concat(name || '/' || kind, ',') FROM (SELECT * FROM run_items ORDER BY "
                  "position)"),
              "基本工资/应发,房租/税后扣款");
    // The old column is still there but emptied, so the items are held once, in run_items.
    EXPECT_EQ(One(path, "SELECT items FROM run_months"), "");
}

} // namespace
