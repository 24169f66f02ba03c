// The files no output of the ledger may replace.
#include "ledger/OwnFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstring>

#include "ledger/Ledger.h"

namespace ledger {

namespace fs = std::filesystem;

namespace {

// What a file's first bytes say it is to SQLite: a database, a rollback journal or a write-ahead
// log. Only a regular file is looked into (a FIFO would hang the read).
bool IsSqliteFile(const fs::path& path)
{
#ifdef _WIN32
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
#else
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
#endif
    if (fd < 0)
        return false;
    std::array<unsigned char, 16> head{};
    struct stat st {};
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    const ssize_t got = regular ? ::read(fd, head.data(), head.size()) : 0;
    ::close(fd);
    static constexpr unsigned char kDatabase[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f',
                                                    'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};
    static constexpr unsigned char kJournal[8] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};
    static constexpr unsigned char kWal[3] = {0x37, 0x7f, 0x06}; // then 0x82 or 0x83
    return (got >= 16 && std::memcmp(head.data(), kDatabase, 16) == 0) ||
        (got >= 8 && std::memcmp(head.data(), kJournal, 8) == 0) ||
        (got >= 4 && std::memcmp(head.data(), kWal, 3) == 0 && (head[3] == 0x82 || head[3] == 0x83));
}

} // namespace

std::optional<std::string> OutputRefusal(const Ledger* book, const fs::path& path, std::string_view shown,
                                         std::string_view what)
{
    std::string why;
    if (book != nullptr && book->IsOwnFile(path))
        why = "是账本本身或它的日志文件";
    else if (IsSqliteFile(path))
        why = "是 SQLite 数据库或它的日志文件（也许是另一个账本）";
    else
        return std::nullopt;
    return std::string(shown) + " " + why + "，" + std::string(what) + "不能写在那里";
}

void RefuseOwnFile(const Ledger* book, const fs::path& path, std::string_view shown, std::string_view what)
{
    if (std::optional<std::string> why = OutputRefusal(book, path, shown, what))
        throw OwnFileError(*why);
}

} // namespace ledger
