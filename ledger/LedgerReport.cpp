// The month's report and a person's year, computed from the stored rows in one ordered pass.
#include <algorithm>
#include <array>
#include <cstdint>
#include <future>
#include <memory>
#include <thread>
#include <unordered_map>

#include "ledger/Ledger.h"
#include "payroll/PayFigures.h"
#include "store/RowCodec.h"
#include "store/Sql.h"

namespace ledger {

namespace fs = std::filesystem;
using namespace codec;
using namespace sql;

namespace {

// The employer's opening figures of the year, by person.
std::unordered_map<std::int64_t, std::array<Cents, kOpeningFigureCount>>
LoadOpenings(Connection* db, const fs::path& path, std::int64_t company, int year, std::int64_t person = 0)
{
    std::string sql = "SELECT person" + OpeningColumnList() + " FROM openings WHERE company = ? AND year = ?";
    if (person != 0)
        sql += " AND person = ?";
    Statement all(db, sql, path);
    all.Bind(1, company).Bind(2, year);
    if (person != 0)
        all.Bind(3, person);
    std::unordered_map<std::int64_t, std::array<Cents, kOpeningFigureCount>> openings;
    while (all.Step()) {
        auto& figures = openings[all.Int(0)];
        for (std::size_t f = 0; f < kOpeningFigureCount; ++f)
            figures[f] = all.Int(1 + static_cast<int>(f));
    }
    return openings;
}

std::string RowsSql(bool onePerson)
{
    return std::string("SELECT id, person, flags, amounts FROM pay_rows WHERE id BETWEEN ? AND ?") +
        (onePerson ? " AND person = ?" : "") + " ORDER BY id";
}

iit::MonthFigures FiguresOf(std::int64_t key, std::int64_t flags, std::string_view blob, const fs::path& path)
{
    std::array<Cents, kPayAmountCount> amounts{};
    if (!UnpackAmounts(blob, amounts))
        throw LedgerError(Described(path) + " 已损坏（有一行的金额无法读取）");
    return PayFigures(MonthOfKey(key / kRowsPerMonth).month, amounts, (flags & kLowIncomeFlag) != 0,
                      (flags & kFirstWagesFlag) != 0);
}

iit::MonthFigures FiguresOf(const Statement& row, const fs::path& path)
{
    return FiguresOf(row.Int(0), row.Int(2), row.Blob(3), path);
}

// The year's months read in turn on the one connection, in pieces as ScanMonths hands them over.
template <class Decode, class Take>
void ScanOneByOne(Connection* db, const fs::path& path, const std::vector<KeyRange>& ranges,
                  const Decode& decode, const Take& take)
{
    Statement rows(db, RowsSql(false), path);
    std::vector<ScannedRow> piece;
    for (std::size_t m = 0; m < ranges.size(); ++m) {
        piece.clear();
        piece.reserve(ranges[m].rows);
        rows.Bind(1, ranges[m].first).Bind(2, ranges[m].last);
        while (rows.Step()) {
            ScannedRow& row = piece.emplace_back();
            row.person = rows.Int(1);
            decode(rows.Int(0), rows.Int(2), rows.Blob(3), row.figures);
        }
        rows.Reset();
        take(m, std::span<const ScannedRow>(piece));
    }
}

// A server's months are read by this many workers, each on a connection of its own, and the
// month's people on one more.
constexpr unsigned kServerReaders = 5;

struct Who {
    std::string idType, idNumber, name, employeeNumber;
};

// The workers' connections, opened at once; as many as the server gave.
std::vector<std::unique_ptr<Connection>> OpenReaders(const Connection* db, const fs::path& path)
{
    std::vector<std::unique_ptr<Connection>> readers(kServerReaders);
    {
        std::vector<std::thread> opening;
        for (std::unique_ptr<Connection>& reader : readers)
            opening.emplace_back([&reader, db, &path] {
                try {
                    reader = db->OpenReader(path);
                } catch (const LedgerError&) {
                    reader.reset();
                }
            });
        for (std::thread& t : opening)
            t.join();
    }
    std::erase(readers, nullptr);
    return readers;
}

// Scans begun again after a writer came to commit in the middle of one; each time that writer
// has committed before the next scan, so more means the ledger is being written without pause.
constexpr int kMostScans = 20;

// The amounts behind the report's figures that its 合计 sums over people (the column table's
// ColumnTotal::kPeople and kAlways): every one but the quick deduction.
constexpr Cents iit::MonthRow::*kSummed[] = {
    &iit::MonthRow::wage,
    &iit::MonthRow::cumulativeIncome,
    &iit::MonthRow::cumulativeAllowance,
    &iit::MonthRow::cumulativeSpecial,
    &iit::MonthRow::cumulativeAdditional,
    &iit::MonthRow::cumulativeOther,
    &iit::MonthRow::cumulativeTaxable,
    &iit::MonthRow::cumulativeTax,
    &iit::MonthRow::cumulativeRelief,
    &iit::MonthRow::withheldBefore,
    &iit::MonthRow::tax,
};

} // namespace

MonthReport Ledger::Report(YearMonth month) const
{
    CheckMonth(month);
    if (!HasMonth(month))
        throw LedgerError(Described(path_) + " 没有 " + YearMonthText(month) + " 月的数据");
    const std::int64_t company = CompanyId();
    MonthReport report;
    report.month = month;
    report.total.name = "合计";
    for (int scan = 1; HasSheet(month, SheetKind::kWages); ++scan) {
        try {
            report = ReadReport(month, company);
            break;
        } catch (const ScanBusy&) {
            if (scan == kMostScans)
                throw LedgerError(Described(path_) + " 正被另一个程序使用：一直在写入，无法读出报表");
        }
    }
    report.bonus = MonthBonus(month);
    report.labour = MonthLabour(month);
    for (const BonusLine& b : report.bonus)
        report.bonusTax += b.figures.tax;
    for (const LabourPayment& p : report.labour)
        report.labourTax += p.figures.tax;
    report.lumps = MonthLumps(month);
    for (const LumpLine& l : report.lumps)
        report.lumpTax += l.figures.tax;
    return report;
}

MonthReport Ledger::ReadReport(YearMonth month, std::int64_t company) const
{
    // One read transaction, so an import finishing meanwhile cannot mix two states.
    db_->BeginRead(path_);
    struct EndRead {
        Connection* db;
        ~EndRead() { db->Rollback(); } // nothing was written
    } endRead{db_};

    Statement most(db_, "SELECT coalesce(max(id), 0) FROM people", path_);
    most.Step();
    // People's ids are dense from 1: one slot each is smaller and quicker than a map.
    std::vector<iit::CumulativeRule> rules(static_cast<std::size_t>(most.Int(0)) + 1);
    for (const auto& [person, figures] : LoadOpenings(db_, path_, company, month.year))
        if (person > 0 && static_cast<std::size_t>(person) < rules.size())
            rules[static_cast<std::size_t>(person)].SetOpening(OpeningFiguresOf(figures));

    MonthReport report;
    report.month = month;
    // The year's months, read in parallel on connections of their own; the rule still runs here,
    // month after month, so each person's months come to it in order. The read transaction begun
    // above already holds its SHARED lock (the people query read), which is what keeps the
    // workers in this state.
    std::vector<KeyRange> ranges;
    for (int m = 1; m <= month.month; ++m)
        ranges.push_back({FirstRowKey(company, {month.year, m}), LastRowKey(company, {month.year, m}), 0});
    Statement counts(db_, "SELECT month, rows FROM months WHERE month BETWEEN ? AND ?", path_);
    counts.Bind(1, MonthKey(company, {month.year, 1})).Bind(2, MonthKey(company, month));
    while (counts.Step()) {
        const int m = MonthOfKey(counts.Int(0)).month;
        if (m >= 1 && m <= month.month)
            ranges[static_cast<std::size_t>(m - 1)].rows =
                static_cast<std::size_t>(std::clamp<std::int64_t>(counts.Int(1), 0, kRowsPerMonth));
    }
    report.people.reserve(ranges.back().rows);
    const auto decode = [this](std::int64_t key, std::int64_t flags, std::string_view amounts,
                               iit::MonthFigures& out) { out = FiguresOf(key, flags, amounts, path_); };
    const auto take = [&](std::size_t m, std::span<const ScannedRow> rows) {
        const bool last = m + 1 == ranges.size();
        for (const ScannedRow& row : rows) {
            if (row.person <= 0 || static_cast<std::size_t>(row.person) >= rules.size())
                throw LedgerError(Described(path_) + " 已损坏（有一行不属于任何人）");
            const iit::MonthRow r = rules[static_cast<std::size_t>(row.person)].Add(row.figures);
            if (last)
                static_cast<iit::MonthRow&>(report.people.emplace_back()) = r;
        }
    };
    // Who each of the month's rows is: on a server, read meanwhile on a connection of its own.
    const std::int64_t thisMonth = FirstRowKey(company, month);
    const auto readWho = [this, thisMonth, company, month](Connection* db) {
        std::vector<Who> out;
        Statement who(db,
                      "SELECT p.id_type, p.id_number, p.name, r.employee_number FROM pay_rows r "
                      "JOIN people p ON p.id = r.person WHERE r.id BETWEEN ? AND ? ORDER BY r.id",
                      path_, PlainColumns{});
        who.Bind(1, thisMonth).Bind(2, LastRowKey(company, month));
        while (who.Step())
            out.push_back({std::string(who.Text(0)), std::string(who.Text(1)), std::string(who.Text(2)),
                           std::string(who.Text(3))});
        return out;
    };
    std::unique_ptr<Connection> whoReader; // outlives the reading it serves
    std::future<std::vector<Who>> whoAhead;
    if (!db_->ScanInParallel(path_, ranges, decode, take)) {
        // The server reads them on connections in this transaction's snapshot; without any (the
        // server's connections all taken, or none to be had), on this one.
        std::vector<std::unique_ptr<Connection>> readers = OpenReaders(db_, path_);
        if (readers.size() > 1) {
            whoReader = std::move(readers.back());
            readers.pop_back();
            whoAhead = std::async(std::launch::async, readWho, whoReader.get());
        }
        if (readers.empty())
            ScanOneByOne(db_, path_, ranges, decode, take);
        else
            ScanMonths(readers, path_, ranges, decode, take);
    }
    std::vector<Who> whos = whoAhead.valid() ? whoAhead.get() : readWho(db_);
    std::size_t i = 0;
    for (; i < report.people.size() && i < whos.size(); ++i) {
        ReportRow& out = report.people[i];
        out.idType = std::move(whos[i].idType);
        out.idNumber = std::move(whos[i].idNumber);
        out.name = std::move(whos[i].name);
        out.employeeNumber = std::move(whos[i].employeeNumber);
    }
    if (i != report.people.size())
        throw LedgerError(Described(path_) + " 已损坏（有一行不属于任何人）");

    ReportRow& total = report.total;
    total.name = "合计";
    // Imports keep each sheet's totals within one amount, so these fit; a ledger written
    // otherwise is not given a wrapped-round 合计.
    for (const ReportColumn& c : ReportColumns())
        if (!c.IsText() && c.figure->total != iit::ColumnTotal::kNone) {
            __int128 sum = 0;
            for (const ReportRow& p : report.people)
                sum += c.figure->value(p);
            if (sum > INT64_MAX || sum < INT64_MIN)
                throw LedgerError(Described(path_) + " 中 " + YearMonthText(month) + " 月的" +
                                  std::string(c.heading) + "合计超出可计算的范围");
        }
    for (Cents iit::MonthRow::*amount : kSummed)
        for (const ReportRow& p : report.people)
            total.*amount += p.*amount;
    return report;
}

std::vector<Ledger::RowTax> Ledger::RowTaxes(std::int64_t company, int year, int from, int to) const
{
    std::unordered_map<std::int64_t, iit::CumulativeRule> rules;
    for (const auto& [person, figures] : LoadOpenings(db_, path_, company, year))
        rules[person].SetOpening(OpeningFiguresOf(figures));
    std::vector<RowTax> out;
    Statement rows(db_, RowsSql(false), path_);
    rows.Bind(1, FirstRowKey(company, {year, 1})).Bind(2, LastRowKey(company, {year, to}));
    const std::int64_t first = FirstRowKey(company, {year, from});
    while (rows.Step()) {
        const std::int64_t key = rows.Int(0), person = rows.Int(1);
        const iit::MonthRow r = rules[person].Add(FiguresOf(rows, path_));
        if (key >= first)
            out.push_back({key, person, r.tax});
    }
    return out;
}

std::vector<LaterChange> Ledger::ChangedLater(const std::vector<RowTax>& before,
                                              const std::vector<RowTax>& after) const
{
    // The later months' rows are the same before and after (only the earlier month was written),
    // so a key names the same person's month in both; the earlier month's own rows are skipped.
    std::unordered_map<std::int64_t, Cents> taxBefore;
    for (const RowTax& row : before)
        taxBefore.emplace(row.key, row.tax);
    std::vector<LaterChange> changes;
    struct Place {
        std::size_t change, at;
        std::int64_t person;
    };
    std::vector<Place> places; // the people's names come after: the lists move as they grow
    for (const RowTax& row : after) {
        const auto was = taxBefore.find(row.key);
        if (was == taxBefore.end() || was->second == row.tax)
            continue;
        const YearMonth month = MonthOfKey(row.key / kRowsPerMonth);
        if (changes.empty() || changes.back().month != month)
            changes.push_back({month, {}});
        changes.back().people.push_back({"", "", was->second, row.tax});
        places.push_back({changes.size() - 1, changes.back().people.size() - 1, row.person});
    }
    if (changes.empty())
        return changes;
    std::unordered_map<std::int64_t, std::vector<LaterChange::Person*>> whose;
    for (const Place& p : places)
        whose[p.person].push_back(&changes[p.change].people[p.at]);
    // One reading of the employer's people, not a round trip to a server for each.
    Statement people(db_, "SELECT id, name, id_number FROM people WHERE company = ?", path_);
    people.Bind(1, CompanyId());
    while (people.Step()) {
        const auto found = whose.find(people.Int(0));
        if (found == whose.end())
            continue;
        for (LaterChange::Person* person : found->second) {
            person->name = people.Text(1);
            person->idNumber = people.Text(2);
        }
    }
    return changes;
}

std::string LaterChangesText(const std::vector<LaterChange>& changes)
{
    constexpr std::size_t kNamed = 5; // a month of many people would bury the rest
    std::string text;
    for (const LaterChange& change : changes) {
        if (!text.empty())
            text += "；";
        text += YearMonthText(change.month) + " 月：";
        for (std::size_t i = 0; i < change.people.size() && i < kNamed; ++i) {
            const LaterChange::Person& p = change.people[i];
            text += (i == 0 ? "" : "、") + p.name + "（" + p.idNumber + "）个税 " +
                money::FormatMoney(p.taxBefore) + " → " + money::FormatMoney(p.taxAfter);
        }
        if (change.people.size() > kNamed)
            text += " 等 " + std::to_string(change.people.size()) + " 人";
    }
    return text;
}

std::optional<iit::WithholdingYear> Ledger::PersonYear(int year, std::string_view idNumber) const
{
    Statement find(db_, "SELECT id FROM people WHERE company = ? AND id_number = ?", path_);
    if (!find.Bind(1, CompanyId()).Bind(2, idNumber).Step())
        return std::nullopt;
    const std::int64_t person = find.Int(0);
    const std::int64_t company = CompanyId();
    iit::CumulativeRule rule;
    for (const auto& [who, figures] : LoadOpenings(db_, path_, company, year, person))
        rule.SetOpening(OpeningFiguresOf(figures));
    Statement rows(db_, RowsSql(true), path_);
    rows.Bind(1, FirstRowKey(company, {year, 1})).Bind(2, LastRowKey(company, {year, 12})).Bind(3, person);
    iit::WithholdingYear out;
    while (rows.Step()) {
        const iit::MonthRow& m = out.months.emplace_back(rule.Add(FiguresOf(rows, path_)));
        out.totalTax += m.tax;
        out.totalAfterTax += m.afterTax;
    }
    if (out.months.empty())
        return std::nullopt;
    AddYearBonus(year, person, out);
    return out;
}

} // namespace ledger
