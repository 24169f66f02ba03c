// What the formatted edit shows: the hint text, the text rectangle and the caret.
#include "edit_test_support.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

namespace {

// Judges the edit by what it paints and by the geometry it reports. Hint and caret tests grab the
// widget into an image, then either search it for hint-coloured pixels or compare two grabs. The
// rectangle tests work out the expected insets from the client area, font height and padding.
// Tests that depend on focus must activate the window first.
QImage Render(TCustomEditEx* e) { return e->grab().toImage(); }

// Whether any pixel shows the hint, which is drawn in pure red here; text and caret are black.
bool HintShown(TCustomEditEx* e)
{
    const QImage shot = Render(e).convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const QRgb p = shot.pixel(x, y);
            // Uses ranges because smoothed glyph edges blend with the background. White fails on
            // green and blue, black fails on red.
            if (qRed(p) > 200 && qGreen(p) < 100 && qBlue(p) < 100)
                return true;
        }
    return false;
}

TEST(EditHint, ShownOnlyWhileEmptyAndUnfocused)
{
    EditHarness<TEditEx> h;
    auto* other = new TEditEx(h.window.get());
    other->setGeometry(80, 44, 296, 24);
    other->show();
    h.window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(h.window.get()));
    // Parks the focus elsewhere, since a focused field would hide the hint from the start.
    other->setFocus();

    h.edit->SetHintTextColor(Qt::red);
    EXPECT_FALSE(HintShown(h.edit));
    h.edit->SetHintText(QStringLiteral("点击右边的复制按钮可复制结果"));
    EXPECT_TRUE(HintShown(h.edit));

    h.edit->SetText(QStringLiteral(" \t ")); // blank counts as empty
    EXPECT_TRUE(HintShown(h.edit));

    h.edit->setFocus();
    ASSERT_TRUE(h.edit->hasFocus());
    EXPECT_FALSE(HintShown(h.edit)) << "no hint while focused";

    other->setFocus();
    EXPECT_TRUE(HintShown(h.edit)) << "back after leaving an empty field";

    h.edit->SetText(QStringLiteral("1"));
    EXPECT_FALSE(HintShown(h.edit)) << "no hint over text";
}

TEST(EditRect, InsetsFollowPaddingAndCentreVertically)
{
    EditHarness<TEditEx> h;
    const QRect client = h.edit->ClientRect();
    const int textHeight = QFontMetrics(h.edit->font()).height();
    const int v = (client.height() - textHeight) / 2;
    // The side inset is one pixel plus the padding, so a padding of 6 gives 7. The height left
    // over is halved with integer division: 20 high with 15 of text gives 2.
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
    h.edit->grab(); // QLineEdit places its text when it paints
    const int rightCaret = h.edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
    // QRect::right() is the last pixel inside, so 1 is added to reach the outer edge; 11 is the
    // padding of 10 plus the fixed pixel.
    EXPECT_NEAR(rightCaret, client.right() + 1 - 11, 1);
}

TEST(EditCaret, HideCaretTakesTheCaretAwayAndBack)
{
    EditHarness<TEditEx> h;
    h.edit->SetText(QStringLiteral("12"));
    h.window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(h.window.get()));
    h.edit->setFocus();
    h.edit->setCursorPosition(1);
    const QImage shown = Render(h.edit);
    h.edit->SetHideCaret(true);
    const QImage hidden = Render(h.edit);
    EXPECT_NE(hidden, shown);
    h.edit->SetHideCaret(false);
    // Equality with the first grab shows that hiding the caret left the rest of the picture as it
    // was.
    EXPECT_EQ(Render(h.edit), shown);
    EXPECT_EQ(h.edit->text(), QStringLiteral("12"));
}

} // namespace
