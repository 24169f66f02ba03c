#pragma once
// Registry keys and values in the regedit export format ("Windows Registry Editor Version 5.00"):
// read leniently (a line that cannot be used is skipped, never fatal), written as regedit writes it.
//
//   [HKEY_CURRENT_USER\Software\Talvex]
//   "GR_YangLao"=hex:00,00,00,00,00,00,20,40     REG_BINARY
//   "Count"=dword:00000016                        REG_DWORD
//   "Name"="text"                                 REG_SZ
//   "Path"=hex(2):25,00,00,00                      any other type, by number
//   @="..."                                       the key's default (unnamed) value
#include "winapi/Registry.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class RegistryHive {
public:
    // Bounds that keep a hostile file from costing more than its own size.
    static constexpr std::size_t kMaxValueBytes = 1 << 20;   // larger values are dropped
    static constexpr std::size_t kMaxKeyPart = 255;          // characters of one key name
    static constexpr std::size_t kMaxKeyPath = 4096;
    static constexpr std::size_t kMaxValueName = 16383;
    static constexpr std::size_t kMaxKeys = 1 << 16;
    static constexpr std::size_t kMaxValues = 1 << 18;

    struct Value {
        std::string name;   // "" is the default value
        RegistryValue value;
    };
    struct Key {
        std::string path;   // full path, e.g. HKEY_CURRENT_USER\Software\Talvex
        std::vector<Value> values;
    };

    // Never throws on bad input: unusable lines are skipped and make the hive Damaged().
    static RegistryHive Parse(std::string_view text);
    std::string Serialize() const;

    // True when the text held anything this class would not write back: unknown or broken
    // lines, a missing header, a cut-off end. Such a file is worth keeping before it is replaced.
    bool Damaged() const { return FDamaged; }
    // Lines skipped while parsing.
    std::size_t SkippedLines() const { return FSkippedLines; }

    // Paths compare case-insensitively (ASCII), as the registry's do.
    bool HasKey(std::string_view path) const;
    const Key* FindKey(std::string_view path) const;
    // Adds the key and the missing keys above it (not the bare root); false for an invalid path.
    bool CreateKey(std::string_view path);
    const RegistryValue* FindValue(std::string_view keyPath, std::string_view name) const;
    // Creates the key when needed; false for an invalid path or name.
    bool SetValue(std::string_view keyPath, std::string_view name, RegistryValue value);
    const std::vector<Key>& Keys() const { return FKeys; }

    static bool IsValidKeyPath(std::string_view path);
    static bool IsValidValueName(std::string_view name);

private:
    Key* FindKeyMutable(std::string_view path);
    Key* AddKey(std::string_view path);   // nullptr past kMaxKeys
    bool PutValue(std::size_t keyIndex, std::string_view name, RegistryValue value);

    std::vector<Key> FKeys;
    std::unordered_map<std::string, std::size_t> FKeyIndex;        // folded path -> FKeys index
    std::vector<std::unordered_map<std::string, std::size_t>> FValueIndex;  // per key: folded name
    std::size_t FValueCount = 0;
    bool FDamaged = false;
    std::size_t FSkippedLines = 0;
};
