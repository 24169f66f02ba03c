#include "core/CapitalsReader.h"

#include <string>
#include <vector>

#include "core/Capitals.h"
#include "core/Pow10.h"
#include "core/Text.h"

namespace {

using R = CapitalsRefusal;

// A character that is not one: a UTF-8 byte out of place or a lone surrogate.
constexpr char32_t kInvalid = 0xFFFFFFFF;

// The place of the last digit a text may hold: 10^13, fourteen digits of whole units.
constexpr int kTopPlace = 13;

enum class Kind {
    kDigit, // 壹..玖; value 1..9
    kZero, // 零
    kPlace, // 拾 佰 仟; value 1..3, the place within a section
    kSection, // 万 亿 兆 京; value 1..4, the section
    kYuan, // 元 圆
    kJiao, // 角
    kFen, // 分
    kZheng, // 整 正
    kMinus, // 负
    kRen, // 人
    kMin, // 民
    kBi, // 币
    kBlank,
    kOther,
};

struct Token {
    Kind kind;
    int value = 0;
};

Token Classify(char32_t c)
{
    for (int d = 1; d < 10; ++d)
        if (c == kCapitalDigits[d])
            return {Kind::kDigit, d};
    switch (c) {
    case u'零':
        return {Kind::kZero};
    case u'拾':
        return {Kind::kPlace, 1};
    case u'佰':
        return {Kind::kPlace, 2};
    case u'仟':
        return {Kind::kPlace, 3};
    case u'万':
        return {Kind::kSection, 1};
    case u'亿':
        return {Kind::kSection, 2};
    case u'兆':
        return {Kind::kSection, 3};
    case u'京':
        return {Kind::kSection, 4};
    case u'元':
    case u'圆':
        return {Kind::kYuan};
    case u'角':
        return {Kind::kJiao};
    case u'分':
        return {Kind::kFen};
    case u'整':
    case u'正':
        return {Kind::kZheng};
    case u'负':
        return {Kind::kMinus};
    case u'人':
        return {Kind::kRen};
    case u'民':
        return {Kind::kMin};
    case u'币':
        return {Kind::kBi};
    case u' ':
    case u'\t':
    case u'\n':
    case u'\v':
    case u'\f':
    case u'\r':
    case u'\u3000':
        return {Kind::kBlank};
    default:
        return {Kind::kOther};
    }
}

// The reader, one character at a time. Every state it accepts a character into can still be
// ended into an amount, so the character it refuses is the first that does not fit.
//
// The whole units are read as four-digit sections closed by their unit (万, 亿, 兆, and 元 for
// the lowest). Which section the digits belong to is known only at that unit, so the zero rules
// at a section's start are checked against every section it may still turn out to be.
class Reader {
public:
    // False, with the refusal, when the character does not fit.
    bool Take(Token t);
    // False, with the refusal, when the text may not end here.
    bool End();
    bool Ending() const;
    CapitalsRefusal Refusal() const { return FRefusal; }
    iit::Cents Amount() const
    {
        const auto cents = static_cast<iit::Cents>(FUnits * 100 + FCents);
        return FNegative ? -cents : cents;
    }

private:
    enum class Stage {
        kStart, // nothing yet
        kRen, // 人
        kRenMin, // 人民
        kSign, // 人民币: 负 may follow
        kBody, // after 负: the amount itself
        kLeadZero, // 零 opening the amount: 零元 or 零伍分
        kUnits, // whole units
        kCents, // after 元
        kJiao, // after 角
        kDone, // after 分 or 整
    };

    bool Refuse(CapitalsRefusal r)
    {
        FRefusal = r;
        return false;
    }
    bool TakeBody(Token t);
    bool TakeUnits(Token t);
    bool TakeCents(Token t);
    bool TakeJiao(Token t);

    // Whether the open section's first digit may stand at `place` within section `section`.
    CapitalsRefusal FirstPlace(int section, int place, bool afterZero) const;
    // The open section's first digit at `place`, in any section still possible.
    CapitalsRefusal FirstPlaceAnywhere(int place, bool afterZero) const;
    // A later digit of the open section at `place`.
    CapitalsRefusal NextPlace(int place, bool afterZero) const;
    // Places the pending digit at `place`.
    CapitalsRefusal PlaceDigit(int place);
    // Closes the open section as `section` (0 for 元).
    CapitalsRefusal CloseSection(int section);
    // What a bare digit (one with no place unit) missing its 零 is: ambiguous, since speech
    // reads it as the place below the unit before it (一万二 is 12,000).
    static CapitalsRefusal Bare(CapitalsRefusal r) { return r == R::kZeroMissing ? R::kAmbiguous : r; }

    Stage FStage = Stage::kStart;
    CapitalsRefusal FRefusal = R::kNone;
    bool FNegative = false;
    std::uint64_t FUnits = 0; // closed sections
    unsigned FCents = 0;

    // Whole units.
    int FSectionsBelow = 4; // a section's unit must be below this: below the last one closed
    int FLastPlace = -1; // place of the lowest non-zero digit closed; -1 before any
    int FFirst = -1, FLast = -1; // places within the open section of its first and last digit
    unsigned FSection = 0; // the open section's value
    bool FZeroOpens = false; // a 零 opened the section
    bool FZero = false; // a 零 waits for its digit
    int FDigit = 0; // a digit waits for its unit
    bool FDigitAfterZero = false;
    bool FMayBeCents = false; // the pending digit opened the amount: 伍角 is possible

    // Cents.
    bool FHasUnits = false; // whole units other than 零元
    bool FUnitsDigitZero = false; // they end in 0: 零 before 角 is optional
};

CapitalsRefusal Reader::FirstPlace(int section, int place, bool afterZero) const
{
    if (section >= FSectionsBelow)
        return section == FSectionsBelow ? R::kUnitTwice : R::kUnitOutOfOrder;
    const int at = 4 * section + place;
    if (at > kTopPlace)
        return R::kTooLarge;
    if (FLastPlace < 0)
        return afterZero ? R::kZeroNotAllowed : R::kNone;
    const int zeros = FLastPlace - at - 1; // never negative: the section is below the last
    if (afterZero)
        return zeros > 0 ? R::kNone : R::kZeroNotAllowed;
    // A run of zeros that ends at a section's top digit may go without its 零.
    return zeros == 0 || place == 3 ? R::kNone : R::kZeroMissing;
}

CapitalsRefusal Reader::FirstPlaceAnywhere(int place, bool afterZero) const
{
    CapitalsRefusal why = R::kTooLarge;
    for (int section = 0; section < FSectionsBelow && section < 4; ++section) {
        const CapitalsRefusal r = FirstPlace(section, place, afterZero);
        if (r == R::kNone)
            return r;
        if (r != R::kTooLarge)
            why = r;
    }
    return why;
}

CapitalsRefusal Reader::NextPlace(int place, bool afterZero) const
{
    if (place > FLast)
        return R::kUnitOutOfOrder;
    if (place == FLast)
        return R::kUnitTwice;
    const int zeros = FLast - place - 1;
    if (afterZero)
        return zeros > 0 ? R::kNone : R::kZeroNotAllowed;
    return zeros == 0 ? R::kNone : R::kZeroMissing;
}

CapitalsRefusal Reader::PlaceDigit(int place)
{
    const CapitalsRefusal r =
        FFirst < 0 ? FirstPlaceAnywhere(place, FDigitAfterZero) : NextPlace(place, FDigitAfterZero);
    if (r != R::kNone)
        return r;
    if (FFirst < 0)
        FFirst = place;
    FLast = place;
    FSection += static_cast<unsigned>(FDigit) * static_cast<unsigned>(kPow10[place]);
    FDigit = 0;
    FMayBeCents = false;
    return R::kNone;
}

CapitalsRefusal Reader::CloseSection(int section)
{
    if (FZero)
        return R::kZeroNotAllowed; // 零万, 零元
    if (section > 3)
        return R::kTooLarge;
    if (FDigit != 0) {
        // A bare digit: the section's lowest.
        const CapitalsRefusal r =
            FFirst < 0 ? FirstPlace(section, 0, FDigitAfterZero) : NextPlace(0, FDigitAfterZero);
        if (r != R::kNone)
            return Bare(r);
        if (FFirst < 0)
            FFirst = 0;
        FLast = 0;
        FSection += static_cast<unsigned>(FDigit);
        FDigit = 0;
    } else if (FFirst < 0) {
        // No digit since the last section unit: only 元 may close such a section (壹万元).
        if (section >= FSectionsBelow)
            return section == FSectionsBelow ? R::kUnitTwice : R::kUnitOutOfOrder;
        return section > 0 ? R::kUnitWithoutDigit : R::kNone;
    }
    if (const CapitalsRefusal r = FirstPlace(section, FFirst, FZeroOpens); r != R::kNone)
        return r;
    FUnits += FSection * kPow10[4 * section];
    FLastPlace = 4 * section + FLast;
    FSectionsBelow = section;
    FFirst = FLast = -1;
    FSection = 0;
    FZeroOpens = false;
    return R::kNone;
}

bool Reader::Take(Token t)
{
    if (t.kind == Kind::kOther)
        return Refuse(R::kNotCapital);
    if (t.kind == Kind::kBlank)
        return Refuse(R::kBlank);
    switch (FStage) {
    case Stage::kStart:
        if (t.kind == Kind::kRen) {
            FStage = Stage::kRen;
            return true;
        }
        [[fallthrough]];
    case Stage::kSign:
        if (t.kind == Kind::kMinus) {
            FNegative = true;
            FStage = Stage::kBody;
            return true;
        }
        return TakeBody(t);
    case Stage::kRen:
        if (t.kind != Kind::kMin)
            return Refuse(R::kMisplaced);
        FStage = Stage::kRenMin;
        return true;
    case Stage::kRenMin:
        if (t.kind != Kind::kBi)
            return Refuse(R::kMisplaced);
        FStage = Stage::kSign;
        return true;
    case Stage::kBody:
        return TakeBody(t);
    case Stage::kLeadZero:
        if (t.kind == Kind::kYuan) {
            FStage = Stage::kCents; // 零元: no whole units
            return true;
        }
        if (t.kind == Kind::kDigit) {
            FStage = Stage::kCents; // 零伍分
            FZero = true;
            FDigit = t.value;
            return true;
        }
        if (t.kind == Kind::kZero)
            return Refuse(R::kZeroNotAllowed);
        if (t.kind == Kind::kPlace || t.kind == Kind::kSection || t.kind == Kind::kJiao ||
            t.kind == Kind::kFen)
            return Refuse(R::kUnitWithoutDigit);
        return Refuse(R::kMisplaced);
    case Stage::kUnits:
        return TakeUnits(t);
    case Stage::kCents:
        return TakeCents(t);
    case Stage::kJiao:
        return TakeJiao(t);
    case Stage::kDone:
        return Refuse(R::kAfterEnd);
    }
    return Refuse(R::kMisplaced);
}

bool Reader::TakeBody(Token t)
{
    switch (t.kind) {
    case Kind::kDigit:
        FStage = Stage::kUnits;
        FDigit = t.value;
        FMayBeCents = true;
        return true;
    case Kind::kZero:
        FStage = Stage::kLeadZero;
        return true;
    case Kind::kPlace:
        if (t.value != 1)
            return Refuse(R::kUnitWithoutDigit);
        FStage = Stage::kUnits;
        return TakeUnits(t);
    case Kind::kSection:
    case Kind::kYuan:
    case Kind::kJiao:
    case Kind::kFen:
        return Refuse(R::kUnitWithoutDigit);
    default:
        return Refuse(R::kMisplaced);
    }
}

bool Reader::TakeUnits(Token t)
{
    switch (t.kind) {
    case Kind::kDigit:
        if (FDigit != 0)
            return Refuse(R::kDigitWithoutUnit);
        FDigitAfterZero = FZero;
        FZero = false;
        FDigit = t.value;
        return true;
    case Kind::kZero:
        if (FDigit != 0)
            return Refuse(R::kDigitWithoutUnit);
        if (FZero)
            return Refuse(R::kZeroNotAllowed);
        if (FFirst < 0) {
            FZeroOpens = true; // after a section unit: a digit lower down can always follow
        } else if (FLast < 2) {
            return Refuse(R::kZeroNotAllowed); // no place left for the zeros and a digit
        }
        FZero = true;
        return true;
    case Kind::kPlace:
        if (FDigit == 0) {
            if (t.value == 1 && FFirst < 0) {
                // 拾 opening a section stands for 壹拾.
                FDigitAfterZero = FZero;
                FZero = false;
                FDigit = 1;
            } else if (FFirst >= 0 && t.value >= FLast) {
                return Refuse(t.value == FLast ? R::kUnitTwice : R::kUnitOutOfOrder);
            } else {
                return Refuse(R::kUnitWithoutDigit);
            }
        }
        if (const CapitalsRefusal r = PlaceDigit(t.value); r != R::kNone)
            return Refuse(r);
        return true;
    case Kind::kSection:
        if (const CapitalsRefusal r = CloseSection(t.value); r != R::kNone)
            return Refuse(r);
        FMayBeCents = false;
        return true;
    case Kind::kYuan:
        if (const CapitalsRefusal r = CloseSection(0); r != R::kNone)
            return Refuse(r);
        FStage = Stage::kCents;
        FHasUnits = true;
        FUnitsDigitZero = FLastPlace > 0;
        return true;
    case Kind::kJiao:
    case Kind::kFen:
        if (FDigit == 0)
            return Refuse(R::kUnitWithoutDigit);
        if (!FMayBeCents)
            return Refuse(R::kMisplaced); // 角 and 分 come after 元
        FStage = Stage::kCents;
        return TakeCents(t);
    default:
        return Refuse(R::kMisplaced);
    }
}

bool Reader::TakeCents(Token t)
{
    switch (t.kind) {
    case Kind::kDigit:
        if (FDigit != 0)
            return Refuse(R::kDigitWithoutUnit);
        FDigit = t.value;
        return true;
    case Kind::kZero:
        if (FDigit != 0)
            return Refuse(R::kDigitWithoutUnit);
        if (FZero)
            return Refuse(R::kZeroNotAllowed);
        FZero = true;
        return true;
    case Kind::kJiao:
        if (FDigit == 0)
            return Refuse(R::kUnitWithoutDigit);
        // 零 before 角 stands for a units digit 0.
        if (FZero && !(FHasUnits && FUnitsDigitZero))
            return Refuse(R::kZeroNotAllowed);
        FCents = static_cast<unsigned>(FDigit) * 10;
        FDigit = 0;
        FZero = false;
        FStage = Stage::kJiao;
        return true;
    case Kind::kFen:
        if (FDigit == 0)
            return Refuse(R::kUnitWithoutDigit);
        // After whole units, 角 zero is written 零.
        if (!FZero && FHasUnits)
            return Refuse(R::kZeroMissing);
        FCents = static_cast<unsigned>(FDigit);
        FDigit = 0;
        FZero = false;
        FStage = Stage::kDone;
        return true;
    case Kind::kZheng:
        if (FDigit != 0)
            return Refuse(R::kDigitWithoutUnit);
        if (FZero)
            return Refuse(R::kZeroNotAllowed);
        FStage = Stage::kDone;
        return true;
    case Kind::kYuan:
        return Refuse(R::kUnitTwice);
    case Kind::kPlace:
    case Kind::kSection:
        return Refuse(R::kUnitOutOfOrder);
    default:
        return Refuse(R::kMisplaced);
    }
}

bool Reader::TakeJiao(Token t)
{
    switch (t.kind) {
    case Kind::kDigit:
        if (FDigit != 0)
            return Refuse(R::kDigitWithoutUnit);
        FDigit = t.value;
        return true;
    case Kind::kFen:
        if (FDigit == 0)
            return Refuse(R::kUnitWithoutDigit);
        FCents += static_cast<unsigned>(FDigit);
        FDigit = 0;
        FStage = Stage::kDone;
        return true;
    case Kind::kZheng:
        if (FDigit != 0)
            return Refuse(R::kDigitWithoutUnit);
        FStage = Stage::kDone;
        return true;
    case Kind::kZero:
        return Refuse(FDigit != 0 ? R::kDigitWithoutUnit : R::kZeroNotAllowed);
    case Kind::kJiao:
        return Refuse(R::kUnitTwice);
    case Kind::kYuan:
    case Kind::kPlace:
    case Kind::kSection:
        return Refuse(R::kUnitOutOfOrder);
    default:
        return Refuse(R::kMisplaced);
    }
}

bool Reader::Ending() const
{
    return (FStage == Stage::kCents || FStage == Stage::kJiao || FStage == Stage::kDone) && FDigit == 0 &&
        !FZero;
}

bool Reader::End()
{
    if (Ending())
        return true;
    if (FStage == Stage::kStart)
        return Refuse(R::kEmpty);
    if (FDigit != 0 && (FStage == Stage::kCents || FStage == Stage::kJiao))
        return Refuse(R::kDigitWithoutUnit);
    if (FDigit != 0 && FStage == Stage::kUnits) {
        // Would 元 make it whole? Then only 元 is missing; or the digit is ambiguous.
        const CapitalsRefusal r =
            FFirst < 0 ? FirstPlace(0, 0, FDigitAfterZero) : NextPlace(0, FDigitAfterZero);
        if (Bare(r) == R::kAmbiguous)
            return Refuse(R::kAmbiguous);
    }
    return Refuse(R::kEndsTooSoon);
}

bool IsBlank(char32_t c) { return c != kInvalid && Classify(c).kind == Kind::kBlank; }

CapitalsReading Read(const std::vector<char32_t>& text)
{
    std::size_t begin = 0, end = text.size();
    while (begin < end && IsBlank(text[begin]))
        ++begin;
    while (end > begin && IsBlank(text[end - 1]))
        --end;
    if (begin == end)
        return {R::kEmpty, 0, 0};
    Reader reader;
    for (std::size_t i = begin; i < end; ++i) {
        const Token t = text[i] == kInvalid ? Token{Kind::kOther} : Classify(text[i]);
        if (t.kind == Kind::kBlank && reader.Ending()) {
            // The amount may end here, but more follows the blanks.
            while (IsBlank(text[i]))
                ++i;
            return {R::kBlank, 0, i};
        }
        if (!reader.Take(t))
            return {reader.Refusal(), 0, i};
    }
    if (!reader.End())
        return {reader.Refusal(), 0, end};
    return {R::kNone, reader.Amount(), 0};
}

} // namespace

CapitalsReading ReadCapitals(std::u16string_view text)
{
    std::vector<char32_t> chars;
    chars.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
            chars.push_back(0x10000 + ((static_cast<char32_t>(c) - kHighSurrogateFirst) << 10) +
                            (text[i + 1] - kLowSurrogateFirst));
            ++i;
        } else {
            chars.push_back(IsSurrogate(c) ? kInvalid : c);
        }
    }
    return Read(chars);
}

CapitalsReading ReadCapitals(std::string_view utf8)
{
    // A byte that does not start a UTF-8 sequence is one character that fits nowhere.
    std::vector<char32_t> chars;
    chars.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t c = 0;
        const std::size_t n = DecodeUtf8(utf8, i, c);
        chars.push_back(n ? c : kInvalid);
        i += n ? n : 1;
    }
    return Read(chars);
}
