// The month's bonus and labour sheets: their taxes worked by hand, their refusals leaving the
// ledger as it was, replacing them, the report's sections and a person's year of all three.
#include <gtest/gtest.h>

#include <unzip.h>

#include <string>
#include <vector>

#include "ledger/Ledger.h"
#include "store/Schema.h"
#include "tests/ledger/ledger_fixtures.h"

namespace {

using namespace ledger;
using namespace ledger_test;

// The columns after 证件号码 fix the order of the amounts given to Row. The stars are not needed for a
// column to be found: the last refusal case below writes 姓名 and 证件号码 without them, and only 所得项目
// is reported missing.
const std::string kBonusHeader =
    "工号,姓名*,证件类型*,证件号码*,全年一次性奖金额*,免税收入,其他,准予扣除的捐赠额,"
    "减免税额,协定减免,备注\n";
// Here the text after 证件号码 begins with 所得项目, so a labour row's amounts start with the kind of
// payment and 收入 comes second.
const std::string kLabourHeader =
    "工号,姓名*,证件类型*,证件号码*,所得项目*,收入*,免税收入,商业健康保险,税延养老保险,"
    "其他,允许扣除的税费,减免税额,协定减免,备注\n";

// Person n's row: the amounts as the header after 证件号码 has them (text, comma-separated).
std::string Row(int n, const std::string& amounts)
{
    // Amounts may stop early, and the row then has fewer cells than the header: "36000" on a bonus
    // sheet leaves 免税收入 to 备注 out. A gap in the middle needs its commas, as in "36000,,,,80",
    // where 80 lands in 减免税额.
    return std::to_string(n) + ",员工" + std::to_string(n) + ",居民身份证," + PersonId(n) + "," + amounts +
        "\n";
}

// Returns the result unchecked, so a test can expect a refusal as well as a success. The sheet's
// file name matters too, since the ledger's history records it.
ImportResult Import(Ledger& book, SheetKind kind, YearMonth month, const fs::path& sheet,
                    const std::string& csv, bool replace = false)
{
    // ImportSheet takes a path, so the text has to be on disk first. WriteFile truncates, which
    // lets a test use one path again for another month.
    WriteFile(sheet, csv);
    ImportOptions options;
    options.replace = replace;
    return book.ImportSheet(kind, month, sheet, options);
}

// All the cases go in as one sheet, one person to a case, so a figure that leaked from one row to
// the next would show up as a wrong tax.
TEST(IncomeSheets, BonusTaxedOnItsOwnByTheMonthlyTable)
{
    struct Case {
        std::string amounts; // 全年一次性奖金额 .. 协定减免
        std::string taxable, tax;
    };
    // The 12 only picks the bracket; the rate then applies to the whole bonus with the monthly
    // quick deduction taken once. So 36,001 × 10 % = 3,600.10, less 210, is 3,390.10, where 36,000
    // pays 1,080. In the sixth case 1,080 − 1,000 − 100 would be −20 and becomes 0; in the last,
    // 1,000 − 1,500 becomes 0 before any rate is applied.
    const std::vector<Case> cases = {
        {"36000", "36000.00", "1080.00"}, // 3 % of it: 36,000 ÷ 12 is the first bracket's top
        {"36001", "36001.00", "3390.10"}, // 10 % less 210
        {"40000,4000", "36000.00", "1080.00"}, // 免税收入 off the bonus
        {"37000,,500,500", "36000.00", "1080.00"}, // so are 其他 and 准予扣除的捐赠额
        {"36000,,,,80", "36000.00", "1000.00"}, // 减免税额 off the tax
        {"36000,,,,1000,100", "36000.00", "0.00"}, // and 协定减免, never below 0
        {"1000,,1500", "0.00", "0.00"}, // deductions past the bonus leave nothing taxable
    };
    ScratchDir dir;
    Ledger book = Ledger::Open(dir / "l.sqlite");
    std::string sheet = kBonusHeader;
    // Person numbers start at 1 and differ from case to case, because a bonus sheet with the same
    // 证件号码 twice is refused.
    for (std::size_t i = 0; i < cases.size(); ++i)
        sheet += Row(static_cast<int>(i) + 1, cases[i].amounts);
    const ImportResult result = Import(book, SheetKind::kBonus, {2024, 2}, dir / "bonus.csv", sheet);
    ASSERT_EQ(result.status, ImportStatus::kImported) << result.message;
    const MonthReport report = book.Report({2024, 2});
    // The loop below indexes the report by case number, so the sizes have to match before it
    // starts.
    ASSERT_EQ(report.bonus.size(), cases.size());
    Cents total = 0;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const BonusLine& b = report.bonus[i];
        // The report keeps the sheet's order, which is what lets line i be checked against case i.
        EXPECT_EQ(b.idNumber, PersonId(static_cast<int>(i) + 1));
        EXPECT_EQ(iit::FormatMoney(b.figures.taxable), cases[i].taxable) << cases[i].amounts;
        EXPECT_EQ(iit::FormatMoney(b.figures.tax), cases[i].tax) << cases[i].amounts;
        total += b.figures.tax;
    }
    // The lines were just checked against the hand-worked taxes, so their sum is a sound
    // yardstick: 1,080 + 3,390.10 + 1,080 + 1,080 + 1,000 = 7,630.10.
    EXPECT_EQ(report.bonusTax, total);
    EXPECT_TRUE(report.people.empty()); // a month of a bonus and no wages
    EXPECT_EQ(book.Months(), (std::vector<YearMonth>{{2024, 2}}));
}

// Rows of one person with the same 所得项目 make one payment, and the tax is worked on their sum.
// Taxed apart, person 2's 2,000 and 3,000 would give 240 + 440 = 680 instead of 800.
TEST(IncomeSheets, LabourTaxedPerPaymentOfAMonthsRowsAddedTogether)
{
    ScratchDir dir;
    Ledger book = Ledger::Open(dir / "l.sqlite");
    // Row 4 is 5,000 − 1,000 = 4,000, less 800, at 20 % = 640, less 100 = 540. Row 5's four
    // deductions add up to 200, which leaves 2,000 at 20 % = 400.
    const std::string sheet = kLabourHeader + Row(1, "一般劳务报酬所得,3000") + // (3000 − 800) × 20 %
        Row(2, "一般劳务报酬所得,2000") + Row(3, "一般劳务报酬所得,30000") +
        Row(2, "一般劳务报酬所得,3000") + // with person 2's first row: 5000 × 80 % × 20 %
        Row(4, "一般劳务报酬所得,5000,1000,,,,,100") + // 免税收入 off the income, 减免税额 off the tax
        Row(5, "一般劳务报酬所得,3000,,100,50,30,20") + // the deductions off the income: 2800 − 800
        Row(1, "其他非连续劳务报酬,1000"); // another 所得项目: a payment of its own
    const ImportResult result = Import(book, SheetKind::kLabour, {2024, 3}, dir / "labour.csv", sheet);
    ASSERT_EQ(result.status, ImportStatus::kImported) << result.message;
    // Counts the sheet's rows, not persons or payments: seven rows here hold five persons and make
    // six payments.
    EXPECT_EQ(result.people, 7u);
    const MonthReport report = book.Report({2024, 3});
    struct Expected {
        int person;
        std::string kind, income, incomeAmount, tax;
    };
    // Payments stand where their first row stood in the sheet. Person 2's sum therefore comes
    // before person 3, and person 1's second kind comes last.
    const std::vector<Expected> expected = {
        {1, "一般劳务报酬所得", "3000.00", "2200.00", "440.00"},
        {2, "一般劳务报酬所得", "5000.00", "4000.00", "800.00"},
        {3, "一般劳务报酬所得", "30000.00", "24000.00", "5200.00"}, // 30 % less 2,000
        {4, "一般劳务报酬所得", "5000.00", "3200.00", "540.00"},
        {5, "一般劳务报酬所得", "3000.00", "2000.00", "400.00"},
        {1, "其他非连续劳务报酬", "1000.00", "200.00", "40.00"},
    };
    ASSERT_EQ(report.labour.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const LabourPayment& p = report.labour[i];
        EXPECT_EQ(p.idNumber, PersonId(expected[i].person)) << i;
        EXPECT_EQ(p.kind, expected[i].kind) << i;
        EXPECT_EQ(iit::FormatMoney(p.figures.income), expected[i].income) << i;
        EXPECT_EQ(iit::FormatMoney(p.figures.incomeAmount), expected[i].incomeAmount) << i;
        EXPECT_EQ(iit::FormatMoney(p.figures.tax), expected[i].tax) << i;
    }
    // 440 + 800 + 5,200 + 540 + 400 + 40. The month's tax is the same figure because the month has
    // neither wages nor a bonus.
    EXPECT_EQ(iit::FormatMoney(report.labourTax), "7420.00");
    EXPECT_EQ(iit::FormatMoney(report.MonthTax()), "7420.00");
}

TEST(IncomeSheets, RefusedSheetsLeaveTheLedgerAsItWas)
{
    struct Case {
        const char* what;
        SheetKind kind;
        std::string csv;
        // Counted as in the sheet, with the header as row 1, so the first person is row 2.
        int row; // 0: the whole sheet
        std::string column, reason;
        // Last in the struct with a default, so that a case names its month only when it matters.
        // It is not 2024-01 in any case, since the ledger is given that month before the bad sheet
        // arrives.
        YearMonth month = {2024, 6};
    };
    // Several cases put a good row before the bad one, to show that only the offending row is
    // listed. The cases of person 1 lean on the January bonus imported in the loop: it supplies
    // both the year's first bonus and the name 员工1. January 2028 is the first month after separate
    // taxing ends, and it fails the sheet as a whole, not a row.
    const std::vector<Case> cases = {
        {"a second bonus in the year", SheetKind::kBonus, kBonusHeader + Row(2, "100") + Row(1, "5000"), 3,
         "全年一次性奖金额", "2024 年已有全年一次性奖金（2024-01 月）"},
        {"a person twice on a bonus sheet", SheetKind::kBonus, kBonusHeader + Row(2, "100") + Row(2, "200"),
         3, "证件号码", "与第2行的证件号码相同"},
        {"more exempt than bonus", SheetKind::kBonus, kBonusHeader + Row(2, "100,200"), 2, "免税收入",
         "大于"},
        {"an item the rules do not tax per payment", SheetKind::kLabour,
         kLabourHeader + Row(2, "保险营销员佣金收入,3000"), 2, "所得项目", "保险营销员佣金收入"},
        {"a bad check character", SheetKind::kLabour,
         kLabourHeader + Row(2, "一般劳务报酬所得,3000") +
             "9,员工9,居民身份证,110105000000000090,一般劳务报酬所得,1\n",
         3, "证件号码", "校验位不符"},
        {"a name the ledger has otherwise", SheetKind::kLabour,
         kLabourHeader + "1,别人,居民身份证," + PersonId(1) + ",一般劳务报酬所得,3000\n", 2, "姓名", "员工1"},
        {"one number under two names", SheetKind::kLabour,
         kLabourHeader + Row(2, "一般劳务报酬所得,1") + "2,别人,居民身份证," + PersonId(2) +
             ",一般劳务报酬所得,1\n",
         3, "姓名", "与第2行"},
        {"an amount that is not one", SheetKind::kLabour, kLabourHeader + Row(2, "一般劳务报酬所得,3千"), 2,
         "收入", "不是数字"},
        {"a bonus once separate taxing has ended",
         SheetKind::kBonus,
         kBonusHeader + Row(2, "100"),
         0,
         "",
         "全年一次性奖金单独计税执行至 2027-12-31",
         {2028, 1}},
        {"a labour sheet without 所得项目", SheetKind::kLabour,
         "姓名,证件类型,证件号码,收入\n员工2,居民身份证," + PersonId(2) + ",1\n", 0, "",
         "缺少必需的列：所得项目"},
    };
    // A new folder and ledger for each case, so nothing one case did can be the cause of another's
    // refusal.
    for (const Case& c : cases) {
        ScratchDir dir;
        const fs::path path = dir / "l.sqlite";
        {
            // The inner block ends this Ledger's life before the file's bytes are read below.
            Ledger book = Ledger::Open(path);
            ASSERT_EQ(
                Import(book, SheetKind::kBonus, {2024, 1}, dir / "jan.csv", kBonusHeader + Row(1, "36000"))
                    .status,
                ImportStatus::kImported);
        }
        const std::string before = ReadBytes(path);
        // Opened after the snapshot, so the byte comparison at the end covers reopening the ledger
        // as well as the refused import.
        Ledger book = Ledger::Open(path);
        const ImportResult r = Import(book, c.kind, c.month, dir / "bad.csv", c.csv);
        EXPECT_EQ(r.status, ImportStatus::kRefused) << c.what;
        // A fault of the whole sheet is told in the message; a fault of a row is told in badRows
        // with its row and column. Reasons are matched as a part of the text, so wording around
        // them may change.
        if (c.row == 0) {
            EXPECT_NE(r.message.find(c.reason), std::string::npos) << c.what << ": " << r.message;
        } else {
            ASSERT_EQ(r.badRows.size(), 1u) << c.what;
            EXPECT_EQ(r.badRows[0].row, c.row) << c.what;
            EXPECT_EQ(r.badRows[0].column, c.column) << c.what;
            EXPECT_NE(r.badRows[0].reason.find(c.reason), std::string::npos)
                << c.what << ": " << r.badRows[0].reason;
        }
        // Whole bytes are compared, not just the tables' contents, so even a write that left the
        // same rows behind would be caught if it altered the file.
        EXPECT_EQ(ReadBytes(path), before) << c.what;
        EXPECT_FALSE(book.HasMonth(c.month)) << c.what;
    }
}

// The three kinds of sheet share a month but are stored and replaced apart. Each step below would
// fail, or the final report would differ, if an import of one kind touched another.
TEST(IncomeSheets, EachSheetIsReplacedOnItsOwn)
{
    ScratchDir dir;
    Ledger book = Ledger::Open(dir / "l.sqlite");
    const YearMonth march{2024, 3};
    ASSERT_EQ(Import(book, SheetKind::kLabour, march, dir / "l1.csv",
                     kLabourHeader + Row(1, "一般劳务报酬所得,3000"))
                  .status,
              ImportStatus::kImported);
    // The month has labour and no wages: its wages come in as a first import, not a replace.
    ASSERT_EQ(
        Import(book, SheetKind::kWages, march, dir / "w.csv", kSheetHeader + StaffRow(1, "10000")).status,
        ImportStatus::kImported);
    ASSERT_EQ(Import(book, SheetKind::kBonus, march, dir / "b1.csv", kBonusHeader + Row(1, "36000")).status,
              ImportStatus::kImported);

    // The same month and kind again, without replace. The sheet is valid, so the answer must be
    // kAlreadyThere and not a refusal.
    const ImportResult again =
        Import(book, SheetKind::kBonus, march, dir / "b2.csv", kBonusHeader + Row(1, "24000"));
    EXPECT_EQ(again.status, ImportStatus::kAlreadyThere);
    EXPECT_NE(again.message.find("已有 2024-03 月的全年一次性奖金收入表"), std::string::npos)
        << again.message;
    // Replacing the month's own bonus is not a second bonus.
    ASSERT_EQ(
        Import(book, SheetKind::kBonus, march, dir / "b2.csv", kBonusHeader + Row(1, "24000"), true).status,
        ImportStatus::kImported);
    // The new sheet has person 2 only, so person 1's payment has to disappear; if rows were merely
    // added, the report would hold two payments.
    ASSERT_EQ(Import(book, SheetKind::kLabour, march, dir / "l2.csv",
                     kLabourHeader + Row(2, "一般劳务报酬所得,1000"), true)
                  .status,
              ImportStatus::kImported);

    const MonthReport report = book.Report(march);
    ASSERT_EQ(report.people.size(), 1u); // the wages as they came
    ASSERT_EQ(report.bonus.size(), 1u);
    // 24,000 × 3 %, the replacing sheet's figure; the first sheet's would be 1,080.00.
    EXPECT_EQ(iit::FormatMoney(report.bonus[0].figures.tax), "720.00");
    ASSERT_EQ(report.labour.size(), 1u);
    EXPECT_EQ(report.labour[0].idNumber, PersonId(2));
    EXPECT_EQ(book.Months(), (std::vector<YearMonth>{march}));

    // The attempt answered with kAlreadyThere leaves no entry, so five are expected and b2.csv
    // appears once. Wages keep the plain "import", without a kind after it.
    std::vector<std::string> actions;
    for (const HistoryEntry& e : book.History())
        actions.push_back(e.action + " " + e.file);
    EXPECT_EQ(actions,
              (std::vector<std::string>{"import-labour l1.csv", "import w.csv", "import-bonus b1.csv",
                                        "replace-bonus b2.csv", "replace-labour l2.csv"}));
}

// The text in an XLSX file's part, or "" when it has none.
std::string ZipPart(const fs::path& path, const char* part)
{
    unzFile zip = unzOpen(U8(path).c_str());
    std::string text;
    // The order of the tests matters: a null zip must not reach unzLocateFile. The 1 asks for a
    // case-sensitive match of the part's name.
    if (zip != nullptr && unzLocateFile(zip, part, 1) == UNZ_OK && unzOpenCurrentFile(zip) == UNZ_OK) {
        char buffer[4096];
        // unzReadCurrentFile gives the number of bytes read, 0 at the end and a negative number on
        // an error, so both of the latter end the loop.
        for (int n; (n = unzReadCurrentFile(zip, buffer, sizeof buffer)) > 0;)
            text.append(buffer, static_cast<std::size_t>(n));
        unzCloseCurrentFile(zip);
    }
    if (zip != nullptr)
        unzClose(zip);
    return text;
}

// One small month holds all three kinds: wages 5,000 × 3 % = 150, bonus 35,000 × 3 % = 1,050, and
// labour 2,200 × 20 % = 440, together 1,640.
TEST(IncomeSheets, ReportSectionsInEveryFormat)
{
    ScratchDir dir;
    Ledger book = Ledger::Open(dir / "l.sqlite");
    const YearMonth dec{2024, 12};
    ASSERT_EQ(Import(book, SheetKind::kWages, dec, dir / "w.csv", kSheetHeader + StaffRow(1, "10000")).status,
              ImportStatus::kImported);
    ASSERT_EQ(Import(book, SheetKind::kBonus, dec, dir / "b.csv", kBonusHeader + Row(1, "36000,1000")).status,
              ImportStatus::kImported);
    ASSERT_EQ(
        Import(book, SheetKind::kLabour, dec, dir / "l.csv", kLabourHeader + Row(2, "一般劳务报酬所得,3000"))
            .status,
        ImportStatus::kImported);
    const MonthReport report = book.Report(dec);

    // total_tax stays the wages' own 150.00, and month_tax is the sum of all three. The bonus is
    // shown before its exempt part is taken off: 36000.00, not 35000.00.
    const std::string json = ReportJson(report);
    EXPECT_TRUE(
        json.ends_with("\"total_tax\": \"150.00\", \"bonus\": [{\"id_number\": \"" + PersonId(1) +
                       "\", \"name\": \"员工1\", \"bonus\": \"36000.00\", \"exempt\": \"1000.00\", \"tax\": "
                       "\"1050.00\"}], \"labour\": [{\"id_number\": \"" +
                       PersonId(2) +
                       "\", \"name\": \"员工2\", \"kind\": \"一般劳务报酬所得\", \"income\": \"3000.00\", "
                       "\"income_amount\": \"2200.00\", \"tax\": \"440.00\"}], \"bonus_tax\": \"1050.00\", "
                       "\"labour_tax\": \"440.00\", \"month_tax\": \"1640.00\"}\n"))
        << json;

    const std::string text = ReportText(report);
    EXPECT_NE(text.find("\t合计\t\t\t10000.00\t"), std::string::npos) << text; // the wages' table first
    EXPECT_NE(text.find("\n\n全年一次性奖金收入\n工号\t姓名\t"), std::string::npos) << text;
    EXPECT_NE(text.find("\t35000.00\t3%\t0.00\t1050.00\t0.00\t1050.00\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\n\n劳务报酬所得\n工号\t姓名\t证件类型\t证件号码\t所得项目\t"), std::string::npos)
        << text;
    EXPECT_TRUE(text.ends_with("\n\n本月扣缴税额合计\t1640.00\n")) << text;
    const std::string csv = ReportCsv(report);
    EXPECT_NE(csv.find("\r\n\r\n劳务报酬所得\r\n"), std::string::npos);
    // The search starts at byte 3, past the leading mark, so a section that brought its own mark
    // along would be found.
    EXPECT_EQ(csv.find("\xEF\xBB\xBF", 3), std::string::npos); // one byte-order mark, at the start

    const fs::path xlsx = dir / "dec.xlsx";
    WriteReport(report, ReportFormat::kXlsx, xlsx);
    const std::string workbook = ZipPart(xlsx, "xl/workbook.xml");
    EXPECT_NE(workbook.find("name=\"2024-12\""), std::string::npos) << workbook;
    EXPECT_NE(workbook.find("name=\"全年一次性奖金收入\""), std::string::npos) << workbook;
    EXPECT_NE(workbook.find("name=\"劳务报酬所得\""), std::string::npos) << workbook;
    // The labour sheet is the third, after the wages and the bonus. Its tax is a number cell,
    // hence 440 and not the text 440.00.
    EXPECT_NE(ZipPart(xlsx, "xl/worksheets/sheet3.xml").find("<v>440</v>"), std::string::npos);
}

TEST(IncomeSheets, APersonsYearHasAllThreeAndTheSettlementTheyComeTo)
{
    ScratchDir dir;
    Ledger book = Ledger::Open(dir / "l.sqlite");
    // Twelve months of 10,000 less the 5,000 allowance come to the 60,000 taxable checked below.
    // w.csv is overwritten for each month.
    for (int m = 1; m <= 12; ++m)
        ASSERT_EQ(
            Import(book, SheetKind::kWages, {2024, m}, dir / "w.csv", kSheetHeader + StaffRow(1, "10000"))
                .status,
            ImportStatus::kImported);
    ASSERT_EQ(
        Import(book, SheetKind::kBonus, {2024, 1}, dir / "b.csv", kBonusHeader + Row(1, "36000")).status,
        ImportStatus::kImported);
    ASSERT_EQ(Import(book, SheetKind::kLabour, {2024, 5}, dir / "l.csv",
                     kLabourHeader + Row(1, "一般劳务报酬所得,3000"))
                  .status,
              ImportStatus::kImported);
    const std::optional<PersonIncomeYear> year = book.PersonIncomes(2024, PersonId(1));
    ASSERT_TRUE(year);
    ASSERT_TRUE(year->wages);
    EXPECT_EQ(year->wages->months.size(), 12u);
    EXPECT_EQ(iit::FormatMoney(year->wages->totalTax), "3480.00"); // 60,000 taxable: 10 % less 2,520
    ASSERT_EQ(year->bonus.size(), 1u);
    EXPECT_EQ(year->bonus[0].month, (YearMonth{2024, 1}));
    ASSERT_EQ(year->labour.size(), 1u);
    EXPECT_EQ(year->labour[0].month, (YearMonth{2024, 5}));
    // 120,000 of wages and 3,000 of labour at 80 %, less 60,000: 62,400 at 10 % less 2,520. The
    // 3,480 and 440 withheld leave 200 to get back; the bonus is taxed on its own.
    const iit::AnnualSettlement& s = year->settlement;
    // 120,000 + 3,000 × 80 % = 122,400. Withholding took 800 off the 3,000 and taxed 2,200, but
    // the year's settlement counts 2,400 of it, so the two must not share one figure.
    EXPECT_EQ(iit::FormatMoney(s.incomeAmount), "122400.00");
    EXPECT_EQ(iit::FormatMoney(s.taxable), "62400.00");
    EXPECT_EQ(iit::FormatMoney(s.tax), "3720.00");
    EXPECT_EQ(iit::FormatMoney(s.bonusTax), "1080.00");
    // 3,480 + 440; the bonus's 1,080 stays out, as its income does. The balance is tax less
    // prepaid, 3,720 − 3,920, so a negative one is money to get back.
    EXPECT_EQ(iit::FormatMoney(s.prepaid), "3920.00");
    EXPECT_EQ(iit::FormatMoney(s.balance), "-200.00");
    EXPECT_EQ(s.filing, iit::Filing::kRefund);
    // The window's year of wages has the bonus both ways: joined to December's 60,000 taxable it
    // would add 36,000 at 10 %.
    ASSERT_TRUE(year->wages->bonus);
    // Joined to the wages, 96,000 × 10 % − 2,520 = 7,080, which is 3,600 above the wages' 3,480.
    // Separately the bonus costs 1,080.
    EXPECT_EQ(iit::FormatMoney(year->wages->bonus->separateTax), "1080.00");
    EXPECT_EQ(iit::FormatMoney(year->wages->bonus->combinedTax), "3600.00");

    // Labour alone is a year too; a year with nothing is none.
    const std::optional<PersonIncomeYear> other = (Import(book, SheetKind::kLabour, {2024, 6}, dir / "l2.csv",
                                                          kLabourHeader + Row(2, "一般劳务报酬所得,3000")),
                                                   book.PersonIncomes(2024, PersonId(2)));
    // The comma expression above runs the import first and drops its result, so an import that
    // failed to take would show here as a missing year.
    ASSERT_TRUE(other);
    EXPECT_FALSE(other->wages);
    EXPECT_EQ(iit::FormatMoney(other->settlement.prepaid), "440.00");
    // Person 1 is in the ledger, but with nothing in 2023: knowing the person is not enough to
    // make a year.
    EXPECT_FALSE(book.PersonIncomes(2023, PersonId(1)));
}

// A ledger of the version before the bonus and labour tables takes them on opening.
TEST(IncomeSheets, AnOlderLedgerIsUpgradedToTakeThem)
{
    ScratchDir dir;
    const fs::path path = dir / "l.sqlite";
    // Leaving the last migration off this list makes a ledger one version old, so the test follows
    // the list as it grows.
    const std::span<const Migration> own = schema::Migrations();
    // Made at the version before this one (whose rows this Talvex no longer writes: a ledger of
    // that version with rows is data/v4's).
    Ledger::Open(path, Ledger::OpenMode::kCreate, own.first(own.size() - 1));
    // Opened without a list of migrations this time, so the missing step is applied, and the
    // history gains its "upgrade" entry.
    Ledger book = Ledger::Open(path, Ledger::OpenMode::kExisting);
    EXPECT_EQ(book.History().back().action, "upgrade");
    // Wages go in through ImportMonth and the bonus through ImportSheet, to show that both work on
    // an upgraded ledger and meet in one month's report.
    WriteFile(dir / "w.csv", kSheetHeader + StaffRow(1, "10000"));
    ASSERT_EQ(book.ImportMonth({2024, 1}, dir / "w.csv").status, ImportStatus::kImported);
    ASSERT_EQ(
        Import(book, SheetKind::kBonus, {2024, 1}, dir / "b.csv", kBonusHeader + Row(1, "36000")).status,
        ImportStatus::kImported);
    // Wages of 5,000 taxable at 3 % are 150, and the bonus of 36,000 at 3 % is 1,080.
    EXPECT_EQ(book.Report({2024, 1}).MonthTax(), iit::Yuan(150 + 1080));
}

} // namespace
