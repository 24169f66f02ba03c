#pragma once
// The memory block a copied text is handed to the clipboard in: 4 bytes for every byte the text
// takes in the ANSI code page (GBK: 2 for a Chinese character, 1 for ASCII), zero-filled, holding
// the UTF-16 text and its zero terminator.
#include <cstddef>
#include <string>
#include <vector>

// Bytes the text takes in code page 936.
std::size_t AnsiByteCount(std::u16string_view text);

// The block as UTF-16 units (its size in bytes is 2 x the unit count); empty for an empty text.
std::vector<char16_t> UnicodeTextBlock(std::u16string_view text);
