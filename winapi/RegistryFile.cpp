/*
 * Keeps registry keys and values in one hive file per user. HiveFileRegistry reads the file once,
 * on first need, and answers lookups from that state. A write does not build on it: UpdateHiveFile
 * takes a lock, reads the file afresh, applies the caller's change and renames a finished
 * temporary file into place, and the resulting hive then becomes the new state. Open keys are just
 * numbers mapped to full paths, so they hold neither file nor lock. The file access and lock
 * helpers come in a Windows and a POSIX form with matching names, so the code after them is
 * shared.
 */
#include "winapi/RegistryFile.h"

#include "core/Text.h"

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

// OpenKey and CreateKey treat this path and the next as present even when there is no file.
constexpr std::string_view kRoot = "HKEY_CURRENT_USER";
constexpr std::string_view kSoftware = "HKEY_CURRENT_USER\\Software";
// Saves take milliseconds; a lock held longer than this belongs to a process that hangs.
constexpr auto kLockTimeout = std::chrono::seconds(10);

// Appends to the file name itself, so registry.reg gives registry.reg.lock in the same folder;
// operator/ would make it a child path.
fs::path WithSuffix(const fs::path& file, const char* suffix)
{
    fs::path p = file;
    p += suffix;
    return p;
}

// --- The few file operations the hive needs, per platform -----------------------------------

enum class ReadStatus { Ok, Missing, Failed };

// A file's bytes, or why they were not read.
struct FileRead {
    // Starts as Failed, so an early return only has to fill in `problem`; Ok is set once the whole
    // file is in.
    ReadStatus status = ReadStatus::Failed;
    std::string bytes;
    std::string problem;
    // Filled only on POSIX, and passed back on a save so that the replacement keeps the old file's
    // rights.
    std::optional<unsigned> mode; // its permission bits, where there are such
};

const char* const kNotRegular = "not a regular file";
const char* const kTooLarge = "larger than 16 MiB";
static_assert(kMaxHiveFileBytes == std::size_t{16} << 20, "kTooLarge names the limit");

#ifdef _WIN32

// Owns a file handle. Empty is INVALID_HANDLE_VALUE and not null, because that is what CreateFileW
// returns on failure.
class FileHandle {
public:
    explicit FileHandle(HANDLE h = INVALID_HANDLE_VALUE) : FHandle(h) {}
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    ~FileHandle() { Close(); }
    // Returns whether closing worked, so that a writer can notice a failure. The handle is reset,
    // so a second call or the destructor does nothing and counts as success.
    bool Close()
    {
        const bool ok = FHandle == INVALID_HANDLE_VALUE || CloseHandle(FHandle);
        FHandle = INVALID_HANDLE_VALUE;
        return ok;
    }
    HANDLE get() const { return FHandle; }
    explicit operator bool() const { return FHandle != INVALID_HANDLE_VALUE; }

private:
    HANDLE FHandle;
};

std::string SystemReason(DWORD error) { return std::system_category().message(static_cast<int>(error)); }

FileRead ReadFileBytes(const fs::path& file)
{
    FileRead r;
    // All three sharing modes are granted, so this read does not stop other processes from opening
    // the file meanwhile.
    FileHandle h(CreateFileW(file.c_str(), GENERIC_READ,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!h) {
        const DWORD e = GetLastError();
        // Only these two errors mean that there is no file yet. Anything else stays Failed, which
        // keeps UpdateHiveFile from overwriting a file it could not read.
        r.status = (e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND) ? ReadStatus::Missing
                                                                            : ReadStatus::Failed;
        r.problem = SystemReason(e);
        return r;
    }
    if (GetFileType(h.get()) != FILE_TYPE_DISK) {
        r.problem = kNotRegular;
        return r;
    }
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(h.get(), &size)) {
        r.problem = SystemReason(GetLastError());
        return r;
    }
    if (static_cast<unsigned long long>(size.QuadPart) > kMaxHiveFileBytes) {
        r.problem = kTooLarge;
        return r;
    }
    r.bytes.reserve(static_cast<std::size_t>(size.QuadPart));
    char buf[65536];
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(h.get(), buf, sizeof buf, &got, nullptr)) {
            r.problem = SystemReason(GetLastError());
            return r;
        }
        if (got == 0)
            break;
        r.bytes.append(buf, got);
        // Checked again on every block, since the file can grow after its size was taken.
        if (r.bytes.size() > kMaxHiveFileBytes) {
            r.problem = kTooLarge;
            return r;
        }
    }
    r.status = ReadStatus::Ok;
    return r;
}

bool WriteAll(HANDLE h, const char* data, std::size_t size)
{
    while (size > 0) {
        // WriteFile takes a 32-bit length, so large data goes out in pieces: 2.5 GiB would take
        // writes of 1, 1 and 0.5 GiB.
        const DWORD chunk = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
        DWORD put = 0;
        // A write that succeeds with zero bytes counts as failure; otherwise the loop would never
        // end.
        if (!WriteFile(h, data, chunk, &put, nullptr) || put == 0)
            return false;
        data += put;
        size -= put;
    }
    return true;
}

// Links are not followed here: the file's own path is replaced.
fs::path FinalTarget(const fs::path& file) { return file; }

// Writes a complete, flushed file at `file` through a temporary one beside it. Windows keeps no
// permission bits; the file takes its folder's access rules.
bool WriteFileAtomically(const fs::path& file, std::string_view data, std::optional<unsigned> /*mode*/)
{
    const fs::path tmp = WithSuffix(file, ".tmp");
    {
        FileHandle h(CreateFileW(tmp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                 nullptr));
        if (!h)
            return false;
        // The order matters: all bytes are written, flushed and the handle closed before the file
        // may take the real name, and the first step that fails ends the save.
        if (!WriteAll(h.get(), data.data(), data.size()) || !FlushFileBuffers(h.get()) || !h.Close()) {
            DeleteFileW(tmp.c_str());
            return false;
        }
    }
    // Runs after the block above has closed the handle; it was opened without sharing, so the move
    // would be refused while it was open.
    if (!MoveFileExW(tmp.c_str(), file.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        DeleteFileW(tmp.c_str());
        return false;
    }
    return true;
}

// An exclusive lock on the first byte of a separate lock file. The hive file cannot carry the lock
// itself, because each save puts a new file in its place. Construction may end without the lock,
// so callers must test the object.
class FileLock {
public:
    explicit FileLock(const fs::path& lockFile)
    {
        FFile =
            CreateFileW(lockFile.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                        nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (FFile == INVALID_HANDLE_VALUE)
            return;
        const auto deadline = std::chrono::steady_clock::now() + kLockTimeout;
        // Polls instead of blocking, because a blocking LockFileEx could not give up at the
        // deadline. The first try comes before the deadline check, so a free lock is taken at
        // once.
        for (;;) {
            OVERLAPPED ov{};
            if (LockFileEx(FFile, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &ov)) {
                FLocked = true;
                return;
            }
            if (std::chrono::steady_clock::now() >= deadline)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    ~FileLock()
    {
        if (FLocked) {
            // A zeroed OVERLAPPED means offset 0; the unlock must name the same one-byte range
            // that was locked.
            OVERLAPPED ov{};
            UnlockFileEx(FFile, 0, 1, 0, &ov);
        }
        if (FFile != INVALID_HANDLE_VALUE)
            CloseHandle(FFile);
    }
    explicit operator bool() const { return FLocked; }

private:
    HANDLE FFile = INVALID_HANDLE_VALUE;
    bool FLocked = false;
};

#else // POSIX

// Owns a file descriptor and closes it on destruction; any negative number means empty.
class Fd {
public:
    explicit Fd(int fd = -1) : FFd(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { Close(); }
    bool Close()
    {
        const bool ok = FFd < 0 || ::close(FFd) == 0;
        // Reset even when close failed: the number may already belong to another open file, so
        // closing it again could hit that one.
        FFd = -1;
        return ok;
    }
    int get() const { return FFd; }
    explicit operator bool() const { return FFd >= 0; }

private:
    int FFd;
};

std::string SystemReason(int error) { return std::generic_category().message(error); }

FileRead ReadFileBytes(const fs::path& file)
{
    FileRead r;
    // Opened without waiting, so that a fifo or a device holds nothing up; fstat on the open file
    // then turns away whatever is not a regular file, with no gap for it to be swapped.
    Fd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (!fd) {
        // Saved at once, since later calls may change errno.
        const int e = errno;
        // ENOTDIR, where a part of the path is a file and not a folder, also means that no hive
        // can be there.
        r.status = (e == ENOENT || e == ENOTDIR) ? ReadStatus::Missing : ReadStatus::Failed;
        r.problem = SystemReason(e);
        return r;
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) {
        r.problem = SystemReason(errno);
        return r;
    }
    if (!S_ISREG(st.st_mode)) {
        r.problem = kNotRegular;
        return r;
    }
    if (st.st_size < 0 || static_cast<std::uint64_t>(st.st_size) > kMaxHiveFileBytes) {
        r.problem = kTooLarge;
        return r;
    }
    // Drops the file type and keeps the permission bits: 0100644 becomes 0644.
    r.mode = static_cast<unsigned>(st.st_mode & 07777);
    r.bytes.reserve(static_cast<std::size_t>(st.st_size));
    char buf[65536];
    for (;;) {
        const ssize_t got = ::read(fd.get(), buf, sizeof buf);
        if (got < 0) {
            // A signal interrupted the read before any data came, so it is simply tried again.
            if (errno == EINTR)
                continue;
            r.problem = SystemReason(errno);
            return r;
        }
        if (got == 0)
            break;
        r.bytes.append(buf, static_cast<std::size_t>(got));
        if (r.bytes.size() > kMaxHiveFileBytes) { // it grew while being read
            r.problem = kTooLarge;
            return r;
        }
    }
    r.status = ReadStatus::Ok;
    return r;
}

bool WriteAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t put = ::write(fd, data, size);
        if (put < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (put == 0)
            return false;
        // write may take fewer bytes than asked, so the loop goes on from where it stopped.
        data += put;
        size -= static_cast<std::size_t>(put);
    }
    return true;
}

// The file a path names once links at its last part are followed: a save replaces that file, in
// its own folder (a rename cannot cross file systems), and leaves the links as they are. A loop
// ends at some link, which then fails to be read.
fs::path FinalTarget(fs::path file)
{
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        // A path that does not exist also ends the walk, so for a dangling link the result is the
        // missing target, which the save then creates.
        if (::lstat(file.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            break;
        std::error_code ec;
        const fs::path to = fs::read_symlink(file, ec);
        if (ec)
            break;
        // A relative link counts from the folder of the link, not from the working directory:
        // /a/r.reg pointing to ../b/r.reg gives /a/../b/r.reg.
        file = to.is_absolute() ? to : file.parent_path() / to;
    }
    return file;
}

// So that a rename survives a crash of the machine, not only of the process.
void SyncFolder(const fs::path& folder)
{
    // A bare file name has an empty parent path, which stands for the current folder.
    Fd dir(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir)
        ::fsync(dir.get());
}

// Writes a complete, flushed file at `file` through a temporary one beside it, with the rights
// `mode` or, for a new file, its user's only.
bool WriteFileAtomically(const fs::path& file, std::string_view data, std::optional<unsigned> mode)
{
    const fs::path tmp = WithSuffix(file, ".tmp");
    ::unlink(tmp.c_str()); // the scrap of a save that was killed
    {
        // O_EXCL insists on a new file, so nothing already under that name is written through. It
        // starts with its user's rights only; fchmod then sets the wanted mode exactly, as the
        // umask does not apply to it.
        Fd fd(::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
        if (!fd)
            return false;
        // Some file systems keep no rights; the file is written all the same.
        if (mode)
            (void)::fchmod(fd.get(), static_cast<mode_t>(*mode));
        // fsync comes before the rename, or a machine crash could leave the real name on a file
        // whose contents never reached the disk. The close is checked too, since some file systems
        // report write errors only there.
        if (!WriteAll(fd.get(), data.data(), data.size()) || ::fsync(fd.get()) != 0 || !fd.Close()) {
            ::unlink(tmp.c_str());
            return false;
        }
    }
    // rename swaps the file in one step: a reader opening the path gets either the whole old file
    // or the whole new one.
    if (::rename(tmp.c_str(), file.c_str()) != 0) {
        ::unlink(tmp.c_str());
        return false;
    }
    // Its outcome is not reported, since by now the new file is already in place.
    SyncFolder(file.parent_path());
    return true;
}

// An exclusive flock on the lock file; the system drops it when its holder dies. A link in its
// place is not followed, lest the lock create or lock a file elsewhere.
class FileLock {
public:
    explicit FileLock(const fs::path& lockFile)
        : FFd(::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY,
                     0600))
    {
        if (!FFd)
            return;
        const auto deadline = std::chrono::steady_clock::now() + kLockTimeout;
        for (;;) {
            if (::flock(FFd.get(), LOCK_EX | LOCK_NB) == 0) {
                FLocked = true;
                return;
            }
            // These two mean that the lock is held elsewhere or a signal came in, and both are
            // worth another try. Any other error would not pass by waiting.
            if (errno != EWOULDBLOCK && errno != EINTR)
                return;
            if (std::chrono::steady_clock::now() >= deadline)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    explicit operator bool() const { return FLocked; }

private:
    // Closing this descriptor gives up the flock, so no explicit unlock is needed.
    Fd FFd;
    bool FLocked = false;
};

#endif

std::mutex& FactoryMutex()
{
    static std::mutex m;
    return m;
}

// A static inside a function is built on first use, so a factory can be set even while other
// globals are being initialized. Access it only with FactoryMutex held.
RegistryFactory& Factory()
{
    static RegistryFactory f;
    return f;
}

} // namespace

// Returns an empty path when no base folder is known; ReadHiveFile then reports no file and
// UpdateHiveFile fails. With HOME=/home/u and no XDG_CONFIG_HOME the result is
// /home/u/.config/Talvex/registry.reg.
fs::path DefaultHivePath()
{
#ifdef _WIN32
    const wchar_t* base = _wgetenv(L"LOCALAPPDATA");
    if (!base || !*base)
        return {};
    return fs::path(base) / L"Talvex" / L"registry.reg";
#else
    fs::path config;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) {
        config = xdg;
    } else {
        const char* home = std::getenv("HOME");
        if (!home || !*home) {
            // Without HOME the folder comes from the user database, which may have no entry for
            // this user.
            const passwd* pw = ::getpwuid(::getuid());
            home = pw ? pw->pw_dir : nullptr;
        }
        if (!home || !*home)
            return {};
        config = fs::path(home) / ".config";
    }
    return config / "Talvex" / "registry.reg";
#endif
}

// Takes no lock: saves replace the file by rename instead of editing it, so there is no
// half-written hive to read.
HiveFileState ReadHiveFile(const fs::path& file)
{
    HiveFileState state;
    if (file.empty())
        return state;
    FileRead read = ReadFileBytes(file);
    switch (read.status) {
    case ReadStatus::Missing:
        return state;
    case ReadStatus::Failed:
        // Marked as existing but unreadable, which lets Unusable tell this case from a file that
        // is simply not there.
        state.exists = true;
        state.readable = false;
        state.problem = std::move(read.problem);
        return state;
    case ReadStatus::Ok:
        break;
    }
    state.exists = true;
    state.hive = RegistryHive::Parse(read.bytes);
    state.damaged = state.hive.Damaged();
    return state;
}

// The one path by which the hive file changes. `change` edits a freshly parsed hive in memory and
// its answer decides what happens: Fail gives up with the file untouched, None succeeds without
// writing, and the two Write answers replace the file. `result` receives the hive only on success.
bool UpdateHiveFile(const fs::path& file, const std::function<HiveChange(RegistryHive&)>& change,
                    RegistryHive* result)
{
    if (file.empty())
        return false;
    std::error_code ec;
    // Must come before the lock, whose file lives in this folder. A folder that is already there
    // is no error.
    fs::create_directories(file.parent_path(), ec);
    if (ec)
        return false;
    // Held until the function returns, so reading, changing and replacing form one step. Without
    // it two processes could start from the same contents and the later save would drop the
    // earlier one's change.
    const FileLock lock(WithSuffix(file, ".lock"));
    if (!lock)
        return false;
    const fs::path target = FinalTarget(file);
    const FileRead read = ReadFileBytes(target);
    if (read.status == ReadStatus::Failed)
        return false; // never replace what we could not read
    const bool exists = read.status == ReadStatus::Ok;
    RegistryHive hive = exists ? RegistryHive::Parse(read.bytes) : RegistryHive();
    // Noted before `change` runs, because it describes the file as it was read. A damaged file
    // gets a backup whichever Write answer comes back, since saving keeps only what was parsed.
    const bool damaged = hive.Damaged();
    const HiveChange what = change(hive);
    if (what == HiveChange::Fail)
        return false;
    if (what != HiveChange::None) {
        const std::string text = hive.Serialize();
        if (text.size() > kMaxHiveFileBytes)
            return false; // it would not be read back
        // The copy is of the bytes just read, taken before anything changes: one per save.
        if (exists && (damaged || what == HiveChange::WriteKeepingCopy) &&
            !WriteFileAtomically(WithSuffix(file, ".bak"), read.bytes, read.mode))
            return false;
        if (!WriteFileAtomically(target, text, read.mode))
            return false;
    }
    if (result)
        *result = std::move(hive);
    return true;
}

// --- HiveFileRegistry ------------------------------------------------------------------------

HiveFileRegistry::HiveFileRegistry(fs::path file) : FFile(std::move(file)) {}

// Builds the full path of a key: the handle of HKEY_CURRENT_USER\Software with "Talvex" gives
// HKEY_CURRENT_USER\Software\Talvex. An empty subkey means the parent itself. False for a handle
// that is not open or a path the hive would not accept.
bool HiveFileRegistry::PathOf(RegKey parent, std::string_view subkey, std::string& path) const
{
    if (parent == kRegCurrentUser) {
        path = kRoot;
    } else {
        const auto it = FOpenKeys.find(parent);
        if (it == FOpenKeys.end())
            return false;
        path = it->second;
    }
    if (!subkey.empty()) {
        path += '\\';
        path += subkey;
    }
    return RegistryHive::IsValidKeyPath(path);
}

RegKey HiveFileRegistry::Register(std::string path)
{
    const RegKey key = FNextKey++;
    FOpenKeys.emplace(key, std::move(path));
    return key;
}

// Reads the file on the first call only. Later changes by other processes stay unseen by this
// object until one of its own writes brings in a fresh hive.
const HiveFileState& HiveFileRegistry::State()
{
    if (!FState)
        FState = ReadHiveFile(FFile);
    return *FState;
}

// Starts from a new state, so a damage mark or problem noted for the old file does not outlive the
// save that replaced it.
void HiveFileRegistry::Written(RegistryHive hive)
{
    HiveFileState state;
    state.exists = true;
    state.hive = std::move(hive);
    FState = std::move(state);
}

RegKey HiveFileRegistry::OpenKey(RegKey parent, std::string_view subkey)
{
    std::string path;
    if (!PathOf(parent, subkey, path))
        return kRegNoKey;
    if (EqualsAsciiNoCase(path, kRoot) || EqualsAsciiNoCase(path, kSoftware))
        return Register(std::move(path));
    return State().hive.HasKey(path) ? Register(std::move(path)) : kRegNoKey;
}

RegKey HiveFileRegistry::CreateKey(RegKey parent, std::string_view subkey)
{
    std::string path;
    if (!PathOf(parent, subkey, path))
        return kRegNoKey;
    if (EqualsAsciiNoCase(path, kRoot) || EqualsAsciiNoCase(path, kSoftware))
        return Register(std::move(path));
    // Most opens find the key there already and need no lock and no write.
    if (State().hive.HasKey(path))
        return Register(std::move(path));
    RegistryHive written;
    const bool ok = UpdateHiveFile(
        FFile,
        [&](RegistryHive& hive) {
            // Checked again under the lock, since another process may have created the key after
            // this object read the file.
            if (hive.HasKey(path))
                return HiveChange::None;
            return hive.CreateKey(path) ? HiveChange::Write : HiveChange::Fail;
        },
        &written);
    if (ok)
        Written(std::move(written));
    return Register(std::move(path));
}

bool HiveFileRegistry::ReadValue(RegKey key, std::string_view name, RegistryValue& value)
{
    const auto it = FOpenKeys.find(key);
    if (it == FOpenKeys.end())
        return false;
    const RegistryValue* found = State().hive.FindValue(it->second, name);
    if (!found)
        return false;
    // Copied, because `found` points into the cached hive, which the next write replaces.
    value = *found;
    return true;
}

// Goes through the batch call, so a single value gets the same lock, backup and replacement.
bool HiveFileRegistry::WriteBinary(RegKey key, std::string_view name, std::span<const std::uint8_t> data)
{
    const RegistryBinaryValue value{name, data};
    return WriteBinaryValues(key, std::span(&value, 1)) == 1;
}

// Applies all values to one hive and saves once, so the result is either 0 or values.size(), never
// a count in between.
std::size_t HiveFileRegistry::WriteBinaryValues(RegKey key, std::span<const RegistryBinaryValue> values)
{
    const auto it = FOpenKeys.find(key);
    if (it == FOpenKeys.end())
        return 0;
    const std::string& path = it->second;
    RegistryHive written;
    const bool ok = UpdateHiveFile(
        FFile,
        [&](RegistryHive& hive) {
            bool otherType = false;
            for (const RegistryBinaryValue& v : values) {
                const RegistryValue* old = hive.FindValue(path, v.name);
                // One value of another type is enough to ask for a backup, because overwriting it
                // loses data this program did not store as REG_BINARY.
                otherType |= old && old->type != regtype::kBinary;
                RegistryValue value{regtype::kBinary,
                                    std::vector<std::uint8_t>(v.data.begin(), v.data.end())};
                // Giving up midway is harmless to the file: the values set so far exist only in
                // the hive in memory, which is then dropped.
                if (!hive.SetValue(path, v.name, std::move(value)))
                    return HiveChange::Fail;
            }
            return otherType ? HiveChange::WriteKeepingCopy : HiveChange::Write;
        },
        &written);
    if (!ok)
        return 0;
    Written(std::move(written));
    return values.size();
}

bool HiveFileRegistry::WriteDword(RegKey key, std::string_view name, std::uint32_t value)
{
    const auto it = FOpenKeys.find(key);
    if (it == FOpenKeys.end())
        return false;
    const std::string& path = it->second;
    RegistryHive written;
    const bool ok = UpdateHiveFile(
        FFile,
        [&](RegistryHive& hive) {
            const RegistryValue* old = hive.FindValue(path, name);
            const bool otherType = old && old->type != regtype::kDword;
            std::vector<std::uint8_t> data(4);
            // Lowest byte first, as REG_DWORD is stored: 258 becomes 02 01 00 00.
            for (std::size_t i = 0; i < data.size(); ++i)
                data[i] = static_cast<std::uint8_t>(value >> (8 * i));
            if (!hive.SetValue(path, name, RegistryValue{regtype::kDword, std::move(data)}))
                return HiveChange::Fail;
            return otherType ? HiveChange::WriteKeepingCopy : HiveChange::Write;
        },
        &written);
    if (ok)
        Written(std::move(written));
    return ok;
}

// Only forgets the number; nothing is written, since each write was already saved when it was
// made.
void HiveFileRegistry::CloseKey(RegKey key) { FOpenKeys.erase(key); }

// A missing file is no problem here and gives nullopt. Readability is tested first, as a file that
// could not be read has its own reason to report.
std::optional<RegistryProblem> HiveFileRegistry::Unusable()
{
    const HiveFileState& state = State();
    if (!state.readable)
        return RegistryProblem{FFile.string(), state.problem};
    if (state.Unparsable())
        return RegistryProblem{FFile.string(), "not a registry file: nothing in it can be read"};
    return std::nullopt;
}

// --- The current user's registry -------------------------------------------------------------

void SetUserRegistryFactory(RegistryFactory factory)
{
    const std::lock_guard<std::mutex> guard(FactoryMutex());
    Factory() = std::move(factory);
}

std::unique_ptr<IRegistry> OpenUserRegistry()
{
    RegistryFactory factory;
    {
        const std::lock_guard<std::mutex> guard(FactoryMutex());
        // Copied under the mutex but called after its release, so a factory may itself call
        // SetUserRegistryFactory without deadlock.
        factory = Factory();
    }
    if (factory)
        return factory();
#ifdef _WIN32
    return MakeWin32Registry();
#else
    // Each call gives a new object with nothing loaded yet, so it sees the file as it is at its
    // first lookup.
    return std::make_unique<HiveFileRegistry>(DefaultHivePath());
#endif
}
