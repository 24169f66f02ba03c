// The keystroke filter, Delete key and paste of a formatted field, as pure functions.
#include <gtest/gtest.h>

#include <string>

#include "core/EditRules.h"
#include "core/ValueSetting.h"

namespace {

std::string Ascii(std::u16string_view s) { return std::string(s.begin(), s.end()); }
std::u16string U16(std::string_view s) { return std::u16string(s.begin(), s.end()); }

class NullEdit : public IOwningEdit {
public:
    std::u16string text;
    std::u16string GetText() const override { return text; }
    void SetText(const std::u16string& t) override { text = t; }
    void SetModified(bool) override {}
};

// The usual amount field: vtFloat, thousands, 2 decimals, 14 integer digits, minus accepted.
struct Settings {
    NullEdit edit;
    TValueSetting vs{edit};
    explicit Settings(bool autoCut = false, int integerLength = 14, bool thousands = true)
    {
        vs.SetValueType(TValueType::vtFloat);
        vs.SetShowThousands(thousands);
        vs.SetIntegerLength(static_cast<std::uint8_t>(integerLength));
        vs.SetAppectMinus(true);
        vs.SetAutoCutDecimal(autoCut);
    }
};

// A text with "|" marking the caret, as in "1,2|34.00".
struct State {
    std::u16string text;
    int caret;
};
State Parse(std::string_view marked)
{
    const std::size_t bar = marked.find('|');
    std::string t(marked);
    t.erase(bar, 1);
    return {U16(t), static_cast<int>(bar)};
}
std::string Mark(const std::u16string& text, int caret)
{
    std::string s = Ascii(text);
    s.insert(static_cast<std::size_t>(caret), "|");
    return s;
}

// Types `key` into a marked state and returns the marked result, or "beep".
std::string Type(const Settings& s, std::string_view marked, char16_t key, bool* modified = nullptr)
{
    const State st = Parse(marked);
    const EditOutcome o = KeyPressRule(st.text, st.caret, 0, key, false, s.vs);
    if (o.beep)
        return "beep";
    EXPECT_TRUE(o.setText && o.setCaret);
    if (modified)
        *modified = o.setModified;
    return Mark(o.text, o.caret);
}

std::string Delete(const Settings& s, std::string_view marked)
{
    const State st = Parse(marked);
    const EditOutcome o = DeleteKeyRule(st.text, st.caret, 0, false, s.vs);
    EXPECT_TRUE(o.setText && o.setCaret && o.setModified);
    return Mark(o.text, o.caret);
}

TEST(KeyPressRule, TypingAnAmountWithAutoCut)
{
    Settings s(true);
    std::string state = "|0.00";
    const char16_t keys[] = {u'1', u'2', u'3', u'4', u'.', u'5'};
    const char* expected[] = {"1|0.00", "12|0.00", "1,23|0.00", "12,34|0.00", "1,234.|00", "1,234.|50"};
    for (int i = 0; i < 6; ++i) {
        bool modified = false;
        state = Type(s, state, keys[i], &modified);
        EXPECT_EQ(state, expected[i]) << "key " << i;
        EXPECT_TRUE(modified);
    }
}

TEST(KeyPressRule, Examples)
{
    const struct {
        bool autoCut;
        const char* before;
        char16_t key;
        const char* after;
    } cases[] = {
        {true, "1,2|34.00", u'.', "12.|00"},
        {false, "1,2|34.00", u'.', "beep"},
        {false, "|0.00", u'1', "1|0.00"},
        {false, "|0.00", u'-', "-|0.00"},
        {false, "-|0.00", u'-', "beep"},
        {false, "|-0.00", u'-', "|-0.00"}, // "--0.00" does not parse: zero, marked negative
        {false, "|5.00", u'-', "-|5.00"},
        {false, "|-5.00", u'-', "|-0.00"},
        {false, "1,|234.00", 8, "1,|234.00"},
        {false, "1|,000.00", 8, "|0.00"}, // the caret would fall before the text: clamped
        {false, "|12.00", 8, "|12.00"},
        {false, "12.|00", u'4', "12.|40"},
        {false, "12.|40", u'5', "12.|54"},
        {false, "12.|00", u'.', "beep"}, // a second point
        {false, "12|.00", u'.', "beep"}, // left of the point, without AutoCutDecimal
        {false, "12.00|", u'.', "beep"},
        {false, "1,234|", u'.', "1,234.00|"},
        {false, "7.00|", u'4', "7.00|"},
        {false, "7.00|", u'5', "7.01|"}, // the third decimal rounds half away from zero
        {false, "2.67|", u'5', "2.68|"},
        {false, "|0.00", u'a', "beep"},
        {false, "|0.00", u'+', "beep"},
        {false, "|0.00", u' ', "beep"},
        {false, "|0.00", 0, "beep"}, // cancelled by the platform's handling
        {false, "|0.00", 13, "beep"}, // Enter that reaches the filter
        {false, "", u'5', "5.00|"},
    };
    for (const auto& c : cases) {
        Settings s(c.autoCut);
        std::string before = c.before;
        if (before.find('|') == std::string::npos)
            before = "|" + before;
        EXPECT_EQ(Type(s, before, c.key), c.after) << c.before << " key " << int(c.key);
    }
}

TEST(KeyPressRule, SelectionIsReplaced)
{
    Settings s;
    const std::u16string text = u"1,234.50";
    EditOutcome o = KeyPressRule(text, 0, 8, u'7', false, s.vs);
    EXPECT_EQ(Mark(o.text, o.caret), "7.00|");
    // Typing over a selection skips the length test.
    Settings narrow(false, 2, false);
    o = KeyPressRule(u"12.34", 0, 2, u'9', false, narrow.vs);
    EXPECT_EQ(Mark(o.text, o.caret), "9|.34");
    // "-" drops a selection that starts at 0; "." drops it too.
    o = KeyPressRule(u"1,234.50", 0, 5, u'-', false, s.vs);
    EXPECT_EQ(Mark(o.text, o.caret), "-0|.50");
    o = KeyPressRule(u"1,234.50", 1, 5, u'.', false, s.vs); // the old point is selected
    EXPECT_EQ(Mark(o.text, o.caret), "1.|50");
    // Backspace with a selection removes just the selection.
    o = KeyPressRule(u"1,234.50", 2, 3, 8, false, s.vs);
    EXPECT_EQ(Mark(o.text, o.caret), "1|.50");
}

TEST(KeyPressRule, IntegerLengthLimit)
{
    Settings s(false, 2, false); // MaxLength 5
    ASSERT_EQ(s.vs.MaxLength(), 5);
    bool modified = false;
    EXPECT_EQ(Type(s, "1|2.34", u'5'), "beep");
    EXPECT_EQ(Type(s, "|12.34", u'5'), "beep");
    EXPECT_EQ(Type(s, "12.3|4", u'9', &modified), "12.3|9");
    EXPECT_TRUE(modified);
    EXPECT_EQ(Type(s, "12.34|", u'5', &modified), "12.34|"); // same text, flag still set
    EXPECT_TRUE(modified);
    EXPECT_EQ(Type(s, "|9.34", u'1'), "1|9.34");
    // The minus sign counts against the length.
    EXPECT_EQ(Type(s, "-9|.34", u'1'), "beep");
}

TEST(KeyPressRule, SettingsGateKeys)
{
    Settings s;
    s.vs.SetAppectMinus(false);
    EXPECT_EQ(Type(s, "|0.00", u'-'), "beep");
    s.vs.SetDecimalPlaces(0);
    EXPECT_EQ(Type(s, "|0", u'.'), "beep");
    EXPECT_EQ(Type(s, "|0", u'7'), "7|0");
}

TEST(KeyPressRule, ControlKeysReadOnlyAndOtherTypes)
{
    Settings s;
    for (char16_t key : {1, 3, 22, 24, 26}) {
        EXPECT_TRUE(KeyPressRule(u"1.00", 0, 0, key, false, s.vs).passToPlatform);
        EXPECT_TRUE(KeyPressRule(u"1.00", 0, 0, key, true, s.vs).passToPlatform);
    }
    for (char16_t key : {u'1', u'-', u'.', char16_t{8}, u'a', char16_t{13}}) {
        const EditOutcome o = KeyPressRule(u"1.00", 0, 0, key, true, s.vs);
        EXPECT_TRUE(o.beep);
        EXPECT_FALSE(o.setText || o.passToPlatform);
    }
    for (TValueType type : {TValueType::vtString, TValueType::vtNumberOnly}) {
        NullEdit edit;
        TValueSetting vs(edit);
        vs.SetValueType(type);
        EditOutcome o = KeyPressRule(u"ab", 1, 0, u'x', false, vs);
        EXPECT_TRUE(o.passToPlatform);
        o = KeyPressRule(u"ab", 1, 0, 13, false, vs); // Enter swallowed silently
        EXPECT_FALSE(o.passToPlatform || o.beep || o.setText);
    }
}

TEST(KeyPressRule, OutOfRangeSelectionIsClamped)
{
    Settings s;
    EditOutcome o = KeyPressRule(u"1.00", 10, 5, u'2', false, s.vs);
    EXPECT_EQ(Mark(o.text, o.caret), "1.00|");
    o = KeyPressRule(u"1.00", -3, -1, 8, false, s.vs);
    EXPECT_EQ(Mark(o.text, o.caret), "|1.00");
}

TEST(DeleteKeyRule, Examples)
{
    Settings s;
    const struct {
        const char* before;
        const char* after;
    } cases[] = {
        {"|-5.00", "|5.00"},          {"|", "0.00|"}, // empty field; caret clamped to the end
        {"1|,234.00", "1,|234.00"},   {"|1,234.00", "|234.00"},
        {"1,234.0|0", "1,234.00|"},   {"1,234.00|", "1,234.00|"},
        {"1,234|.00", "123,400.|00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Delete(s, c.before), c.after) << c.before;

    const EditOutcome o = DeleteKeyRule(u"1,234.50", 1, 4, false, s.vs);
    EXPECT_EQ(Mark(o.text, o.caret), "1|.50");
}

TEST(DeleteKeyRule, PassesWhenNotFormattedOrReadOnly)
{
    Settings s;
    EXPECT_TRUE(DeleteKeyRule(u"1.00", 0, 0, true, s.vs).passToPlatform);
    NullEdit edit;
    TValueSetting plain(edit);
    EXPECT_TRUE(DeleteKeyRule(u"1.00", 0, 0, false, plain).passToPlatform);
}

TEST(PasteRule, Examples)
{
    const struct {
        const char16_t* clip;
        bool hideZero;
        const char* result; // "beep", or the new text
    } cases[] = {
        {u"1234.5", false, "1,234.50"},
        {u"1,234.5", false, "beep"},
        {u"-3", false, "-3.00"},
        {u"2.675", false, "2.67"}, // through a 64-bit double
        {u"  12  ", false, "12.00"},
        {u"\t12", false, "beep"},
        {u"abc", false, "beep"},
        {u"", false, "beep"},
        {u"0", true, ""},
        {u"0", false, "0.00"},
        {u"1e-400", true, ""}, // too small for a double: zero
        {u"99999999999999.99", false, "99,999,999,999,999.98"}, // the double holds ...984375
        {u"999999999999999", false, "beep"}, // longer than MaxLength
        {u"1e19", false, "1E19"}, // the general format is short enough
    };
    for (const auto& c : cases) {
        Settings s;
        s.vs.SetHideZeroValue(c.hideZero);
        const EditOutcome o = PasteRule(true, c.clip, s.vs);
        EXPECT_FALSE(o.setModified);
        EXPECT_FALSE(o.setCaret);
        if (std::string(c.result) == "beep") {
            EXPECT_TRUE(o.beep && !o.setText) << Ascii(c.clip);
        } else {
            EXPECT_TRUE(o.setText && !o.beep) << Ascii(c.clip);
            EXPECT_EQ(Ascii(o.text), c.result) << Ascii(c.clip);
        }
    }
}

TEST(PasteRule, NoTextOrNotFormatted)
{
    Settings s;
    const EditOutcome none = PasteRule(false, u"", s.vs);
    EXPECT_FALSE(none.beep || none.setText || none.passToPlatform);
    // Minus is accepted without AppectMinus; a paste with a wide limit can exceed IntegerLength.
    s.vs.SetAppectMinus(false);
    EXPECT_EQ(Ascii(PasteRule(true, u"-3", s.vs).text), "-3.00");
    NullEdit edit;
    TValueSetting plain(edit);
    EXPECT_TRUE(PasteRule(true, u"abc", plain).passToPlatform);
}

} // namespace
