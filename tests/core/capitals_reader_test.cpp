// Capital amounts read back to figures: every text the capitals write, the hand-written forms
// the bill rules allow, and where a text that breaks them is refused.
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/Capitals.h"
#include "core/CapitalsReader.h"
#include "core/NumberFormat.h"
#include "core/Pow10.h"
#include "core/Text.h"

namespace {

using R = CapitalsRefusal;

// What reading gives, as one comparable text: the amount, or the refusal and its position.
std::string Reading(const CapitalsReading& r)
{
    if (r.Read())
        return iit::FormatMoney(r.amount);
    return "refused " + std::to_string(static_cast<int>(r.refusal)) + " at " + std::to_string(r.position);
}

std::string Reading(std::u16string_view text) { return Reading(ReadCapitals(text)); }

// The typed amounts the capitals tests convert (those with whole cents, which both forms spell).
constexpr const char* kCapitalsTestAmounts =
    "0.01 0.05 0.29 0.53 0.5 0.55 -0.5 1 2.3 10 100.5 105 1010 1001.01 1100 1234.56 -12.3 "
    "10000 10001 100000000 100000001 100010000 1000000000000 1000000010000 1000100000000 "
    "10000000000000 12345678901234 100000.05 1000000.1 99999999999999.99 21474836.47 "
    "1000000000.07 12345678901234.53 123456789.01 -99999999999.29 500 500.4 10000001 "
    "100000000010 1000 1000.50 1680.32 10.00 10.05 100000.10 -0.05 -12.3 0";

// Both forms of an amount read back to it (the plain form of 0 is empty, which is nothing to
// read).
void ExpectRoundTrip(const std::string& typed)
{
    const iit::Cents cents = iit::ParseMoney(typed).value();
    const long double value = ParseValueText(std::string_view(typed), false);
    const std::u16string plain = MoneyToCapitals(value);
    const std::u16string bill = MoneyToBillCapitals(value);
    if (cents == 0)
        EXPECT_EQ(ReadCapitals(plain).refusal, R::kEmpty);
    else
        EXPECT_EQ(Reading(plain), iit::FormatMoney(cents)) << typed << " " << ToUtf8(plain);
    EXPECT_EQ(Reading(bill), iit::FormatMoney(cents)) << typed << " " << ToUtf8(bill);
    // The UTF-8 reader reads the same.
    EXPECT_EQ(Reading(ReadCapitals(ToUtf8(bill))), iit::FormatMoney(cents)) << typed;
}

TEST(ReadCapitals, RoundTripOfTheCapitalsTestAmounts)
{
    std::istringstream amounts(kCapitalsTestAmounts);
    for (std::string typed; amounts >> typed;)
        ExpectRoundTrip(typed);
    // Every cent value at every length from 9 to 14 digits.
    for (int digits = 9; digits <= 14; ++digits) {
        for (int cents = 0; cents < 100; ++cents)
            ExpectRoundTrip(std::string(static_cast<std::size_t>(digits), '9') + "." +
                            std::to_string(cents / 10) + std::to_string(cents % 10));
    }
}

// Amounts with many zeros in every place: where the zero rules bite.
TEST(ReadCapitals, RoundTripOfZeroPatterns)
{
    std::uint64_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<unsigned>(seed >> 33);
    };
    for (int i = 0; i < 20000; ++i) {
        const unsigned length = 1 + next() % 14;
        std::string typed = std::to_string(1 + next() % 9);
        for (unsigned k = 1; k < length + 2; ++k) {
            if (k == length)
                typed += '.';
            typed += next() % 3 == 0 ? static_cast<char>('1' + next() % 9) : '0';
        }
        if (next() % 8 == 0)
            typed = "-" + typed;
        ExpectRoundTrip(typed);
        if (HasFailure())
            return;
    }
}

// Every spelling of an amount the bill rules allow, built from its digits: the reference the
// reader is held to.
std::set<std::u16string> Spellings(iit::Cents amount)
{
    const std::uint64_t cents = amount < 0 ? 0 - static_cast<std::uint64_t>(amount) : amount;
    const std::uint64_t units = cents / 100;
    const int tenths = static_cast<int>(cents / 10 % 10), hundredths = static_cast<int>(cents % 10);
    auto digit = [&](int place) { return static_cast<int>(units / kPow10[place] % 10); };
    auto times = [](const std::vector<std::u16string>& a, const std::vector<std::u16string>& b) {
        std::vector<std::u16string> out;
        for (const auto& x : a)
            for (const auto& y : b)
                out.push_back(x + y);
        return out;
    };

    std::vector<std::u16string> whole = {u"", u"零元", u"零圆"};
    if (units > 0) {
        std::vector<int> places; // of the non-zero digits, highest first
        for (int p = 13; p >= 0; --p)
            if (digit(p) != 0)
                places.push_back(p);
        whole = {u""};
        for (std::size_t i = 0; i < places.size(); ++i) {
            const int p = places[i];
            // One 零 for zeros between two digits; free before a section's 仟 digit.
            std::vector<std::u16string> zero = {u""};
            if (i > 0 && places[i - 1] - p > 1)
                zero =
                    p % 4 == 3 ? std::vector<std::u16string>{u"", u"零"} : std::vector<std::u16string>{u"零"};
            std::u16string written(1, kCapitalDigits[digit(p)]);
            if (p % 4 > 0)
                written += u" 拾佰仟"[p % 4];
            std::vector<std::u16string> spelled = {written};
            // 拾 alone for 壹拾 opening a section.
            if (p % 4 == 1 && digit(p) == 1 && (i == 0 || places[i - 1] / 4 != p / 4))
                spelled.push_back(u"拾");
            if (p >= 4 && (i + 1 == places.size() || places[i + 1] / 4 != p / 4))
                spelled = times(spelled, {std::u16string(1, u" 万亿兆"[p / 4])});
            whole = times(times(whole, zero), spelled);
        }
        whole = times(whole, {u"元", u"圆"});
    }

    std::set<std::u16string> out;
    for (const std::u16string& w : whole) {
        const bool hasUnits = units > 0;
        std::vector<std::u16string> rest;
        const std::vector<std::u16string> end = {u"", u"整", u"正"};
        if (tenths > 0) {
            const std::u16string jiao = std::u16string(1, kCapitalDigits[tenths]) + u"角";
            rest = times(hasUnits && units % 10 == 0 ? std::vector<std::u16string>{u"", u"零"}
                                                     : std::vector<std::u16string>{u""},
                         {jiao});
            rest = hundredths > 0 ? times(rest, {std::u16string(1, kCapitalDigits[hundredths]) + u"分"})
                                  : times(rest, end);
        } else if (hundredths > 0) {
            rest =
                times(hasUnits ? std::vector<std::u16string>{u"零"} : std::vector<std::u16string>{u"", u"零"},
                      {std::u16string(1, kCapitalDigits[hundredths]) + u"分"});
        } else if (!w.empty()) {
            rest = end;
        }
        for (const std::u16string& r : rest) {
            const std::vector<std::u16string> signs = amount < 0 ? std::vector<std::u16string>{u"负"}
                : amount == 0                                    ? std::vector<std::u16string>{u"", u"负"}
                                                                 : std::vector<std::u16string>{u""};
            for (const std::u16string& sign : signs) {
                out.insert(sign + w + r);
                out.insert(u"人民币" + sign + w + r);
            }
        }
    }
    return out;
}

// Amounts with many zeros in every place, some negative.
std::vector<iit::Cents> ZeroPatternAmounts(int count, std::uint64_t seed)
{
    std::vector<iit::Cents> amounts;
    for (int i = 0; i < count; ++i) {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        std::uint64_t bits = seed;
        iit::Cents cents = 0;
        const int digits = 1 + static_cast<int>(bits % 16);
        for (int d = 0; d < digits; ++d) {
            seed = seed * 6364136223846793005ull + 1442695040888963407ull;
            cents = cents * 10 + (seed >> 60 < 6 ? 0 : static_cast<int>((seed >> 33) % 9 + 1));
        }
        amounts.push_back(bits >> 61 == 0 ? -cents : cents);
    }
    return amounts;
}

TEST(ReadCapitals, EverySpellingTheRulesAllowReads)
{
    for (const iit::Cents amount : ZeroPatternAmounts(3000, 7)) {
        for (const std::u16string& text : Spellings(amount)) {
            ASSERT_EQ(Reading(text), iit::FormatMoney(amount == 0 ? 0 : amount)) << ToUtf8(text);
        }
    }
}

// Texts near the spellings, a character changed, added or taken away: whatever reads is a
// spelling of the amount it reads as.
TEST(ReadCapitals, WhatReadsIsASpellingOfItsAmount)
{
    const std::u16string alphabet = u"零壹贰伍拾佰仟万亿兆元圆角分整正负人 ";
    std::uint64_t seed = 3;
    auto next = [&seed] {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<std::size_t>(seed >> 33);
    };
    int read = 0;
    for (const iit::Cents amount : ZeroPatternAmounts(20000, 11)) {
        const std::set<std::u16string> spellings = Spellings(amount);
        auto it = spellings.begin();
        std::advance(it, next() % spellings.size());
        std::u16string text = *it;
        for (int edits = 1 + next() % 2; edits > 0; --edits) {
            const std::size_t at = next() % (text.size() + 1);
            const char16_t c = alphabet[next() % alphabet.size()];
            switch (next() % 3) {
            case 0:
                text.insert(at, 1, c);
                break;
            case 1:
                if (at < text.size())
                    text[at] = c;
                break;
            default:
                if (at < text.size())
                    text.erase(at, 1);
            }
        }
        const CapitalsReading r = ReadCapitals(text);
        if (!r.Read())
            continue;
        ++read;
        std::u16string trimmed = text;
        while (!trimmed.empty() && trimmed.back() == u' ')
            trimmed.pop_back();
        while (!trimmed.empty() && trimmed.front() == u' ')
            trimmed.erase(0, 1);
        EXPECT_TRUE(Spellings(r.amount).count(trimmed))
            << ToUtf8(text) << " read as " << iit::FormatMoney(r.amount);
    }
    EXPECT_GT(read, 500); // the edits keep enough texts readable to mean something
}

TEST(ReadCapitals, HandWrittenForms)
{
    const struct {
        const char16_t* text;
        const char* amount;
    } cases[] = {
        // 零 optional where the zeros reach the top digit of a section, or the 角 after 元.
        {u"壹拾万柒仟元零伍角叁分", "107000.53"},
        {u"壹拾万零柒仟元伍角叁分", "107000.53"},
        {u"壹拾万零柒仟元零伍角叁分", "107000.53"},
        {u"壹仟陆佰捌拾元叁角贰分", "1680.32"},
        {u"壹仟陆佰捌拾元零叁角贰分", "1680.32"},
        {u"壹仟万柒仟元", "10007000.00"},
        {u"壹仟万零柒仟元", "10007000.00"},
        {u"壹亿壹仟元", "100001000.00"},
        {u"壹亿零壹仟元", "100001000.00"},
        {u"贰拾亿叁仟万元", "2030000000.00"},
        {u"贰拾亿零叁仟万元", "2030000000.00"},
        // The zeros the bill rules want.
        {u"壹拾万零叁佰元整", "100300.00"},
        {u"壹仟肆佰零玖元伍角", "1409.50"},
        {u"陆仟零柒元壹角肆分", "6007.14"},
        {u"壹万陆仟肆佰零玖元零贰分", "16409.02"},
        {u"壹亿零壹拾万元", "100100000.00"},
        // 元 or 圆, 整 or 正, 人民币 or not.
        {u"人民币壹仟元整", "1000.00"},
        {u"壹仟圆正", "1000.00"},
        {u"人民币壹仟圆", "1000.00"},
        {u"壹仟元伍角正", "1000.50"},
        // 拾 opening a section.
        {u"拾万元", "100000.00"},
        {u"拾元", "10.00"},
        {u"人民币拾伍元整", "15.00"},
        {u"拾兆元", "10000000000000.00"},
        {u"壹亿零拾万元", "100100000.00"},
        {u"壹万零拾元", "10010.00"},
        // Only cents, with or without 零.
        {u"伍分", "0.05"},
        {u"零伍分", "0.05"},
        {u"伍角", "0.50"},
        {u"人民币伍角整", "0.50"},
        // Nothing at all, written out.
        {u"零元整", "0.00"},
        {u"人民币零圆", "0.00"},
        {u"零元伍角", "0.50"},
        {u"零元零伍分", "0.05"},
        // Negative.
        {u"负壹拾贰圆叁角", "-12.30"},
        {u"人民币负伍角整", "-0.50"},
        // Blanks around it.
        {u" \t人民币壹元整\r\n", "1.00"},
        {u"\u3000壹元\u3000", "1.00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Reading(c.text), c.amount) << ToUtf8(c.text);
}

TEST(ReadCapitals, RefusedAtTheFirstCharacterThatDoesNotFit)
{
    const struct {
        const char16_t* text;
        CapitalsRefusal refusal;
        std::size_t position; // from 0
    } cases[] = {
        {u"", R::kEmpty, 0},
        {u"  \u3000", R::kEmpty, 0},
        {u"壹仟仟元", R::kUnitTwice, 2},
        {u"壹万万元", R::kUnitTwice, 2},
        {u"伍角伍角", R::kUnitTwice, 3},
        {u"壹元圆", R::kUnitTwice, 2},
        {u"壹拾壹佰元", R::kUnitOutOfOrder, 3},
        {u"壹佰仟元", R::kUnitOutOfOrder, 2},
        {u"壹万亿元", R::kUnitOutOfOrder, 2},
        {u"壹万壹仟贰佰叁拾肆万元", R::kUnitTwice, 9}, // the second section closed as 万 again
        {u"壹元伍仟", R::kUnitOutOfOrder, 3},
        {u"壹贰元", R::kDigitWithoutUnit, 1},
        {u"壹元伍", R::kDigitWithoutUnit, 3},
        {u"伍角叁", R::kDigitWithoutUnit, 3},
        {u"壹元整整", R::kAfterEnd, 3},
        {u"壹元伍角叁分整", R::kAfterEnd, 6},
        {u"壹元叁分正", R::kZeroMissing, 3},
        {u"角", R::kUnitWithoutDigit, 0},
        {u"壹元角", R::kUnitWithoutDigit, 2},
        {u"人民币分", R::kUnitWithoutDigit, 3},
        {u"元", R::kUnitWithoutDigit, 0},
        {u"壹仟佰元", R::kUnitWithoutDigit, 2},
        {u"壹仟零拾元", R::kUnitWithoutDigit, 3}, // 拾 alone only opens a section
        {u"一千元", R::kNotCapital, 0},
        {u"壹仟元1", R::kNotCapital, 3},
        {u"壹两元", R::kNotCapital, 1},
        {u"壹萬元", R::kNotCapital, 1},
        {u"\U00020000", R::kNotCapital, 0},
        {u"壹仟", R::kEndsTooSoon, 2},
        {u"壹仟 \n", R::kEndsTooSoon, 2},
        {u"人民币", R::kEndsTooSoon, 3},
        {u"人民币负", R::kEndsTooSoon, 4},
        {u"壹万零", R::kEndsTooSoon, 3},
        {u"壹万贰元", R::kAmbiguous, 3}, // 10,002 or 12,000
        {u"壹万贰", R::kAmbiguous, 3},
        {u"壹佰伍元", R::kAmbiguous, 3}, // 105 or 150
        {u"壹仟伍万元", R::kAmbiguous, 3},
        {u"壹仟贰拾元", R::kZeroMissing, 3},
        {u"壹亿贰仟元", R::kNone, 0}, // the zeros end at the top of a section
        {u"壹万贰拾元", R::kZeroMissing, 3},
        {u"壹元伍分", R::kZeroMissing, 3},
        {u"壹仟零贰佰元", R::kZeroNotAllowed, 4},
        {u"壹元零伍角", R::kZeroNotAllowed, 4},
        {u"壹仟零零伍元", R::kZeroNotAllowed, 3},
        {u"壹拾零元", R::kZeroNotAllowed, 2},
        {u"壹万零伍仟元", R::kZeroNotAllowed, 4},
        {u"壹万零元", R::kZeroNotAllowed, 3},
        {u"零伍角", R::kZeroNotAllowed, 2},
        {u"零零伍分", R::kZeroNotAllowed, 1},
        {u"伍角零伍分", R::kZeroNotAllowed, 2},
        {u"壹佰兆元", R::kTooLarge, 2},
        {u"壹京元", R::kTooLarge, 1},
        {u"壹仟伍佰贰拾叁兆元", R::kTooLarge, 7},
        {u"壹仟 元", R::kBlank, 2},
        {u"壹仟元 伍角", R::kBlank, 4},
        {u"壹仟元负", R::kMisplaced, 3},
        {u"负人民币壹元", R::kMisplaced, 1},
        {u"人民元", R::kMisplaced, 2},
        {u"壹仟整", R::kMisplaced, 2},
        {u"壹拾伍角", R::kMisplaced, 3},
    };
    for (const auto& c : cases) {
        const CapitalsReading r = ReadCapitals(std::u16string_view(c.text));
        EXPECT_EQ(r.refusal, c.refusal) << ToUtf8(c.text);
        if (!r.Read()) {
            EXPECT_EQ(r.position, c.position) << ToUtf8(c.text);
        }
    }
}

TEST(ReadCapitals, Utf8CountsCharacters)
{
    EXPECT_EQ(Reading(ReadCapitals(std::string_view("人民币壹仟零壹元零壹分"))), "1001.01");
    // A byte that is no UTF-8 is one character; an overlong form is no character.
    EXPECT_EQ(Reading(ReadCapitals(std::string_view("壹\xff元"))), Reading(u"壹x元"));
    EXPECT_EQ(Reading(ReadCapitals(std::string_view("壹仟\xe5\xa3"))), Reading(u"壹仟xx"));
    EXPECT_EQ(Reading(ReadCapitals(std::string_view("\xf0\x80\x80\x80"))), Reading(u"xxxx"));
    EXPECT_EQ(Reading(ReadCapitals(std::string_view("壹仟仟元"))), Reading(u"壹仟仟元"));
    EXPECT_EQ(Reading(ReadCapitals(std::u16string_view(u"壹\xd800元"))), Reading(u"壹x元"));
}

// The characters the property below builds its texts from.
const std::u16string kAlphabet = u"元分整壹零拾佰仟万亿兆角负人民币圆正伍京 x";

// Some ending of `text` of at most `depth` characters reads.
bool CanEnd(const std::u16string& text, int depth)
{
    if (ReadCapitals(text).Read())
        return true;
    if (depth == 0)
        return false;
    for (const char16_t c : kAlphabet) {
        const std::u16string longer = text + c;
        const CapitalsReading r = ReadCapitals(longer);
        if (r.Read())
            return true;
        if (r.position == longer.size() && CanEnd(longer, depth - 1))
            return true;
    }
    return false;
}

// The position is the first character after which no ending reads: everything before it can
// still be ended into an amount, and nothing with it can.
TEST(ReadCapitals, ThePositionIsWhereNoEndingReads)
{
    std::uint64_t seed = 99;
    auto next = [&seed] {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<unsigned>(seed >> 33);
    };
    std::vector<std::u16string> texts;
    for (const char16_t a : kAlphabet)
        for (const char16_t b : kAlphabet)
            texts.push_back({a, b});
    for (int i = 0; i < 4000; ++i) {
        std::u16string text;
        const unsigned length = 3 + next() % 12;
        // Mostly the capitals of an amount with one character changed, which keeps the texts
        // near the amounts, where the rules are subtle.
        const std::u16string base = MoneyToBillCapitals(static_cast<long double>(next() % 100000000) / 100);
        text = next() % 2 ? base.substr(next() % 4 == 0 ? 3 : 0) : std::u16string();
        while (text.size() < length)
            text += kAlphabet[next() % kAlphabet.size()];
        if (!text.empty())
            text[next() % text.size()] = kAlphabet[next() % kAlphabet.size()];
        texts.push_back(text);
    }
    for (const std::u16string& text : texts) {
        const CapitalsReading r = ReadCapitals(text);
        if (r.Read() || r.refusal == R::kEmpty)
            continue;
        if (r.position > text.size()) {
            ADD_FAILURE() << ToUtf8(text) << ": position past the end";
            continue;
        }
        const std::u16string fits = text.substr(0, r.position);
        EXPECT_TRUE(CanEnd(fits, 5)) << ToUtf8(text) << ": " << ToUtf8(fits) << " cannot be ended";
        if (r.position < text.size()) {
            const std::u16string with = text.substr(0, r.position + 1);
            EXPECT_FALSE(CanEnd(with, 4)) << ToUtf8(text) << ": " << ToUtf8(with) << " can be ended";
        }
    }
}

} // namespace
