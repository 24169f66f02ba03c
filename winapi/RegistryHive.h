#pragma once
// Registry keys and values in the regedit export format ("Windows Registry Editor Version 5.00"):
// read leniently (a line that cannot be used is skipped, never fatal), written as regedit writes it.
//
//   [HKEY_CURRENT_USER\Software\Talvex]
//   "Rate"=hex:00,00,00,00,00,00,20,40           REG_BINARY
//   "Count"=dword:00000016                        REG_DWORD
//   "Name"="text"                                 REG_SZ
//   "Path"=hex(2):25,00,00,00                      any other type, by number
//   @="..."                                       the key's default (unnamed) value
#include "winapi/Registry.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

class RegistryHive {
public:
    // Bounds on single items. There is no bound on how many keys and values there are: the caller
    // bounds the text, and parsing costs time and memory in proportion to it.
    static constexpr std::size_t kMaxValueBytes = 1 << 20; // larger values are dropped
    static constexpr std::size_t kMaxKeyPart = 255; // characters of one key name
    static constexpr std::size_t kMaxKeyPath = 4096;
    static constexpr std::size_t kMaxValueName = 16383;

    struct Value {
        std::string name; // "" is the default value
        RegistryValue value;
    };
    struct Key {
        std::string path; // full path, e.g. HKEY_CURRENT_USER\Software\Talvex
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

    // Paths compare case-insensitively (ASCII), as the registry's do. Keys() are the keys the text
    // listed and those added since; a key above a listed one exists without being listed, as
    // regedit's import makes it (HasKey is true, FindKey finds no entry of its own).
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
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    std::size_t KeyIndex(std::string_view path, std::uint64_t hash) const;
    std::size_t ListKey(std::string_view path, std::uint64_t hash);
    std::size_t AddKeyWithParents(std::string_view path);
    void PutValue(std::size_t keyIndex, std::string_view name, RegistryValue value);

    // Indexes by hash of the case-folded text, entries checked against the text itself: no copies
    // of paths or names, and one pass over a path finds it.
    std::vector<Key> FKeys;
    std::unordered_multimap<std::uint64_t, std::size_t> FKeyIndex;
    std::unordered_multimap<std::uint64_t, std::pair<std::size_t, std::size_t>> FValueIndex; // key, value
    bool FDamaged = false;
    std::size_t FSkippedLines = 0;
};
