// The workers of a year's reading: each takes the next month not yet taken, reads its rows on its
// own connection and hands them over; the caller's thread takes them in month order.
//
// One state for all: the ledger keeps SQLite's rollback journal (it never asks for WAL). In that
// mode a writer commits only under an EXCLUSIVE lock, which it cannot get while any connection
// holds a SHARED one. The caller holds SHARED from before the first worker opens its connection
// until the last has finished, so no transaction commits between the caller's reading and any
// worker's: all read the one state. A writer holding RESERVED meanwhile writes into its own cache
// only. One that is already waiting to commit holds PENDING, which keeps new SHARED locks out, and
// waits for the caller: a worker that waited too would hold up both until the writer gave up. So a
// worker takes its SHARED lock at once or not at all, and the scan then ends with ScanBusy: the
// caller ends its read, the writer commits, and the caller reads again from the new state, as a
// report would have waited for that commit before. In WAL mode none of this would hold (each reader sees the last commit before its
// own first read); the workers would have to open the caller's snapshot (sqlite3_snapshot_open).
#include "store/sqlite/YearScan.h"

#include <sqlite3.h>

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "store/Store.h"
#include "store/Sql.h"
#include "store/sqlite/Sqlite.h"

namespace ledger {

namespace {

// Enough to read twelve months in about the time of three; more fight over the file's pages.
constexpr unsigned kMostWorkers = 4;
constexpr std::size_t kPieceRows = 20000;
// Pieces read beyond the one the caller is at: enough that no worker waits for the caller.
constexpr std::size_t kPiecesAhead = 2 * kMostWorkers;

[[noreturn]] void Fail(sqlite3* db, const std::filesystem::path& path)
{
    if (db == nullptr)
        throw LedgerError(sql::Described(path) + " 无法读取：out of memory");
    throw LedgerError(
        sql::FailureText(db, path, sqlite3_errcode(db) == SQLITE_BUSY ? "正被另一个程序使用" : "无法读取"));
}

// What a worker reads a piece of a month with.
class MonthReader {
public:
    virtual ~MonthReader() = default;
    virtual void Read(KeyRange range, const RowDecoder& decode, std::vector<ScannedRow>& out,
                      const std::filesystem::path& path) = 0;
};

constexpr const char* kRowsSql =
    "SELECT id, person, flags, amounts FROM pay_rows WHERE id BETWEEN ? AND ? ORDER BY id";

// A worker's connection: read-only, no mutex (only its worker uses it), in a read transaction
// for as long as it lives.
class Reader final : public MonthReader {
public:
    Reader(const std::filesystem::path& path, int busyMilliseconds)
    {
        try {
            Open(path, busyMilliseconds);
        } catch (...) {
            Close();
            throw;
        }
    }
    ~Reader() { Close(); }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    void Read(KeyRange range, const RowDecoder& decode, std::vector<ScannedRow>& out,
              const std::filesystem::path& path) override
    {
        sqlite3_reset(rows_);
        sqlite3_bind_int64(rows_, 1, range.first);
        sqlite3_bind_int64(rows_, 2, range.last);
        int rc = SQLITE_OK;
        while ((rc = sqlite3_step(rows_)) == SQLITE_ROW) {
            ScannedRow& row = out.emplace_back();
            row.person = sqlite3_column_int64(rows_, 1);
            const void* blob = sqlite3_column_blob(rows_, 3);
            const auto size = static_cast<std::size_t>(sqlite3_column_bytes(rows_, 3));
            decode(sqlite3_column_int64(rows_, 0), sqlite3_column_int64(rows_, 2),
                   blob == nullptr ? std::string_view()
                                   : std::string_view(static_cast<const char*>(blob), size),
                   row.figures);
        }
        if (rc != SQLITE_DONE)
            Fail(db_, path);
    }

private:
    void Open(const std::filesystem::path& path, int busyMilliseconds)
    {
        if (sqlite3_open_v2(reinterpret_cast<const char*>(path.u8string().c_str()), &db_,
                            SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK)
            Fail(db_, path);
        sql::CheckPagesAsRead(db_);
        // The SHARED lock first, without waiting (no busy timeout yet): while the caller holds
        // its own, only a writer about to commit can refuse it. Reading the schema takes it.
        if (sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK)
            Fail(db_, path);
        sqlite3_stmt* lock = nullptr;
        int rc = sqlite3_prepare_v2(db_, "SELECT 1 FROM months LIMIT 1", -1, &lock, nullptr);
        if (rc == SQLITE_OK)
            rc = sqlite3_step(lock);
        sqlite3_finalize(lock);
        if (rc == SQLITE_BUSY)
            throw ScanBusy();
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            Fail(db_, path);
        sqlite3_busy_timeout(db_, busyMilliseconds);
        if (sqlite3_prepare_v3(db_, kRowsSql, -1, SQLITE_PREPARE_PERSISTENT, &rows_, nullptr) != SQLITE_OK)
            Fail(db_, path);
    }
    void Close()
    {
        sqlite3_finalize(rows_);
        sqlite3_close_v2(db_); // ends the read transaction
        rows_ = nullptr;
        db_ = nullptr;
    }

    sqlite3* db_ = nullptr;
    sqlite3_stmt* rows_ = nullptr;
};

// A worker's reading on a server: a connection of its own in the caller's snapshot, the rows in
// the server's binary form.
class ServerReader final : public MonthReader {
public:
    explicit ServerReader(sql::Connection* db, const std::filesystem::path& path)
        : rows_(db, kRowsSql, path, sql::PlainColumns{})
    {}
    void Read(KeyRange range, const RowDecoder& decode, std::vector<ScannedRow>& out,
              const std::filesystem::path&) override
    {
        rows_.Bind(1, range.first).Bind(2, range.last);
        while (rows_.Step()) {
            ScannedRow& row = out.emplace_back();
            row.person = rows_.Int(1);
            decode(rows_.Int(0), rows_.Int(2), rows_.Blob(3), row.figures);
        }
        rows_.Reset();
    }

private:
    sql::Statement rows_;
};

// A part of a month: a worker's task, and what the caller holds at a time.
struct Piece {
    std::size_t month = 0;
    KeyRange range;
};

// A month's rows a piece at a time keep few rows in memory at once (176 bytes each, decoded),
// and let four workers share out a year of twelve months evenly.
std::vector<Piece> Pieces(std::span<const KeyRange> months)
{
    std::vector<Piece> pieces;
    for (std::size_t m = 0; m < months.size(); ++m) {
        const KeyRange& month = months[m];
        const auto size = static_cast<std::int64_t>(kPieceRows);
        std::int64_t first = month.first;
        for (std::size_t left = month.rows; left > kPieceRows; left -= kPieceRows, first += size)
            pieces.push_back({m, {first, first + size - 1, kPieceRows}});
        pieces.push_back({m, {first, month.last, std::min(month.rows, kPieceRows)}});
    }
    return pieces;
}

// What the workers and the caller share, under `lock`.
struct Shared {
    std::mutex lock;
    std::condition_variable changed;
    std::size_t nextToTake = 0; // the next piece a worker takes
    std::size_t consumed = 0; // pieces the caller is done with
    std::vector<std::optional<std::vector<ScannedRow>>> ready;
    std::exception_ptr error;
    bool stop = false;
};

using OpenReader = std::function<std::unique_ptr<MonthReader>(unsigned worker)>;

void Work(Shared& s, const std::filesystem::path& path, std::span<const Piece> pieces,
          const RowDecoder& decode, const OpenReader& open, unsigned worker)
{
    try {
        const std::unique_ptr<MonthReader> opened = open(worker);
        MonthReader& reader = *opened;
        for (;;) {
            std::size_t piece = 0;
            {
                std::unique_lock guard(s.lock);
                s.changed.wait(guard, [&] { return s.stop || s.nextToTake < s.consumed + kPiecesAhead; });
                if (s.stop || s.nextToTake == pieces.size())
                    return;
                piece = s.nextToTake++;
            }
            std::vector<ScannedRow> rows;
            rows.reserve(pieces[piece].range.rows);
            reader.Read(pieces[piece].range, decode, rows, path);
            const std::lock_guard guard(s.lock);
            s.ready[piece] = std::move(rows);
            s.changed.notify_all();
        }
    } catch (...) {
        const std::lock_guard guard(s.lock);
        if (!s.error)
            s.error = std::current_exception();
        s.stop = true;
        s.changed.notify_all();
    }
}

using OnRows = std::function<void(std::size_t month, std::span<const ScannedRow> rows)>;

void Scan(const std::filesystem::path& path, std::span<const KeyRange> months, const RowDecoder& decode,
          unsigned most, const OpenReader& open, const OnRows& onRows)
{
    const std::vector<Piece> pieces = Pieces(months);
    const unsigned workers = std::clamp<unsigned>(std::thread::hardware_concurrency(), 1,
                                                  std::min<std::size_t>(most, pieces.size()));
    Shared s;
    s.ready.resize(pieces.size());
    std::vector<std::thread> threads;
    threads.reserve(workers);
    // Stops the workers and waits for them however this ends.
    struct Join {
        Shared& s;
        std::vector<std::thread>& threads;
        ~Join()
        {
            {
                const std::lock_guard guard(s.lock);
                s.stop = true;
                s.changed.notify_all();
            }
            for (std::thread& t : threads)
                t.join();
        }
    } join{s, threads};
    for (unsigned w = 0; w < workers; ++w)
        threads.emplace_back(Work, std::ref(s), std::cref(path), std::span<const Piece>(pieces),
                             std::cref(decode), std::cref(open), w);

    for (std::size_t p = 0; p < pieces.size(); ++p) {
        std::vector<ScannedRow> rows;
        {
            std::unique_lock guard(s.lock);
            s.changed.wait(guard, [&] { return s.error || s.ready[p].has_value(); });
            if (s.error)
                std::rethrow_exception(s.error);
            rows = std::move(*s.ready[p]);
            s.ready[p].reset();
        }
        onRows(pieces[p].month, rows);
        const std::lock_guard guard(s.lock);
        s.consumed = p + 1;
        s.changed.notify_all();
    }
}

} // namespace

void ScanMonths(const std::filesystem::path& path, std::span<const KeyRange> months, const RowDecoder& decode,
                int busyMilliseconds,
                const std::function<void(std::size_t month, std::span<const ScannedRow> rows)>& onRows)
{
    Scan(
        path, months, decode, kMostWorkers,
        [&](unsigned) { return std::make_unique<Reader>(path, busyMilliseconds); }, onRows);
}

void ScanMonths(std::span<const std::unique_ptr<sql::Connection>> readers, const std::filesystem::path& path,
                std::span<const KeyRange> months, const RowDecoder& decode,
                const std::function<void(std::size_t month, std::span<const ScannedRow> rows)>& onRows)
{
    Scan(
        path, months, decode, static_cast<unsigned>(readers.size()),
        [&](unsigned worker) { return std::make_unique<ServerReader>(readers[worker].get(), path); }, onRows);
}

} // namespace ledger
