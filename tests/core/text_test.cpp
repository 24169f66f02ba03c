// The UTF-8 / UTF-16 conversions the registry file and talvex-calc share.
#include <gtest/gtest.h>

#include <string>

#include "core/Text.h"

namespace {

TEST(Text, Utf8ToUtf16ReplacesEachByteThatIsNotUtf8)
{
    const struct {
        std::string utf8;
        std::u16string utf16;
    } cases[] = {
        {"", u""},
        {"abc", u"abc"},
        {"\xC2\xA0\xE4\xB8\xAD", u"\u00A0中"},
        {"\xF0\x9F\x98\x80", u"\U0001F600"}, // a surrogate pair
        {"\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
        {"\xC0\xAF", u"\uFFFD\uFFFD"}, // overlong
        {"\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"}, // overlong
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"}, // a surrogate
        {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"}, // past U+10FFFF
        {"a\xE4\xB8", u"a\uFFFD\uFFFD"}, // cut off
        {"\x80z", u"\uFFFDz"}, // a stray continuation byte
        {"\xE4z\xB8", u"\uFFFDz\uFFFD"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ToUtf16(c.utf8), c.utf16) << c.utf8;
        // What is UTF-8 reads back as itself.
        if (c.utf16.find(u'\uFFFD') == std::u16string::npos) {
            EXPECT_EQ(ToUtf8(c.utf16), c.utf8);
        }
    }
}

TEST(Text, DecodeUtf8GivesTheLengthAndCodePoint)
{
    char32_t cp = 0;
    EXPECT_EQ(DecodeUtf8("x\xE4\xB8\xAD", 1, cp), 3u);
    EXPECT_EQ(cp, U'中');
    EXPECT_EQ(DecodeUtf8("\xF0\x9F\x98\x80", 0, cp), 4u);
    EXPECT_EQ(cp, U'\U0001F600');
    cp = U'?';
    EXPECT_EQ(DecodeUtf8("\xE4\xB8", 0, cp), 0u);
    EXPECT_EQ(cp, U'?'); // left alone
}

TEST(Text, FormatCharactersAreUnicodesCategoryCf)
{
    for (const char32_t cp : {0xADu, 0x600u, 0x61Cu, 0x200Bu, 0x200Fu, 0x202Au, 0x202Eu, 0x2060u, 0x2066u,
                              0x206Fu, 0xFEFFu, 0xFFFBu, 0x110BDu, 0x1343Fu, 0x1D173u, 0xE0001u, 0xE007Fu})
        EXPECT_TRUE(IsFormatCharacter(cp)) << std::hex << static_cast<unsigned>(cp);
    // Their neighbours, spaces and the line separators are not (the latter are controls of their own).
    for (const char32_t cp : {0x20u, 0x41u, 0xACu, 0xAEu, 0x61Bu, 0x200Au, 0x2010u, 0x2028u, 0x2029u, 0x2065u,
                              0x3000u, 0x4E2Du, 0xFEFEu, 0xFFFCu, 0x20000u, 0xE0000u, 0xE0080u})
        EXPECT_FALSE(IsFormatCharacter(cp)) << std::hex << static_cast<unsigned>(cp);
}

TEST(Text, SurrogateRanges)
{
    EXPECT_FALSE(IsSurrogate(0xD7FF));
    EXPECT_TRUE(IsHighSurrogate(0xD800) && IsHighSurrogate(0xDBFF));
    EXPECT_TRUE(IsLowSurrogate(0xDC00) && IsLowSurrogate(0xDFFF));
    EXPECT_FALSE(IsHighSurrogate(0xDC00) || IsLowSurrogate(0xDBFF));
    EXPECT_FALSE(IsSurrogate(0xE000));
    EXPECT_EQ(ToUtf8(u"\xD800x"), "\xEF\xBF\xBDx"); // a lone one becomes U+FFFD
}

} // namespace
