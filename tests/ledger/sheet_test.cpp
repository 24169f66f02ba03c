// Reading sheets (CSV in UTF-8 or GB18030, XLSX with shared and inline strings) and checking
// every cell of a pay sheet.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include <xlsxwriter.h>

#include "formats/PaySheet.h"
#include "formats/Sheet.h"
#include "tests/ledger/ledger_fixtures.h"
#include "tests/ledger/xls_writer.h"
#include "tests/ledger/xlsx_parts.h"

namespace {

using namespace ledger;
using namespace ledger_test;

std::vector<std::vector<std::string>> Cells(const Sheet& sheet)
{
    std::vector<std::vector<std::string>> cells;
    for (std::size_t r = 0; r < sheet.size(); ++r) {
        std::vector<std::string>& row = cells.emplace_back();
        for (std::size_t c = 0; c < sheet[r].size(); ++c)
            row.emplace_back(sheet[r][c]);
    }
    return cells;
}

TEST(Sheet, CsvRecordsAndTheirRowNumbers)
{
    // A quoted cell may hold commas, quotes and line ends; the record is still one row, and the
    // rows after it are numbered as a spreadsheet shows them.
    const Sheet sheet = ParseCsv("\xEF\xBB\xBF"
                                 "a,\"b,1\",\"say \"\"hi\"\"\"\r\n\"two\nlines\",x\r\n\r\nlast");
    ASSERT_EQ(sheet.size(), 4u);
    EXPECT_EQ(Cells(sheet),
              (std::vector<std::vector<std::string>>{
                  {"a", "b,1", "say \"hi\""}, {"two\nlines", "x"}, {""}, {"last"}}));
    EXPECT_EQ(sheet[3].number, 4);
    // Text after a closing quote joins the cell.
    EXPECT_EQ(Cells(ParseCsv("\"ab\"cd,\"x\"\"\",y\n\"open,\"\"\nend\"")),
              (std::vector<std::vector<std::string>>{{"abcd", "x\"", "y"}, {"open,\"\nend"}}));
}

TEST(Sheet, Gb18030CsvFixture)
{
    // Saved as a spreadsheet program on Chinese Windows saves it: GB18030, no byte-order mark.
    const Sheet sheet = ReadSheet(fs::path(TALVEX_LEDGER_TEST_DATA) / "gb18030.csv");
    const ParsedSheet<PayRow> parsed = ParsePaySheet(sheet);
    ASSERT_TRUE(parsed.bad.empty()) << parsed.bad[0].reason;
    ASSERT_EQ(parsed.rows.size(), 2u);
    EXPECT_EQ(parsed.rows[0].name, "张三");
    EXPECT_EQ(parsed.rows[0].idType, "居民身份证");
    EXPECT_EQ(parsed.rows[0].amounts[kIncome], 1500000);
    EXPECT_EQ(parsed.rows[1].name, "欧阳娜娜");
    EXPECT_EQ(parsed.rows[1].row, 4);
}

TEST(Sheet, NeitherUtf8NorGb18030IsRefused) { EXPECT_THROW(ParseCsv("\x81\x30\xFF\xFF,\n"), SheetError); }

std::string RefusalOf(const std::function<Sheet()>& read)
{
    try {
        read();
    } catch (const SheetError& e) {
        return e.what();
    }
    return "(read)";
}

TEST(Sheet, HostileCsvIsRefused)
{
    // Five people; the third one's note opens a quote that is never closed.
    std::string unclosed = "姓名,证件类型,证件号码,本期收入,备注\n";
    for (int p = 1; p <= 5; ++p)
        unclosed += "员工" + std::to_string(p) + ",居民身份证," + PersonId(p) + ",100," +
            (p == 3 ? "\"调薪" : "") + "\n";
    const std::pair<std::string, const char*> cases[] = {
        {unclosed, "第 4 行第 5 列（E4）的引号直到文件末尾都没有闭合"},
        {"\xEF\xBB\xBF姓名\n" + std::string("\xD5\xC5\xC8\xFD"),
         "第 2 行第 1 列（A2）不是有效的 UTF-8 文字"}, // GB18030
        {"\xEF\xBB\xBF"
         "a,b\nc,d\xFF\n",
         "第 2 行第 2 列（B2）不是有效的 UTF-8 文字"},
        {std::string(kMaxColumns, ',') + "\n", "第 1 行第 1001 列（ALM1）超过列数上限（1000 列）"},
        {"a," + std::string(kMaxCellChars + 1, 'x'), "第 1 行第 2 列（B1）的文字超过上限（32767 个字符）"},
        {std::string(kMaxRows + 1, '\n'), "行数超过上限（1048576 行）"},
        {std::string(100'000'000, '\n'), "行数超过上限（1048576 行）"},
    };
    for (const auto& [csv, refusal] : cases)
        EXPECT_THAT(RefusalOf([&] { return ParseCsv(csv); }), testing::HasSubstr(refusal))
            << csv.substr(0, 40);

    // Just inside the limits is a sheet: a cell of 32,767 characters of three bytes each, and
    // Excel's last row.
    std::string longest;
    for (std::size_t c = 0; c < kMaxCellChars; ++c)
        longest += "调";
    EXPECT_EQ(ParseCsv(longest)[0][0].size(), 3 * kMaxCellChars);
    EXPECT_EQ(ParseCsv(std::string(kMaxRows, '\n')).size(), kMaxRows);

    // A file too big is refused before it is read.
    ScratchDir dir;
    WriteFile(dir / "big.csv", "");
    fs::resize_file(dir / "big.csv", kMaxTextBytes + 1);
    EXPECT_EQ(RefusalOf([&] { return ReadSheet(dir / "big.csv"); }),
              (dir / "big.csv").string() + "：文件超过上限（256 MB）");
}

TEST(Sheet, HostileXlsxIsRefused)
{
    // The compression bombs unpack just past their limits; fuzz/make_sheet_seeds.py writes them.
    const fs::path seeds(TALVEX_SHEET_SEEDS);
    const std::pair<const char*, const char*> cases[] = {
        {"empty_rows.xlsx", "行数超过上限（1048576 行）"},
        {"empty_shared_strings.xlsx", "共享字符串个数超过上限（16777216 个）"},
        {"long_cell.xlsx", "第 1 行第 1 列（A1）的文字超过上限（32767 个字符）"},
        {"column_xfd.xlsx", "第 1 行第 16384 列（XFD1）超过列数上限（1000 列）"},
        {"same_cell_twice.xlsx", "第 2 行第 4 列（D2）出现了两次"},
        {"shared_index_past_end.xlsx", "第 5 行第 4 列（D5）引用了不存在的共享字符串"},
        {"bad_utf8.xlsx", "第 1 行第 1 列（A1）有不是 UTF-8 的文字"},
        {"cell_in_another_row.xlsx", "第 2 行第 1 列（A2）写在第 2 行里，却标为第 7 行"},
    };
    for (const auto& [file, refusal] : cases) {
        const std::string got = RefusalOf([&] { return ReadSheet(seeds / file); });
        EXPECT_THAT(got, testing::StartsWith((seeds / file).string() + "：")) << file;
        EXPECT_THAT(got, testing::HasSubstr(refusal)) << file;
    }
}

TEST(Sheet, XlsxCellsTakenByTheirReferenceInAnyOrder)
{
    // E2 is written before D2.
    const Sheet sheet = ReadSheet(fs::path(TALVEX_SHEET_SEEDS) / "out_of_order.xlsx");
    ASSERT_EQ(sheet.size(), 1u);
    EXPECT_EQ(sheet[0].number, 2);
    EXPECT_EQ(Cells(sheet), (std::vector<std::vector<std::string>>{{"", "", "", "d", "e"}}));
}

// Writes a small workbook: a note row above the header, strings and numbers, and a second sheet
// that must not be read. constant_memory makes libxlsxwriter write inline strings.
void WriteWorkbook(const fs::path& path, bool inlineStrings)
{
    lxw_workbook_options options = {};
    options.constant_memory = inlineStrings ? LXW_TRUE : LXW_FALSE;
    lxw_workbook* book = workbook_new_opt(U8(path).c_str(), &options);
    lxw_worksheet* first = workbook_add_worksheet(book, "工资");
    worksheet_write_string(first, 0, 0, "说明：请勿修改表头", nullptr);
    const char* header[] = {"姓名", "证件类型", "证件号码", "本期收入", "住房公积金"};
    for (lxw_col_t c = 0; c < 5; ++c)
        worksheet_write_string(first, 2, c, header[c], nullptr);
    worksheet_write_string(first, 3, 0, "李四", nullptr);
    worksheet_write_string(first, 3, 1, "外国护照", nullptr);
    worksheet_write_string(first, 3, 2, "E12345678", nullptr);
    worksheet_write_number(first, 3, 3, 8000.01, nullptr);
    worksheet_write_number(first, 3, 4, 0.1 + 0.2, nullptr); // stored as 0.30000000000000004
    lxw_worksheet* second = workbook_add_worksheet(book, "其他");
    worksheet_write_string(second, 0, 0, "姓名", nullptr);
    ASSERT_EQ(workbook_close(book), LXW_NO_ERROR);
}

TEST(Sheet, XlsxFirstSheetWithSharedAndInlineStrings)
{
    ScratchDir dir;
    for (const bool inlineStrings : {false, true}) {
        const fs::path file = dir / (inlineStrings ? "inline.xlsx" : "shared.xlsx");
        WriteWorkbook(file, inlineStrings);
        const ParsedSheet<PayRow> parsed = ParsePaySheet(ReadSheet(file));
        ASSERT_TRUE(parsed.bad.empty()) << inlineStrings;
        ASSERT_EQ(parsed.rows.size(), 1u);
        const PayRow& row = parsed.rows[0];
        EXPECT_EQ(row.row, 4);
        EXPECT_EQ(row.name, "李四");
        EXPECT_EQ(row.idNumber, "E12345678");
        EXPECT_EQ(row.amounts[kIncome], 800001);
        EXPECT_EQ(row.amounts[kHousingFund], 30);
    }
}

// A cell whose figure the file does not hold is refused, naming it; one that holds its figure
// (a formula's kept result, its empty text) reads as that.
TEST(Sheet, XlsxCellsWithoutTheirFigureAreRefusedNamingThem)
{
    const std::string refusedFormula = "第 5 行第 3 列（C5）是公式，但文件中没有保存它的计算结果";
    const std::pair<std::string, std::string> cases[] = {
        {"<c r=\"C5\"><f>SUM(A5:B5)</f></c>", refusedFormula},
        {"<c r=\"C5\"><f>SUM(A5:B5)</f><v></v></c>", refusedFormula}, // as some libraries write it
        {"<c r=\"C5\" t=\"str\"><f>A1</f></c>", refusedFormula},
        {"<c r=\"C5\" t=\"b\"><v>1</v></c>", "第 5 行第 3 列（C5）是逻辑值 TRUE，不是数字或文字"},
        {"<c r=\"C5\" t=\"b\"><f>1=0</f><v>0</v></c>", "第 5 行第 3 列（C5）是逻辑值 FALSE，不是数字或文字"},
        {"<c r=\"C5\"><f>SUM(A5:B5)</f><v>3000.5</v></c>", "3000.5"},
        {"<c r=\"C5\" t=\"str\"><f>IF(A5=\"\",\"\",A5)</f><v></v></c>", ""},
        {"<c r=\"C5\" t=\"e\"><f>1/0</f><v>#DIV/0!</v></c>", "#DIV/0!"},
        {"<c r=\"C5\" t=\"b\"/>", ""},
    };
    ScratchDir dir;
    for (const auto& [cell, outcome] : cases) {
        WriteXlsxParts(dir / "c.xlsx", {{"工资", "", InlineRow(5, {"x"}, cell)}});
        fs::path file = dir / "c.xlsx";
        if (outcome.starts_with("第 ")) {
            EXPECT_EQ(
                RefusalOf([&] { return ReadSheet(file); }),
                file.string() + "：" + outcome +
                    (outcome == refusedFormula ? "：请在表格程序中打开此文件，重新计算后保存，再导入" : ""))
                << cell;
        } else {
            const Sheet sheet = ReadSheet(file);
            ASSERT_EQ(sheet.size(), 1u) << cell;
            EXPECT_EQ(sheet[0][2], outcome) << cell;
        }
        fs::remove(file);
    }
}

TEST(Sheet, XlsxFirstVisibleSheetIsRead)
{
    ScratchDir dir;
    const fs::path file = dir / "hidden.xlsx";
    WriteXlsxParts(file,
                   {{"去年", "hidden", InlineRow(1, {"去年"})},
                    {"辅助", "veryHidden", InlineRow(1, {"辅助"})},
                    {"工资", "", InlineRow(1, {"工资"})},
                    {"其他", "", InlineRow(1, {"其他"})}});
    EXPECT_EQ(Cells(ReadSheet(file)), (std::vector<std::vector<std::string>>{{"工资"}}));
    WriteXlsxParts(file, {{"去年", "hidden", InlineRow(1, {"去年"})}});
    EXPECT_EQ(RefusalOf([&] { return ReadSheet(file); }),
              file.string() + "：工作簿的工作表都是隐藏的：请在表格程序中取消隐藏要导入的工作表");
}

// Rows a clerk hid are read like the others, and the warning names them; hidden rows above the
// header or without anything in them are not named.
TEST(PaySheet, HiddenRowsAreReadAndNamed)
{
    const std::vector<std::string> header = {"姓名", "证件类型", "证件号码", "本期收入"};
    const auto person = [](int n) {
        return std::vector<std::string>{"员工" + std::to_string(n), "外国护照", "E" + std::to_string(n),
                                        "100"};
    };
    const std::string hidden = " hidden=\"1\"";
    ScratchDir dir;
    const fs::path file = dir / "hidden_rows.xlsx";
    WriteXlsxParts(file,
                   {{"工资", "",
                     InlineRow(1, {"说明"}, "", hidden) + InlineRow(2, header) + InlineRow(3, person(3)) +
                         InlineRow(4, person(4), "", hidden) + InlineRow(5, {}, "", hidden) +
                         InlineRow(6, person(6), "", " hidden=\"true\"")}});
    const ParsedSheet<PayRow> parsed = ParsePaySheet(ReadSheet(file));
    ASSERT_TRUE(parsed.bad.empty()) << parsed.bad[0].reason;
    EXPECT_EQ(parsed.rows.size(), 3u);
    EXPECT_EQ(parsed.warnings, std::vector<std::string>{"第 4、6 行在文件中是隐藏的，已同其他行一样读入"});

    std::string many;
    for (int r = 3; r <= 30; ++r)
        many += InlineRow(r, person(r), "", hidden);
    WriteXlsxParts(file, {{"工资", "", InlineRow(2, header) + many}});
    EXPECT_EQ(
        ParsePaySheet(ReadSheet(file)).warnings,
        std::vector<std::string>{"第 3、4、5、6、7、8、9、10、11、12、13、14、15、16、17、18、19、20、21、22 "
                                 "行等 28 行在文件中是隐藏的，已同其他行一样读入"});

    // The same rows shown: no word.
    WriteXlsxParts(file, {{"工资", "", InlineRow(2, header) + InlineRow(3, person(3))}});
    EXPECT_TRUE(ParsePaySheet(ReadSheet(file)).warnings.empty());
}

// A header saved as UTF-8 over rows pasted from a GB18030 file: the whole is read as GB18030,
// which garbles the header; the refusal says why, naming the first row of the other encoding.
TEST(PaySheet, AUtf8HeaderOverGb18030RowsIsNamedAsMixed)
{
    const std::string gbName = "\xD5\xC5\xC8\xFD"; // 张三
    const std::pair<std::string, std::string> cases[] = {
        {"姓名,证件类型,证件号码,本期收入\n" + gbName + ",外国护照,E1,100\n", "第 2 行起"},
        {"工资表\n姓名,证件类型,证件号码,本期收入\n李四,外国护照,E2,100\n" + gbName + ",外国护照,E1,100\n",
         "第 4 行起"},
    };
    for (const auto& [csv, row] : cases) {
        try {
            ParsePaySheet(ParseCsv(csv));
            ADD_FAILURE() << row;
        } catch (const SheetError& e) {
            // Read as GB18030, UTF-8 text is often not even that.
            EXPECT_THAT(
                e.what(),
                testing::EndsWith("文件的文字编码不统一，前面的行是 UTF-8，" + row +
                                  "有别的编码（如 GB18030）的文字；请把整个文件另存为同一种编码后再导入"));
        }
    }
    // ASCII rows before GB18030 ones are no mixture; a sheet without a header says just that.
    const ParsedSheet<PayRow> gb =
        ParsePaySheet(ParseCsv("note,,,\n\xD0\xD5\xC3\xFB,\xD6\xA4\xBC\xFE\xC0\xE0\xD0\xCD,"
                               "\xD6\xA4\xBC\xFE\xBA\xC5\xC2\xEB,\xB1\xBE\xC6\xDA\xCA\xD5\xC8\xEB\n" +
                               gbName + ",\xCD\xE2\xB9\xFA\xBB\xA4\xD5\xD5,E1,100\n"));
    ASSERT_EQ(gb.rows.size(), 1u);
    EXPECT_EQ(gb.rows[0].name, "张三");
    EXPECT_THAT(RefusalOf([] { return ParsePaySheet(ParseCsv("甲,乙\n1,2\n")), Sheet(); }),
                "找不到标题行：没有哪一行同时有 姓名 和 证件号码");
}

// An 18-digit number typed into a number cell keeps 15 digits: refused, naming what is left,
// rather than checked as a number of its own or taken for another row's person.
TEST(PaySheet, AnIdNumberThatLostDigitsInANumberCellIsRefused)
{
    ScratchDir dir;
    const XlsRows xls = {
        {std::string("姓名"), std::string("证件类型"), std::string("证件号码"), std::string("本期收入")},
        {std::string("甲"), std::string("居民身份证"), 110101199001011234.0, 100.0},
        {std::string("乙"), std::string("外国护照"), 110101199001011237.0, 100.0},
        {std::string("丙"), std::string("居民身份证"), 110105491231002.0, 100.0}};
    WriteFile(dir / "ids.xls", XlsFile(xls));
    std::string xlsx = InlineRow(1, {"姓名", "证件类型", "证件号码", "本期收入"});
    xlsx += InlineRow(2, {"甲", "居民身份证"},
                      "<c r=\"C2\"><v>1.10101199001011E+17</v></c><c r=\"D2\"><v>100</v></c>");
    xlsx += InlineRow(3, {"乙", "外国护照"},
                      "<c r=\"C3\"><v>110101199001011237</v></c><c r=\"D3\"><v>100</v></c>");
    xlsx += InlineRow(4, {"丙", "居民身份证"},
                      "<c r=\"C4\"><v>110105491231002</v></c><c r=\"D4\"><v>100</v></c>");
    WriteXlsxParts(dir / "ids.xlsx", {{"工资", "", xlsx}});
    const std::string lost =
        "以数字保存，15 位之后的数字已丢失：110101199001011000；请把这一列设为文本，重新填写完整的号码";
    for (const char* file : {"ids.xls", "ids.xlsx"}) {
        const ParsedSheet<PayRow> parsed = ParsePaySheet(ReadSheet(dir / file));
        ASSERT_EQ(parsed.bad.size(), 3u) << file;
        EXPECT_EQ(parsed.bad[0].row, 2) << file;
        EXPECT_EQ(parsed.bad[0].column, "证件号码") << file;
        EXPECT_EQ(parsed.bad[0].reason, lost) << file;
        EXPECT_EQ(parsed.bad[1].row, 3) << file; // not "the same as row 2's"
        EXPECT_EQ(parsed.bad[1].reason, lost) << file;
        // 15 digits are all kept: the old number's own refusal.
        EXPECT_EQ(parsed.bad[2].reason, "是15位的旧居民身份证号码，请填写18位号码：110105491231002") << file;
        EXPECT_TRUE(parsed.rows.empty()) << file;
    }
}

TEST(Sheet, DamagedXlsxIsRefused)
{
    ScratchDir dir;
    WriteWorkbook(dir / "good.xlsx", false);
    std::string bytes = ReadBytes(dir / "good.xlsx");
    bytes.resize(bytes.size() / 2);
    WriteFile(dir / "cut.xlsx", bytes);
    EXPECT_THROW(ReadSheet(dir / "cut.xlsx"), SheetError);
}

TEST(Sheet, SpreadsheetNumbersAsExactDecimals)
{
    const std::pair<const char*, const char*> cases[] = {
        {"8000.0100000000002", "8000.01"},
        {"0.30000000000000004", "0.3"},
        {"1234", "1234"},
        {"1.5E-2", "0.015"},
        {"1.2345E+3", "1234.5"},
        {"99999999999999.99", "100000000000000"},
        {"0.99999999999999999", "1"},
        {"-12.5", "-12.5"},
        {"0", "0"},
        {"abc", ""},
        {"1e", ""},
    };
    for (const auto& [stored, shown] : cases)
        EXPECT_EQ(SpreadsheetNumberText(stored), shown) << stored;
}

TEST(Sheet, ResidentIdCheckCharacter)
{
    EXPECT_TRUE(IsResidentIdNumber("11010519491231002X"));
    EXPECT_TRUE(IsResidentIdNumber("11010519491231002x"));
    EXPECT_TRUE(IsResidentIdNumber(PersonId(7)));
    EXPECT_FALSE(IsResidentIdNumber("110105194912310021"));
    EXPECT_FALSE(IsResidentIdNumber("11010519491231002"));
    EXPECT_FALSE(IsResidentIdNumber("1101051949123100AX"));
}

// A name or 工号 a report's CSV wrote with the leading ' that keeps spreadsheets from running it
// reads back as it was; a ' before anything else is the name's own.
TEST(PaySheet, TextGuardedFromSpreadsheetsReadsBackAsWritten)
{
    const ParsedSheet<PayRow> parsed = ParsePaySheet(ParseCsv("工号,姓名,证件类型,证件号码,本期收入\n"
                                                              "'-7,'=HYPERLINK(1),外国护照,E1,100\n"
                                                              "'07,'@me,外国护照,E2,100\n"));
    ASSERT_TRUE(parsed.bad.empty()) << parsed.bad[0].reason;
    ASSERT_EQ(parsed.rows.size(), 2u);
    EXPECT_EQ(parsed.rows[0].employeeNumber, "-7");
    EXPECT_EQ(parsed.rows[0].name, "=HYPERLINK(1)");
    EXPECT_EQ(parsed.rows[1].employeeNumber, "'07");
    EXPECT_EQ(parsed.rows[1].name, "@me");
}

// A big sheet is read in parts at once, and told as one read in turn: a number repeated far from
// its first row, in a row with other bad cells, blank lines skipped.
TEST(PaySheet, ABigSheetReadInPartsIsCheckedInTheFilesOrder)
{
    const std::string heading = "工号,姓名,证件类型,证件号码,本期收入\n";
    const std::string noName = "EX,,居民身份证," + PersonId(90000) + ",100\n";
    const std::string repeat = "E1,员工\t1,居民身份证," + PersonId(1) + ",abc\n";
    std::string csv = heading;
    int line = 1;
    std::vector<int> badLines;
    for (int i = 1; i <= 50000; ++i) {
        if (i == 20000) {
            csv += ",,,,\n";
            ++line;
        }
        for (const auto& [at, text] : {std::pair{30000, &noName}, std::pair{45000, &repeat}})
            if (i == at) {
                csv += *text;
                badLines.push_back(++line);
            }
        csv +=
            "E" + std::to_string(i) + ",员工" + std::to_string(i) + ",居民身份证," + PersonId(i) + ",5000\n";
        ++line;
    }
    const ParsedSheet<PayRow> big = ParsePaySheet(ParseCsv(csv));
    EXPECT_EQ(big.dataRows, 50002u);
    ASSERT_EQ(big.rows.size(), 50000u);
    for (std::size_t k = 0; k < big.rows.size(); k += 997)
        EXPECT_EQ(big.rows[k].idNumber, PersonId(static_cast<int>(k) + 1));
    EXPECT_EQ(big.rows.back().idNumber, PersonId(50000));
    // A row's reasons in the order of its cells' checks: its person, a repeat, its amounts.
    const std::vector<std::pair<int, std::string>> expected = {
        {badLines[0], "姓名"}, {badLines[1], "姓名"}, {badLines[1], "证件号码"}, {badLines[1], "本期收入"}};
    ASSERT_EQ(big.bad.size(), expected.size());
    for (std::size_t b = 0; b < big.bad.size(); ++b) {
        EXPECT_EQ(big.bad[b].row, expected[b].first) << b;
        EXPECT_EQ(big.bad[b].column, expected[b].second) << b;
    }
    EXPECT_EQ(big.bad[2].reason, "与第2行的证件号码相同");
}

TEST(PaySheet, FindsTheHeaderAndColumnsByName)
{
    // Notes above the header, columns in another order, required marks, full-width parentheses,
    // and a column of no use named in a warning.
    const Sheet sheet = ParseCsv("正常工资薪金所得,,,\n"
                                 "填表说明：姓名 证件号码,,,\n"
                                 "序号,本期收入,*证件号码*,企业（职业）年金,姓名*,证件类型,适用6万元减除\n"
                                 "1,\" 9,000.50 \"," +
                                 PersonId(1) + ",100,员工1,居民身份证,是\n");
    const ParsedSheet<PayRow> parsed = ParsePaySheet(sheet);
    ASSERT_TRUE(parsed.bad.empty()) << parsed.bad[0].reason;
    ASSERT_EQ(parsed.rows.size(), 1u);
    EXPECT_EQ(parsed.rows[0].row, 4);
    EXPECT_EQ(parsed.rows[0].amounts[kIncome], 900050);
    EXPECT_EQ(parsed.rows[0].amounts[kAnnuity], 10000);
    EXPECT_TRUE(parsed.rows[0].lowIncome);
    EXPECT_EQ(parsed.warnings, std::vector<std::string>{"已忽略无法识别的列：序号"});

    EXPECT_THROW(ParsePaySheet(ParseCsv("姓名,证件号码\n")), SheetError); // no 证件类型 or 本期收入
    EXPECT_THROW(ParsePaySheet(ParseCsv("姓名,证件类型,本期收入\n")), SheetError); // no header row
}

TEST(PaySheet, EveryKindOfBadCellIsListed)
{
    const std::string good = PersonId(1);
    const std::string sheet = "姓名,证件类型,证件号码,本期收入,失业保险费,适用6万元减除\n" // row 1
                              "员工1,居民身份证," +
        good +
        ",100,,\n" // 2: good
        ",居民身份证," +
        PersonId(2) +
        ",100,,\n" // 3
        "员工3,居民身份证,110105194912310021,100,,\n" // 4
        "员工4,外国护照,E1,,,\n" // 5
        "员工5,外国护照,E2,1.234,,\n" // 6
        "员工6,外国护照,E3,-5,,\n" // 7
        "员工7,外国护照,E4,12元,,\n" // 8
        "员工8,居民身份证," +
        good +
        ",100,,\n" // 9
        "员工9,外国护照,E5,100,1e3,\n" // 10
        "员工10,外国护照,E6,100,,也许\n" // 11
        ",,,,,\n" // 12: empty, skipped
        "员工11,外国护照,E7,100000000000000.00,,\n"; // 13
    const ParsedSheet<PayRow> parsed = ParsePaySheet(ParseCsv(sheet));
    std::vector<std::string> got;
    for (const BadRow& b : parsed.bad)
        got.push_back(std::to_string(b.row) + " " + b.column + ": " + b.reason);
    EXPECT_EQ(got,
              (std::vector<std::string>{
                  "3 姓名: 必填，但为空",
                  "4 证件号码: 不是有效的居民身份证号码（校验位不符）：110105194912310021",
                  "5 本期收入: 必填，但为空",
                  "6 本期收入: 小数超过两位：1.234",
                  "7 本期收入: 金额为负：-5",
                  "8 本期收入: 不是数字：12元",
                  "9 证件号码: 与第2行的证件号码相同",
                  "10 失业保险费: 不是数字：1e3",
                  "11 适用6万元减除: 应为 是、否、1、0 或空：也许",
                  "13 本期收入: 金额过大：100000000000000.00",
              }));
    ASSERT_EQ(parsed.rows.size(), 1u);
    EXPECT_EQ(parsed.dataRows, 11u);
}

TEST(PaySheet, ANumberWithASmallXIsTheSameNumber)
{
    std::string small = PersonId(8); // its check character is X
    ASSERT_EQ(small.back(), 'X');
    small.back() = 'x';
    const ParsedSheet<PayRow> parsed =
        ParsePaySheet(ParseCsv("姓名,证件类型,证件号码,本期收入\n"
                               "员工8,居民身份证," +
                               small + ",100\n员工8,居民身份证," + PersonId(8) + ",100\n"));
    ASSERT_EQ(parsed.rows.size(), 1u);
    EXPECT_EQ(parsed.rows[0].idNumber, PersonId(8));
    ASSERT_EQ(parsed.bad.size(), 1u);
    EXPECT_EQ(parsed.bad[0].reason, "与第2行的证件号码相同");
}

TEST(PaySheet, TheTemplatesOtherColumnsAreReadOrRefused)
{
    // The deductions the ledger counts as 其他扣除 add to it; the two it cannot hold pass empty or 0
    // and are refused otherwise; none is an unknown column.
    const std::string header = "姓名,证件类型,证件号码,本期收入,其他,公务交通费用,通讯费用,律师办案费用,"
                               "西藏附加减除费用,住房公积金和年金调整,协定减免\n";
    const ParsedSheet<PayRow> parsed =
        ParsePaySheet(ParseCsv(header +
                               "甲,外国护照,E1,9000,1,20,300,4000,50000.5,0,\n" // 2
                               "乙,外国护照,E2,9000,,,,,,,\n" // 3
                               "丙,外国护照,E3,9000,,,,,,12.5,\n" // 4
                               "丁,外国护照,E4,9000,,,,,,,0.01\n" // 5
                               "戊,外国护照,E5,9000,99999999999999.99,0.01,,,,,\n" // 6
                               "己,外国护照,E6,9000,,x,,,,,\n")); // 7
    EXPECT_TRUE(parsed.warnings.empty()) << parsed.warnings[0];
    ASSERT_EQ(parsed.rows.size(), 2u);
    EXPECT_EQ(parsed.rows[0].amounts[kOther], 100 + 2000 + 30000 + 400000 + 5000050);
    EXPECT_EQ(parsed.rows[1].amounts[kOther], 0);
    std::vector<std::string> got;
    for (const BadRow& b : parsed.bad)
        got.push_back(std::to_string(b.row) + " " + b.column + ": " + b.reason);
    EXPECT_EQ(got,
              (std::vector<std::string>{
                  "4 住房公积金和年金调整: 台账不能记入此项，请留空或填 0：12.5",
                  "5 协定减免: 台账不能记入此项，请留空或填 0：0.01",
                  "6 公务交通费用: 与其他合计过大：0.01",
                  "7 公务交通费用: 不是数字：x",
              }));
}

} // namespace
