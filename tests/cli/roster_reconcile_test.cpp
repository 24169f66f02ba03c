// talvex-calc roster reconcile and roster staff, run as a program on a ledger of three months and
// the client's files written by the test.
#include <gtest/gtest.h>

#include "formats/Sheet.h"
#include "tests/cli/run_calc.h"
#include "tests/ledger/sheet_files.h"

namespace {

using namespace ledger_test;

// The argument is the 17 digits before the check character. Digits 7 to 14 are the birth date, and
// the 17th is odd for a man and even for a woman. The staff test relies on both, so changing a
// number here changes the sex and birth date expected there.
const std::string kZhang = ResidentId("11010519900517001"); // 男, 1990-05-17
const std::string kLi = ResidentId("44030419851203002");
const std::string kWang = ResidentId("44030420000229004"); // 女, 2000-02-29
const std::string kZhao = ResidentId("11010519700101005");
const std::string kSun = ResidentId("11010519950101006");

// Eleven columns, and each row below needs all its commas. An empty amount counts as zero.
const std::string kHeader =
    "工号,姓名,证件类型,证件号码,本期收入,本期免税收入,基本养老保险费,基本医疗保险费,失业保险费,住房公积金,"
    "减免税额\n";

// The three months are laid out so that each person shows one case: 张三 is paid in all three, 李四 in
// January and February, 赵六 in January only, 孙八 in February only, 王五 from February and John from
// March. The reconcile tests use February and the staff test mostly March, so moving a person
// between months changes the expected results of several tests.
class RosterReturn : public testing::Test {
protected:
    void SetUp() override
    {
        // These figures are what February counts on. 张三 has 30000 less 5000 and 2050 of
        // contributions, or 22950, and 3% of it is 688.50. 李四 has 3000 taxable and 90 withheld.
        Import("2024-01",
               kHeader + "1,张三,居民身份证," + kZhang + ",30000,,800,200,50,1000,\n" + "2,李四,居民身份证," +
                   kLi + ",8000,,,,,,\n" + "4,赵六,居民身份证," + kZhao + ",6000,,,,,,\n");
        // 张三's row alone has exempt income and tax relief, so both columns are put to use in the
        // reconciliation. 李四's two months make 16000 less 10000, or 6000, taxed 180, of which 90
        // is left for February.
        Import("2024-02",
               kHeader + "1,张三,居民身份证," + kZhang + ",30000,500,800,200,50,1000,100\n" +
                   "2,李四,居民身份证," + kLi + ",8000,,,,,,\n" + "3,王五,居民身份证," + kWang +
                   ",6000,,,,,,\n" + "5,孙八,居民身份证," + kSun + ",5000,,,,,,\n");
        // John has a passport, so neither sex nor birth date can be read from his number.
        Import("2024-03",
               kHeader + "1,张三,居民身份证," + kZhang + ",30000,,,,,,\n" + "3,王五,居民身份证," + kWang +
                   ",6000,,,,,,\n" + "6,John,外国护照,E98765,20000,,,,,,\n");
    }
    // ASSERT_EQ returns from this helper only, so SetUp would still go on to the next month.
    // GoogleTest records the fatal failure all the same and then skips the test body.
    void Import(const std::string& month, const std::string& csv)
    {
        WriteFile(dir_ / (month + ".csv"), csv);
        const Result r = Run({"import", "--month", month, Path(month + ".csv")});
        ASSERT_EQ(r.status, 0) << r.err;
    }
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    Result Run(std::vector<std::string> args) const
    {
        args.insert(args.begin(), {"roster", "--ledger", Path("ledger.sqlite")});
        return RunCalc(args);
    }

private:
    ScratchDir dir_;
};

// The client's column names are not the ledger's: most begin with 本期, and the last has full-width
// brackets where the program prints 应补(退)税额. The reconciliation has to pair them regardless. The
// tests change cells by position here: 1 is the name, 7 the pension and 13 the tax due.
const std::vector<std::string> kExportHeader = {
    "序号",           "姓名",           "证件类型",           "证件号码",           "所得项目",
    "本期收入",       "本期免税收入",   "本期基本养老保险费", "本期基本医疗保险费", "本期失业保险费",
    "本期住房公积金", "累计应扣缴税额", "已缴税额",           "应补（退）税额"};

// February as the client has it, right to the cent: 张三's 1920.00 is the 2020.00 of tax on
// 45400 less the 100 of relief, 688.50 of it withheld in January.
TextRows CleanExport()
{
    const std::string wages = "正常工资薪金所得";
    // A title row comes before the header, so people start at index 2, which is sheet row 3. The
    // space after 张三 and amounts such as 688.5 or 30000 are deliberate: names must match without
    // the trailing blank, and money by value, not by its text.
    return {{"个人所得税扣缴申报表（2024年02月）"},
            kExportHeader,
            {"1", "张三 ", "居民身份证", kZhang, wages, "30000", "500", "800", "200", "50", "1000", "1920",
             "688.5", "1231.5"},
            {"2", "李四", "居民身份证", kLi, wages, "8000", "0", "0", "0", "0", "0", "180", "90", "90"},
            {"3", "王五", "居民身份证", kWang, wages, "6000", "0", "0", "0", "0", "0", "30", "0", "30"},
            {"4", "孙八", "居民身份证", kSun, wages, "5000", "0", "0", "0", "0", "0", "0", "0", "0"}};
}

TEST_F(RosterReturn, PlantedDifferencesInEveryFormat)
{
    // The edits go by row index, so they must come before the erase, which shifts the rows after
    // it.
    TextRows planted = CleanExport();
    planted[3][13] = "80"; // 李四's tax this month
    planted[3][7] = "100"; // and a pension the ledger does not have
    planted[4][1] = "王武"; // 王五's name
    planted.erase(planted.begin() + 5); // 孙八 not filed
    // The number is 赵六's, who is in the ledger for January but not for February. Being known in
    // another month does not count, so the row is not_in_ledger, under the name the export gives.
    planted.push_back(
        {"5", "钱七", "居民身份证", kZhao, "正常工资薪金所得", "100", "", "", "", "", "", "0", "0", "0"});
    // People of the ledger's month come first in its order, with the unfiled one in his place, and
    // those found only in the export follow. Where the names differ, the entry is headed by the
    // ledger's name.
    const std::string expected = "{\"month\": \"2024-02\", \"people\": ["
                                 "{\"id_number\": \"" +
        kZhang +
        "\", \"name\": \"张三\", \"income\": \"正常工资薪金所得\", \"status\": \"match\", \"differences\": "
        "[]}, "
        "{\"id_number\": \"" +
        kLi +
        "\", \"name\": \"李四\", \"income\": \"正常工资薪金所得\", \"status\": \"differs\", \"differences\": "
        "["
        "{\"column\": \"本期基本养老保险费\", \"ours\": \"0.00\", \"theirs\": \"100.00\"}, "
        "{\"column\": \"应补(退)税额\", \"ours\": \"90.00\", \"theirs\": \"80.00\"}]}, "
        "{\"id_number\": \"" +
        kWang +
        "\", \"name\": \"王五\", \"income\": \"正常工资薪金所得\", \"status\": \"differs\", \"differences\": "
        "["
        "{\"column\": \"姓名\", \"ours\": \"王五\", \"theirs\": \"王武\"}]}, "
        "{\"id_number\": \"" +
        kSun +
        "\", \"name\": \"孙八\", \"income\": \"正常工资薪金所得\", \"status\": \"not_filed\", "
        "\"differences\": []}, "
        "{\"id_number\": \"" +
        kZhao +
        "\", \"name\": \"钱七\", \"income\": \"正常工资薪金所得\", \"status\": \"not_in_ledger\", "
        "\"differences\": "
        "[]}], \"counts\": {\"match\": 1, \"differs\": 2, \"not_filed\": 1, \"not_in_ledger\": 1}}\n";
    // The same rows in three file formats must give the same bytes of output, so cell types and
    // number formatting in the spreadsheets may not leak into the result.
    for (const SheetFormat format : {SheetFormat::kCsv, SheetFormat::kXlsx, SheetFormat::kXls}) {
        const std::string file = Path(std::string("planted") + Extension(format));
        WriteSheetFile(file, format, planted);
        const Result r = Run({"reconcile", "--month", "2024-02", "--format", "json", file});
        // A difference gives status 1 although the comparison itself succeeded and its result is
        // on standard output. A script can tell a clean month by the status alone.
        EXPECT_EQ(r.status, 1) << Extension(format) << r.err;
        EXPECT_EQ(r.out, expected) << Extension(format);

        const std::string clean = Path(std::string("clean") + Extension(format));
        WriteSheetFile(clean, format, CleanExport());
        const Result ok = Run({"reconcile", "--month", "2024-02", clean});
        EXPECT_EQ(ok.status, 0) << Extension(format) << ok.err << ok.out;
        // People who match are counted but not listed, so a clean export prints this single line.
        EXPECT_EQ(ok.out, "match: 4  differs: 0  not_filed: 0  not_in_ledger: 0\n") << Extension(format);
    }

    // Text: the problems first, then the counts.
    const Result text = Run({"reconcile", "--month", "2024-02", Path("planted.csv")});
    EXPECT_EQ(text.status, 1);
    // One line for each person with a problem, tab-separated, with that person's differences
    // joined by a full-width semicolon. The CSV was left in the folder by the loop above.
    EXPECT_EQ(text.out,
              "differs\t" + kLi +
                  "\t李四\t正常工资薪金所得\t本期基本养老保险费：账本 0.00，申报 100.00；应补(退)税额：账本 "
                  "90.00，申报 "
                  "80.00\n"
                  "differs\t" +
                  kWang + "\t王五\t正常工资薪金所得\t姓名：账本 王五，申报 王武\n" + "not_filed\t" + kSun +
                  "\t孙八\t正常工资薪金所得\n" + "not_in_ledger\t" + kZhao + "\t钱七\t正常工资薪金所得\n" +
                  "match: 1  differs: 2  not_filed: 1  not_in_ledger: 1\n");
}

// The client's export of another month answers nothing for this one, however alike its figures;
// the ledger is only read.
TEST_F(RosterReturn, AnExportOfAnotherTaxPeriodIsRefused)
{
    // Adds the period as a last column to the header and to each person. The title row is left
    // alone and still says February, so the refusal below has to come from the column.
    const auto withPeriod = [](const std::string& period) {
        TextRows rows = CleanExport();
        rows[1].push_back("税款所属期");
        for (std::size_t r = 2; r < rows.size(); ++r)
            rows[r].push_back(period);
        return rows;
    };
    const std::string before = ReadBytes(Path("ledger.sqlite"));
    for (const SheetFormat format : {SheetFormat::kCsv, SheetFormat::kXlsx, SheetFormat::kXls}) {
        const std::string march = Path(std::string("march") + Extension(format));
        WriteSheetFile(march, format, withPeriod("2024-03"));
        const Result r = Run({"reconcile", "--month", "2024-02", march});
        EXPECT_EQ(r.status, 1) << Extension(format);
        // Nothing is printed because the export is refused before any comparison is shown.
        EXPECT_EQ(r.out, "") << Extension(format);
        // With the title in row 1 and the header in row 2, the four people are rows 3 to 6.
        // Checking the first and the last shows that the listing does not stop at the first bad
        // row.
        EXPECT_NE(r.err.find("row 3, 税款所属期: 是 2024-03，不是核对的 2024-02\n"), std::string::npos)
            << Extension(format) << r.err;
        EXPECT_NE(r.err.find("row 6, 税款所属期: 是 2024-03，不是核对的 2024-02\n"), std::string::npos)
            << Extension(format) << r.err;

        const std::string february = Path(std::string("february") + Extension(format));
        // The same sheet with the right period passes, which shows that the added column is not
        // itself the reason for the refusal.
        WriteSheetFile(february, format, withPeriod("2024-02"));
        const Result ok = Run({"reconcile", "--month", "2024-02", february});
        EXPECT_EQ(ok.status, 0) << Extension(format) << ok.err << ok.out;
    }
    EXPECT_EQ(ReadBytes(Path("ledger.sqlite")), before);
}

TEST_F(RosterReturn, UnusableExportsAndMisuse)
{
    // The header row is found by its 证件号码 column. Without one, no row can be taken as the header
    // and nobody can be matched.
    WriteFile(Path("noid.csv"), "姓名,本期收入\n张三,30000\n");
    Result r = Run({"reconcile", "--month", "2024-02", Path("noid.csv")});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("找不到标题行：没有哪一行有 证件号码"), std::string::npos) << r.err;
    // Identities alone are not enough: with no amount column the comparison would call everybody a
    // match without having compared any money.
    WriteFile(Path("nomoney.csv"), "姓名,证件号码\n张三," + kZhang + "\n");
    r = Run({"reconcile", "--month", "2024-02", Path("nomoney.csv")});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("没有可核对的金额列"), std::string::npos) << r.err;
    // An amount written in words is reported with its row and column, and no partial result
    // reaches standard output.
    WriteFile(Path("bad.csv"), "姓名,证件号码,本期收入\n张三," + kZhang + ",三万\n");
    r = Run({"reconcile", "--month", "2024-02", Path("bad.csv")});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("row 2, 本期收入: 不是金额"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
    // A month the ledger does not hold is an error of its own, not a result in which the whole
    // export is not_in_ledger.
    r = Run({"reconcile", "--month", "2023-12", Path("bad.csv")});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("没有 2023-12 月的数据"), std::string::npos) << r.err;

    // A terminal control or a tab in the export's name is shown escaped, never sent to the terminal.
    WriteFile(Path("control.csv"), "姓名,证件号码,本期收入\n\"\x1b[2J钱\t七\",E1,1\n");
    r = Run({"reconcile", "--month", "2024-02", Path("control.csv")});
    EXPECT_EQ(r.status, 1);
    // A raw tab would also split the name into two fields and shift the columns after it for
    // whoever reads this output.
    EXPECT_NE(r.out.find("not_in_ledger\tE1\t\\x1b[2J钱\\x09七\t"), std::string::npos) << r.out;

    // In turn: no export file, no month, a format that reconcile does not write, and an option
    // that staff does not take. Each must end with status 2, apart from the status 1 of a bad
    // file.
    for (const std::vector<std::string>& misuse : std::vector<std::vector<std::string>>{
             {"reconcile", "--month", "2024-02"},
             {"reconcile", Path("bad.csv")},
             {"reconcile", "--month", "2024-02", "--format", "csv", Path("bad.csv")},
             {"staff", "--month", "2024-03", "--replace", Path("bad.csv")},
         })
        EXPECT_EQ(Run(misuse).status, 2) << misuse.back();
}

TEST_F(RosterReturn, StaffJoinersLeaversAndTheImportSheet)
{
    // The staff list leaves out 王五 and John, whom March pays, so they are the joiners. The other
    // rows test who counts as a leaver: somebody listed without a leaving date and paid neither
    // this month nor the month before. That is 赵六 alone, since 李四 was paid in February and 孙八
    // already has a date.
    WriteSheetFile(Path("staff.xlsx"), SheetFormat::kXlsx,
                   {{"工号", "*姓名", "*证件类型", "*证件号码", "任职受雇从业日期", "离职日期"},
                    {"1", "张三", "居民身份证", kZhang, "2020-01-01", ""},
                    {"2", "李四", "居民身份证", kLi, "2020-01-01", ""}, // paid in February
                    {"4", "赵六", "居民身份证", kZhao, "2021-06-01", ""}, // paid in January only
                    {"5", "孙八", "居民身份证", kSun, "2022-01-01", "2024-02-10"}}); // left already
    const Result r = Run({"staff", "--month", "2024-03", "--format", "json", "--output", Path("add.xlsx"),
                          Path("staff.xlsx")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "{\"month\": \"2024-03\", \"joiners\": [{\"id_number\": \"" + kWang +
                  "\", \"name\": \"王五\"}, {\"id_number\": \"E98765\", \"name\": \"John\"}], \"leavers\": "
                  "[{\"id_number\": \"" +
                  kZhao + "\", \"name\": \"赵六\"}], \"problems\": []}\n");

    // The file is read back with the ledger's own reader, so what is checked is the cells a later
    // import would see.
    const ledger::Sheet sheet = ledger::ReadSheet(Path("add.xlsx"));
    ASSERT_EQ(sheet.size(), 3u);
    // Takes the nine columns of the import sheet as strings, so that a whole row can be compared
    // at once. The r in here is a row index and hides the Result of the same name outside.
    const auto row = [&](std::size_t r) {
        std::vector<std::string> cells;
        for (std::size_t c = 0; c < 9; ++c)
            cells.emplace_back(sheet[r][c]);
        return cells;
    };
    EXPECT_EQ(row(0),
              (std::vector<std::string>{"工号", "姓名", "证件类型", "证件号码", "国籍(地区)", "性别",
                                        "出生日期", "任职受雇从业类型", "任职受雇从业日期"}));
    // First paid here in February.
    EXPECT_EQ(row(1),
              (std::vector<std::string>{"3", "王五", "居民身份证", kWang, "中国", "女", "2000-02-29", "雇员",
                                        "2024-02-01"}));
    // With a passport there is nothing to derive, so nationality, sex and birth date stay blank
    // for somebody to fill in.
    EXPECT_EQ(
        row(2),
        (std::vector<std::string>{"6", "John", "外国护照", "E98765", "", "", "", "雇员", "2024-03-01"}));

    // January has no month before it in the ledger: joiners only, and a warning says why.
    const Result january = Run({"staff", "--month", "2024-01", Path("staff.xlsx")});
    // The missing month is a warning, not a failure. The output is empty because all three people
    // paid in January are on the list and leavers cannot be worked out.
    EXPECT_EQ(january.status, 0) << january.err;
    EXPECT_EQ(january.out, "");
    EXPECT_NE(january.err.find("账本没有 2023-12 月的数据"), std::string::npos) << january.err;
    const Result text = Run({"staff", "--month", "2024-03", Path("staff.xlsx")});
    EXPECT_EQ(text.out, "joiner\t" + kWang + "\t王五\njoiner\tE98765\tJohn\nleaver\t" + kZhao + "\t赵六\n");

    // 张三, paid in March, left in February by the list: a problem, with its row.
    WriteSheetFile(Path("left.xlsx"), SheetFormat::kXlsx,
                   {{"*姓名", "*证件号码", "任职受雇从业日期", "离职日期"},
                    {"张三", kZhang, "2020-01-01", "2024-02-10"}});
    const Result left = Run({"staff", "--month", "2024-03", Path("left.xlsx")});
    // A problem in the list is reported but does not change the status, unlike a difference in
    // reconcile.
    EXPECT_EQ(left.status, 0) << left.err;
    // The 2 is the row in the staff list, whose header is row 1.
    EXPECT_NE(left.out.find("problem\t2\t" + kZhang +
                            "\t张三\t2024-03 月有工资，但离职日期 2024-02-10 在这个月之前\n"),
              std::string::npos)
        << left.out;
}

} // namespace
