// talvex-calc capitals, run as a program.
#include <gtest/gtest.h>

#include "tests/cli/run_calc.h"

#include <cstdio>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace {

// Runs the calculator as a separate process and checks its exit status, standard output and
// standard error. Most tests go through RunCalc, which takes the arguments, optional standard
// input and an optional redirection; the closed pipe test builds its own shell line. Status 0
// means good, 1 a bad input line or a failed write, and 2 a usage error. The iit tests extend the
// shared kExampleArgs through With and pick columns out of the output with All. The labour, annual
// and lump tests check worked sums in text, CSV and JSON. No test relies on another having run
// first.
TEST(TalvexCalc, CapitalsFromArguments)
{
    // The amounts sit on the edges of the accepted syntax: grouped thousands, no digit before the
    // point, and 14 integer digits, the most allowed. The last one has 17 digits, but its leading
    // zeros do not count towards that limit, so it reads as 12.
    const Result r = RunCalc({"capitals", "1234.56", "-12.3", "0", "1,234.5", "99999999999999.99", ".5",
                              "-0.05", "00000000000000012"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // Zero is a good amount whose plain text is empty, so its blank line comes with status 0.
    // Status and standard error, not a blank line, tell it from a bad amount.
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

TEST(TalvexCalc, EveryInputLineHasItsOutputLine)
{
    // A bad line gives an empty line, so the results pasted beside the input stay level with it.
    const Result r = RunCalc({"capitals"},
                             "1,234.56\r\nabc\n123456789012345\n1.234\n\n0.5\n1,,2\n"
                             "1e3\n-\n12,\n 7 \n1,23\n12,345,678.9\n1234,567\n,123\n");
    // One bad line is enough for status 1, yet the good lines around it are still converted.
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(
        r.out,
        "壹仟贰佰叁拾肆圆伍角陆分\n\n\n\n\n伍角\n\n\n\n\n柒圆\n\n壹仟贰佰叁拾肆万伍仟陆佰柒拾捌圆玖角\n\n\n");
    // Line numbers count from 1 and include the bad and empty lines. Commas must split the digits
    // into groups of three: 12,345,678.9 passes, while 1,23 and 1234,567 do not.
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

TEST(TalvexCalc, BadInputIsEchoedEscapedAndCut)
{
    // 1,048,576 nines, so that the message has to be cut. Forty characters are echoed, followed by
    // an ellipsis.
    const std::string huge(1 << 20, '9');
    const Result r =
        RunCalc({"capitals"}, "\x1b[31mred\n12" + std::string(1, '\0') + "34\n" + huge + "\nabc\\\x9b\xff\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "\n\n\n\n");
    // Control bytes and bytes that are not valid text come out as visible escapes, so input cannot
    // steer the terminal that shows the message. In 12\034 the escape is \0 and the 34 after it is
    // the rest of the input. A backslash is doubled, which keeps a typed \x9b apart from an
    // escaped byte.
    EXPECT_EQ(r.err,
              "talvex-calc: line 1: not a number: \\x1b[31mred\n"
              "talvex-calc: line 2: not a number: 12\\034\n"
              "talvex-calc: line 3: at most 14 integer digits: " +
                  std::string(40, '9') +
                  "…\n"
                  "talvex-calc: line 4: not a number: abc\\\\\\x9b\\xff\n");
}

TEST(TalvexCalc, FormatsAndTheChequeForm)
{
    Result r =
        RunCalc({"capitals", "--cheque", "1000", "1000.50", "1001.01", "0.05", "0", "-0.5", "10,000,000.10"});
    EXPECT_EQ(r.status, 0) << r.err;
    // 整 closes an amount that ends in 元 or 角 but not one that ends in 分, as 1000.50 and 1001.01
    // show. Here zero has a text of its own, 零元整, where the plain form gives an empty one.
    EXPECT_EQ(r.out,
              "人民币壹仟元整\n人民币壹仟元伍角整\n人民币壹仟零壹元零壹分\n人民币伍分\n人民币零元整\n"
              "人民币负伍角整\n人民币壹仟万元壹角整\n");
    r = RunCalc({"capitals", "--format", "csv", "--cheque"}, "1,234.5\nx\n0\n");
    EXPECT_EQ(r.status, 1);
    // Amounts are printed back with two decimals and no grouping, so 1,234.5 becomes 1234.50. The
    // bad line keeps its row, with both cells empty.
    EXPECT_EQ(r.out, "amount,text\n1234.50,人民币壹仟贰佰叁拾肆元伍角整\n,\n0.00,人民币零元整\n");
    // The option is spelled --format=json here and --format json below, and both must work. A bad
    // argument becomes null, while zero stays an object with an empty text.
    r = RunCalc({"capitals", "--format=json", "12", "x", "0"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out,
              "{\"lines\": [{\"amount\": \"12.00\", \"text\": \"壹拾贰圆\"}, null, "
              "{\"amount\": \"0.00\", \"text\": \"\"}]}\n");
    // No input at all is not an error: the JSON is still a complete document, with an empty list.
    r = RunCalc({"capitals", "--format", "json"}, "");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "{\"lines\": []}\n");
}

TEST(TalvexCalc, AFailedWriteIsAFailure)
{
#ifdef _WIN32
    GTEST_SKIP() << "no /dev/full";
#endif
    // Help, plain results, JSON and CSV each go to /dev/full, where a write fails for lack of
    // space. A short output can sit in a buffer until the program ends, so the failure has to be
    // noticed at the last flush too.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"--help"},
             {"capitals", "5"},
             {"capitals", "--help"},
             {"payroll", "--default-rates", "--income", "8000"},
             {"latefee", "--default-rates", "--amount", "1", "--days", "1", "--format", "json"},
             {"depreciation", "--default-rates", "--cost", "1", "--life", "1", "--format", "csv"},
             {"payroll", "--help"},
             {"labour", "50000"},
             {"annual", "--wages", "1", "--format", "json"},
             {"lump", "equity", "--amount", "1"}}) {
        const Result r = RunCalc(args, "", ">/dev/full");
        const std::string named = args.front() + (args.size() > 1 ? " " + args[1] : "");
        EXPECT_EQ(r.status, 1) << named;
        // rfind with position 0 matches at the very start alone, so this asks that the message
        // begins with these words.
        EXPECT_EQ(r.err.rfind("talvex-calc: write error: ", 0), 0u) << named << ": " << r.err;
    }
    // Standard input is not read on after the output failed.
    std::string many;
    // The results come to about 1.4 MB (7 bytes of UTF-8 for each of 200,000 lines), so the output
    // fails long before the input is used up.
    for (int i = 0; i < 200000; ++i)
        many += "1\n";
    const Result r = RunCalc({"capitals"}, many + "x\n", ">/dev/full");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.find("line"), std::string::npos) << r.err;
}

TEST(TalvexCalc, AClosedPipeEndsQuietly)
{
#ifdef _WIN32
    GTEST_SKIP() << "a POSIX shell pipe";
#endif
    // The output has to be far larger than a pipe can hold. Otherwise the program could finish
    // writing before head closes its end, and nothing would be tested.
    std::string many;
    for (int i = 0; i < 200000; ++i)
        many += "1\n";
    const std::string dir = testing::TempDir();
    // The process id in the name keeps test processes running at the same time from sharing these
    // files.
    const std::string in = dir + "talvex_cli_pipe_" + std::to_string(getpid()) + ".in";
    const std::string err = in + ".err", status = in + ".status";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the shell opens it.
    std::ofstream(in, std::ios::binary) << many;
    // A pipeline reports the status of its last command, here head. The subshell therefore writes
    // the calculator's own status to a file, and its standard error goes to another.
    const std::string cmd = std::string("( \"") + TALVEX_CALC_PATH + "\" capitals < \"" + in + "\" 2> \"" +
        err + "\"; echo $? > \"" + status + "\" ) | head -n 1";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buf[4096];
    std::size_t n;
    // Reading goes on until the pipe ends, so that out holds the whole of what head let through
    // and can be compared exactly.
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    pclose(p);
    EXPECT_EQ(out, "壹圆\n");
    // Any status but 0 will do: a shell gives 141 for a process ended by SIGPIPE (128 + 13), while
    // a program that sees the failed write picks its own.
    EXPECT_NE(std::stoi(ReadFile(status)), 0);
    EXPECT_EQ(ReadFile(err), "");
    for (const std::string& f : {in, err, status})
        std::remove(f.c_str());
}

TEST(TalvexCalc, StandardInputWithoutAFinalNewline)
{
    // The byte order mark stands in a literal of its own because a hex escape takes in every hex
    // digit that follows, and \xBF10 would be a single escape. The mark is skipped, and the last
    // line counts although no newline ends it.
    const Result r = RunCalc({"capitals"},
                             "\xEF\xBB\xBF"
                             "10\n100000001");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "壹拾圆\n壹亿零壹圆\n");
}

TEST(TalvexCalc, HelpAndUnknownCommands)
{
    Result r = RunCalc({"--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("capitals"), std::string::npos);
    // This ties the help text to the statuses the other tests expect.
    EXPECT_NE(r.out.find("exit status:\n  0  all good\n  1  a bad input line"), std::string::npos) << r.out;
    r = RunCalc({"capitals", "--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("Usage: talvex-calc capitals"), std::string::npos);
    EXPECT_NE(r.out.find("--cheque"), std::string::npos);
    r = RunCalc({"nonesuch"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("unknown command"), std::string::npos);
    // No command at all is a usage error, not a request for help with status 0.
    r = RunCalc({});
    EXPECT_EQ(r.status, 2);
    r = RunCalc({"capitals", "--bogus", "1"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("unknown option --bogus"), std::string::npos) << r.err;
}

// The worked example: wage 30000, 专项扣除 4500, 专项附加扣除 2000, from January.
const std::vector<std::string> kExampleArgs = {"iit",  "--salary",  "30,000", "--insurance",
                                               "4500", "--special", "2000.00"};
// Each month adds 30000 − 5000 − 4500 − 2000 = 18500 of taxable income, and a month's tax is the
// cumulative tax less what was withheld before. January: 18500 × 3 % = 555. February: 37000 × 10 %
// − 2520 = 1180, less 555 is 625. August passes 144000 into the 20 % row: 148000 × 20 % − 16920 =
// 12680, less 10430 is 2250. From then on each month adds 18500 × 20 % = 3700.
const std::vector<std::string> kExampleTaxes = {"555.00",  "625.00",  "1850.00", "1850.00",
                                                "1850.00", "1850.00", "1850.00", "2250.00",
                                                "3700.00", "3700.00", "3700.00", "3700.00"};

// args is a copy, so the shared kExampleArgs stays as it is for the next test.
std::vector<std::string> With(std::vector<std::string> args, const std::vector<std::string>& more)
{
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

// Every match of the pattern's first group, in order.
std::vector<std::string> All(const std::string& text, const std::string& pattern)
{
    std::vector<std::string> found;
    // The iterators keep a pointer to the regex, so it needs a name and must outlive the loop.
    const std::regex re(pattern);
    // Matches do not overlap. A pattern that starts with a newline must therefore stop before the
    // next one, or it would skip every second row.
    for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator(); ++it)
        found.push_back((*it)[1]);
    return found;
}

TEST(TalvexCalcIit, WorkedExampleAsJson)
{
    const Result r = RunCalc(With(kExampleArgs, {"--bonus", "36000", "--format", "json"}));
    ASSERT_EQ(r.status, 0) << r.err;
    // The quote before tax keeps cumulative_tax and total_tax from matching.
    EXPECT_EQ(All(r.out, "\"tax\": \"([0-9.]+)\""), kExampleTaxes);
    // The pay left is 30000 − 4500 − 555 = 24945. The 2000 of special additional deductions lowers
    // the taxable income but is not taken out of the pay.
    EXPECT_EQ(r.out.rfind("{\"months\": [{\"month\": 1, \"income\": \"30000.00\", \"cumulative_income\": "
                          "\"30000.00\", \"cumulative_deductions\": \"11500.00\", \"cumulative_taxable\": "
                          "\"18500.00\", \"rate\": 3, \"quick_deduction\": \"0.00\", \"cumulative_tax\": "
                          "\"555.00\", \"tax\": \"555.00\", \"after_tax\": \"24945.00\"}, {\"month\": 2, ",
                          0),
              0u)
        << r.out;
    EXPECT_NE(r.out.find("{\"month\": 12, \"income\": \"30000.00\", \"cumulative_income\": \"360000.00\", "
                         "\"cumulative_deductions\": \"138000.00\", \"cumulative_taxable\": \"222000.00\", "
                         "\"rate\": 20, \"quick_deduction\": \"16920.00\", \"cumulative_tax\": \"27480.00\", "
                         "\"tax\": \"3700.00\", \"after_tax\": \"21800.00\"}], "),
              std::string::npos)
        << r.out;
    // The first "], " closes the months, so the rest is compared whole. The separate tax is 36000
    // × 3 % = 1080. Combined, 222000 + 36000 = 258000 gives 258000 × 20 % − 16920 = 34680, which
    // is 7200 more than the 27480 without the bonus.
    EXPECT_EQ(
        r.out.substr(r.out.find("], ") + 3),
        "\"total_tax\": \"27480.00\", \"bonus\": {\"amount\": \"36000.00\", \"separate_tax\": \"1080.00\", "
        "\"combined_tax\": \"7200.00\", \"dead_zone\": false}}\n");

    // No bonus asked, none given; a year from September has four months.
    const Result late = RunCalc(With(kExampleArgs, {"--from-month", "9", "--format", "json"}));
    ASSERT_EQ(late.status, 0) << late.err;
    EXPECT_EQ(All(late.out, "\"month\": ([0-9]+)"), (std::vector<std::string>{"9", "10", "11", "12"}));
    EXPECT_EQ(late.out.find("bonus"), std::string::npos);
}

TEST(TalvexCalcIit, WorkedExampleAsTextAndCsv)
{
    Result r = RunCalc(With(kExampleArgs, {"--bonus", "36,000"}));
    ASSERT_EQ(r.status, 0) << r.err;
    // Nine cells are skipped here and seven in the CSV pattern below, because the text table has
    // two more columns before the tax.
    EXPECT_EQ(All(r.out, "\n[0-9]+月(?:\t[^\t\n]*){9}\t([0-9.]+)\t"), kExampleTaxes);
    // Ten tabs put the total under the tax column, the same place the pattern above reads.
    EXPECT_NE(r.out.find("\n合计\t\t\t\t\t\t\t\t\t\t27480.00\t"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\n单独计税: 1080.00 (3%"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\n税负较低: 单独计税\n"), std::string::npos) << r.out;

    r = RunCalc(With(kExampleArgs, {"--format", "csv"}));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.substr(0, r.out.find('\n')),
              "month,income,cumulative_income,cumulative_deductions,cumulative_taxable,rate,quick_deduction,"
              "cumulative_tax,tax,after_tax");
    EXPECT_EQ(All(r.out, "\n[0-9]+(?:,[^,\n]*){7},([0-9.]+),"), kExampleTaxes);
    // August is the month that changes rate, so a cumulative tax worked out with the wrong row
    // would show here.
    EXPECT_NE(r.out.find("\n8,30000.00,240000.00,92000.00,148000.00,20,16920.00,12680.00,2250.00,23250.00\n"),
              std::string::npos)
        << r.out;
}

// The row depends on the exact monthly share. Cut to whole yuan, 36001 ÷ 12 would be 3000 and stay
// in the 3 % row, giving 1080.03.
TEST(TalvexCalcIit, TheBonusIsReadInExactCents)
{
    // 36001 ÷ 12 is past the 3 % row: 36001 × 10 % − 210 = 3390.10.
    const Result r = RunCalc(With(kExampleArgs, {"--bonus", "36,001.00", "--format", "json"}));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\"separate_tax\": \"3390.10\""), std::string::npos) << r.out;
}

TEST(TalvexCalcIit, TheBonusDeadZone)
{
    // A bonus of 38000 is taxed 38000 × 10 % − 210 = 3590 and leaves 34410. One of 36000 leaves
    // 36000 − 1080 = 34920, which is 510 more.
    Result r = RunCalc(With(kExampleArgs, {"--bonus", "38000", "--format", "json"}));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\"combined_tax\": \"7600.00\", \"dead_zone\": true}}\n"), std::string::npos)
        << r.out;
    // The text says it plainly: how much less is kept than at the edge, and where the zone ends.
    r = RunCalc(With(kExampleArgs, {"--bonus", "38,000"}));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(
        r.out.find(
            "\n税负较低: 单独计税\n奖金处于多发少得区间（36000.01至38566.66）：税后比发36000.00少510.00\n"),
        std::string::npos)
        << r.out;
    // The first cent past the zone: the tax on 38566.67 is 3646.67, which leaves 34920.00, the
    // same as at 36000. The warning must be gone as soon as nothing is lost.
    r = RunCalc(With(kExampleArgs, {"--bonus", "38566.67"}));
    EXPECT_EQ(r.out.find("多发少得"), std::string::npos) << r.out;
}

TEST(TalvexCalcIit, TheBasicDeductionRules)
{
    // The 60,000 rule: nothing withheld until the year's income passes 60,000 (in September).
    Result r = RunCalc({"iit", "--salary", "7000", "--insurance", "0", "--special", "0", "--low-income",
                        "--format", "json"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(All(r.out, "\"cumulative_deductions\": \"([0-9.]+)\""),
              std::vector<std::string>(12, "60000.00"));
    // By September the income is 63000, so 3000 × 3 % = 90 is due. Each later month adds 7000 × 3
    // % = 210.
    EXPECT_EQ(All(r.out, "\"tax\": \"([0-9.]+)\""),
              (std::vector<std::string>{"0.00", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00",
                                        "90.00", "210.00", "210.00", "210.00"}));
    // First wages in July: the table's 累计减除费用 counts from January.
    r = RunCalc(With(kExampleArgs, {"--from-month", "7", "--first-wages"}));
    ASSERT_EQ(r.status, 0) << r.err;
    // July starts at 7 × 5000 = 35000 although it is the first month paid, and December reaches
    // the full 60000. The pattern takes the second cell after the month.
    EXPECT_EQ(
        All(r.out, "\n[0-9]+月\t[^\t]*\t([0-9.]+)\t"),
        (std::vector<std::string>{"35000.00", "40000.00", "45000.00", "50000.00", "55000.00", "60000.00"}));
    // Misuse: the 60,000 rule is for a year from January.
    r = RunCalc(With(kExampleArgs, {"--from-month", "2", "--low-income"}));
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("--low-income goes with --from-month 1"), std::string::npos) << r.err;
    // The options are checked before anything is printed, so a refused call leaves no half table
    // behind.
    EXPECT_EQ(r.out, "");
}

TEST(TalvexCalcIit, BadOptionsAreUsageErrors)
{
    // more is added to the valid example, and message is a part of the expected error, not the
    // whole of it.
    struct Case {
        std::vector<std::string> more;
        const char* message;
    };
    for (const Case& c :
         {Case{{"--from-month", "13"}, "--from-month '13': a month from 1 to 12"},
          Case{{"--from-month", "0"}, "a month from 1 to 12"},
          Case{{"--from-month", "1.5"}, "whole numbers only"},
          Case{{"--bonus", "36,00"}, "--bonus '36,00': not a number"}, Case{{"--other", "-1"}, "no sign"},
          Case{{"--other", "0.001"}, "at most 2 decimals"},
          Case{{"--rate", "CZL=1"}, "unknown option --rate"},
          Case{{"--low-income=yes"}, "--low-income takes no value"}}) {
        // The example alone is accepted, so the status 2 can be put down to the added option.
        const Result r = RunCalc(With(kExampleArgs, c.more));
        EXPECT_EQ(r.status, 2) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    // This call is built from scratch because With can add options but not take one away.
    const Result r = RunCalc({"iit", "--salary", "1", "--insurance", "0"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("--special is required"), std::string::npos) << r.err;
}

} // namespace

namespace {

TEST(TalvexCalcLabour, EachKindInEachFormat)
{
    Result r = RunCalc({"labour", "50000"});
    EXPECT_EQ(r.status, 0) << r.err;
    // The expense is 20 % of 50000, and the remaining 40000 gives 40000 × 30 % − 2000 = 10000.
    EXPECT_EQ(r.out, "10000.00\n");
    r = RunCalc({"labour", "--kind", "author", "1000", "4,000.01", "800.25"});
    // Up to 4000 the expense is a flat 800, and above that 20 %. An author's income then counts at
    // 70 %: (1000 − 800) × 70 % × 20 % = 28. For 800.25 the exact tax is 0.035, which rounds up to
    // 0.04.
    EXPECT_EQ(r.out, "28.00\n448.00\n0.04\n");
    r = RunCalc({"labour", "--kind=royalty", "--format", "csv", "50000", "3000"});
    EXPECT_EQ(r.status, 0) << r.err;
    // Royalties have a flat 20 % with no quick deduction, so 40000 gives 8000 where labour gives
    // 10000.
    EXPECT_EQ(r.out,
              "amount,expense,income_amount,rate,quick_deduction,tax\n"
              "50000.00,10000.00,40000.00,20,0.00,8000.00\n"
              "3000.00,800.00,2200.00,20,0.00,440.00\n");
    // The first cent above an income of 50000 moves to the 40 % row. Both rows give 13000.00 at
    // that point, so the rate and the quick deduction are what show the step.
    r = RunCalc({"labour", "--format", "json", "62500.01"});
    EXPECT_EQ(
        r.out,
        "{\"lines\": [{\"amount\": \"62500.01\", \"expense\": \"12500.00\", \"income_amount\": \"50000.01\", "
        "\"rate\": 40, \"quick_deduction\": \"7000.00\", \"tax\": \"13000.00\"}]}\n");
}

TEST(TalvexCalcLabour, BadLinesStayLevelWithTheirAmounts)
{
    // From standard input, as capitals reads it: a bad line gives an empty line, null or an empty row.
    Result r = RunCalc({"labour"},
                       "\xEF\xBB\xBF"
                       "50,000\nabc\n\n 1000 \n123456789\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "10000.00\n\n\n40.00\n\n");
    // The limit here is 8 integer digits, against 14 for capitals, and the message names the one
    // that applies.
    EXPECT_EQ(r.err,
              "talvex-calc: line 2: not a number: abc\n"
              "talvex-calc: line 3: not a number: \n"
              "talvex-calc: line 5: at most 8 integer digits: 123456789\n");
    r = RunCalc({"labour", "--format", "json", "x", "1000"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out.substr(0, 16), "{\"lines\": [null,") << r.out;
    // -1 is taken as an amount and not as an option, so it is a bad line with status 1. Its row
    // still has six cells, all empty.
    r = RunCalc({"labour", "--format", "csv", "-1"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "amount,expense,income_amount,rate,quick_deduction,tax\n,,,,,\n");
    // A wrong kind would spoil the whole run and not just one line, hence status 2.
    r = RunCalc({"labour", "--kind", "salary", "1"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("--kind 'salary': labour, author or royalty"), std::string::npos) << r.err;
}

TEST(TalvexCalcAnnual, TheSettlementInEachFormat)
{
    Result r =
        RunCalc({"annual",    "--wages",   "200,000",     "--labour",  "10000",        "--author", "10000",
                 "--royalty", "10000",     "--insurance", "20000",     "--additional", "12000",    "--other",
                 "1000",      "--pension", "15000",       "--prepaid", "10000",        "--format", "json"});
    EXPECT_EQ(r.status, 0) << r.err;
    // The income amount is 200000 + 8000 + 5600 + 8000 = 221600. The deductions are 60000 + 20000
    // + 12000 + 1000 + 12000 = 105000, as the pension of 15000 counts up to 12000. Then 116600 ×
    // 10 % − 2520 = 9140, and 10000 prepaid leaves 860 to refund.
    EXPECT_EQ(
        r.out,
        "{\"income\": \"230000.00\", \"income_amount\": \"221600.00\", \"deductions\": \"105000.00\", "
        "\"taxable\": \"116600.00\", \"rate\": 10, \"quick_deduction\": \"2520.00\", \"tax\": \"9140.00\", "
        "\"bonus_tax\": \"0.00\", \"prepaid\": \"10000.00\", \"balance\": \"-860.00\", \"filing\": "
        "\"refund\"}\n");
    r = RunCalc({"annual", "--wages", "200000", "--bonus", "36000", "--format", "csv"});
    // With no method given, the bonus is taxed separately. It stays out of the income, and its
    // 1080 has a column of its own that the balance does not include.
    EXPECT_EQ(
        r.out,
        "income,income_amount,deductions,taxable,rate,quick_deduction,tax,bonus_tax,prepaid,balance,filing\n"
        "200000.00,200000.00,60000.00,140000.00,10,2520.00,11480.00,1080.00,0.00,11480.00,pay\n");
    r = RunCalc({"annual", "--wages", "200000", "--bonus", "36000", "--bonus-method", "combined"});
    // Combined, the bonus joins the wages: 236000 − 60000 = 176000, and 176000 × 20 % − 16920 =
    // 18280.
    EXPECT_NE(r.out.find("\n应纳税额: 18280.00\n全年一次性奖金单独计税: 0.00\n"), std::string::npos) << r.out;
    // Owing 400 or less, or on an income of 120,000 or less: nothing to file.
    struct Case {
        std::vector<std::string> args;
        const char* filing;
    };
    // Wages of 300000 owe 240000 × 20 % − 16920 = 31080, so a prepayment of 30680 leaves exactly
    // 400 and 30679.99 leaves a cent more. Wages of 120000 owe 3480, yet are exempt by income
    // alone.
    for (const Case& c : {Case{{"--wages", "120000"}, "exempt"}, Case{{"--wages", "120000.01"}, "pay"},
                          Case{{"--wages", "300000", "--prepaid", "30680"}, "exempt"},
                          Case{{"--wages", "300000", "--prepaid", "30679.99"}, "pay"},
                          Case{{"--wages", "300000", "--prepaid", "31080"}, "none"},
                          Case{{"--wages", "50000", "--prepaid", "0.01"}, "refund"}}) {
        std::vector<std::string> args = {"annual", "--format", "json"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        r = RunCalc(args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.out.find(std::string("\"filing\": \"") + c.filing + "\"}"), std::string::npos)
            << c.args[1] << " " << r.out;
    }
}

TEST(TalvexCalcAnnual, BadOptionsAreUsageErrors)
{
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    // Each case is a whole command line, since the first one needs --wages to be missing.
    for (const Case& c : {
             Case{{"annual"}, "--wages is required"},
             Case{{"annual", "--wages", "1", "--bonus-method", "combined"},
                  "--bonus-method goes with --bonus"},
             Case{{"annual", "--wages", "1", "--bonus", "1", "--bonus-method", "joined"},
                  "--bonus-method 'joined': separate or combined"},
             Case{{"annual", "--wages", "-1"}, "no sign"},
             Case{{"annual", "--wages", "1", "--prepaid", "1.005"}, "at most 2 decimals"},
             Case{{"annual", "--wages", "1", "2"}, "unexpected argument '2'"},
         }) {
        const Result r = RunCalc(c.args);
        EXPECT_EQ(r.status, 2) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
}

TEST(TalvexCalcLump, EveryKindsWorkedExampleInJson)
{
    // Severance is exempt up to three times the average wage: 500000 − 300000 = 200000, taxed
    // 200000 × 20 % − 16920 = 23080. Early retirement is spread over the years: 180000 ÷ 2 − 60000
    // = 30000, and 30000 × 3 % × 2 = 1800. With four years the share of 24000 is under 60000, so
    // the rate is 0.
    const struct {
        // Internal retirement finds its row from 100000 ÷ 20 + 7000 − 5000 = 7000, then taxes
        // 102000 × 10 % − 210 = 9990 and takes off the 60 due on the wage alone. Equity taxes the
        // year's total and subtracts the earlier tax: 150000 × 20 % − 16920 = 13080, less 2480 is
        // 10600.
        std::vector<std::string> args;
        // Non-residents use the monthly table. The bonus is divided by six: 10000 × 10 % − 210 =
        // 790, times six is 4740. An author's 10000 counts as 10000 × 80 % × 70 % = 5600, taxed
        // 350.
        const char* json;
    } cases[] = {
        {{"severance", "--amount", "500,000", "--local-average-wage", "100000"},
         "{\"kind\": \"severance\", \"amount\": \"500000.00\", \"exempt\": \"300000.00\", \"taxable\": "
         "\"200000.00\", \"rate\": 20, \"quick_deduction\": \"16920.00\", \"tax\": \"23080.00\"}"},
        {{"early-retirement", "--amount", "180000", "--years", "2"},
         "{\"kind\": \"early-retirement\", \"amount\": \"180000.00\", \"years\": 2, \"per_year\": "
         "\"90000.00\", "
         "\"taxable_per_year\": \"30000.00\", \"rate\": 3, \"quick_deduction\": \"0.00\", \"tax\": "
         "\"1800.00\"}"},
        {{"early-retirement", "--amount", "96000", "--years", "4"},
         "{\"kind\": \"early-retirement\", \"amount\": \"96000.00\", \"years\": 4, \"per_year\": "
         "\"24000.00\", "
         "\"taxable_per_year\": \"0.00\", \"rate\": 0, \"quick_deduction\": \"0.00\", \"tax\": \"0.00\"}"},
        {{"internal-retirement", "--amount", "100000", "--months", "20", "--wage", "7000"},
         "{\"kind\": \"internal-retirement\", \"amount\": \"100000.00\", \"months\": 20, \"wage\": "
         "\"7000.00\", "
         "\"base\": \"7000.00\", \"rate\": 10, \"quick_deduction\": \"210.00\", \"tax_with_wage\": "
         "\"9990.00\", "
         "\"tax_on_wage\": \"60.00\", \"tax\": \"9930.00\"}"},
        {{"equity", "--amount", "50000"},
         "{\"kind\": \"equity\", \"amount\": \"50000.00\", \"earlier\": \"0.00\", \"total\": \"50000.00\", "
         "\"rate\": 10, \"quick_deduction\": \"2520.00\", \"tax_total\": \"2480.00\", \"earlier_tax\": "
         "\"0.00\", "
         "\"tax\": \"2480.00\"}"},
        {{"equity", "--amount", "100000", "--earlier", "50000", "--earlier-tax", "2480"},
         "{\"kind\": \"equity\", \"amount\": \"100000.00\", \"earlier\": \"50000.00\", \"total\": "
         "\"150000.00\", "
         "\"rate\": 20, \"quick_deduction\": \"16920.00\", \"tax_total\": \"13080.00\", \"earlier_tax\": "
         "\"2480.00\", \"tax\": \"10600.00\"}"},
        {{"nonresident-wages", "--amount", "30000"},
         "{\"kind\": \"nonresident-wages\", \"amount\": \"30000.00\", \"taxable\": \"25000.00\", \"rate\": "
         "20, "
         "\"quick_deduction\": \"1410.00\", \"tax\": \"3590.00\"}"},
        {{"nonresident-bonus", "--amount", "60000"},
         "{\"kind\": \"nonresident-bonus\", \"amount\": \"60000.00\", \"per_month\": \"10000.00\", \"rate\": "
         "10, "
         "\"quick_deduction\": \"210.00\", \"tax\": \"4740.00\"}"},
        {{"nonresident-labour", "--amount", "10000", "--income-kind", "author"},
         "{\"kind\": \"nonresident-labour\", \"income_kind\": \"author\", \"amount\": \"10000.00\", "
         "\"income_amount\": \"5600.00\", \"rate\": 10, \"quick_deduction\": \"210.00\", \"tax\": "
         "\"350.00\"}"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"lump"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.insert(args.end(), {"--format", "json"});
        const Result r = RunCalc(args);
        EXPECT_EQ(r.status, 0) << c.args.front() << ": " << r.err;
        // The whole output is compared, so the order of the fields is part of what is promised.
        EXPECT_EQ(r.out, std::string(c.json) + "\n");
    }

    // 40000 × 30 % − 4410 = 7590. Unlike a resident's royalties, taxed at a flat 20 %, these go
    // through the progressive table.
    Result r = RunCalc({"lump", "nonresident-labour", "--amount", "50000", "--income-kind", "royalty"});
    EXPECT_EQ(r.out,
              "所得项目: 非居民个人劳务报酬、稿酬、特许权使用费\n所得类型: 特许权使用费\n收入: 50000.00\n"
              "收入额: 40000.00\n税率: 30%\n速算扣除数: 4410.00\n应纳税额: 7590.00\n");
    r = RunCalc({"lump", "internal-retirement", "--amount", "100000", "--months", "20", "--wage", "7000",
                 "--format", "csv"});
    EXPECT_EQ(r.out,
              "kind,amount,months,wage,base,rate,quick_deduction,tax_with_wage,tax_on_wage,tax\n"
              "internal-retirement,100000.00,20,7000.00,7000.00,10,210.00,9990.00,60.00,9930.00\n");
}

TEST(TalvexCalcLump, BadInputIsAUsageErrorWithItsUsageLine)
{
    // An empty args means lump with no kind at all, which gets the general usage line. Once a kind
    // is known, the line is that kind's own.
    const struct {
        std::vector<std::string> args;
        const char* message;
        // A fragment to look for. The last case expects a pointer to lump --help in its place.
        const char* usage;
    } cases[] = {
        {{}, "say which kind", "Usage: talvex-calc lump KIND [options]; KIND is one of severance, "},
        {{"salary", "--amount", "1"}, "unknown kind 'salary'", "Usage: talvex-calc lump KIND"},
        {{"severance", "--amount", "1"},
         "--local-average-wage is required",
         "Usage: talvex-calc lump severance --amount P --local-average-wage W [options]"},
        {{"severance", "--amount", "-1", "--local-average-wage", "1"},
         "--amount '-1': no sign",
         "Usage: talvex-calc lump severance"},
        {{"nonresident-wages", "--amount", "1.005"},
         "at most 2 decimals",
         "Usage: talvex-calc lump nonresident"},
        {{"nonresident-bonus", "--amount", "abc"},
         "not a number",
         "Usage: talvex-calc lump nonresident-bonus"},
        {{"early-retirement", "--amount", "1", "--years", "0"},
         "--years '0': a whole number from 1",
         "Usage: talvex-calc lump early-retirement --amount P --years N"},
        {{"early-retirement", "--amount", "1", "--years", "1.5"},
         "--years '1.5': whole numbers only",
         "Usage: talvex-calc lump early-retirement"},
        {{"internal-retirement", "--amount", "1", "--months", "-2", "--wage", "1"},
         "--months '-2': no sign",
         "Usage: talvex-calc lump internal-retirement"},
        {{"internal-retirement", "--amount", "1", "--months", "2"},
         "--wage is required",
         "Usage: talvex-calc lump internal-retirement"},
        {{"equity", "--amount", "1", "--earlier", "1"},
         "--earlier and --earlier-tax go together",
         "Usage: talvex-calc lump equity --amount P [--earlier E --earlier-tax T]"},
        {{"equity", "--amount", "1", "--years", "1"},
         "--years does not go with equity",
         "Usage: talvex-calc lump equity"},
        {{"nonresident-labour", "--amount", "1"},
         "--income-kind is required",
         "Usage: talvex-calc lump nonresident-labour"},
        {{"nonresident-labour", "--amount", "1", "--income-kind", "salary"},
         "--income-kind 'salary': labour, author or royalty",
         "Usage: talvex-calc lump nonresident-labour"},
        {{"nonresident-wages", "--amount", "1", "2"},
         "unexpected argument '2'",
         "Usage: talvex-calc lump nonresident-wages"},
        {{"nonresident-wages", "--amount", "1", "--format", "xml"}, "--format 'xml'", "lump --help"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"lump"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Result r = RunCalc(args);
        EXPECT_EQ(r.status, 2) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.usage), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
}

} // namespace
