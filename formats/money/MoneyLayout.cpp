/*
 * Reads the JSON layouts that describe bank and voucher files, and turns tables of cells into text
 * or CSV as a layout asks. A layout passes through one strict reader, told which of the two kinds
 * to expect, which refuses unknown items so that a misspelling is not silently ignored. On the way
 * out, cells are measured and padded while still in UTF-8, and the finished text is converted to
 * the layout's encoding in one step. A character the encoding cannot hold stops the output with an
 * exception.
 */
#include "formats/money/MoneyLayout.h"

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <memory>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#else
#include <iconv.h>
#endif

#include "core/Money.h"
#include "core/Text.h"
#include "formats/XlsxSheet.h"
#include <nlohmann/json.hpp>

namespace payrun {

namespace {

// The field names a layout may use, by kind; "text" and "empty" are allowed in both and are tested
// in Field. A name added here also needs code that fills its cells.
constexpr std::string_view kVoucherFields[] = {"date",         "word",  "number", "summary",   "account_code",
                                               "account_name", "debit", "credit", "department"};
constexpr std::string_view kBankFields[] = {"number", "account", "name", "bank", "amount", "remark"};
constexpr int kWidestColumn = 200;

// Checks and reads one layout. The kind picks both the items accepted at the top level and the
// field names accepted in columns.
class Reader {
public:
    Reader(std::string_view file, bool bank) : file_(file), bank_(bank) {}

    MoneyLayout Read(std::string_view json)
    {
        // Parsing without exceptions gives a discarded value for malformed JSON, so that it is
        // reported through Fail with the file's name like the other faults.
        nlohmann::json root = nlohmann::json::parse(json, nullptr, false);
        if (root.is_discarded() || !root.is_object())
            Fail("不是 JSON 对象");
        MoneyLayout layout;
        // Checked before the items, so a bank layout given where a voucher's is wanted is reported
        // as the wrong kind and not as an unknown item. A missing kind reads as empty and is
        // refused too.
        if (root.value("kind", std::string()) != (bank_ ? "bank" : "vouchers"))
            Fail(std::string("不是") + (bank_ ? "代发文件" : "凭证") + "的格式（kind 应为 \"" +
                 (bank_ ? "bank" : "vouchers") + "\"）");
        // Items may come in any order, and one left out keeps MoneyLayout's default. Those of the
        // other kind fall through to the last branch and are refused. The index found for "total"
        // is cast straight to TotalPlace, so its choices must stay in the order of that enum.
        for (const auto& [key, value] : root.items()) {
            if (key == "about" || key == "kind")
                continue;
            if (key == "sheet")
                layout.sheetName = SheetName(Text(value, key));
            else if (key == "encoding")
                layout.encoding = Choice(value, key, {"UTF-8", "GB18030"}) == 0 ? TextEncoding::kUtf8
                                                                                : TextEncoding::kGb18030;
            else if (key == "headings")
                layout.headings = Flag(value, key);
            else if (key == "line_end")
                layout.lineEnd = Choice(value, key, {"CRLF", "LF"}) == 0 ? "\r\n" : "\n";
            else if (key == "columns")
                layout.columns = Columns(value);
            else if (!bank_ && key == "date_format")
                layout.dateFormat = NonEmpty(value, key);
            else if (!bank_ && key == "voucher_word")
                layout.voucherWord = NonEmpty(value, key);
            else if (!bank_ && key == "blank_unused_side")
                layout.blankUnusedSide = Flag(value, key);
            else if (bank_ && key == "total")
                layout.total = static_cast<TotalPlace>(Choice(value, key, {"none", "first", "last"}));
            else if (bank_ && key == "total_label")
                layout.totalLabel = Text(value, key);
            else if (bank_ && key == "remark")
                layout.remark = Text(value, key);
            else
                Fail("不认识的项 \"" + key + "\"");
        }
        // Catches both a missing "columns" and an empty array.
        if (layout.columns.empty())
            Fail("缺少 columns（至少一列）");
        if (layout.sheetName.empty())
            layout.sheetName = bank_ ? "代发工资" : "凭证";
        return layout;
    }

private:
    // Marked noreturn so that Choice may end in it without returning a value.
    [[noreturn]] void Fail(const std::string& why) const
    {
        throw LayoutError("格式文件 " + std::string(file_) + " 有误：" + why);
    }
    std::string Text(const nlohmann::json& value, std::string_view key) const
    {
        if (!value.is_string())
            Fail("\"" + std::string(key) + "\" 应为文字");
        std::string text = value.get<std::string>();
        // Tabs and line ends separate cells and rows in the text output, so one inside a heading
        // or a label would break up the table.
        if (std::any_of(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n' || c == '\t'; }))
            Fail("\"" + std::string(key) + "\" 不能有换行或制表符");
        return text;
    }
    std::string NonEmpty(const nlohmann::json& value, std::string_view key) const
    {
        std::string text = Text(value, key);
        if (text.empty())
            Fail("\"" + std::string(key) + "\" 不能为空");
        return text;
    }
    bool Flag(const nlohmann::json& value, std::string_view key) const
    {
        if (!value.is_boolean())
            Fail("\"" + std::string(key) + "\" 应为 true 或 false");
        return value.get<bool>();
    }
    // Gives the index of the matching choice, on which callers base their own mapping, so
    // reordering a list changes its meaning. The choices passed over are gathered on the way for
    // the message.
    std::size_t Choice(const nlohmann::json& value, std::string_view key,
                       std::initializer_list<std::string_view> choices) const
    {
        const std::string text = Text(value, key);
        std::size_t i = 0;
        std::string all;
        for (const std::string_view choice : choices) {
            if (choice == text)
                return i;
            all += (i++ ? "、" : "") + std::string(choice);
        }
        Fail("\"" + std::string(key) + "\" 应为 " + all + " 之一");
    }
    // Excel's rules for a sheet's name.
    std::string SheetName(std::string name) const
    {
        if (name.empty() || name.find_first_of("[]:*?/\\") != std::string::npos || name.size() > 31 * 3)
            Fail("工作表名称 \"" + name + "\" 不可用（不能为空、不能有 [ ] : * ? / \\）");
        return name;
    }
    std::vector<LayoutColumn> Columns(const nlohmann::json& value) const
    {
        if (!value.is_array())
            Fail("\"columns\" 应为数组");
        std::vector<LayoutColumn> columns;
        for (const nlohmann::json& c : value) {
            if (!c.is_object())
                Fail("\"columns\" 的每一项应为对象");
            // Added before it is filled, so columns.size() is already this column's number,
            // counted from 1, in the message below.
            LayoutColumn& column = columns.emplace_back();
            for (const auto& [key, v] : c.items()) {
                if (key == "field")
                    column.field = Field(Text(v, key));
                else if (key == "heading")
                    column.heading = Text(v, key);
                else if (key == "text")
                    column.text = Text(v, key);
                else if (key == "width")
                    column.width = Width(v);
                else if (key == "align")
                    column.align = Choice(v, key, {"left", "right"}) == 0 ? Align::kLeft : Align::kRight;
                else
                    Fail("列中不认识的项 \"" + key + "\"");
            }
            if (column.field.empty())
                Fail("第 " + std::to_string(columns.size()) + " 列缺少 \"field\"");
        }
        return columns;
    }
    std::string Field(std::string field) const
    {
        const auto begin = bank_ ? std::begin(kBankFields) : std::begin(kVoucherFields);
        const auto end = bank_ ? std::end(kBankFields) : std::end(kVoucherFields);
        // On an unknown name the message lists the fields of this kind, so the layout can be
        // mended without looking them up.
        if (field != "text" && field != "empty" && std::find(begin, end, field) == end) {
            std::string all;
            for (auto f = begin; f != end; ++f)
                all += std::string(*f) + "、";
            Fail("不认识的列 \"" + field + "\"（可用 " + all + "text、empty）");
        }
        return field;
    }
    int Width(const nlohmann::json& value) const
    {
        // The range is tested as long long, before the value is narrowed to int, so a huge number
        // is refused rather than wrapped into the range.
        if (!value.is_number_integer() || value.get<long long>() < 1 ||
            value.get<long long>() > kWidestColumn)
            Fail("\"width\" 应为 1 到 " + std::to_string(kWidestColumn) + " 的整数");
        return value.get<int>();
    }

    // A view, not a copy: the name passed in must outlive the Reader.
    std::string_view file_;
    bool bank_;
};

MoneyLayout ReadLayout(const std::filesystem::path& file, bool bank)
{
    const std::string text = ReadDataFile(file);
    // The temporary from file.string() lives to the end of this statement, long enough for the
    // Reader's view of it. Splitting the construction from the call to Read would leave that view
    // dangling.
    return Reader(file.string(), bank).Read(text);
}

} // namespace

bool MoneyLayout::FixedWidth() const
{
    // One column without a width is enough to make the whole layout tab-separated. An empty list
    // would count as fixed, but Reader lets no layout without columns through.
    return std::all_of(columns.begin(), columns.end(), [](const LayoutColumn& c) { return c.width > 0; });
}

MoneyLayout ParseVoucherLayout(std::string_view json, std::string_view file)
{
    return Reader(file, false).Read(json);
}
MoneyLayout ParseBankLayout(std::string_view json, std::string_view file)
{
    return Reader(file, true).Read(json);
}
MoneyLayout ReadVoucherLayout(const std::filesystem::path& file) { return ReadLayout(file, false); }
MoneyLayout ReadBankLayout(const std::filesystem::path& file) { return ReadLayout(file, true); }

std::optional<std::filesystem::path> FindShippedFile(const std::filesystem::path& programDir,
                                                     std::string_view name)
{
    // A file beside the program wins over the one in the shared directory. With the program in
    // /opt/t/bin the second place is /opt/t/share/talvex.
    for (const auto& candidate : {programDir / name, programDir / ".." / "share" / "talvex" / name}) {
        std::error_code error;
        // With an error code, a directory that is missing or can't be looked into counts as not
        // having the file, and the search goes on instead of throwing.
        if (std::filesystem::is_regular_file(candidate, error))
            return candidate.lexically_normal();
    }
    return std::nullopt;
}

std::string ReadDataFile(const std::filesystem::path& file, std::uintmax_t largest)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error))
        throw LayoutError("文件不存在：" + file.string());
    // The size is asked for first so that an oversized file is refused without being loaded; one
    // of exactly `largest` bytes is accepted.
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    if (error)
        throw LayoutError("无法读取 " + file.string());
    if (size > largest)
        throw LayoutError("文件太大：" + file.string());
    std::ifstream in(file, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that could not be opened has its failure flag set without end of file, so it is
    // reported here rather than taken for an empty one.
    if (!in.good() && !in.eof())
        throw LayoutError("无法读取 " + file.string());
    return text;
}

// Converts finished UTF-8 text to the layout's encoding, or throws std::runtime_error rather than
// put a substitute for a character it can't convert.
std::string Encoded(std::string utf8, TextEncoding encoding)
{
    // ASCII is the same bytes in both encodings, so such text needs no converter and works even on
    // a system without GB18030. Empty text leaves here too, and the code below relies on having
    // something to convert.
    if (encoding == TextEncoding::kUtf8 ||
        std::all_of(utf8.begin(), utf8.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return utf8;
#ifdef _WIN32
    // Windows' own code page 54936 is GB18030. Where the system lacks it (wine), its two-byte part,
    // GBK (code page 936), serves for the texts it holds, byte for byte the same; a character GBK
    // lacks, or the euro sign (one byte in 936, two in GB18030), is then refused rather than guessed.
    for (std::size_t i = 0; i < utf8.size();) {
        // Goes through the whole text first, since the conversion to UTF-16 should get only valid
        // UTF-8; a decoded length of 0 marks a bad sequence.
        char32_t cp = 0;
        const std::size_t n = DecodeUtf8(utf8, i, cp);
        if (n == 0)
            throw std::runtime_error("文字无法转换为 GB18030 编码（不是有效的 UTF-8）");
        i += n;
    }
    const std::u16string wide = ToUtf16(utf8);
    const auto* units = reinterpret_cast<const wchar_t*>(wide.data());
    const int length = static_cast<int>(wide.size());
    // Calls the system twice, first for the size and then for the bytes. The length is given
    // explicitly, so no terminating null ends up in the result; an unsupported code page gives an
    // empty string.
    const auto convert = [&](unsigned page, DWORD flags, BOOL* lost) {
        const int size = WideCharToMultiByte(page, flags, units, length, nullptr, 0, nullptr, lost);
        std::string out(static_cast<std::size_t>(std::max(size, 0)), '\0');
        if (size > 0)
            WideCharToMultiByte(page, flags, units, length, out.data(), size, nullptr, lost);
        return out;
    };
    // The text is not empty at this point, so an empty result means failure. Windows requires a
    // null `lost` pointer for code page 54936.
    if (std::string out = convert(54936, 0, nullptr); !out.empty())
        return out;
    BOOL lost = FALSE;
    // Without this flag Windows may swap a character for one that looks like it and not report it
    // as lost.
    std::string out = convert(936, WC_NO_BEST_FIT_CHARS, &lost);
    if (out.empty() || lost || wide.find(u'\u20AC') != std::u16string::npos)
        throw std::runtime_error("本系统无法把文字转换为 GB18030 编码；请在格式文件中改用 UTF-8");
    return out;
#else
    iconv_t cd = iconv_open("GB18030", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1))
        throw std::runtime_error("本系统无法把文字转换为 GB18030 编码；请在格式文件中改用 UTF-8");
    // Closes the converter on each way out, the throw below included; iconv_t is a pointer here,
    // which lets a unique_ptr hold it.
    const std::unique_ptr<void, int (*)(iconv_t)> closer(cd, &iconv_close);
    // For the six bytes of 中文 the buffer has 28; the conversion writes 4, leaving outLeft at 24,
    // and the string is cut to 4 at the end.
    std::string out(utf8.size() * 2 + 16, '\0'); // GB18030 takes at most 4 bytes where UTF-8 takes 2 or more
    char* in = utf8.data();
    std::size_t inLeft = utf8.size(), outLeft = out.size();
    char* to = out.data();
    // The second call, with no input, flushes what the converter may still hold; it runs only when
    // the first has succeeded.
    if (iconv(cd, &in, &inLeft, &to, &outLeft) == static_cast<std::size_t>(-1) ||
        iconv(cd, nullptr, nullptr, &to, &outLeft) == static_cast<std::size_t>(-1))
        throw std::runtime_error("文字无法转换为 GB18030 编码（不是有效的 UTF-8）");
    out.resize(out.size() - outLeft);
    return out;
#endif
}

std::size_t TextWidth(std::string_view utf8, TextEncoding encoding)
{
    // In GB18030 a column's width counts bytes, so the text is really encoded to measure it, and a
    // character that can't be converted throws already here.
    if (encoding == TextEncoding::kGb18030)
        return Encoded(std::string(utf8), encoding).size();
    std::size_t width = 0;
    // An ASCII character counts 1 and any other 2, added at its first byte; continuation bytes add
    // nothing. 工资A gives 2 + 2 + 1 = 5.
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80)
            ++width;
        else if (byte >= 0xC0) // a character's first byte
            width += 2;
    }
    return width;
}

// Widens each column to its longest cell. Widths already set act as a minimum, since they are only
// ever raised.
void FitColumns(ledger::XlsxSheet& sheet)
{
    for (const std::vector<ledger::XlsxCell>& row : sheet.rows)
        for (std::size_t c = 0; c < row.size(); ++c) {
            const ledger::XlsxCell& cell = row[c];
            // Money shows grouped with two decimals (#,##0.00).
            const std::string money = iit::FormatMoney(cell.money);
            // The digits before the point, without ".00" and a minus sign; each full group of
            // three after the first digit adds a comma. -1234567.89 has 11 characters and 7
            // digits, so 2 commas make it 13, and the column gets 15.
            const std::size_t digits = money.size() - (cell.money < 0 ? 4 : 3);
            const std::size_t width = cell.kind == ledger::XlsxCell::Kind::kMoney
                ? money.size() + (digits - 1) / 3
                : TextWidth(cell.text, TextEncoding::kUtf8);
            // Rows may differ in length, so the list grows as a longer one turns up.
            if (sheet.columnWidths.size() <= c)
                sheet.columnWidths.resize(c + 1, 0);
            // A little room beside the text, and bold headings run wider.
            sheet.columnWidths[c] = std::max(sheet.columnWidths[c], static_cast<double>(width) + 2);
        }
}

std::string LayoutText(const TableCells& cells, const MoneyLayout& layout)
{
    if (!layout.FixedWidth())
        return Encoded(TableTsv(cells), layout.encoding);
    std::string out;
    for (std::size_t r = 0; r < cells.size(); ++r) {
        // Goes by the layout's columns, not the row's cells: a short row is filled up with blanks
        // so that its line keeps the full width.
        for (std::size_t c = 0; c < layout.columns.size(); ++c) {
            const LayoutColumn& column = layout.columns[c];
            const std::string cell = c < cells[r].size() ? cells[r][c] : std::string();
            const std::size_t width = TextWidth(cell, layout.encoding);
            // Refused rather than cut, as a shortened account or amount would still look like a
            // valid one. The check also keeps the subtraction below from wrapping round.
            if (width > static_cast<std::size_t>(column.width))
                throw std::runtime_error("第 " + std::to_string(r + 1) + " 行" +
                                         (column.heading.empty() ? "" : "“" + column.heading + "”") + "的“" +
                                         cell + "”比格式文件给的宽度 " + std::to_string(column.width) +
                                         " 宽");
            const std::string pad(static_cast<std::size_t>(column.width) - width, ' ');
            // In a column 10 wide, 123.45 aligned right gets four spaces before it; aligned left,
            // they follow it.
            out += column.align == Align::kRight ? pad + cell : cell + pad;
        }
        out += layout.lineEnd;
    }
    // Encoded only now, after the padding, whose widths were already measured for this encoding.
    return Encoded(std::move(out), layout.encoding);
}

// The flags in `money` go by column index; a column beyond their end counts as not money. The
// cells are taken by value because they are rewritten in place.
std::string LayoutCsv(TableCells cells, const MoneyLayout& layout, const std::vector<bool>& money)
{
    // A cell is left alone only if its column is flagged and its text parses as money. A heading
    // or a label in an amount column therefore still goes through SpreadsheetText.
    for (std::size_t r = 0; r < cells.size(); ++r)
        for (std::size_t c = 0; c < cells[r].size(); ++c)
            if (c >= money.size() || !money[c] || !iit::ParseMoney(cells[r][c]))
                cells[r][c] = SpreadsheetText(std::move(cells[r][c]));
    if (layout.encoding == TextEncoding::kUtf8)
        return TableCsv(cells);
    // The rows are joined in UTF-8 and converted together at the end, so quoting is done before
    // the encoding changes.
    std::string out;
    for (const std::vector<std::string>& row : cells)
        out += CsvRow(row, "\r\n");
    return Encoded(std::move(out), layout.encoding);
}

} // namespace payrun
