#pragma once
// A minimal .xls writer for the tests: one worksheet of text and number cells as a BIFF8 Workbook
// stream in an OLE2 compound file, enough for a reader of the tax client's legacy exports. Nothing
// on a test machine writes .xls, and the files must be real ones for the reader to be tested.
#include <cstdint>
#include <cstring>
#include <string>
#include <variant>
#include <vector>

namespace ledger_test {

// A cell: UTF-8 text, or a number.
using XlsCell = std::variant<std::string, double>;
using XlsRows = std::vector<std::vector<XlsCell>>;

namespace xls_detail {

inline void Put16(std::string& out, std::uint32_t v)
{
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}
inline void Put32(std::string& out, std::uint32_t v)
{
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}
inline void Record(std::string& out, std::uint16_t type, const std::string& body)
{
    Put16(out, type);
    Put16(out, static_cast<std::uint32_t>(body.size()));
    out += body;
}

// UTF-8 to UTF-16LE code units (the tests' texts are within the Basic Multilingual Plane).
inline std::u16string Utf16(const std::string& text)
{
    std::u16string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        std::uint32_t c = b;
        int more = 0;
        if (b >= 0xE0) {
            c = b & 0x0F;
            more = 2;
        } else if (b >= 0xC0) {
            c = b & 0x1F;
            more = 1;
        }
        ++i;
        for (; more > 0 && i < text.size(); --more, ++i)
            c = (c << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
        out += static_cast<char16_t>(c);
    }
    return out;
}

// A BIFF8 unicode string: its length in `lengthBytes` bytes, the high-byte flag, UTF-16LE.
inline std::string UnicodeString(const std::string& text, int lengthBytes)
{
    const std::u16string units = Utf16(text);
    std::string out;
    if (lengthBytes == 1)
        out += static_cast<char>(units.size());
    else
        Put16(out, static_cast<std::uint32_t>(units.size()));
    out += '\x01';
    for (const char16_t u : units)
        Put16(out, u);
    return out;
}

inline std::string Bof(std::uint16_t kind)
{
    std::string b;
    Put16(b, 0x0600); // BIFF8
    Put16(b, kind); // 0x0005 workbook globals, 0x0010 worksheet
    Put16(b, 0x0DBB);
    Put16(b, 0x07CC);
    Put32(b, 0);
    Put32(b, 0x0206);
    return b;
}

inline std::string Workbook(const XlsRows& rows)
{
    std::string globals;
    Record(globals, 0x0809, Bof(0x0005));
    std::string codepage;
    Put16(codepage, 1200); // UTF-16
    Record(globals, 0x0042, codepage);
    // The cell format every cell names (index 0): the general number format, no date.
    std::string xf(20, '\0');
    xf[4] = '\x01'; // locked
    for (int i = 0; i < 16; ++i)
        Record(globals, 0x00E0, xf);
    std::string sheetName = UnicodeString("Sheet1", 1);
    const std::size_t boundSheetAt = globals.size() + 4; // its lbPlyPos, patched below
    Record(globals, 0x0085, std::string(6, '\0') + sheetName);
    // A stream below 4096 bytes would go to the compound file's mini stream: WRITEACCESS records
    // (ignored by readers) make it long enough for the regular sectors this writer keeps.
    while (globals.size() < 4096)
        Record(globals, 0x005C, std::string(112, ' '));
    Record(globals, 0x000A, "");
    const auto sheetAt = static_cast<std::uint32_t>(globals.size());
    for (int i = 0; i < 4; ++i)
        globals[boundSheetAt + static_cast<std::size_t>(i)] = static_cast<char>((sheetAt >> (8 * i)) & 0xFF);

    std::string sheet;
    Record(sheet, 0x0809, Bof(0x0010));
    std::size_t columns = 0;
    for (const auto& row : rows)
        columns = std::max(columns, row.size());
    std::string dimensions;
    Put32(dimensions, 0);
    Put32(dimensions, static_cast<std::uint32_t>(rows.size()));
    Put16(dimensions, 0);
    Put16(dimensions, static_cast<std::uint32_t>(columns));
    Put16(dimensions, 0);
    Record(sheet, 0x0200, dimensions);
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t c = 0; c < rows[r].size(); ++c) {
            std::string cell;
            Put16(cell, static_cast<std::uint32_t>(r));
            Put16(cell, static_cast<std::uint32_t>(c));
            Put16(cell, 0);
            if (const auto* text = std::get_if<std::string>(&rows[r][c])) {
                if (text->empty())
                    continue;
                Record(sheet, 0x0204, cell + UnicodeString(*text, 2)); // LABEL
            } else {
                const double number = std::get<double>(rows[r][c]);
                char bytes[8];
                std::memcpy(bytes, &number, 8);
                Record(sheet, 0x0203, cell + std::string(bytes, 8)); // NUMBER
            }
        }
    Record(sheet, 0x000A, "");
    return globals + sheet;
}

inline std::string DirectoryEntry(const std::string& name, int type, std::uint32_t child, std::uint32_t start,
                                  std::uint32_t size)
{
    std::string e;
    const std::u16string units = Utf16(name);
    for (const char16_t u : units)
        Put16(e, u);
    e.resize(64, '\0');
    Put16(e, name.empty() ? 0 : static_cast<std::uint32_t>((units.size() + 1) * 2));
    e += static_cast<char>(type);
    e += static_cast<char>(name.empty() ? 0 : 1); // black
    Put32(e, 0xFFFFFFFF); // left sibling
    Put32(e, 0xFFFFFFFF); // right sibling
    Put32(e, child);
    e.resize(116, '\0'); // class id, state bits, times
    Put32(e, start);
    Put32(e, size);
    Put32(e, 0);
    return e;
}

} // namespace xls_detail

// The bytes of an .xls file holding `rows` on its one worksheet. Up to some 60 KB of cells.
inline std::string XlsFile(const XlsRows& rows)
{
    using namespace xls_detail;
    std::string stream = Workbook(rows);
    const std::uint32_t size = static_cast<std::uint32_t>(stream.size());
    stream.resize((stream.size() + 511) / 512 * 512, '\0');
    const std::uint32_t sectors = static_cast<std::uint32_t>(stream.size() / 512);
    // Sector 0 the allocation table, 1 the directory, 2… the Workbook stream.
    std::string header = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1" + std::string(16, '\0');
    Put16(header, 0x003E);
    Put16(header, 0x0003);
    Put16(header, 0xFFFE);
    Put16(header, 9); // 512-byte sectors
    Put16(header, 6); // 64-byte mini sectors
    header += std::string(6, '\0');
    Put32(header, 0); // directory sectors (version 3: 0)
    Put32(header, 1); // allocation table sectors
    Put32(header, 1); // the directory's first sector
    Put32(header, 0);
    Put32(header, 4096); // mini stream cutoff
    Put32(header, 0xFFFFFFFE); // no mini allocation table
    Put32(header, 0);
    Put32(header, 0xFFFFFFFE); // no further allocation table list
    Put32(header, 0);
    Put32(header, 0); // the allocation table is sector 0
    while (header.size() < 512)
        Put32(header, 0xFFFFFFFF);

    std::string fat;
    Put32(fat, 0xFFFFFFFD);
    Put32(fat, 0xFFFFFFFE);
    for (std::uint32_t s = 0; s < sectors; ++s)
        Put32(fat, s + 1 == sectors ? 0xFFFFFFFE : s + 3);
    while (fat.size() < 512)
        Put32(fat, 0xFFFFFFFF);

    std::string directory = DirectoryEntry("Root Entry", 5, 1, 0xFFFFFFFE, 0) +
        DirectoryEntry("Workbook", 2, 0xFFFFFFFF, 2, size);
    while (directory.size() < 512)
        directory += DirectoryEntry("", 0, 0xFFFFFFFF, 0, 0);
    return header + fat + directory + stream;
}

} // namespace ledger_test
