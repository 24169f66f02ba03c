// The POSIX stand-ins of the Windows build: user-only files and folders, wide paths, errno.
#include <gtest/gtest.h>

#include <windows.h>

#include <aclapi.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "winapi/posix/PosixOnWindows.h"
#include "winapi/posix/pwd.h"

namespace {

namespace fs = std::filesystem;

class PosixOnWindows : public testing::Test {
protected:
    PosixOnWindows()
    {
        dir_ = fs::temp_directory_path() / (L"talvex_posix_" + std::to_wstring(GetCurrentProcessId()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    ~PosixOnWindows() override
    {
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }
    fs::path dir_;
};

// Wine keeps no security descriptor of a file: it answers one made from the Unix mode it gave
// the file (scripts/test-windows checks that mode instead).
bool UnderWine() { return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr; }

// The DACL allows the current user alone, and inherits nothing from the folder above.
void ExpectUserOnly(const fs::path& path)
{
    if (UnderWine())
        return;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    PACL dacl = nullptr;
    ASSERT_EQ(GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                    &dacl, nullptr, &descriptor),
              ERROR_SUCCESS);
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    GetSecurityDescriptorControl(descriptor, &control, &revision);
    EXPECT_TRUE(control & SE_DACL_PROTECTED) << path;
    ASSERT_NE(dacl, nullptr);
    ASSERT_EQ(dacl->AceCount, 1) << path;
    void* ace = nullptr;
    ASSERT_TRUE(GetAce(dacl, 0, &ace));
    auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
    EXPECT_EQ(allowed->Header.AceType, ACCESS_ALLOWED_ACE_TYPE);
    HANDLE token = nullptr;
    ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::string buffer(size, '\0');
    ASSERT_TRUE(GetTokenInformation(token, TokenUser, buffer.data(), size, &size));
    CloseHandle(token);
    EXPECT_TRUE(EqualSid(&allowed->SidStart, reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid));
    LocalFree(descriptor);
}

TEST_F(PosixOnWindows, APrivateFileIsTheUsersAloneAndMadeOnce)
{
    for (const wchar_t* name : {L"ledger.sqlite", L"账本.sqlite"}) {
        const fs::path path = dir_ / name;
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0) << errno;
        EXPECT_EQ(::write(fd, "a\nb", 3), 3);
        EXPECT_EQ(::fsync(fd), 0);
        ::close(fd);
        EXPECT_EQ(fs::file_size(path), 3u); // binary: no CR added
        ExpectUserOnly(path);

        errno = 0;
        EXPECT_EQ(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600), -1);
        EXPECT_EQ(errno, EEXIST);
    }
}

TEST_F(PosixOnWindows, APrivateFolderIsTheUsersAlone)
{
    const fs::path path = dir_ / L"Talvex";
    ASSERT_EQ(::mkdir(path.c_str(), 0700), 0);
    ExpectUserOnly(path);
    errno = 0;
    EXPECT_EQ(::mkdir(path.c_str(), 0700), -1);
    EXPECT_EQ(errno, EEXIST);
    errno = 0;
    EXPECT_EQ(::mkdir((dir_ / L"none" / L"deeper").c_str(), 0700), -1);
    EXPECT_EQ(errno, ENOENT);
}

TEST_F(PosixOnWindows, ReadingAFileAndAMissingOne)
{
    const fs::path path = dir_ / L"sheet.csv";
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    ::write(fd, "x\r\ny", 4);
    ::close(fd);
    const int in = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(in, 0);
    char bytes[8];
    EXPECT_EQ(::read(in, bytes, sizeof bytes), 4); // CR LF kept
    ::close(in);
    errno = 0;
    EXPECT_EQ(::open((dir_ / L"missing.csv").c_str(), O_RDONLY), -1);
    EXPECT_EQ(errno, ENOENT);
}

TEST(PosixOnWindowsUser, TheLoginNameIsTheSignedInUsers)
{
    char buffer[1024];
    passwd entry{};
    passwd* found = nullptr;
    ASSERT_EQ(getpwuid_r(geteuid(), &entry, buffer, sizeof buffer, &found), 0);
    ASSERT_NE(found, nullptr);
    wchar_t name[257];
    DWORD length = 257;
    ASSERT_TRUE(GetUserNameW(name, &length));
    EXPECT_EQ(std::string(found->pw_name), fs::path(name).string());
    EXPECT_NE(getpwuid_r(geteuid(), &entry, buffer, 1, &found), 0); // no room: refused, not cut
}

} // namespace
