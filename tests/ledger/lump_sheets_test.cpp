// The one-off incomes' sheets (severance, early retirement, equity): their taxes worked by hand
// beside a month's wages, equity grants of the year added, and refused sheets leaving the
// ledger's bytes as they were.
#include <gtest/gtest.h>

#include <unzip.h>

#include <string>
#include <vector>

#include "ledger/Ledger.h"
#include "ledger/MonthIncomes.h"
#include "tests/ledger/ledger_fixtures.h"

namespace {

using namespace ledger;
using namespace ledger_test;

// The columns from 收入 on are what a caller of Row writes: "400000,300000,,1000" is income 400,000,
// exempt 300,000, no years and 1,000 of relief.
const std::string kLumpHeader = "工号,姓名*,证件类型*,证件号码*,收入*,免税收入,分摊年度数,减免税额,备注\n";

// One line of a sheet, where n alone settles the number, name and ID. The same n in two sheets is
// thus the same person, which is how Row(4) in January and in March become two grants of one
// person. The amounts may stop early: the cells after them are simply absent from the line.
std::string Row(int n, const std::string& amounts)
{
    return std::to_string(n) + ",员工" + std::to_string(n) + ",居民身份证," + PersonId(n) + "," + amounts +
        "\n";
}

// Writes the CSV to the given path, then imports that file. The result is returned unchecked
// because some callers expect a refusal or a sheet that is already there.
ImportResult Import(Ledger& book, SheetKind kind, YearMonth month, const fs::path& sheet,
                    const std::string& csv, bool replace = false)
{
    WriteFile(sheet, csv);
    ImportOptions options;
    options.replace = replace;
    return book.ImportSheet(kind, month, sheet, options);
}

// The text in an XLSX file's part, or "" when it has none.
std::string ZipPart(const fs::path& path, const char* part)
{
    // The null handle of a file that can't be opened is tested before each use below, so that case
    // also ends in "".
    unzFile zip = unzOpen(U8(path).c_str());
    std::string text;
    // The 1 asks for a case-sensitive match of the part's name. The conditions run in order: a
    // part is opened only once it has been located.
    if (zip != nullptr && unzLocateFile(zip, part, 1) == UNZ_OK && unzOpenCurrentFile(zip) == UNZ_OK) {
        char buffer[4096];
        // unzReadCurrentFile gives the count of bytes read, 0 at the end and a negative number on
        // an error, so the loop stops on either of the last two.
        for (int n; (n = unzReadCurrentFile(zip, buffer, sizeof buffer)) > 0;)
            text.append(buffer, static_cast<std::size_t>(n));
        unzCloseCurrentFile(zip);
    }
    if (zip != nullptr)
        unzClose(zip);
    return text;
}

// The sheets use persons 1 to 6, each for one kind of income, so that every expected figure
// belongs to a single rule. Only person 4 has two sheets, the equity of January and of March.
TEST(LumpSheets, AMonthsWagesAndOneOffIncomesByTheirRules)
{
    ScratchDir dir;
    Ledger book = Ledger::Open(dir / "l.sqlite");
    // January's grant goes in first because March's tax builds on it: 50,000 × 10 % − 2,520 =
    // 2,480.
    ASSERT_EQ(
        Import(book, SheetKind::kEquity, {2025, 1}, dir / "eq1.csv", kLumpHeader + Row(4, "50000")).status,
        ImportStatus::kImported);
    // The comma operator writes the file before its path is handed to ImportMonth.
    ASSERT_EQ(book.ImportMonth({2025, 3},
                               (WriteFile(dir / "w.csv", kSheetHeader + StaffRow(1, "20000")), dir / "w.csv"))
                  .status,
              ImportStatus::kImported);
    // Taken before March has any one-off income, to be compared with the wages' total once it has.
    const Cents wagesTax = book.Report({2025, 3}).total.tax;
    // 500,000 less 300,000 exempt: 200,000 × 20 % − 16,920; 400,000 less 300,000: 100,000 × 10 % −
    // 2,520 = 7,480, less 1,000 relief.
    ImportResult r = Import(book, SheetKind::kSeverance, {2025, 3}, dir / "sev.csv",
                            kLumpHeader + Row(2, "500000,300000") + Row(5, "400000,300000,,1000"));
    ASSERT_EQ(r.status, ImportStatus::kImported) << r.message;
    // 180,000 over 2 years: (90,000 − 60,000) × 3 % × 2; 96,000 over 4 leaves nothing taxable.
    r = Import(book, SheetKind::kEarlyRetirement, {2025, 3}, dir / "early.csv",
               kLumpHeader + Row(3, "180000,,2") + Row(6, "96000,,4.0"));
    // The "4.0" is taken as the whole number 4, while the refused sheets below include 2.5. The
    // taxable amount is nil because 96,000 / 4 = 24,000 is under the 60,000 taken off for a year.
    ASSERT_EQ(r.status, ImportStatus::kImported) << r.message;
    // The year's second grant: the table on 150,000 (13,080) less the first's 2,480.
    r = Import(book, SheetKind::kEquity, {2025, 3}, dir / "eq3.csv", kLumpHeader + Row(4, "100000"));
    ASSERT_EQ(r.status, ImportStatus::kImported) << r.message;

    const MonthReport report = book.Report({2025, 3});
    struct Want {
        SheetKind kind;
        std::string id, taxable, tax;
    };
    // Compared by index, so the order counts too: by kind, then as the rows stood in their sheet.
    // Equity's taxable amount is the year's 150,000, not the 100,000 of March alone.
    const std::vector<Want> want = {
        {SheetKind::kSeverance, PersonId(2), "200000.00", "23080.00"},
        {SheetKind::kSeverance, PersonId(5), "100000.00", "6480.00"},
        {SheetKind::kEarlyRetirement, PersonId(3), "30000.00", "1800.00"},
        {SheetKind::kEarlyRetirement, PersonId(6), "0.00", "0.00"},
        {SheetKind::kEquity, PersonId(4), "150000.00", "10600.00"},
    };
    // Stops the test on a wrong count, since the lines below index into lumps.
    ASSERT_EQ(report.lumps.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        const LumpLine& l = report.lumps[i];
        EXPECT_EQ(l.kind, want[i].kind) << i;
        EXPECT_EQ(l.idNumber, want[i].id) << i;
        EXPECT_EQ(iit::FormatMoney(l.figures.taxable), want[i].taxable) << i;
        EXPECT_EQ(iit::FormatMoney(l.figures.tax), want[i].tax) << i;
    }
    EXPECT_EQ(iit::FormatMoney(report.lumps[4].figures.earlierTax), "2480.00");
    EXPECT_EQ(report.lumps[2].figures.years, 2);
    // The wages' total is unmoved by the one-off incomes, which add up apart in lumpTax: 23,080 +
    // 6,480 + 1,800 + 10,600 = 41,960. January's 2,480 is not in it, and MonthTax joins the two.
    EXPECT_EQ(report.total.tax, wagesTax);
    EXPECT_EQ(report.lumpTax, iit::Yuan(23080 + 6480 + 1800 + 10600));
    EXPECT_EQ(report.MonthTax(), wagesTax + report.lumpTax);

    // March's grant leaves January's figure alone: the year's added tax falls wholly on the later
    // month.
    const MonthReport january = book.Report({2025, 1});
    ASSERT_EQ(january.lumps.size(), 1u);
    EXPECT_EQ(iit::FormatMoney(january.lumps[0].figures.tax), "2480.00");

    // The fragment starts at the list's opening bracket, so it also fixes which line comes first.
    // Amounts are strings with two decimals.
    const std::string json = ReportJson(report);
    EXPECT_NE(json.find("\"lumps\": [{\"id_number\": \"" + PersonId(2) +
                        "\", \"name\": \"员工2\", \"kind\": \"severance\", \"income\": \"500000.00\", "
                        "\"exempt\": \"300000.00\", \"tax\": \"23080.00\"}"),
              std::string::npos)
        << json;
    EXPECT_NE(json.find("\"lump_tax\": \"41960.00\", \"month_tax\": \"" +
                        iit::FormatMoney(report.MonthTax()) + "\"}"),
              std::string::npos)
        << json;
    // Each kind a section of its own after the wages, in its order.
    const std::string text = ReportText(report);
    const std::size_t severance = text.find("\n\n解除劳动关系一次性补偿收入\n");
    const std::size_t early = text.find("\n\n提前退休一次性补贴\n");
    const std::size_t equity = text.find("\n\n上市公司股权激励\n");
    ASSERT_NE(severance, std::string::npos) << text;
    EXPECT_LT(severance, early);
    EXPECT_LT(early, equity);
    // The row shows its working from left to right: 150,000 × 20 % − 16,920 = 13,080, less 2,480
    // is 10,600, less 0.00 is 10,600.
    EXPECT_NE(text.find("\t150000.00\t20%\t16920.00\t13080.00\t2480.00\t10600.00\t0.00\t10600.00\n"),
              std::string::npos)
        << text;

    // A 合计 adds the amounts, not each row's own working.
    EXPECT_NE(text.find("\t合计\t\t\t100000.00\t\t\t\t\t\t\t10600.00\t0.00\t10600.00\n"), std::string::npos)
        << text;
    // The CSV report ends its lines with CR LF, where the text report has LF alone, so the blank
    // line before a section is looked for in that form.
    EXPECT_NE(ReportCsv(report).find("\r\n\r\n上市公司股权激励\r\n"), std::string::npos);
    // XLSX: the wages' sheet, then one a kind.
    const fs::path xlsx = dir / "m.xlsx";
    WriteReport(report, ReportFormat::kXlsx, xlsx);
    // This part of the XLSX names the sheets in their order, so positions in its text stand for
    // the order of the tabs.
    const std::string workbook = ZipPart(xlsx, "xl/workbook.xml");
    const std::size_t at[] = {
        workbook.find("name=\"2025-03\""), workbook.find("name=\"解除劳动关系一次性补偿收入\""),
        workbook.find("name=\"提前退休一次性补贴\""), workbook.find("name=\"上市公司股权激励\"")};
    // A missing name gives npos, the largest size_t, which would pass as coming last. Each
    // position is therefore tested for it before the order is compared.
    for (std::size_t i = 0; i < std::size(at); ++i) {
        ASSERT_NE(at[i], std::string::npos) << workbook;
        if (i > 0)
            EXPECT_LT(at[i - 1], at[i]);
    }
    // The second sheet is severance's, and its tax is stored as the bare value 23080, not as
    // formatted text.
    EXPECT_NE(ZipPart(xlsx, "xl/worksheets/sheet2.xml").find("<v>23080</v>"), std::string::npos);

    // The reconcile's incomes: each by its kind's 所得项目, its amount and tax; its people are paid.
    const std::vector<LedgerIncome> incomes = MonthIncomes(book, {2025, 3});
    // The wages come first, so want[i] is found at incomes[i + 1]: 1 is person 2's severance, 3
    // person 3's early retirement and 5 person 4's equity.
    ASSERT_EQ(incomes.size(), 1 + want.size());
    EXPECT_EQ(incomes[1].income, "解除劳动关系一次性补偿收入");
    // The income is the whole 500,000 paid, not the 200,000 that is taxable.
    EXPECT_EQ(incomes[1].amounts[kReturnIncome], iit::Yuan(500000));
    EXPECT_EQ(incomes[1].amounts[kReturnTaxToPay], iit::Yuan(23080));
    EXPECT_EQ(incomes[3].income, "提前退休一次性补贴");
    EXPECT_EQ(incomes[5].income, "上市公司股权激励");
    EXPECT_EQ(incomes[5].amounts[kReturnTaxToPay], iit::Yuan(10600));
    EXPECT_EQ(PaidInMonth(book, {2025, 3}).size(), 1 + want.size());

    // A person's year lists both grants; a month without one-off incomes reads as before.
    const std::optional<PersonIncomeYear> year = book.PersonIncomes(2025, PersonId(4));
    // Index 1 is March's grant, after January's, and its tax is again net of the earlier 2,480.
    ASSERT_TRUE(year);
    ASSERT_EQ(year->lumps.size(), 2u);
    EXPECT_EQ(year->lumps[1].figures.tax, iit::Yuan(10600));
    ASSERT_EQ(
        book.ImportMonth({2025, 4},
                         (WriteFile(dir / "w4.csv", kSheetHeader + StaffRow(1, "20000")), dir / "w4.csv"))
            .status,
        ImportStatus::kImported);
    // Searching for "lump" covers both "lumps" and "lump_tax": with wages alone the keys are left
    // out, not written as empty or zero.
    EXPECT_EQ(ReportJson(book.Report({2025, 4})).find("lump"), std::string::npos);
}

// Each case starts from a ledger that already holds a good sheet, tries one bad sheet for a later
// month, and compares the file's bytes before and after.
TEST(LumpSheets, RefusedSheetsLeaveTheLedgerAsItWas)
{
    // Rows are counted as lines of the sheet with the header as 1, so the first person is row 2
    // and a repeat of that person is row 3. The reason is a piece of the expected text, and an
    // empty one matches any reason, leaving just the row and column to be checked.
    struct Case {
        std::string what;
        SheetKind kind;
        std::string csv;
        int row; // 0: the whole sheet
        std::string column, reason;
    };
    // Each sheet has one thing wrong, so exactly one complaint is expected. The limits are tried
    // closely: an exemption of 1,000.01 is one cent above its income. In the last two cases the
    // header lacks a needed column, and the sheet is refused as a whole.
    const std::vector<Case> cases = {
        {"exempt above income", SheetKind::kSeverance, kLumpHeader + Row(1, "1000,1000.01"), 2, "免税收入",
         "大于收入"},
        {"exempt on equity", SheetKind::kEquity, kLumpHeader + Row(1, "1000,10"), 2, "免税收入", "只适用于"},
        {"years missing", SheetKind::kEarlyRetirement, kLumpHeader + Row(1, "1000"), 2, "分摊年度数", "必填"},
        {"years zero", SheetKind::kEarlyRetirement, kLumpHeader + Row(1, "1000,,0"), 2, "分摊年度数", "整数"},
        {"years a fraction", SheetKind::kEarlyRetirement, kLumpHeader + Row(1, "1000,,2.5"), 2, "分摊年度数",
         "整数"},
        {"years not a number", SheetKind::kEarlyRetirement, kLumpHeader + Row(1, "1000,,=1+1"), 2,
         "分摊年度数", "整数"},
        {"years on severance", SheetKind::kSeverance, kLumpHeader + Row(1, "1000,,3"), 2, "分摊年度数",
         "只适用于"},
        {"negative income", SheetKind::kEquity, kLumpHeader + Row(1, "-5"), 2, "收入", ""},
        {"a person twice", SheetKind::kEquity, kLumpHeader + Row(1, "5") + Row(1, "6"), 3, "证件号码", ""},
        {"no income column", SheetKind::kEquity, "工号,姓名,证件类型,证件号码,减免税额\n" + Row(1, "5"), 0,
         "", "收入"},
        {"early retirement without its column", SheetKind::kEarlyRetirement,
         "工号,姓名,证件类型,证件号码,收入\n" + Row(1, "5"), 0, "", "分摊年度数"},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        const fs::path path = dir / "l.sqlite";
        {
            // The block closes this ledger before the bytes are read, so they are those of a file
            // at rest.
            Ledger book = Ledger::Open(path);
            ASSERT_EQ(Import(book, SheetKind::kEquity, {2025, 1}, dir / "ok.csv", kLumpHeader + Row(9, "100"))
                          .status,
                      ImportStatus::kImported);
        }
        // Read before the ledger is opened again, so the comparison covers the opening as well as
        // the refused import.
        const std::string before = ReadBytes(path);
        Ledger book = Ledger::Open(path);
        const ImportResult r = Import(book, c.kind, {2025, 2}, dir / "bad.csv", c.csv);
        EXPECT_EQ(r.status, ImportStatus::kRefused) << c.what;
        if (c.row == 0) {
            EXPECT_NE(r.message.find(c.reason), std::string::npos) << c.what << ": " << r.message;
        } else {
            // A single bad row is expected even for the person given twice: the second line is
            // reported and the first is not.
            ASSERT_EQ(r.badRows.size(), 1u) << c.what;
            EXPECT_EQ(r.badRows[0].row, c.row) << c.what;
            EXPECT_EQ(r.badRows[0].column, c.column) << c.what;
            EXPECT_NE(r.badRows[0].reason.find(c.reason), std::string::npos)
                << c.what << ": " << r.badRows[0].reason;
        }
        EXPECT_EQ(ReadBytes(path), before) << c.what;
        // The refusal doesn't leave an empty February behind either.
        EXPECT_FALSE(book.HasMonth({2025, 2})) << c.what;
    }
}

// Follows one person's two equity grants, as March's tax depends on January's: a sheet replaced in
// one month must show in the other.
TEST(LumpSheets, ASheetIsReplacedOnlyWhenAsked)
{
    ScratchDir dir;
    const fs::path path = dir / "l.sqlite";
    Ledger book = Ledger::Open(path);
    ASSERT_EQ(
        Import(book, SheetKind::kEquity, {2025, 1}, dir / "a.csv", kLumpHeader + Row(1, "50000")).status,
        ImportStatus::kImported);
    ASSERT_EQ(
        Import(book, SheetKind::kEquity, {2025, 3}, dir / "b.csv", kLumpHeader + Row(1, "100000")).status,
        ImportStatus::kImported);
    const std::string before = ReadBytes(path);
    // The new sheet differs from the stored one, 0 against 50,000, and still isn't taken without
    // the replace option.
    EXPECT_EQ(Import(book, SheetKind::kEquity, {2025, 1}, dir / "c.csv", kLumpHeader + Row(1, "0")).status,
              ImportStatus::kAlreadyThere);
    EXPECT_EQ(ReadBytes(path), before);
    // Another kind of the month is a sheet of its own.
    EXPECT_EQ(
        Import(book, SheetKind::kSeverance, {2025, 1}, dir / "s.csv", kLumpHeader + Row(1, "10")).status,
        ImportStatus::kImported);
    // January's grant gone, March's is taxed alone: 100,000 × 10 % − 2,520.
    ASSERT_EQ(
        Import(book, SheetKind::kEquity, {2025, 1}, dir / "c.csv", kLumpHeader + Row(1, "0"), true).status,
        ImportStatus::kImported);
    // March's sheet was not imported again, so its tax follows from the grants the ledger now
    // holds. With January's 50,000 it would be 13,080 − 2,480 = 10,600.
    EXPECT_EQ(book.MonthLumps({2025, 3}).at(0).figures.tax, iit::Yuan(7480));
    // January keeps two lines: the equity row, now of income 0, and the severance row, which
    // replacing the equity sheet did not touch.
    EXPECT_EQ(book.MonthLumps({2025, 1}).size(), 2u);
}

} // namespace
