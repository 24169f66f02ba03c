#pragma once
// What the tests set up alike on every platform: environment variables (on Windows the wide
// environment the program reads with _wgetenv as well), the variables naming the user's data and
// settings folders, and paths as UTF-8 for the C libraries that take char paths.
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#ifdef _WIN32
#include <stdlib.h>
#endif

namespace testenv {

#ifdef _WIN32
// The folder the ledger's default place is in, and the one the user's settings files are in.
inline constexpr const char* kDataHome = "LOCALAPPDATA";
inline constexpr const char* kConfigHome = "APPDATA";

// (windows.h is left out: its macros would rename the program's own functions.)
inline std::wstring Wide(const std::string& utf8)
{
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end())).wstring();
}
#else
inline constexpr const char* kDataHome = "XDG_DATA_HOME";
inline constexpr const char* kConfigHome = "XDG_CONFIG_HOME";
#endif

// Sets a variable, or removes it given nullopt.
inline void Set(const char* name, const std::optional<std::string>& value)
{
#ifdef _WIN32
    // The C runtime keeps its narrow and wide copies in step; an empty value removes it.
    _wputenv_s(Wide(name).c_str(), value ? Wide(*value).c_str() : L"");
#else
    if (value)
        ::setenv(name, value->c_str(), 1);
    else
        ::unsetenv(name);
#endif
}

inline std::optional<std::string> Get(const char* name)
{
    if (const char* value = std::getenv(name))
        return std::string(value);
    return std::nullopt;
}

// Sets a variable for one scope and puts the old value back.
class Scoped {
public:
    Scoped(const char* name, const std::optional<std::string>& value) : name_(name), old_(Get(name))
    {
        Set(name, value);
    }
    Scoped(const Scoped&) = delete;
    Scoped& operator=(const Scoped&) = delete;
    ~Scoped() { Set(name_, old_); }

private:
    const char* name_;
    std::optional<std::string> old_;
};

// A path from UTF-8 text (a char string is the ANSI code page's on Windows).
inline std::filesystem::path Path(const std::string& utf8) { return std::u8string(utf8.begin(), utf8.end()); }

// A path in UTF-8, as SQLite, minizip and libxlsxwriter take theirs.
inline std::string U8(const std::filesystem::path& path)
{
    const std::u8string text = path.u8string();
    return {text.begin(), text.end()};
}

} // namespace testenv
