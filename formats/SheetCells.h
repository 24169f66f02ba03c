#pragma once
// What every sheet the ledger imports shares: finding its header row and columns, reading an
// amount, and the checks of a row's person (工号, 姓名, 证件类型, 证件号码). Only the sheets'
// own files include it.
#include <array>
#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "formats/PaySheet.h"
#include "core/TextIndex.h"

namespace ledger::cells {

inline constexpr std::string_view kEmployeeNumber = "工号";
inline constexpr std::string_view kName = "姓名";
inline constexpr std::string_view kIdType = "证件类型";
inline constexpr std::string_view kIdNumber = "证件号码";
// Known to the templates and of no use to the rules.
inline constexpr std::string_view kNote = "备注";

template <class Texts> std::string Joined(const Texts& texts)
{
    std::string list;
    for (const auto& t : texts)
        list.append(list.empty() ? "" : "、").append(t);
    return list;
}

// Spaces (ASCII and the ideographic space) around a cell.
std::string_view Trim(std::string_view s);
// Input echoed in a reason, cut so one bad cell cannot flood the list.
std::string Shown(std::string_view text);
// C0 and C1 controls, the line separators and the format characters (Unicode's Cf).
bool HasControlCharacter(std::string_view text);
// An amount in exact cents, or the reason it is not one.
std::optional<Cents> ReadAmount(std::string_view cell, std::string& reason);

// Where each column of interest stands in the header row.
struct Columns {
    int headerRow = 0;
    std::unordered_map<std::string, std::size_t> at;
    std::vector<std::string> unknown;

    std::optional<std::size_t> Find(std::string_view heading) const
    {
        const auto it = at.find(std::string(heading));
        return it == at.end() ? std::nullopt : std::optional<std::size_t>(it->second);
    }
    // Throws SheetError naming the `required` headings the row lacks.
    void Require(const std::vector<std::string_view>& required) const;
};

// The first row holding both 姓名 and 证件号码, its index in `headerIndex`. Throws SheetError when
// there is none, or it has two columns of a heading in `known`.
Columns FindColumns(const Sheet& sheet, std::size_t& headerIndex, const std::vector<std::string_view>& known);

// True when the row holds anything but spaces.
bool HasAnything(const Sheet::Row& line);

// The warning that rows below the header which the file hides, and which hold anything, are read
// as the others are (a clerk may have hidden them to leave them out); nothing when there are none.
std::optional<std::string> HiddenRowsWarning(const Sheet& sheet, std::size_t headerIndex);

// Why a 证件号码 that came through a number cell with lost digits (Sheet::Row::LostDigits) is refused.
std::string LostDigitsReason(std::string_view idNumber);

// Where a row's person stands; the header row must have 证件类型 (Columns::Require).
struct PersonColumns {
    explicit PersonColumns(const Columns& columns);
    std::size_t name, idType, idNumber;
    std::optional<std::size_t> employeeNumber;
};

using BadCell = std::function<void(std::string_view column, std::string reason)>;

// Reads and checks the person of `line`: every field there, no control characters, a 证件类型 the
// tax client lists (in its spelling), a 证件号码 with all its digits, a 居民身份证 number with the
// right check character (its x made capital). Each fault goes to `bad`.
void ReadPerson(const Sheet::Row& line, const PersonColumns& at, Person& person, const BadCell& bad);

// Where each of `amounts` stands; nothing for a column the sheet does not have.
template <std::size_t N>
std::array<std::optional<std::size_t>, N> AmountsAt(const Columns& columns,
                                                    const std::array<AmountColumn, N>& amounts)
{
    std::array<std::optional<std::size_t>, N> at;
    for (std::size_t a = 0; a < N; ++a)
        at[a] = columns.Find(amounts[a].heading);
    return at;
}

// Reads the row's amounts into `values`: an empty cell is 0, but for the `required` one.
template <std::size_t N>
void ReadAmounts(const Sheet::Row& line, const std::array<std::optional<std::size_t>, N>& at,
                 const std::array<AmountColumn, N>& amounts, std::optional<std::size_t> required,
                 std::array<Cents, N>& values, const BadCell& bad)
{
    for (std::size_t a = 0; a < N; ++a) {
        const std::string_view text = at[a] ? Trim(line[*at[a]]) : std::string_view();
        if (text.empty()) {
            if (required == a)
                bad(amounts[a].heading, "必填，但为空");
            continue;
        }
        std::string reason;
        if (const std::optional<Cents> cents = ReadAmount(text, reason))
            values[a] = *cents;
        else
            bad(amounts[a].heading, std::move(reason));
    }
}

// True when one of bad[from..] is of the column `heading`.
bool HasBadCell(const std::vector<BadRow>& bad, std::size_t from, std::string_view heading);

// The sheet's 证件号码, each to its first row: a sheet where a person may stand once.
class FirstRows {
public:
    explicit FirstRows(std::size_t rows) : firstRowOf_(rows) {}
    // Tells `bad` when the person's number (as ReadPerson made it) stood on an earlier row.
    void Check(const Sheet::Row& line, const PersonColumns& at, const Person& person, const BadCell& bad);

private:
    // The keys are the sheet's own text, but for a number written with a small x, which is kept
    // as its capital form.
    TextIndex firstRowOf_;
    std::deque<std::string> capitalised_;
};

// What a sheet's reader says of its columns and rows before the rows: the headings it ignored and
// the rows hidden below the header.
template <class Row>
void AddSheetWarnings(const Columns& columns, const Sheet& sheet, std::size_t headerIndex,
                      ParsedSheet<Row>& parsed)
{
    if (!columns.unknown.empty())
        parsed.warnings.push_back("已忽略无法识别的列：" + Joined(columns.unknown));
    if (std::optional<std::string> hidden = HiddenRowsWarning(sheet, headerIndex))
        parsed.warnings.push_back(std::move(*hidden));
}

// Reads every row below the header that holds anything: `read(line, row, bad, badBefore)` fills a
// row made in its place, which is taken back when any of its cells was bad.
template <class Row, class Read>
void ReadSheetRows(const Sheet& sheet, std::size_t headerIndex, ParsedSheet<Row>& parsed, const Read& read)
{
    for (std::size_t r = headerIndex + 1; r < sheet.size(); ++r) {
        const Sheet::Row line = sheet[r];
        if (!HasAnything(line))
            continue;
        ++parsed.dataRows;
        const std::size_t badBefore = parsed.bad.size();
        const BadCell bad = [&](std::string_view column, std::string reason) {
            parsed.bad.push_back(BadRow{line.number, std::string(column), std::move(reason)});
        };
        Row& row = parsed.rows.emplace_back();
        read(line, row, bad, badBefore);
        if (parsed.bad.size() != badBefore)
            parsed.rows.pop_back();
    }
}

} // namespace ledger::cells
