// Paste roads, the hint text, change events and the text rectangle of the formatted edit.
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
    const char16_t* text;  // expected text; the field starts as 5.00
    bool beep;
};

std::ostream& operator<<(std::ostream& os, const PasteCase& c)
{
    return os << c.name;
}

const PasteCase kPasteCases[] = {
    {"Number", FloatSettings{}, u"1234.5", u"1,234.50", false},
    {"CommasRefused", FloatSettings{}, u"1,234.5", u"5.00", true},
    {"MinusWithoutAppectMinus", [] { FloatSettings s; s.minus = false; return s; }(), u"-3",
     u"-3.00", false},
    {"ZeroWithHideZeroValue", [] { FloatSettings s; s.hideZero = true; return s; }(), u"0", u"",
     false},
    {"PassesThroughDouble", FloatSettings{}, u"2.675", u"2.67", false},
    {"SpacesAround", FloatSettings{}, u"  12 ", u"12.00", false},
    {"NotANumber", FloatSettings{}, u"abc", u"5.00", true},
    {"TooLong", [] { FloatSettings s; s.integerLength = 2; s.thousands = false; return s; }(),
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

INSTANTIATE_TEST_SUITE_P(
    FormattedEdit, PasteTest,
    ::testing::Combine(::testing::ValuesIn(kPasteCases),
                       ::testing::Values(Road::CtrlV, Road::ShiftInsert, Road::ContextMenu)),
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
    h.edit->ValueSetting().SetDecimalPlaces(1);  // reformats once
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

// Counts hint paints and whether the hint reached the pixels.
struct HintProbe {
    int calls = 0;
    bool draw = true;
};

QImage Render(TCustomEditEx* e)
{
    return e->grab().toImage();
}

TEST(EditHint, ShownOnlyWhileEmptyAndUnfocused)
{
    EditHarness<TEditEx> h;
    auto* other = new TEditEx(h.window.get());
    other->setGeometry(80, 44, 296, 24);
    other->show();
    h.window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(h.window.get()));
    other->setFocus();

    const QImage blank = Render(h.edit);
    HintProbe probe;
    h.edit->OnPaintHintText = [&](QObject* sender, QPainter* canvas, bool& enable) {
        EXPECT_EQ(sender, h.edit);
        EXPECT_EQ(canvas->font(), h.edit->HintTextFont());
        ++probe.calls;
        enable = probe.draw;
    };
    h.edit->SetHintText(QStringLiteral("点击右边的复制按钮可复制结果"));
    const QImage withHint = Render(h.edit);
    EXPECT_EQ(probe.calls, 1);
    EXPECT_NE(withHint, blank);

    probe.draw = false;  // the handler takes over: nothing of ours is drawn
    EXPECT_EQ(Render(h.edit), blank);
    probe.draw = true;

    h.edit->SetText(QStringLiteral(" \t "));  // blank counts as empty
    Render(h.edit);
    EXPECT_EQ(probe.calls, 3);

    h.edit->setFocus();
    ASSERT_TRUE(h.edit->hasFocus());
    probe.calls = 0;
    Render(h.edit);
    EXPECT_EQ(probe.calls, 0) << "no hint while focused";

    other->setFocus();
    Render(h.edit);
    EXPECT_EQ(probe.calls, 1) << "back after leaving an empty field";

    h.edit->SetText(QStringLiteral("1"));
    probe.calls = 0;
    Render(h.edit);
    EXPECT_EQ(probe.calls, 0) << "no hint over text";
}

TEST(EditRect, InsetsFollowPaddingAndCentreVertically)
{
    EditHarness<TEditEx> h;
    const QRect client = h.edit->ClientRect();
    const int textHeight = QFontMetrics(h.edit->font()).height();
    const int v = (client.height() - textHeight) / 2;
    EXPECT_EQ(h.edit->EditRectInsets(), QMargins(1, v, 1, v));
    h.edit->SetPaddingWidth(6);
    EXPECT_EQ(h.edit->EditRectInsets(), QMargins(7, v, 7, v));
    h.edit->resize(296, 40);
    const int v2 = (h.edit->ClientRect().height() - textHeight) / 2;
    EXPECT_EQ(h.edit->EditRectInsets(), QMargins(7, v2, 7, v2)) << "a resize recomputes it";
}

TEST(EditRect, TextStartsAndEndsAtTheTextRectangle)
{
    EditHarness<TEditEx> h;
    h.edit->SetText(QStringLiteral("1,234.50"));
    h.edit->SetPaddingWidth(10);
    const QRect client = h.edit->ClientRect();

    h.edit->setCursorPosition(0);
    h.edit->grab();
    const int leftCaret = h.edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
    EXPECT_NEAR(leftCaret, client.left() + 11, 1);

    h.edit->SetAlignment(taRightJustify);
    h.edit->setCursorPosition(h.edit->text().size());
    h.edit->grab();  // QLineEdit places its text when it paints
    const int rightCaret = h.edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
    EXPECT_NEAR(rightCaret, client.right() + 1 - 11, 1);
}

} // namespace
