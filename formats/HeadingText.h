#pragma once
// Reading the tax client's exports by heading: a cell without the spaces around it, a heading as
// the tables name it (no required-marks, ASCII parentheses), and a 证件号码 as the exports and the
// ledger are matched by.
#include <string>
#include <string_view>
#include <utility>

#include "core/Text.h"

namespace ledger {

using ::TrimSpaces; // core/Text.h

// "*证件号码" → "证件号码", "应补（退）税额" → "应补(退)税额".
inline std::string NormalHeading(std::string_view cell)
{
    std::string h(TrimSpaces(cell));
    while (!h.empty() && h.front() == '*')
        h.erase(0, 1);
    while (!h.empty() && h.back() == '*')
        h.pop_back();
    for (const auto& [wide, ascii] : {std::pair<std::string_view, char>{"（", '('}, {"）", ')'}})
        for (std::size_t at; (at = h.find(wide)) != std::string::npos;)
            h.replace(at, wide.size(), 1, ascii);
    return std::string(TrimSpaces(h));
}

// The letters of a passport's or an ID's number in either case are the same number.
inline std::string IdNumberKey(std::string_view number)
{
    std::string key(TrimSpaces(number));
    for (char& c : key)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return key;
}

} // namespace ledger
