#pragma once
// A path for the C libraries whose Windows builds open their files with fopen (libxlsxwriter's and
// FreeXL's, with MinGW): that takes the ANSI code page, which cannot spell a Chinese name on a
// Western system. Elsewhere the path's own bytes.
#include <filesystem>
#include <string>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

namespace ansi_path {

#ifdef _WIN32
// In the ANSI code page, or false where it cannot spell the name.
inline bool InCodePage(const std::wstring& wide, std::string& out)
{
    BOOL lossy = FALSE;
    const int size = static_cast<int>(wide.size());
    const int n =
        WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), size, nullptr, 0, nullptr, &lossy);
    if (n <= 0 || lossy)
        return false;
    out.assign(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), size, out.data(), n, nullptr, nullptr);
    return true;
}
#endif

// The name fopen opens `path` by: in the ANSI code page, or where that cannot spell it the file's
// short name (the file must be there). A name neither spells is given as it is, and its opening
// fails as for a file that is not there.
inline std::string ForFopen(const std::filesystem::path& path)
{
#ifdef _WIN32
    const std::wstring wide = path.wstring();
    std::string name;
    if (InCodePage(wide, name))
        return name;
    std::wstring shortName(MAX_PATH, L'\0');
    const DWORD length = GetShortPathNameW(wide.c_str(), shortName.data(), MAX_PATH);
    if (length > 0 && length < MAX_PATH) {
        shortName.resize(length);
        if (InCodePage(shortName, name))
            return name;
    }
    return name;
#else
    return path.string();
#endif
}

} // namespace ansi_path
