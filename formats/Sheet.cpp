// Reading CSV files, and telling them from XLSX files.
#include "formats/Sheet.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>

#include "core/Text.h"

namespace ledger {

namespace {

bool IsUtf8(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        // ASCII bytes skip the decoder. For the rest DecodeUtf8 gives the length of the character,
        // or 0 when the bytes are not valid. Empty text passes.
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            ++i;
            continue;
        }
        char32_t cp = 0;
        const std::size_t n = DecodeUtf8(text, i, cp);
        if (n == 0)
            return false;
        i += n;
    }
    return true;
}

std::string Gb18030ToUtf8(std::string_view bytes)
{
    iconv_t cd = iconv_open("UTF-8", "GB18030");
    if (cd == reinterpret_cast<iconv_t>(-1))
        throw SheetError("本系统无法转换 GB18030 编码的文字");
    // Closes the converter on each way out, the throws below included.
    const std::unique_ptr<void, int (*)(iconv_t)> closer(cd, &iconv_close);
    // Only a first guess at the size: a Chinese character of two bytes usually becomes three in
    // UTF-8, so the loop below seldom has to grow it.
    std::string out(bytes.size() * 2 + 16, '\0');
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    char* to = out.data();
    std::size_t toLeft = out.size();
    while (inLeft > 0) {
        if (iconv(cd, &in, &inLeft, &to, &toLeft) != static_cast<std::size_t>(-1))
            break;
        // E2BIG only means that the output is full. Any other error is a sequence that is invalid
        // or cut off at the end, so the bytes are not GB18030.
        if (errno != E2BIG)
            throw SheetError("文字编码既不是 UTF-8，也不是 GB18030");
        // The offset is taken before the resize, which may move the buffer and leave `to` pointing
        // into the old one. iconv has advanced `in` and `inLeft`, so the next call goes on where
        // this one stopped.
        const std::size_t used = static_cast<std::size_t>(to - out.data());
        out.resize(out.size() * 2);
        to = out.data() + used;
        toLeft = out.size() - used;
    }
    out.resize(static_cast<std::size_t>(to - out.data()));
    return out;
}

// The first cell whose text is not UTF-8, for a file whose byte-order mark said it would be.
std::string BadUtf8Message(const Sheet& sheet)
{
    for (std::size_t r = 0; r < sheet.size(); ++r) {
        const Sheet::Row row = sheet[r];
        for (std::size_t c = 0; c < row.size(); ++c)
            if (!IsUtf8(row[c]))
                return CellName(static_cast<std::size_t>(row.number), c) + "不是有效的 UTF-8 文字";
    }
    // Reached when no single cell is bad: dropping a quote that stood inside a character can join
    // its bytes into a valid one.
    return "文件以 UTF-8 标记开头，但其中的文字不是有效的 UTF-8";
}

// For bytes that are not all UTF-8: the line of the first that is not, when a whole line before
// it holds UTF-8 text beyond ASCII; else 0. Lines, not records: a cell split over lines is rare
// enough, and the number is only to be looked at.
int MixedEncodingLine(std::string_view bytes)
{
    bool earlier = false, thisLine = false;
    int line = 1;
    for (std::size_t i = 0; i < bytes.size();) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte < 0x80) {
            if (byte == '\n') {
                ++line;
                earlier = earlier || thisLine;
                thisLine = false;
            }
            ++i;
            continue;
        }
        char32_t cp = 0;
        const std::size_t n = DecodeUtf8(bytes, i, cp);
        if (n == 0)
            return earlier ? line : 0;
        thisLine = true;
        i += n;
    }
    return 0;
}

std::string MixedEncodingMessage(int row)
{
    return "文件的文字编码不统一，前面的行是 UTF-8，第 " + std::to_string(row) +
        " 行起有别的编码（如 GB18030）的文字；请把整个文件另存为同一种编码后再导入";
}

// The shift by 20 turns bytes into units of 1024 × 1024.
std::string TooBigMessage() { return "文件超过上限（" + std::to_string(kMaxTextBytes >> 20) + " MB）"; }

} // namespace

std::string CellName(std::size_t row, std::size_t column)
{
    // `row` is the number to show, while `column` counts from zero. The letters have no zero
    // digit, hence the c - 1 in both places: column 25 starts at c = 26 and gives Z alone, column
    // 27 starts at 28 and gives B, then A in front, so AB.
    std::string letters;
    for (std::size_t c = column + 1; c > 0; c = (c - 1) / 26)
        letters.insert(letters.begin(), static_cast<char>('A' + (c - 1) % 26));
    return "第 " + std::to_string(row) + " 行第 " + std::to_string(column + 1) + " 列（" + letters +
        std::to_string(row) + "）";
}

bool CellTooLong(std::string_view text)
{
    // A UTF-16 unit takes at least one UTF-8 byte, so only long text needs counting: one unit for
    // every byte that starts a character, two for those past the Basic Multilingual Plane.
    if (text.size() <= kMaxCellChars)
        return false;
    std::size_t units = 0;
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        // Continuation bytes have the form 10xxxxxx and add nothing. A character of three bytes
        // counts 1; one of four bytes starts at 0xF0 or above and counts 2, its surrogate pair.
        units += (b & 0xC0) != 0x80 ? 1 : 0;
        units += b >= 0xF0 ? 1 : 0;
    }
    return units > kMaxCellChars;
}

std::string CellTooLongMessage(std::size_t row, std::size_t column)
{
    return CellName(row, column) + "的文字超过上限（" + std::to_string(kMaxCellChars) + " 个字符）";
}

// Settles the encoding first, then splits the text in one pass into spans of the sheet's own
// buffer.
Sheet ParseCsv(std::string bytes)
{
    if (bytes.size() > kMaxTextBytes)
        throw SheetError(TooBigMessage());
    std::size_t i = 0;
    bool utf8 = true;
    int mixedRow = 0;
    if (std::string_view(bytes).starts_with("\xEF\xBB\xBF")) {
        i = 3;
        // With a byte-order mark GB18030 is not tried. A bad text is only remembered here and
        // reported after the split, when the message can name the cell.
        utf8 = IsUtf8(std::string_view(bytes).substr(3));
    } else if (!IsUtf8(bytes)) {
        // Found before the conversion, which replaces the bytes. It is kept even if the conversion
        // succeeds, because UTF-8 lines can also pass as GB18030 and come out as wrong characters;
        // HeaderNotFound then gives this as the reason.
        mixedRow = MixedEncodingLine(bytes);
        try {
            bytes = Gb18030ToUtf8(bytes);
        } catch (const SheetError&) {
            if (mixedRow == 0)
                throw;
            throw SheetError(MixedEncodingMessage(mixedRow));
        }
    }
    // Checked again because the conversion can make the text longer.
    if (bytes.size() > kMaxTextBytes)
        throw SheetError(TooBigMessage());
    const std::size_t n = bytes.size();
    // An estimate for the reservation alone: separators inside quotes are counted too, and the cap
    // keeps a file full of commas from reserving without bound.
    const auto cells = static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), ',') +
                                                std::count(bytes.begin(), bytes.end(), '\n')) +
        1;
    // The cells stay where they are in the file's text; a quoted one is unquoted in place, which
    // only ever moves its text to the left, over what has been read already.
    Sheet sheet;
    sheet.SetMixedEncodingRow(mixedRow);
    sheet.Reserve(0, std::min(cells, kMaxCells));
    // From here on the sheet holds the text, and `text` points into its buffer, so nothing may be
    // added to that buffer while the loop runs.
    char* text = sheet.AdoptText(std::move(bytes));
    std::size_t number = 0;
    // A line end at the very end of the file starts no further row, while an empty line between
    // others gives a row with one empty cell.
    while (i < n) {
        if (!sheet.AddRow(static_cast<int>(++number)))
            throw SheetError("行数超过上限（" + std::to_string(kMaxRows) + " 行）");
        // This may run with i == n: after a comma that ends the file, one more empty cell is
        // added.
        for (std::size_t column = 0;; ++column) { // a cell
            if (column >= kMaxColumns)
                throw SheetError(CellName(number, column) + "超过列数上限（" + std::to_string(kMaxColumns) +
                                 " 列）");
            if (sheet.CellCount() >= kMaxCells)
                throw SheetError("单元格总数超过上限（" + std::to_string(kMaxCells) + " 个）");
            const std::size_t start = i;
            std::size_t to = start; // where a quoted cell's text goes
            const bool quoted = i < n && text[i] == '"';
            const auto keep = [&](std::size_t from, std::size_t count) {
                // The ranges may overlap, so memcpy would not do.
                std::memmove(text + to, text + from, count);
                to += count;
            };
            if (quoted) {
                ++i;
                for (;;) {
                    const auto* quote = static_cast<const char*>(std::memchr(text + i, '"', n - i));
                    // Taking the rest of the file as one cell would silently drop every row after it.
                    if (quote == nullptr)
                        throw SheetError(CellName(number, column) + "的引号直到文件末尾都没有闭合");
                    const auto at = static_cast<std::size_t>(quote - text);
                    keep(i, at - i);
                    i = at + 1;
                    // A doubled quote stands for one quote, and a single one closes the cell. For
                    // "a""b" the a moves to offset 0, a quote is written at 1 and b moves to 2, so
                    // the span is the three characters a"b.
                    if (i < n && text[i] == '"') {
                        text[to++] = '"';
                        ++i;
                    } else {
                        break;
                    }
                }
            }
            // Unquoted text up to the cell's end (after a closing quote, any stray text joins it).
            std::size_t end = i;
            while (end < n && text[end] != ',' && text[end] != '\n' && text[end] != '\r')
                ++end;
            // An unquoted cell is already in place and only needs its end; a quoted one has its
            // tail moved up to its text, so "ab"c reads as abc.
            if (quoted)
                keep(i, end - i);
            else
                to = end;
            if (CellTooLong(std::string_view(text + start, to - start)))
                throw SheetError(CellTooLongMessage(number, column));
            sheet.AddSpan(start, to - start);
            i = end;
            if (i < n && text[i] == ',') {
                ++i;
                continue;
            }
            // CR, LF and CR LF each end one row; taking the pair together keeps an empty row from
            // appearing after each line.
            if (i < n && text[i] == '\r')
                ++i;
            if (i < n && text[i] == '\n')
                ++i;
            break;
        }
    }
    if (!utf8)
        throw SheetError(BadUtf8Message(sheet));
    return sheet;
}

Sheet::Row Sheet::operator[](std::size_t r) const
{
    Row row;
    row.number = rows_[r].number;
    row.sheet_ = this;
    row.first_ = rows_[r].first;
    // A row stores only where its cells start: they end where the next row's start, or at the last
    // cell for the last row. The Row points back to this sheet, so the sheet must outlive it. `r`
    // is not checked.
    row.count_ = (r + 1 < rows_.size() ? rows_[r + 1].first : cells_.size()) - rows_[r].first;
    return row;
}

void Sheet::Reserve(std::size_t textBytes, std::size_t cells)
{
    text_.reserve(textBytes);
    cells_.reserve(cells);
}

bool Sheet::AddRow(int number)
{
    if (rows_.size() >= kMaxRows)
        return false;
    // The new row starts at the end of the cells, so only the last row can still gain cells.
    rows_.push_back(RowSpan{number, cells_.size()});
    return true;
}

// Works on the row added last, so AddRow must have succeeded before. A cell that already has text
// is kept and reported as Taken, while an empty one may be set. The limits are checked before
// anything changes.
Sheet::SetResult Sheet::SetCell(std::size_t column, std::string_view text)
{
    const std::size_t first = rows_.back().first;
    const std::size_t width = cells_.size() - first;
    if (column < width && cells_[first + column].length != 0)
        return SetResult::Taken;
    if (text_.size() + text.size() > kMaxTextBytes)
        return SetResult::TooMuchText;
    if (column >= width) {
        if (first + column >= kMaxCells)
            return SetResult::TooManyCells;
        // Cells skipped on the way become empty: in a row of one cell, setting column 3 makes the
        // width 4, with columns 1 and 2 empty.
        cells_.resize(first + column + 1, Span{0, 0});
    }
    // The span takes the buffer's present size as its start, so it has to be set before the
    // append.
    cells_[first + column] =
        Span{static_cast<std::uint32_t>(text_.size()), static_cast<std::uint32_t>(text.size())};
    text_.append(text);
    return SetResult::Set;
}

void Sheet::MarkLostDigits(std::size_t column)
{
    // The mark is the cell's index in the whole sheet, not in its row, and the list is kept
    // sorted.
    const std::size_t cell = rows_.back().first + column;
    // Cells come in order but for the odd XLSX file.
    lostDigits_.insert(std::upper_bound(lostDigits_.begin(), lostDigits_.end(), cell), cell);
}

std::string HeaderNotFound(const Sheet& sheet, std::string_view reason)
{
    return "找不到标题行：" +
        (sheet.MixedEncodingRow() == 0 ? std::string(reason)
                                       : MixedEncodingMessage(sheet.MixedEncodingRow()));
}

Sheet ReadSheet(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw SheetError("无法打开 " + path.string());
    // A SheetError from any of the readers is thrown again with the path in front; the one above
    // names the path itself.
    try {
        // A zip archive is what an XLSX file is; it is read part by part, never whole.
        char magic[4] = {};
        in.read(magic, sizeof magic);
        if (in.gcount() == 4 && std::string_view(magic, 4) == std::string_view("PK\x03\x04", 4)) {
            in.close();
            return ReadXlsx(path);
        }
        // An OLE2 compound file: what an .xls workbook is.
        if (in.gcount() == 4 && std::string_view(magic, 4) == std::string_view("\xD0\xCF\x11\xE0", 4)) {
            in.close();
            return ReadXls(path);
        }
        // The bytes read for the signature belong to the text and go back in front. A file under
        // four bytes has already ended the stream, so the loop below adds nothing.
        std::string bytes(magic, static_cast<std::size_t>(in.gcount()));
        std::error_code error;
        const auto size = std::filesystem::file_size(path, error);
        // Refuses a large file before reading it. When the size cannot be had, the check in the
        // loop still holds the limit.
        if (!error && size > kMaxTextBytes)
            throw SheetError(TooBigMessage());
        if (!error)
            bytes.reserve(static_cast<std::size_t>(size));
        char buffer[1 << 16];
        // The last, partial block makes read fail, yet its bytes count, hence the test of gcount.
        while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
            bytes.append(buffer, static_cast<std::size_t>(in.gcount()));
            if (bytes.size() > kMaxTextBytes)
                throw SheetError(TooBigMessage());
        }
        if (in.bad())
            throw SheetError("无法读取");
        return ParseCsv(std::move(bytes));
    } catch (const SheetError& e) {
        throw SheetError(path.string() + "：" + e.what());
    }
}

// Rewrites a stored decimal number without an exponent and with at most 15 significant digits,
// working on the digits as text so that no binary rounding comes in. Gives empty text for anything
// that is not entirely a number.
std::string SpreadsheetNumberText(std::string_view stored)
{
    std::size_t i = 0;
    bool negative = false;
    if (i < stored.size() && (stored[i] == '-' || stored[i] == '+'))
        negative = stored[i++] == '-';
    // value = 0.digits × 10^point
    std::string digits;
    long point = 0;
    bool seenDot = false, seenDigit = false;
    for (; i < stored.size(); ++i) {
        const char c = stored[i];
        if (c >= '0' && c <= '9') {
            seenDigit = true;
            // Leading zeros are not kept, but after the dot each moves the point: 0.05 becomes
            // digits 5 with point -1, that is 0.5 × 10^-1.
            if (digits.empty() && c == '0') {
                if (seenDot)
                    --point;
                continue;
            }
            digits += c;
            if (!seenDot)
                ++point;
        } else if (c == '.' && !seenDot) {
            seenDot = true;
        } else {
            break;
        }
    }
    if (!seenDigit)
        return {};
    if (i < stored.size()) {
        if (stored[i] != 'e' && stored[i] != 'E')
            return {};
        ++i;
        bool expNegative = false;
        if (i < stored.size() && (stored[i] == '-' || stored[i] == '+'))
            expNegative = stored[i++] == '-';
        if (i == stored.size())
            return {};
        long exponent = 0;
        for (; i < stored.size(); ++i) {
            // The bound is tested before each multiplication, so a long exponent cannot overflow.
            if (stored[i] < '0' || stored[i] > '9' || exponent > 100000)
                return {};
            exponent = exponent * 10 + (stored[i] - '0');
        }
        point += expNegative ? -exponent : exponent;
    }
    // Rounds by the sixteenth digit: 0.30000000000000004 has 0 there and becomes 0.3.
    if (digits.size() > 15) {
        const bool up = digits[15] >= '5';
        digits.resize(15);
        if (up) {
            std::size_t k = digits.size();
            while (k > 0 && digits[k - 1] == '9')
                digits[--k] = '0';
            // All digits were nines: seventeen nines after the dot turn into a 1 with zeros, and
            // the point moves one place, giving 1.
            if (k == 0) {
                digits.insert(digits.begin(), '1');
                digits.pop_back();
                ++point;
            } else {
                ++digits[k - 1];
            }
        }
    }
    while (!digits.empty() && digits.back() == '0')
        digits.pop_back();
    // Zero loses its sign and exponent, so -0.00 gives 0. This comes before the range check, which
    // would otherwise refuse a zero with a large exponent.
    if (digits.empty())
        return "0";
    // Bounds the zeros written below, which a short text such as 1e99999 could otherwise make very
    // many.
    if (point > 400 || point < -400)
        return {};
    std::string out = negative ? "-" : "";
    // The three cases by where the point falls: before the digits (5 with point -1 gives 0.05),
    // after them (12e3 has digits 12 and point 5, giving 12000), or among them (125 with point 2
    // gives 12.5).
    if (point <= 0) {
        out += "0." + std::string(static_cast<std::size_t>(-point), '0') + digits;
    } else if (static_cast<std::size_t>(point) >= digits.size()) {
        out += digits + std::string(static_cast<std::size_t>(point) - digits.size(), '0');
    } else {
        out += digits.substr(0, static_cast<std::size_t>(point)) + "." +
            digits.substr(static_cast<std::size_t>(point));
    }
    return out;
}

bool NumberLostDigits(std::string_view number)
{
    if (number.starts_with('-'))
        number.remove_prefix(1);
    // Only the digits before the dot count, or all of them when there is no dot: sixteen whole
    // digits give true, a long fraction does not.
    return std::min(number.find('.'), number.size()) > 15;
}

} // namespace ledger
