// talvex-calc roster, run as a program: import, a refused sheet, report formats and usage.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "tests/cli/run_calc.h"
#include "tests/ledger/ledger_fixtures.h"

#ifdef _WIN32
#include <windows.h>

#include <bcrypt.h>
#endif

namespace {

namespace fs = std::filesystem;

class Roster : public testing::Test {
protected:
    std::string Path(const std::string& name) const { return (FDir / name).string(); }
    std::string Sheet(const std::string& name, const std::string& csv) const
    {
        ledger_test::WriteFile(FDir / name, csv);
        return Path(name);
    }
    Result Run(std::vector<std::string> args) const
    {
        args.insert(args.begin(), {"roster", "--ledger", Path("ledger.sqlite")});
        return RunCalc(args);
    }

private:
    ledger_test::ScratchDir FDir;
};

const std::string kHeader = "姓名,证件类型,证件号码,本期收入,基本养老保险费\n";

TEST_F(Roster, ImportAndReport)
{
    const std::string jan = Sheet(
        "jan.csv", kHeader + "张三,居民身份证,11010519491231002X,30000,800\n李四,外国护照,E1234,6000.5,\n");
    Result r = Run({"import", "--month", "2024-01", jan});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, ""); // no progress line: standard error is not a terminal
    r = Run({"report", "--month", "2024-01", "--format", "json"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(
        r.out,
        "{\"month\": \"2024-01\", \"people\": [{\"id_type\": \"居民身份证\", \"id_number\": "
        "\"11010519491231002X\", \"name\": \"张三\", \"income\": \"30000.00\", \"cumulative_income\": "
        "\"30000.00\", \"cumulative_allowance\": \"5000.00\", \"cumulative_special\": \"800.00\", "
        "\"cumulative_additional\": \"0.00\", \"cumulative_other\": \"0.00\", \"cumulative_taxable\": "
        "\"24200.00\", \"rate\": 3, \"quick_deduction\": \"0.00\", \"cumulative_tax\": \"726.00\", "
        "\"cumulative_relief\": \"0.00\", \"withheld_before\": \"0.00\", \"tax\": \"726.00\"}, {\"id_type\": "
        "\"外国护照\", \"id_number\": \"E1234\", \"name\": \"李四\", \"income\": \"6000.50\", "
        "\"cumulative_income\": "
        "\"6000.50\", \"cumulative_allowance\": \"5000.00\", \"cumulative_special\": \"0.00\", "
        "\"cumulative_additional\": \"0.00\", \"cumulative_other\": \"0.00\", \"cumulative_taxable\": "
        "\"1000.50\", \"rate\": 3, \"quick_deduction\": \"0.00\", \"cumulative_tax\": \"30.02\", "
        "\"cumulative_relief\": \"0.00\", \"withheld_before\": \"0.00\", \"tax\": \"30.02\"}], "
        "\"total_tax\": \"756.02\", \"bonus\": [], \"labour\": [], \"bonus_tax\": \"0.00\", "
        "\"labour_tax\": \"0.00\", \"month_tax\": \"756.02\"}\n");

    r = Run({"report", "--month", "2024-01", "--format", "csv", "--output", Path("out.csv")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(ReadFile(Path("out.csv")).starts_with("\xEF\xBB\xBF工号,姓名,"));
    r = Run({"report", "--month", "2024-01", "--format", "xlsx", "--output", Path("out.xlsx")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(ReadFile(Path("out.xlsx")).starts_with("PK"));
    r = Run({"report", "--month", "2024-01"});
    EXPECT_NE(r.out.find("\t合计\t"), std::string::npos) << r.out;

    // The month is there: refused without --replace, replaced with it.
    r = Run({"import", "--month", "2024-01", jan});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("已有 2024-01 月的数据; --replace replaces it"), std::string::npos) << r.err;
    EXPECT_EQ(Run({"import", "--month", "2024-01", "--replace", jan}).status, 0);
}

TEST_F(Roster, RefusedSheetListsEveryBadRowAndChangesNothing)
{
    ASSERT_EQ(
        Run({"import", "--month", "2024-01", Sheet("ok.csv", kHeader + "张三,外国护照,E1,9000,\n")}).status,
        0);
    const std::string before = Run({"report", "--month", "2024-01", "--format", "json"}).out;
    const Result r =
        Run({"import", "--month", "2024-02",
             Sheet("bad.csv",
                   "扣缴单位：某公司\n" + kHeader +
                       "张三,外国护照,E1,9000.001,\n王五,外国护照,E1,abc,-1\n,外国护照,E9,1,\n")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err,
              "row 3, 本期收入: 小数超过两位：9000.001\n"
              "row 4, 证件号码: 与第3行的证件号码相同\n"
              "row 4, 本期收入: 不是数字：abc\n"
              "row 4, 基本养老保险费: 金额为负：-1\n"
              "row 5, 姓名: 必填，但为空\n");
    EXPECT_EQ(Run({"report", "--month", "2024-01", "--format", "json"}).out, before);
    EXPECT_EQ(Run({"report", "--month", "2024-02"}).status, 1);
}

TEST_F(Roster, UsageErrors)
{
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {},
             {"frobnicate"},
             {"import", "--month", "2024-13", "x.csv"},
             {"import", "--month", "2024-01"},
             {"report"},
             {"report", "--month", "2024-01", "--format", "xml"},
             {"report", "--month", "2024-01", "--format", "xlsx"},
         }) {
        const Result r = Run(args);
        EXPECT_EQ(r.status, 2) << (args.empty() ? "" : args[0]) << ": " << r.err;
    }
}

// Every command that takes --format names the formats it writes when given another.
TEST_F(Roster, AFormatNotTakenIsNamedWithTheCommandsChoices)
{
    struct Case {
        std::vector<std::string> args; // before --format xml
        std::string choices;
    };
    const std::string all = "text, csv, json or xlsx", textOrJson = "text or json";
    const std::string ledger = Path("ledger.sqlite");
    for (const Case& c : std::vector<Case>{
             {{"roster", "--ledger", ledger, "report", "--month", "2024-01"}, all},
             {{"payrun", "--ledger", ledger, "report", "--month", "2024-01"}, all},
             {{"roster", "--ledger", ledger, "history"}, textOrJson},
             {{"roster", "--ledger", ledger, "company", "list"}, textOrJson},
             {{"roster", "--ledger", ledger, "reconcile", "--month", "2024-01", "x.csv"}, textOrJson},
             {{"roster", "--ledger", ledger, "staff", "--month", "2024-01", "x.csv"}, textOrJson},
             {{"roster", "--ledger", ledger, "grants"}, textOrJson},
             {{"payrun", "--ledger", ledger, "items"}, textOrJson},
             {{"iit"}, "text, csv or json"},
         }) {
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--format", "xml"});
        const Result r = RunCalc(args);
        EXPECT_EQ(r.status, 2) << c.args.back();
        EXPECT_NE(r.err.find(": --format 'xml': " + c.choices + "\n"), std::string::npos) << r.err;
    }
}

// Employers from the command line: today's way (a first import makes the file's employer), its
// tax id given later, a second employer, and --company needed once there are two.
TEST_F(Roster, EmployersEachKeepTheirOwnMonths)
{
    const std::string a = Sheet("a.csv", kHeader + "张三,外国护照,E1,20000,\n");
    const std::string b = Sheet("b.csv", kHeader + "张三,外国护照,E1,10000,\n");
    ASSERT_EQ(Run({"import", "--month", "2024-01", a}).status, 0);
    EXPECT_EQ(Run({"company", "list"}).out, "\tledger\t\n");
    Result r = Run({"company", "add", "--tax-id", "91110108MA0100020X", "--name", "乙公司"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("纳税人识别号 91110108MA0100020X 的校验码不对"), std::string::npos) << r.err;
    ASSERT_EQ(Run({"company", "set", "--tax-id", "91350100M000100Y43", "--name", "甲公司"}).status, 0);
    ASSERT_EQ(Run({"company", "add", "--tax-id", "91110108MA0100020Y", "--name", "乙公司", "--city", "北京"})
                  .status,
              0);
    r = Run({"company", "list", "--format", "json"});
    EXPECT_EQ(r.out,
              "{\"companies\": [{\"tax_id\": \"91350100M000100Y43\", \"name\": \"甲公司\", \"city\": \"\"}, "
              "{\"tax_id\": \"91110108MA0100020Y\", \"name\": \"乙公司\", \"city\": \"北京\"}]}\n");

    r = Run({"import", "--month", "2024-02", a});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("91350100M000100Y43 甲公司、91110108MA0100020Y 乙公司"), std::string::npos) << r.err;
    EXPECT_EQ(Run({"report", "--month", "2024-01"}).status, 2);
    ASSERT_EQ(Run({"import", "--company", "91350100M000100Y43", "--month", "2024-02", a}).status, 0);
    ASSERT_EQ(Run({"import", "--company", "91110108MA0100020Y", "--month", "2024-02", b}).status, 0);
    // The same person's February: 450 more at 甲 (30,000 taxable), 150 at 乙 (its first month).
    r = Run({"report", "--company", "91350100M000100Y43", "--month", "2024-02", "--format", "json"});
    EXPECT_NE(r.out.find("\"cumulative_income\": \"40000.00\""), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\"total_tax\": \"450.00\""), std::string::npos) << r.out;
    r = Run({"report", "--company", "91110108MA0100020Y", "--month", "2024-02", "--format", "json"});
    EXPECT_NE(r.out.find("\"cumulative_income\": \"10000.00\""), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\"total_tax\": \"150.00\""), std::string::npos) << r.out;
    r = Run({"report", "--company", "91110108MA01000010", "--month", "2024-02"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("没有纳税人识别号为 91110108MA01000010 的扣缴单位"), std::string::npos) << r.err;

    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"company"},
             {"company", "rename"},
             {"company", "add", "--name", "丙公司"},
             {"company", "add", "--tax-id", "91110108MA01000010"},
             {"company", "list", "--format", "csv"},
             {"company", "list", "--company", "91350100M000100Y43"},
             {"report", "--month", "2024-02", "--tax-id", "91350100M000100Y43"},
         }) {
        r = Run(args);
        EXPECT_EQ(r.status, 2) << args.back() << ": " << r.err;
    }
}

#ifdef _WIN32
// The file's SHA-256 by Windows' own CNG, as hex.
std::string Sha256sum(const std::string& path)
{
    std::string bytes = ReadFile(path);
    unsigned char digest[32] = {};
    BCRYPT_ALG_HANDLE sha = nullptr;
    BCRYPT_HASH_HANDLE hash = nullptr;
    const bool hashed =
        BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(&sha, BCRYPT_SHA256_ALGORITHM, nullptr, 0)) &&
        BCRYPT_SUCCESS(BCryptCreateHash(sha, &hash, nullptr, 0, nullptr, 0, 0)) &&
        BCRYPT_SUCCESS(BCryptHashData(hash, reinterpret_cast<PUCHAR>(bytes.data()),
                                      static_cast<ULONG>(bytes.size()), 0)) &&
        BCRYPT_SUCCESS(BCryptFinishHash(hash, digest, sizeof digest, 0));
    if (hash != nullptr)
        BCryptDestroyHash(hash);
    if (sha != nullptr)
        BCryptCloseAlgorithmProvider(sha, 0);
    if (!hashed)
        return "";
    std::string hex;
    for (const unsigned char b : digest) {
        hex += "0123456789abcdef"[b >> 4];
        hex += "0123456789abcdef"[b & 15];
    }
    return hex;
}
#else
// The file's SHA-256 as coreutils' sha256sum reads it.
std::string Sha256sum(const std::string& path)
{
    std::FILE* pipe = popen(("sha256sum '" + path + "'").c_str(), "r");
    std::string out(64, '\0');
    if (pipe == nullptr || std::fread(out.data(), 1, out.size(), pipe) != out.size())
        out.clear();
    if (pipe != nullptr)
        pclose(pipe);
    return out;
}
#endif

// history: every import an employer had, in text or json, --company choosing one employer's.
TEST_F(Roster, HistoryListsWhatWasDone)
{
    const std::string a = Sheet("a.csv", kHeader + "张三,外国护照,E1,20000,\n");
    const std::string bad = Sheet("bad.csv", kHeader + "张三,外国护照,E1,abc,\n");
    ASSERT_EQ(Run({"company", "add", "--tax-id", "91350100M000100Y43", "--name", "甲公司"}).status, 0);
    ASSERT_EQ(Run({"company", "add", "--tax-id", "91110108MA0100020Y", "--name", "乙公司"}).status, 0);
    ASSERT_EQ(Run({"import", "--company", "91350100M000100Y43", "--month", "2024-01", a}).status, 0);
    ASSERT_EQ(Run({"import", "--company", "91110108MA0100020Y", "--month", "2024-01", a}).status, 0);
    ASSERT_EQ(Run({"import", "--company", "91110108MA0100020Y", "--month", "2024-02", bad}).status, 1);
    ASSERT_EQ(Run({"import", "--company", "91110108MA0100020Y", "--month", "2024-01", "--replace", a}).status,
              0);

    // The when and who of each line, which the test cannot know, made plain.
    const auto plain = [](const std::string& out) {
        return std::regex_replace(out, std::regex(R"("when": "[^"]+", "who": "[^"]+")"),
                                  R"("when": W, "who": U)");
    };
    const std::string sha = "\"sha256\": \"" + Sha256sum(a) + "\"";
    Result r = Run({"history", "--company", "91110108MA0100020Y", "--format", "json"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(plain(r.out),
              "{\"history\": [{\"when\": W, \"who\": U, \"action\": \"import\", \"company\": "
              "\"91110108MA0100020Y\", \"month\": \"2024-01\", \"file\": \"a.csv\", " +
                  sha +
                  ", \"rows\": 1}, {\"when\": W, \"who\": U, \"action\": \"replace\", \"company\": "
                  "\"91110108MA0100020Y\", \"month\": \"2024-01\", \"file\": \"a.csv\", " +
                  sha + ", \"rows\": 1}]}\n");
    r = Run({"history"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 3) << r.out;
    EXPECT_NE(r.out.find("\timport\t91350100M000100Y43\t甲公司\t2024-01\ta.csv\t"), std::string::npos)
        << r.out;
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"history", "--format", "csv"},
             {"history", "--month", "2024-01"},
             {"history", a},
         })
        EXPECT_EQ(Run(args).status, 2) << args.back();
}

TEST_F(Roster, DamagedOrMissingLedgerIsRefused)
{
    const Result missing = Run({"report", "--month", "2024-01"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("no ledger at"), std::string::npos) << missing.err;
    EXPECT_FALSE(fs::exists(Path("ledger.sqlite")));
    // Changing an employer makes no ledger either.
    EXPECT_EQ(Run({"company", "set", "--tax-id", "91350100M000100Y43", "--name", "甲"}).status, 1);
    EXPECT_FALSE(fs::exists(Path("ledger.sqlite")));

    std::ofstream(Path("ledger.sqlite"), std::ios::binary) << std::string(2048, 'z');
    const Result r = Run({"report", "--month", "2024-01"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("不是 Talvex 账本，或已损坏"), std::string::npos) << r.err;
    EXPECT_EQ(ReadFile(Path("ledger.sqlite")), std::string(2048, 'z'));
}

TEST_F(Roster, CheckSaysTheLedgerIsSoundOrNamesTheDamage)
{
    std::string csv = kHeader;
    for (int i = 1; i <= 1000; ++i)
        csv += "员工" + std::to_string(i) + ",外国护照,E" + std::to_string(i) + ",9000,\n";
    ASSERT_EQ(Run({"import", "--month", "2024-01", Sheet("1.csv", csv)}).status, 0);
    Result r = Run({"check"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "账本 " + Path("ledger.sqlite") + " 完好，未发现损坏\n");
    EXPECT_EQ(r.err, "");

    // A page in the middle overwritten: no other command need read it, check reads them all.
    std::string bytes = ReadFile(Path("ledger.sqlite"));
    ASSERT_GT(bytes.size(), 4096U * 6);
    for (std::size_t i = 4096 * 3; i < 4096 * 4; ++i)
        bytes[i] = static_cast<char>(i * 7);
    ledger_test::WriteFile(Path("ledger.sqlite"), bytes);
    r = Run({"check"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("talvex-calc roster: 账本 " + Path("ledger.sqlite") + " 已损坏："),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("Page 4:"), std::string::npos) << r.err; // SQLite's own words, naming the page
    EXPECT_EQ(ReadFile(Path("ledger.sqlite")), bytes);

    EXPECT_EQ(Run({"check", "--month", "2024-01"}).status, 2);
    EXPECT_EQ(Run({"check", "extra"}).status, 2);
}

TEST_F(Roster, ReportNeverWritesOverTheLedger)
{
    ASSERT_EQ(
        Run({"import", "--month", "2024-01", Sheet("ok.csv", kHeader + "张三,外国护照,E1,9000,\n")}).status,
        0);
    std::vector<std::string> outputs = {Path("ledger.sqlite"), Path("hard.sqlite"),
                                        Path("ledger.sqlite-journal"), Path("ledger.sqlite-wal"),
                                        Path("sub/../ledger.sqlite")};
#ifndef _WIN32 // MinGW's std::filesystem makes no symbolic links
    fs::create_symlink(Path("ledger.sqlite"), Path("link.sqlite"));
    outputs.insert(outputs.begin() + 1, Path("link.sqlite"));
#endif
    fs::create_hard_link(Path("ledger.sqlite"), Path("hard.sqlite"));
    const std::string before = ReadFile(Path("ledger.sqlite"));
    for (const std::string& output : outputs) {
        const Result r = Run({"report", "--month", "2024-01", "--format", "csv", "--output", output});
        EXPECT_EQ(r.status, 2) << output << ": " << r.err;
        EXPECT_NE(r.err.find("是账本本身或它的日志文件"), std::string::npos) << r.err;
        EXPECT_EQ(ReadFile(Path("ledger.sqlite")), before) << output;
        EXPECT_FALSE(fs::exists(Path("ledger.sqlite-wal")));
    }
}

// Nor over another ledger, nor any SQLite database, journal or write-ahead log, known by its first
// bytes whatever its name.
TEST_F(Roster, ReportNeverWritesOverAnotherLedgerOrDatabase)
{
    const std::string sheet = Sheet("ok.csv", kHeader + "张三,外国护照,E1,9000,\n");
    ASSERT_EQ(Run({"import", "--month", "2024-01", sheet}).status, 0);
    ASSERT_EQ(
        RunCalc({"roster", "--ledger", Path("other.sqlite"), "import", "--month", "2024-01", sheet}).status,
        0);
    ledger_test::WriteFile(Path("plain.txt"), std::string("SQLite format 3\0", 16) + std::string(1000, 'x'));
    ledger_test::WriteFile(Path("journal.bak"), "\xd9\xd5\x05\xf9\x20\xa1\x63\xd7" + std::string(600, '\0'));
    ledger_test::WriteFile(Path("log.csv"), std::string("\x37\x7f\x06\x82\x00\x2d\xe2\x18", 8) + "rest");
    for (const std::string& output :
         {Path("other.sqlite"), Path("plain.txt"), Path("journal.bak"), Path("log.csv")}) {
        const std::string before = ReadFile(output);
        const Result r = Run({"report", "--month", "2024-01", "--format", "csv", "--output", output});
        EXPECT_EQ(r.status, 2) << output << ": " << r.err;
        EXPECT_NE(r.err.find("是 SQLite 数据库或它的日志文件"), std::string::npos) << r.err;
        EXPECT_EQ(ReadFile(output), before) << output;
    }
    // A file that only looks a little like one is written.
    ledger_test::WriteFile(Path("near.csv"), "SQLite format 2");
    EXPECT_EQ(Run({"report", "--month", "2024-01", "--format", "csv", "--output", Path("near.csv")}).status,
              0);
    EXPECT_TRUE(ReadFile(Path("near.csv")).starts_with("\xEF\xBB\xBF"));
}

TEST_F(Roster, OnlyAnImportMakesALedger)
{
    ledger_test::WriteFile(Path("ledger.sqlite"), "");
    const Result r = Run({"report", "--month", "2024-01"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("还不是账本"), std::string::npos) << r.err;
    EXPECT_EQ(fs::file_size(Path("ledger.sqlite")), 0u);
    EXPECT_EQ(
        Run({"import", "--month", "2024-01", Sheet("ok.csv", kHeader + "张三,外国护照,E1,9000,\n")}).status,
        0);
}

TEST_F(Roster, XlsxSaysWhatWentInAsTextAndLetsNoLibraryTextThrough)
{
    ASSERT_EQ(Run({"import", "--month", "2024-01",
                   Sheet("big.csv", kHeader + "张三,外国护照,E1,99999999999999.99,\n")})
                  .status,
              0);
    Result r = Run({"report", "--month", "2024-01", "--format", "xlsx", "--output", Path("out.xlsx")});
    EXPECT_EQ(r.status, 0) << r.err;
    // 本期收入, 累计收入额, 累计应纳税所得额 and their 合计 cells, and the tax figures of that size.
    EXPECT_NE(r.err.find("个金额超过 15 位有效数字"), std::string::npos) << r.err;

    r = Run(
        {"report", "--month", "2024-01", "--format", "xlsx", "--output", Path("no/such/folder/out.xlsx")});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("无法写入"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("[ERROR]"), std::string::npos) << r.err;
}

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TALVEX_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define TALVEX_ASAN 1
#endif

// The address sanitizer reserves more address space than the limit below allows; Windows has no
// limit on it to start a program under.
#if !defined(TALVEX_ASAN) && !defined(_WIN32)
// A sheet too big for the memory there is ends with a message and exit status 1, never an abort.
TEST_F(Roster, RunningOutOfMemoryEndsWithAMessage)
{
    const std::string sheet = Sheet("huge.csv", kHeader + std::string(40 << 20, '\n'));
    const CommandLineRun run =
        RunCommandLine("ulimit -v 400000; '" + std::string(TALVEX_CALC_PATH) + "' roster --ledger '" +
                       Path("ledger.sqlite") + "' import --month 2024-01 '" + sheet + "' 2>&1");
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_NE(run.out.find("roster"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("terminate"), std::string::npos) << run.out;
}
#endif

} // namespace
