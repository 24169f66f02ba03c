// TValueSetting against a recording stand-in for its edit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/CalcField.h"
#include "core/ValueSetting.h"

namespace {

std::string Ascii(const std::u16string& s) { return std::string(s.begin(), s.end()); }
std::u16string U16(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// Behaves like the platform edit: a change event only for a different text, and replacing the
// text through SetText clears the modified flag.
class FakeEdit : public IOwningEdit {
public:
    std::u16string text;
    bool modified = true;
    int changes = 0;
    std::vector<std::string> calls;

    std::u16string GetText() const override { return text; }
    void SetText(const std::u16string& t) override
    {
        if (t == text)
            return;
        text = t;
        modified = false;
        ++changes;
    }
    void SetModified(bool m) override { modified = m; }
    // Records the type with the text shown when the edit hears of it.
    void ValueTypeChanged(TValueType now) override
    {
        calls.push_back(std::to_string(static_cast<int>(now)) + " " + Ascii(text));
    }
};

struct Field {
    FakeEdit edit;
    TValueSetting vs{edit};
    Field(bool thousands = true, int decimals = 2)
    {
        vs.SetValueType(TValueType::vtFloat);
        vs.SetShowThousands(thousands);
        vs.SetDecimalPlaces(static_cast<std::uint8_t>(decimals));
    }
    std::string Text() const { return Ascii(edit.text); }
};

TEST(ValueSetting, Defaults)
{
    FakeEdit edit;
    edit.text = u"abc";
    TValueSetting vs(edit);
    EXPECT_EQ(vs.ValueType(), TValueType::vtString);
    EXPECT_FALSE(vs.ShowThousands());
    EXPECT_FALSE(vs.AutoCutDecimal());
    EXPECT_FALSE(vs.AppectMinus());
    EXPECT_EQ(vs.DecimalPlaces(), 2);
    EXPECT_EQ(vs.IntegerLength(), 8);
    EXPECT_FALSE(vs.HideZeroValue());
    EXPECT_EQ(vs.FormatStr(), "0.00");
    EXPECT_EQ(vs.MaxLength(), 11);
    EXPECT_EQ(edit.text, u"abc"); // the constructor leaves the text alone
    EXPECT_EQ(edit.changes, 0);
}

TEST(ValueSetting, MaxLengthAndFormatStr)
{
    const struct {
        int integerLength;
        bool thousands;
        int decimals;
        int maxLength;
        const char* format;
    } cases[] = {
        {14, true, 2, 21, "#,0.00"}, {8, true, 2, 13, "#,0.00"}, {8, false, 0, 8, "0"},
        {2, false, 2, 5, "0.00"},    {6, true, 0, 7, "#,0"},     {0, true, 0, -1, "#,0"},
        {8, true, 3, 14, "#,0.000"}, {7, true, 0, 9, "#,0"},     {1, true, 1, 3, "#,0.0"},
    };
    for (const auto& c : cases) {
        FakeEdit edit;
        TValueSetting vs(edit);
        vs.SetIntegerLength(static_cast<std::uint8_t>(c.integerLength));
        vs.SetShowThousands(c.thousands);
        vs.SetDecimalPlaces(static_cast<std::uint8_t>(c.decimals));
        EXPECT_EQ(vs.MaxLength(), c.maxLength) << c.integerLength << c.thousands << c.decimals;
        EXPECT_EQ(vs.FormatStr(), c.format);
    }
}

TEST(ValueSetting, WriteAndReadFloat)
{
    const struct {
        long double written;
        const char* text;
        long double read;
    } cases[] = {
        {1234.5L, "1,234.50", 1234.5L},
        {-1234.5L, "-1,234.50", -1234.5L},
        {1234567.891L, "1,234,567.89", 1234567.89L},
        {0.125L, "0.13", 0.13L},
        {-0.125L, "-0.13", -0.13L},
        {0.004L, "0.00", 0},
        {-0.004L, "0.00", 0},
        {0, "0.00", 0},
        {1e18L, "1E18", 1e18L},
    };
    for (const auto& c : cases) {
        Field f;
        f.vs.SetFloatValue(c.written);
        EXPECT_EQ(f.Text(), c.text);
        EXPECT_EQ(f.vs.FloatValue(), c.read) << c.text;
    }
}

TEST(ValueSetting, HideZeroValueTestsTheUnroundedValue)
{
    Field f;
    f.vs.SetHideZeroValue(true);
    f.vs.SetFloatValue(0);
    EXPECT_EQ(f.Text(), "");
    EXPECT_EQ(f.vs.FloatValue(), 0);
    f.vs.SetFloatValue(-0.004L);
    EXPECT_EQ(f.Text(), "0.00");
    EXPECT_EQ(f.vs.FloatValue(), 0);
    // Switching it on empties a field showing zero; off shows the zero again.
    f.vs.SetHideZeroValue(false);
    f.vs.SetHideZeroValue(true);
    EXPECT_EQ(f.Text(), "");
    f.vs.SetHideZeroValue(false);
    EXPECT_EQ(f.Text(), "0.00");
}

TEST(ValueSetting, OtherTypesWriteTheGeneralFormat)
{
    const struct {
        long double x;
        const char* text;
    } cases[] = {
        {0, "0"}, {1.0L / 3, "0.333333333333333"}, {0.00001L, "1E-5"}, {1e15L, "1E15"}, {1234.5L, "1234.5"}};
    for (TValueType type : {TValueType::vtString, TValueType::vtNumberOnly}) {
        for (const auto& c : cases) {
            FakeEdit edit;
            TValueSetting vs(edit);
            vs.SetValueType(type);
            vs.SetHideZeroValue(true); // only a formatted field hides zero
            vs.SetFloatValue(c.x);
            EXPECT_EQ(Ascii(edit.text), c.text);
        }
    }
}

TEST(ValueSetting, ReadingParsesTheShownText)
{
    const struct {
        const char* text;
        long double value;
    } cases[] = {{"1,234.56", 1234.56L}, {"", 0},    {" 12 ", 12}, {"abc", 0},
                 {"1.2.3", 0},           {"1 2", 0}, {"-", 0},     {".", 0},
                 {"1e3", 1000},          {"+5", 5},  {".00", 0},   {"1,2,3", 123}};
    for (TValueType type : {TValueType::vtString, TValueType::vtNumberOnly, TValueType::vtFloat}) {
        for (bool thousands : {false, true}) {
            for (const auto& c : cases) {
                FakeEdit edit;
                TValueSetting vs(edit);
                vs.SetShowThousands(thousands);
                vs.SetValueType(type);
                edit.text = U16(c.text);
                EXPECT_EQ(vs.FloatValue(), c.value) << c.text;
            }
        }
    }
}

TEST(ValueSetting, EveryWriteClearsModifiedOnce)
{
    Field f;
    f.vs.SetFloatValue(5);
    const int changes = f.edit.changes;
    f.edit.modified = true;
    f.vs.SetFloatValue(5); // same text: no event, flag still cleared
    EXPECT_FALSE(f.edit.modified);
    EXPECT_EQ(f.edit.changes, changes);
    f.vs.SetFloatValue(6);
    EXPECT_EQ(f.edit.changes, changes + 1);
}

TEST(ValueSetting, ReformattingSettersKeepTheShownValue)
{
    Field f;
    f.vs.SetFloatValue(1234.56L);
    ASSERT_EQ(f.Text(), "1,234.56");
    f.vs.SetShowThousands(false);
    EXPECT_EQ(f.Text(), "1234.56");
    f.vs.SetShowThousands(true);
    f.vs.SetDecimalPlaces(1);
    EXPECT_EQ(f.Text(), "1,234.6");
    f.vs.SetDecimalPlaces(2);
    EXPECT_EQ(f.Text(), "1,234.60");
    f.edit.modified = true;
    f.vs.SetIntegerLength(3); // never touches the text
    EXPECT_EQ(f.Text(), "1,234.60");
    EXPECT_EQ(f.vs.MaxLength(), 6);

    Field g(false, 2);
    g.vs.SetFloatValue(12.5L);
    g.vs.SetDecimalPlaces(0);
    EXPECT_EQ(g.Text(), "13"); // rounded, not cut
}

TEST(ValueSetting, SettersWithTheSameValueDoNothing)
{
    Field f;
    f.edit.text = u"abc";
    const int changes = f.edit.changes;
    f.vs.SetValueType(TValueType::vtFloat);
    f.vs.SetShowThousands(true);
    f.vs.SetDecimalPlaces(2);
    f.vs.SetHideZeroValue(false);
    EXPECT_EQ(f.edit.text, u"abc");
    EXPECT_EQ(f.edit.changes, changes);
}

TEST(ValueSetting, ValueTypeSetter)
{
    FakeEdit edit;
    edit.text = u"abc";
    TValueSetting vs(edit);
    vs.SetValueType(TValueType::vtFloat); // any text becomes a number
    EXPECT_EQ(edit.text, u"0.00");
    edit.text = u"x1";
    vs.SetValueType(TValueType::vtString); // text kept
    EXPECT_EQ(edit.text, u"x1");

    vs.SetValueType(TValueType::vtNumberOnly);
    EXPECT_EQ(edit.text, u"x1");
    vs.SetValueType(TValueType::vtNumberOnly); // the same type: the edit hears nothing
    vs.SetValueType(TValueType::vtFloat);
    EXPECT_EQ(edit.text, u"0.00");
    // The edit learns each new type once, before a field turned vtFloat is reformatted.
    EXPECT_EQ(edit.calls, (std::vector<std::string>{"2 abc", "0 x1", "1 x1", "2 x1"}));
}

TEST(ValueSetting, SetLookActsAsTheSettersOneByOne)
{
    struct Start {
        long double value;
        TNumberLook look;
    };
    const Start starts[] = {{1234.567L, TNumberLook{}}, {0, kMoneyField}, {-98765.4L, kDaysField}};
    const TNumberLook looks[] = {kAmountField, kMoneyResultField, kDaysField, kRateField,
                                 kDepreciationResultField};
    for (const Start& start : starts) {
        for (const TNumberLook& look : looks) {
            Field whole, single;
            for (Field* f : {&whole, &single}) {
                f->vs.SetLook(start.look);
                f->vs.SetFloatValue(start.value);
                f->edit.changes = 0;
            }
            whole.vs.SetLook(look);
            single.vs.SetDecimalPlaces(static_cast<std::uint8_t>(look.decimals));
            single.vs.SetIntegerLength(static_cast<std::uint8_t>(look.integerDigits));
            single.vs.SetShowThousands(look.thousands);
            single.vs.SetAutoCutDecimal(look.autoCut);
            single.vs.SetHideZeroValue(look.hideZero);
            single.vs.SetAppectMinus(look.minus);
            const TNumberLook& got = whole.vs.Look();
            EXPECT_EQ(got.integerDigits, look.integerDigits);
            EXPECT_EQ(got.decimals, look.decimals);
            EXPECT_EQ(got.thousands, look.thousands);
            EXPECT_EQ(got.autoCut, look.autoCut);
            EXPECT_EQ(got.hideZero, look.hideZero);
            EXPECT_EQ(got.minus, look.minus);
            EXPECT_EQ(whole.Text(), single.Text()) << double(start.value);
            EXPECT_EQ(whole.edit.changes, single.edit.changes) << whole.Text();
            EXPECT_EQ(whole.vs.FormatStr(), single.vs.FormatStr());
            EXPECT_EQ(whole.vs.MaxLength(), single.vs.MaxLength());
        }
    }
}

TEST(ValueSetting, LookAndTheSingleAccessorsAreOneFact)
{
    FakeEdit edit;
    TValueSetting vs(edit);
    const TNumberLook& look = vs.Look();
    EXPECT_EQ(look.integerDigits, vs.IntegerLength());
    EXPECT_EQ(look.decimals, vs.DecimalPlaces());
    EXPECT_EQ(look.thousands, vs.ShowThousands());
    vs.SetIntegerLength(14);
    vs.SetAppectMinus(true);
    EXPECT_EQ(vs.Look().integerDigits, 14);
    EXPECT_TRUE(vs.Look().minus);
    vs.SetLook(kDaysField);
    EXPECT_EQ(vs.DecimalPlaces(), 0);
    EXPECT_FALSE(vs.AppectMinus());
    EXPECT_EQ(vs.FormatStr(), "0");
    EXPECT_EQ(vs.MaxLength(), 8);
    EXPECT_EQ(vs.ValueType(), TValueType::vtString) << "the look leaves the value type alone";
}

} // namespace
