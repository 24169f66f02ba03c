#pragma once
// The registry as the program uses it: keys below HKEY_CURRENT_USER, typed values, REG_BINARY and
// REG_DWORD writes. On Windows this is the real registry (winapi/RegistryWin.cpp); elsewhere the
// per-user hive file (winapi/RegistryFile.h). Callers open and close keys within each operation, as on
// Windows.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// Value types, numbered as Windows numbers them (winnt.h's REG_* are macros, hence the namespace).
namespace regtype {
inline constexpr std::uint32_t kNone = 0;
inline constexpr std::uint32_t kSz = 1;
inline constexpr std::uint32_t kExpandSz = 2;
inline constexpr std::uint32_t kBinary = 3;
inline constexpr std::uint32_t kDword = 4;
inline constexpr std::uint32_t kMultiSz = 7;
inline constexpr std::uint32_t kQword = 11;
} // namespace regtype

// A value with its type and its bytes as the registry holds them (REG_SZ: UTF-16LE with its NUL).
struct RegistryValue {
    std::uint32_t type = regtype::kNone;
    std::vector<std::uint8_t> data;
    bool operator==(const RegistryValue&) const = default;
};

// One REG_BINARY value to write.
struct RegistryBinaryValue {
    std::string_view name;
    std::span<const std::uint8_t> data;
};

// An open key; 0 is no key. kRegCurrentUser is HKEY_CURRENT_USER, always open, never closed.
using RegKey = std::uintptr_t;
inline constexpr RegKey kRegNoKey = 0;
inline constexpr RegKey kRegCurrentUser = 1;

// Why a registry cannot be read at all: where it is and the reason.
struct RegistryProblem {
    std::string where;
    std::string reason;
};

// Key paths and value names are UTF-8; a key path is relative to its parent, "\" between its parts.
class IRegistry {
public:
    virtual ~IRegistry() = default;
    // Opens an existing key; kRegNoKey when it is missing or cannot be opened.
    virtual RegKey OpenKey(RegKey parent, std::string_view subkey) = 0;
    // Opens a key, creating it (and any missing keys above it) first; kRegNoKey on failure.
    virtual RegKey CreateKey(RegKey parent, std::string_view subkey) = 0;
    // Reads a value with its type and size; false when it is missing or unreadable.
    virtual bool ReadValue(RegKey key, std::string_view name, RegistryValue& value) = 0;
    // Writes a REG_BINARY value; false when it could not be written.
    virtual bool WriteBinary(RegKey key, std::string_view name, std::span<const std::uint8_t> data) = 0;
    // Writes REG_BINARY values of one key, in order; returns how many were written before the first
    // that failed (values.size() when all were). This one writes them one by one, each on its own;
    // a registry that can write them all or none in one step does so (the hive file).
    virtual std::size_t WriteBinaryValues(RegKey key, std::span<const RegistryBinaryValue> values)
    {
        for (std::size_t i = 0; i < values.size(); ++i)
            if (!WriteBinary(key, values[i].name, values[i].data))
                return i;
        return values.size();
    }
    // Writes a REG_DWORD value; false when it could not be written. A registry that has no such
    // values refuses every write.
    virtual bool WriteDword(RegKey /*key*/, std::string_view /*name*/, std::uint32_t /*value*/)
    {
        return false;
    }
    virtual void CloseKey(RegKey key) = 0;
    // Why nothing can be read from this registry, or nothing when it can be read. Only a store
    // that is there but unusable as a whole says so (a hive file that cannot be read or holds
    // nothing that can be parsed); a key or value that cannot be read reads as missing.
    virtual std::optional<RegistryProblem> Unusable() { return std::nullopt; }
};

// Closes its key when it goes out of scope.
class RegKeyHolder {
public:
    RegKeyHolder(IRegistry& registry, RegKey key) : FRegistry(registry), FKey(key) {}
    RegKeyHolder(const RegKeyHolder&) = delete;
    RegKeyHolder& operator=(const RegKeyHolder&) = delete;
    ~RegKeyHolder()
    {
        if (FKey != kRegNoKey && FKey != kRegCurrentUser)
            FRegistry.CloseKey(FKey);
    }
    RegKey get() const { return FKey; }
    explicit operator bool() const { return FKey != kRegNoKey; }

private:
    IRegistry& FRegistry;
    RegKey FKey;
};

// A registry operation that failed and must be reported.
class RegistryError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The error of a value that could not be written.
inline RegistryError SetDataFailed(std::string_view valueName)
{
    return RegistryError("Failed to set data for '" + std::string(valueName) + "'");
}

// The current user's registry: the real one on Windows, the hive file elsewhere.
std::unique_ptr<IRegistry> OpenUserRegistry();

// Tests put their own registry behind OpenUserRegistry; an empty factory restores the real one.
using RegistryFactory = std::function<std::unique_ptr<IRegistry>()>;
void SetUserRegistryFactory(RegistryFactory factory);

#ifdef _WIN32
// The real registry (winapi/RegistryWin.cpp).
std::unique_ptr<IRegistry> MakeWin32Registry();
#endif
