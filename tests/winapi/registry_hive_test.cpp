// The regedit export format: what it reads, what it refuses, and that what it writes reads back.
#include "winapi/RegistryHive.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Most tests read and write under this one key. Its spelling matters only for output, since
// lookups ignore case.
const char* const kKey = "HKEY_CURRENT_USER\\Software\\Talvex";

RegistryValue Binary(Bytes data) { return {regtype::kBinary, std::move(data)}; }

// Builds the bytes a string value holds: UTF-16 code units, low byte first, then two zero bytes as
// the terminator. "a" becomes 61 00 00 00, and an empty string is still two bytes long.
Bytes Utf16Z(std::u16string_view s)
{
    Bytes out;
    for (const char16_t c : s) {
        out.push_back(static_cast<std::uint8_t>(c & 0xFF));
        out.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    out.push_back(0);
    out.push_back(0);
    return out;
}

// Splits on CRLF only, so a bare LF stays inside its line. A CRLF at the very end adds no empty
// last entry, while blank lines in between are kept and count towards the indexes used by the
// layout checks.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> out;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t end = text.find("\r\n", pos);
        // On a last piece without CRLF, end is npos and the length is huge; substr cuts it to what
        // is left.
        out.push_back(text.substr(pos, end - pos));
        // The npos case needs its own branch: npos + 2 wraps round to 1, which would send the loop
        // back to the start of the text.
        pos = end == std::string::npos ? text.size() : end + 2;
    }
    return out;
}

TEST(RegistryHive, ReadsRegeditExport)
{
    // Two layers of escaping apply here. Once C++ has removed its own, the file holds "C:\\Program
    // Files\\\"Talvex\"", which the parser must turn into C:\Program Files\"Talvex".
    const std::string text =
        "Windows Registry Editor Version 5.00\r\n"
        "\r\n"
        "[HKEY_CURRENT_USER\\Software\\Talvex]\r\n"
        "\"GR_YangLao\"=hex:00,00,00,00,00,00,20,40\r\n"
        "\"QY_YangLao\"=dword:00000016\r\n"
        "\"Name\"=\"C:\\\\Program Files\\\\\\\"Talvex\\\"\"\r\n"
        "@=\"default\"\r\n"
        "\"Path\"=hex(2):25,00,41,00,00,00\r\n"
        "\"Big\"=hex(b):01,02,03,04,05,06,07,08\r\n"
        "\"Long\"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,\\\r\n"
        "  16,17,18\r\n"
        "\"Empty\"=hex:\r\n"
        "\r\n";
    const RegistryHive hive = RegistryHive::Parse(text);
    EXPECT_FALSE(hive.Damaged());
    // Only Talvex has a line of its own; its parent exists because the path runs through it.
    EXPECT_TRUE(hive.HasKey("HKEY_CURRENT_USER\\Software"));
    EXPECT_TRUE(hive.HasKey("hkey_current_user\\SOFTWARE\\talvex"));

    // A missing value comes back with type 0xFFFFFFFF, so the comparison fails with a readable
    // message instead of dereferencing null. It also keeps a missing value apart from one with
    // empty data, which the "Empty" check relies on.
    auto value = [&](const char* name) {
        const RegistryValue* v = hive.FindValue(kKey, name);
        return v ? *v : RegistryValue{0xFFFFFFFF, {}};
    };
    EXPECT_EQ(value("GR_YangLao"), Binary({0, 0, 0, 0, 0, 0, 0x20, 0x40}));
    // The digits after dword: are hexadecimal and are stored low byte first, so 00000016 becomes
    // 16 00 00 00.
    EXPECT_EQ(value("qy_yanglao"), (RegistryValue{regtype::kDword, {0x16, 0, 0, 0}}));
    EXPECT_EQ(value("Name"), (RegistryValue{regtype::kSz, Utf16Z(u"C:\\Program Files\\\"Talvex\"")}));
    // The empty name stands for the key's default value, written as @ in the file.
    EXPECT_EQ(value(""), (RegistryValue{regtype::kSz, Utf16Z(u"default")}));
    // The number in brackets is the registry type in hex: 2 is an expandable string and b, or 11,
    // is a 64-bit integer. The bytes are taken as listed, with the terminator already among them.
    EXPECT_EQ(value("Path"), (RegistryValue{regtype::kExpandSz, {0x25, 0, 0x41, 0, 0, 0}}));
    EXPECT_EQ(value("Big"), (RegistryValue{regtype::kQword, {1, 2, 3, 4, 5, 6, 7, 8}}));
    // The continued value runs from 00 to 18 hex, which is 0x19 or 25 bytes, so a byte lost or
    // doubled at the line break would show.
    Bytes longData;
    for (std::uint8_t i = 0; i < 0x19; ++i)
        longData.push_back(i);
    EXPECT_EQ(value("Long"), Binary(longData));
    EXPECT_EQ(value("Empty"), Binary({}));
}

TEST(RegistryHive, WritesWhatItReadsBack)
{
    RegistryHive hive;
    // At three characters a byte, 300 bytes need about 900 columns, which forces the writer to use
    // continuation lines.
    Bytes big;
    for (int i = 0; i < 300; ++i)
        big.push_back(static_cast<std::uint8_t>(i * 7));
    // The order matters: the layout checks below expect the first two entries directly under the
    // key line. "Multi" passes an explicit length of 4 because its text contains NULs; Utf16Z then
    // adds the one that ends the list.
    const std::vector<std::pair<std::string, RegistryValue>> values = {
        {"GR_YangLao", Binary({0, 0, 0, 0xA0, 0x99, 0x99, 0xB9, 0x3F})},
        {"Count", {regtype::kDword, {0x78, 0x56, 0x34, 0x12}}},
        {"Text \"quoted\" \\ back", {regtype::kSz, Utf16Z(u"税率 \"a\\b\" 😀")}},
        {"", {regtype::kSz, Utf16Z(u"")}},
        // Not writable as "..." or dword: must fall back to hex(N) and still read back.
        {"SzNoNul", {regtype::kSz, {0x41, 0x00}}},
        {"SzNewline", {regtype::kSz, Utf16Z(u"a\nb")}},
        {"SzLoneSurrogate", {regtype::kSz, Utf16Z(u"\xD800x")}},
        {"ShortDword", {regtype::kDword, {1, 2}}},
        {"Multi", {regtype::kMultiSz, Utf16Z(std::u16string_view(u"a\0b\0", 4))}},
        {"Type1234", {0x1234, {9}}},
        {"Big", Binary(big)},
    };
    for (const auto& [name, value] : values)
        ASSERT_TRUE(hive.SetValue(kKey, name, value)) << name;
    ASSERT_TRUE(hive.CreateKey("HKEY_CURRENT_USER\\Software\\Other\\Deep"));

    const std::string text = hive.Serialize();
    const RegistryHive back = RegistryHive::Parse(text);
    EXPECT_FALSE(back.Damaged()) << text;
    for (const auto& [name, value] : values) {
        const RegistryValue* v = back.FindValue(kKey, name);
        ASSERT_NE(v, nullptr) << name;
        EXPECT_EQ(*v, value) << name;
    }
    EXPECT_TRUE(back.HasKey("HKEY_CURRENT_USER\\Software\\Other\\Deep"));
    // Comparing the text as well covers what the value checks miss, such as order, spelling of
    // names and extra keys.
    EXPECT_EQ(back.Serialize(), text);

    // Laid out as regedit lays it out: header, parents listed before children, hex lines
    // continued with "\" and kept within 80 columns.
    const auto lines = Lines(text);
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], "Windows Registry Editor Version 5.00");
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[2], "[HKEY_CURRENT_USER\\Software]");
    EXPECT_EQ(lines[4], "[HKEY_CURRENT_USER\\Software\\Talvex]");
    EXPECT_EQ(lines[5], "\"GR_YangLao\"=hex:00,00,00,a0,99,99,b9,3f");
    // The bytes 78 56 34 12 are read low byte first, giving 12345678.
    EXPECT_EQ(lines[6], "\"Count\"=dword:12345678");
    bool sawContinuation = false;
    for (const auto& line : lines) {
        EXPECT_LE(line.size(), 80u) << line;
        // Searching backwards from position 0 can only match at the start, so this tests for the
        // two-space indent of a continued line.
        sawContinuation |= line.rfind("  ", 0) == 0;
    }
    EXPECT_TRUE(sawContinuation);
}

// Each text holds the good value "GR_YangLao" (8.0) and something unusable; the good value
// must load whatever the rest looks like.
TEST(RegistryHive, SkipsWhatItCannotUse)
{
    const std::string good = "\"GR_YangLao\"=hex:00,00,00,00,00,00,20,40\r\n";
    const std::string head =
        "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Talvex]\r\n";
    // The text to parse, a label printed on failure, and whether the hive should report damage.
    struct Case {
        const char* what;
        std::string text;
        bool damaged;
    };
    // Cases that spoil the current key list Talvex again before the good value, so that it has a
    // key to belong to. The NUL case gives its length, 17, because the string would otherwise end
    // at the first NUL. In "cut last line" the lone final 4 must not be taken for a whole byte.
    const std::vector<Case> cases = {
        {"LF line ends",
         "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Talvex]\n" +
             std::string("\"GR_YangLao\"=hex:00,00,00,00,00,00,20,40\n"),
         false},
        {"UTF-8 BOM", "\xEF\xBB\xBF" + head + good, false},
        {"comment", head + "; a note\r\n" + good, false},
        {"no header", "[HKEY_CURRENT_USER\\Software\\Talvex]\r\n" + good, true},
        {"garbage line", head + "garbage\r\n" + good, true},
        {"bad hex", head + "\"A\"=hex:00,zz,00\r\n" + good, true},
        {"three-digit hex", head + "\"A\"=hex:000\r\n" + good, true},
        {"bad dword", head + "\"A\"=dword:123456789\r\n" + good, true},
        {"unknown type word", head + "\"A\"=qword:1\r\n" + good, true},
        {"unclosed name", head + "\"A=hex:00\r\n" + good, true},
        {"unclosed string", head + "\"A\"=\"abc\r\n" + good, true},
        {"no equals", head + "\"A\" hex:00\r\n" + good, true},
        {"deletion", head + "\"A\"=-\r\n" + good, true},
        {"key deletion then good key",
         head + "[-HKEY_CURRENT_USER\\Software\\X]\r\n\"B\"=hex:00\r\n" +
             "[HKEY_CURRENT_USER\\Software\\Talvex]\r\n" + good,
         true},
        {"broken key line",
         head + "[HKEY_CURRENT_USER\\Software\\X\r\n\"B\"=hex:00\r\n" +
             "[HKEY_CURRENT_USER\\Software\\Talvex]\r\n" + good,
         true},
        {"empty key part", "[HKEY_CURRENT_USER\\\\Software]\r\n\"B\"=hex:00\r\n" + head + good, true},
        {"value before any key",
         "Windows Registry Editor Version 5.00\r\n\"B\"=hex:00\r\n"
         "[HKEY_CURRENT_USER\\Software\\Talvex]\r\n" +
             good,
         true},
        {"continuation into garbage", head + "\"A\"=hex:00,\\\r\n  zz\r\n" + good, true},
        {"cut last line", head + good + "\"GR_YiLiao\"=hex:00,00,00,00,00,00,00,4", true},
        {"cut inside continuation", head + good + "\"A\"=hex:00,01,\\\r\n", true},
        {"NUL bytes", head + std::string("\"A\"=hex:00\0\0,01\r\n", 17) + good, true},
    };
    for (const Case& c : cases) {
        const RegistryHive hive = RegistryHive::Parse(c.text);
        EXPECT_EQ(hive.Damaged(), c.damaged) << c.what;
        const RegistryValue* v = hive.FindValue(kKey, "GR_YangLao");
        ASSERT_NE(v, nullptr) << c.what;
        EXPECT_EQ(*v, Binary({0, 0, 0, 0, 0, 0, 0x20, 0x40})) << c.what;
        // Unusable values are dropped whole: "A" must not appear with just the bytes that came
        // before the error.
        EXPECT_EQ(hive.FindValue(kKey, "A"), nullptr) << c.what;
        EXPECT_EQ(hive.FindValue(kKey, "GR_YiLiao"), nullptr) << c.what;
    }
}

// The second section differs from the first only in case, so both fill one key. There "a" replaces
// the 01 of "A" with 03, while "B", not repeated, keeps 02.
TEST(RegistryHive, LaterLinesWinAndKeysMerge)
{
    const RegistryHive hive =
        RegistryHive::Parse("Windows Registry Editor Version 5.00\r\n"
                            "[HKEY_CURRENT_USER\\Software\\Talvex]\r\n\"A\"=hex:01\r\n\"B\"=hex:02\r\n"
                            "[HKEY_CURRENT_USER\\SOFTWARE\\TALVEX]\r\n\"a\"=hex:03\r\n");
    EXPECT_EQ(hive.Keys().size(), 1u); // Talvex, listed twice; Software is implied
    EXPECT_EQ(*hive.FindValue(kKey, "A"), Binary({3}));
    EXPECT_EQ(*hive.FindValue(kKey, "B"), Binary({2}));
}

// Keys above a listed one exist without entries of their own, so a file of deep keys costs its
// own lines only, and writes back as it was.
TEST(RegistryHive, DeepKeysCostTheirOwnLinesOnly)
{
    // Each key is about 2000 levels deep. Separate entries for all parents would mean some 400,000
    // of them, with paths averaging about 2,000 characters.
    std::string deep;
    for (int i = 0; i < 2000; ++i)
        deep += "\\k";
    std::string text = "Windows Registry Editor Version 5.00\r\n\r\n";
    for (int i = 0; i < 200; ++i)
        text += "[HKEY_CURRENT_USER\\" + std::to_string(i) + deep + "]\r\n\r\n";
    const RegistryHive hive = RegistryHive::Parse(text);
    EXPECT_FALSE(hive.Damaged());
    EXPECT_EQ(hive.Keys().size(), 200u);
    // HasKey also accepts a parent that is merely implied, in any case, while FindKey finds only
    // keys with an entry, hence the null on the next line.
    EXPECT_TRUE(hive.HasKey("HKEY_CURRENT_USER\\7\\K\\k"));
    EXPECT_EQ(hive.FindKey("HKEY_CURRENT_USER\\7\\k\\k"), nullptr);
    EXPECT_FALSE(hive.HasKey("HKEY_CURRENT_USER\\7\\k\\j"));
    EXPECT_FALSE(hive.HasKey("HKEY_CURRENT_USER\\7\\"));
    EXPECT_FALSE(hive.HasKey("HKEY_CURRENT_USER\\200"));
    EXPECT_EQ(hive.Serialize(), text);
}

// A file cut at any byte loads each value either whole and right or not at all.
TEST(RegistryHive, TruncationNeverYieldsAWrongValue)
{
    RegistryHive full;
    for (int i = 0; i < 10; ++i) {
        // V9 has 100 bytes so that it spans continuation lines and some cuts fall between them.
        // Bytes rise by one from a start that differs per value, so shortened or mixed-up data
        // cannot compare equal.
        Bytes data(i == 9 ? 100 : 8);
        for (std::size_t k = 0; k < data.size(); ++k)
            data[k] = static_cast<std::uint8_t>(0x40 + i + k);
        full.SetValue(kKey, "V" + std::to_string(i), Binary(data));
    }
    const std::string text = full.Serialize();
    // The range runs from the empty text to the complete one. Damaged() is not checked, since a
    // cut between two lines can leave a well-formed file.
    for (std::size_t cut = 0; cut <= text.size(); ++cut) {
        const RegistryHive hive = RegistryHive::Parse(std::string_view(text).substr(0, cut));
        for (int i = 0; i < 10; ++i) {
            const std::string name = "V" + std::to_string(i);
            if (const RegistryValue* v = hive.FindValue(kKey, name)) {
                EXPECT_EQ(*v, *full.FindValue(kKey, name)) << "cut at " << cut;
            }
        }
    }
}

TEST(RegistryHive, HugeLinesAreRefusedWithinBounds)
{
    const std::string head =
        "Windows Registry Editor Version 5.00\r\n[HKEY_CURRENT_USER\\Software\\Talvex]\r\n";
    const std::string good = "\"GR_YangLao\"=hex:00,00,00,00,00,00,20,40\r\n";
    std::string hexLine = "\"A\"=hex:";
    for (int i = 0; i < 3'500'000; ++i) // a 10 MB line, 3.5 MB of data
        hexLine += "00,";
    hexLine += "00\r\n";
    // Each round adds two bytes, 1,200,001 in total, though every physical line is short. The size
    // limit therefore has to hold for the joined value, not just for a single line.
    std::string continued = "\"A\"=hex:"; // the same spread over continuation lines
    for (int i = 0; i < 600'000; ++i)
        continued += "00,01,\\\r\n  ";
    continued += "00\r\n";
    const std::vector<std::string> texts = {
        head + hexLine + good,
        head + good + continued,
        head + "\"A\"=\"" + std::string(10'000'000, 'x') + "\"\r\n" + good,
        head + "\"" + std::string(10'000'000, 'n') + "\"=hex:00\r\n" + good,
        head + "[" + std::string(10'000'000, 'k') + "]\r\n" + "[HKEY_CURRENT_USER\\Software\\Talvex]\r\n" +
            good,
        head + std::string(10'000'000, '\\') + "\r\n" + good,
    };
    for (const std::string& text : texts) {
        const RegistryHive hive = RegistryHive::Parse(text);
        EXPECT_TRUE(hive.Damaged());
        EXPECT_EQ(hive.FindValue(kKey, "A"), nullptr);
        ASSERT_NE(hive.FindValue(kKey, "GR_YangLao"), nullptr);
    }
    // Just below the bound still reads.
    std::string fits = "\"A\"=hex:";
    // The loop adds kMaxValueBytes - 1 bytes and the line after it the last one, so the value is
    // exactly at the limit, which is still accepted.
    for (std::size_t i = 0; i + 1 < RegistryHive::kMaxValueBytes; ++i)
        fits += "00,";
    fits += "00\r\n";
    const RegistryHive hive = RegistryHive::Parse(head + fits);
    ASSERT_NE(hive.FindValue(kKey, "A"), nullptr);
    EXPECT_EQ(hive.FindValue(kKey, "A")->data.size(), RegistryHive::kMaxValueBytes);
}

TEST(RegistryHive, ReadsUtf16Files)
{
    const std::u16string text = u"\xFEFFWindows Registry Editor Version 5.00\r\n\r\n"
                                u"[HKEY_CURRENT_USER\\Software\\Talvex]\r\n"
                                u"\"名称\"=\"税率\"\r\n\"CZL\"=hex:00,00,00,00,00,00,24,40\r\n";
    // Low byte first turns the leading FEFF into FF FE, the mark of little-endian UTF-16.
    std::string bytes;
    for (const char16_t c : text) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
    }
    const RegistryHive hive = RegistryHive::Parse(bytes);
    EXPECT_FALSE(hive.Damaged());
    ASSERT_NE(hive.FindValue(kKey, "CZL"), nullptr);
    EXPECT_EQ(*hive.FindValue(kKey, "CZL"), Binary({0, 0, 0, 0, 0, 0, 0x24, 0x40}));
    // Names are looked up as UTF-8 even when the file was UTF-16, whereas string data stays
    // UTF-16.
    ASSERT_NE(hive.FindValue(kKey, "名称"), nullptr);
    EXPECT_EQ(hive.FindValue(kKey, "名称")->data, Utf16Z(u"税率"));
}

TEST(RegistryHive, RandomBytesNeverCrash)
{
    // A fixed seed makes every run use the same inputs, so a failure can be repeated.
    std::mt19937 rng(20261215);
    const std::string alphabet = "[]\\\"=@,:hexdwor()0123456789abcdefABCDEF \t\r\n;-";
    // Odd rounds begin with a valid header. Every third round uses raw bytes; the others draw from
    // the format's own characters, which get further into the parser than noise does.
    for (int round = 0; round < 300; ++round) {
        std::string text = round % 2 ? "Windows Registry Editor Version 5.00\r\n" : "";
        const int len = static_cast<int>(rng() % 2000);
        for (int i = 0; i < len; ++i)
            text += round % 3 == 0 ? static_cast<char>(rng() & 0xFF) : alphabet[rng() % alphabet.size()];
        const RegistryHive hive = RegistryHive::Parse(text);
        // Whatever it read, it writes a file that reads back to the same hive.
        const std::string once = hive.Serialize();
        const RegistryHive again = RegistryHive::Parse(once);
        // The input may well be damaged, but what Serialize writes from it must not be.
        EXPECT_FALSE(again.Damaged());
        EXPECT_EQ(again.Serialize(), once);
    }
}

TEST(RegistryHive, RefusesInvalidPathsAndNames)
{
    RegistryHive hive;
    // These have empty parts, a leading "-", which marks a deletion in a key line, or a line
    // break, which would split that line.
    for (const char* path : {"", "\\", "A\\", "\\A", "A\\\\B", "-A", "A\r\nB"})
        EXPECT_FALSE(hive.CreateKey(path)) << path;
    EXPECT_FALSE(hive.CreateKey(std::string(256, 'k')));
    // The whole path is 273 characters long, so the limit of 255 applies to each part and not to
    // the path.
    EXPECT_TRUE(hive.CreateKey("HKEY_CURRENT_USER\\" + std::string(255, 'k')));
    EXPECT_FALSE(hive.SetValue(kKey, "a\nb", Binary({})));
    EXPECT_FALSE(hive.SetValue(kKey, "a", Binary(Bytes(RegistryHive::kMaxValueBytes + 1))));
    // Quotes and backslashes are allowed in names because the format can escape them; a line
    // break, refused above, is not.
    EXPECT_TRUE(hive.SetValue(kKey, "a\"\\b", Binary({})));
}

} // namespace
