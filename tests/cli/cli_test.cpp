// talvex-calc capitals, run as a program.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#ifdef _WIN32
#include <process.h>
#define popen _popen
#define pclose _pclose
#define getpid _getpid
#else
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

struct Result {
    std::string out, err;
    int status = -1;
};

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs talvex-calc with the given arguments (no quotes inside) and standard input.
Result RunCalc(const std::vector<std::string>& args, const std::string& input = "") {
    const std::string dir = testing::TempDir();
    // Unique per process: several builds may run these tests at once.
    const std::string name = std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) +
                             "_" + std::to_string(getpid());
    const std::string in = dir + "talvex_cli_" + name + ".in";
    const std::string err = dir + "talvex_cli_" + name + ".err";
    std::ofstream(in, std::ios::binary) << input;
    std::string cmd = std::string("\"") + TALVEX_CALC_PATH + "\"";
#ifdef _WIN32
    for (const auto& a : args) cmd += " \"" + a + "\"";
    cmd += " < \"" + in + "\" 2> \"" + err + "\"";
    // cmd.exe /c drops the first and the last quote of a line with more than two.
    cmd = "\"" + cmd + "\"";
    // Binary: the bytes as the program wrote them, line ends too.
    FILE* p = popen(cmd.c_str(), "rb");
#else
    for (const auto& a : args) cmd += " '" + a + "'";
    cmd += " < \"" + in + "\" 2> \"" + err + "\"";
    FILE* p = popen(cmd.c_str(), "r");
#endif
    Result r;
    if (!p) return r;
    char buf[4096];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    const int raw = pclose(p);
#ifdef _WIN32
    r.status = raw;
#else
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
#endif
    r.err = ReadFile(err);
    std::remove(in.c_str());
    std::remove(err.c_str());
    return r;
}

TEST(TalvexCalc, CapitalsFromArguments) {
    const Result r = RunCalc({"capitals", "1234.56", "-12.3", "0", "1,234.5", "99999999999999.99", ".5",
                          "-0.05", "00000000000000012"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out,
              "壹仟贰佰叁拾肆圆伍角陆分\n"
              "负壹拾贰圆叁角\n"
              "\n"
              "壹仟贰佰叁拾肆圆伍角\n"
              "玖拾玖兆玖仟玖佰玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖圆玖角玖分\n"
              "伍角\n"
              "负零伍分\n"
              "壹拾贰圆\n");
}

TEST(TalvexCalc, BadLinesAreReportedAndTheRestConverted) {
    const Result r = RunCalc({"capitals"}, "1,234.56\r\nabc\n123456789012345\n1.234\n\n0.5\n1,,2\n"
                                       "1e3\n-\n12,\n 7 \n1,23\n12,345,678.9\n1234,567\n,123\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "壹仟贰佰叁拾肆圆伍角陆分\n伍角\n柒圆\n壹仟贰佰叁拾肆万伍仟陆佰柒拾捌圆玖角\n");
    EXPECT_EQ(r.err,
              "talvex-calc: line 2: not a number: abc\n"
              "talvex-calc: line 3: more than 14 integer digits: 123456789012345\n"
              "talvex-calc: line 4: more than two decimals: 1.234\n"
              "talvex-calc: line 5: not a number: \n"
              "talvex-calc: line 7: not a number: 1,,2\n"
              "talvex-calc: line 8: not a number: 1e3\n"
              "talvex-calc: line 9: not a number: -\n"
              "talvex-calc: line 10: not a number: 12,\n"
              "talvex-calc: line 12: not a number: 1,23\n"
              "talvex-calc: line 14: not a number: 1234,567\n"
              "talvex-calc: line 15: not a number: ,123\n");
}

TEST(TalvexCalc, StandardInputWithoutAFinalNewline) {
    const Result r = RunCalc({"capitals"}, "\xEF\xBB\xBF" "10\n100000001");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "壹拾圆\n壹亿零壹圆\n");
}

TEST(TalvexCalc, HelpAndUnknownCommands) {
    Result r = RunCalc({"--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("capitals"), std::string::npos);
    r = RunCalc({"capitals", "--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("usage: talvex-calc capitals"), std::string::npos);
    r = RunCalc({"nonesuch"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("unknown command"), std::string::npos);
    r = RunCalc({});
    EXPECT_EQ(r.status, 2);
}

}  // namespace
