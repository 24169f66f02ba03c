// talvex-calc date and figures, run as a program. Capitals go in
// through standard input: a Windows command line carries only the local code page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/cli/run_calc.h"

namespace {

TEST(TalvexCalcDate, ArgumentsAndBadLines)
{
    Result r = RunCalc({"date", "2026-01-15", "2024-02-29", "2026-02-29", "1999-12-31", "2026-1-5"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "贰零贰陆年零壹月壹拾伍日\n贰零贰肆年零贰月贰拾玖日\n\n壹玖玖玖年壹拾贰月叁拾壹日\n\n");
    EXPECT_EQ(r.err,
              "talvex-calc: line 3: not a calendar date (YYYY-MM-DD): 2026-02-29\n"
              "talvex-calc: line 5: not a calendar date (YYYY-MM-DD): 2026-1-5\n");

    r = RunCalc({"date"}, "\xEF\xBB\xBF 2026-10-20\r\n2026-03-30\n\n2026-12-01");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "贰零贰陆年零壹拾月零贰拾日\n贰零贰陆年叁月零叁拾日\n\n贰零贰陆年壹拾贰月零壹日\n");
    EXPECT_EQ(r.err, "talvex-calc: line 3: not a calendar date (YYYY-MM-DD): \n");
}

TEST(TalvexCalcDate, Formats)
{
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
    Result r = RunCalc({"figures", "--format", "csv"}, "人民币伍分\n角\n壹仟元整\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "text,amount\n人民币伍分,0.05\n,\n壹仟元整,1000.00\n");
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
    const std::string amounts = "1234.56\n-12.30\n0.05\n100000.05\n1001.01\n99999999999999.99\n10.00\n"
                                "100010000.00\n1000000000.07\n";
    for (const bool cheque : {false, true}) {
        std::vector<std::string> args = {"capitals"};
        if (cheque)
            args.push_back("--cheque");
        const Result capitals = RunCalc(args, amounts);
        ASSERT_EQ(capitals.status, 0) << capitals.err;
        const Result figures = RunCalc({"figures"}, capitals.out);
        EXPECT_EQ(figures.status, 0) << figures.err;
        EXPECT_EQ(figures.out, amounts) << capitals.out;
    }
}

TEST(TalvexCalcChequeTools, AFailedWriteIsAFailure)
{
#ifdef _WIN32
    GTEST_SKIP() << "no /dev/full";
#endif
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"date", "2026-01-15"}, {"figures"}}) {
        const Result r = RunCalc(args, "壹元\n", ">/dev/full");
        EXPECT_EQ(r.status, 1) << args.front();
        EXPECT_EQ(r.err.rfind("talvex-calc: write error: ", 0), 0u) << args.front() << ": " << r.err;
    }
}

} // namespace
