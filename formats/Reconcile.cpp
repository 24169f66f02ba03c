// The client's export read by heading, and compared with the ledger's incomes of the month.
#include "formats/Reconcile.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <optional>
#include <unordered_map>

#include "core/NumberText.h"
#include "formats/HeadingText.h"

namespace ledger {

// Turns a ledger month and a client export into comparable records and pairs them. WageIncomes
// builds the ledger's side from the report and the pay sheet; ParseClientReturn finds the header
// row, maps headings to columns and keeps the rows without a bad cell; Reconcile groups both sides
// by number and income, sums each group and compares column by column. All three index amounts by
// ReturnColumn, so this array must stay in that enum's order: a swapped pair would read one
// column's money as another's. An absent optional means no figure, which is not the same as 0 on
// the ledger's side.
const std::array<std::string_view, kReturnColumnCount> kReturnHeadings = {
    "本期收入",       "本期免税收入",   "本期基本养老保险费", "本期基本医疗保险费", "本期失业保险费",
    "本期住房公积金", "累计应扣缴税额", "已缴税额",           "应补(退)税额",
};

namespace {

// These headings are compared with what NormalHeading returns, so each must be spelled in its
// normalized form or its column is never found.
constexpr std::string_view kIdNumber = "证件号码";
constexpr std::string_view kIncomeKind = "所得项目";

constexpr std::string_view kPeriod = "税款所属期";

// An export's money: negative for a refund, thousands separators as a spreadsheet shows them
// (by threes: "50,00.00" may be a slip for 50.00 or 5,000.00). Nothing, and why, for anything else.
std::optional<Cents> ReadMoney(std::string_view cell, std::string& reason)
{
    // The grouping is judged while the commas are still there, since ParseMoney sees the text
    // without them. "50,00.00" would parse as 5000.00 once stripped, so a parsed amount alone does
    // not pass; the failed grouping picks the first of the two reasons below.
    std::string text(cell);
    TNumberSyntax syntax;
    const bool grouped = text.find(',') == std::string::npos || ScanNumber(text, kTypedGrammar, syntax);
    std::erase(text, ',');
    const std::optional<Cents> cents = iit::ParseMoney(text);
    if (cents && grouped)
        return cents;
    reason = std::string(cents ? "千位分隔符应每三位一个：" : "不是金额（两位小数以内）：") +
        std::string(cell.substr(0, 40));
    return std::nullopt;
}

// Reads `digits` (1 to `most`) decimal digits at `at`.
std::optional<int> Digits(std::string_view text, std::size_t& at, std::size_t most)
{
    int value = 0;
    std::size_t n = 0;
    for (; n < most && at < text.size() && text[at] >= '0' && text[at] <= '9'; ++n, ++at)
        value = value * 10 + (text[at] - '0');
    return n == 0 ? std::nullopt : std::optional<int>(value);
}

// Steps over `what` only when the text has it at `at`; otherwise `at` stays, so the caller can try
// another form.
bool Skip(std::string_view text, std::size_t& at, std::string_view what)
{
    if (text.substr(at).starts_with(what)) {
        at += what.size();
        return true;
    }
    return false;
}

// A 税款所属期 as exports write it: 2025-03, 2025/3, 202503, 2025年3月, a day of the month
// (2025-03-01, as an .xls date cell reads; 2025年3月1日), the days of one month
// (2025-03-01至2025-03-31), or an XLSX date cell's day number. Nothing for anything else.
std::optional<YearMonth> PeriodMonth(std::string_view text)
{
    // A range is read by parsing each end on its own, and counts only when both give the same
    // month: 2025-03-01至2025-03-31 is March, while 2025-03-01至2025-04-30 gives nothing. The ends
    // are split off first because no form below accepts text after the date.
    for (const std::string_view to : {"至", "~", "～"}) {
        if (const std::size_t at = text.find(to); at != std::string_view::npos) {
            const std::optional<YearMonth> from = PeriodMonth(TrimSpaces(text.substr(0, at)));
            const std::optional<YearMonth> until = PeriodMonth(TrimSpaces(text.substr(at + to.size())));
            return from && from == until ? from : std::nullopt;
        }
    }
    const bool allDigits = !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
    // A day number from 2000-01-01 (36526) on: a five-digit text before it is more likely a
    // month mistyped (20253) than a tax period of the last century.
    if (allDigits && text.size() == 5 && std::stol(std::string(text)) >= 36526) {
        // Days from 1899-12-30, the spreadsheets' day 0 for any date after February 1900.
        const std::chrono::year_month_day date{
            std::chrono::sys_days{std::chrono::days{std::stol(std::string(text)) - 25569}}};
        return YearMonth{static_cast<int>(date.year()),
                         static_cast<int>(static_cast<unsigned>(date.month()))};
    }
    std::size_t at = 0;
    const std::optional<int> year = Digits(text, at, 4);
    // The year must be four full digits, so 25-03 and 0325 stop here. A five-digit text below the
    // day-number limit gets past this with one digit left over, and is refused further down for
    // want of a separator.
    if (!year || at != 4 || *year < 1000)
        return std::nullopt;
    std::optional<int> month, day;
    if (allDigits && text.size() == 6) {
        month = Digits(text, at, 2);
    } else if (Skip(text, at, "年")) {
        month = Digits(text, at, 2);
        if (!Skip(text, at, "月"))
            return std::nullopt;
        // The day is optional after 月, but once anything follows it must be digits closed by 日.
        if (at < text.size() && (!(day = Digits(text, at, 2)) || !Skip(text, at, "日")))
            return std::nullopt;
    } else {
        if (at == text.size() || std::string_view("-/.").find(text[at]) == std::string_view::npos)
            return std::nullopt;
        const char separator = text[at++];
        month = Digits(text, at, 2);
        // The second separator has to equal the first: in 2025-03/01 the slash is not consumed,
        // and the end-of-text check below refuses it. A separator with no digits after it fails
        // here.
        if (at < text.size() && text[at] == separator && !(day = Digits(text, ++at, 2)))
            return std::nullopt;
        if (day && at < text.size() && text[at] == ' ') // a date and time cell: 2025-03-01 00:00:00
            at = text.size();
    }
    // Every form ends here, and the whole text must have been consumed, so trailing characters are
    // refused rather than ignored. The one exception is the time after a day, which was skipped
    // above.
    if (at != text.size() || !month || *month < 1 || *month > 12 || (day && (*day < 1 || *day > 31)))
        return std::nullopt;
    return YearMonth{*year, *month};
}

// Adds `more` into `sum` where `more` has a figure; false when the sum would not fit.
bool AddAmounts(ReturnAmounts& sum, const ReturnAmounts& more)
{
    for (std::size_t c = 0; c < kReturnColumnCount; ++c) {
        if (!more[c])
            continue;
        Cents total = sum[c].value_or(0);
        if (__builtin_add_overflow(total, *more[c], &total))
            return false;
        sum[c] = total;
    }
    return true;
}

} // namespace

std::vector<LedgerIncome> WageIncomes(const MonthReport& report, std::span<const PayRow> sheet)
{
    // The keys are views into `sheet`, so the map must not outlive it. For a number listed twice
    // the first row is kept, as emplace does not overwrite.
    std::unordered_map<std::string_view, const PayRow*> byId;
    for (const PayRow& row : sheet)
        byId.emplace(row.idNumber, &row);
    std::vector<LedgerIncome> incomes;
    incomes.reserve(report.people.size());
    for (std::size_t i = 0; i < report.people.size(); ++i) {
        const ReportRow& person = report.people[i];
        // Both are in the sheet's order; the lookup only guards a mismatch.
        const PayRow* row = i < sheet.size() && sheet[i].idNumber == person.idNumber ? &sheet[i] : nullptr;
        if (row == nullptr)
            if (const auto it = byId.find(person.idNumber); it != byId.end())
                row = it->second;
        LedgerIncome& out = incomes.emplace_back();
        out.idNumber = person.idNumber;
        out.name = person.name;
        out.income = kWagesIncome;
        ReturnAmounts& a = out.amounts;
        a[kReturnIncome] = person.wage;
        // Without a pay sheet row these five stay empty, not 0, and Reconcile then leaves them out
        // of the comparison.
        if (row != nullptr) {
            a[kReturnTaxFree] = row->amounts[kTaxFree];
            a[kReturnPension] = row->amounts[kPension];
            a[kReturnMedical] = row->amounts[kMedical];
            a[kReturnUnemployment] = row->amounts[kUnemployment];
            a[kReturnHousingFund] = row->amounts[kHousingFund];
        }
        a[kReturnTaxDue] = person.cumulativeTax - person.cumulativeRelief;
        a[kReturnTaxPaid] = person.withheldBefore;
        a[kReturnTaxToPay] = person.tax;
    }
    return incomes;
}

ClientReturn ParseClientReturn(const Sheet& sheet, YearMonth month)
{
    // The header: the first row with 证件号码 and 姓名, as the pay sheet's; else the first with
    // 证件号码 alone, for an export that leaves the name out.
    std::optional<std::size_t> header, idOnly;
    // The scan ends at the first row with both headings, so a title row that merely mentions 证件号码
    // does not win over a full header below it. idOnly keeps the earliest such row as the
    // fallback.
    for (std::size_t r = 0; r < sheet.size() && !header; ++r) {
        bool id = false, name = false;
        for (std::size_t c = 0; c < sheet[r].size(); ++c) {
            const std::string h = NormalHeading(sheet[r][c]);
            id = id || h == kIdNumber;
            name = name || h == kReturnName;
        }
        if (id && name)
            header = r;
        else if (id && !idOnly)
            idOnly = r;
    }
    if (!header)
        header = idOnly;
    if (!header)
        throw SheetError(HeaderNotFound(sheet, "没有哪一行有 证件号码"));
    const Sheet::Row headings = sheet[*header];
    const std::string where = "标题行（第" + std::to_string(headings.number) + "行）";

    std::map<std::string, std::size_t> at;
    for (std::size_t c = 0; c < headings.size(); ++c) {
        std::string h = NormalHeading(headings[c]);
        if (h.empty())
            continue;
        // Only a heading the reader uses may not repeat, since choosing between two such columns
        // would be a guess. For other repeated headings the first column stays in the map and
        // nothing is thrown.
        const bool used = h == kIdNumber || h == kReturnName || h == kIncomeKind || h == kPeriod ||
            std::find(kReturnHeadings.begin(), kReturnHeadings.end(), h) != kReturnHeadings.end();
        if (!at.emplace(h, c).second && used)
            throw SheetError(where + "有重复的列：" + h);
    }
    const auto column = [&](std::string_view heading) -> std::optional<std::size_t> {
        const auto it = at.find(std::string(heading));
        return it == at.end() ? std::nullopt : std::optional<std::size_t>(it->second);
    };
    ClientReturn parsed;
    std::array<std::optional<std::size_t>, kReturnColumnCount> moneyAt;
    for (std::size_t c = 0; c < kReturnColumnCount; ++c) {
        moneyAt[c] = column(kReturnHeadings[c]);
        parsed.has[c] = moneyAt[c].has_value();
    }
    if (std::none_of(parsed.has.begin(), parsed.has.end(), [](bool has) { return has; })) {
        std::string all;
        for (const std::string_view h : kReturnHeadings)
            all.append(all.empty() ? "" : "、").append(h);
        throw SheetError(where + "没有可核对的金额列（" + all + "）");
    }
    // Has a value because the header row was chosen for holding this heading.
    const std::size_t idAt = *column(kIdNumber);
    const std::optional<std::size_t> nameAt = column(kReturnName), kindAt = column(kIncomeKind),
                                     periodAt = column(kPeriod);
    parsed.hasName = nameAt.has_value();

    for (std::size_t r = *header + 1; r < sheet.size(); ++r) {
        const Sheet::Row line = sheet[r];
        // A column the export lacks reads like an empty cell, so the code below needs no separate
        // case for it.
        const auto cell = [&](std::optional<std::size_t> c) {
            return c ? TrimSpaces(line[*c]) : std::string_view();
        };
        bool anything = false;
        for (std::size_t c = 0; c < line.size() && !anything; ++c)
            anything = !TrimSpaces(line[c]).empty();
        if (!anything)
            continue;
        ReturnRow row;
        row.row = line.number;
        row.idNumber = cell(idAt);
        row.name = cell(nameAt);
        row.income = kindAt ? std::string(cell(kindAt)) : std::string(kWagesIncome);
        if (row.idNumber.empty()) {
            // The export's own sum at its foot belongs to no one.
            bool total = false;
            // The label is looked for in every cell, as the sum row may carry it in any column.
            // This is tried only for rows without a number; one with neither number nor label is
            // reported.
            for (std::size_t c = 0; c < line.size() && !total; ++c)
                total = TrimSpaces(line[c]) == "合计" || TrimSpaces(line[c]) == "总计";
            if (!total)
                parsed.bad.push_back({line.number, std::string(kIdNumber), "必填，但为空"});
            continue;
        }
        // A bad cell drops the row but does not end its checks, so one pass reports all its
        // faults. The row is stored only if `good` is still true at the end.
        bool good = true;
        const auto bad = [&](std::string_view heading, std::string reason) {
            parsed.bad.push_back({line.number, std::string(heading), std::move(reason)});
            good = false;
        };
        // Rows under one number that is not all of it would be added together as one person's.
        if (line.LostDigits(idAt))
            bad(kIdNumber,
                "以数字保存，15 位之后的数字已丢失：" + std::string(row.idNumber.substr(0, 40)) +
                    "；请在扣缴客户端重新导出，或把这一列设为文本、填写完整的号码");
        // An export of another month matches nothing or, worse, a month of the same figures.
        if (const std::string_view period = cell(periodAt); !period.empty()) {
            if (const std::optional<YearMonth> of = PeriodMonth(period); !of)
                bad(kPeriod, "不是年月：" + std::string(period.substr(0, 40)));
            else if (*of != month)
                bad(kPeriod, "是 " + YearMonthText(*of) + "，不是核对的 " + YearMonthText(month));
        }
        for (std::size_t c = 0; c < kReturnColumnCount; ++c) {
            const std::string_view text = cell(moneyAt[c]);
            // The amount stays absent here; Reconcile takes it as 0 when the export has the
            // column.
            if (text.empty())
                continue;
            std::string reason;
            if (const std::optional<Cents> cents = ReadMoney(text, reason))
                row.amounts[c] = *cents;
            else
                bad(kReturnHeadings[c], std::move(reason));
        }
        if (good)
            parsed.rows.push_back(std::move(row));
    }
    return parsed;
}

std::string_view StatusName(ReconcileStatus status)
{
    switch (status) {
    case ReconcileStatus::kMatch:
        return "match";
    case ReconcileStatus::kDiffers:
        return "differs";
    case ReconcileStatus::kNotFiled:
        return "not_filed";
    case ReconcileStatus::kNotInLedger:
        return "not_in_ledger";
    }
    // Reached only by a value outside the four enumerators.
    return "";
}

// Both sides are gathered into one entry per number and income, then each entry is judged once.
// Two export rows of 3000.00 and 2000.00 for one person's wages thus match a ledger income of
// 5000.00.
Reconciliation Reconcile(std::span<const LedgerIncome> ours, const ClientReturn& theirs)
{
    struct Side {
        std::string name;
        ReturnAmounts amounts;
        bool summed = true; // false when adding rows overflowed: shown as differing
    };
    struct Entry {
        std::string idNumber, income;
        std::optional<Side> ours, theirs;
    };
    std::vector<Entry> entries;
    // Maps a normalized key to a position in `entries`. Positions survive the vector's growth,
    // where pointers would not; they hold only until the entries are reordered below, after the
    // last lookup.
    std::map<std::pair<std::string, std::string>, std::size_t> index;
    // The reference returned is good only until the next call, which may grow the vector. The
    // number shown is the spelling that came first, so the ledger's wherever it has the income.
    const auto entry = [&](std::string_view idNumber, std::string_view income) -> Entry& {
        auto key = std::pair(IdNumberKey(idNumber), std::string(TrimSpaces(income)));
        const auto [it, added] = index.emplace(std::move(key), entries.size());
        if (added)
            entries.push_back({std::string(TrimSpaces(idNumber)), std::string(TrimSpaces(income)), {}, {}});
        return entries[it->second];
    };
    const auto add = [](std::optional<Side>& side, std::string_view name, const ReturnAmounts& amounts) {
        if (!side)
            side = Side{std::string(TrimSpaces(name)), {}, true};
        // AddAmounts stands first so that it runs even after an earlier overflow, and `summed`
        // once false stays false. The name is the first row's; later rows add only their amounts.
        side->summed = AddAmounts(side->amounts, amounts) && side->summed;
    };
    for (const LedgerIncome& income : ours)
        add(entry(income.idNumber, income.income).ours, income.name, income.amounts);
    for (const ReturnRow& row : theirs.rows)
        add(entry(row.idNumber, row.income).theirs, row.name, row.amounts);

    Reconciliation result;
    // The ledger's first, in its order, then the export's own.
    std::stable_partition(entries.begin(), entries.end(), [](const Entry& e) { return e.ours.has_value(); });
    for (const Entry& e : entries) {
        ReconciledIncome& out = result.people.emplace_back();
        out.idNumber = e.idNumber;
        out.income = e.income;
        out.name = e.ours ? e.ours->name : e.theirs->name;
        if (!e.theirs) {
            out.status = ReconcileStatus::kNotFiled;
        } else if (!e.ours) {
            out.status = ReconcileStatus::kNotInLedger;
        } else {
            // Without a 姓名 column the export's names are all empty, and comparing them would make
            // every named person differ.
            if (theirs.hasName && e.ours->name != e.theirs->name)
                out.differences.push_back({std::string(kReturnName), e.ours->name, e.theirs->name});
            for (std::size_t c = 0; c < kReturnColumnCount; ++c) {
                // A column is compared only when the export has it and the ledger has a figure for
                // it, so a missing column never counts as a difference.
                if (!theirs.has[c] || !e.ours->amounts[c])
                    continue;
                const Cents mine = *e.ours->amounts[c];
                const Cents filed = e.theirs->amounts[c].value_or(0);
                // After an overflow the sums are incomplete, so each compared column is listed
                // even where the two figures happen to be equal.
                if (mine != filed || !e.ours->summed || !e.theirs->summed)
                    out.differences.push_back(
                        {std::string(kReturnHeadings[c]), iit::FormatMoney(mine), iit::FormatMoney(filed)});
            }
            out.status = out.differences.empty() ? ReconcileStatus::kMatch : ReconcileStatus::kDiffers;
        }
        // The status is the index, so counts has to follow the enum's order; AllMatch relies on
        // kMatch being 0.
        ++result.counts[static_cast<std::size_t>(out.status)];
    }
    return result;
}

} // namespace ledger
