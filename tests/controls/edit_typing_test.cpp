// Typing into a formatted field with real key events: text, caret, beep and change events
// after each key.
#include "edit_test_support.h"

#include <ostream>
#include <vector>

namespace {

// Replays keystrokes against a TEditEx and compares the whole visible outcome with a table. A
// table row sets up a float field and lists steps. The parameterised test plays those steps on one
// field without rebuilding it, so a step starts from the text, caret and selection its predecessor
// left. The tests after it cover what the table cannot express: the modified flag, read-only and
// non-float fields, characters rewritten by a receiver, and focus.
struct Step {
    char key;
    const char16_t* text; // expected text after the key
    int caret; // expected caret
    bool beep;
    bool changed; // changed() emitted (exactly once) by this key
};

// name also becomes the suffix of the generated test name, so it must be unique and hold only
// letters, digits or underscores. caret is applied after start has been written, and steps depend
// on their order.
struct TypingCase {
    const char* name;
    FloatSettings settings;
    const char16_t* start;
    int caret;
    std::vector<Step> steps;
};

// gtest finds this by argument-dependent lookup and prints the case name on failure instead of the
// raw bytes of the struct.
std::ostream& operator<<(std::ostream& os, const TypingCase& c) { return os << c.name; }

FloatSettings AutoCut()
{
    FloatSettings s;
    s.autoCut = true;
    return s;
}

// With room for two integer digits, 12.34 is already full, so one more integer digit is enough to
// reach the limit.
FloatSettings TwoDigits()
{
    FloatSettings s;
    s.thousands = false;
    s.integerLength = 2;
    return s;
}

const TypingCase kCases[] = {
    {"DigitsThenPointThenDecimal",
     AutoCut(),
     u"0.00",
     0,
     {{'1', u"10.00", 1, false, true},
      {'2', u"120.00", 2, false, true},
      {'3', u"1,230.00", 4, false, true},
      {'4', u"12,340.00", 5, false, true},
      {'.', u"1,234.00", 6, false, true},
      {'5', u"1,234.50", 6, false, true}}},
    {"PointLeftOfPointWithAutoCut", AutoCut(), u"1,234.00", 3, {{'.', u"12.00", 3, false, true}}},
    {"PointLeftOfPointWithoutAutoCut", FloatSettings{}, u"1,234.00", 3, {{'.', u"1,234.00", 3, true, false}}},
    {"SecondPointRight", AutoCut(), u"12.00", 5, {{'.', u"12.00", 5, true, false}}},
    {"DigitsAfterPointInsertInFront",
     FloatSettings{},
     u"12.00",
     3,
     {{'4', u"12.40", 3, false, true}, {'5', u"12.54", 3, false, true}}},
    {"MinusAtStartThenSecondMinus",
     FloatSettings{},
     u"0.00",
     0,
     {{'-', u"-0.00", 1, false, true},
      {'-', u"-0.00", 1, true, false},
      {'<', u"-0.00", 0, false, false},
      {'-', u"-0.00", 0, false, false}}},
    {"MinusNotAccepted",
     [] {
         // Refusing the sign is the one difference from the default settings, so the beep can have
         // no other cause.
         FloatSettings s;
         s.minus = false;
         return s;
     }(),
     u"5.00",
     0,
     {{'-', u"5.00", 0, true, false}}},
    {"MinusThenDeleteIt",
     FloatSettings{},
     u"5.00",
     0,
     {{'-', u"-5.00", 1, false, true}, {'<', u"-5.00", 0, false, false}, {'\x7f', u"5.00", 0, false, true}}},
    {"BackspaceOverSeparator", FloatSettings{}, u"1,234.00", 2, {{'\b', u"1,234.00", 2, false, false}}},
    {"BackspaceDigit", FloatSettings{}, u"1,234.00", 5, {{'\b', u"123.00", 3, false, true}}},
    {"BackspaceAtStart", FloatSettings{}, u"12.00", 0, {{'\b', u"12.00", 0, false, false}}},
    {"DeleteOverSeparatorMovesCaret",
     FloatSettings{},
     u"1,234.00",
     1,
     {{'\x7f', u"1,234.00", 2, false, false}}},
    {"SelectAllThenDigits",
     FloatSettings{},
     u"1,234.50",
     0,
     {{'A', u"1,234.50", 8, false, false}, {'7', u"7.00", 4, false, true}, {'4', u"7.00", 4, false, false}}},
    {"SelectAllThenRoundedThirdDecimal",
     FloatSettings{},
     u"1,234.50",
     0,
     {{'A', u"1,234.50", 8, false, false}, {'7', u"7.00", 4, false, true}, {'5', u"7.01", 4, false, true}}},
    {"TypedThirdDecimalRoundsInExtended", FloatSettings{}, u"2.67", 4, {{'5', u"2.68", 4, false, true}}},
    {"IntegerLengthTwoRefusesIntegerDigit", TwoDigits(), u"12.34", 1, {{'9', u"12.34", 1, true, false}}},
    {"IntegerLengthTwoReplacesDecimal", TwoDigits(), u"12.34", 4, {{'9', u"12.39", 4, false, true}}},
    {"IntegerLengthTwoDigitAtEnd", TwoDigits(), u"12.34", 5, {{'9', u"12.34", 5, false, false}}},
    {"NegativeCannotUseFullIntegerLength",
     TwoDigits(),
     u"0.00",
     0,
     {{'-', u"-0.00", 1, false, true}, {'1', u"-0.00", 1, true, false}}},
    {"LetterRefused",
     FloatSettings{},
     u"1.00",
     1,
     {{'a', u"1.00", 1, true, false}, {' ', u"1.00", 1, true, false}}},
    {"EnterBeeps", FloatSettings{}, u"1.00", 1, {{'\r', u"1.00", 1, true, false}}},
    {"DeleteInEmptyField", FloatSettings{}, u"", 0, {{'\x7f', u"0.00", 4, false, true}}},
    {"CutIsNotReformatted",
     FloatSettings{},
     u"1,234.50",
     0,
     {{'A', u"1,234.50", 8, false, false}, {'X', u"", 0, false, true}}},
};

class TypingTest : public ::testing::TestWithParam<TypingCase> {};

TEST_P(TypingTest, TextCaretBeepAndChangePerKey)
{
    const TypingCase& c = GetParam();
    EditHarness<TEditEx> h;
    h.MakeFloat(c.settings, QString::fromUtf16(c.start), c.caret);
    for (size_t i = 0; i < c.steps.size(); ++i) {
        const Step& step = c.steps[i];
        SCOPED_TRACE(testing::Message() << "step " << i << " key '" << step.key << "'");
        // Clears the counters so that beeps and changes belong to this key alone; comparing with
        // exactly 1 or 0 also catches a double emission.
        h.Reset();
        h.Key(step.key);
        EXPECT_EQ(h.edit->text(), QString::fromUtf16(step.text));
        EXPECT_EQ(h.edit->cursorPosition(), step.caret);
        EXPECT_EQ(h.beeps, step.beep ? 1 : 0);
        EXPECT_EQ(h.changes, step.changed ? 1 : 0);
    }
}

// Uses the case name instead of gtest's default index, so a single case can be picked with a
// filter and keeps its name when rows are inserted above it.
INSTANTIATE_TEST_SUITE_P(FormattedEdit, TypingTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(EditTyping, ModifiedFlagFollowsKeysAndWrites)
{
    EditHarness<TEditEx> h;
    h.MakeFloat(TwoDigits(), QStringLiteral("12.34"), 5);
    EXPECT_FALSE(h.edit->Modified());
    // A digit at the end changes nothing, but counts as an edit.
    h.Key('9');
    EXPECT_EQ(h.edit->text(), QStringLiteral("12.34"));
    EXPECT_TRUE(h.edit->Modified());
    h.edit->ValueSetting().SetFloatValue(12.34L);
    EXPECT_FALSE(h.edit->Modified()) << "a value write clears the flag even for the same text";
    // Home puts the caret before 12.34, where a 1 would make three integer digits in a field that
    // takes two.
    h.Keys("<1"); // refused: beep, flag stays clear
    EXPECT_FALSE(h.edit->Modified());
    h.Key('>');
    // Removing the 4 leaves 12.3, which is padded back to two decimals as 12.30.
    h.Key('\b');
    EXPECT_EQ(h.edit->text(), QStringLiteral("12.30"));
    EXPECT_TRUE(h.edit->Modified());
    h.edit->SetText(QStringLiteral("1.00"));
    EXPECT_FALSE(h.edit->Modified()) << "a different text written by the program clears it";
}

TEST(EditTyping, ReadOnlyFloatBeepsOnEveryCharacterButControlKeys)
{
    EditHarness<TEditEx> h;
    h.MakeFloat(FloatSettings{}, QStringLiteral("1,234.50"), 3);
    h.edit->SetReadOnly(true);
    // Six keys and six beeps: Backspace and Enter count as characters here, just like the digit,
    // signs and letter.
    h.Keys("1-.a\b\r");
    EXPECT_EQ(h.beeps, 6);
    EXPECT_EQ(h.changes, 0);
    h.Reset();
    // The 7 differs from the field's text, so the clipboard check at the end can pass only if
    // Ctrl+C really replaced it. It also gives a paste something to insert.
    QGuiApplication::clipboard()->setText(QStringLiteral("7"));
    h.Keys("ACXZV");
    EXPECT_EQ(h.beeps, 0);
    EXPECT_EQ(h.changes, 0);
    EXPECT_EQ(h.edit->text(), QStringLiteral("1,234.50"));
    EXPECT_EQ(h.edit->selectedText(), QStringLiteral("1,234.50")) << "Ctrl+A still selects";
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("1,234.50")) << "Ctrl+C still copies";
    // Delete on a read-only field is the platform's (which does nothing).
    h.Key('\x7f');
    EXPECT_EQ(h.edit->text(), QStringLiteral("1,234.50"));
}

TEST(EditTyping, StringFieldPassesKeysAndSwallowsEnterSilently)
{
    EditHarness<TEditEx> h;
    // The harness is used without MakeFloat, so the field keeps its initial value type. Five
    // characters make five changes; Enter comes last and adds neither a change nor a beep.
    h.Keys("ab-1.\r");
    EXPECT_EQ(h.edit->text(), QStringLiteral("ab-1."));
    EXPECT_EQ(h.beeps, 0);
    EXPECT_EQ(h.changes, 5);
    EXPECT_TRUE(h.edit->Modified());
    h.Key('\b');
    EXPECT_EQ(h.edit->text(), QStringLiteral("ab-1"));
}

TEST(EditTyping, StringFieldMaxLengthLimitsTypingOnly)
{
    EditHarness<TEditEx> h;
    h.edit->SetMaxLength(3);
    h.Keys("abcd");
    EXPECT_EQ(h.edit->text(), QStringLiteral("abc"));
    h.edit->SetText(QStringLiteral("longer than three"));
    EXPECT_EQ(h.edit->text(), QStringLiteral("longer than three")) << "program writes are not cut";
}

TEST(EditTyping, NumberOnlyFieldTakesDigitsOnly)
{
    EditHarness<TEditEx> h;
    // Taken before the value type changes, so the last check covers both the switch to digits only
    // and the switch back.
    const QSize size = h.edit->size();
    h.edit->ValueSetting().SetValueType(TValueType::vtNumberOnly);
    EXPECT_EQ(h.edit->inputMethodHints(), Qt::ImhDigitsOnly);
    // The letter, point and minus are refused with a beep apiece, which leaves 123 and a count of
    // three.
    h.Keys("1a2.-3");
    EXPECT_EQ(h.edit->text(), QStringLiteral("123"));
    EXPECT_EQ(h.beeps, 3);
    h.edit->ValueSetting().SetValueType(TValueType::vtString);
    EXPECT_EQ(h.edit->inputMethodHints(), Qt::ImhNone);
    h.Key('x');
    EXPECT_EQ(h.edit->text(), QStringLiteral("123x"));
    EXPECT_EQ(h.edit->size(), size) << "the field keeps its size";
}

TEST(EditTyping, KeyPressedChangesOrCancelsTheCharacter)
{
    EditHarness<TEditEx> h;
    h.MakeFloat(FloatSettings{}, QStringLiteral("0.00"), 0);
    // The character arrives by reference before the field handles it, so a receiver can replace
    // it. Here x is inserted as 5 in front of 0.00, giving 50.00, and setting the key to 0 cancels
    // it.
    QObject::connect(h.edit, &TCustomEditEx::keyPressed, [](char16_t& key) {
        if (key == u'x')
            key = u'5';
        else if (key == u'y')
            key = 0;
    });
    h.Key('x');
    EXPECT_EQ(h.edit->text(), QStringLiteral("50.00"));
    EXPECT_EQ(h.beeps, 0);
    h.Key('y'); // a cancelled character is refused like any other
    EXPECT_EQ(h.edit->text(), QStringLiteral("50.00"));
    EXPECT_EQ(h.beeps, 1);
}

TEST(EditTyping, ShiftDeleteIsADeleteInFloatMode)
{
    EditHarness<TEditEx> h;
    h.MakeFloat(FloatSettings{}, QStringLiteral("12.00"), 0);
    h.Key('\x7f');
    EXPECT_EQ(h.edit->text(), QStringLiteral("2.00"));
    // Returns the caret to the start so that the second delete meets the 2. Removing it leaves no
    // integer digit, and the field fills in a zero: 0.00.
    h.Key('<');
    QTest::keyClick(h.edit, Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_EQ(h.edit->text(), QStringLiteral("0.00"));
}

TEST(EditTyping, TabMovesFocusToTheNextField)
{
    EditHarness<TEditEx> h;
    // Created after the harness's field, so it follows it in the tab order. It needs its own
    // show() because the parent window is already visible.
    auto* next = new TEditEx(h.window.get());
    next->setGeometry(80, 44, 296, 24);
    next->show();
    h.window->activateWindow();
    // Keyboard focus is reported only in an active window, so hasFocus() below would fail if this
    // wait were left out.
    ASSERT_TRUE(QTest::qWaitForWindowActive(h.window.get()));
    h.edit->setFocus();
    ASSERT_TRUE(h.edit->hasFocus());
    QTest::keyClick(h.edit, Qt::Key_Tab);
    EXPECT_TRUE(next->hasFocus());
    EXPECT_EQ(h.edit->text(), QString());
}

} // namespace
