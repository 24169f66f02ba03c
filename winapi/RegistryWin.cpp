// The real Windows registry behind IRegistry. Qt-free, so that talvex-calc can use it too.
#ifdef _WIN32

#include "winapi/Registry.h"

#include <windows.h>

#include <climits>
#include <string>

namespace {

// UTF-8 names to the wide strings the registry takes; false for text that is not UTF-8.
bool Widen(std::string_view s, std::wstring& out)
{
    out.clear();
    if (s.empty())
        return true;
    if (s.size() > static_cast<std::size_t>(INT_MAX))
        return false;
    const int n =
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, s.data(), static_cast<int>(s.size()), nullptr, 0);
    if (n <= 0)
        return false;
    out.resize(static_cast<std::size_t>(n));
    return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, s.data(), static_cast<int>(s.size()),
                               out.data(), n) == n;
}

HKEY ToHkey(RegKey key) { return key == kRegCurrentUser ? HKEY_CURRENT_USER : reinterpret_cast<HKEY>(key); }

RegKey FromHkey(HKEY key) { return reinterpret_cast<RegKey>(key); }

class Win32Registry final : public IRegistry {
public:
    RegKey OpenKey(RegKey parent, std::string_view subkey) override
    {
        std::wstring name;
        if (parent == kRegNoKey || !Widen(subkey, name))
            return kRegNoKey;
        HKEY key = nullptr;
        if (RegOpenKeyExW(ToHkey(parent), name.c_str(), 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
            return kRegNoKey;
        return FromHkey(key);
    }

    RegKey CreateKey(RegKey parent, std::string_view subkey) override
    {
        std::wstring name;
        if (parent == kRegNoKey || !Widen(subkey, name))
            return kRegNoKey;
        HKEY key = nullptr;
        if (RegCreateKeyExW(ToHkey(parent), name.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                            nullptr, &key, nullptr) != ERROR_SUCCESS)
            return kRegNoKey;
        return FromHkey(key);
    }

    bool ReadValue(RegKey key, std::string_view name, RegistryValue& value) override
    {
        std::wstring wname;
        if (key == kRegNoKey || !Widen(name, wname))
            return false;
        DWORD type = 0;
        DWORD size = 0;
        LSTATUS rc = RegQueryValueExW(ToHkey(key), wname.c_str(), nullptr, &type, nullptr, &size);
        std::vector<std::uint8_t> data;
        // The value may grow between the two calls; ask again until the buffer holds it.
        for (int attempt = 0; rc == ERROR_SUCCESS || rc == ERROR_MORE_DATA; ++attempt) {
            if (attempt == 8)
                return false;
            data.resize(size);
            DWORD got = size;
            rc = RegQueryValueExW(ToHkey(key), wname.c_str(), nullptr, &type,
                                  data.empty() ? nullptr : data.data(), &got);
            if (rc == ERROR_SUCCESS) {
                data.resize(got);
                value.type = type;
                value.data = std::move(data);
                return true;
            }
            if (rc == ERROR_MORE_DATA)
                size = got > size ? got : size + 256;
        }
        return false;
    }

    bool WriteBinary(RegKey key, std::string_view name, std::span<const std::uint8_t> data) override
    {
        std::wstring wname;
        if (key == kRegNoKey || !Widen(name, wname) || data.size() > 0xFFFFFFFFu)
            return false;
        return RegSetValueExW(ToHkey(key), wname.c_str(), 0, REG_BINARY, data.data(),
                              static_cast<DWORD>(data.size())) == ERROR_SUCCESS;
    }

    // The registry makes each RegSetValueExW atomic on its own, never several together; the only way
    // to group them, the Kernel Transaction Manager (RegCreateKeyTransactedW), is deprecated and may
    // be dropped from Windows. So the values are written one by one, in order, stopping at the first
    // that fails: each value is whole, old or new, but a save cut short (killed, power lost) can leave
    // the first few new and the rest old, as the program on Windows always has.
    std::size_t WriteBinaryValues(RegKey key, std::span<const RegistryBinaryValue> values) override
    {
        for (std::size_t i = 0; i < values.size(); ++i)
            if (!WriteBinary(key, values[i].name, values[i].data))
                return i;
        return values.size();
    }
    bool WriteDword(RegKey key, std::string_view name, std::uint32_t value) override
    {
        std::wstring wname;
        if (key == kRegNoKey || !Widen(name, wname))
            return false;
        const DWORD data = value;
        return RegSetValueExW(ToHkey(key), wname.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data),
                              sizeof data) == ERROR_SUCCESS;
    }

    void CloseKey(RegKey key) override
    {
        if (key != kRegNoKey && key != kRegCurrentUser)
            RegCloseKey(ToHkey(key));
    }
};

} // namespace

std::unique_ptr<IRegistry> MakeWin32Registry() { return std::make_unique<Win32Registry>(); }

#endif // _WIN32
