#pragma once
// The per-user hive file that stands in for the registry where there is no Windows registry:
// <config>/Talvex/registry.reg, <config> being $XDG_CONFIG_HOME or else ~/.config (where Qt's
// generic config location points).
//
// A save is one locked read-modify-write: under a lock on registry.reg.lock it reads the file
// afresh, so it keeps every key and value it did not write, also those another process wrote
// meanwhile, and replaces the file in one step (a temporary file in the same folder, flushed,
// renamed over it, the folder flushed). A kill at any moment leaves the old file or the new one.
// When registry.reg is a link, the file it points to is replaced, in that file's folder, and the
// link stays. A new file is for its user only (0600); a replaced one keeps its rights. Before a save
// changes a damaged file, or a value of another type, it copies the file as it was to
// registry.reg.bak, once per save.
#include "winapi/Registry.h"
#include "winapi/RegistryHive.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>

// Where the current user's hive file lives; empty when there is no home folder to put it in.
std::filesystem::path DefaultHivePath();

// The largest hive file that is read: 16 MiB, thousands of times what the program writes. A larger
// file is not read at all: it loads as empty, stays as it is, and saves to it fail. Parsing costs
// time and memory in proportion to the file, so this bounds them too.
inline constexpr std::size_t kMaxHiveFileBytes = std::size_t{16} << 20;

struct HiveFileState {
    RegistryHive hive;
    bool exists = false; // something is there
    bool readable = true; // false: it is there but was not read; `problem` says why
    bool damaged = false; // parsing found something amiss
    std::string problem; // "not a regular file", "larger than 16 MiB", or the system's reason

    // Read, but nothing in it could be used: something amiss and not one key.
    bool Unparsable() const { return exists && readable && damaged && hive.Keys().empty(); }
};

// Reads a hive file; nothing in it is ever fatal. What is not a regular file is not waited on and
// not read, nor is a file beyond kMaxHiveFileBytes.
HiveFileState ReadHiveFile(const std::filesystem::path& file);

// What a change asks for: nothing, a write, a write that first copies the file to .bak (it
// replaces something worth keeping), or nothing because it failed.
enum class HiveChange { None, Write, WriteKeepingCopy, Fail };

// One locked read-modify-write: creates the folder, takes the lock, reads the file afresh, lets
// `change` edit it and, when it asks to, keeps the file as it was aside and writes the result
// atomically. False when `change` failed or anything could not be read, kept aside or written, or
// when the result would be too large to read back. On success `result`, if given, gets the hive
// as the file now holds it.
bool UpdateHiveFile(const std::filesystem::path& file, const std::function<HiveChange(RegistryHive&)>& change,
                    RegistryHive* result = nullptr);

// The registry on a hive file. HKEY_CURRENT_USER\Software always exists. The file is read once, at
// the first call that needs it, and every read answers from that, so one load parses it once and
// sees one version of it; each write is one UpdateHiveFile, and later reads see what it wrote.
// Make one per operation, as callers do. CreateKey writes a missing key to the file when it can,
// and hands out the key even when it cannot: the key's first value write then fails and is
// reported, rather than a folder where nothing can be written passing silently.
// WriteBinaryValues writes all its values or none, in one replace of the file.
class HiveFileRegistry final : public IRegistry {
public:
    explicit HiveFileRegistry(std::filesystem::path file);

    RegKey OpenKey(RegKey parent, std::string_view subkey) override;
    RegKey CreateKey(RegKey parent, std::string_view subkey) override;
    bool ReadValue(RegKey key, std::string_view name, RegistryValue& value) override;
    bool WriteBinary(RegKey key, std::string_view name, std::span<const std::uint8_t> data) override;
    std::size_t WriteBinaryValues(RegKey key, std::span<const RegistryBinaryValue> values) override;
    bool WriteDword(RegKey key, std::string_view name, std::uint32_t value) override;
    void CloseKey(RegKey key) override;
    // A file that is there but cannot be read, or of which nothing can be parsed.
    std::optional<RegistryProblem> Unusable() override;

    const std::filesystem::path& File() const { return FFile; }
    // The file as this registry sees it (read now if it has not been yet).
    const HiveFileState& State();

private:
    bool PathOf(RegKey parent, std::string_view subkey, std::string& path) const;
    RegKey Register(std::string path);
    void Written(RegistryHive hive);

    std::filesystem::path FFile;
    std::optional<HiveFileState> FState;
    std::unordered_map<RegKey, std::string> FOpenKeys;
    RegKey FNextKey = kRegCurrentUser + 1;
};
