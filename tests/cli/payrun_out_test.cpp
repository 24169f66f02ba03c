// talvex-calc payrun taxsheet and slips, run as a program: the tax sheet's headings, and the sheet
// read back by roster import into a second ledger to the same report.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "formats/Sheet.h"
#include "formats/TaxSheet.h"
#include "tests/cli/run_calc.h"
#include "tests/ledger/ledger_fixtures.h"

namespace {

class PayrunOut : public testing::Test {
protected:
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    std::string Sheet(const std::string& name, const std::string& csv) const
    {
        ledger_test::WriteFile(dir_ / name, csv);
        return Path(name);
    }
    static Result Roster(const std::string& ledger, std::vector<std::string> args)
    {
        args.insert(args.begin(), {"roster", "--ledger", ledger});
        return RunCalc(args);
    }
    static Result Taxsheet(const std::string& ledger, const std::string& month, const std::string& output)
    {
        return RunCalc({"payrun", "--ledger", ledger, "taxsheet", "--month", month, "--output", output});
    }

private:
    ledger_test::ScratchDir dir_;
};

std::vector<std::string> FirstRow(const std::string& path)
{
    const ledger::Sheet sheet = ledger::ReadSheet(path);
    std::vector<std::string> row;
    for (std::size_t c = 0; !sheet.empty() && c < sheet[0].size(); ++c)
        row.emplace_back(sheet[0][c]);
    return row;
}

// Every amount the ledger keeps, a name the CSV must quote, an amount too long for a spreadsheet's
// number (written as text), and two of the template's columns the ledger counts as 其他.
std::string RichSheet()
{
    using ledger_test::PersonId;
    return "工号,姓名,证件类型,证件号码,本期收入,本期免税收入,基本养老保险费,基本医疗保险费,失业保险费,"
           "住房公积金,累计子女教育,累计继续教育,累计住房贷款利息,累计住房租金,累计赡养老人,"
           "累计3岁以下婴幼儿照护,累计个人养老金,企业(职业)年金,商业健康保险,税延养老保险,其他,"
           "准予扣除的捐赠额,减免税额,公务交通费用,西藏附加减除费用\n"
           "001,张三,居民身份证," +
        PersonId(1) +
        ",30000.10,300,800,203,50.5,1200,2000,400,1000,,3000,2000,1000,100,200,100,50,80,10,300,1300\n"
        "002,\"Smith, \"\"Jo\"\"\",外国护照,E1234,6000.5,,,,,,,,,1500,,,,,,,,,,,\n"
        ",王五,居民身份证," +
        PersonId(2) + ",12345678901234.56,,,,,,,,,,,,,,,,,,,,\n";
}

TEST_F(PayrunOut, TaxsheetHasTheTemplatesHeadingsAndImportsBackToTheSameReport)
{
    const std::string first = Path("first.sqlite");
    ASSERT_EQ(Roster(first, {"import", "--month", "2025-03", Sheet("march.csv", RichSheet())}).status, 0);
    const std::vector<std::string> headings(ledger::kTaxSheetHeadings.begin(),
                                            ledger::kTaxSheetHeadings.end());
    ASSERT_EQ(headings.size(), 30u);
    EXPECT_EQ(headings.front(), "工号");
    EXPECT_EQ(headings[20], "公务交通费用");
    EXPECT_EQ(headings.back(), "备注");
    for (const std::string sheet : {"sheet.xlsx", "sheet.CSV"}) {
        SCOPED_TRACE(sheet);
        const Result written = Taxsheet(first, "2025-03", Path(sheet));
        ASSERT_EQ(written.status, 0) << written.err;
        EXPECT_EQ(written.err, "");
        EXPECT_EQ(FirstRow(Path(sheet)), headings);
        const std::string second = Path("from-" + sheet + ".sqlite");
        const Result imported = Roster(second, {"import", "--month", "2025-03", Path(sheet)});
        ASSERT_EQ(imported.status, 0) << imported.err;
        EXPECT_EQ(imported.err, ""); // no column ignored
        for (const std::string format : {"text", "json"}) {
            const Result want = Roster(first, {"report", "--month", "2025-03", "--format", format});
            const Result got = Roster(second, {"report", "--month", "2025-03", "--format", format});
            ASSERT_EQ(want.status, 0) << want.err;
            EXPECT_EQ(got.out, want.out) << format;
        }
    }
}

TEST_F(PayrunOut, TaxsheetSaysWhatItsTemplateCannotCarry)
{
    const std::string book = Path("ledger.sqlite");
    const std::string sheet = Sheet("jan.csv",
                                    "姓名,证件类型,证件号码,本期收入,适用6万元减除\n"
                                    "甲,外国护照,E1,5000,是\n乙,外国护照,E2,5000,\n");
    ASSERT_EQ(Roster(book, {"import", "--month", "2025-01", sheet}).status, 0);
    const Result r = Taxsheet(book, "2025-01", Path("t.xlsx"));
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.err.find("warning: 1 人有“适用6万元减除”"), std::string::npos) << r.err;
}

TEST_F(PayrunOut, TaxsheetAndSlipsRefuseWhatTheyCannotWrite)
{
    const std::string book = Path("ledger.sqlite");
    ASSERT_EQ(Roster(book, {"import", "--month", "2025-01", Sheet("jan.csv", RichSheet())}).status, 0);
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string says;
    };
    const std::vector<Case> cases = {
        {{"taxsheet", "--month", "2025-01"}, 2, "--output FILE.xlsx or FILE.csv"},
        {{"taxsheet", "--month", "2025-01", "--output", Path("t.pdf")}, 2, "written as .xlsx or .csv"},
        {{"taxsheet", "--month", "2025-02", "--output", Path("t.csv")}, 1, "没有 2025-02 月的数据"},
        {{"taxsheet", "--output", Path("t.csv")}, 2, "--month YYYY-MM is required"},
        {{"slips", "--month", "2025-01", "--output", Path("s.pdf")}, 1, "不是工资表计算的"},
        {{"payslips"}, 2, "slips or taxsheet"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"payrun", "--ledger", book};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Result r = RunCalc(args);
        EXPECT_EQ(r.status, c.status) << c.args[0] << " " << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
    EXPECT_FALSE(std::filesystem::exists(Path("t.pdf")));
    EXPECT_FALSE(std::filesystem::exists(Path("t.csv")));
}

} // namespace
