// The POSIX stand-ins of PosixOnWindows.h and pwd.h.
#include "winapi/posix/PosixOnWindows.h"

#include <windows.h>

#include <aclapi.h>
#include <sddl.h>

#include <cerrno>
#include <memory>
#include <string>

#include "winapi/posix/pwd.h"

namespace {

int ErrnoOf(DWORD error)
{
    switch (error) {
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return EEXIST;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
        return EACCES;
    case ERROR_DISK_FULL:
        return ENOSPC;
    default:
        return EIO;
    }
}

// "D:P(A;OICI;FA;;;<the user's SID>)": full access for the user, nobody else, nothing inherited.
std::unique_ptr<void, decltype(&LocalFree)> UserOnlyDescriptor()
{
    std::unique_ptr<void, decltype(&LocalFree)> none(nullptr, &LocalFree);
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        return none;
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::string buffer(size, '\0');
    wchar_t* sid = nullptr;
    const bool ok = size > 0 && GetTokenInformation(token, TokenUser, buffer.data(), size, &size) &&
        ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &sid);
    CloseHandle(token);
    if (!ok)
        return none;
    const std::wstring sddl = std::wstring(L"D:P(A;OICI;FA;;;") + sid + L")";
    LocalFree(sid);
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &descriptor,
                                                              nullptr))
        return none;
    return {descriptor, &LocalFree};
}

} // namespace

int open(const wchar_t* path, int flags, int mode)
{
    flags |= _O_BINARY;
    if (!(flags & _O_CREAT) || (mode & 077) != 0)
        return _wopen(path, flags, _S_IREAD | _S_IWRITE);
    auto descriptor = UserOnlyDescriptor();
    if (!descriptor) {
        errno = EACCES; // never a file more open than asked for
        return -1;
    }
    SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor.get(), FALSE};
    const DWORD access = (flags & (_O_WRONLY | _O_RDWR)) == _O_WRONLY ? GENERIC_WRITE
        : (flags & _O_RDWR)                                           ? GENERIC_READ | GENERIC_WRITE
                                                                      : GENERIC_READ;
    const DWORD disposition = (flags & _O_EXCL) ? CREATE_NEW
        : (flags & _O_TRUNC)                    ? CREATE_ALWAYS
                                                : OPEN_ALWAYS;
    HANDLE file = CreateFileW(path, access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              &attributes, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        errno = ErrnoOf(GetLastError());
        return -1;
    }
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file),
                                   flags & (_O_WRONLY | _O_RDWR | _O_APPEND | _O_NOINHERIT | _O_BINARY));
    if (fd < 0)
        CloseHandle(file);
    return fd;
}

int mkdir(const wchar_t* path, int mode)
{
    std::unique_ptr<void, decltype(&LocalFree)> descriptor(nullptr, &LocalFree);
    if ((mode & 077) == 0) {
        descriptor = UserOnlyDescriptor();
        if (!descriptor) {
            errno = EACCES;
            return -1;
        }
    }
    SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor.get(), FALSE};
    if (!CreateDirectoryW(path, descriptor ? &attributes : nullptr)) {
        errno = ErrnoOf(GetLastError());
        return -1;
    }
    return 0;
}

int getpwuid_r(int, passwd* entry, char* buffer, size_t size, passwd** found)
{
    *found = nullptr;
    wchar_t name[257];
    DWORD length = 257;
    if (!GetUserNameW(name, &length) || length <= 1)
        return ENOENT;
    const int bytes =
        WideCharToMultiByte(CP_UTF8, 0, name, -1, buffer, static_cast<int>(size), nullptr, nullptr);
    if (bytes <= 1)
        return ERANGE;
    entry->pw_name = buffer;
    *found = entry;
    return 0;
}
