// Tables as tab-separated and CSV text, and JSON strings.
#include <gtest/gtest.h>

#include "core/TableText.h"

namespace {

TEST(TableText, TsvAndCsv)
{
    const TableCells cells = {
        {"年份", "折旧额"}, {"1", "40000.00"}, {"", "a,b"}, {"say \"no\"", "two\nlines"}};
    EXPECT_EQ(TableTsv({cells[0], cells[1]}), "年份\t折旧额\n1\t40000.00\n");
    EXPECT_EQ(TableCsv(cells),
              "\xEF\xBB\xBF年份,折旧额\r\n1,40000.00\r\n,\"a,b\"\r\n\"say \"\"no\"\"\",\"two\nlines\"\r\n");
    EXPECT_EQ(TableTsv({}), "");
    EXPECT_EQ(TableCsv({}), "\xEF\xBB\xBF");
}

TEST(TableText, JsonString)
{
    const struct {
        std::string_view text, json;
    } cases[] = {
        {"", R"("")"},
        {"张三 1234.56", R"("张三 1234.56")"},
        {R"(say "no" \ )", R"("say \"no\" \\ ")"},
        {"a\nb\r\tc", R"("a\nb\r\tc")"},
        {std::string_view("\0\x1b\x7f", 3), R"("\u0000\u001b\u007f")"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(JsonString(c.text), c.json) << c.text;
}

} // namespace
