#pragma once
// The per-user hive file that stands in for the registry where there is no Windows registry:
// <config>/Talvex/registry.reg, <config> being $XDG_CONFIG_HOME or else ~/.config (where Qt's
// generic config location points). Saves are atomic (temporary file, flush, rename) and made
// under a lock on registry.reg.lock with a fresh read, so they keep every key and value they did
// not write, also those another process wrote meanwhile. A damaged file is copied to
// registry.reg.bak before it is replaced.
#include "winapi/Registry.h"
#include "winapi/RegistryHive.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <unordered_map>

// Where the current user's hive file lives; empty when there is no home folder to put it in.
std::filesystem::path DefaultHivePath();

struct HiveFileState {
    RegistryHive hive;
    bool exists = false;      // the file is there
    bool readable = true;     // false: it is there but could not be read (a folder, no access)
    bool damaged = false;     // what parsing found amiss, or the file was too large to read whole
};

// Reads a hive file; nothing in it is ever fatal. Files beyond kMaxHiveFileBytes are read only
// that far.
inline constexpr std::size_t kMaxHiveFileBytes = 64u << 20;
HiveFileState ReadHiveFile(const std::filesystem::path& file);

// What a change asks for: nothing, a write, a write that first copies the file to .bak (it
// replaces something worth keeping), or nothing because it failed.
enum class HiveChange { None, Write, WriteKeepingCopy, Fail };

// One locked read-modify-write: creates the folder, takes the lock, reads the file afresh, lets
// `change` edit it and, when it asks to, keeps a damaged file aside and writes the result
// atomically. False when `change` failed or anything could not be read, kept aside or written.
bool UpdateHiveFile(const std::filesystem::path& file, const std::function<HiveChange(RegistryHive&)>& change);

// The registry on a hive file. HKEY_CURRENT_USER\Software always exists. Every call reads the
// file afresh; every write is one UpdateHiveFile. CreateKey writes a missing key to the file when
// it can, and hands out the key even when it cannot: the key's first value write then fails and
// is reported, rather than a folder where nothing can be written passing silently. A binary write
// over a value of another type keeps a copy of the file first.
class HiveFileRegistry final : public IRegistry {
public:
    explicit HiveFileRegistry(std::filesystem::path file);

    RegKey OpenKey(RegKey parent, std::string_view subkey) override;
    RegKey CreateKey(RegKey parent, std::string_view subkey) override;
    bool ReadValue(RegKey key, std::string_view name, RegistryValue& value) override;
    bool WriteBinary(RegKey key, std::string_view name, std::span<const std::uint8_t> data) override;
    bool WriteDword(RegKey key, std::string_view name, std::uint32_t value) override;
    void CloseKey(RegKey key) override;

    const std::filesystem::path& File() const { return FFile; }

private:
    bool PathOf(RegKey parent, std::string_view subkey, std::string& path) const;
    RegKey Register(std::string path);

    std::filesystem::path FFile;
    std::unordered_map<RegKey, std::string> FOpenKeys;
    RegKey FNextKey = kRegCurrentUser + 1;
};
