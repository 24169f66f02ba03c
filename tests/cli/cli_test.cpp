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

// Runs talvex-calc with the given arguments (no quotes inside) and standard input; `shell` is
// added to the command line (a redirection, a pipe).
Result RunCalc(const std::vector<std::string>& args, const std::string& input = "", const std::string& shell = "") {
    const std::string dir = testing::TempDir();
    // Unique per process: several builds may run these tests at once.
    const std::string name = std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) +
                             "_" + std::to_string(getpid());
    const std::string in = dir + "talvex_cli_" + name + ".in";
    const std::string err = dir + "talvex_cli_" + name + ".err";
    std::ofstream(in, std::ios::binary) << input;
    std::string cmd = std::string("\"") + TALVEX_CALC_PATH + "\"";
    for (const auto& a : args) cmd += " '" + a + "'";
    cmd += " < \"" + in + "\" 2> \"" + err + "\" " + shell;
    Result r;
    FILE* p = popen(cmd.c_str(), "r");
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

TEST(TalvexCalc, EveryInputLineHasItsOutputLine) {
    // A bad line gives an empty line, so the results pasted beside the input stay level with it.
    const Result r = RunCalc({"capitals"}, "1,234.56\r\nabc\n123456789012345\n1.234\n\n0.5\n1,,2\n"
                                       "1e3\n-\n12,\n 7 \n1,23\n12,345,678.9\n1234,567\n,123\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out,
              "壹仟贰佰叁拾肆圆伍角陆分\n\n\n\n\n伍角\n\n\n\n\n柒圆\n\n壹仟贰佰叁拾肆万伍仟陆佰柒拾捌圆玖角\n\n\n");
    EXPECT_EQ(r.err,
              "talvex-calc: line 2: not a number: abc\n"
              "talvex-calc: line 3: at most 14 integer digits: 123456789012345\n"
              "talvex-calc: line 4: at most 2 decimals: 1.234\n"
              "talvex-calc: line 5: not a number: \n"
              "talvex-calc: line 7: not a number: 1,,2\n"
              "talvex-calc: line 8: not a number: 1e3\n"
              "talvex-calc: line 9: not a number: -\n"
              "talvex-calc: line 10: not a number: 12,\n"
              "talvex-calc: line 12: not a number: 1,23\n"
              "talvex-calc: line 14: not a number: 1234,567\n"
              "talvex-calc: line 15: not a number: ,123\n");

    const Result args = RunCalc({"capitals", "1", "x", "2"});
    EXPECT_EQ(args.status, 1);
    EXPECT_EQ(args.out, "壹圆\n\n贰圆\n");
    EXPECT_EQ(args.err, "talvex-calc: line 2: not a number: x\n");
}

TEST(TalvexCalc, BadInputIsEchoedEscapedAndCut) {
    const std::string huge(1 << 20, '9');
    const Result r = RunCalc({"capitals"}, "\x1b[31mred\n12" + std::string(1, '\0') + "34\n" + huge + "\nabc\\\x9b\xff\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "\n\n\n\n");
    EXPECT_EQ(r.err,
              "talvex-calc: line 1: not a number: \\x1b[31mred\n"
              "talvex-calc: line 2: not a number: 12\\034\n"
              "talvex-calc: line 3: at most 14 integer digits: " + std::string(40, '9') + "…\n"
              "talvex-calc: line 4: not a number: abc\\\\\\x9b\\xff\n");
}

TEST(TalvexCalc, FormatsAndTheChequeForm) {
    Result r = RunCalc({"capitals", "--cheque", "1000", "1000.50", "1001.01", "0.05", "0", "-0.5", "10,000,000.10"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "人民币壹仟元整\n人民币壹仟元伍角整\n人民币壹仟零壹元零壹分\n人民币伍分\n人民币零元整\n"
              "人民币负伍角整\n人民币壹仟万元壹角整\n");
    r = RunCalc({"capitals", "--format", "csv", "--cheque"}, "1,234.5\nx\n0\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "amount,text\n1234.50,人民币壹仟贰佰叁拾肆元伍角整\n,\n0.00,人民币零元整\n");
    r = RunCalc({"capitals", "--format=json", "12", "x", "0"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "{\"lines\": [{\"amount\": \"12.00\", \"text\": \"壹拾贰圆\"}, null, "
                     "{\"amount\": \"0.00\", \"text\": \"\"}]}\n");
    r = RunCalc({"capitals", "--format", "json"}, "");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "{\"lines\": []}\n");
}

TEST(TalvexCalc, AFailedWriteIsAFailure) {
#ifdef _WIN32
    GTEST_SKIP() << "no /dev/full";
#endif
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"--help"},
             {"capitals", "5"},
             {"capitals", "--help"},
             {"payroll", "--default-rates", "--income", "8000"},
             {"latefee", "--default-rates", "--amount", "1", "--days", "1", "--format", "json"},
             {"depreciation", "--default-rates", "--cost", "1", "--life", "1", "--format", "csv"},
             {"payroll", "--help"}}) {
        const Result r = RunCalc(args, "", ">/dev/full");
        EXPECT_EQ(r.status, 1) << args[0] << " " << args[1];
        EXPECT_EQ(r.err.rfind("talvex-calc: write error: ", 0), 0u) << args[0] << " " << args[1] << ": " << r.err;
    }
    // Standard input is not read on after the output failed.
    std::string many;
    for (int i = 0; i < 200000; ++i) many += "1\n";
    const Result r = RunCalc({"capitals"}, many + "x\n", ">/dev/full");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.find("line"), std::string::npos) << r.err;
}

TEST(TalvexCalc, AClosedPipeEndsQuietly) {
#ifdef _WIN32
    GTEST_SKIP() << "a POSIX shell pipe";
#endif
    std::string many;
    for (int i = 0; i < 200000; ++i) many += "1\n";
    const std::string dir = testing::TempDir();
    const std::string in = dir + "talvex_cli_pipe_" + std::to_string(getpid()) + ".in";
    const std::string err = in + ".err", status = in + ".status";
    std::ofstream(in, std::ios::binary) << many;
    const std::string cmd = std::string("( \"") + TALVEX_CALC_PATH + "\" capitals < \"" + in + "\" 2> \"" + err +
                            "\"; echo $? > \"" + status + "\" ) | head -n 1";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buf[4096];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
    EXPECT_EQ(out, "壹圆\n");
    EXPECT_NE(std::stoi(ReadFile(status)), 0);
    EXPECT_EQ(ReadFile(err), "");
    for (const std::string& f : {in, err, status}) std::remove(f.c_str());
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
    EXPECT_NE(r.out.find("exit status:\n  0  all good\n  1  a bad input line"), std::string::npos) << r.out;
    r = RunCalc({"capitals", "--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("Usage: talvex-calc capitals"), std::string::npos);
    EXPECT_NE(r.out.find("--cheque"), std::string::npos);
    r = RunCalc({"nonesuch"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("unknown command"), std::string::npos);
    r = RunCalc({});
    EXPECT_EQ(r.status, 2);
    r = RunCalc({"capitals", "--bogus", "1"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("unknown option --bogus"), std::string::npos) << r.err;
}

}  // namespace
