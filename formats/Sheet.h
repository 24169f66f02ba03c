#pragma once
// A spreadsheet's first sheet as rows of text cells, from a CSV file (UTF-8, with or without a
// byte-order mark, else GB18030 as spreadsheet programs on Chinese Windows save it), an XLSX
// file (shared and inline strings, numbers) or a legacy .xls workbook (the tax client's exports).
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace ledger {

// The file cannot be read as a sheet; what() names the file and the reason.
class SheetError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Limits no real pay sheet comes near (Excel's own where it has one). A file past one is refused
// before it can take the machine's memory: an XLSX file is a zip archive, and a few compressed
// megabytes can unpack to billions of rows or one endless cell.
inline constexpr std::size_t kMaxRows = 1048576; // Excel's last row
inline constexpr std::size_t kMaxColumns = 1000; // a pay sheet has a few dozen
inline constexpr std::size_t kMaxCellChars = 32767; // Excel's, counted in UTF-16 units as it does
inline constexpr std::size_t kMaxCells = std::size_t{1} << 24; // counting the empty ones left of a row's last
inline constexpr std::size_t kMaxSharedStrings = std::size_t{1} << 24;
inline constexpr std::size_t kMaxTextBytes = std::size_t{256} << 20; // all the cells' text; a CSV file
inline constexpr std::uint64_t kMaxPartBytes = std::uint64_t{1} << 30; // one XML part, unpacked

// How the readers name a cell in a message: "第 3 行第 6 列（F3）". Columns from 0.
std::string CellName(std::size_t row, std::size_t column);
// True when the UTF-8 text is longer than kMaxCellChars. Cheap for short text.
bool CellTooLong(std::string_view text);
std::string CellTooLongMessage(std::size_t row, std::size_t column);

// The cells of every row in one buffer: a sheet of 100,000 rows is a few allocations, not millions.
class Sheet {
public:
    class Row {
    public:
        int number = 0; // as a spreadsheet shows it: the file's first row is 1
        std::size_t size() const { return count_; }
        // UTF-8; "" past the row's last cell.
        std::string_view operator[](std::size_t column) const
        {
            return column < count_ ? sheet_->CellText(first_ + column) : std::string_view();
        }
        // True when the cell was a number of more integer digits than a spreadsheet keeps
        // (Sheet::MarkLostDigits): the digits it shows after the 15th are zeros, not the ones typed.
        bool LostDigits(std::size_t column) const
        {
            return column < count_ && sheet_->LostDigits(first_ + column);
        }

    private:
        friend class Sheet;
        const Sheet* sheet_ = nullptr;
        std::size_t first_ = 0, count_ = 0;
    };

    std::size_t size() const { return rows_.size(); } // ascending numbers; empty rows may be left out
    bool empty() const { return rows_.empty(); }
    Row operator[](std::size_t r) const;

    // Room for this much cell text and this many cells, so a big file is not copied as it grows.
    void Reserve(std::size_t textBytes, std::size_t cells);
    // False, and no row added, past kMaxRows rows.
    bool AddRow(int number);
    enum class SetResult { Set, Taken, TooManyCells, TooMuchText };
    // Sets the last row's cell at `column`, in any order (a gap reads as ""). Nothing is set when
    // that cell holds text already, or past kMaxCells cells or kMaxTextBytes of text.
    SetResult SetCell(std::size_t column, std::string_view text);
    // For a reader that leaves the cells where they are in the file's text: the text becomes the
    // sheet's (its address is given back for the reader to work in), and the last row's next cell
    // is `length` bytes of it from `offset`.
    char* AdoptText(std::string text)
    {
        text_ = std::move(text);
        return text_.data();
    }
    void AddSpan(std::size_t offset, std::size_t length)
    {
        cells_.push_back(Span{static_cast<std::uint32_t>(offset), static_cast<std::uint32_t>(length)});
    }
    std::size_t CellCount() const { return cells_.size(); }

    // What the file says of its cells beyond their text, for the readers' messages.
    // The rows the file hides (an XLSX row marked hidden), by number, ascending.
    const std::vector<int>& HiddenRows() const { return hiddenRows_; }
    void HideLastRow() { hiddenRows_.push_back(rows_.back().number); }
    // The last row's cell at `column` was a number past 15 significant integer digits: an
    // 18-digit 证件号码 typed into a number cell keeps only its first 15.
    void MarkLostDigits(std::size_t column);
    // A CSV file whose first rows are UTF-8 and whose later ones are not (pasted together from
    // two files): the first row that is not, else 0. Such a file is read as GB18030 throughout,
    // which garbles its UTF-8 rows, the header among them.
    int MixedEncodingRow() const { return mixedEncodingRow_; }
    void SetMixedEncodingRow(int row) { mixedEncodingRow_ = row; }
    // Offsets are 32 bits, which halves the cells' memory.
    static_assert(kMaxTextBytes <= UINT32_MAX);

private:
    struct RowSpan {
        int number;
        std::size_t first; // in cells_
    };
    struct Span {
        std::uint32_t offset, length; // in text_
    };
    std::string_view CellText(std::size_t cell) const
    {
        return std::string_view(text_).substr(cells_[cell].offset, cells_[cell].length);
    }
    bool LostDigits(std::size_t cell) const
    {
        return !lostDigits_.empty() && std::binary_search(lostDigits_.begin(), lostDigits_.end(), cell);
    }
    std::string text_;
    std::vector<Span> cells_;
    std::vector<RowSpan> rows_;
    std::vector<int> hiddenRows_;
    std::vector<std::size_t> lostDigits_; // cells, by their index in cells_, ascending
    int mixedEncodingRow_ = 0;
};

// Why no header row was found: `reason`, or what garbled the header of a file of mixed encodings.
std::string HeaderNotFound(const Sheet& sheet, std::string_view reason);

// Reads a CSV, XLSX or .xls file, told apart by their first bytes. Throws SheetError.
Sheet ReadSheet(const std::filesystem::path& path);

// CSV text as RFC 4180 has it (quoted cells may hold commas, quotes and line ends; a row is one
// record, however many lines it takes). Throws SheetError for text that is neither UTF-8 nor
// GB18030 (after a UTF-8 byte-order mark, text that is not UTF-8), a quote never closed, or a
// sheet past the limits above.
Sheet ParseCsv(std::string bytes);

// An XLSX file's first sheet. Throws SheetError.
Sheet ReadXlsx(const std::filesystem::path& path);

// An .xls workbook's first sheet (BIFF8, through FreeXL where the build has it). Throws SheetError.
Sheet ReadXls(const std::filesystem::path& path);

// A number cell's stored text ("1234.5", "8000.0100000000002", "1.5E-2") as a plain decimal,
// rounded to the 15 significant digits a spreadsheet shows: "8000.01", "0.015". Digits only, no
// binary fraction on the way. Empty when it is not a number.
std::string SpreadsheetNumberText(std::string_view stored);
// True when SpreadsheetNumberText's `number` has more than 15 integer digits, the zeros after the
// 15th standing for digits the spreadsheet did not keep.
bool NumberLostDigits(std::string_view number);

} // namespace ledger
