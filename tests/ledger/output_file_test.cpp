// The ledger's output files: their user's only, whole or not there (a full disk leaves the old
// file as it was), and replaced through links and not over devices.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "formats/OutputFile.h"
#include "formats/XlsxSheet.h"
#include "tests/ledger/ledger_fixtures.h"

namespace {

namespace fs = std::filesystem;
using ledger_test::ReadBytes;
using ledger_test::ScratchDir;
using ledger_test::WriteFile;

struct Writer {
    const char* name;
    std::function<void(const fs::path&)> write;
};

// Enough of each that no limit of a few kilobytes holds it.
[[maybe_unused]] std::vector<Writer> Writers()
{
    std::string text;
    for (int n = 0; n < 20000; ++n)
        text += "行" + std::to_string(n * 7919) + ",张三,1234.56\r\n";
    ledger::XlsxSheet sheet;
    for (int n = 0; n < 20000; ++n)
        sheet.rows.push_back(
            {ledger::XlsxCell::Text("人" + std::to_string(n * 7919)), ledger::XlsxCell::Money(n * 104729LL)});
    return {
        {"text", [text](const fs::path& path) { ledger::WriteTextFile(text, path); }},
        {"xlsx", [sheet](const fs::path& path) { ledger::WriteXlsxSheet(sheet, path); }},
    };
}

#ifndef _WIN32
unsigned Mode(const fs::path& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}
#endif

std::vector<std::string> Names(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const fs::directory_entry& e : fs::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(OutputFile, ANewFileIsItsUsersOnlyAndAReplacedOneKeepsItsRights)
{
#ifdef _WIN32
    GTEST_SKIP() << "POSIX modes; the user-only DACL of a new file is talvex_posix_tests'";
#else
    const mode_t mask = ::umask(022);
    for (const Writer& w : Writers()) {
        const ScratchDir dir;
        ASSERT_NO_THROW(w.write(dir / "new.out")) << w.name;
        EXPECT_EQ(Mode(dir / "new.out"), 0600u) << w.name;
        WriteFile(dir / "old.out", "old");
        fs::permissions(dir / "old.out",
                        fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
        ASSERT_NO_THROW(w.write(dir / "old.out")) << w.name;
        EXPECT_EQ(Mode(dir / "old.out"), 0640u) << w.name;
        EXPECT_NE(ReadBytes(dir / "old.out"), "old") << w.name;
    }
    ::umask(mask);
#endif
}

// A write that fails part way (here at a limit on a file's size, as a full disk stops it) leaves
// the good file it was to replace, and nothing beside it.
TEST(OutputFile, AWriteThatFailsLeavesTheOldFileWhole)
{
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no limit on a file's size to make a write fail";
#else
    for (const Writer& w : Writers()) {
        const ScratchDir dir;
        const std::string good(6000, 'g');
        WriteFile(dir / "report.out", good);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::signal(SIGXFSZ, SIG_IGN); // the write fails with EFBIG instead of ending the process
            const rlimit limit{4096, 4096};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            try {
                w.write(dir / "report.out");
            } catch (const std::runtime_error&) {
                ::_exit(3);
            }
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status)) << w.name;
        EXPECT_EQ(WEXITSTATUS(status), 3) << w.name << ": the write did not fail";
        EXPECT_EQ(ReadBytes(dir / "report.out"), good) << w.name;
        EXPECT_EQ(Names(dir / ""), std::vector<std::string>{"report.out"}) << w.name;
    }
#endif
}

TEST(OutputFile, ALinkIsFollowedAndADeviceWrittenInPlace)
{
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no named pipes in its file system, and symbolic links need a right";
#else
    const ScratchDir dir;
    WriteFile(dir / "target.csv", "old");
    fs::create_symlink("target.csv", dir / "link.csv");
    ledger::WriteTextFile("new", dir / "link.csv");
    EXPECT_TRUE(fs::is_symlink(dir / "link.csv"));
    EXPECT_EQ(ReadBytes(dir / "target.csv"), "new");

    // A pipe (as /dev/stdout may be) stays a pipe; its reader gets the text.
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    std::string read;
    std::thread reader([&] { read = ReadBytes(dir / "pipe"); });
    ledger::WriteTextFile("through", dir / "pipe");
    reader.join();
    EXPECT_EQ(read, "through");
    EXPECT_TRUE(fs::is_fifo(dir / "pipe"));
#endif
}

TEST(OutputFile, AFailedWriteNamesTheFileAskedFor)
{
    const ScratchDir dir;
    try {
        ledger::ReplaceFile(dir / "out.pdf", [](const fs::path& temp) {
            throw std::runtime_error("无法写入 " + temp.string() + "：磁盘已满");
        });
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "无法写入 " + (dir / "out.pdf").string() + "：磁盘已满");
    }
    EXPECT_TRUE(Names(dir / "").empty());
    EXPECT_THROW(ledger::WriteTextFile("x", dir / "no" / "such" / "folder.csv"), std::runtime_error);
}

} // namespace
