/*
 * Turns a sheet of account rows into Accounts and back, and loads the shipped charts. Reading
 * first looks for the heading row, which fixes where each field's column is, then checks each
 * later row and hands it to Accounts::Add. A missing heading row ends the reading with an
 * exception, whereas a faulty row adds a problem naming its cell and reading goes on, so one pass
 * reports them together. The caller must look at the problems before using the accounts, which
 * still hold the rows that passed.
 */
#include "formats/money/AccountsSheet.h"

#include <array>
#include <optional>

#include "formats/HeadingText.h"
#include "formats/PaySheet.h"
#include "formats/money/MoneyLayout.h"

namespace payrun {

namespace {

// Indexes into kAccountHeadings, and into the arrays of columns and cells below; their order must
// stay that of the headings.
constexpr std::size_t kUse = 0, kDepartment = 1, kCode = 2, kName = 3;
constexpr std::size_t kShownChars = 60; // of a cell echoed in a problem

std::string Shown(std::string_view text)
{
    if (text.size() <= kShownChars)
        return std::string(text);
    // The limit is in bytes, so the cut moves back over UTF-8 continuation bytes to a character's
    // start. One ASCII letter followed by three-byte characters has a character at bytes 58 to 60,
    // so the cut falls back from 60 to 58.
    std::size_t cut = kShownChars;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return std::string(text.substr(0, cut)) + "…";
}

} // namespace

AccountsRead ReadAccounts(const ledger::Sheet& sheet)
{
    std::size_t header = 0;
    std::array<std::optional<std::size_t>, 4> at;
    for (; header < sheet.size(); ++header) {
        // Cleared for each row, so that headings scattered over several rows do not add up to a
        // heading row. Within a row the first column with a heading wins over a repeat.
        at = {};
        const ledger::Sheet::Row row = sheet[header];
        for (std::size_t c = 0; c < row.size(); ++c)
            for (std::size_t h = 0; h < at.size(); ++h)
                if (!at[h] && ledger::NormalHeading(row[c]) == kAccountHeadings[h])
                    at[h] = c;
        if (at[kUse] && at[kCode] && at[kName])
            break;
    }
    if (header == sheet.size())
        throw ledger::SheetError(ledger::HeaderNotFound(sheet, "找不到含“用途”“科目代码”“科目名称”的表头行"));

    AccountsRead read;
    for (std::size_t r = header + 1; r < sheet.size(); ++r) {
        const ledger::Sheet::Row row = sheet[r];
        std::array<std::string, 4> cells;
        bool any = false;
        for (std::size_t h = 0; h < cells.size(); ++h) {
            cells[h] = at[h] ? std::string(ledger::TrimSpaces(row[*at[h]])) : std::string();
            any = any || !cells[h].empty();
        }
        // Only the four known columns count: a row with nothing but a note in another column is
        // skipped as empty.
        if (!any)
            continue;
        // Dereferences the field's column, so it may be called only for a field whose column was
        // found. 部门 is the one that can be missing, and its cell is then empty, which keeps it
        // from being blamed below.
        const auto bad = [&](std::size_t field, const std::string& why) {
            read.problems.push_back(ledger::CellName(static_cast<std::size_t>(row.number), *at[field]) +
                                    "：" + why);
        };
        std::optional<std::size_t> faulty;
        for (std::size_t h = 0; h < cells.size() && !faulty; ++h)
            if (at[h] && (ledger::HasControlCharacter(cells[h]) || ledger::CellTooLong(cells[h])))
                faulty = h;
        if (faulty) {
            bad(*faulty, "含控制字符或太长：“" + Shown(cells[*faulty]) + "”");
            continue;
        }
        const std::optional<AccountUse> use = AccountUseFromText(cells[kUse]);
        // Asked only once the use is known; with an unknown use, the row is left for Add to refuse
        // for that.
        if (use && at[kCode] && row.LostDigits(*at[kCode])) {
            bad(kCode, "科目代码是数字单元格，超过 15 位的数字已丢失；请把这一列设为文本后重新填写");
            continue;
        }
        std::optional<std::string> problem =
            read.accounts.Add(Shown(cells[kUse]), cells[kDepartment], cells[kCode], cells[kName]);
        if (!problem)
            continue;
        // Which cell the refusal is of, as Add checks them.
        std::size_t field = kUse;
        // These tests must follow the order of Add's own, or the problem would name the wrong
        // cell. What none of them matches is put down to the 用途 cell.
        if (use && !cells[kDepartment].empty() && !PerDepartment(*use))
            field = kDepartment;
        else if (use && AccountCodeProblem(cells[kCode]))
            field = kCode;
        else if (use && cells[kName].empty())
            field = kName;
        bad(field, *problem);
    }
    return read;
}

AccountsRead ReadAccountsFile(const std::filesystem::path& file)
{
    return ReadAccounts(ledger::ReadSheet(file));
}

TableCells AccountsCells(const Accounts& accounts)
{
    // The columns come in the order of kAccountHeadings, so ReadAccounts finds its heading row in
    // the first row of what is saved.
    TableCells cells = {{std::begin(kAccountHeadings), std::end(kAccountHeadings)}};
    for (const AccountRow& row : accounts.Rows())
        cells.push_back(
            {std::string(AccountUseText(row.use)), row.department, row.account.code, row.account.name});
    return cells;
}

std::vector<AccountChart> ReadAccountChartsFile(const std::filesystem::path& file)
{
    const std::string text = ReadDataFile(file, 4 * 1024 * 1024);
    try {
        return ParseAccountCharts(text);
    } catch (const std::invalid_argument& e) {
        // The parser knows only the text, so the file's name is added here, and callers have one
        // exception type for both an unreadable file and a malformed one.
        throw LayoutError(file.string() + "：" + e.what());
    }
}

} // namespace payrun
