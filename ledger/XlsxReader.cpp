// Reading the first sheet of an XLSX file: a zip archive (minizip) of XML parts (expat). The
// workbook names its sheets in order, its relationships say which part holds each, and cells
// refer to the shared strings by index or hold inline strings or numbers.
#include "ledger/Sheet.h"

#include <expat.h>
#include <minizip/unzip.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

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
            static_cast<Handler*>(data)->Start(LocalName(element), attributes);
        },
        [](void* data, const XML_Char* element) { static_cast<Handler*>(data)->End(LocalName(element)); });
    XML_SetCharacterDataHandler(parser.get(), [](void* data, const XML_Char* text, int length) {
        static_cast<Handler*>(data)->Text(std::string_view(text, static_cast<std::size_t>(length)));
    });
    char buffer[1 << 16];
    bool ok = true;
    for (;;) {
        const int n = unzReadCurrentFile(zip, buffer, sizeof buffer);
        if (n < 0) {
            ok = false;
            break;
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
};

struct FirstSheetId : PartHandler {
    std::string id;
    void Start(std::string_view element, const XML_Char** attributes)
    {
        if (element == "sheet" && id.empty())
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

struct SharedStrings : PartHandler {
    std::vector<std::string> strings;
    bool inItem = false, inText = false;
    int phonetic = 0; // inside <rPh>: a reading aid, not the cell's text
    void Start(std::string_view element, const XML_Char**)
    {
        if (element == "si") {
            inItem = true;
            strings.emplace_back();
        } else if (element == "rPh") {
            ++phonetic;
        } else if (element == "t") {
            inText = inItem && phonetic == 0;
        }
    }
    void End(std::string_view element)
    {
        if (element == "si")
            inItem = false;
        else if (element == "rPh")
            --phonetic;
        else if (element == "t")
            inText = false;
    }
    void Text(std::string_view text)
    {
        if (inText)
            strings.back() += text;
    }
};

// "BC12" to its column, 0 for A; -1 when it is not a cell reference.
int ColumnOf(const char* reference)
{
    int column = 0;
    bool any = false;
    for (; *reference >= 'A' && *reference <= 'Z'; ++reference) {
        column = column * 26 + (*reference - 'A' + 1);
        any = true;
        if (column > 16384)
            return -1;
    }
    return any ? column - 1 : -1;
}

struct Worksheet : PartHandler {
    const std::vector<std::string>* shared = nullptr;
    Sheet sheet;
    int lastRow = 0;
    bool inRow = false;
    int nextColumn = 0;
    int cellColumn = 0;
    std::string cellType, value;
    bool inValue = false, inInline = false, inCell = false;
    int phonetic = 0;

    void Start(std::string_view element, const XML_Char** attributes)
    {
        if (element == "row") {
            const XML_Char* r = Attribute(attributes, "r");
            const int number = r != nullptr ? std::atoi(r) : 0;
            lastRow = number > 0 ? number : lastRow + 1;
            sheet.AddRow(lastRow);
            inRow = true;
            nextColumn = 0;
        } else if (element == "c" && inRow) {
            const XML_Char* r = Attribute(attributes, "r");
            const int column = r != nullptr ? ColumnOf(r) : -1;
            cellColumn = column >= 0 ? column : nextColumn;
            const XML_Char* t = Attribute(attributes, "t");
            cellType = t != nullptr ? t : "n";
            value.clear();
            inCell = true;
        } else if (inCell && element == "v") {
            inValue = true;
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
            std::string text;
            if (cellType == "s") {
                char* end = nullptr;
                const unsigned long index = std::strtoul(value.c_str(), &end, 10);
                if (end == value.c_str() || index >= shared->size())
                    return Fail("有单元格引用了不存在的共享字符串");
                text = (*shared)[index];
            } else if (cellType == "n") {
                text = value.empty() ? "" : SpreadsheetNumberText(value);
                if (text.empty() && !value.empty())
                    text = value;
            } else {
                text = value; // inlineStr, str (a formula's text), b, e
            }
            if (text.empty())
                return;
            if (!sheet.SetCell(static_cast<std::size_t>(cellColumn), text))
                return Fail("表格过大");
        } else if (element == "row" && inRow) {
            inRow = false;
        }
    }
    void Text(std::string_view text)
    {
        if (inValue)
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
    const Zip zip(unzOpen64(path.c_str()));
    if (!zip)
        throw SheetError("不是 XLSX 文件（压缩包无法打开）");
    FirstSheetId first;
    if (!ParsePart(zip.get(), "xl/workbook.xml", first) || first.id.empty())
        throw SheetError("不是 XLSX 文件（没有含工作表的工作簿）");
    Relationships rels;
    rels.wanted = first.id;
    if (!ParsePart(zip.get(), "xl/_rels/workbook.xml.rels", rels) || rels.target.empty())
        throw SheetError("文件中没有工作簿的第一张工作表");
    SharedStrings shared;
    ParsePart(zip.get(), "xl/sharedStrings.xml", shared); // absent when every cell is a number
    Worksheet worksheet;
    worksheet.shared = &shared.strings;
    if (!ParsePart(zip.get(), PartPath(rels.target), worksheet))
        throw SheetError("文件中没有工作簿的第一张工作表");
    return std::move(worksheet.sheet);
}

} // namespace ledger
