// talvex-calc date, figures and depreciation --schedule, run as a program. Capitals go in
// through standard input: a Windows command line carries only the local code page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/cli/run_calc.h"

namespace {

// Each argument counts as one input line, numbered from 1. A bad one costs only its own text: it
// leaves an empty output line and a message, the others are still converted, and the status
// becomes 1.
TEST(TalvexCalcDate, ArgumentsAndBadLines)
{
    Result r = RunCalc({"date", "2026-01-15", "2024-02-29", "2026-02-29", "1999-12-31", "2026-1-5"});
    EXPECT_EQ(r.status, 1);
    // 2024 is a leap year and 2026 is not, so only one of the two February 29ths passes. Months 1
    // and 2 take a 零 in front, the 15th and 31st do not.
    EXPECT_EQ(r.out, "贰零贰陆年零壹月壹拾伍日\n贰零贰肆年零贰月贰拾玖日\n\n壹玖玖玖年壹拾贰月叁拾壹日\n\n");
    EXPECT_EQ(r.err,
              "talvex-calc: line 3: not a calendar date (YYYY-MM-DD): 2026-02-29\n"
              "talvex-calc: line 5: not a calendar date (YYYY-MM-DD): 2026-1-5\n");

    // The byte order mark, the leading space and the CR are dropped, and the last line needs no
    // newline. Month 10 and days 20 and 30 take a 零 in front, while month 3 is a plain 叁. The
    // empty line is a bad line too, so it is reported with nothing after the colon.
    r = RunCalc({"date"}, "\xEF\xBB\xBF 2026-10-20\r\n2026-03-30\n\n2026-12-01");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "贰零贰陆年零壹拾月零贰拾日\n贰零贰陆年叁月零叁拾日\n\n贰零贰陆年壹拾贰月零壹日\n");
    EXPECT_EQ(r.err, "talvex-calc: line 3: not a calendar date (YYYY-MM-DD): \n");
}

TEST(TalvexCalcDate, Formats)
{
    // In JSON a bad line becomes null, so the array index still matches the input line.
    Result r = RunCalc({"date", "--format", "json", "2026-01-15", "x"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out,
              "{\"lines\": [{\"date\": \"2026-01-15\", \"text\": \"贰零贰陆年零壹月壹拾伍日\"}, null]}\n");
    r = RunCalc({"date", "--format=csv"}, "2026-02-02\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "date,text\n2026-02-02,贰零贰陆年零贰月零贰日\n");
    r = RunCalc({"date", "--format", "json"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "{\"lines\": []}\n");
}

TEST(TalvexCalcFigures, ReadsAndRefuses)
{
    const Result r = RunCalc({"figures"},
                             "人民币壹拾万零叁佰元整\r\n"
                             "壹仟仟元\n"
                             "  壹万贰元\n"
                             "壹拾万柒仟元零伍角叁分\n"
                             "\n"
                             "负壹拾贰圆叁角\n"
                             "壹仟\n"
                             "壹\xff元\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "100300.00\n\n\n107000.53\n\n-12.30\n\n\n");
    EXPECT_EQ(r.err,
              "talvex-calc: line 2, character 3 (counting from 1): a unit twice: 壹仟仟元\n"
              "talvex-calc: line 3, character 6 (counting from 1): two amounts could be meant "
              "(a 零 or a unit is missing):   壹万贰元\n"
              "talvex-calc: line 5, character 1 (counting from 1): nothing to read: \n"
              "talvex-calc: line 7, character 3 (counting from 1): ends before the amount is whole: 壹仟\n"
              "talvex-calc: line 8, character 2 (counting from 1): not a capital numeral: 壹\\xff元\n");
}

TEST(TalvexCalcFigures, Formats)
{
    // A refused line keeps its row with both fields empty, and its text is not copied into the
    // CSV.
    Result r = RunCalc({"figures", "--format", "csv"}, "人民币伍分\n角\n壹仟元整\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "text,amount\n人民币伍分,0.05\n,\n壹仟元整,1000.00\n");
    // 正 closes an amount as 整 does, and the echoed text has lost its trailing space.
    r = RunCalc({"figures", "--format", "json"}, "壹元正 \n壹元伍\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "{\"lines\": [{\"text\": \"壹元正\", \"amount\": \"1.00\"}, null]}\n");
    EXPECT_EQ(r.err,
              "talvex-calc: line 2, character 4 (counting from 1): a digit without its unit: 壹元伍\n");
    r = RunCalc({"figures", "x"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "talvex-calc: line 1, character 1 (counting from 1): not a capital numeral: x\n");
}

// What capitals prints, both forms, figures reads back to the amount.
TEST(TalvexCalcFigures, ReadsWhatCapitalsPrints)
{
    // The amounts are written just as figures prints them, with two decimals and no commas, so its
    // whole output can be compared with this string. Zero would not survive the trip: the plain
    // form prints it as an empty line, which figures refuses. 99999999999999.99 has 14 integer
    // digits, the most that capitals takes.
    const std::string amounts = "1234.56\n-12.30\n0.05\n100000.05\n1001.01\n99999999999999.99\n10.00\n"
                                "100010000.00\n1000000000.07\n";
    for (const bool cheque : {false, true}) {
        std::vector<std::string> args = {"capitals"};
        if (cheque)
            args.push_back("--cheque");
        const Result capitals = RunCalc(args, amounts);
        // This is an ASSERT because the output is the input of the next run.
        ASSERT_EQ(capitals.status, 0) << capitals.err;
        const Result figures = RunCalc({"figures"}, capitals.out);
        EXPECT_EQ(figures.status, 0) << figures.err;
        EXPECT_EQ(figures.out, amounts) << capitals.out;
    }
}

TEST(TalvexCalcSchedule, TheDoubleDecliningExample)
{
    // The yearly rate is 2/5 of the book value: 100000 gives 40000, 60000 gives 24000, 36000 gives
    // 14400. The last two years share evenly what is still above the salvage value, (21600 - 4000)
    // / 2 = 8800, so the schedule ends on 4000.00 exactly.
    std::vector<std::string> args = {"depreciation", "--schedule", "--method", "double-declining", "--cost",
                                     "100,000",      "--salvage",  "4000",     "--life",           "5"};
    Result r = RunCalc(args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "年份\t折旧额\t累计折旧\t期末账面价值\n"
              "1\t40000.00\t40000.00\t60000.00\n"
              "2\t24000.00\t64000.00\t36000.00\n"
              "3\t14400.00\t78400.00\t21600.00\n"
              "4\t8800.00\t87200.00\t12800.00\n"
              "5\t8800.00\t96000.00\t4000.00\n");

    args.insert(args.end(), {"--format", "json"});
    r = RunCalc(args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "{\"years\": ["
              "{\"year\": 1, \"depreciation\": \"40000.00\", \"accumulated\": \"40000.00\", "
              "\"book_value\": \"60000.00\"}, "
              "{\"year\": 2, \"depreciation\": \"24000.00\", \"accumulated\": \"64000.00\", "
              "\"book_value\": \"36000.00\"}, "
              "{\"year\": 3, \"depreciation\": \"14400.00\", \"accumulated\": \"78400.00\", "
              "\"book_value\": \"21600.00\"}, "
              "{\"year\": 4, \"depreciation\": \"8800.00\", \"accumulated\": \"87200.00\", "
              "\"book_value\": \"12800.00\"}, "
              "{\"year\": 5, \"depreciation\": \"8800.00\", \"accumulated\": \"96000.00\", "
              "\"book_value\": \"4000.00\"}]}\n");
}

TEST(TalvexCalcSchedule, MethodsAndCsv)
{
    // The years 3 + 2 + 1 make 6 parts, so 1000 is split 3/6, 2/6 and 1/6. The rounded figures
    // must still add up to 1000.00 and leave a book value of 0.00.
    Result r = RunCalc({"depreciation", "--schedule", "--method", "sum-of-years", "--cost", "1000",
                        "--salvage", "0", "--life", "3", "--format", "csv"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "year,depreciation,accumulated,book_value\n"
              "1,500.00,500.00,500.00\n2,333.33,833.33,166.67\n3,166.67,1000.00,0.00\n");
    // Straight line is the default; a life of one year takes it all.
    r = RunCalc({"depreciation", "--schedule", "--cost", "5000.5", "--salvage", "0.25", "--life", "1",
                 "--format", "csv"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "year,depreciation,accumulated,book_value\n1,5000.25,5000.25,0.25\n");
    // 100 years is the longest life accepted. The newline at each end of the searched text pins
    // the whole last row.
    r = RunCalc({"depreciation", "--schedule", "--method", "straight-line", "--cost", "100", "--salvage", "0",
                 "--life", "100", "--format", "csv"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\n100,1.00,100.00,0.00\n"), std::string::npos) << r.out;
}

TEST(TalvexCalcSchedule, MisuseIsAUsageError)
{
    // The base lacks --salvage and --life, so each case brings its own and can leave one out.
    const std::vector<std::string> base = {"depreciation", "--schedule", "--cost", "1000"};
    struct Case {
        std::vector<std::string> more;
        const char* message;
    };
    // The messages are fragments to be found in standard error, not whole lines. The limits are
    // tried just outside: a life of 0 and 101, and a salvage value one cent above the cost of
    // 1000.
    for (const Case& c : {
             Case{{"--salvage", "0", "--life", "0"}, "--life '0': whole years from 1 to 100"},
             Case{{"--salvage", "0", "--life", "101"}, "--life '101': whole years from 1 to 100"},
             Case{{"--salvage", "0", "--life", "1.5"}, "--life '1.5': whole numbers only"},
             Case{{"--salvage", "0", "--life", "-1"}, "no sign"},
             Case{{"--life", "5"}, "--salvage is required with --schedule"},
             Case{{"--salvage", "1000.01", "--life", "5"}, "--salvage '1000.01': more than the cost"},
             Case{
                 {"--salvage", "0", "--life", "5", "--method", "units-of-work"},
                 "--method 'units-of-work' with --schedule: straight-line, sum-of-years or double-declining"},
             Case{{"--salvage", "0", "--life", "5", "--method", "1"}, "--method '1' with --schedule"},
             Case{{"--salvage", "0", "--life", "5", "--used", "1"}, "--used does not go with --schedule"},
             Case{{"--salvage", "0", "--life", "5", "--keys"}, "--keys does not go with --schedule"},
             Case{{"--salvage", "0", "--life", "5", "--default-rates"}, "--default-rates does not go with"},
             Case{{"--salvage", "0.001", "--life", "5"}, "at most 2 decimals"},
         }) {
        std::vector<std::string> args = base;
        args.insert(args.end(), c.more.begin(), c.more.end());
        const Result r = RunCalc(args);
        // Misuse exits with 2, apart from the 1 of a bad input line, and prints no part of a
        // schedule.
        EXPECT_EQ(r.status, 2) << c.message;
        EXPECT_EQ(r.out, "") << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    // Written out in full, since the base already holds --cost.
    const Result r = RunCalc({"depreciation", "--schedule", "--salvage", "0", "--life", "5"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("--cost is required"), std::string::npos) << r.err;
}

TEST(TalvexCalcChequeTools, AFailedWriteIsAFailure)
{
#ifdef _WIN32
    GTEST_SKIP() << "no /dev/full";
#endif
    // /dev/full opens normally but fails each write as a full disk would. The piped 壹元 is there
    // for figures, which has no arguments here; the other two commands get their values as
    // arguments.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"date", "2026-01-15"},
             {"figures"},
             {"depreciation", "--schedule", "--cost", "1", "--salvage", "0", "--life", "3"}}) {
        const Result r = RunCalc(args, "壹元\n", ">/dev/full");
        EXPECT_EQ(r.status, 1) << args.front();
        // An rfind limited to position 0 is a test for a prefix, so the message must begin with
        // these words.
        EXPECT_EQ(r.err.rfind("talvex-calc: write error: ", 0), 0u) << args.front() << ": " << r.err;
    }
}

} // namespace
