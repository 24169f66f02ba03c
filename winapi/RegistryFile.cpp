#include "winapi/RegistryFile.h"

#include <chrono>
#include <cstdlib>
#include <mutex>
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

constexpr std::string_view kRoot = "HKEY_CURRENT_USER";
constexpr std::string_view kSoftware = "HKEY_CURRENT_USER\\Software";
// Saves take milliseconds; a lock held longer than this belongs to a process that hangs.
constexpr auto kLockTimeout = std::chrono::seconds(10);

bool EqualsFolded(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

fs::path WithSuffix(const fs::path& file, const char* suffix) {
    fs::path p = file;
    p += suffix;
    return p;
}

// --- The few file operations the hive needs, per platform -----------------------------------

#ifdef _WIN32

class FileHandle {
public:
    explicit FileHandle(HANDLE h = INVALID_HANDLE_VALUE) : FHandle(h) {}
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    ~FileHandle() { Close(); }
    bool Close() {
        const bool ok = FHandle == INVALID_HANDLE_VALUE || CloseHandle(FHandle);
        FHandle = INVALID_HANDLE_VALUE;
        return ok;
    }
    HANDLE get() const { return FHandle; }
    explicit operator bool() const { return FHandle != INVALID_HANDLE_VALUE; }

private:
    HANDLE FHandle;
};

enum class ReadStatus { Ok, Missing, Failed };

ReadStatus ReadFileBytes(const fs::path& file, std::string& out, bool& truncated) {
    out.clear();
    truncated = false;
    FileHandle h(CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                             nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!h) {
        const DWORD e = GetLastError();
        return (e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND) ? ReadStatus::Missing : ReadStatus::Failed;
    }
    char buf[65536];
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(h.get(), buf, sizeof buf, &got, nullptr))
            return ReadStatus::Failed;
        if (got == 0)
            return ReadStatus::Ok;
        const std::size_t room = kMaxHiveFileBytes - out.size();
        out.append(buf, got < room ? got : room);
        if (got > room) {
            truncated = true;
            return ReadStatus::Ok;
        }
    }
}

bool WriteAll(HANDLE h, const char* data, std::size_t size) {
    while (size > 0) {
        const DWORD chunk = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
        DWORD put = 0;
        if (!WriteFile(h, data, chunk, &put, nullptr) || put == 0)
            return false;
        data += put;
        size -= put;
    }
    return true;
}

// Writes a complete, flushed file at `file` through a temporary one beside it.
bool WriteFileAtomically(const fs::path& file, std::string_view data) {
    const fs::path tmp = WithSuffix(file, ".tmp");
    {
        FileHandle h(CreateFileW(tmp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!h)
            return false;
        if (!WriteAll(h.get(), data.data(), data.size()) || !FlushFileBuffers(h.get()) || !h.Close()) {
            DeleteFileW(tmp.c_str());
            return false;
        }
    }
    if (!MoveFileExW(tmp.c_str(), file.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        DeleteFileW(tmp.c_str());
        return false;
    }
    return true;
}

class FileLock {
public:
    explicit FileLock(const fs::path& lockFile) {
        FFile = CreateFileW(lockFile.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (FFile == INVALID_HANDLE_VALUE)
            return;
        const auto deadline = std::chrono::steady_clock::now() + kLockTimeout;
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
    ~FileLock() {
        if (FLocked) {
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

class Fd {
public:
    explicit Fd(int fd = -1) : FFd(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { Close(); }
    bool Close() {
        const bool ok = FFd < 0 || ::close(FFd) == 0;
        FFd = -1;
        return ok;
    }
    int get() const { return FFd; }
    explicit operator bool() const { return FFd >= 0; }

private:
    int FFd;
};

enum class ReadStatus { Ok, Missing, Failed };

ReadStatus ReadFileBytes(const fs::path& file, std::string& out, bool& truncated) {
    out.clear();
    truncated = false;
    Fd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd)
        return (errno == ENOENT || errno == ENOTDIR) ? ReadStatus::Missing : ReadStatus::Failed;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return ReadStatus::Failed;
    if (st.st_size > 0)
        out.reserve(static_cast<std::size_t>(st.st_size) < kMaxHiveFileBytes ? static_cast<std::size_t>(st.st_size)
                                                                              : kMaxHiveFileBytes);
    char buf[65536];
    for (;;) {
        const ssize_t got = ::read(fd.get(), buf, sizeof buf);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return ReadStatus::Failed;
        }
        if (got == 0)
            return ReadStatus::Ok;
        const std::size_t room = kMaxHiveFileBytes - out.size();
        const auto n = static_cast<std::size_t>(got);
        out.append(buf, n < room ? n : room);
        if (n > room) {
            truncated = true;
            return ReadStatus::Ok;
        }
    }
}

bool WriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t put = ::write(fd, data, size);
        if (put < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (put == 0)
            return false;
        data += put;
        size -= static_cast<std::size_t>(put);
    }
    return true;
}

// So that a rename survives a crash of the machine, not only of the process.
void SyncFolder(const fs::path& folder) {
    Fd dir(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir)
        ::fsync(dir.get());
}

// Writes a complete, flushed file at `file` through a temporary one beside it.
bool WriteFileAtomically(const fs::path& file, std::string_view data) {
    const fs::path tmp = WithSuffix(file, ".tmp");
    {
        Fd fd(::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666));
        if (!fd)
            return false;
        if (!WriteAll(fd.get(), data.data(), data.size()) || ::fsync(fd.get()) != 0 || !fd.Close()) {
            ::unlink(tmp.c_str());
            return false;
        }
    }
    if (::rename(tmp.c_str(), file.c_str()) != 0) {
        ::unlink(tmp.c_str());
        return false;
    }
    SyncFolder(file.parent_path());
    return true;
}

// An exclusive flock on the lock file; the system drops it when its holder dies.
class FileLock {
public:
    explicit FileLock(const fs::path& lockFile) : FFd(::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666)) {
        if (!FFd)
            return;
        const auto deadline = std::chrono::steady_clock::now() + kLockTimeout;
        for (;;) {
            if (::flock(FFd.get(), LOCK_EX | LOCK_NB) == 0) {
                FLocked = true;
                return;
            }
            if (errno != EWOULDBLOCK && errno != EINTR)
                return;
            if (std::chrono::steady_clock::now() >= deadline)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    explicit operator bool() const { return FLocked; }

private:
    Fd FFd;
    bool FLocked = false;
};

#endif

// A copy of a file's complete bytes, written atomically. Used to keep a damaged hive; the hive
// cannot change meanwhile, since the caller holds the lock.
bool CopyFileAtomically(const fs::path& from, const fs::path& to) {
    std::string bytes;
    bool truncated = false;
    if (ReadFileBytes(from, bytes, truncated) != ReadStatus::Ok)
        return false;
    if (truncated) {
        // Too large to hold: copy it as it stands.
        std::error_code ec;
        const fs::path tmp = WithSuffix(to, ".tmp");
        if (!fs::copy_file(from, tmp, fs::copy_options::overwrite_existing, ec))
            return false;
        fs::rename(tmp, to, ec);
        return !ec;
    }
    return WriteFileAtomically(to, bytes);
}

std::mutex& FactoryMutex() {
    static std::mutex m;
    return m;
}

RegistryFactory& Factory() {
    static RegistryFactory f;
    return f;
}

} // namespace

fs::path DefaultHivePath() {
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

HiveFileState ReadHiveFile(const fs::path& file) {
    HiveFileState state;
    if (file.empty())
        return state;
    std::string bytes;
    bool truncated = false;
    switch (ReadFileBytes(file, bytes, truncated)) {
    case ReadStatus::Missing:
        return state;
    case ReadStatus::Failed:
        state.exists = true;
        state.readable = false;
        return state;
    case ReadStatus::Ok:
        break;
    }
    state.exists = true;
    state.hive = RegistryHive::Parse(bytes);
    state.damaged = truncated || state.hive.Damaged();
    return state;
}

bool UpdateHiveFile(const fs::path& file, const std::function<HiveChange(RegistryHive&)>& change) {
    if (file.empty())
        return false;
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    if (ec)
        return false;
    const FileLock lock(WithSuffix(file, ".lock"));
    if (!lock)
        return false;
    HiveFileState state = ReadHiveFile(file);
    if (!state.readable)
        return false;   // never replace what we could not read
    const HiveChange what = change(state.hive);
    if (what == HiveChange::None)
        return true;
    if (what == HiveChange::Fail)
        return false;
    const bool keep = state.damaged || what == HiveChange::WriteKeepingCopy;
    if (state.exists && keep && !CopyFileAtomically(file, WithSuffix(file, ".bak")))
        return false;
    return WriteFileAtomically(file, state.hive.Serialize());
}

// --- HiveFileRegistry ------------------------------------------------------------------------

HiveFileRegistry::HiveFileRegistry(fs::path file) : FFile(std::move(file)) {}

bool HiveFileRegistry::PathOf(RegKey parent, std::string_view subkey, std::string& path) const {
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

RegKey HiveFileRegistry::Register(std::string path) {
    const RegKey key = FNextKey++;
    FOpenKeys.emplace(key, std::move(path));
    return key;
}

RegKey HiveFileRegistry::OpenKey(RegKey parent, std::string_view subkey) {
    std::string path;
    if (!PathOf(parent, subkey, path))
        return kRegNoKey;
    if (EqualsFolded(path, kRoot) || EqualsFolded(path, kSoftware))
        return Register(std::move(path));
    const HiveFileState state = ReadHiveFile(FFile);
    return state.hive.HasKey(path) ? Register(std::move(path)) : kRegNoKey;
}

RegKey HiveFileRegistry::CreateKey(RegKey parent, std::string_view subkey) {
    std::string path;
    if (!PathOf(parent, subkey, path))
        return kRegNoKey;
    if (EqualsFolded(path, kRoot) || EqualsFolded(path, kSoftware))
        return Register(std::move(path));
    // Most opens find the key there already and need no lock and no write.
    if (ReadHiveFile(FFile).hive.HasKey(path))
        return Register(std::move(path));
    UpdateHiveFile(FFile, [&](RegistryHive& hive) {
        if (hive.HasKey(path))
            return HiveChange::None;
        return hive.CreateKey(path) ? HiveChange::Write : HiveChange::Fail;
    });
    return Register(std::move(path));
}

bool HiveFileRegistry::ReadValue(RegKey key, std::string_view name, RegistryValue& value) {
    const auto it = FOpenKeys.find(key);
    if (it == FOpenKeys.end())
        return false;
    const HiveFileState state = ReadHiveFile(FFile);
    const RegistryValue* found = state.hive.FindValue(it->second, name);
    if (!found)
        return false;
    value = *found;
    return true;
}

bool HiveFileRegistry::WriteBinary(RegKey key, std::string_view name, std::span<const std::uint8_t> data) {
    const auto it = FOpenKeys.find(key);
    if (it == FOpenKeys.end())
        return false;
    const std::string& path = it->second;
    return UpdateHiveFile(FFile, [&](RegistryHive& hive) {
        const RegistryValue* old = hive.FindValue(path, name);
        const bool otherType = old && old->type != regtype::kBinary;
        RegistryValue value{regtype::kBinary, std::vector<std::uint8_t>(data.begin(), data.end())};
        if (!hive.SetValue(path, name, std::move(value)))
            return HiveChange::Fail;
        return otherType ? HiveChange::WriteKeepingCopy : HiveChange::Write;
    });
}

bool HiveFileRegistry::WriteDword(RegKey key, std::string_view name, std::uint32_t value) {
    const auto it = FOpenKeys.find(key);
    if (it == FOpenKeys.end())
        return false;
    const std::string& path = it->second;
    return UpdateHiveFile(FFile, [&](RegistryHive& hive) {
        const RegistryValue* old = hive.FindValue(path, name);
        const bool otherType = old && old->type != regtype::kDword;
        std::vector<std::uint8_t> data(4);
        for (std::size_t i = 0; i < data.size(); ++i)
            data[i] = static_cast<std::uint8_t>(value >> (8 * i));
        if (!hive.SetValue(path, name, RegistryValue{regtype::kDword, std::move(data)}))
            return HiveChange::Fail;
        return otherType ? HiveChange::WriteKeepingCopy : HiveChange::Write;
    });
}

void HiveFileRegistry::CloseKey(RegKey key) { FOpenKeys.erase(key); }

// --- The current user's registry -------------------------------------------------------------

void SetUserRegistryFactory(RegistryFactory factory) {
    const std::lock_guard<std::mutex> guard(FactoryMutex());
    Factory() = std::move(factory);
}

std::unique_ptr<IRegistry> OpenUserRegistry() {
    RegistryFactory factory;
    {
        const std::lock_guard<std::mutex> guard(FactoryMutex());
        factory = Factory();
    }
    if (factory)
        return factory();
#ifdef _WIN32
    return MakeWin32Registry();
#else
    return std::make_unique<HiveFileRegistry>(DefaultHivePath());
#endif
}
