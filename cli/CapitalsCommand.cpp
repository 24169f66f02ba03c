// talvex-calc capitals: amounts in figures to capital-numeral money texts, one a line.
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <string_view>

#include "cli/Commands.h"
#include "core/Capitals.h"
#include "core/NumberFormat.h"

namespace {

constexpr const char* kHelp = "amounts in figures to money texts in capital numerals";

constexpr const char* kUsage =
    "usage: talvex-calc capitals [AMOUNT...]\n"
    "\n"
    "Prints the money text in capital numerals of each AMOUNT, one a line; with no AMOUNT,\n"
    "reads one amount a line from standard input. An amount has at most 14 integer digits\n"
    "and two decimals, may group its digits by three with \",\" and carry a leading \"-\";\n"
    "0 prints an empty line.\n"
    "An amount that cannot be taken is reported on standard error with its line number;\n"
    "the others are still converted, and the exit status is then 1.\n";

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Checks an amount's text; on success `plain` holds it without separators, else `reason` says why.
bool CheckAmount(std::string_view text, std::string& plain, const char*& reason) {
    plain.clear();
    reason = "not a number";
    std::size_t i = 0;
    if (i < text.size() && text[i] == '-') plain += text[i++];
    int intDigits = 0, fracDigits = 0;
    bool significant = false;
    // Separators group the integer digits by three ("1,234,567"); "1,23" might be a decimal
    // comma and is refused rather than read as 123.
    int group = 0;
    bool grouped = false;
    for (; i < text.size() && (IsDigit(text[i]) || text[i] == ','); ++i) {
        if (text[i] == ',') {
            if (group == 0 || group > 3 || (grouped && group != 3)) return false;
            grouped = true;
            group = 0;
            continue;
        }
        ++group;
        if (text[i] != '0') significant = true;
        if (significant) ++intDigits;
        plain += text[i];
    }
    if (grouped && group != 3) return false;
    const bool hasInt = !plain.empty() && plain != "-";
    if (i < text.size() && text[i] == '.') {
        plain += text[i++];
        for (; i < text.size() && IsDigit(text[i]); ++i, ++fracDigits) plain += text[i];
    }
    if (i != text.size() || (!hasInt && fracDigits == 0)) return false;
    if (intDigits > 14) {
        reason = "more than 14 integer digits";
        return false;
    }
    if (fracDigits > 2) {
        reason = "more than two decimals";
        return false;
    }
    return true;
}

// Converts one amount; false (after a message on standard error) when it cannot be taken.
bool ConvertLine(std::string_view text, long lineNumber, std::string& out) {
    auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    std::string plain;
    const char* reason = nullptr;
    if (!CheckAmount(text, plain, reason)) {
        std::fprintf(stderr, "talvex-calc: line %ld: %s: %.*s\n", lineNumber, reason,
                     static_cast<int>(text.size()), text.data());
        return false;
    }
    try {
        out += ToUtf8(MoneyToCapitals(ParseValueText(std::string_view(plain), false)));
    } catch (const EDataTooLong& e) {
        std::fprintf(stderr, "talvex-calc: line %ld: %s: %.*s\n", lineNumber, e.what(),
                     static_cast<int>(text.size()), text.data());
        return false;
    }
    out += '\n';
    return true;
}

int RunCapitals(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        }
    }
    bool failed = false;
    std::string out;
    auto flush = [&out] {
        std::fwrite(out.data(), 1, out.size(), stdout);
        out.clear();
    };
    if (argc > 1) {
        for (int i = 1; i < argc; ++i) failed |= !ConvertLine(argv[i], i, out);
    } else {
        std::string line;
        long number = 0;
        while (std::getline(std::cin, line)) {
            ++number;
            std::string_view text(line);
            if (number == 1 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
            failed |= !ConvertLine(text, number, out);
            // Keep messages and results roughly in step when both go to one terminal.
            if (out.size() > 1 << 16) flush();
        }
    }
    flush();
    std::fflush(stdout);
    return failed ? 1 : 0;
}

const bool registered = RegisterCommand({"capitals", &RunCapitals, kHelp});

}  // namespace
