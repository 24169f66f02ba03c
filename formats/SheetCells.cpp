// The header row, amounts and people of every sheet the ledger imports.
#include "formats/SheetCells.h"

#include <algorithm>

#include "core/NumberText.h"
#include "core/TableText.h"
#include "core/Text.h"
#include "formats/HeadingText.h"

namespace ledger::cells {

// Finds a sheet's header row, then turns the rows below it into checked people and amounts.
// FindColumns comes first, and its Columns must pass Require for 证件类型 before a PersonColumns is
// built from it. ReadPerson then fills a Person from a row, and FirstRows::Check compares the
// number it left there with those of earlier rows. A header that cannot be used throws SheetError
// and ends the sheet, while a bad cell goes to the `bad` callback, or from ReadAmount comes back
// as a reason, so that reading can go on. Hidden rows yield a warning.
bool HasControlCharacter(std::string_view text) { return ::HasControlCharacter(text); }

// Spaces (ASCII and the ideographic space) around a cell.
std::string_view Trim(std::string_view s) { return TrimSpaces(s); }

// Input echoed in a reason, cut so one bad cell cannot flood the list.
std::string Shown(std::string_view text)
{
    // Bytes, not characters, so this many fit only 13 Chinese characters of three bytes each.
    if (text.size() <= 40)
        return std::string(text);
    std::size_t cut = 40;
    // Steps back over UTF-8 continuation bytes (10xxxxxx) so that no character is cut in half.
    // With 14 three-byte characters, byte 40 is inside the last one, which starts at 39: 13 whole
    // characters are kept. text[cut] is in range because the text is longer than 40.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return std::string(text.substr(0, cut)) + "…";
}

// An amount in exact cents, or the reason it is not one. Thousands separators are taken where a
// spreadsheet would put them (1,234.56), as a typed number has them.
std::optional<Cents> ReadAmount(std::string_view cell, std::string& reason)
{
    // Most cells are plain amounts: read as they stand, without a copy (one with a separator is
    // never read so).
    if (const std::optional<Cents> cents = iit::ParseMoney(cell); cents && *cents >= 0)
        return cents;
    // A negative amount gets here too, to be given its reason below.
    std::string text(cell);
    // Commas are dropped only when the whole text scans as a typed number. Otherwise they stay,
    // and the cell ends as 不是数字 instead of being read as some other amount.
    if (TNumberSyntax syntax; text.find(',') != std::string::npos && ScanNumber(text, kTypedGrammar, syntax))
        std::erase(text, ',');
    if (const std::optional<Cents> cents = iit::ParseMoney(text)) {
        if (*cents < 0) {
            reason = "金额为负：" + Shown(cell);
            return std::nullopt;
        }
        return cents;
    }
    // From here on the text is no amount, and what is left is to choose the reason. The sign is
    // set aside so that "-.5" is judged as ".5" is.
    const std::size_t dot = text.find('.');
    const std::string_view digits = std::string_view(text).substr(text.starts_with('-') ? 1 : 0);
    if (digits.starts_with('.') || digits.ends_with('.')) {
        reason = "金额格式不对：" + Shown(cell);
        return std::nullopt;
    }
    if (!digits.empty() && digits.find_first_not_of("0123456789.") == std::string_view::npos &&
        std::count(digits.begin(), digits.end(), '.') <= 1 && digits != ".") {
        // Only digits and at most one point remain, so the fault is either the decimals or the
        // size. "12.345" has 6 - 2 - 1 = 3 characters after its point and is refused for its
        // decimals; a long run of digits is too large.
        if (dot != std::string::npos && text.size() - dot - 1 > 2)
            reason = "小数超过两位：" + Shown(cell);
        else
            reason = "金额过大：" + Shown(cell);
    } else {
        reason = "不是数字：" + Shown(cell);
    }
    return std::nullopt;
}

Columns FindColumns(const Sheet& sheet, std::size_t& headerIndex, const std::vector<std::string_view>& known)
{
    // Title lines above the header are passed over, and what they repeat is no fault: `repeated`
    // is looked at only once a row has proved to be the header.
    for (std::size_t r = 0; r < sheet.size(); ++r) {
        Columns columns;
        std::vector<std::string> repeated;
        for (std::size_t c = 0; c < sheet[r].size(); ++c) {
            std::string heading = Heading(sheet[r][c]);
            if (heading.empty())
                continue;
            const bool used = std::find(known.begin(), known.end(), heading) != known.end();
            // emplace leaves an earlier entry alone, so `at` keeps the first column of a heading.
            // A repeat counts only for headings in `known`, and is listed once however many
            // columns have it.
            if (!columns.at.emplace(heading, c).second && used &&
                std::find(repeated.begin(), repeated.end(), heading) == repeated.end())
                repeated.push_back(std::move(heading));
        }
        if (!columns.at.contains(std::string(kName)) || !columns.at.contains(std::string(kIdNumber)))
            continue;
        // An index into the sheet, which can differ from the row number shown in messages because
        // empty rows may be left out.
        headerIndex = r;
        columns.headerRow = sheet[r].number;
        // Two columns of one heading: taking either would drop the other's figures unseen.
        if (!repeated.empty())
            throw SheetError("标题行（第" + std::to_string(columns.headerRow) + "行）有重复的列：" +
                             Joined(repeated));
        for (std::size_t c = 0; c < sheet[r].size(); ++c) {
            const std::string heading = Heading(sheet[r][c]);
            if (!heading.empty() && std::find(known.begin(), known.end(), heading) == known.end())
                columns.unknown.push_back(heading);
        }
        return columns;
    }
    throw SheetError(HeaderNotFound(sheet, "没有哪一行同时有 姓名 和 证件号码"));
}

void Columns::Require(const std::vector<std::string_view>& required) const
{
    // Gathers all the missing headings first, so that one message names them together.
    std::vector<std::string_view> missing;
    for (const std::string_view heading : required)
        if (!Find(heading))
            missing.push_back(heading);
    if (!missing.empty())
        throw SheetError("标题行（第" + std::to_string(headerRow) + "行）缺少必需的列：" + Joined(missing));
}

std::string LostDigitsReason(std::string_view idNumber)
{
    return "以数字保存，15 位之后的数字已丢失：" + Shown(idNumber) +
        "；请把这一列设为文本，重新填写完整的号码";
}

std::optional<std::string> HiddenRowsWarning(const Sheet& sheet, std::size_t headerIndex)
{
    const std::vector<int>& hidden = sheet.HiddenRows();
    if (hidden.empty())
        return std::nullopt;
    constexpr std::size_t kNamed = 20;
    std::vector<std::string> named;
    std::size_t count = 0;
    auto h = hidden.begin();
    // Walks two ascending lists together: the sheet's rows and the hidden row numbers. `h` only
    // moves forward, and starting below the header skips hidden rows above it.
    for (std::size_t r = headerIndex + 1; r < sheet.size() && h != hidden.end(); ++r) {
        const Sheet::Row line = sheet[r];
        h = std::lower_bound(h, hidden.end(), line.number);
        if (h == hidden.end() || *h != line.number || !HasAnything(line))
            continue;
        // Counting goes on after the first 20 are named: with 23 such rows the message lists 20
        // and then says 等 23 行.
        if (++count <= kNamed)
            named.push_back(std::to_string(line.number));
    }
    if (count == 0)
        return std::nullopt;
    return "第 " + Joined(named) + " 行" + (count > kNamed ? "等 " + std::to_string(count) + " 行" : "") +
        "在文件中是隐藏的，已同其他行一样读入";
}

bool HasAnything(const Sheet::Row& line)
{
    for (std::size_t c = 0; c < line.size(); ++c)
        if (!Trim(line[c]).empty())
            return true;
    return false;
}

// The first three are dereferenced unchecked: FindColumns guarantees 姓名 and 证件号码, but 证件类型 only
// Columns::Require does. 工号 may be absent and stays optional.
PersonColumns::PersonColumns(const Columns& columns)
    : name(*columns.Find(kName)), idType(*columns.Find(kIdType)), idNumber(*columns.Find(kIdNumber)),
      employeeNumber(columns.Find(kEmployeeNumber))
{}

void ReadPerson(const Sheet::Row& line, const PersonColumns& at, Person& row, const BadCell& bad)
{
    row.row = line.number;
    // A report's CSV guards these from spreadsheets' formulas with a leading ': read back as written.
    row.name = FromSpreadsheetText(Trim(line[at.name]));
    row.idType = Trim(line[at.idType]);
    row.idNumber = Trim(line[at.idNumber]);
    if (at.employeeNumber)
        row.employeeNumber = FromSpreadsheetText(Trim(line[*at.employeeNumber]));
    // 工号 is not among these, so an empty one is accepted. One row can report several faults, since
    // nothing here returns early.
    for (const auto& [heading, value] :
         {std::pair{kName, &row.name}, std::pair{kIdType, &row.idType}, std::pair{kIdNumber, &row.idNumber}})
        if (value->empty())
            bad(heading, "必填，但为空");
    // A tab or line end would split the row in every report written from the ledger.
    for (const auto& [heading, value] :
         {std::pair{kEmployeeNumber, &row.employeeNumber}, std::pair{kName, &row.name},
          std::pair{kIdType, &row.idType}, std::pair{kIdNumber, &row.idNumber}})
        if (HasControlCharacter(*value))
            bad(heading, "含有控制字符或不可见的格式字符（如制表符、换行、零宽空格）");
    if (!row.idType.empty()) {
        // Replaced before the number is checked, because the checks below compare the type with
        // kResidentId exactly.
        if (const std::optional<std::string_view> type = KnownIdType(row.idType))
            row.idType = *type;
        else
            bad(kIdType, "不是个税扣缴客户端所列的证件类型：" + Shown(row.idType));
    }
    // Comes before the check character is tested, so that the reason given is the lost digits and
    // not a failed check.
    if (line.LostDigits(at.idNumber)) {
        // Three people's 18 digits can read as one number: refused before anything is matched by it.
        bad(kIdNumber, LostDigitsReason(row.idNumber));
    } else if (row.idType == kResidentId && row.idNumber.size() == 15 &&
               row.idNumber.find_first_not_of("0123456789") == std::string::npos) {
        bad(kIdNumber, "是15位的旧居民身份证号码，请填写18位号码：" + row.idNumber);
    } else if (row.idType == kResidentId && !row.idNumber.empty()) {
        if (!IsResidentIdNumber(row.idNumber))
            bad(kIdNumber, "不是有效的居民身份证号码（校验位不符）：" + Shown(row.idNumber));
        else if (row.idNumber.back() == 'x')
            row.idNumber.back() = 'X';
    }
}

bool HasBadCell(const std::vector<BadRow>& bad, std::size_t from, std::string_view heading)
{
    // With `from` as the count of faults before the current row, only that row's faults are
    // searched. It must not exceed bad.size().
    return std::any_of(bad.begin() + static_cast<std::ptrdiff_t>(from), bad.end(),
                       [&](const BadRow& b) { return b.column == heading; });
}

void FirstRows::Check(const Sheet::Row& line, const PersonColumns& at, const Person& person,
                      const BadCell& bad)
{
    if (person.idNumber.empty() || line.LostDigits(at.idNumber)) // that is its fault, not a repeat
        return;
    const std::string_view text = Trim(line[at.idNumber]);
    // The key must outlive `person`, whose row ReadSheetRows may take back, so it is a view of the
    // sheet's text or of a string kept in `capitalised_`. Adding to the end of a deque does not
    // move the strings already there, so earlier keys stay valid. The sheet must outlive this
    // object.
    const std::string_view key = person.idNumber == text ? text : capitalised_.emplace_back(person.idNumber);
    const auto [firstRow, first] = firstRowOf_.Emplace(key, static_cast<std::uint32_t>(line.number));
    if (!first)
        bad(kIdNumber, "与第" + std::to_string(firstRow) + "行的证件号码相同");
}

} // namespace ledger::cells

namespace ledger {

// FindColumns puts header cells through this before comparing them with `known`, so those headings
// must be in the normalised form to match.
std::string Heading(std::string_view cell) { return NormalHeading(cell); }

bool HasControlCharacter(std::string_view text) { return cells::HasControlCharacter(text); }

} // namespace ledger
