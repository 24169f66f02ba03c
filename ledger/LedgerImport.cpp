// Importing a month's pay sheet or a year's opening figures: read and check the sheet, match its
// people with the ledger's, then write it in one transaction, all or nothing.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>

#include "store/History.h"
#include "store/ImportPeople.h"
#include "ledger/ImportSteps.h"
#include "ledger/Ledger.h"
#include "store/RowCodec.h"
#include "store/Sql.h"
#include "core/TextIndex.h"
#include "payroll/ImportChecks.h"

namespace ledger {

namespace fs = std::filesystem;
using namespace codec;
using namespace sql;

using namespace steps;
using import::PeopleOf;

ImportResult Ledger::ImportMonth(YearMonth month, const fs::path& sheetPath, const ImportOptions& options)
{
    CheckMonth(month);
    ParsedSheet<PayRow> parsed;
    std::string sha256;
    // A result comes back only when the sheet as a whole is refused. Single bad rows do not end
    // the import here: they travel on in parsed.bad, to be reported together with those WriteMonth
    // finds.
    if (std::optional<ImportResult> refused = ReadWhole(sheetPath, &ParsePaySheet, parsed, sha256))
        return std::move(*refused);
    // A row's id is the month's first key plus its index in the sheet, so a longer sheet would run
    // out of the month's range of keys. A count equal to the limit is refused too.
    if (parsed.dataRows >= static_cast<std::size_t>(kRowsPerMonth))
        return Refused(sheetPath.string() + "：行数过多，超出一个月的容量");
    MonthToWrite write{
        month, std::move(parsed.rows), std::move(parsed.bad), sheetPath, sha256, std::move(parsed.warnings),
        {}};
    return WriteMonth(write, options, nullptr);
}

// Writes a month that has been read already. Each return before tx.Commit() leaves the transaction
// uncommitted, so the rows deleted, the people added and the rows inserted until then do not stay.
// alsoWrite, if given, runs inside the same transaction and so shares its fate. The warnings and
// bad rows are moved out of write, so it cannot be used for a second call.
ImportResult Ledger::WriteMonth(MonthToWrite& write, const ImportOptions& options,
                                const std::function<void(std::int64_t company)>& alsoWrite)
{
    const YearMonth month = write.month;
    const std::vector<PayRow>& rows = write.rows;
    // Declared before tx, so it is destroyed after it and covers the whole transaction.
    const ImportCache cache(db_);
    Transaction tx(db_, path_);
    // Comes before the checks below because it locks the employer: what they find about its months
    // then still holds when the rows are written. It also adds the first employer to an empty
    // ledger, which is undone with the rest if the import is refused.
    const std::int64_t company = CompanyToWrite();
    ImportResult result;
    result.warnings = std::move(write.warnings);
    const bool replacing = HasSheet(month, SheetKind::kWages);
    if (replacing && !options.replace) {
        result.status = ImportStatus::kAlreadyThere;
        result.message = Described(path_) + " 已有 " + YearMonthText(month) + " 月的数据";
        return result;
    }
    // The opening figures stand for the months before the opening month, so a sheet for one of
    // those would count its income twice. With opening figures in July, March is refused and July
    // itself is accepted.
    if (const std::optional<YearMonth> opening = OpeningMonth(month.year); opening && month < *opening)
        return Refused(Described(path_) + " 的 " + std::to_string(month.year) + " 年从 " +
                       YearMonthText(*opening) + " 月之前的期初数起算，不能再添加更早的月份");

    // Bad rows from reading, from matching people and from the 60,000 rule are gathered in one
    // list before refusing, so the user can correct the sheet in one go.
    std::vector<BadRow> bad = std::move(write.bad);
    std::vector<std::int64_t> ids = PeopleOf(db_, path_, company, rows, bad);

    // The 60,000 rule (ImportChecks.h) wants whose year starts in January: a January row in the
    // ledger, or opening figures with the basic deduction of every month since January.
    if (NeedsYearStart(month, rows)) {
        // People are gathered from both sources, and the set takes care of anyone found in both.
        // The ids are the ledger's, the same as those in ids, which holds one for each row.
        std::unordered_set<std::int64_t> fromJanuary;
        Statement january(db_, "SELECT person FROM pay_rows WHERE id BETWEEN ? AND ?", path_);
        january.Bind(1, FirstRowKey(company, {month.year, 1})).Bind(2, LastRowKey(company, {month.year, 1}));
        while (january.Step())
            fromJanuary.insert(january.Int(0));
        Statement opened(db_, "SELECT person, month, allowance FROM openings WHERE company = ? AND year = ?",
                         path_);
        opened.Bind(1, company).Bind(2, month.year);
        while (opened.Step())
            if (OpeningFromJanuary(static_cast<int>(opened.Int(1)), opened.Int(2)))
                fromJanuary.insert(opened.Int(0));
        std::vector<BadRow> late = LowIncomeFromJanuary(month, rows, ids, fromJanuary);
        bad.insert(bad.end(), late.begin(), late.end());
    }
    if (!bad.empty())
        return RefusedRows(std::move(result), std::move(bad));

    // The later months' tax is computed from this one's: what they are now, to tell whose changes.
    Statement later(db_, "SELECT 1 FROM months WHERE month BETWEEN ? AND ? LIMIT 1", path_);
    // December has no later month in its tax year, and testing that first keeps a month 13 from
    // ever being made into a key. For March the range is April to December.
    const bool hasLater = month.month < 12 &&
        later.Bind(1, MonthKey(company, {month.year, month.month + 1}))
            .Bind(2, MonthKey(company, {month.year, 12}))
            .Step();
    // Step stopped at the first row found, so the query may still be open: end it before the
    // months table is changed below.
    later.Reset();
    // Must be read before the old rows are deleted: afterwards the later months' taxes would
    // already be computed without them, and there would be nothing to compare with.
    const std::vector<RowTax> laterBefore =
        hasLater ? RowTaxes(company, month.year, month.month + 1, 12) : std::vector<RowTax>{};

    // The new rows take the same keys as the old, so the old ones must go first. If the month had
    // no sheet, these statements delete nothing.
    if (options.replace) {
        Statement drop(db_, "DELETE FROM pay_rows WHERE id BETWEEN ? AND ?", path_);
        drop.Bind(1, FirstRowKey(company, month)).Bind(2, LastRowKey(company, month)).Run();
        Statement forget(db_, "DELETE FROM months WHERE month = ?", path_);
        forget.Bind(1, MonthKey(company, month)).Run();
        ForgetRun(company, month); // a tax sheet in place of a run leaves no run behind
    }
    // Left until the checks above have passed, and done before the insert, whose rows refer to
    // these people by id.
    AddNewPeople(db_, path_, company, rows, ids);

    const std::size_t total = rows.size();
    const std::int64_t first = FirstRowKey(company, month);
    // One buffer for each row of a batch: rows bound to the same statement must not overwrite one
    // another's blob before it runs. Row i and row i + kBatch share a buffer.
    std::vector<std::string> packed(kBatch);
    const bool written = InsertRows(
        db_, path_, "INSERT INTO pay_rows(id, company, person, employee_number, flags, amounts)", 6, total,
        [&](Statement& insert, int p, std::size_t i) {
            const PayRow& r = rows[i];
            insert.Bind(p, first + static_cast<std::int64_t>(i)).Bind(p + 1, company).Bind(p + 2, ids[i]);
            insert.BindStatic(p + 3, r.employeeNumber).Bind(p + 4, PackFlags(r.lowIncome, r.firstWages));
            std::string& blob = packed[i % kBatch];
            PackAmounts(r.amounts, blob);
            insert.BindBlob(p + 5, blob);
        },
        [&](std::size_t i) { return GoOn(options, i, total); });
    if (!written) {
        result.status = ImportStatus::kCancelled;
        return result;
    }
    Statement record(db_, "INSERT INTO months(month, company, rows, imported) VALUES(?, ?, ?, ?)", path_);
    record.Bind(1, MonthKey(company, month)).Bind(2, company).Bind(3, static_cast<std::int64_t>(total));
    record.Bind(4, ImportedAt());
    record.Run();
    if (alsoWrite)
        alsoWrite(company);
    if (write.checkTaxes || hasLater) {
        // Read inside the transaction, so the taxes already follow from the rows just inserted.
        // The range goes on to December only if there are later months to compare.
        const std::vector<RowTax> after =
            RowTaxes(company, month.year, month.month, hasLater ? 12 : month.month);
        if (write.checkTaxes) {
            std::vector<Cents> taxes;
            taxes.reserve(total);
            // With later months present, after holds their rows too. Keys up to the month's last
            // are this month's, and only those taxes go to checkTaxes.
            for (const RowTax& row : after)
                if (row.key <= LastRowKey(company, month))
                    taxes.push_back(row.tax);
            if (std::vector<BadRow> refused = write.checkTaxes(taxes); !refused.empty())
                return RefusedRows(std::move(result), std::move(refused));
        }
        result.laterChanges = ChangedLater(laterBefore, after);
        if (!result.laterChanges.empty()) {
            // The changes can only be known once the new rows are in, so the work is done first
            // and then dropped by returning without a commit. The caller gets the list in
            // laterChanges and can import again with the option off.
            if (options.askBeforeChangingLater) {
                result.status = ImportStatus::kChangesLater;
                return result;
            }
            result.warnings.push_back("此后各月的个税（和工资表计算的实发工资）已随之改变：" +
                                      LaterChangesText(result.laterChanges));
        }
    }
    history::Record(
        db_, path_,
        SheetEntry(replacing ? "replace" : "import", company, month, write.sheet, write.sha256, total));
    // The last point at which cancelling still has an effect. The final progress call comes after
    // the commit, so a full count is reported only for a month that is stored.
    if (Cancelled(options)) {
        result.status = ImportStatus::kCancelled;
        return result;
    }
    tx.Commit();
    if (options.progress)
        options.progress(total, total);
    result.people = total;
    return result;
}

ImportResult Ledger::ImportOpening(YearMonth month, const fs::path& sheetPath, const ImportOptions& options)
{
    CheckMonth(month);
    if (month.month == 1)
        return Refused("期初数用于年度中途启用的账本：1月之前没有期初数");
    ParsedSheet<OpeningRow> parsed;
    std::string sha256;
    if (std::optional<ImportResult> refused = ReadWhole(sheetPath, &ParseOpeningSheet, parsed, sha256))
        return std::move(*refused);
    Transaction tx(db_, path_);
    const std::int64_t company = CompanyToWrite();
    ImportResult result;
    result.warnings = std::move(parsed.warnings);
    Statement earlier(db_, "SELECT month FROM months WHERE month BETWEEN ? AND ? LIMIT 1", path_);
    // One below the month's own key leaves that month out: opening figures for July look for
    // sheets from January to June, and a July sheet does not stand in their way.
    if (earlier.Bind(1, MonthKey(company, {month.year, 1})).Bind(2, MonthKey(company, month) - 1).Step())
        return Refused(Described(path_) + " 已有 " + YearMonthText(MonthOfKey(earlier.Int(0))) +
                       " 月的数据，早于期初数所在的月份");
    if (OpeningMonth(month.year) && !options.replace) {
        result.status = ImportStatus::kAlreadyThere;
        result.message = Described(path_) + " 已有 " + std::to_string(month.year) + " 年的期初数";
        return result;
    }
    std::vector<BadRow> bad = std::move(parsed.bad);
    std::vector<std::int64_t> ids = PeopleOf(db_, path_, company, parsed.rows, bad);
    if (!bad.empty())
        return RefusedRows(std::move(result), std::move(bad));
    // Deletes the year's figures whatever month they were for, so that a year keeps a single
    // opening month: replacing July's by May's leaves none of July's behind.
    Statement drop(db_, "DELETE FROM openings WHERE company = ? AND year = ?", path_);
    drop.Bind(1, company).Bind(2, month.year).Run();
    AddNewPeople(db_, path_, company, parsed.rows, ids);
    const std::string head = "INSERT INTO openings(company, year, person, month" + OpeningColumnList() + ")";
    const std::size_t total = parsed.rows.size();
    // A server's round trip a row would cost seconds for a large staff: many rows a statement.
    const auto bindRow = [&](auto& insert, int p, std::size_t i) {
        insert.Bind(p, company).Bind(p + 1, month.year).Bind(p + 2, ids[i]).Bind(p + 3, month.month);
        for (std::size_t f = 0; f < kOpeningFigureCount; ++f)
            insert.Bind(p + 4 + static_cast<int>(f), parsed.rows[i].figures[f]);
    };
    bool written = true;
    const int values = 4 + static_cast<int>(kOpeningFigureCount);
    const Dialect& dialect = db_->Behaviour();
    // Many rows a statement where a batch of them fits one (a server's); else one a row.
    if (dialect.batchRows * static_cast<std::size_t>(values) <= dialect.maxParameters) {
        written = InsertRows(db_, path_, head, values, total, bindRow,
                             [&](std::size_t i) { return GoOn(options, i, total); });
    } else {
        std::string sql = head + " VALUES(?, ?, ?, ?";
        for (std::size_t f = 0; f < kOpeningFigureCount; ++f)
            sql += ", ?";
        sql += ")";
        Statement insert(db_, sql, path_);
        // Cancelling sets written to false, which ends the loop and is handled below, together
        // with a cancelled batch insert. Nothing has been committed by then, so the figures
        // deleted above are kept.
        for (std::size_t i = 0; i < total && written; ++i) {
            written = GoOn(options, i, total);
            if (written) {
                bindRow(insert, 1, i);
                insert.Run();
            }
        }
    }
    if (!written) {
        result.status = ImportStatus::kCancelled;
        return result;
    }
    history::Record(db_, path_, SheetEntry("opening", company, month, sheetPath, sha256, total));
    tx.Commit();
    if (options.progress)
        options.progress(total, total);
    result.people = total;
    return result;
}

} // namespace ledger
