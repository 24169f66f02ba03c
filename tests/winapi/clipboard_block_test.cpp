/*
 * Checks that text for the clipboard becomes a zero-filled UTF-16 block sized by its ANSI length,
 * and that empty text gives none.
 */
#include "winapi/ClipboardBlock.h"

#include <gtest/gtest.h>

namespace {

struct BlockCase {
    std::u16string text;
    std::size_t bytes; // the block's size: 4 bytes for every byte of the ANSI text
};

TEST(ClipboardBlock, FourBytesPerAnsiByteWithTextTerminatorAndZeroFill)
{
    // A Chinese character counts as two ANSI bytes, so three take 3 * 2 * 4 = 24 bytes; a digit
    // takes 4.
    const BlockCase cases[] = {
        {u"1,234.50", 32},
        {u"壹仟贰佰叁拾肆圆伍角陆分", 8 * 12},
        {u"负伍角", 8 * 3},
        {u"7", 4},
    };
    for (const auto& c : cases) {
        const auto block = UnicodeTextBlock(c.text);
        ASSERT_EQ(block.size() * sizeof(char16_t), c.bytes) << std::string(c.text.begin(), c.text.end());
        EXPECT_EQ(std::u16string(block.data(), c.text.size()), c.text);
        for (std::size_t i = c.text.size(); i < block.size(); ++i)
            EXPECT_EQ(block[i], u'\0') << "unit " << i;
    }
}

TEST(ClipboardBlock, EmptyTextGivesNoBlock) { EXPECT_TRUE(UnicodeTextBlock(u"").empty()); }

} // namespace
