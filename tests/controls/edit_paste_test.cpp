// Paste roads and change events of the formatted edit.
#include "edit_test_support.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <ostream>

namespace {

enum class Road { CtrlV, ShiftInsert, ContextMenu };

void PasteBy(EditHarness<TEditEx>& h, Road road)
{
    switch (road) {
    case Road::CtrlV:
        h.Key('V');
        break;
    case Road::ShiftInsert:
        QTest::keyClick(h.edit, Qt::Key_Insert, Qt::ShiftModifier);
        break;
    case Road::ContextMenu: {
        std::unique_ptr<QMenu> menu(h.edit->CreateContextMenu());
        QAction* paste = nullptr;
        for (QAction* a : menu->actions())
            if (a->objectName() == QLatin1String("edit-paste"))
                paste = a;
        ASSERT_NE(paste, nullptr);
        paste->trigger();
        break;
    }
    }
}

struct PasteCase {
    const char* name;
    FloatSettings settings;
    const char16_t* clipboard;
    const char16_t* text; // expected text; the field starts as 5.00
    bool beep;
};

std::ostream& operator<<(std::ostream& os, const PasteCase& c) { return os << c.name; }

const PasteCase kPasteCases[] = {
    {"Number", FloatSettings{}, u"1234.5", u"1,234.50", false},
    {"CommasRefused", FloatSettings{}, u"1,234.5", u"5.00", true},
    {"MinusWithoutAppectMinus",
     [] {
         FloatSettings s;
         s.minus = false;
         return s;
     }(),
     u"-3", u"-3.00", false},
    {"ZeroWithHideZeroValue",
     [] {
         FloatSettings s;
         s.hideZero = true;
         return s;
     }(),
     u"0", u"", false},
    {"PassesThroughDouble", FloatSettings{}, u"2.675", u"2.67", false},
    {"SpacesAround", FloatSettings{}, u"  12 ", u"12.00", false},
    {"NotANumber", FloatSettings{}, u"abc", u"5.00", true},
    {"TooLong",
     [] {
         FloatSettings s;
         s.integerLength = 2;
         s.thousands = false;
         return s;
     }(),
     u"123", u"5.00", true},
};

class PasteTest : public ::testing::TestWithParam<std::tuple<PasteCase, Road>> {};

TEST_P(PasteTest, ReplacesWholeTextOrBeeps)
{
    const auto& [c, road] = GetParam();
    EditHarness<TEditEx> h;
    h.MakeFloat(c.settings, QStringLiteral("5.00"), 1);
    h.edit->setSelection(0, 1);
    QGuiApplication::clipboard()->setText(QString::fromUtf16(c.clipboard));
    PasteBy(h, road);
    EXPECT_EQ(h.edit->text(), QString::fromUtf16(c.text));
    EXPECT_EQ(h.beeps, c.beep ? 1 : 0);
    EXPECT_EQ(h.changes, h.edit->text() == QStringLiteral("5.00") ? 0 : 1);
    EXPECT_FALSE(h.edit->Modified()) << "a paste never sets the modified flag";
}

std::string PasteCaseName(const ::testing::TestParamInfo<std::tuple<PasteCase, Road>>& info)
{
    static const char* const roads[] = {"CtrlV", "ShiftInsert", "ContextMenu"};
    return std::string(std::get<0>(info.param).name) + "_" + roads[int(std::get<1>(info.param))];
}

INSTANTIATE_TEST_SUITE_P(FormattedEdit, PasteTest,
                         ::testing::Combine(::testing::ValuesIn(kPasteCases),
                                            ::testing::Values(Road::CtrlV, Road::ShiftInsert,
                                                              Road::ContextMenu)),
                         PasteCaseName);

TEST(EditPaste, EmptyClipboardDoesNothing)
{
    EditHarness<TEditEx> h;
    h.MakeFloat(FloatSettings{}, QStringLiteral("5.00"), 0);
    QGuiApplication::clipboard()->setMimeData(new QMimeData);
    h.Key('V');
    EXPECT_EQ(h.edit->text(), QStringLiteral("5.00"));
    EXPECT_EQ(h.beeps, 0);
}

TEST(EditPaste, StringFieldPastesAtTheCaretWithinMaxLength)
{
    EditHarness<TEditEx> h;
    h.edit->SetText(QStringLiteral("ab"));
    h.edit->setCursorPosition(1);
    h.edit->SetMaxLength(5);
    QGuiApplication::clipboard()->setText(QStringLiteral("1,234"));
    h.Key('V');
    EXPECT_EQ(h.edit->text(), QStringLiteral("a1,2b"));
    EXPECT_EQ(h.beeps, 0);
}

TEST(EditChange, OneEventPerRealChangeOfTheText)
{
    EditHarness<TEditEx> h;
    h.MakeFloat(FloatSettings{}, QStringLiteral("0.00"), 0);
    h.Keys("123");
    EXPECT_EQ(h.changes, 3);

    h.Reset();
    h.edit->SetText(h.edit->text());
    h.edit->ValueSetting().SetFloatValue(1230);
    EXPECT_EQ(h.changes, 0) << "writing the text already shown raises nothing";

    h.edit->ValueSetting().SetFloatValue(7.5L);
    EXPECT_EQ(h.edit->text(), QStringLiteral("7.50"));
    EXPECT_EQ(h.changes, 1);

    h.Reset();
    h.edit->ValueSetting().SetDecimalPlaces(1); // reformats once
    EXPECT_EQ(h.edit->text(), QStringLiteral("7.5"));
    EXPECT_EQ(h.changes, 1);
}

TEST(EditChange, SameTextWriteKeepsCaretAndSelection)
{
    EditHarness<TEditEx> h;
    h.edit->SetText(QStringLiteral("12345"));
    h.edit->setSelection(1, 2);
    h.edit->setModified(true);
    h.edit->SetText(QStringLiteral("12345"));
    EXPECT_EQ(h.edit->selectionStart(), 1);
    EXPECT_EQ(h.edit->selectedText(), QStringLiteral("23"));
    EXPECT_TRUE(h.edit->Modified());
}

} // namespace
