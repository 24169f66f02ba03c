// The tax client's export read by heading (CSV, XLSX, .xls), and the comparison with the ledger's
// incomes of the month.
#include <gtest/gtest.h>

#include <cstdio>

#include "ledger/Ledger.h"
#include "ledger/MonthIncomes.h"
#include "formats/Reconcile.h"
#include "tests/ledger/ledger_fixtures.h"
#include "tests/ledger/sheet_files.h"
#include "tests/ledger/xlsx_parts.h"

namespace {

using namespace ledger;
using namespace ledger_test;

// Holds the reading of a tax client's export, and its comparison with the ledger, to worked
// figures. The ClientExport cases write a table to a scratch file or spell it as CSV text, read it
// into a Sheet, and have ParseClientReturn turn that into typed rows and a list of bad cells. The
// Reconcile cases set such a return beside ledger incomes made by hand, or check the incomes that
// MonthIncomes draws from a ledger filled by imports. Amounts are compared in cents, so 30000 yuan
// is 3000000. The cases share no state: scratch directories and ledgers are local to the case
// using them.
std::vector<std::vector<std::string>> Cells(const Sheet& sheet)
{
    std::vector<std::vector<std::string>> cells;
    for (std::size_t r = 0; r < sheet.size(); ++r) {
        auto& row = cells.emplace_back();
        for (std::size_t c = 0; c < sheet[r].size(); ++c)
            row.emplace_back(sheet[r][c]);
        // Only trailing empty cells go, so that a row stored wider in one format still equals the
        // same row in another. An empty cell in the middle stays, or the cells after it would move
        // to other columns.
        while (!row.empty() && row.back().empty())
            row.pop_back();
    }
    // Dropping empty rows shifts the indexes of those below, so a row's place in this result is
    // not its row number in the file; that is checked on the Sheet itself.
    std::erase_if(cells, [](const auto& row) { return row.empty(); });
    return cells;
}

TEST(ClientExport, XlsCellsReadAsTheOtherFormatsRead)
{
    ScratchDir dir;
    // The amounts are spelt without trailing zeros because the two workbook formats store them as
    // numbers: 30000.5 comes back as it was written, where 30000.50 would lose its zero. The
    // 18-digit number is too long to count as an amount and E1234 has a letter, so both stay text.
    const TextRows rows = {{"个人所得税扣缴申报表"},
                           {"姓名", "证件号码", "本期收入", "应补(退)税额"},
                           {"张三", PersonId(1), "30000.5", "-12.3"},
                           {"李四", "E1234", "8000", "0"}};
    for (const SheetFormat format : {SheetFormat::kCsv, SheetFormat::kXlsx, SheetFormat::kXls}) {
        const fs::path file = dir / (std::string("export") + Extension(format));
        WriteSheetFile(file, format, rows);
        const Sheet sheet = ReadSheet(file);
        EXPECT_EQ(Cells(sheet), rows) << Extension(format);
        // Row numbers count from 1 as a spreadsheet shows them, while the index counts from 0:
        // sheet[1] is row 2.
        EXPECT_EQ(sheet[1].number, 2) << Extension(format);
    }
}

// As a clerk names the client's exports: in Chinese, which Windows' narrow file calls cannot spell
// outside a Chinese code page.
TEST(ClientExport, ChineseFileNamesAreRead)
{
    ScratchDir dir;
    const TextRows rows = {{"姓名", "证件号码", "本期收入"}, {"张三", PersonId(1), "30000.5"}};
    for (const SheetFormat format : {SheetFormat::kCsv, SheetFormat::kXlsx, SheetFormat::kXls}) {
        const fs::path file = dir / (std::string("三月申报表") + Extension(format));
        WriteSheetFile(file, format, rows);
        EXPECT_EQ(Cells(ReadSheet(file)), rows) << Extension(format);
    }
}

TEST(ClientExport, CheckedInXlsFixtureReads)
{
    // Made once by xls_writer.h and kept, so the reader is held to a file that does not change
    // with the writer.
    const Sheet sheet = ReadSheet(fs::path(TALVEX_LEDGER_TEST_DATA) / "client_return.xls");
    const ClientReturn parsed = ParseClientReturn(sheet, YearMonth{2025, 3});
    ASSERT_TRUE(parsed.bad.empty());
    ASSERT_EQ(parsed.rows.size(), 2u);
    EXPECT_EQ(parsed.rows[0].name, "张三");
    EXPECT_EQ(parsed.rows[0].idNumber, "110105199005170011");
    EXPECT_EQ(parsed.rows[0].amounts[kReturnIncome], iit::Yuan(30000));
    EXPECT_EQ(parsed.rows[1].income, "全年一次性奖金收入");
    // In cents: 1234.56 yuan.
    EXPECT_EQ(parsed.rows[1].amounts[kReturnTaxToPay], 123456);
}

TEST(ClientExport, DamagedXlsRefusedNamingTheFile)
{
    ScratchDir dir;
    std::string bytes = XlsFile({{std::string("姓名")}});
    bytes.resize(700); // the stream's sectors cut off
    WriteFile(dir / "cut.xls", bytes);
    try {
        // The result is of no use here. The case passes only if a SheetError leaves this call; an
        // exception of another type is not caught below and fails the test.
        ReadSheet(dir / "cut.xls");
        FAIL() << "read";
    } catch (const SheetError& e) {
        EXPECT_NE(std::string(e.what()).find("cut.xls：不是可以读取的 .xls 文件"), std::string::npos)
            << e.what();
    }
}

// Goes from CSV text to the parsed return without a file, so a refusal from either step reaches
// the caller as it was thrown. The month matters only to a sheet that has a 税款所属期 column; the
// cases without one can leave it at its default.
ClientReturn Parse(const std::string& csv, YearMonth month = {2025, 3})
{
    return ParseClientReturn(ParseCsv(csv), month);
}

TEST(ClientExport, ColumnsFoundByHeadingTakingWhatTheFileHas)
{
    // The first line has no 证件号码 and is passed over as a title. The header below it carries what
    // real headings may: a required mark, full-width parentheses, and a 序号 column that is not
    // needed. The data row adds padding spaces and a quoted amount with a thousands separator.
    const ClientReturn r = Parse("扣缴申报表,,,\n"
                                 "序号,*证件号码,姓名,所得项目,应补（退）税额,本期收入\n"
                                 "1,  11010519900517001x ,张三 ,全年一次性奖金收入,\"-1,234.50\",\n"
                                 ",,,,,\n"
                                 "合计,,,,-1234.50,0\n");
    EXPECT_TRUE(r.hasName);
    EXPECT_TRUE(r.has[kReturnTaxToPay]);
    // Whether the file has a column is kept apart from whether a row has a figure in it: 本期收入 is
    // present here although the only row leaves it empty, while 应纳税额's kReturnTaxDue has no column
    // at all.
    EXPECT_TRUE(r.has[kReturnIncome]);
    EXPECT_FALSE(r.has[kReturnTaxDue]);
    // The streamed text is evaluated only when the assertion fails, so bad[0] is not touched while
    // the list is empty.
    ASSERT_TRUE(r.bad.empty()) << r.bad[0].reason;
    ASSERT_EQ(r.rows.size(), 1u); // the empty row and the 合计 row passed over
    // Counted in the file, title and header included: they are rows 1 and 2.
    EXPECT_EQ(r.rows[0].row, 3);
    EXPECT_EQ(r.rows[0].idNumber, "11010519900517001x");
    EXPECT_EQ(r.rows[0].name, "张三");
    EXPECT_EQ(r.rows[0].amounts[kReturnTaxToPay], -123450);
    EXPECT_FALSE(r.rows[0].amounts[kReturnIncome]); // empty

    // Without 所得项目 every row is wages; without 姓名 the 证件号码 alone finds the header.
    const ClientReturn wages = Parse("证件号码,已缴税额\n" + PersonId(1) + ",10\n");
    EXPECT_FALSE(wages.hasName);
    ASSERT_EQ(wages.rows.size(), 1u);
    EXPECT_EQ(wages.rows[0].income, kWagesIncome);
}

TEST(ClientExport, RefusedWithoutIdNumberOrMoneyAndBadCellsListed)
{
    // These refuse the whole file: no column to know a person by, a header with no amount to
    // compare, one heading on two columns, and GB18030 bytes under a UTF-8 header. Bad cells,
    // further down, cost only their own row.
    for (const auto& [csv, message] : std::vector<std::pair<std::string, std::string>>{
             {"姓名,本期收入\n张三,100\n", "没有哪一行有 证件号码"},
             {"姓名,证件号码,所得项目\n张三,1,正常工资薪金所得\n", "标题行（第1行）没有可核对的金额列"},
             {"姓名,证件号码,本期收入,本期收入\n", "有重复的列：本期收入"},
             {"证件号码,姓名,本期收入\nE1,\xD5\xC5\xC8\xFD,1\n",
              "找不到标题行：文件的文字编码不统一，前面的行是 UTF-8，第 2 行起"},
         }) {
        try {
            Parse(csv);
            ADD_FAILURE() << csv;
        } catch (const SheetError& e) {
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
        }
    }
    // The list holds cells, not rows: row 2 is in it twice, for abc and for the three decimals of
    // 1.234, and row 3 once for its empty number. Only row 4 is left to compare.
    const ClientReturn r =
        Parse("姓名,证件号码,本期收入,已缴税额\n张三,1,abc,1.234\n李四,,1,1\n王五,3,1,1\n");
    ASSERT_EQ(r.bad.size(), 3u);
    EXPECT_EQ(r.bad[0].row, 2);
    EXPECT_EQ(r.bad[0].column, "本期收入");
    EXPECT_EQ(r.bad[1].column, "已缴税额");
    EXPECT_EQ(r.bad[2].row, 3);
    EXPECT_EQ(r.bad[2].column, "证件号码");
    ASSERT_EQ(r.rows.size(), 1u);
    EXPECT_EQ(r.rows[0].name, "王五");
}

// An export of another month would match a month of the same figures: its 税款所属期, written
// any way an export or a spreadsheet writes it, must be the month's.
TEST(ClientExport, RowsOfAnotherTaxPeriodAreRefused)
{
    const std::string other = "是 2025-04，不是核对的 2025-03";
    // An empty reason means the row is taken. Date cells of a workbook come as day counts: 45717
    // is 2025-03-01, and 31 days on, 45748 is 2025-04-01, so April. A range is a month only if
    // both its ends lie in the same one; one running from March into April is refused as no month,
    // not read as March.
    const std::pair<const char*, std::string> cases[] = {
        {"2025-03", ""},
        {"2025-3", ""},
        {"2025/03", ""},
        {"202503", ""},
        {"2025年03月", ""},
        {"2025年3月", ""},
        {"2025-03-01", ""}, // an .xls date cell
        {"2025-03-31 00:00:00", ""},
        {"2025年3月1日", ""},
        {"2025-03-01至2025-03-31", ""},
        {"2025-03-01 ~ 2025-03-31", ""},
        {"45717", ""}, // an XLSX date cell: 2025-03-01
        {"", ""}, // not given: nothing to check
        {"2025-04", other},
        {"202504", other},
        {"2025年4月", other},
        {"45748", other},
        {"2024-03", "是 2024-03，不是核对的 2025-03"},
        {"2025-03-01至2025-04-30", "不是年月：2025-03-01至2025-04-30"},
        {"2025-13", "不是年月：2025-13"},
        {"2025-03-32", "不是年月：2025-03-32"},
        {"2025-0301", "不是年月：2025-0301"},
        {"20253", "不是年月：20253"}, // a month mistyped, not a day of 1955
        {"三月", "不是年月：三月"},
    };
    for (const auto& [period, reason] : cases) {
        const ClientReturn r = Parse(
            "姓名,证件号码,税款所属期,本期收入\n张三," + PersonId(1) + "," + period + ",100\n", {2025, 3});
        if (reason.empty()) {
            EXPECT_TRUE(r.bad.empty()) << period << ": " << r.bad[0].reason;
            EXPECT_EQ(r.rows.size(), 1u) << period;
        } else {
            ASSERT_EQ(r.bad.size(), 1u) << period;
            EXPECT_EQ(r.bad[0].row, 2) << period;
            EXPECT_EQ(r.bad[0].column, "税款所属期") << period;
            EXPECT_EQ(r.bad[0].reason, reason) << period;
            // A wrong period takes the whole row out, so none of its amounts can reach the
            // comparison.
            EXPECT_TRUE(r.rows.empty()) << period;
        }
    }
}

// Thousands separators stand by threes, as a spreadsheet shows them; any other grouping is a
// slip whose meaning cannot be told.
TEST(ClientExport, MoneyWithBadDigitGroupingIsRefused)
{
    // The expected cents, or nullopt where the grouping must be refused. A separator at either
    // end, two together, or one after the decimal point is as wrong as a group of two or four
    // digits.
    const std::pair<const char*, std::optional<Cents>> cases[] = {
        {"5,000.00", 500000},     {"1,234,567.89", 123456789}, {"-1,234.50", -123450},
        {"5000", 500000},         {"50,00.00", std::nullopt},  {"5,0000", std::nullopt},
        {"1,23", std::nullopt},   {",100", std::nullopt},      {"100,", std::nullopt},
        {"1,,000", std::nullopt}, {"1,000.5,0", std::nullopt},
    };
    for (const auto& [cell, cents] : cases) {
        // The quotes keep the amount's own commas from splitting it into further columns.
        const ClientReturn r = Parse("证件号码,本期收入\nE1,\"" + std::string(cell) + "\"\n");
        if (cents) {
            ASSERT_EQ(r.rows.size(), 1u) << cell;
            EXPECT_EQ(r.rows[0].amounts[kReturnIncome], *cents) << cell;
        } else {
            ASSERT_EQ(r.bad.size(), 1u) << cell;
            EXPECT_EQ(r.bad[0].reason, "千位分隔符应每三位一个：" + std::string(cell));
        }
    }
    // The separator stands rightly here and the x is what is wrong, so the reason must be the
    // general one and not the one about grouping.
    EXPECT_EQ(Parse("证件号码,本期收入\nE1,\"1,000x\"\n").bad.at(0).reason,
              "不是金额（两位小数以内）：1,000x");
}

// Three people's 18-digit numbers kept in number cells read as one 15-digit number and zeros:
// each row is refused, naming it, rather than added into one person.
TEST(ClientExport, IdNumbersThatLostDigitsInNumberCellsAreRefused)
{
    ScratchDir dir;
    XlsRows xls = {{std::string("姓名"), std::string("证件号码"), std::string("本期收入")}};
    std::string xlsx = InlineRow(1, {"姓名", "证件号码", "本期收入"});
    // The last one's 15 digits are all kept.
    const double ids[] = {110101199001011234.0, 110101199001011237.0, 110101199001011239.0,
                          110105491231002.0};
    // Doubles of this size lie 16 apart, so the first three numbers, ending in 1234, 1237 and
    // 1239, are all stored as 110101199001011232. Nothing in the file can tell the three people
    // apart any more.
    for (int p = 0; p < 4; ++p) {
        xls.push_back({"员工" + std::to_string(p), ids[p], 1000.0});
        const std::string r = std::to_string(p + 2);
        char stored[32];
        // Seventeen digits bring a double back exactly. The long numbers come out in exponent
        // form, 1.1010119900101123e+17, and the 15-digit one in plain digits, so the XLSX reader
        // meets both spellings.
        std::snprintf(stored, sizeof stored, "%.17g", ids[p]); // as a spreadsheet keeps a number
        xlsx += InlineRow(p + 2, {"员工"},
                          "<c r=\"B" + r + "\"><v>" + stored + "</v></c><c r=\"C" + r + "\"><v>1000</v></c>");
    }
    WriteFile(dir / "ids.xls", XlsFile(xls));
    WriteXlsxParts(dir / "ids.xlsx", {{"申报", "", xlsx}});
    for (const char* file : {"ids.xls", "ids.xlsx"}) {
        const ClientReturn r = ParseClientReturn(ReadSheet(dir / file), {2025, 3});
        ASSERT_EQ(r.bad.size(), 3u) << file;
        for (int p = 0; p < 3; ++p) {
            EXPECT_EQ(r.bad[p].row, p + 2) << file;
            EXPECT_EQ(r.bad[p].column, "证件号码") << file;
            // The number shown is what can be relied on: the first 15 digits, 110101199001011,
            // with zeros for the other three.
            EXPECT_EQ(r.bad[p].reason,
                      "以数字保存，15 位之后的数字已丢失：110101199001011000；请在扣缴客户端重新"
                      "导出，或把这一列设为文本、填写完整的号码")
                << file;
        }
        ASSERT_EQ(r.rows.size(), 1u) << file;
        // Fifteen digits fit a number cell whole, so nothing is lost and the row is taken. A pay
        // sheet refuses the same number for being an old one; the client's export does not.
        EXPECT_EQ(r.rows[0].idNumber, "110105491231002") << file;
    }
}

// The first three arguments are all strings, so two of them swapped would still compile: number,
// name, income.
LedgerIncome Income(std::string id, std::string name, std::string income, ReturnAmounts amounts)
{
    return {std::move(id), std::move(name), std::move(income), amounts};
}

// A column not named in the list gets no figure, which is not the same as a zero: Reconcile leaves
// it out of the comparison.
ReturnAmounts Amounts(std::initializer_list<std::pair<ReturnColumn, Cents>> figures)
{
    ReturnAmounts a;
    for (const auto& [column, cents] : figures)
        a[column] = cents;
    return a;
}

TEST(Reconcile, EveryStatusWithItsDifferences)
{
    const std::vector<LedgerIncome> ours = {
        Income("A1", "张三", "正常工资薪金所得",
               Amounts({{kReturnIncome, 3000000}, {kReturnTaxToPay, 72600}})),
        // A bonus has no insurance and no cumulative tax: only its columns are compared.
        Income("A1", "张三", "全年一次性奖金收入",
               Amounts({{kReturnIncome, 1200000}, {kReturnTaxToPay, 36000}})),
        Income("B2", "李四", "正常工资薪金所得", Amounts({{kReturnIncome, 800000}, {kReturnTaxToPay, 9000}})),
        Income("C3", "王五", "正常工资薪金所得", Amounts({{kReturnIncome, 500000}, {kReturnTaxToPay, 0}})),
        Income("D4", "赵六", "一般劳务报酬所得",
               Amounts({{kReturnIncome, 100000}, {kReturnTaxToPay, 16000}})),
    };
    // 张三's wages match although the file has a pension of 800, because the ledger's entry gives no
    // pension to set against it. 赵六's two rows are added first: 600 + 400 is the ledger's 1000,
    // and 80 + 80 its 160. The space inside 李 四 is kept, unlike one at the end of a name, and so
    // makes a difference.
    const ClientReturn theirs = Parse("姓名,证件号码,所得项目,本期收入,本期基本养老保险费,应补(退)税额\n"
                                      "张三 ,a1,正常工资薪金所得,30000.00,800,726\n"
                                      "张三,A1,全年一次性奖金收入,12000,,360.01\n"
                                      "李 四,B2,正常工资薪金所得,8000,,90\n"
                                      "钱七,E5,正常工资薪金所得,5000,,0\n"
                                      "赵六,D4,一般劳务报酬所得,600,,80\n"
                                      "赵六,D4,一般劳务报酬所得,400,,80\n");
    const Reconciliation r = Reconcile(ours, theirs);
    // Entries go by number and income together, so A1 has two. The size must be asserted first,
    // because the loop below uses the same index into the six expected entries.
    ASSERT_EQ(r.people.size(), 6u);
    struct Expected {
        std::string id, income;
        ReconcileStatus status;
        std::vector<std::tuple<std::string, std::string, std::string>> differences;
    };
    const Expected expected[] = {
        {"A1", "正常工资薪金所得", ReconcileStatus::kMatch, {}}, // names trimmed, id letters in either case
        {"A1", "全年一次性奖金收入", ReconcileStatus::kDiffers, {{"应补(退)税额", "360.00", "360.01"}}},
        {"B2", "正常工资薪金所得", ReconcileStatus::kDiffers, {{"姓名", "李四", "李 四"}}},
        {"C3", "正常工资薪金所得", ReconcileStatus::kNotFiled, {}},
        {"D4", "一般劳务报酬所得", ReconcileStatus::kMatch, {}}, // one payment listed in two rows
        {"E5", "正常工资薪金所得", ReconcileStatus::kNotInLedger, {}},
    };
    for (std::size_t i = 0; i < r.people.size(); ++i) {
        const ReconciledIncome& got = r.people[i];
        EXPECT_EQ(got.idNumber, expected[i].id) << i;
        EXPECT_EQ(got.income, expected[i].income) << i;
        EXPECT_EQ(got.status, expected[i].status) << i;
        std::vector<std::tuple<std::string, std::string, std::string>> differences;
        for (const Difference& d : got.differences)
            differences.emplace_back(d.column, d.ours, d.theirs);
        EXPECT_EQ(differences, expected[i].differences) << i;
    }
    EXPECT_EQ(r.people[5].name, "钱七");
    // Two match (A1's wages, D4), two differ (A1's bonus, B2), one is not filed (C3) and one is
    // not in the ledger (E5): six in all.
    EXPECT_EQ(r.counts, (std::array<std::size_t, 4>{2, 2, 1, 1}));
    EXPECT_FALSE(r.AllMatch());
}

TEST(Reconcile, EmptyCellIsZeroAndWagesFiledTwiceDiffer)
{
    const std::vector<LedgerIncome> ours = {
        Income("A1", "张三", "正常工资薪金所得", Amounts({{kReturnIncome, 500000}, {kReturnTaxPaid, 0}})),
        Income("B2", "李四", "正常工资薪金所得", Amounts({{kReturnIncome, 500000}, {kReturnTaxPaid, 100}})),
    };
    // B2's two rows are added up: 5000 + 5000 gives an income of 10000 against the ledger's 5000,
    // while an empty cell and 1 yuan give the ledger's 100 cents of tax paid. That leaves income
    // as the only difference. The file has no 姓名, so names are not compared.
    const Reconciliation r = Reconcile(ours,
                                       Parse("证件号码,本期收入,已缴税额\n"
                                             "A1,5000,\n"
                                             "B2,5000,\n"
                                             "B2,5000,1\n"));
    EXPECT_EQ(r.people[0].status, ReconcileStatus::kMatch);
    ASSERT_EQ(r.people[1].differences.size(), 1u);
    EXPECT_EQ(r.people[1].differences[0].column, "本期收入");
    EXPECT_EQ(r.people[1].differences[0].theirs, "10000.00");
    // The ledger's entry has a figure for 已缴税额 and this file has no such column; a column missing
    // from the file is no difference.
    EXPECT_TRUE(
        Reconcile(std::vector<LedgerIncome>{ours[0]}, Parse("证件号码,本期收入\nA1,5000\n")).AllMatch());
}

TEST(Reconcile, WagesTakeTheMonthsRowAndTheCumulativeTax)
{
    ScratchDir dir;
    Ledger book = Ledger::Open(dir / "ledger.sqlite");
    const std::string header = "姓名,证件类型,证件号码,本期收入,本期免税收入,基本养老保险费,基本医疗保险费,"
                               "失业保险费,住房公积金,减免税额\n";
    WriteFile(dir / "jan.csv", header + "张三,居民身份证," + PersonId(1) + ",30000,,800,200,50,1000,\n");
    WriteFile(dir / "feb.csv",
              header + "张三,居民身份证," + PersonId(1) + ",30000,500,800,200,50,1000,100\n");
    // February's tax is worked out on the year so far, so it needs January in the ledger: without
    // it there would be neither the earlier income nor the 688.50 already paid.
    ASSERT_EQ(book.ImportMonth({2024, 1}, dir / "jan.csv").status, ImportStatus::kImported);
    ASSERT_EQ(book.ImportMonth({2024, 2}, dir / "feb.csv").status, ImportStatus::kImported);
    const std::vector<LedgerIncome> incomes = MonthIncomes(book, {2024, 2});
    ASSERT_EQ(incomes.size(), 1u);
    EXPECT_EQ(incomes[0].income, kWagesIncome);
    // January: 30000 − 5000 − 2050 = 22950 at 3 %: 688.50. February: 59500 − 10000 − 4100 = 45400
    // at 10 % less 2520: 2020.00; less the 100 relief, 1920.00 due, 1231.50 of it this month.
    const ReturnAmounts expected = Amounts({{kReturnIncome, 3000000},
                                            {kReturnTaxFree, 50000},
                                            {kReturnPension, 80000},
                                            {kReturnMedical, 20000},
                                            {kReturnUnemployment, 5000},
                                            {kReturnHousingFund, 100000},
                                            {kReturnTaxDue, 192000},
                                            {kReturnTaxPaid, 68850},
                                            {kReturnTaxToPay, 123150}});
    // The whole set is compared, so a figure appearing in a column not listed above fails this as
    // surely as a wrong one.
    EXPECT_EQ(incomes[0].amounts, expected);
}

TEST(Reconcile, BonusAndLabourAreIncomesOfTheirOwn)
{
    ScratchDir dir;
    Ledger book = Ledger::Open(dir / "ledger.sqlite");
    WriteFile(dir / "bonus.csv",
              "工号,姓名,证件类型,证件号码,全年一次性奖金额\n1,张三,居民身份证," + PersonId(1) + ",36000\n");
    // The rows must be added before the 800 is taken off. Taxed one by one they would give (2000 −
    // 800) × 20 % + (1000 − 800) × 20 % = 280 and not 440.
    WriteFile(dir / "labour.csv",
              "工号,姓名,证件类型,证件号码,所得项目,收入\n2,李四,居民身份证," + PersonId(2) +
                  ",一般劳务报酬所得,2000\n2,李四,居民身份证," + PersonId(2) + ",一般劳务报酬所得,1000\n");
    ASSERT_EQ(book.ImportSheet(SheetKind::kBonus, {2024, 3}, dir / "bonus.csv").status,
              ImportStatus::kImported);
    ASSERT_EQ(book.ImportSheet(SheetKind::kLabour, {2024, 3}, dir / "labour.csv").status,
              ImportStatus::kImported);
    const std::vector<LedgerIncome> incomes = MonthIncomes(book, {2024, 3});
    ASSERT_EQ(incomes.size(), 2u);
    // The bonus: 36,000 at 3 %; the labour: two rows of one 所得项目 are one payment, (3000 − 800) × 20 %.
    EXPECT_EQ(incomes[0].income, kBonusIncome);
    EXPECT_EQ(incomes[0].amounts, Amounts({{kReturnIncome, 3600000}, {kReturnTaxToPay, 108000}}));
    EXPECT_EQ(incomes[1].income, "一般劳务报酬所得");
    EXPECT_EQ(incomes[1].amounts, Amounts({{kReturnIncome, 300000}, {kReturnTaxToPay, 44000}}));
    // Both are paid this month, as the staff list counts it.
    EXPECT_EQ(PaidInMonth(book, {2024, 3}).size(), 2u);
}

TEST(Reconcile, EachEmployerHasItsOwnSheetsAndFirstMonths)
{
    ScratchDir dir;
    Ledger book = Ledger::Open(dir / "ledger.sqlite");
    book.AddCompany({"91350100M000100Y43", "甲公司", ""});
    book.AddCompany({"91110108MA01000010", "乙公司", ""});
    const std::string header = "姓名,证件类型,证件号码,本期收入\n";
    WriteFile(dir / "a.csv", header + "张三,居民身份证," + PersonId(1) + ",9000\n");
    WriteFile(dir / "b.csv",
              header + "李四,居民身份证," + PersonId(2) + ",7000\n张三,居民身份证," + PersonId(1) + ",100\n");
    // The choice of employer is state of the open ledger: imports and queries after this go to the
    // employer last chosen, so moving a UseCompany line changes whose figures the calls below it
    // read or write.
    book.UseCompany("91350100M000100Y43");
    ASSERT_EQ(book.ImportMonth({2023, 12}, dir / "a.csv").status, ImportStatus::kImported);
    ASSERT_EQ(book.ImportMonth({2024, 3}, dir / "a.csv").status, ImportStatus::kImported);
    book.UseCompany("91110108MA01000010");
    ASSERT_EQ(book.ImportMonth({2024, 3}, dir / "b.csv").status, ImportStatus::kImported);

    // Still the second employer. 张三 was paid by both in March, and the 100 of b.csv must show
    // here, not the 9000 of a.csv.
    const std::vector<PayRow> sheet = book.MonthSheet({2024, 3});
    ASSERT_EQ(sheet.size(), 2u);
    EXPECT_EQ(sheet[1].idNumber, PersonId(1));
    EXPECT_EQ(sheet[1].amounts[kIncome], iit::Yuan(100));
    EXPECT_TRUE(book.MonthSheet({2023, 12}).empty());
    const auto first = book.FirstMonthsPaid();
    EXPECT_EQ(first.size(), 2u);
    EXPECT_EQ(first.at(PersonId(1)), (YearMonth{2024, 3})); // December was the other employer's
    book.UseCompany("91350100M000100Y43");
    EXPECT_EQ(book.FirstMonthsPaid().at(PersonId(1)), (YearMonth{2023, 12}));
    // Back at the first employer, March holds 张三 alone; 李四 was paid only by the other.
    EXPECT_EQ(MonthIncomes(book, {2024, 3}).size(), 1u);
}

} // namespace
