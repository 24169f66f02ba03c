// Tables as tab-separated and CSV text.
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

} // namespace
