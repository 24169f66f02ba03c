// The record of what was done: who, when, and the bytes the sheet had.
#include "store/History.h"

#include <nettle/sha2.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "store/Sql.h"

namespace ledger::history {

namespace fs = std::filesystem;
using namespace sql;

std::string UtcNow()
{
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    std::array<char, 32> text{};
    std::strftime(text.data(), text.size(), "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text.data();
}

std::string LoginName()
{
    // getpwuid_r with a buffer of its own: getpwuid's static one may be shared with other threads.
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::string buffer(size > 0 ? static_cast<std::size_t>(size) : 16384, '\0');
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
        found->pw_name != nullptr && found->pw_name[0] != '\0')
        return found->pw_name;
    for (const char* name : {"USER", "LOGNAME"})
        if (const char* value = std::getenv(name); value != nullptr && value[0] != '\0')
            return value;
    return "uid " + std::to_string(::geteuid());
}

std::optional<std::string> FileSha256(const fs::path& path, const std::atomic<bool>& stop)
{
    // Non-blocking, so that a pipe with no writer yet does not hold the hash up.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    const std::unique_ptr<int, void (*)(int*)> closer(new int(fd), [](int* f) {
        ::close(*f);
        delete f;
    });
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return std::nullopt;
    if (!S_ISREG(info.st_mode))
        return std::string(); // a pipe or a device gives its bytes once, to the sheet's reader
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    sha256_ctx ctx;
    sha256_init(&ctx);
    std::array<unsigned char, 1 << 16> chunk;
    for (;;) {
        if (stop.load(std::memory_order_relaxed))
            return std::nullopt;
        const ssize_t n = ::read(fd, chunk.data(), chunk.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            break;
        sha256_update(&ctx, static_cast<std::size_t>(n), chunk.data());
    }
    std::array<unsigned char, SHA256_DIGEST_SIZE> digest;
    sha256_digest(&ctx, digest.size(), digest.data());
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    for (const unsigned char b : digest) {
        hex += kHex[b >> 4];
        hex += kHex[b & 0xF];
    }
    return hex;
}

namespace {

// A control character would print as a line of its own in the record's text: each becomes '?'.
std::string OneLine(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = '?';
    return out;
}

} // namespace

void Record(Connection* db, const fs::path& path, const Entry& entry)
{
    // On a server the record is the server's to write (who and when too): clerks cannot add to it
    // but through its function, for their own employers.
    Statement add(db,
                  db->Behaviour().serverKeepsRecord
                      ? "SELECT talvex_record(?::text, ?::bigint, ?::text, ?::text, ?::text, ?::bigint)"
                      : "INSERT INTO history(action, company, month, file, sha256, rows, at, who) "
                        "VALUES(?, ?, ?, ?, ?, ?, ?, ?)",
                  path);
    add.Bind(1, OneLine(entry.action));
    // What an upgrade has not (employer, month, sheet) stays NULL.
    if (entry.company)
        add.Bind(2, *entry.company);
    if (!entry.month.empty())
        add.Bind(3, OneLine(entry.month));
    if (!entry.file.empty())
        add.Bind(4, OneLine(entry.file));
    if (!entry.sha256.empty())
        add.Bind(5, OneLine(entry.sha256));
    if (entry.rows)
        add.Bind(6, *entry.rows);
    if (!db->Behaviour().serverKeepsRecord)
        add.Bind(7, UtcNow()).Bind(8, db->Who());
    add.Step();
}

std::vector<HistoryEntry> Read(Connection* db, const fs::path& path, std::optional<std::int64_t> company)
{
    // The employer's tax id and name as they are now: an employer made by a first import or an
    // upgrade is given its tax id later, and is the same employer.
    std::string sql = "SELECT h.at, h.who, h.action, coalesce(c.tax_id, ''), coalesce(c.name, ''), "
                      "coalesce(h.month, ''), coalesce(h.file, ''), coalesce(h.sha256, ''), h.rows, "
                      "h.rows IS NULL FROM history h LEFT JOIN companies c ON c.id = h.company";
    if (company)
        sql += " WHERE h.company = ? OR h.company IS NULL"; // an upgrade is every employer's
    sql += " ORDER BY h.id";
    Statement each(db, sql, path);
    if (company)
        each.Bind(1, *company);
    std::vector<HistoryEntry> out;
    while (each.Step()) {
        HistoryEntry e;
        e.when = each.Text(0);
        e.who = each.Text(1);
        e.action = each.Text(2);
        e.company = {std::string(each.Text(3)), std::string(each.Text(4)), {}};
        e.month = each.Text(5);
        e.file = each.Text(6);
        e.sha256 = each.Text(7);
        if (each.Int(9) == 0)
            e.rows = static_cast<std::size_t>(each.Int(8));
        out.push_back(std::move(e));
    }
    return out;
}

} // namespace ledger::history
