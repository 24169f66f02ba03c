#pragma once
// The one number grammar: what counts as a number in a text and where "," may stand, and the
// correctly rounded value of such a text. A field reads its text with the lenient form
// (ParseValueText, TryParseNumber); talvex-calc reads every number it is given with the typed
// form and the look of the field the number belongs in (ReadTypedNumber).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

struct TNumberLook;

enum class TCommas : std::uint8_t {
    kNone, // a "," is not part of a number
    kAnywhere, // every "," is dropped wherever it stands, as a field with thousands shown reads
    kGroups, // only between integer digits, grouping them by three up to the point: 1,234,567
};

struct TNumberGrammar {
    TCommas commas = TCommas::kNone;
    // false: [+|-] digits [. digits] [(E|e) [+|-] digits] spaces, with a digit or the point
    //        after the sign ("." alone is 0).
    // true:  only what a field's keystroke filter lets one type: [-] digits [. digits], with at
    //        least one digit; no "+", exponent or spaces.
    bool typedOnly = false;
};

// What a field's text reads as, with or without dropping its commas.
inline constexpr TNumberGrammar kFieldGrammar{};
inline constexpr TNumberGrammar kFieldGrammarNoCommas{TCommas::kAnywhere};
// A number as one types it whole, thousands grouped or not: "-1,234.5", "1234.5", ".5".
inline constexpr TNumberGrammar kTypedGrammar{TCommas::kGroups, true};

// Where the parts of a number stand in its text. The digit ranges may hold the commas the
// grammar allows there.
struct TNumberSyntax {
    bool negative = false;
    std::size_t intBegin = 0, intEnd = 0;
    std::size_t intDigits = 0; // digits among them
    bool point = false;
    std::size_t fracBegin = 0, fracEnd = 0;
    std::size_t fracDigits = 0;
    long exponent = 0; // held to ±1000000, well past any finite value
};

// True and the parts when the whole of `text` is a number by `grammar`.
bool ScanNumber(std::string_view text, const TNumberGrammar& grammar, TNumberSyntax& syntax);
bool ScanNumber(std::u16string_view text, const TNumberGrammar& grammar, TNumberSyntax& syntax);

// The scanned number's value, correctly rounded to long double; false when it is too large
// for one. Too small a value is a zero of its sign.
bool NumberValue(std::string_view text, const TNumberSyntax& syntax, long double& value);
bool NumberValue(std::u16string_view text, const TNumberSyntax& syntax, long double& value);

// Why a typed number does not fit a field, in the order they are checked.
enum class TNumberFit : std::uint8_t {
    kOk,
    kNotANumber, // not the typed grammar
    kMinus, // a "-" where the look takes none
    kIntegerDigits, // more integer digits than the look's (leading zeros not counted)
    kDecimals, // more decimals than the look's, or a point where it has none
};

struct TTypedNumber {
    std::string plain; // sign, digits and point, no commas, a digit before the point: "-0.5"
    long double value = 0;
};

// `text` typed whole into a field of that look (kTypedGrammar and its limits).
TNumberFit ReadTypedNumber(std::string_view text, const TNumberLook& look, TTypedNumber& number);
