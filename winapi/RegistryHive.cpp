#include "winapi/RegistryHive.h"

#include "core/Text.h"

#include <random>
#include <utility>

namespace {

constexpr std::string_view kHeader5 = "Windows Registry Editor Version 5.00";
constexpr std::string_view kHeader4 = "REGEDIT4";
constexpr std::string_view kEol = "\r\n";
// regedit breaks hex data before a line grows past 80 columns.
constexpr std::size_t kHexLineLimit = 76;

// FNV-1a over the case-folded bytes, from a seed drawn once per process so that a file cannot be
// made of colliding names. A path's hash grows part by part, so its parents' come on the way.
class FoldHasher {
public:
    void Add(std::string_view s)
    {
        for (const char c : s) {
            FState ^= static_cast<unsigned char>(FoldAscii(c));
            FState *= 0x100000001b3ull;
        }
    }
    void AddNumber(std::uint64_t n) { FState ^= n * 0x9E3779B97F4A7C15ull; }
    std::uint64_t Value() const
    {
        std::uint64_t x = FState; // spreads the low bits, which pick the bucket
        x ^= x >> 33;
        x *= 0xff51afd7ed558ccdull;
        x ^= x >> 33;
        x *= 0xc4ceb9fe1a85ec53ull;
        return x ^ (x >> 33);
    }

private:
    static std::uint64_t Seed()
    {
        static const std::uint64_t seed = [] {
            std::random_device rd;
            return ((static_cast<std::uint64_t>(rd()) << 32) | rd()) ^ 0xcbf29ce484222325ull;
        }();
        return seed;
    }
    std::uint64_t FState = Seed();
};

std::uint64_t FoldHash(std::string_view s)
{
    FoldHasher h;
    h.Add(s);
    return h.Value();
}

std::uint64_t ValueHash(std::size_t keyIndex, std::string_view name)
{
    FoldHasher h;
    h.AddNumber(keyIndex);
    h.Add(name);
    return h.Value();
}

bool StartsWithFolded(std::string_view s, std::string_view prefix)
{
    if (s.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (FoldAscii(s[i]) != prefix[i])
            return false;
    return true;
}

bool IsSpace(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimLeft(std::string_view s)
{
    std::size_t i = 0;
    while (i < s.size() && IsSpace(s[i]))
        ++i;
    return s.substr(i);
}

std::string_view TrimRight(std::string_view s)
{
    std::size_t n = s.size();
    while (n > 0 && IsSpace(s[n - 1]))
        --n;
    return s.substr(0, n);
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// 1 to 8 hex digits at the start of s; the count read, 0 when there are none or too many.
std::size_t ParseHexNumber(std::string_view s, std::uint32_t& value)
{
    std::size_t i = 0;
    value = 0;
    while (i < s.size() && HexDigit(s[i]) >= 0) {
        if (i == 8)
            return 0;
        value = (value << 4) | static_cast<std::uint32_t>(HexDigit(s[i]));
        ++i;
    }
    return i;
}

// --- UTF-8 / UTF-16 for REG_SZ data ----------------------------------------------------------

// REG_SZ data as the registry keeps it: UTF-16LE with a terminating NUL. Bytes that are not UTF-8
// become U+FFFD.
std::vector<std::uint8_t> Utf8ToRegSz(std::string_view s)
{
    const std::u16string units = ToUtf16(s);
    std::vector<std::uint8_t> out;
    out.reserve(units.size() * 2 + 2);
    for (const char16_t u : units) {
        out.push_back(static_cast<std::uint8_t>(u & 0xFF));
        out.push_back(static_cast<std::uint8_t>(u >> 8));
    }
    out.insert(out.end(), {0, 0});
    return out;
}

// The text of REG_SZ data when it can be written as "..." and read back to the same bytes.
bool RegSzToUtf8(const std::vector<std::uint8_t>& data, std::string& out)
{
    if (data.size() < 2 || data.size() % 2 != 0)
        return false;
    std::u16string units(data.size() / 2, u'\0');
    for (std::size_t k = 0; k < units.size(); ++k)
        units[k] = static_cast<char16_t>(data[2 * k] | (data[2 * k + 1] << 8));
    if (units.back() != 0)
        return false;
    units.pop_back();
    if (units.find_first_of(std::u16string_view(u"\0\r\n", 3)) != std::u16string::npos)
        return false;
    return ToUtf8Exact(units, out);
}

// A UTF-16LE file (what Windows' regedit exports) as UTF-8; unpaired surrogates become U+FFFD.
std::string Utf16FileToUtf8(std::string_view bytes)
{
    std::u16string units(bytes.size() / 2, u'\0');
    for (std::size_t k = 0; k < units.size(); ++k)
        units[k] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * k]) |
                                         (static_cast<unsigned char>(bytes[2 * k + 1]) << 8));
    return ToUtf8(units);
}

// --- Reading ---------------------------------------------------------------------------------

class LineCursor {
public:
    explicit LineCursor(std::string_view text) : FText(text) {}
    bool Next(std::string_view& line)
    {
        if (FPos >= FText.size())
            return false;
        const std::size_t end = FText.find('\n', FPos);
        if (end == std::string_view::npos) {
            line = FText.substr(FPos);
            FPos = FText.size();
        } else {
            line = FText.substr(FPos, end - FPos);
            FPos = end + 1;
        }
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        return true;
    }

private:
    std::string_view FText;
    std::size_t FPos = 0;
};

// A quoted name or string at the start of s (s[0] is the quote). Only \\ and \" are escapes,
// as regedit writes them; any other backslash is kept as it stands.
bool ParseQuoted(std::string_view s, std::size_t& pos, std::string& out, std::size_t limit)
{
    out.clear();
    std::size_t i = 1;
    while (i < s.size()) {
        const char c = s[i];
        if (c == '"') {
            pos = i + 1;
            return true;
        }
        if (c == '\\' && i + 1 < s.size() && (s[i + 1] == '\\' || s[i + 1] == '"')) {
            out += s[i + 1];
            i += 2;
        } else {
            out += c;
            ++i;
        }
        if (out.size() > limit)
            return false;
    }
    return false;
}

// Comma-separated hex bytes, continued over lines that end in "\". Reads every line that belongs
// to the value even when the value is refused, so that its tail is not taken for other lines.
bool ParseHexList(std::string_view first, LineCursor& lines, std::vector<std::uint8_t>& out)
{
    std::string_view s = first;
    std::size_t i = 0;
    bool ok = true;
    for (;;) {
        while (i < s.size() && IsSpace(s[i]))
            ++i;
        if (i == s.size())
            return ok;
        if (s[i] == '\\' && TrimLeft(s.substr(i + 1)).empty()) {
            if (!lines.Next(s))
                return false; // the file ends inside the value
            i = 0;
            continue;
        }
        if (!ok)
            return false;
        const int hi = HexDigit(s[i]);
        if (hi < 0)
            return false;
        ++i;
        int byte = hi;
        if (i < s.size() && HexDigit(s[i]) >= 0) {
            byte = hi * 16 + HexDigit(s[i]);
            ++i;
        }
        if (out.size() >= RegistryHive::kMaxValueBytes)
            ok = false; // keep reading to the value's end, then refuse it
        else
            out.push_back(static_cast<std::uint8_t>(byte));
        while (i < s.size() && IsSpace(s[i]))
            ++i;
        if (i == s.size())
            return ok;
        if (s[i] == ',') {
            ++i;
        } else if (s[i] != '\\') {
            return false;
        }
    }
}

// The data part of a value line (after "="); false when it is not a value we can keep.
bool ParseValueData(std::string_view data, LineCursor& lines, RegistryValue& value)
{
    if (!data.empty() && data[0] == '"') {
        std::string text;
        std::size_t end = 0;
        if (!ParseQuoted(data, end, text, RegistryHive::kMaxValueBytes / 2) ||
            !TrimLeft(data.substr(end)).empty())
            return false;
        value.type = regtype::kSz;
        value.data = Utf8ToRegSz(text);
        return value.data.size() <= RegistryHive::kMaxValueBytes;
    }
    if (StartsWithFolded(data, "dword:")) {
        std::uint32_t v = 0;
        const std::string_view digits = data.substr(6);
        const std::size_t n = ParseHexNumber(digits, v);
        if (n == 0 || !TrimLeft(digits.substr(n)).empty())
            return false;
        value.type = regtype::kDword;
        value.data = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                      static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
        return true;
    }
    if (StartsWithFolded(data, "hex:")) {
        value.type = regtype::kBinary;
        return ParseHexList(data.substr(4), lines, value.data);
    }
    if (StartsWithFolded(data, "hex(")) {
        std::uint32_t type = 0;
        const std::string_view rest = data.substr(4);
        const std::size_t n = ParseHexNumber(rest, type);
        if (n == 0 || rest.substr(n, 2) != "):")
            return false;
        value.type = type;
        return ParseHexList(rest.substr(n + 2), lines, value.data);
    }
    return false;
}

void AppendQuoted(std::string& out, std::string_view s)
{
    out += '"';
    for (const char c : s) {
        if (c == '\\' || c == '"')
            out += '\\';
        out += c;
    }
    out += '"';
}

void AppendHexList(std::string& out, std::size_t lineStart, const std::vector<std::uint8_t>& data)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    for (std::size_t i = 0; i < data.size(); ++i) {
        out += kDigits[data[i] >> 4];
        out += kDigits[data[i] & 0xF];
        if (i + 1 == data.size())
            break;
        out += ',';
        if (out.size() - lineStart >= kHexLineLimit) {
            out += '\\';
            out += kEol;
            lineStart = out.size();
            out += "  ";
        }
    }
}

} // namespace

bool RegistryHive::IsValidKeyPath(std::string_view path)
{
    if (path.empty() || path.size() > kMaxKeyPath || path.front() == '-')
        return false;
    std::size_t partLen = 0;
    for (const char c : path) {
        if (c == '\r' || c == '\n' || c == '\0')
            return false;
        if (c == '\\') {
            if (partLen == 0)
                return false;
            partLen = 0;
        } else if (++partLen > kMaxKeyPart) {
            return false;
        }
    }
    return partLen != 0;
}

bool RegistryHive::IsValidValueName(std::string_view name)
{
    if (name.size() > kMaxValueName)
        return false;
    for (const char c : name)
        if (c == '\r' || c == '\n' || c == '\0')
            return false;
    return true;
}

RegistryHive RegistryHive::Parse(std::string_view text)
{
    RegistryHive hive;
    std::string converted;
    if (text.size() >= 2 && text[0] == '\xFF' && text[1] == '\xFE') {
        if (text.size() % 2 != 0)
            hive.FDamaged = true;
        converted = Utf16FileToUtf8(text.substr(2));
        text = converted;
    } else if (text.substr(0, 3) == "\xEF\xBB\xBF") {
        text.remove_prefix(3);
    }

    // We always end the file with a line break: a last line without one was cut short, and a
    // cut hex list can still look whole ("...,20,4" for "...,20,40"), so it is not used.
    if (!text.empty() && text.back() != '\n') {
        const std::size_t lastBreak = text.rfind('\n');
        text = lastBreak == std::string_view::npos ? std::string_view() : text.substr(0, lastBreak + 1);
        hive.FDamaged = true;
    }

    LineCursor lines(text);
    std::string_view line;
    bool sawContent = false;
    bool sawHeader = false;
    std::size_t current = SIZE_MAX; // the key that value lines belong to
    std::string name;
    auto skip = [&] {
        hive.FDamaged = true;
        ++hive.FSkippedLines;
    };

    while (lines.Next(line)) {
        const std::string_view t = TrimRight(TrimLeft(line));
        if (t.empty() || t[0] == ';')
            continue;
        if (!sawContent) {
            sawContent = true;
            if (t == kHeader5 || t == kHeader4) {
                sawHeader = true;
                continue;
            }
        }
        if (t[0] == '[') {
            const std::size_t close = t.rfind(']');
            current = SIZE_MAX;
            if (close == std::string_view::npos || close + 1 != t.size()) {
                skip();
                continue;
            }
            const std::string_view path = t.substr(1, close - 1);
            if (!IsValidKeyPath(path)) {
                skip(); // also "[-...]", a deletion, which a stored hive has no use for
                continue;
            }
            // Only the keys listed: the ones above them exist without being written out again,
            // which keeps what a file costs in proportion to its size, however deep its keys.
            current = hive.ListKey(path, FoldHash(path));
            continue;
        }
        if (t[0] != '"' && t[0] != '@') {
            skip();
            continue;
        }
        // A value line. Its data may go on over following lines, so it is read from the
        // untrimmed line through the cursor.
        std::size_t pos = 0;
        const std::string_view v = TrimLeft(line);
        if (v[0] == '@') {
            name.clear();
            pos = 1;
        } else if (!ParseQuoted(v, pos, name, kMaxValueName)) {
            skip();
            continue;
        }
        std::string_view rest = TrimLeft(v.substr(pos));
        if (rest.empty() || rest[0] != '=') {
            skip();
            continue;
        }
        rest = TrimLeft(rest.substr(1));
        RegistryValue value;
        const bool ok = ParseValueData(rest, lines, value);
        if (!ok || current == SIZE_MAX || !IsValidValueName(name)) {
            skip();
            continue;
        }
        hive.PutValue(current, name, std::move(value));
    }
    if (sawContent && !sawHeader)
        hive.FDamaged = true;
    return hive;
}

std::string RegistryHive::Serialize() const
{
    std::string out;
    out += kHeader5;
    out += kEol;
    out += kEol;
    std::string text;
    for (const Key& key : FKeys) {
        out += '[';
        out += key.path;
        out += ']';
        out += kEol;
        for (const Value& v : key.values) {
            const std::size_t lineStart = out.size();
            if (v.name.empty())
                out += '@';
            else
                AppendQuoted(out, v.name);
            out += '=';
            const RegistryValue& value = v.value;
            if (value.type == regtype::kSz && RegSzToUtf8(value.data, text)) {
                AppendQuoted(out, text);
            } else if (value.type == regtype::kDword && value.data.size() == 4) {
                static constexpr char kDigits[] = "0123456789abcdef";
                out += "dword:";
                for (int b = 3; b >= 0; --b) {
                    out += kDigits[value.data[static_cast<std::size_t>(b)] >> 4];
                    out += kDigits[value.data[static_cast<std::size_t>(b)] & 0xF];
                }
            } else {
                if (value.type == regtype::kBinary) {
                    out += "hex:";
                } else {
                    static constexpr char kDigits[] = "0123456789abcdef";
                    std::string type;
                    std::uint32_t t = value.type;
                    do {
                        type.insert(type.begin(), kDigits[t & 0xF]);
                        t >>= 4;
                    } while (t != 0);
                    out += "hex(" + type + "):";
                }
                AppendHexList(out, lineStart, value.data);
            }
            out += kEol;
        }
        out += kEol;
    }
    return out;
}

std::size_t RegistryHive::KeyIndex(std::string_view path, std::uint64_t hash) const
{
    const auto [from, to] = FKeyIndex.equal_range(hash);
    for (auto it = from; it != to; ++it)
        if (EqualsAsciiNoCase(FKeys[it->second].path, path))
            return it->second;
    return kNone;
}

std::size_t RegistryHive::ListKey(std::string_view path, std::uint64_t hash)
{
    if (const std::size_t found = KeyIndex(path, hash); found != kNone)
        return found;
    FKeys.push_back(Key{std::string(path), {}});
    FKeyIndex.emplace(hash, FKeys.size() - 1);
    return FKeys.size() - 1;
}

std::size_t RegistryHive::AddKeyWithParents(std::string_view path)
{
    if (const std::size_t found = KeyIndex(path, FoldHash(path)); found != kNone)
        return found;
    // Parents first, so that the file lists a key after the keys above it; the bare root is implied.
    FoldHasher hash;
    std::size_t from = 0;
    for (bool root = true;; root = false) {
        const std::size_t end = path.find('\\', from);
        const std::string_view upto = path.substr(0, end);
        hash.Add(upto.substr(from));
        if (end == std::string_view::npos)
            return ListKey(upto, hash.Value());
        if (!root)
            ListKey(upto, hash.Value());
        hash.Add("\\");
        from = end + 1;
    }
}

const RegistryHive::Key* RegistryHive::FindKey(std::string_view path) const
{
    const std::size_t index = KeyIndex(path, FoldHash(path));
    return index == kNone ? nullptr : &FKeys[index];
}

bool RegistryHive::HasKey(std::string_view path) const
{
    if (!IsValidKeyPath(path))
        return false;
    if (FindKey(path))
        return true;
    for (const Key& key : FKeys)
        if (key.path.size() > path.size() && key.path[path.size()] == '\\' &&
            EqualsAsciiNoCase(std::string_view(key.path).substr(0, path.size()), path))
            return true;
    return false;
}

bool RegistryHive::CreateKey(std::string_view path)
{
    if (!IsValidKeyPath(path))
        return false;
    AddKeyWithParents(path);
    return true;
}

void RegistryHive::PutValue(std::size_t keyIndex, std::string_view name, RegistryValue value)
{
    auto& values = FKeys[keyIndex].values;
    const std::uint64_t hash = ValueHash(keyIndex, name);
    const auto [from, to] = FValueIndex.equal_range(hash);
    for (auto it = from; it != to; ++it) {
        const auto [k, v] = it->second;
        if (k == keyIndex && EqualsAsciiNoCase(values[v].name, name)) {
            values[v].value = std::move(value);
            return;
        }
    }
    values.push_back(Value{std::string(name), std::move(value)});
    FValueIndex.emplace(hash, std::pair{keyIndex, values.size() - 1});
}

const RegistryValue* RegistryHive::FindValue(std::string_view keyPath, std::string_view name) const
{
    const std::size_t keyIndex = KeyIndex(keyPath, FoldHash(keyPath));
    if (keyIndex == kNone)
        return nullptr;
    const auto [from, to] = FValueIndex.equal_range(ValueHash(keyIndex, name));
    for (auto it = from; it != to; ++it) {
        const auto [k, v] = it->second;
        if (k == keyIndex && EqualsAsciiNoCase(FKeys[k].values[v].name, name))
            return &FKeys[k].values[v].value;
    }
    return nullptr;
}

bool RegistryHive::SetValue(std::string_view keyPath, std::string_view name, RegistryValue value)
{
    if (!IsValidKeyPath(keyPath) || !IsValidValueName(name) || value.data.size() > kMaxValueBytes)
        return false;
    PutValue(AddKeyWithParents(keyPath), name, std::move(value));
    return true;
}
