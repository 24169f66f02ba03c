// The button edit: layout of its picture buttons, their frames and their clicks.
#include "controls/ButtonEdit.h"
#include "edit_test_support.h"

#include <QAccessible>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>

namespace {

// Four frames, each filled with its own colour, so a grab tells which one is shown.
const QColor kFrameColours[4] = {QColor(200, 0, 0), QColor(0, 160, 0), QColor(0, 0, 220),
                                 QColor(120, 120, 120)};

QImage FourFrames(int width, int height)
{
    QImage img(width, height, QImage::Format_RGB32);
    QPainter p(&img);
    const int fw = width / 4;
    p.fillRect(img.rect(), Qt::black);
    for (int i = 0; i < 4; ++i)
        p.fillRect(QRect(i * fw, 0, fw, height), kFrameColours[i]);
    return img;
}

// The copy button of the result fields: 296 x 24, an 80 x 18 picture, AutoWidth, RightMargin 5,
// TopMargin -5.
struct CopyButtonEdit : EditHarness<TButtonEdit> {
    CopyButtonEdit()
    {
        TEditButton& b = edit->RightButton();
        b.SetImage(FourFrames(80, 18));
        b.SetVisible(true);
        b.SetAutoWidth(true);
        b.SetRightMargin(5);
        b.SetTopMargin(-5);
        QObject::connect(edit, &TCustomButtonEdit::rightButtonClicked, [this] {
            ++clicks;
            stateDuringClick = glyph()->State();
        });
    }
    TGlyph* glyph() const { return edit->RightButton().Glyph(); }
    QPoint centre() const { return glyph()->rect().center(); }
    QColor shown() const
    {
        return glyph()->grab().toImage().pixelColor(glyph()->width() / 2, glyph()->height() / 2);
    }
    void MoveHeld(const QPoint& pos)
    {
        QMouseEvent e(QEvent::MouseMove, QPointF(pos), QPointF(glyph()->mapToGlobal(pos)), Qt::NoButton,
                      Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(glyph(), &e);
    }
    int clicks = 0;
    int stateDuringClick = -1;
};

TEST(ButtonEditLayout, CopyButtonGeometryAndTextRectangle)
{
    CopyButtonEdit h;
    const TEditButton& b = h.edit->RightButton();
    EXPECT_EQ(b.FrameWidth(), 20);
    EXPECT_EQ(b.BoundsRect(), QRect(271, -5, 20, 29));
    EXPECT_EQ(h.glyph()->geometry(), b.BoundsRect().translated(h.edit->ClientRect().topLeft()));
    EXPECT_EQ(h.edit->EditRectInsets().right(), 26);
    EXPECT_EQ(h.edit->EditRectInsets().left(), 1);

    // Right-aligned text really ends there.
    h.edit->SetAlignment(taRightJustify);
    h.edit->SetText(QStringLiteral("1,234.50"));
    h.edit->setCursorPosition(h.edit->text().size());
    h.edit->grab();
    const int end = h.edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
    EXPECT_NEAR(end, h.edit->ClientRect().right() + 1 - 26, 1);

    // The part of the glyph outside the client area is clipped away, as for any child of it.
    EXPECT_FALSE(h.glyph()->mask().isEmpty());
    EXPECT_FALSE(h.glyph()->mask().contains(QPoint(10, 0)));
    EXPECT_TRUE(h.glyph()->mask().contains(QPoint(10, 14)));
}

TEST(ButtonEditLayout, ResizeMovesTheRightButton)
{
    CopyButtonEdit h;
    h.edit->resize(200, 30);
    EXPECT_EQ(h.edit->RightButton().BoundsRect(), QRect(175, -5, 20, 35));
    EXPECT_EQ(h.edit->EditRectInsets().right(), 26);
}

TEST(ButtonEditLayout, InvisibleButtonTakesNoRoomAndPaddingDoesNotApply)
{
    EditHarness<TButtonEdit> h;
    h.edit->SetPaddingWidth(8);
    EXPECT_EQ(h.edit->EditRectInsets().left(), 1);
    EXPECT_EQ(h.edit->EditRectInsets().right(), 1);
    TEditButton& left = h.edit->LeftButton();
    left.SetWidth(16);
    left.SetMargin(0, 2); // left
    left.SetMargin(1, 3); // right
    EXPECT_EQ(h.edit->EditRectInsets().left(), 1) << "hidden";
    left.SetVisible(true);
    EXPECT_EQ(h.edit->EditRectInsets().left(), 2 + 1 + 16 + 3);
    EXPECT_EQ(left.BoundsRect(), QRect(2, 0, 16, 24));
    left.SetVisible(false);
    EXPECT_EQ(h.edit->EditRectInsets().left(), 1);
}

TEST(ButtonEditLayout, AutoWidthFollowsThePicture)
{
    CopyButtonEdit h;
    TEditButton& b = h.edit->RightButton();
    b.SetWidth(40);
    EXPECT_EQ(b.Width(), 20) << "Width is ignored while AutoWidth is on";
    b.SetImage(FourFrames(120, 18));
    EXPECT_EQ(b.Width(), 30);
    EXPECT_EQ(b.BoundsRect(), QRect(296 - 30 - 5, -5, 30, 29));
    EXPECT_EQ(h.edit->EditRectInsets().right(), 1 + 5 + 30);
    b.SetImage(FourFrames(83, 18)); // not a multiple of 4: the rest is never shown
    EXPECT_EQ(b.FrameWidth(), 20);
}

TEST(ButtonEditLayout, StyleEmptiesThePicture)
{
    CopyButtonEdit h;
    TEditButton& b = h.edit->RightButton();
    b.SetStyle(bsFind);
    EXPECT_TRUE(b.Image().isNull());
    EXPECT_EQ(b.FrameWidth(), 0);
    EXPECT_EQ(b.Width(), 0);
}

TEST(ButtonEditPaint, FrameFollowsStateAndBackgroundIsTheDefaultWindowColour)
{
    CopyButtonEdit h;
    const QColor windowColour = h.glyph()->BrushColor();
    h.edit->SetColor(QColor(0xFE, 0xFF, 0xE6));
    EXPECT_EQ(h.glyph()->BrushColor(), windowColour) << "taken when the button was made";
    EXPECT_EQ(h.shown(), kFrameColours[0]);

    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(h.glyph(), &enter);
    EXPECT_EQ(h.glyph()->State(), TGlyph::stHot);
    EXPECT_EQ(h.shown(), kFrameColours[1]);

    QTest::mousePress(h.glyph(), Qt::LeftButton, {}, h.centre());
    EXPECT_EQ(h.shown(), kFrameColours[2]);
    QTest::mouseRelease(h.glyph(), Qt::LeftButton, {}, h.centre());
    EXPECT_EQ(h.shown(), kFrameColours[1]);

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(h.glyph(), &leave);
    EXPECT_EQ(h.shown(), kFrameColours[0]);

    // Around the 18-high picture in the 29-high glyph the window colour shows (inside the
    // client area, below the picture).
    const QPoint below(10, (29 - 18) / 2 + 18);
    ASSERT_TRUE(h.glyph()->mask().contains(below));
    const QImage img = h.glyph()->grab().toImage();
    EXPECT_EQ(img.pixelColor(below), windowColour);
}

TEST(ButtonEditClick, ClickRaisesTheEventWithTheEditAsSender)
{
    CopyButtonEdit h;
    QTest::mouseClick(h.glyph(), Qt::LeftButton, {}, h.centre());
    EXPECT_EQ(h.clicks, 1);
    EXPECT_EQ(h.stateDuringClick, TGlyph::stPressed) << "still pressed while the handler runs";
    EXPECT_EQ(h.glyph()->State(), TGlyph::stHot);
    int left = 0;
    QObject::connect(h.edit, &TCustomButtonEdit::leftButtonClicked, [&] { ++left; });
    h.edit->LeftButton().SetVisible(true);
    QTest::mouseClick(h.edit->LeftButton().Glyph(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(left, 1);
    EXPECT_EQ(h.clicks, 1);
}

TEST(ButtonEditClick, ScreenReaderPressClicksUnlessDisabled)
{
    CopyButtonEdit h;
    QAccessibleInterface* button = QAccessible::queryAccessibleInterface(h.glyph());
    ASSERT_NE(button, nullptr);
    ASSERT_NE(button->actionInterface(), nullptr);
    button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(h.clicks, 1);
    h.edit->RightButton().SetEnabled(false);
    button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(h.clicks, 1);
}

TEST(ButtonEditClick, ClickLeavesTheFocusWhereItWas)
{
    CopyButtonEdit h;
    auto* amount = new TEditEx(h.window.get());
    amount->setGeometry(80, 44, 296, 24);
    amount->show();
    h.window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(h.window.get()));
    amount->setFocus();
    ASSERT_TRUE(amount->hasFocus());
    QTest::mouseClick(h.glyph(), Qt::LeftButton, {}, h.centre());
    EXPECT_EQ(h.clicks, 1);
    EXPECT_TRUE(amount->hasFocus()) << "the copy button must not pull the focus to its field";

    // A click in the field's text still focuses the field.
    QTest::mouseClick(h.edit, Qt::LeftButton, {}, QPoint(20, 12));
    EXPECT_TRUE(h.edit->hasFocus());
    QTest::mouseClick(h.glyph(), Qt::LeftButton, {}, h.centre());
    EXPECT_TRUE(h.edit->hasFocus());
    EXPECT_EQ(h.clicks, 2);
}

TEST(ButtonEditClick, PressMoveAwayAndBackThenReleaseClicks)
{
    CopyButtonEdit h;
    QTest::mousePress(h.glyph(), Qt::LeftButton, {}, h.centre());
    h.MoveHeld(QPoint(-30, 5));
    EXPECT_EQ(h.glyph()->State(), TGlyph::stNormal);
    h.MoveHeld(h.centre());
    EXPECT_EQ(h.glyph()->State(), TGlyph::stHot);
    QTest::mouseRelease(h.glyph(), Qt::LeftButton, {}, h.centre());
    EXPECT_EQ(h.clicks, 1);
}

TEST(ButtonEditClick, ReleaseElsewhereGivesNoClick)
{
    CopyButtonEdit h;
    QTest::mousePress(h.glyph(), Qt::LeftButton, {}, h.centre());
    h.MoveHeld(QPoint(-30, 5));
    QTest::mouseRelease(h.glyph(), Qt::LeftButton, {}, QPoint(-30, 5));
    EXPECT_EQ(h.clicks, 0);
    EXPECT_EQ(h.glyph()->State(), TGlyph::stNormal);
    // A release with no press on the glyph is no click either.
    QTest::mouseRelease(h.glyph(), Qt::LeftButton, {}, h.centre());
    EXPECT_EQ(h.clicks, 0);
}

TEST(ButtonEditClick, DisabledButtonShowsFourthFrameAndNeverClicks)
{
    CopyButtonEdit h;
    h.edit->RightButton().SetEnabled(false);
    EXPECT_EQ(h.glyph()->FrameIndex(), 3);
    EXPECT_EQ(h.shown(), kFrameColours[3]);
    QTest::mouseClick(h.glyph(), Qt::LeftButton, {}, h.centre());
    EXPECT_EQ(h.clicks, 0);
    EXPECT_EQ(h.shown(), kFrameColours[3]);
    h.edit->RightButton().SetEnabled(true);
    QTest::mouseClick(h.glyph(), Qt::LeftButton, {}, h.centre());
    EXPECT_EQ(h.clicks, 1);
}

TEST(ButtonEditClick, DropDownMenuPopsUpInsteadOfAClick)
{
    CopyButtonEdit h;
    QMenu menu;
    menu.addAction(QStringLiteral("复制"));
    h.edit->RightButton().SetDropDownMenu(&menu);
    QTest::mousePress(h.glyph(), Qt::LeftButton, {}, h.centre());
    EXPECT_TRUE(menu.isVisible());
    EXPECT_NE(h.glyph()->State(), TGlyph::stPressed);
    menu.hide();
    QTest::mouseRelease(h.glyph(), Qt::LeftButton, {}, h.centre());
    EXPECT_EQ(h.clicks, 0);
}

TEST(ButtonEditKeys, FormattedTypingStillWorks)
{
    CopyButtonEdit h;
    h.MakeFloat(FloatSettings{}, QStringLiteral("0.00"), 0);
    h.Keys("12\r");
    EXPECT_EQ(h.edit->text(), QStringLiteral("120.00"));
    EXPECT_EQ(h.beeps, 1);
    EXPECT_EQ(h.changes, 2);
}

} // namespace
