#include "winapi/ClipboardBlock.h"

#include <algorithm>

#include "core/Text.h"

std::size_t AnsiByteCount(std::u16string_view text)
{
    std::size_t bytes = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c < 0x80) {
            bytes += 1;
        } else if (IsHighSurrogate(c) && i + 1 < text.size()) {
            bytes += 4; // a surrogate pair: GB18030's four-byte form
            ++i;
        } else {
            bytes += 2;
        }
    }
    return bytes;
}

std::vector<char16_t> UnicodeTextBlock(std::u16string_view text)
{
    const std::size_t n = AnsiByteCount(text);
    if (n == 0)
        return {};
    // 4n bytes = 2n UTF-16 units; the text needs at most n units plus its terminator.
    std::vector<char16_t> block(2 * n, u'\0');
    std::copy(text.begin(), text.end(), block.begin());
    return block;
}
