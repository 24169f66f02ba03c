// Outputs written beside their place and renamed over it when whole.
#include "formats/OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <random>
#include <stdexcept>

#ifdef _WIN32
#include <windows.h>
#undef ReplaceFile // the system's macro for ReplaceFileW, not ours
#endif

namespace ledger {

namespace fs = std::filesystem;

namespace {

// The file a path names once links at its last part are followed: that file is replaced, in its
// own folder (a rename cannot cross file systems), and the links stay. A loop ends at some link,
// whose rename then replaces it.
fs::path FinalTarget(fs::path file)
{
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(file, ec)))
            break;
        const fs::path to = fs::read_symlink(file, ec);
        if (ec)
            break;
        file = to.is_absolute() ? to : file.parent_path() / to;
    }
    return file;
}

// A path as UTF-8, as messages are (on Windows string() would take the ANSI code page).
std::string Utf8(const fs::path& path)
{
    const std::u8string text = path.u8string();
    return {text.begin(), text.end()};
}

std::runtime_error CannotWrite(const fs::path& path, int error)
{
    return std::runtime_error("无法写入 " + Utf8(path) + "：" + std::strerror(error));
}

void Replace(std::string& text, const std::string& from, const std::string& to)
{
    if (from.empty())
        return;
    for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
        text.replace(at, from.size(), to);
}

} // namespace

#ifdef _WIN32

// Windows has no mkstemp for a wide name: a random suffix, made with O_EXCL so that nothing
// already there is taken, and the mode 0600 becomes a DACL for the user alone.
int CreateTemp(const fs::path& folder, const fs::path& name, fs::path& temp)
{
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device seed;
    std::mt19937 pick(seed());
    std::uniform_int_distribution<int> letter(0, sizeof kLetters - 2);
    for (int tries = 0; tries < 100; ++tries) {
        std::wstring suffix = L".";
        for (int i = 0; i < 6; ++i)
            suffix += static_cast<wchar_t>(kLetters[letter(pick)]);
        temp = folder / (L"." + name.wstring() + suffix);
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

void ReplaceFile(const fs::path& path, const std::function<void(const fs::path& temp)>& write)
{
    const fs::path target = FinalTarget(path);
    std::error_code ec;
    const fs::file_status old = fs::status(target, ec);
    const bool exists = fs::exists(old);
    // A device (NUL, CON) is written as it is: there is no file to replace.
    if (exists && !fs::is_regular_file(old))
        return write(target);
    // A read-only file keeps protecting itself, as it would from a write in place.
    if (exists && (old.permissions() & fs::perms::owner_write) == fs::perms::none)
        throw CannotWrite(path, EACCES);
    const fs::path folder = target.parent_path();
    fs::path temp;
    int fd = CreateTemp(folder.empty() ? fs::path(L".") : folder, target.filename(), temp);
    if (fd < 0)
        throw CannotWrite(path, errno);
    ::close(fd);
    const auto fail = [&](int error) {
        fs::remove(temp, ec);
        return CannotWrite(path, error);
    };
    try {
        write(temp);
    } catch (const std::exception& e) {
        fs::remove(temp, ec);
        std::string message = e.what();
        Replace(message, Utf8(temp), Utf8(path));
        throw std::runtime_error(message);
    }
    fd = ::open(temp.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        throw fail(errno);
    if (::fsync(fd) != 0) {
        const int error = errno;
        ::close(fd);
        throw fail(error);
    }
    ::close(fd);
    // ReplaceFileW keeps the replaced file's security and attributes, as the rights of a file
    // replaced are kept elsewhere; a new file is moved into place with the user's DACL it has.
    // Given whole paths: wine's ReplaceFileW refuses relative ones (ERROR_DIRECTORY).
    const fs::path whole = fs::absolute(target, ec), wholeTemp = fs::absolute(temp, ec);
    const bool moved = exists ? ReplaceFileW(whole.c_str(), wholeTemp.c_str(), nullptr,
                                             REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)
                              : MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH);
    if (!moved)
        throw fail(GetLastError() == ERROR_ACCESS_DENIED ? EACCES : EIO);
}

#else

void ReplaceFile(const fs::path& path, const std::function<void(const fs::path& temp)>& write)
{
    const fs::path target = FinalTarget(path);
    struct stat old {};
    const bool exists = ::stat(target.c_str(), &old) == 0;
    // A device or a FIFO (/dev/null, a pipe) is written as it is: there is no file to replace.
    if (exists && !S_ISREG(old.st_mode))
        return write(target);
    // A file its user may not write keeps protecting itself, as it would from a write in place.
    if (exists && ::access(target.c_str(), W_OK) != 0)
        throw CannotWrite(path, errno);
    const fs::path folder = target.parent_path();
    std::string name = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
    int fd = ::mkostemp(name.data(), O_CLOEXEC); // 0600
    if (fd < 0)
        throw CannotWrite(path, errno);
    const fs::path temp = name;
    const auto fail = [&](int error) {
        ::unlink(temp.c_str());
        return CannotWrite(path, error);
    };
    ::close(fd);
    try {
        write(temp);
    } catch (const std::exception& e) {
        ::unlink(temp.c_str());
        std::string message = e.what();
        Replace(message, Utf8(temp), Utf8(path));
        throw std::runtime_error(message);
    }
    fd = ::open(temp.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw fail(errno);
    // The rights of the file it replaces, once written (a read-only one would refuse the write);
    // some file systems keep no rights.
    if (exists)
        (void)::fchmod(fd, old.st_mode & 07777);
    if (::fsync(fd) != 0) {
        const int error = errno;
        ::close(fd);
        throw fail(error);
    }
    ::close(fd);
    if (::rename(temp.c_str(), target.c_str()) != 0)
        throw fail(errno);
    // So that the rename outlasts a crash of the machine, not only of the program.
    if (const int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

#endif

void WriteTextFile(std::string_view text, const fs::path& path)
{
    ReplaceFile(path, [&](const fs::path& temp) {
        const int fd = ::open(temp.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (fd < 0)
            throw CannotWrite(temp, errno);
        for (std::size_t done = 0; done < text.size();) {
            const ssize_t put = ::write(fd, text.data() + done, text.size() - done);
            if (put < 0 && errno == EINTR)
                continue;
            if (put <= 0) {
                const int error = put < 0 ? errno : ENOSPC;
                ::close(fd);
                throw CannotWrite(temp, error);
            }
            done += static_cast<std::size_t>(put);
        }
        if (::close(fd) != 0)
            throw CannotWrite(temp, errno);
    });
}

} // namespace ledger
