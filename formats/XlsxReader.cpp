// Reading the first visible sheet of an XLSX file: a zip archive (minizip) of XML parts (expat).
// The workbook names its sheets in order, its relationships say which part holds each, and cells
// refer to the shared strings by index or hold inline strings or numbers.
#include "formats/Sheet.h"

#include <expat.h>
#include <minizip/unzip.h>
#ifdef _WIN32
#include <minizip/iowin32.h>
#endif

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ledger {

namespace {

struct ZipCloser {
    void operator()(void* zip) const { unzClose(zip); }
};
using Zip = std::unique_ptr<void, ZipCloser>;

struct ParserFree {
    void operator()(XML_Parser parser) const { XML_ParserFree(parser); }
};

// The element's local name, without a namespace prefix.
std::string_view LocalName(const XML_Char* name)
{
    std::string_view n(name);
    const std::size_t colon = n.rfind(':');
    return colon == std::string_view::npos ? n : n.substr(colon + 1);
}

const XML_Char* Attribute(const XML_Char** attributes, std::string_view name)
{
    for (int i = 0; attributes[i] != nullptr; i += 2)
        if (LocalName(attributes[i]) == name)
            return attributes[i + 1];
    return nullptr;
}

// Feeds one part of the archive to an expat parser; false when the part is not there.
template <class Handler> bool ParsePart(void* zip, const std::string& name, Handler& handler)
{
    if (unzLocateFile(zip, name.c_str(), 0) != UNZ_OK)
        return false;
    if (unzOpenCurrentFile(zip) != UNZ_OK)
        throw SheetError("文件中的 " + name + " 无法读取");
    const std::unique_ptr<XML_ParserStruct, ParserFree> parser(XML_ParserCreate("UTF-8"));
    XML_SetUserData(parser.get(), &handler);
    handler.parser = parser.get();
    XML_SetElementHandler(
        parser.get(),
        [](void* data, const XML_Char* element, const XML_Char** attributes) {
            // After a failure expat may still report what it has in hand.
            if (auto* h = static_cast<Handler*>(data); h->error.empty())
                h->Start(LocalName(element), attributes);
        },
        [](void* data, const XML_Char* element) {
            if (auto* h = static_cast<Handler*>(data); h->error.empty())
                h->End(LocalName(element));
        });
    XML_SetCharacterDataHandler(parser.get(), [](void* data, const XML_Char* text, int length) {
        if (auto* h = static_cast<Handler*>(data); h->error.empty())
            h->Text(std::string_view(text, static_cast<std::size_t>(length)));
    });
    // Fed a chunk at a time, so a part is never unpacked whole; past the limit it is a bomb.
    char buffer[1 << 16];
    bool ok = true;
    std::uint64_t unpacked = 0;
    for (;;) {
        const int n = unzReadCurrentFile(zip, buffer, sizeof buffer);
        if (n < 0) {
            ok = false;
            break;
        }
        unpacked += static_cast<std::uint64_t>(n);
        if (unpacked > kMaxPartBytes) {
            unzCloseCurrentFile(zip);
            throw SheetError("文件中的 " + name + " 解压后超过上限（" + std::to_string(kMaxPartBytes >> 20) +
                             " MB）");
        }
        if (XML_Parse(parser.get(), buffer, n, n == 0) == XML_STATUS_ERROR) {
            ok = false;
            break;
        }
        if (n == 0)
            break;
    }
    const bool crcOk = unzCloseCurrentFile(zip) == UNZ_OK;
    if (!handler.error.empty())
        throw SheetError(handler.error);
    if (!ok && XML_GetErrorCode(parser.get()) == XML_ERROR_NO_MEMORY)
        throw SheetError("文件中的 " + name + " 无法读取（内存不足）");
    if (!ok && XML_GetErrorCode(parser.get()) == XML_ERROR_INVALID_TOKEN) {
        // What bytes that are not UTF-8 come to; the cell being read says where to look.
        const std::string where = handler.Where();
        throw SheetError("文件中的 " + name + " 已损坏（" + (where.empty() ? "" : where + "有") +
                         "不是 UTF-8 的文字或不合规的 XML）");
    }
    if (!ok || !crcOk)
        throw SheetError("文件中的 " + name + " 已损坏");
    return true;
}

// What every part's handler has: a way to stop the parse with a reason (exceptions must not
// pass through expat's C frames).
struct PartHandler {
    XML_Parser parser = nullptr;
    std::string error;
    void Fail(std::string reason)
    {
        if (error.empty())
            error = std::move(reason);
        XML_StopParser(parser, XML_FALSE);
    }
    std::string Where() const { return {}; } // the cell being read, for a worksheet
};

// The first sheet a spreadsheet shows: a hidden one is often a helper table or last year's.
struct FirstVisibleSheetId : PartHandler {
    std::string id;
    bool anySheet = false;
    void Start(std::string_view element, const XML_Char** attributes)
    {
        if (element != "sheet" || !id.empty())
            return;
        anySheet = true;
        if (const XML_Char* state = Attribute(attributes, "state"); state != nullptr &&
            (std::string_view(state) == "hidden" || std::string_view(state) == "veryHidden"))
            return;
        if (const XML_Char* r = Attribute(attributes, "id"))
            id = r;
    }
    void End(std::string_view) {}
    void Text(std::string_view) {}
};

struct Relationships : PartHandler {
    std::string wanted, target;
    void Start(std::string_view element, const XML_Char** attributes)
    {
        if (element != "Relationship")
            return;
        const XML_Char* id = Attribute(attributes, "Id");
        const XML_Char* to = Attribute(attributes, "Target");
        if (id != nullptr && to != nullptr && wanted == id)
            target = to;
    }
    void End(std::string_view) {}
    void Text(std::string_view) {}
};

// One text for all the strings, as Sheet keeps its cells: a table of millions of strings is a
// few allocations.
struct SharedStrings : PartHandler {
    struct Span {
        std::uint32_t offset, length;
    };
    std::string text;
    std::vector<Span> spans;
    bool inItem = false, inText = false;
    int phonetic = 0; // inside <rPh>: a reading aid, not the cell's text

    std::size_t size() const { return spans.size(); }
    std::string_view operator[](std::size_t i) const
    {
        return std::string_view(text).substr(spans[i].offset, spans[i].length);
    }
    std::string TooLong() const
    {
        return "第 " + std::to_string(spans.size()) + " 个共享字符串的文字超过上限（" +
            std::to_string(kMaxCellChars) + " 个字符）";
    }
    void Start(std::string_view element, const XML_Char**)
    {
        if (element == "si") {
            if (spans.size() >= kMaxSharedStrings)
                return Fail("共享字符串个数超过上限（" + std::to_string(kMaxSharedStrings) + " 个）");
            inItem = true;
            spans.push_back(Span{static_cast<std::uint32_t>(text.size()), 0});
        } else if (element == "rPh") {
            ++phonetic;
        } else if (element == "t") {
            inText = inItem && phonetic == 0;
        }
    }
    void End(std::string_view element)
    {
        if (element == "si") {
            inItem = false;
            if (CellTooLong((*this)[spans.size() - 1]))
                Fail(TooLong());
        } else if (element == "rPh") {
            --phonetic;
        } else if (element == "t") {
            inText = false;
        }
    }
    void Text(std::string_view part)
    {
        if (!inText)
            return;
        // A UTF-16 unit takes at most three bytes: past that many, the string is too long already.
        if (spans.back().length + part.size() > 3 * kMaxCellChars)
            return Fail(TooLong());
        if (text.size() + part.size() > kMaxTextBytes)
            return Fail("共享字符串的文字总量超过上限（" + std::to_string(kMaxTextBytes >> 20) + " MB）");
        text += part;
        spans.back().length += static_cast<std::uint32_t>(part.size());
    }
};

// "BC12" to its column, 0 for A; -1 when it does not start with a column's letters. Past any
// real column the count stops growing: it is refused either way.
long ColumnOf(const char* reference)
{
    long column = 0;
    bool any = false;
    for (; *reference >= 'A' && *reference <= 'Z'; ++reference) {
        column = std::min(column * 26 + (*reference - 'A' + 1), 1000000L);
        any = true;
    }
    return any ? column - 1 : -1;
}

// A row's number, past kMaxRows as kMaxRows + 1; 0 when it is not a number.
std::size_t RowNumberOf(const char* text)
{
    std::size_t number = 0;
    if (*text == '\0')
        return 0;
    for (; *text != '\0'; ++text) {
        if (*text < '0' || *text > '9')
            return 0;
        number = std::min(number * 10 + static_cast<std::size_t>(*text - '0'), kMaxRows + 1);
    }
    return number;
}

struct Worksheet : PartHandler {
    const SharedStrings* shared = nullptr;
    Sheet sheet;
    std::size_t lastRow = 0;
    bool inRow = false;
    std::size_t nextColumn = 0;
    std::size_t cellColumn = 0;
    std::string cellType, value;
    bool inValue = false, inInline = false, inCell = false;
    bool formula = false, valueElement = false; // the cell has <f>, <v>
    int phonetic = 0;

    void Start(std::string_view element, const XML_Char** attributes)
    {
        if (element == "row") {
            const XML_Char* r = Attribute(attributes, "r");
            const std::size_t number = r != nullptr ? RowNumberOf(r) : 0;
            if (number != 0 && number <= lastRow)
                return Fail("第 " + std::to_string(number) + " 行出现在第 " + std::to_string(lastRow) +
                            " 行之后");
            lastRow = number != 0 ? number : lastRow + 1;
            if (lastRow > kMaxRows || !sheet.AddRow(static_cast<int>(lastRow)))
                return Fail("行数超过上限（" + std::to_string(kMaxRows) + " 行）");
            inRow = true;
            nextColumn = 0;
            if (const XML_Char* hidden = Attribute(attributes, "hidden");
                hidden != nullptr && (std::string_view(hidden) == "1" || std::string_view(hidden) == "true"))
                sheet.HideLastRow();
        } else if (element == "c" && inRow) {
            const XML_Char* r = Attribute(attributes, "r");
            const long column = r != nullptr ? ColumnOf(r) : -1;
            cellColumn = column >= 0 ? static_cast<std::size_t>(column) : nextColumn;
            // A cell names its row too: one that names another row than the one it is in is
            // not a place a spreadsheet could have put it.
            if (column >= 0) {
                const char* digits = r;
                while (*digits >= 'A' && *digits <= 'Z')
                    ++digits;
                const std::size_t row = RowNumberOf(digits);
                if (row != 0 && row != lastRow)
                    return Fail(CellName(lastRow, cellColumn) + "写在第 " + std::to_string(lastRow) +
                                " 行里，却标为第 " + std::to_string(row) + " 行");
            }
            if (cellColumn >= kMaxColumns)
                return Fail(CellName(lastRow, cellColumn) + "超过列数上限（" + std::to_string(kMaxColumns) +
                            " 列）");
            const XML_Char* t = Attribute(attributes, "t");
            cellType = t != nullptr ? t : "n";
            value.clear();
            inCell = true;
            formula = valueElement = false;
        } else if (inCell && element == "f") {
            formula = true;
        } else if (inCell && element == "v") {
            inValue = valueElement = true;
        } else if (inCell && element == "is") {
            inInline = true;
        } else if (inInline && element == "rPh") {
            ++phonetic;
        } else if (inInline && element == "t" && phonetic == 0) {
            inValue = true;
        }
    }
    void End(std::string_view element)
    {
        if (element == "v" || element == "t") {
            inValue = false;
        } else if (element == "rPh") {
            --phonetic;
        } else if (element == "is") {
            inInline = false;
        } else if (element == "c" && inCell) {
            inCell = false;
            nextColumn = cellColumn + 1;
            std::string_view text = value;
            std::string number;
            // What the cell shows is not in the file: read as empty, it would be a 0 unseen. A
            // formula giving "" keeps an empty value of type str.
            if (formula && value.empty() && !(cellType == "str" && valueElement))
                return Fail(
                    CellName(lastRow, cellColumn) +
                    "是公式，但文件中没有保存它的计算结果：请在表格程序中打开此文件，重新计算后保存，再导入");
            // TRUE would read as 1 (an amount of 1.00, or 是).
            if (cellType == "b" && !value.empty())
                return Fail(CellName(lastRow, cellColumn) + "是逻辑值 " + (value == "0" ? "FALSE" : "TRUE") +
                            "，不是数字或文字");
            if (cellType == "s") {
                char* end = nullptr;
                const unsigned long index = std::strtoul(value.c_str(), &end, 10);
                if (end == value.c_str() || *end != '\0' || index >= shared->size())
                    return Fail(CellName(lastRow, cellColumn) + "引用了不存在的共享字符串");
                text = (*shared)[index];
            } else if (cellType == "n" && !value.empty()) {
                number = SpreadsheetNumberText(value);
                if (!number.empty())
                    text = number;
            } // else inlineStr, str (a formula's text), e: the text as it is
            if (text.empty())
                return;
            if (CellTooLong(text))
                return Fail(CellTooLongMessage(lastRow, cellColumn));
            switch (sheet.SetCell(cellColumn, text)) {
            case Sheet::SetResult::Set:
                if (!number.empty() && NumberLostDigits(number))
                    sheet.MarkLostDigits(cellColumn);
                return;
            case Sheet::SetResult::Taken:
                return Fail(CellName(lastRow, cellColumn) + "出现了两次");
            case Sheet::SetResult::TooManyCells:
                return Fail("单元格总数超过上限（" + std::to_string(kMaxCells) + " 个）");
            case Sheet::SetResult::TooMuchText:
                return Fail("单元格文字总量超过上限（" + std::to_string(kMaxTextBytes >> 20) + " MB）");
            }
        } else if (element == "row" && inRow) {
            inRow = false;
        }
    }
    std::string Where() const { return inCell ? CellName(lastRow, cellColumn) : std::string(); }
    void Text(std::string_view text)
    {
        if (!inValue)
            return;
        if (value.size() + text.size() > 3 * kMaxCellChars) // see SharedStrings::Text
            return Fail(CellTooLongMessage(lastRow, cellColumn));
        value += text;
    }
};

// The archive path of a relationship's target: absolute, or relative to the workbook's folder.
std::string PartPath(const std::string& target)
{
    return target.starts_with('/') ? target.substr(1) : "xl/" + target;
}

} // namespace

Sheet ReadXlsx(const std::filesystem::path& path)
{
#ifdef _WIN32
    // The path is wide there: Windows' own file calls open it, whatever its characters.
    zlib_filefunc64_def files;
    fill_win32_filefunc64W(&files);
    const Zip zip(unzOpen2_64(path.c_str(), &files));
#else
    const Zip zip(unzOpen64(path.c_str()));
#endif
    if (!zip)
        throw SheetError("不是 XLSX 文件（压缩包无法打开）");
    FirstVisibleSheetId first;
    if (!ParsePart(zip.get(), "xl/workbook.xml", first) || (first.id.empty() && !first.anySheet))
        throw SheetError("不是 XLSX 文件（没有含工作表的工作簿）");
    if (first.id.empty())
        throw SheetError("工作簿的工作表都是隐藏的：请在表格程序中取消隐藏要导入的工作表");
    Relationships rels;
    rels.wanted = first.id;
    if (!ParsePart(zip.get(), "xl/_rels/workbook.xml.rels", rels) || rels.target.empty())
        throw SheetError("文件中没有工作簿的第一张工作表");
    SharedStrings shared;
    ParsePart(zip.get(), "xl/sharedStrings.xml", shared); // absent when every cell is a number
    Worksheet worksheet;
    worksheet.shared = &shared;
    if (!ParsePart(zip.get(), PartPath(rels.target), worksheet))
        throw SheetError("文件中没有工作簿的第一张工作表");
    return std::move(worksheet.sheet);
}

} // namespace ledger
