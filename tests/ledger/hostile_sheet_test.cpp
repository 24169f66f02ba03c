// Sheets and files a careless or hostile user brings: each is refused with its row, column and
// reason (or a message naming the file), and the ledger's bytes stay as they were; what the
// reports write is safe to open in a spreadsheet and reads back exactly.
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <unistd.h>
#ifndef _WIN32
#include <sys/wait.h>
#endif

#include <functional>
#include <thread>

#include "ledger/Ledger.h"
#include "formats/Sheet.h"
#include "tests/ledger/ledger_fixtures.h"
#include "tests/ledger/xls_writer.h"
#include "tests/ledger/xlsx_parts.h"

namespace {

using namespace ledger;
using namespace ledger_test;

// Brings unusual sheets, workbooks, database files and report texts to the ledger code and checks
// the answer to each. The import tests share one pattern: fill a ledger, keep a copy of its bytes,
// attempt the import, then compare the status, the reason and the bytes. Refusals come in two
// forms, a list of bad rows with their columns or one message for the whole file, and the case
// tables use row 0 for the second. The later tests turn to the ledger file itself, when it is
// read-only, empty, foreign or opened by two threads at once, and to reports written as CSV and
// XLSX.
const std::string kHeader = "姓名,证件类型,证件号码,本期收入,本期免税收入\n";

// Rows are numbered as in the file with the heading as row 1, so the first person is row 2. Where
// row is 0 the column stays empty, because such a refusal is not tied to a cell. The reason need
// only be part of the text that comes back.
struct Hostile {
    const char* what;
    std::string csv;
    int row; // 0: refused as a whole, `reason` in the message
    std::string column, reason;
};

// Each case overwrites 2.csv and aims at February, which stays free because every case must be
// refused. January is filled first, so there are stored people and bytes to compare with.
TEST(HostileSheet, EachIsRefusedAndTheLedgerKeepsItsBytes)
{
    ScratchDir dir;
    const fs::path path = dir / "ledger.sqlite";
    const std::string id1 = PersonId(1);
    {
        Ledger book = Ledger::Open(path);
        // The second person stores E1 as 外国护照. The case that brings E1 under 中国护照 depends on this
        // row.
        WriteFile(dir / "1.csv", kHeader + "员工1,居民身份证," + id1 + ",9000,\n李四,外国护照,E1,8000,\n");
        ASSERT_EQ(book.ImportMonth({2024, 1}, dir / "1.csv").status, ImportStatus::kImported);
    }
    // Each row holds the largest amount allowed, so no row is wrong alone and only the sum is. In
    // hundredths the thousand rows add up to 9,999,999,999,999,999,000, more than the
    // 9,223,372,036,854,775,807 a signed 64-bit integer can hold, so a sum that is checked only at
    // the end would already have overflowed.
    std::string thousand = kHeader;
    for (int i = 1; i <= 1000; ++i)
        thousand += "员工" + std::to_string(i) + ",居民身份证," + PersonId(i) + ",99999999999999.99,\n";
    // Apart from its one fault each sheet is meant to be acceptable, so that the reason found
    // belongs to that fault. The NUL is added as a std::string of length 1, because a plain
    // literal would end at it and the rest of the row would be lost.
    const std::vector<Hostile> cases = {
        {"tax-free above income", kHeader + "员工1,居民身份证," + id1 + ",3000,5000\n", 2, "本期免税收入",
         "大于本期收入：5000"},
        {"tab in a name", kHeader + "员\t工1,居民身份证," + id1 + ",3000,\n", 2, "姓名", "含有控制字符"},
        {"line end in a name", kHeader + "\"员工\n1\",居民身份证," + id1 + ",3000,\n", 2, "姓名",
         "含有控制字符"},
        {"carriage return in a name", kHeader + "\"员工1\r\",居民身份证," + id1 + ",3000,\n", 2, "姓名",
         "含有控制字符"},
        {"NUL in a number", kHeader + "李四,外国护照,E" + std::string(1, '\0') + "1,3000,\n", 2, "证件号码",
         "含有控制字符"},
        {"DEL in a name", kHeader + "李\x7F四,外国护照,E1,3000,\n", 2, "姓名", "含有控制字符"},
        {"a C1 control in a name", kHeader + "李\xC2\x85四,外国护照,E1,3000,\n", 2, "姓名", "含有控制字符"},
        {"a line separator in a name", kHeader + "李\xE2\x80\xA8四,外国护照,E1,3000,\n", 2, "姓名",
         "含有控制字符"},
        {"a right-to-left override in a name", kHeader + "李\xE2\x80\xAE四,外国护照,E1,3000,\n", 2, "姓名",
         "含有控制字符"},
        // Every format character shows a name other than the one stored, not only the bidi ones.
        {"a zero-width space in a name", kHeader + "李\u200B四,外国护照,E1,3000,\n", 2, "姓名",
         "不可见的格式字符"},
        {"a byte-order mark in a name", kHeader + "李\uFEFF四,外国护照,E1,3000,\n", 2, "姓名",
         "不可见的格式字符"},
        {"an Arabic letter mark in a number", kHeader + "李四,外国护照,E\u061C1,3000,\n", 2, "证件号码",
         "不可见的格式字符"},
        {"a soft hyphen in a name", kHeader + "李\u00AD四,外国护照,E1,3000,\n", 2, "姓名",
         "不可见的格式字符"},
        {"a tag character in a name", kHeader + "李\U000E0041四,外国护照,E1,3000,\n", 2, "姓名",
         "不可见的格式字符"},
        {"a type the tax client does not list", kHeader + "员工1,身份证," + id1 + ",3000,\n", 2, "证件类型",
         "不是个税扣缴客户端所列的证件类型：身份证"},
        {"the number under another type", kHeader + "李四,中国护照,E1,3000,\n", 2, "证件类型",
         "账本中证件号码 E1 的证件类型是 外国护照，不是 中国护照"},
        {"a leading point", kHeader + "员工1,居民身份证," + id1 + ",.5,\n", 2, "本期收入",
         "金额格式不对：.5"},
        {"a trailing point", kHeader + "员工1,居民身份证," + id1 + ",5.,\n", 2, "本期收入",
         "金额格式不对：5."},
        {"an old 15-digit number", kHeader + "员工1,居民身份证,110105491231002,3000,\n", 2, "证件号码",
         "是15位的旧居民身份证号码，请填写18位号码：110105491231002"},
        {"a repeated heading", "姓名,证件类型,证件号码,本期收入,本期收入\n员工1,居民身份证," + id1 + ",1,2\n",
         0, "", "标题行（第1行）有重复的列：本期收入"},
        {"no heading row", "甲,乙\n1,2\n", 0, "", "2.csv：找不到标题行"},
        {"a quote never closed", kHeader + "员工1,居民身份证," + id1 + ",3000,\"5\n李四,外国护照,E1,8000,\n",
         0, "", "第 2 行第 5 列（E2）的引号直到文件末尾都没有闭合"},
        {"other bytes after a byte-order mark",
         "\xEF\xBB\xBF" + kHeader + "员工\xB9\xA4,居民身份证," + id1 + ",3000,\n", 0, "",
         "不是有效的 UTF-8 文字"},
        {"past the last column",
         kHeader + "员工1,居民身份证," + id1 + ",3000," + std::string(1000, ',') + "x\n", 0, "",
         "超过列数上限"},
        {"totals past the money limit", thousand, 0, "",
         "2.csv：本期收入 的合计超过 99,999,999,999,999.99，超出可计算的范围"},
    };
    const std::string before = ReadBytes(path);
    for (const Hostile& c : cases) {
        WriteFile(dir / "2.csv", c.csv);
        ImportResult r;
        {
            // The ledger is closed again before the bytes are compared, so whatever opening or
            // closing writes to the file would show as well.
            Ledger book = Ledger::Open(path);
            r = book.ImportMonth({2024, 2}, dir / "2.csv");
        }
        EXPECT_EQ(r.status, ImportStatus::kRefused) << c.what;
        if (c.row == 0) {
            EXPECT_NE(r.message.find(c.reason), std::string::npos) << c.what << ": " << r.message;
        } else {
            // Exactly one bad row is expected, which also guards the index 0 below. A second entry
            // would mean that one fault was reported twice or that a good row was refused.
            ASSERT_EQ(r.badRows.size(), 1u) << c.what << ": " << r.message;
            EXPECT_EQ(r.badRows[0].row, c.row) << c.what;
            EXPECT_EQ(r.badRows[0].column, c.column) << c.what;
            EXPECT_NE(r.badRows[0].reason.find(c.reason), std::string::npos)
                << c.what << ": " << r.badRows[0].reason;
        }
        EXPECT_EQ(ReadBytes(path), before) << c.what;
    }
}

// Workbooks whose cells do not hold the figures they show, and a file of two encodings.
TEST(HostileSheet, SheetsNotHoldingTheirFiguresAreRefusedAndTheLedgerKeepsItsBytes)
{
    ScratchDir dir;
    const fs::path path = dir / "ledger.sqlite";
    {
        Ledger book = Ledger::Open(path);
        WriteFile(dir / "1.csv", kHeader + "员工1,居民身份证," + PersonId(1) + ",9000,\n");
        ASSERT_EQ(book.ImportMonth({2024, 1}, dir / "1.csv").status, ImportStatus::kImported);
    }
    const std::string header = InlineRow(1, {"姓名", "证件类型", "证件号码", "本期收入", "本期免税收入"});
    // Makes a writer for a one-person workbook whose income cell is given as raw XML, so that it
    // can hold what a normal writer would not produce. The returned function copies income and
    // header, since income is gone by the time the case is run.
    const auto xlsx = [&](const std::string& income) {
        return [=](const fs::path& file) {
            WriteXlsxParts(file, {{"工资", "", header + InlineRow(2, {"李四", "外国护照", "E1"}, income)}});
        };
    };
    struct Case {
        const char* what;
        std::string file;
        std::function<void(const fs::path&)> write;
        int row; // 0: refused as a whole, `reason` in the message
        std::string reason;
    };
    // Messages for a whole file begin with its name, so the file names here and in the reasons
    // must agree. The number cell holds a double, and near 1.1e17 doubles lie 16 apart, so an
    // 18-digit number cannot be trusted to its last digits. The reason shows the first 15 digits
    // followed by 000.
    const std::vector<Case> cases = {
        {"a formula without its result", "f.xlsx", xlsx("<c r=\"D2\"><f>E2*2</f></c>"), 0,
         "f.xlsx：第 2 行第 4 列（D2）是公式，但文件中没有保存它的计算结果"},
        {"TRUE as an income", "b.xlsx", xlsx("<c r=\"D2\" t=\"b\"><v>1</v></c>"), 0,
         "b.xlsx：第 2 行第 4 列（D2）是逻辑值 TRUE"},
        {"18 digits in a number cell", "n.xls",
         [](const fs::path& file) {
             WriteFile(
                 file,
                 XlsFile({{std::string("姓名"), std::string("证件类型"), std::string("证件号码"),
                           std::string("本期收入")},
                          {std::string("员工1"), std::string("居民身份证"), 110101199001011234.0, 100.0}}));
         },
         2, "以数字保存，15 位之后的数字已丢失：110101199001011000"},
        {"a UTF-8 header over GB18030 rows", "m.csv",
         [](const fs::path& file) { WriteFile(file, kHeader + "\xD5\xC5\xC8\xFD,外国护照,E1,100,\n"); }, 0,
         "m.csv：找不到标题行：文件的文字编码不统一，前面的行是 UTF-8，第 2 行起有别的编码"},
    };
    const std::string before = ReadBytes(path);
    for (const Case& c : cases) {
        c.write(dir / c.file);
        ImportResult r;
        {
            Ledger book = Ledger::Open(path);
            r = book.ImportMonth({2024, 2}, dir / c.file);
        }
        EXPECT_EQ(r.status, ImportStatus::kRefused) << c.what;
        if (c.row == 0) {
            EXPECT_NE(r.message.find(c.reason), std::string::npos) << c.what << ": " << r.message;
        } else {
            ASSERT_EQ(r.badRows.size(), 1u) << c.what << ": " << r.message;
            EXPECT_EQ(r.badRows[0].row, c.row) << c.what;
            // The only case here with a row of its own is the number cell, so the column is fixed
            // rather than kept in the table.
            EXPECT_EQ(r.badRows[0].column, "证件号码") << c.what;
            EXPECT_NE(r.badRows[0].reason.find(c.reason), std::string::npos)
                << c.what << ": " << r.badRows[0].reason;
        }
        EXPECT_EQ(ReadBytes(path), before) << c.what;
    }

    // Hidden rows are imported, and the clerk is told which.
    WriteXlsxParts(dir / "h.xlsx",
                   {{"工资", "",
                     header + InlineRow(2, {"李四", "外国护照", "E1", "8000"}) +
                         InlineRow(3, {"王五", "外国护照", "E2", "8000"}, "", " hidden=\"1\"")}});
    Ledger book = Ledger::Open(path);
    // February is still free, as each workbook above was refused. Both the visible and the hidden
    // person must be in the report, so the warning does not stand for a row left out.
    const ImportResult r = book.ImportMonth({2024, 2}, dir / "h.xlsx");
    EXPECT_EQ(r.status, ImportStatus::kImported) << r.message;
    EXPECT_EQ(r.warnings, std::vector<std::string>{"第 3 行在文件中是隐藏的，已同其他行一样读入"});
    EXPECT_EQ(book.Report({2024, 2}).people.size(), 2u);
}

TEST(HostileSheet, AnEmptyOpeningSheetNeverTakesTheYearsFiguresAway)
{
    ScratchDir dir;
    const fs::path path = dir / "ledger.sqlite";
    const std::string header = "姓名,证件类型,证件号码,累计收入,累计减除费用\n";
    Ledger book = Ledger::Open(path);
    WriteFile(dir / "opening.csv", header + "员工1,居民身份证," + PersonId(1) + ",20000,10000\n");
    ASSERT_EQ(book.ImportOpening({2024, 3}, dir / "opening.csv").status, ImportStatus::kImported);
    const std::string before = ReadBytes(path);
    WriteFile(dir / "empty.csv", header);
    ImportOptions replace;
    // With replace set, the figures already there are no reason to stop, so the refusal must come
    // from the sheet having no rows. Taking it would exchange the year's opening figures for
    // nothing.
    replace.replace = true;
    const ImportResult r = book.ImportOpening({2024, 3}, dir / "empty.csv", replace);
    EXPECT_EQ(r.status, ImportStatus::kRefused);
    EXPECT_NE(r.message.find("标题行下没有数据"), std::string::npos) << r.message;
    EXPECT_EQ(ReadBytes(path), before);
}

TEST(HostileSheet, TypesAreTheTaxClientsWithEitherParentheses)
{
    ScratchDir dir;
    Ledger book = Ledger::Open(dir / "ledger.sqlite");
    // The first type is written with ASCII parentheses and comes back from the report with
    // full-width ones, so both spellings end as one type. The second person's tax-free income
    // equals the whole income, 9000 of 9000, which is allowed; only more than the income is
    // refused.
    WriteFile(dir / "1.csv",
              kHeader + "甲,外国人工作许可证(A类),W1,9000,\n乙,港澳台居民居住证,H1,9000,9000\n");
    ASSERT_EQ(book.ImportMonth({2024, 1}, dir / "1.csv").status, ImportStatus::kImported);
    const MonthReport report = book.Report({2024, 1});
    ASSERT_EQ(report.people.size(), 2u);
    EXPECT_EQ(report.people[0].idType, "外国人工作许可证（A类）");
}

// A ledger its user may not write to says so in Chinese, and keeps its bytes.
TEST(HostileFile, AReadOnlyLedgerSaysSoInChinese)
{
    ScratchDir dir;
    const fs::path path = dir / "ledger.sqlite";
    WriteFile(dir / "1.csv", kHeader + "李四,外国护照,E1,8000,\n");
    {
        Ledger book = Ledger::Open(path);
        ASSERT_EQ(book.ImportMonth({2024, 1}, dir / "1.csv").status, ImportStatus::kImported);
    }
    fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const std::string before = ReadBytes(path);
    // The refusal may come as an exception from Open or as the result of ImportMonth, and both end
    // as one message. The starting text stays only if the import succeeded, and then the check for
    // the Chinese reason fails.
    const auto import = [&] {
        std::string message = "(imported)";
        try {
            Ledger book = Ledger::Open(path);
            const ImportResult r = book.ImportMonth({2024, 2}, dir / "1.csv");
            if (r.status != ImportStatus::kImported)
                message = r.message;
        } catch (const std::exception& e) {
            message = e.what();
        }
        return message;
    };
#ifdef _WIN32
    // A read-only file is read-only to every user there, but for wine run as root.
    if (std::ofstream(path, std::ios::binary | std::ios::app))
        GTEST_SKIP() << "a read-only file stays writable here (wine run as root)";
    const std::string message = import();
#else
    // The import runs in a child process, and the pipe brings its message back to be checked here.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // Giving up root cannot be undone, so it is done in a child and the tests that follow keep
    // their rights.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Root may write to any file: the import runs as nobody.
        close(fds[0]);
        // The group is changed first: once the user is no longer root, the process may not change
        // its group.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(2);
        const std::string message = import();
        const bool written =
            write(fds[1], message.data(), message.size()) == static_cast<ssize_t>(message.size());
        // _exit ends the child at once, without running the exit handlers, destructors or
        // remaining tests it copied from its parent. Code 2 above means the rights could not be
        // dropped, 3 that the message was not written whole.
        _exit(written ? 0 : 3);
    }
    // The parent must close its own writing end, or the read loop would never see the end of the
    // pipe and would wait forever.
    close(fds[1]);
    std::string message;
    char buffer[512];
    // The pipe is read to its end before waitpid, so a child with a long message cannot be stuck
    // on a full pipe while the parent waits for it.
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;)
        message.append(buffer, static_cast<std::size_t>(n));
    close(fds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
#endif
    EXPECT_NE(message.find("ledger.sqlite 无法使用：文件是只读的，没有写入它（或它所在文件夹）的权限"),
              std::string::npos)
        << message;
    // SQLite's own English error for this speaks of a "readonly database"; none of it may reach
    // the user.
    EXPECT_EQ(message.find("readonly"), std::string::npos) << message;
    EXPECT_EQ(ReadBytes(path), before);
}

TEST(HostileFile, OnlyAnImportMakesALedgerAndForeignDatabasesAreNamed)
{
    ScratchDir dir;
    const fs::path empty = dir / "empty.sqlite";
    WriteFile(empty, "");
    try {
        // In kExisting mode neither an empty file nor a missing one may be turned into a ledger:
        // the first must stay at 0 bytes and the second must not appear.
        Ledger::Open(empty, Ledger::OpenMode::kExisting);
        ADD_FAILURE() << "an empty file opened as a ledger";
    } catch (const LedgerError& e) {
        EXPECT_NE(std::string(e.what()).find("还不是账本"), std::string::npos) << e.what();
    }
    EXPECT_EQ(fs::file_size(empty), 0u);
    EXPECT_THROW(Ledger::Open(dir / "missing.sqlite", Ledger::OpenMode::kExisting), LedgerError);
    EXPECT_FALSE(fs::exists(dir / "missing.sqlite"));

    // Another program's database that numbers its own schema.
    const fs::path foreign = dir / "foreign.sqlite";
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(U8(foreign).c_str(), &db), SQLITE_OK);
    // The version number lies in the file's header and any program may set it, so a value of 1
    // does not prove that the file is a ledger.
    sqlite3_exec(db, "CREATE TABLE notes(x); PRAGMA user_version = 1;", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    const std::string bytes = ReadBytes(foreign);
    try {
        // Opened in the default mode, the one that makes new ledgers elsewhere in these tests, so
        // the foreign file must be recognised before anything is written to it.
        Ledger::Open(foreign);
        ADD_FAILURE() << "another program's database opened as a ledger";
    } catch (const LedgerError& e) {
        EXPECT_NE(std::string(e.what()).find("是 SQLite 数据库，但不是 Talvex 账本"), std::string::npos)
            << e.what();
    }
    EXPECT_EQ(ReadBytes(foreign), bytes);
}

TEST(HostileFile, TwoImportsIntoANewLedgerBothSucceed)
{
    ScratchDir dir;
    WriteFile(dir / "1.csv", kSheetHeader + StaffRow(1, "9000"));
    WriteFile(dir / "2.csv", kSheetHeader + StaffRow(1, "9500"));
    // Each round uses a new path, so the two threads meet at the creation of the file again and
    // again; with one shared file only the first round would test that.
    for (int round = 0; round < 8; ++round) {
        const fs::path path = dir / ("ledger" + std::to_string(round) + ".sqlite");
        // Both start as refused, so a thread that throws before it has a status counts as a
        // failure.
        ImportStatus status[2] = {ImportStatus::kRefused, ImportStatus::kRefused};
        std::string error[2];
        // Each thread writes only the elements at month - 1, and they are read after both joins,
        // so no lock is needed. The exception is kept as text because one that leaves a thread's
        // function ends the whole program.
        const auto import = [&](int month) {
            try {
                Ledger book = Ledger::Open(path);
                status[month - 1] =
                    book.ImportMonth({2024, month}, dir / (std::to_string(month) + ".csv")).status;
            } catch (const LedgerError& e) {
                error[month - 1] = e.what();
            }
        };
        std::thread first(import, 1), second(import, 2);
        first.join();
        second.join();
        for (int m = 0; m < 2; ++m)
            EXPECT_EQ(status[m], ImportStatus::kImported) << round << ": " << error[m];
        // Both months must be in the file: two successes would mean little if one import had
        // written over the other.
        EXPECT_EQ(Ledger::Open(path).Months().size(), 2u);
    }
}

TEST(HostileReport, CsvKeepsFormulasAsTextAndXlsxReadsBackExactly)
{
    // The report is filled by hand, without a ledger, so the writers can be given names and
    // amounts chosen for them alone.
    MonthReport report;
    report.month = {2024, 1};
    for (const char* name :
         {"=HYPERLINK(\"http://x\",\"a\")", "+1+1", "-2", "@SUM(A1)", "=cmd|' /C calc'!A0"}) {
        ReportRow& row = report.people.emplace_back();
        row.name = name;
        row.idType = "外国护照";
        row.idNumber = "E1";
    }
    // Amounts are in hundredths, so -200 is written as -2.00. It must stay without the apostrophe
    // that the name \"-2\" gets, or a spreadsheet would take the amount as text.
    report.people[0].withheldBefore = -200; // a number keeps its minus
    report.people[1].wage = 9999999999999999; // 99,999,999,999,999.99: more digits than a double shows
    report.people[2].wage = 999999999999999; // 9,999,999,999,999.99: 15 digits, a number
    report.total.name = "合计";
    const std::string csv = ReportCsv(report);
    // Two rules meet in the first cell: an apostrophe goes before the equals sign, then the CSV
    // quoting doubles each inner quote and encloses the whole. The commas around the other cells
    // show that nothing else was added to them.
    for (const char* cell : {"\"'=HYPERLINK(\"\"http://x\"\",\"\"a\"\")\"", ",'+1+1,", ",'-2,", ",'@SUM(A1),",
                             ",'=cmd|' /C calc'!A0,", ",-2.00,"})
        EXPECT_NE(csv.find(cell), std::string::npos) << cell << "\n" << csv;

    ScratchDir dir;
    const fs::path file = dir / "report.xlsx";
    EXPECT_EQ(WriteReport(report, ReportFormat::kXlsx, file), 1u);
    // Row 0 is the heading, so people[i] is found at sheet[i + 1], with the name in column 1 and
    // the wage in column 4. The wage of people[1] is therefore sheet[2][4].
    const Sheet sheet = ReadXlsx(file);
    ASSERT_GE(sheet.size(), 4u);
    // Strings come back as the same text: a formula would have come back as its value, or nothing.
    EXPECT_EQ(sheet[1][1], "=HYPERLINK(\"http://x\",\"a\")");
    EXPECT_EQ(sheet[5][1], "=cmd|' /C calc'!A0");
    // This amount has 16 digits and the next one 15, one on each side of what a double shows
    // exactly, and both must come back to the last digit.
    EXPECT_EQ(sheet[2][4], "99999999999999.99");
    EXPECT_EQ(sheet[3][4], "9999999999999.99");
}

} // namespace
