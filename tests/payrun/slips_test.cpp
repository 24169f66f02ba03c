// The payslip writers, read back as a clerk's tools would: the PDF through poppler's pdftotext and
// pdffonts, the XLSX strips through the ledger's own reader.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>

#include "ledger/Sheet.h"
#include "payrun/Payslip.h"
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
         {"应发合计", "基本养老保险", "住房公积金", "个人所得税", "税后扣款", "实发工资", "2025年07月"})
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
    std::vector<payrun::Payslip> slips = SampleSlips(1);
    slips[0].items = {{"基本工资", money::Yuan(8000)}, {"高温补贴", 0}, {"夜班津贴", money::Yuan(1)}};
    const fs::path pdf = Path("one.pdf");
    payrun::WriteSlips(slips, pdf);
    const std::string text = Output("pdftotext -enc UTF-8 '" + pdf.string() + "' -");
    EXPECT_NE(text.find("夜班津贴"), std::string::npos) << text;
    EXPECT_EQ(text.find("高温补贴"), std::string::npos) << text;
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
        EXPECT_EQ(line[5], n % 3 == 0 ? "0" : money::FormatMoney(slips[n].items[3].second));
    }
}

TEST_F(Slips, OtherFilesAndNoSlipsAreRefused)
{
    EXPECT_THROW(payrun::WriteSlips(SampleSlips(1), Path("slips.csv")), std::runtime_error);
    EXPECT_THROW(payrun::WriteSlips({}, Path("slips.pdf")), std::invalid_argument);
    EXPECT_THROW(payrun::WriteSlips(SampleSlips(1), Path("no/such/folder/slips.pdf")), std::runtime_error);
    EXPECT_FALSE(fs::exists(Path("slips.csv")));
}

} // namespace
