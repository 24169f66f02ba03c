// Finding the columns of a pay sheet or an opening-figures sheet, and checking every cell.
#include "formats/PaySheet.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <future>
#include <iterator>
#include <optional>
#include <thread>
#include <tuple>
#include <type_traits>

#include "core/TableText.h"
#include "formats/SheetCells.h"
#include "payroll/Departments.h"

namespace ledger {

// Each an amount taken off the income before tax, which is what 其他扣除 is to the rule: the
// standard part of a 公务交通 or 通讯 allowance (国税发〔1999〕58号), a lawyer's assistant's case
// costs (国税发〔2000〕149号), 西藏's additional deduction. The adjustment and the treaty relief
// work otherwise, and the ledger has nowhere to keep them.
const std::array<FoldedColumn, 6> kFoldedPayColumns = {{
    {"公务交通费用", kOther},
    {"通讯费用", kOther},
    {"律师办案费用", kOther},
    {"住房公积金和年金调整", std::nullopt},
    {"西藏附加减除费用", kOther},
    {"协定减免", std::nullopt},
}};

// A heading's place here is its figure's index in OpeningRow::figures, since Parse reads both by
// the same index; reordering the list would put amounts into the wrong figures.
const std::array<AmountColumn, kOpeningFigureCount> kOpeningColumns = {{
    {"累计收入", "income"},
    {"累计免税收入", "tax_free"},
    {"累计减除费用", "allowance"},
    {"累计专项扣除", "special"},
    {"累计其他扣除", "other"},
    {"累计减免税额", "relief"},
    {"累计已预扣预缴税额", "withheld"},
}};

namespace {

using namespace cells;

constexpr std::string_view kLowIncome = "适用6万元减除";
constexpr std::string_view kFirstWages = "本年首次取得工资";
// A sheet of this many rows or more is read in kParts parts, on up to kReaders threads.
constexpr std::size_t kRowsAPart = 20000;
// More parts than threads, so a reader that finishes early takes another, and the gathering loop
// can start on the first parts while later ones are still being read.
constexpr std::size_t kParts = 16;
constexpr std::size_t kReaders = 4;

// A wage list's optional texts for the books and the bank.
constexpr std::string_view kDepartment = "部门";
constexpr std::string_view kBankAccount = "银行账号";
constexpr std::string_view kBankName = "开户行";

// Counts the bytes that aren't UTF-8 continuation bytes (10xxxxxx), so a length limit is in
// characters: "中a" is four bytes and counts as 2.
std::size_t CodePoints(std::string_view utf8)
{
    return static_cast<std::size_t>(std::count_if(
        utf8.begin(), utf8.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// Expects a trimmed cell. A blank means no, but an unknown word gives nothing rather than no, so
// that the caller reports a typo instead of dropping the flag.
std::optional<bool> ReadFlag(std::string_view cell)
{
    if (cell.empty() || cell == "否" || cell == "0")
        return false;
    if (cell == "是" || cell == "1")
        return true;
    return std::nullopt;
}

// One reader for three sheets, steered by the row type. `values` names the member that takes the
// amounts, index for index with `amounts`; `extra` is the headings of a wage list's further
// amounts. The rows are read first, possibly on several threads, and then gathered in the sheet's
// order, where repeated numbers are found and rows with bad cells dropped.
template <class Row, std::size_t N>
ParsedSheet<Row> Parse(const Sheet& sheet, const std::array<AmountColumn, N>& amounts,
                       std::array<Cents, N> Row::*values, const std::vector<std::string>& extra = {})
{
    // True for PayRow itself as well as for types derived from it, whereas the two below match one
    // exact type.
    constexpr bool withFlags = std::is_base_of_v<PayRow, Row>;
    constexpr bool paySheet = std::is_same_v<Row, PayRow>;
    constexpr bool wageList = std::is_same_v<Row, WageRow>;
    // A wage list's 本期收入 and contributions are the run's to work out, not the sheet's.
    constexpr std::size_t first = wageList ? kFirstWageListAmount : 0;
    std::vector<std::string_view> known = {kEmployeeNumber, kName, kIdType, kIdNumber, kNote};
    for (std::size_t a = first; a < N; ++a)
        known.push_back(amounts[a].heading);
    if (withFlags) {
        known.insert(known.end(), {kLowIncome, kFirstWages});
        for (const FoldedColumn& column : kFoldedPayColumns)
            known.push_back(column.heading);
    }
    if (wageList)
        known.insert(known.end(), {kDepartment, kBankAccount, kBankName});
    // `known` holds views into the strings of `extra`, which therefore must stay alive and
    // unchanged during the parse.
    known.insert(known.end(), extra.begin(), extra.end());
    std::size_t headerIndex = 0;
    const Columns columns = FindColumns(sheet, headerIndex, known);
    ParsedSheet<Row> parsed;
    columns.Require({kIdType});
    if (paySheet)
        columns.Require({amounts[kIncome].heading});
    // A wage list gives no warning here; its caller gets the headings through unknownColumns and
    // can decide about them.
    if (!columns.unknown.empty() && !wageList)
        parsed.warnings.push_back("已忽略无法识别的列：" + Joined(columns.unknown));
    if (std::optional<std::string> hidden = HiddenRowsWarning(sheet, headerIndex))
        parsed.warnings.push_back(std::move(*hidden));
    parsed.unknownColumns = columns.unknown;

    const PersonColumns personAt(columns);
    const std::optional<std::size_t> lowIncomeAt = withFlags ? columns.Find(kLowIncome) : std::nullopt;
    const std::optional<std::size_t> firstWagesAt = withFlags ? columns.Find(kFirstWages) : std::nullopt;
    std::array<std::optional<std::size_t>, N> amountAt = AmountsAt(columns, amounts);
    // Even where the sheet has these columns, their places are forgotten, so ReadAmounts takes
    // nothing from them.
    for (std::size_t a = 0; a < first; ++a)
        amountAt[a].reset();
    const std::optional<std::size_t> noteAt = wageList ? columns.Find(kNote) : std::nullopt;
    const std::optional<std::size_t> departmentAt = wageList ? columns.Find(kDepartment) : std::nullopt;
    const std::optional<std::size_t> accountAt = wageList ? columns.Find(kBankAccount) : std::nullopt;
    const std::optional<std::size_t> bankAt = wageList ? columns.Find(kBankName) : std::nullopt;
    std::vector<std::optional<std::size_t>> extraAt;
    for (const std::string& heading : extra)
        extraAt.push_back(columns.Find(heading));
    std::array<std::optional<std::size_t>, kFoldedPayColumns.size()> foldedAt;
    for (std::size_t f = 0; withFlags && f < foldedAt.size(); ++f)
        foldedAt[f] = columns.Find(kFoldedPayColumns[f].heading);

    // A row's cells read and checked, but for its number standing on an earlier row (which is
    // told in the sheet's order, below); its bad cells go to `out`. Gives where its person's end.
    const auto readRow = [&](const Sheet::Row& line, Row& row, std::vector<BadRow>& out) {
        const auto cell = [&](std::size_t c) { return Trim(line[c]); };
        // `out` also holds earlier rows' bad cells; this mark lets HasBadCell look at the present
        // row's alone.
        const std::size_t badBefore = out.size();
        const BadCell bad = [&](std::string_view column, std::string reason) {
            out.push_back(BadRow{line.number, std::string(column), std::move(reason)});
        };
        ReadPerson(line, personAt, row, bad);
        // The complaints split here, so that one about a repeated number can later go between the
        // person's and the rest.
        const std::size_t personEnd = out.size();
        // Only a pay sheet insists on a filled amount, its 本期收入.
        ReadAmounts(line, amountAt, amounts, paySheet ? std::optional<std::size_t>(kIncome) : std::nullopt,
                    row.*values, bad);
        if constexpr (paySheet) {
            // More tax-free than income would make the year's income negative and hide later tax.
            if (!HasBadCell(out, badBefore, amounts[kIncome].heading) &&
                row.amounts[kTaxFree] > row.amounts[kIncome])
                bad(amounts[kTaxFree].heading, "大于本期收入：" + Shown(cell(*amountAt[kTaxFree])));
        }
        // `if constexpr`, since the members used inside need not exist in the other row types.
        if constexpr (wageList) {
            if (noteAt) {
                // Read back as written, as the person's texts are; it goes out to the tax sheet.
                row.note = FromSpreadsheetText(cell(*noteAt));
                if (cells::HasControlCharacter(row.note))
                    bad(kNote, "含有控制字符或不可见的格式字符（如制表符、换行、零宽空格）");
                else if (CodePoints(row.note) > kMaxNoteChars)
                    bad(kNote, "超过 " + std::to_string(kMaxNoteChars) + " 个字");
            }
            if (departmentAt) {
                row.department = FromSpreadsheetText(cell(*departmentAt));
                if (cells::HasControlCharacter(row.department))
                    bad(kDepartment, "含有控制字符或不可见的格式字符（如制表符、换行、零宽空格）");
                else if (const payrun::DepartmentsCell read = payrun::ParseDepartments(row.department);
                         !read.problem.empty())
                    bad(kDepartment, read.problem);
            }
            for (const auto& [at, heading, text] : {std::tuple{accountAt, kBankAccount, &row.bankAccount},
                                                    std::tuple{bankAt, kBankName, &row.bankName}}) {
                if (!at)
                    continue;
                *text = FromSpreadsheetText(cell(*at));
                if (cells::HasControlCharacter(*text))
                    bad(heading, "含有控制字符或不可见的格式字符（如制表符、换行、零宽空格）");
                else if (CodePoints(*text) > kMaxNoteChars)
                    bad(heading, "超过 " + std::to_string(kMaxNoteChars) + " 个字");
            }
            // Sized even when the columns are missing, so row.extra[e] belongs to extra[e] in each
            // row; a blank or missing cell stays 0.
            row.extra.resize(extra.size());
            for (std::size_t e = 0; e < extra.size(); ++e) {
                const std::string_view text = extraAt[e] ? cell(*extraAt[e]) : std::string_view();
                std::string reason;
                if (text.empty())
                    continue;
                if (const std::optional<Cents> cents = ReadAmount(text, reason))
                    row.extra[e] = *cents;
                else
                    bad(extra[e], std::move(reason));
            }
        }
        if constexpr (withFlags) {
            // Runs after ReadAmounts, because it adds to the amounts read there. Several columns
            // go into 其他, so each is checked against the sum so far: 其他 100.00, 公务交通费用 30.00 and
            // 通讯费用 50.00 make 13000, then 18000 cents. The limit is tested by subtraction, before
            // anything is added. A column without a target may only be blank or 0.
            for (std::size_t f = 0; f < foldedAt.size(); ++f) {
                const FoldedColumn& column = kFoldedPayColumns[f];
                const std::string_view text = foldedAt[f] ? cell(*foldedAt[f]) : std::string_view();
                std::string reason;
                const std::optional<Cents> cents = text.empty() ? Cents{0} : ReadAmount(text, reason);
                if (!cents)
                    bad(column.heading, std::move(reason));
                else if (*cents == 0)
                    continue;
                else if (!column.into)
                    bad(column.heading, "台账不能记入此项，请留空或填 0：" + Shown(text));
                else if (*cents > iit::kMaxMoney - row.amounts[*column.into])
                    bad(column.heading,
                        "与" + std::string(amounts[*column.into].heading) + "合计过大：" + Shown(text));
                else
                    row.amounts[*column.into] += *cents;
            }
            for (const auto& [at, heading, flag] : {std::tuple{lowIncomeAt, kLowIncome, &row.lowIncome},
                                                    std::tuple{firstWagesAt, kFirstWages, &row.firstWages}}) {
                // Without the column the row keeps its initial flag.
                if (!at)
                    continue;
                if (const std::optional<bool> value = ReadFlag(cell(*at)))
                    *flag = *value;
                else
                    bad(heading, "应为 是、否、1、0 或空：" + Shown(cell(*at)));
            }
        }
        return personEnd;
    };
    // A big sheet's rows are read in parts, in turn, on threads of their own, while this one
    // goes through the parts read.
    struct Read {
        // Indexes into Part::bad: the person's complaints are [badFrom, personEnd), the other
        // cells' [personEnd, badEnd). `line` is the row's index in the sheet.
        std::size_t line, badFrom, personEnd, badEnd;
    };
    // rows[i] and reads[i] are the same sheet row. The promise tells the gathering loop that the
    // part is complete; until then only its reader may touch it.
    struct Part {
        std::vector<Row> rows; // each data row's, kept or not
        std::vector<Read> reads;
        std::vector<BadRow> bad;
        std::promise<void> read;
    };
    // The test keeps the unsigned subtraction from wrapping when nothing follows the heading row.
    const std::size_t begin = headerIndex + 1, count = sheet.size() > begin ? sheet.size() - begin : 0;
    const std::size_t parts = count < kRowsAPart ? 1 : kParts;
    // Sized once and not resized afterwards, since the readers work on its elements by reference.
    std::vector<Part> done(parts);
    // Reads one part, writing only to done[p]; the sheet, the column places and `extra` are shared
    // between threads and must only be read here.
    const auto readPart = [&](std::size_t p) {
        Part& part = done[p];
        try {
            // The bounds meet without gap or overlap whatever the remainder: with 20005 rows in 16
            // parts, the first takes offsets 0 to 1249 and the last 18754 to 20004.
            for (std::size_t r = begin + count * p / parts; r < begin + count * (p + 1) / parts; ++r) {
                const Sheet::Row line = sheet[r];
                // A blank row leaves no entry, so it isn't counted in dataRows either.
                if (!HasAnything(line))
                    continue;
                const std::size_t from = part.bad.size();
                const std::size_t personEnd = readRow(line, part.rows.emplace_back(), part.bad);
                part.reads.push_back(Read{r, from, personEnd, part.bad.size()});
            }
            part.read.set_value();
        } catch (...) {
            // An exception leaving a thread would end the program, and a promise never set would
            // leave the gathering loop waiting; stored here, it is thrown again there.
            part.read.set_exception(std::current_exception());
        }
    };
    // Declared after `done`, and `readers` after both: if the gathering loop throws, the threads
    // are joined first, while what they use still exists.
    std::atomic<std::size_t> next = 0;
    std::vector<std::jthread> readers;
    // hardware_concurrency() may return 0 when the count is unknown; the clamp still starts one
    // reader.
    if (parts > 1)
        for (std::size_t t = 0; t < std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, kReaders);
             ++t)
            readers.emplace_back([&] {
                // The atomic increment gives each part to one reader only, and a reader stops at
                // the first number past the last part.
                for (std::size_t p = next++; p < parts; p = next++)
                    readPart(p);
            });
    else
        readPart(0);

    // In the sheet's order: a row's person's bad cells, a number seen before, its other bad
    // cells; a row with any is taken back.
    FirstRows firstRowOf(sheet.size());
    // Room for all rows, as if none were blank or bad.
    parsed.rows.reserve(count);
    const auto moveBad = [&](std::vector<BadRow>& from, std::size_t first, std::size_t end) {
        parsed.bad.insert(parsed.bad.end(),
                          std::make_move_iterator(from.begin() + static_cast<std::ptrdiff_t>(first)),
                          std::make_move_iterator(from.begin() + static_cast<std::ptrdiff_t>(end)));
    };
    for (Part& part : done) {
        // Waits for this part, and throws here what its reader caught. Taking the parts in order
        // keeps rows and complaints in the sheet's order whichever thread finishes first.
        part.read.get_future().get();
        for (std::size_t i = 0; i < part.reads.size(); ++i) {
            const Read& read = part.reads[i];
            const Sheet::Row line = sheet[read.line];
            ++parsed.dataRows;
            const std::size_t badBefore = parsed.bad.size();
            moveBad(part.bad, read.badFrom, read.personEnd);
            // Done here and not by the readers, as which row has a number first depends on the
            // sheet's order. Rows with bad cells are checked too, so a repeat of their number is
            // still noticed.
            firstRowOf.Check(line, personAt, part.rows[i], [&](std::string_view column, std::string reason) {
                parsed.bad.push_back(BadRow{line.number, std::string(column), std::move(reason)});
            });
            moveBad(part.bad, read.personEnd, read.badEnd);
            // Kept only if neither the reader nor the check above complained.
            if (parsed.bad.size() == badBefore)
                parsed.rows.push_back(std::move(part.rows[i]));
        }
        // Drops the part's contents once gathered, so a big sheet's rows aren't all held twice
        // until the end.
        part.rows = {};
        part.reads = {};
        part.bad = {};
    }
    return parsed;
}

} // namespace

ParsedSheet<PayRow> ParsePaySheet(const Sheet& sheet)
{
    return Parse<PayRow>(sheet, kPayAmountColumns, &PayRow::amounts);
}

// OpeningRow has neither flags nor folded columns, and no amount column is required; an unknown
// heading gives a warning, as on a pay sheet.
ParsedSheet<OpeningRow> ParseOpeningSheet(const Sheet& sheet)
{
    return Parse<OpeningRow>(sheet, kOpeningColumns, &OpeningRow::figures);
}

ParsedSheet<WageRow> ParseWageList(const Sheet& sheet, const std::vector<std::string>& extra)
{
    // Both template arguments are given so that nothing is deduced from the member pointer: one to
    // an amounts member inherited from a base can then convert to a WageRow member pointer.
    return Parse<WageRow, kPayAmountCount>(sheet, kPayAmountColumns, &WageRow::amounts, extra);
}

// Must be kept in step with the headings Parse knows for a WageRow. It goes further by listing all
// pay amounts, also those Parse skips on a wage list.
std::vector<std::string_view> WageListHeadings()
{
    std::vector<std::string_view> headings = {kEmployeeNumber, kName,      kIdType,     kIdNumber,
                                              kNote,           kLowIncome, kFirstWages, kDepartment,
                                              kBankAccount,    kBankName};
    for (const AmountColumn& column : kPayAmountColumns)
        headings.push_back(column.heading);
    // Read as the 其他 deduction (or refused): an item of the name would count twice.
    for (const FoldedColumn& column : kFoldedPayColumns)
        headings.push_back(column.heading);
    return headings;
}

} // namespace ledger
