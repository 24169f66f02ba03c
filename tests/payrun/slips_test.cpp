// The payslip writers, read back as a clerk's tools would: the PDF through poppler's pdftotext and
// pdffonts, the XLSX strips through the ledger's own reader.
#include <gtest/gtest.h>

#include <unistd.h>
#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>

#include "formats/Sheet.h"
#include "payroll/Payslip.h"
#include "tests/payrun/slip_fixtures.h"

namespace {

namespace fs = std::filesystem;
using payrun_test::SampleSlips;

class Slips : public testing::Test {
protected:
    Slips()
        : dir_(fs::path(testing::TempDir()) /
               ("talvex_slips_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) +
                "_" + std::to_string(getpid())))
    {
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    ~Slips() override { fs::remove_all(dir_); }
    fs::path Path(const std::string& name) const { return dir_ / name; }

private:
    fs::path dir_;
};

// The PDF is read back with poppler's tools, Linux programs: under wine the written PDF is read
// by scripts/test-windows instead, which compares its text with Linux's.
#ifdef _WIN32
#define SKIP_WITHOUT_POPPLER() GTEST_SKIP() << "poppler's pdftotext and pdffonts do not run from here"
#else
#define SKIP_WITHOUT_POPPLER() static_cast<void>(0)
#endif

std::string Output(const std::string& command)
{
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

TEST_F(Slips, PdfHoldsEveryNameAndNetPayInAnEmbeddedFont)
{
    SKIP_WITHOUT_POPPLER();
    std::vector<payrun::Payslip> slips = SampleSlips(40); // several pages
    slips[3].name = "欧阳娜娜";
    slips[3].net = money::Yuan(1234567) + 89; // grouped by thousands on the slip
    const fs::path pdf = Path("slips.pdf");
    payrun::WriteSlips(slips, pdf);

    const std::string text = Output("pdftotext -enc UTF-8 '" + pdf.string() + "' -");
    ASSERT_FALSE(text.empty()) << "pdftotext read nothing";
    for (const payrun::Payslip& s : slips) {
        EXPECT_NE(text.find(s.name), std::string::npos) << s.name;
        EXPECT_NE(text.find(money::FormatMoney(s.net, true)), std::string::npos) << s.name;
    }
    EXPECT_NE(text.find("1,234,567.89"), std::string::npos);
    for (const char* label :
         {"应发合计", "基本养老保险", "住房公积金", "个人所得税", "工会会费", "实发工资", "2025年07月"})
        EXPECT_NE(text.find(label), std::string::npos) << label;
    // No employee here pays injury or maternity insurance: the slips do not show them.
    EXPECT_EQ(text.find("工伤保险"), std::string::npos);

    const std::string fonts = Output("pdffonts '" + pdf.string() + "'");
    const std::regex fontLine(R"(^\S.*\s(yes|no)\s+(yes|no)\s+(yes|no)\s+\d+\s+\d+\s*$)");
    int lines = 0;
    std::istringstream in(fonts);
    for (std::string line; std::getline(in, line);) {
        std::smatch m;
        if (!std::regex_match(line, m, fontLine))
            continue;
        ++lines;
        EXPECT_EQ(m[1], "yes") << "not embedded: " << line;
    }
    EXPECT_GT(lines, 0) << fonts;
}

TEST_F(Slips, ZeroItemsAreLeftOffThePdfSlip)
{
    SKIP_WITHOUT_POPPLER();
    std::vector<payrun::Payslip> slips = SampleSlips(1);
    slips[0].items = {{"基本工资", payrun::SlipItemKind::kEarning, money::Yuan(8000)},
                      {"高温补贴", payrun::SlipItemKind::kEarning, 0},
                      {"夜班津贴", payrun::SlipItemKind::kEarning, money::Yuan(1)}};
    const fs::path pdf = Path("one.pdf");
    payrun::WriteSlips(slips, pdf);
    const std::string text = Output("pdftotext -enc UTF-8 '" + pdf.string() + "' -");
    EXPECT_NE(text.find("夜班津贴"), std::string::npos) << text;
    EXPECT_EQ(text.find("高温补贴"), std::string::npos) << text;
}

// The words pdftotext finds on the PDF's first page, with their boxes (points from the top left).
struct Word {
    std::string text;
    double xMin, yMin, xMax, yMax;
};
std::vector<Word> Words(const fs::path& pdf)
{
    const std::string html = Output("pdftotext -bbox -enc UTF-8 -f 1 -l 1 '" + pdf.string() + "' -");
    const std::regex word(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
    std::vector<Word> words;
    for (auto it = std::sregex_iterator(html.begin(), html.end(), word); it != std::sregex_iterator(); ++it)
        words.push_back(
            {(*it)[5], std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]), std::stod((*it)[4])});
    return words;
}

// However large a figure, however many the items, every figure is there whole; a long employer's
// name keeps clear of the tax id and month beside it.
TEST_F(Slips, NoFigureIsCutAndTheEmployersNameLeavesTheHeadingClear)
{
    SKIP_WITHOUT_POPPLER();
    const money::Cents large[] = {money::Yuan(12345678) + 90, money::Yuan(999999999999) + 99,
                                  money::kMaxMoney};
    const std::string names[] = {
        "福州榕信科技有限公司", std::string(20, 'W'),
        "福建省福州市鼓楼区某某某某某某某某某某某某某某某某某某某某某某某某某某某某科技服务有限公司",
        std::string(150, 'W')};
    for (const money::Cents figure : large)
        for (const std::string& employer : names) {
            std::vector<payrun::Payslip> slips = SampleSlips(1);
            payrun::Payslip& s = slips[0];
            s.employer = employer;
            for (int n = 1; n <= 9; ++n) // 实发工资 on a third band
                s.items.push_back(
                    {"补贴" + std::to_string(n), payrun::SlipItemKind::kEarning, money::Yuan(n)});
            s.items[0].amount = figure;
            s.net = figure;
            s.tax = -figure; // a refund as large
            const fs::path pdf = Path("large.pdf");
            payrun::WriteSlips(slips, pdf);
            const std::string text = Output("pdftotext -enc UTF-8 '" + pdf.string() + "' -");
            const std::string whole = money::FormatMoney(figure, true);
            std::size_t count = 0;
            for (std::size_t at = text.find(whole); at != std::string::npos; at = text.find(whole, at + 1))
                ++count;
            EXPECT_EQ(count, 3u) << whole << "\n" << text; // 基本工资, 个人所得税 (a refund), 实发工资
            EXPECT_NE(text.find(money::FormatMoney(s.gross, true)), std::string::npos) << text;
            EXPECT_EQ(text.find("…", text.find("工资条")), std::string::npos) << text;

            const std::vector<Word> words = Words(pdf);
            const auto taxId = std::find_if(words.begin(), words.end(),
                                            [](const Word& w) { return w.text == "纳税人识别号"; });
            ASSERT_NE(taxId, words.end());
            bool named = false;
            for (const Word& w : words)
                if (w.yMin < taxId->yMax && w.yMax > taxId->yMin - 10 && w.xMin < taxId->xMin) {
                    EXPECT_LE(w.xMax, taxId->xMin) << employer << ": " << w.text;
                    named |= w.text.find(employer.substr(0, 6)) != std::string::npos;
                }
            EXPECT_TRUE(named) << employer;
        }
}

// A slip reads as a sum: the earnings, what 扣发 takes off them with its minus, 应发合计; then
// each share, the tax and each 税后扣款 item with its minus, once each, and 实发工资.
TEST_F(Slips, ThePdfSlipGroupsItsLinesWithTheirSigns)
{
    SKIP_WITHOUT_POPPLER();
    std::vector<payrun::Payslip> slips = SampleSlips(1);
    payrun::Payslip& s = slips[0];
    s.items = {{"基本工资", payrun::SlipItemKind::kEarning, money::Yuan(8000)},
               {"考勤扣款", payrun::SlipItemKind::kDeduction, money::Yuan(150)},
               {"误餐补助", payrun::SlipItemKind::kEarning, money::Yuan(300)},
               {"工会会费", payrun::SlipItemKind::kAfterTax, money::Yuan(10)},
               {"停车费", payrun::SlipItemKind::kAfterTax, money::Yuan(50)}};
    s.gross = money::Yuan(8150);
    s.employee = {};
    s.Employee(payrun::Fund::Pension) = money::Yuan(640);
    s.Employee(payrun::Fund::Medical) = money::Yuan(160);
    s.Employee(payrun::Fund::Unemployment) = money::Yuan(40);
    s.Employee(payrun::Fund::HousingFund) = money::Yuan(560);
    s.annuity = money::Yuan(100);
    s.tax = 1234;
    s.afterTaxDeductions = money::Yuan(60);
    s.net = s.gross - money::Yuan(1400) - s.annuity - s.tax - s.afterTaxDeductions;
    const fs::path pdf = Path("signs.pdf");
    payrun::WriteSlips(slips, pdf);

    // The headings in reading order (by band, then from the left), each with the figure below it.
    std::vector<Word> words = Words(pdf);
    std::sort(words.begin(), words.end(), [](const Word& a, const Word& b) {
        return std::pair(std::lround(a.yMin), a.xMin) < std::pair(std::lround(b.yMin), b.xMin);
    });
    const std::regex figure(R"(-?[\d,]+\.\d\d)");
    std::vector<std::pair<std::string, std::string>> cells;
    for (const Word& head : words) {
        if (head.text == "姓名" || head.text == "工号" ||
            head.text.find_first_of("0123456789") != std::string::npos)
            continue;
        const Word* below = nullptr;
        const auto centre = [](const Word& w) { return (w.xMin + w.xMax) / 2; };
        for (const Word& w : words)
            if (w.yMin > head.yMax && w.yMin < head.yMax + 12 && std::regex_match(w.text, figure) &&
                (below == nullptr ||
                 std::abs(centre(w) - centre(head)) < std::abs(centre(*below) - centre(head))))
                below = &w;
        if (below != nullptr)
            cells.emplace_back(head.text, below->text);
    }
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"基本工资", "8,000.00"},
        {"误餐补助", "300.00"},
        {"考勤扣款", "-150.00"},
        {"应发合计", "8,150.00"},
        {"基本养老保险", "-640.00"},
        {"基本医疗保险", "-160.00"},
        {"失业保险", "-40.00"},
        {"住房公积金", "-560.00"},
        {"企业(职业)年金", "-100.00"},
        {"个人所得税", "-12.34"},
        {"工会会费", "-10.00"},
        {"停车费", "-50.00"},
        {"实发工资", money::FormatMoney(s.net, true)}};
    EXPECT_EQ(cells, expected);
    const std::string text = Output("pdftotext -enc UTF-8 '" + pdf.string() + "' -");
    EXPECT_EQ(text.find("税后扣款"), std::string::npos) << "the items' sum again: " << text;
}

// A name is drawn in a font that has its characters (CJK Extension B from fonts-hanazono, where it
// is installed); one that no font here has is named, as its slip shows empty boxes.
TEST_F(Slips, NamesNoFontCanDrawAreNamed)
{
    SKIP_WITHOUT_POPPLER();
    std::vector<payrun::Payslip> slips = SampleSlips(3);
    slips[0].name = "\xF0\xA0\x80\x80某"; // U+20000, Extension B
    slips[1].name = "\xF0\xB0\x80\x80某"; // U+30000, Extension G: no font of Debian 12's has it
    const std::vector<std::string> undrawn = payrun::WriteSlips(slips, Path("rare.pdf"));
    const bool extensionB = !Output("fc-list ':charset=20000' family").empty();
    std::vector<std::string> expected;
    if (!extensionB)
        expected.push_back(slips[0].name + "（" + slips[0].idNumber + "）");
    expected.push_back(slips[1].name + "（" + slips[1].idNumber + "）");
    EXPECT_EQ(undrawn, expected);
    if (extensionB) { // the character's font is in the file beside the Chinese one
        EXPECT_NE(Output("pdffonts '" + Path("rare.pdf").string() + "'").find("HanaMin"), std::string::npos);
    }
    EXPECT_TRUE(payrun::WriteSlips(slips, Path("rare.xlsx")).empty()); // a spreadsheet has its own fonts
}

TEST_F(Slips, XlsxStripsHaveAHeadingRowAboveEachPersonAndABlankRowBetween)
{
    const std::vector<payrun::Payslip> slips = SampleSlips(5);
    const fs::path xlsx = Path("strips.XLSX");
    payrun::WriteSlips(slips, xlsx);
    const ledger::Sheet sheet = ledger::ReadXlsx(xlsx);
    ASSERT_EQ(sheet.size(), 2 * slips.size()); // the blank rows hold nothing
    for (std::size_t n = 0; n < slips.size(); ++n) {
        const ledger::Sheet::Row head = sheet[2 * n], line = sheet[2 * n + 1];
        EXPECT_EQ(head.number, static_cast<int>(3 * n + 1));
        EXPECT_EQ(line.number, head.number + 1);
        ASSERT_EQ(head.size(), line.size());
        EXPECT_EQ(head[0], "姓名");
        EXPECT_EQ(line[0], slips[n].name);
        EXPECT_EQ(head[head.size() - 1], "实发工资");
        EXPECT_EQ(line[line.size() - 1], money::FormatMoney(slips[n].net));
        // Every pay item, 0 or not, keeps its column.
        EXPECT_EQ(head[5], "加班费");
        EXPECT_EQ(line[5], n % 3 == 0 ? "0" : money::FormatMoney(slips[n].items[3].amount));
    }
}

TEST_F(Slips, XlsxStripsGroupTheirColumnsWithTheirSigns)
{
    std::vector<payrun::Payslip> slips = SampleSlips(1);
    payrun::WriteSlips(slips, Path("one.xlsx"));
    const ledger::Sheet sheet = ledger::ReadXlsx(Path("one.xlsx"));
    ASSERT_EQ(sheet.size(), 2u);
    std::vector<std::string> heads, figures;
    for (std::size_t c = 2; c < sheet[0].size(); ++c) {
        heads.emplace_back(sheet[0][c]);
        figures.emplace_back(sheet[1][c]);
    }
    EXPECT_EQ(heads,
              (std::vector<std::string>{"基本工资", "岗位津贴", "绩效奖金", "加班费", "误餐补助", "考勤扣款",
                                        "应发合计", "基本养老保险", "基本医疗保险", "失业保险", "住房公积金",
                                        "个人所得税", "工会会费", "实发工资"}));
    EXPECT_EQ(figures[5], "-150"); // as numbers: a spreadsheet adds them up
    for (std::size_t c = 7; c <= 12; ++c)
        EXPECT_EQ(figures[c].front(), '-') << heads[c];
    EXPECT_EQ(figures[12], "-10");
}

// One person's 年金 gives every strip its column, so that a column holds one figure all the way down.
TEST_F(Slips, XlsxStripsKeepTheirColumnsWhereOnlySomeHaveAnAnnuity)
{
    std::vector<payrun::Payslip> slips = SampleSlips(2);
    slips[1].annuity = 20000;
    payrun::WriteSlips(slips, Path("annuity.xlsx"));
    const ledger::Sheet sheet = ledger::ReadXlsx(Path("annuity.xlsx"));
    ASSERT_EQ(sheet.size(), 4u); // two strips of two rows (the blank row between is not read)
    std::vector<std::string> first, second;
    for (std::size_t c = 0; c < sheet[0].size(); ++c)
        first.emplace_back(sheet[0][c]);
    for (std::size_t c = 0; c < sheet[2].size(); ++c)
        second.emplace_back(sheet[2][c]);
    EXPECT_EQ(first, second);
    const auto at = std::find(first.begin(), first.end(), "企业(职业)年金");
    ASSERT_NE(at, first.end());
    const std::size_t column = static_cast<std::size_t>(at - first.begin());
    EXPECT_EQ(std::string(sheet[1][column]), "0");
    EXPECT_EQ(std::string(sheet[3][column]), "-200");
}

// Slips written over good ones that fail part way (at a limit on a file's size, as a full disk
// stops them) leave the good ones; a new file is its user's only.
TEST_F(Slips, AFailedWriteLeavesTheSlipsThereWhole)
{
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no limit on a file's size to make a write fail, nor POSIX modes";
#else
    const std::vector<payrun::Payslip> slips = SampleSlips(300);
    for (const char* name : {"old.pdf", "old.xlsx"}) {
        const fs::path path = Path(name);
        payrun::WriteSlips(SampleSlips(1), path);
        EXPECT_EQ(fs::status(path).permissions(), fs::perms::owner_read | fs::perms::owner_write) << name;
        const std::string good = Output("cat '" + path.string() + "'");
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::signal(SIGXFSZ, SIG_IGN); // the write fails with EFBIG instead of ending the process
            const rlimit limit{static_cast<rlim_t>(good.size() + 100),
                               static_cast<rlim_t>(good.size() + 100)};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            try {
                payrun::WriteSlips(slips, path);
            } catch (const std::runtime_error&) {
                ::_exit(3);
            }
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status)) << name;
        EXPECT_EQ(WEXITSTATUS(status), 3) << name << ": the write did not fail";
        EXPECT_EQ(Output("cat '" + path.string() + "'"), good) << name;
    }
    std::size_t files = 0;
    for ([[maybe_unused]] const fs::directory_entry& e : fs::directory_iterator(Path("")))
        ++files;
    EXPECT_EQ(files, 2u); // no scrap beside them
#endif
}

TEST_F(Slips, OtherFilesAndNoSlipsAreRefused)
{
    EXPECT_THROW(payrun::WriteSlips(SampleSlips(1), Path("slips.csv")), std::runtime_error);
    EXPECT_THROW(payrun::WriteSlips({}, Path("slips.pdf")), std::invalid_argument);
    EXPECT_THROW(payrun::WriteSlips(SampleSlips(1), Path("no/such/folder/slips.pdf")), std::runtime_error);
    EXPECT_FALSE(fs::exists(Path("slips.csv")));
}

} // namespace
