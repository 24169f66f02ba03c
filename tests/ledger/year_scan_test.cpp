// The report over months large enough to be read in several pieces on several workers: every
// person's months reach the rule in order and the report's rows keep the sheet's order; a row
// that cannot be read fails the report and leaves the ledger free for the next import.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <array>
#include <atomic>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "ledger/Ledger.h"
#include "payroll/PayFigures.h"
#include "tests/ledger/ledger_fixtures.h"

namespace {

using namespace ledger;
using namespace ledger_test;

// Well over one piece a month; people leave, come back and join, and each month's sheet has its
// own order.
constexpr int kPeople = 45000;

bool Employed(int person, int month) { return month != 2 || person % 7 != 0; }
int Income(int person, int month) { return 3000 + (person * 37 + month * 1000) % 40000; }

std::vector<int> SheetOrder(int month)
{
    std::vector<int> order;
    const int people = month == 3 ? kPeople + 500 : kPeople;
    for (int i = 1; i <= people; ++i) {
        const int person = month == 2 ? people + 1 - i : month == 3 ? (i * 7919) % people + 1 : i;
        if (Employed(person, month))
            order.push_back(person);
    }
    return order;
}

void ImportMonths(Ledger& book, const ScratchDir& dir, int months)
{
    for (int m = 1; m <= months; ++m) {
        std::string csv = kSheetHeader;
        for (const int person : SheetOrder(m))
            csv += StaffRow(person, std::to_string(Income(person, m)), "300", std::to_string(1000 * m));
        WriteFile(dir / "month.csv", csv);
        ASSERT_EQ(book.ImportMonth({2024, m}, dir / "month.csv").status, ImportStatus::kImported);
    }
}

TEST(LedgerYearScan, ReportOverManyPiecesIsTheRulePersonByPerson)
{
    const ScratchDir dir;
    Ledger book = Ledger::Open(dir / "ledger.sqlite");
    ImportMonths(book, dir, 3);

    std::map<int, iit::MonthRow> expected;
    std::map<int, iit::CumulativeRule> rules;
    for (int m = 1; m <= 3; ++m)
        for (const int person : SheetOrder(m)) {
            std::array<Cents, kPayAmountCount> amounts{};
            amounts[kIncome] = iit::Yuan(Income(person, m));
            amounts[kPension] = iit::Yuan(300);
            amounts[kChildEducation] = iit::Yuan(1000 * m);
            expected[person] = rules[person].Add(PayFigures(m, amounts, false, false));
        }

    const MonthReport report = book.Report({2024, 3});
    const std::vector<int> order = SheetOrder(3);
    ASSERT_EQ(report.people.size(), order.size());
    Cents totalTax = 0;
    for (std::size_t i = 0; i < order.size(); ++i) {
        const ReportRow& row = report.people[i];
        const iit::MonthRow& want = expected.at(order[i]);
        ASSERT_EQ(row.idNumber, PersonId(order[i])) << "row " << i;
        ASSERT_EQ(row.cumulativeIncome, want.cumulativeIncome) << "person " << order[i];
        ASSERT_EQ(row.cumulativeAllowance, want.cumulativeAllowance) << "person " << order[i];
        ASSERT_EQ(row.withheldBefore, want.withheldBefore) << "person " << order[i];
        ASSERT_EQ(row.tax, want.tax) << "person " << order[i];
        totalTax += want.tax;
    }
    EXPECT_EQ(report.total.tax, totalTax);
}

TEST(LedgerYearScan, UnreadableRowFailsTheReportAndFreesTheLedger)
{
    const ScratchDir dir;
    Ledger book = Ledger::Open(dir / "ledger.sqlite");
    ImportMonths(book, dir, 2);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(U8(book.Path()).c_str(), &db), SQLITE_OK);
    // A row of January deep inside its second piece.
    ASSERT_EQ(sqlite3_exec(db, "UPDATE pay_rows SET amounts = x'ff' WHERE id = 2024010000000 + 30000",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);

    try {
        book.Report({2024, 2});
        FAIL() << "the report read a row it cannot read";
    } catch (const LedgerError& e) {
        EXPECT_NE(std::string(e.what()).find("已损坏"), std::string::npos) << e.what();
    }
    WriteFile(dir / "3.csv", kSheetHeader + StaffRow(1, "9000"));
    EXPECT_EQ(book.ImportMonth({2024, 3}, dir / "3.csv").status, ImportStatus::kImported);
}

// A clerk replacing a month while the window reports: each import waits for the report it meets,
// or the report for the import, and both go through, as with one connection reading.
TEST(LedgerYearScan, ImportsAndReportsAtOnceAllGoThrough)
{
    const ScratchDir dir;
    {
        Ledger book = Ledger::Open(dir / "ledger.sqlite");
        ImportMonths(book, dir, 3);
    }
    std::string csv = kSheetHeader;
    for (int person = 1; person <= 2000; ++person)
        csv += StaffRow(person, "12000", "300");
    WriteFile(dir / "replace.csv", csv);

    std::atomic<bool> importing{true};
    std::atomic<int> reports{0};
    std::string reportError;
    std::thread reader([&] {
        try {
            Ledger book = Ledger::Open(dir / "ledger.sqlite");
            while (importing) {
                book.Report({2024, 3});
                ++reports;
            }
        } catch (const std::exception& e) {
            reportError = e.what();
        }
    });
    Ledger book = Ledger::Open(dir / "ledger.sqlite");
    ImportOptions replace;
    replace.replace = true;
    for (int round = 0; round < 12; ++round) {
        try {
            const ImportResult r = book.ImportMonth({2024, 2 + round % 2}, dir / "replace.csv", replace);
            EXPECT_EQ(r.status, ImportStatus::kImported) << "round " << round << ": " << r.message;
        } catch (const LedgerError& e) {
            ADD_FAILURE() << "round " << round << ": " << e.what();
        }
    }
    importing = false;
    reader.join();
    EXPECT_EQ(reportError, "");
    EXPECT_GT(reports.load(), 0);
}

} // namespace
