#include "platform/GdiPlus.h"
#include "controls/ImgButton.h"
#include "tests/support/png_test_support.h"

#include <QCursor>
#include <QTest>
#include <gtest/gtest.h>

using namespace pngtest;

namespace {

const QColor kNormal(200, 30, 30);
const QColor kEnter(30, 200, 30);
const QColor kDown(30, 30, 200);
const QColor kCheck(200, 200, 30);
const QColor kDisable(120, 120, 120);
const QColor kOwn(200, 30, 200);

// A white host window with 156 x 36 buttons at (10, 10), as in the navigation column.
class ImgButtonTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        host.resize(400, 200);
        QPalette pal = host.palette();
        pal.setColor(QPalette::Window, Qt::white);
        host.setPalette(pal);
        host.setAutoFillBackground(true);
    }

    void Show()
    {
        // The pointer stays where an earlier test left it, and showing a window enters the control
        // under it: park it away from the window first.
        host.move(0, 0);
        QCursor::setPos(QPoint(700, 500));
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    }

    const QPoint kParking{395, 195};

    void FillManager(bool withCheck = true)
    {
        manager.SetImgNormal(PictureOf(Solid(150, 30, kNormal)));
        manager.SetImgEnter(PictureOf(Solid(150, 30, kEnter)));
        manager.SetImgDown(PictureOf(Solid(150, 30, kDown)));
        if (withCheck)
            manager.SetImgCheck(PictureOf(Solid(150, 30, kCheck)));
        manager.SetImgDisable(PictureOf(Solid(150, 30, kDisable)));
    }

    template <class T> T* MakeButton(const QString& caption = QStringLiteral("首页"))
    {
        auto* b = new T(&host);
        b->setGeometry(10, 10, 156, 36);
        b->SetCaption(caption);
        b->SetImgButtonLayout(iclImgCenter);
        return b;
    }

    // The rectangle, relative to the button at (10, 10), covered by the colour.
    QRect Drawn(QColor color)
    {
        const QImage shot = host.grab().toImage().copy(10, 10, 156, 36);
        return BoxOf(shot, color);
    }

    bool ButtonAreaBlank()
    {
        const QImage shot = host.grab().toImage().copy(10, 10, 156, 36).convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                if ((shot.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF)
                    return false;
        return true;
    }

    gdiplus::TvqImagingUnits units;
    QWidget host;
    TImgManager manager;
};

} // namespace

TEST_F(ImgButtonTest, PictureSitsAtThreeThenMovesUnderTheMouseAndWhilePressed)
{
    FillManager();
    auto* b = MakeButton<TImgButton>();
    b->SetImgManager(&manager);
    int clicks = 0;
    QObject::connect(b, &TImgControl::clicked, [&] { ++clicks; });
    Show();
    EXPECT_EQ(Drawn(kNormal), QRect(3, 3, 150, 30));

    QTest::mouseMove(b, QPoint(60, 18));
    EXPECT_EQ(b->State(), icsEnter);
    EXPECT_EQ(Drawn(kEnter), QRect(2, 2, 150, 30));

    QTest::mousePress(b, Qt::LeftButton, {}, QPoint(60, 18));
    EXPECT_EQ(b->State(), icsDown);
    EXPECT_TRUE(b->Pressed());
    EXPECT_EQ(Drawn(kDown), QRect(4, 4, 150, 30));

    QTest::mouseRelease(b, Qt::LeftButton, {}, QPoint(60, 18));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(b->State(), icsEnter) << "released over the button";
    EXPECT_FALSE(b->Pressed());
    EXPECT_EQ(Drawn(kEnter), QRect(2, 2, 150, 30));
}

TEST_F(ImgButtonTest, CaptionMovesWithThePicture)
{
    manager.SetImgNormal(PictureOf(Solid(150, 30, kNormal)));
    auto* b = MakeButton<TImgButton>(QStringLiteral("退出"));
    b->SetImgManager(&manager);
    QPalette pal = b->palette();
    pal.setColor(QPalette::WindowText, QColor(0, 0, 0));
    b->setPalette(pal);
    Show();
    auto textBox = [&] {
        const QImage shot = host.grab().toImage().copy(10, 10, 156, 36).convertToFormat(QImage::Format_RGB32);
        QRect box;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) {
                const QRgb p = shot.pixel(x, y);
                if (qRed(p) < 120 && qGreen(p) < 120) // darker than the picture: the caption
                    box = box.united(QRect(x, y, 1, 1));
            }
        return box;
    };
    const QRect normal = textBox();
    ASSERT_FALSE(normal.isEmpty());
    QTest::mouseMove(b, QPoint(60, 18));
    EXPECT_EQ(textBox(), normal.translated(-1, -1));
    QTest::mousePress(b, Qt::LeftButton, {}, QPoint(60, 18));
    EXPECT_EQ(textBox(), normal.translated(1, 1));
    QTest::mouseRelease(b, Qt::LeftButton, {}, QPoint(60, 18));
}

TEST_F(ImgButtonTest, ReleaseOutsideKeepsDownUntilReleaseThenNormalWithoutClick)
{
    FillManager();
    auto* b = MakeButton<TImgButton>();
    b->SetImgManager(&manager);
    int clicks = 0;
    QObject::connect(b, &TImgControl::clicked, [&] { ++clicks; });
    Show();

    QTest::mouseMove(b, QPoint(60, 18));
    QTest::mousePress(b, Qt::LeftButton, {}, QPoint(60, 18));
    QTest::mouseMove(b, QPoint(300, 120)); // far outside, still held
    EXPECT_EQ(b->State(), icsDown);
    EXPECT_EQ(Drawn(kDown), QRect(4, 4, 150, 30));
    QTest::mouseRelease(b, Qt::LeftButton, {}, QPoint(300, 120));
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(b->State(), icsNormal);
    EXPECT_FALSE(b->Pressed());
}

TEST_F(ImgButtonTest, RightButtonNeitherPressesNorClicks)
{
    FillManager();
    auto* b = MakeButton<TImgButton>();
    b->SetImgManager(&manager);
    int clicks = 0;
    QObject::connect(b, &TImgControl::clicked, [&] { ++clicks; });
    Show();

    QTest::mouseMove(b, QPoint(60, 18));
    QTest::mousePress(b, Qt::RightButton, {}, QPoint(60, 18));
    EXPECT_EQ(b->State(), icsEnter);
    EXPECT_FALSE(b->Pressed());
    QTest::mouseRelease(b, Qt::RightButton, {}, QPoint(60, 18));
    EXPECT_EQ(b->State(), icsEnter);
    EXPECT_EQ(clicks, 0);
}

TEST_F(ImgButtonTest, LeavingReturnsToNormalAndDisabledShowsTheDisabledPicture)
{
    FillManager();
    auto* b = MakeButton<TImgButton>();
    b->SetImgManager(&manager);
    Show();
    QTest::mouseMove(b, QPoint(60, 18));
    QTest::mouseMove(&host, kParking);
    EXPECT_EQ(b->State(), icsNormal);

    QTest::mouseMove(b, QPoint(60, 18));
    b->setEnabled(false);
    EXPECT_EQ(b->State(), icsNormal) << "an enabled change resets the state";
    EXPECT_EQ(Drawn(kDisable), QRect(3, 3, 150, 30));
}

TEST_F(ImgButtonTest, WithoutAPictureNothingIsDrawnNotEvenTheCaption)
{
    auto* plain = MakeButton<TImgButton>(QStringLiteral("关于"));
    Show();
    EXPECT_TRUE(ButtonAreaBlank());

    // A checked button whose check picture is missing everywhere draws nothing either.
    delete plain;
    FillManager(/*withCheck=*/false);
    auto* check = MakeButton<TImgCheckButton>(QStringLiteral("首页"));
    check->SetImgManager(&manager);
    check->SetChecked(true);
    EXPECT_TRUE(ButtonAreaBlank());
}

TEST_F(ImgButtonTest, MissingStatePicturesFallBackToNormalAndKeepTheCopy)
{
    auto* b = MakeButton<TImgButton>();
    b->SetImgNormal(PictureOf(Solid(150, 30, kOwn)));
    EXPECT_FALSE(b->ImgEnter().HasGraphic()) << "before the first paint";
    Show();
    QTest::mouseMove(b, QPoint(60, 18));
    EXPECT_EQ(Drawn(kOwn), QRect(2, 2, 150, 30));
    for (const TPicture* p : {&b->ImgEnter(), &b->ImgDown(), &b->ImgDisable()}) {
        ASSERT_TRUE(p->HasGraphic());
        auto* png = dynamic_cast<TvqPNGImage*>(p->Graphic());
        auto* normal = dynamic_cast<TvqPNGImage*>(b->ImgNormal().Graphic());
        ASSERT_TRUE(png && normal);
        EXPECT_TRUE(png->SamePixels(*normal));
    }
    QTest::mousePress(b, Qt::LeftButton, {}, QPoint(60, 18));
    EXPECT_EQ(Drawn(kOwn), QRect(4, 4, 150, 30));
    QTest::mouseRelease(b, Qt::LeftButton, {}, QPoint(60, 18));
}

TEST_F(ImgButtonTest, ManagerPicturesReplaceOwnOnesOnlyWhereTheManagerHasOne)
{
    manager.SetImgNormal(PictureOf(Solid(150, 30, kNormal)));
    auto* b = MakeButton<TImgButton>();
    b->SetImgDown(PictureOf(Solid(150, 30, kOwn)));
    b->SetImgManager(&manager);
    Show();
    EXPECT_EQ(Drawn(kNormal), QRect(3, 3, 150, 30));
    EXPECT_EQ(b->ImgNormal().Width(), 150) << "the manager's picture is copied into the button";

    QTest::mousePress(b, Qt::LeftButton, {}, QPoint(60, 18));
    EXPECT_EQ(Drawn(kOwn), QRect(4, 4, 150, 30)) << "the manager has no down picture";
    QTest::mouseRelease(b, Qt::LeftButton, {}, QPoint(60, 18));

    // A later manager picture shows at the next paint, with nothing told to the button.
    manager.SetImgDown(PictureOf(Solid(150, 30, kDown)));
    QTest::mousePress(b, Qt::LeftButton, {}, QPoint(60, 18));
    EXPECT_EQ(Drawn(kDown), QRect(4, 4, 150, 30));
    QTest::mouseRelease(b, Qt::LeftButton, {}, QPoint(60, 18));
}

TEST(ImgButtonLayout, PositionsForEveryLayoutSpacingAndState)
{
    struct Case {
        const char* name;
        TImgControlLayout layout;
        int tw, th;
        std::int32_t spacing;
        TImgControlState state;
        TImgLayoutPositions expected; // img x, img y, text x, text y
    };
    // 156 x 36 control, 150 x 30 picture, enter and down offsets 1.
    const Case cases[] = {
        {"centre", iclImgCenter, 24, 14, 2, icsNormal, {3, 3, 66, 11}},
        {"centre enter", iclImgCenter, 24, 14, 2, icsEnter, {2, 2, 65, 10}},
        {"centre down", iclImgCenter, 24, 14, 2, icsDown, {4, 4, 67, 12}},
        {"centre checked", iclImgCenter, 24, 14, 2, icsCheck, {3, 3, 66, 11}},
        {"centre ignores spacing", iclImgCenter, 24, 14, 500, icsNormal, {3, 3, 66, 11}},
        {"top", iclImgTop, 24, 14, 2, icsNormal, {3, -5, 66, 27}},
        {"bottom", iclImgBottom, 24, 14, 2, icsNormal, {3, 11, 66, -5}},
        {"left", iclImgLeft, 24, 14, 2, icsNormal, {-10, 3, 142, 11}},
        {"right", iclImgRight, 24, 14, 2, icsNormal, {16, 3, -10, 11}},
        {"left 70000 is 4464", iclImgLeft, 24, 14, 70000, icsNormal, {-2241, 3, 2373, 11}},
        {"right -1 is 65535", iclImgRight, 24, 14, -1, icsNormal, {32783, 3, -32776, 11}},
        {"top -1 is 65535", iclImgTop, 24, 14, -1, icsNormal, {3, -32771, 66, 32794}},
        {"empty caption has no gap", iclImgTop, 0, 0, 70000, icsNormal, {3, 3, 78, 33}},
    };
    for (const Case& c : cases) {
        const TImgLayoutPositions p = TImgControl::LayoutPositions(c.layout, 156, 36, 150, 30, c.tw, c.th,
                                                                   c.tw == 0, c.spacing, c.state, 1, 1);
        EXPECT_EQ(p.ImgX, c.expected.ImgX) << c.name;
        EXPECT_EQ(p.ImgY, c.expected.ImgY) << c.name;
        EXPECT_EQ(p.TextX, c.expected.TextX) << c.name;
        EXPECT_EQ(p.TextY, c.expected.TextY) << c.name;
    }
}

TEST_F(ImgButtonTest, SpacingLowSixteenBitsMovesThePaintedPicture)
{
    manager.SetImgNormal(PictureOf(Solid(150, 30, kNormal)));
    auto* b = MakeButton<TImgButton>(QStringLiteral("首页"));
    b->SetImgManager(&manager);
    b->SetImgButtonLayout(iclImgLeft);
    b->setGeometry(10, 10, 380, 36);
    b->SetSpacing(65536 + 10); // a gap of 10
    Show();
    const QFontMetrics fm(b->font());
    const int tw = fm.horizontalAdvance(b->Caption());
    const QImage shot = host.grab().toImage().copy(10, 10, 380, 36);
    EXPECT_EQ(BoxOf(shot, kNormal).left(), (380 - 150 - tw - 10) / 2);
}

TEST_F(ImgButtonTest, CheckedRuleWorksWithinOneGroupAndOneParent)
{
    QWidget otherParent;
    auto make = [&](QWidget* parent, int group) {
        auto* b = new TImgCheckButton(parent);
        b->SetCheckGroup(group);
        return b;
    };
    TImgCheckButton* a0 = make(&host, 0);
    TImgCheckButton* b0 = make(&host, 0);
    TImgCheckButton* c1 = make(&host, 1);
    TImgCheckButton* elsewhere0 = make(&otherParent, 0);
    auto* push = new TImgButton(&host); // never takes part
    (void)push;

    a0->SetChecked(true);
    c1->SetChecked(true);
    elsewhere0->SetChecked(true);
    EXPECT_TRUE(a0->Checked()) << "group 1 leaves group 0 alone";

    b0->SetChecked(true);
    EXPECT_FALSE(a0->Checked());
    EXPECT_EQ(a0->State(), icsNormal);
    EXPECT_TRUE(b0->Checked());
    EXPECT_EQ(b0->State(), icsCheck);
    EXPECT_TRUE(c1->Checked());
    EXPECT_TRUE(elsewhere0->Checked()) << "another parent is never touched";

    // Moving a checked button into the group of another checked one leaves both checked ...
    c1->SetCheckGroup(0);
    EXPECT_TRUE(c1->Checked());
    EXPECT_TRUE(b0->Checked());
    // ... until one of them is written again: unchecking still clears the rest of the group.
    b0->SetChecked(false);
    EXPECT_FALSE(b0->Checked());
    EXPECT_FALSE(c1->Checked());
    EXPECT_EQ(b0->State(), icsNormal);

    // Writing the current value changes nothing.
    a0->SetChecked(true);
    b0->SetChecked(false);
    EXPECT_TRUE(a0->Checked());
}

TEST_F(ImgButtonTest, ClickingACheckButtonEmitsClickedBeforeItIsChecked)
{
    FillManager();
    auto* first = MakeButton<TImgCheckButton>();
    first->SetImgManager(&manager);
    first->SetChecked(true);
    auto* second = MakeButton<TImgCheckButton>(QStringLiteral("工资"));
    second->move(10, 60);
    second->SetImgManager(&manager);
    std::vector<bool> checkedDuringClick;
    QObject::connect(second, &TImgControl::clicked, [&] { checkedDuringClick.push_back(second->Checked()); });
    Show();

    QTest::mouseMove(second, QPoint(60, 18));
    QTest::mousePress(second, Qt::LeftButton, {}, QPoint(60, 18));
    QTest::mouseRelease(second, Qt::LeftButton, {}, QPoint(60, 18));
    EXPECT_EQ(checkedDuringClick, std::vector<bool>{false});
    EXPECT_TRUE(second->Checked());
    EXPECT_EQ(second->State(), icsCheck) << "the mouse-up handling leaves a checked button alone";
    EXPECT_FALSE(second->Pressed());
    EXPECT_FALSE(first->Checked());
    EXPECT_EQ(BoxOf(host.grab().toImage().copy(10, 60, 156, 36), kCheck), QRect(3, 3, 150, 30));

    // A checked button ignores enter, leave and press, but clicks again.
    QTest::mouseMove(&host, kParking);
    EXPECT_EQ(second->State(), icsCheck);
    QTest::mousePress(second, Qt::LeftButton, {}, QPoint(60, 18));
    EXPECT_EQ(second->State(), icsCheck);
    QTest::mouseRelease(second, Qt::LeftButton, {}, QPoint(60, 18));
    EXPECT_EQ(checkedDuringClick, (std::vector<bool>{false, true}));
    EXPECT_TRUE(second->Checked());
}

TEST_F(ImgButtonTest, EnabledChangePutsACheckedButtonBackToNormalButKeepsChecked)
{
    FillManager();
    auto* b = MakeButton<TImgCheckButton>();
    b->SetImgManager(&manager);
    b->SetChecked(true);
    Show();
    b->setEnabled(false);
    b->setEnabled(true);
    EXPECT_TRUE(b->Checked());
    EXPECT_EQ(b->State(), icsNormal);
    EXPECT_EQ(Drawn(kNormal), QRect(3, 3, 150, 30));
}

TEST_F(ImgButtonTest, AutoSizeFollowsOnlyTheButtonsOwnNormalPicture)
{
    FillManager();
    auto* fromManager = MakeButton<TImgButton>();
    fromManager->SetImgManager(&manager);
    fromManager->SetAutoSize(true);
    Show();
    host.grab();
    EXPECT_EQ(fromManager->size(), QSize(156, 36));

    auto* own = MakeButton<TImgButton>();
    own->SetAutoSize(true);
    EXPECT_EQ(own->size(), QSize(156, 36)) << "no picture yet";
    own->SetImgNormal(PictureOf(Solid(120, 24, kOwn)));
    EXPECT_EQ(own->size(), QSize(120, 24));
    EXPECT_TRUE(own->AutoSize());
}

TEST_F(ImgButtonTest, DoubleClickEmitsDoubleClickedAndPressesAgainWithoutASecondClick)
{
    FillManager();
    auto* b = MakeButton<TImgButton>();
    b->SetImgManager(&manager);
    int clicks = 0, doubles = 0;
    QObject::connect(b, &TImgControl::clicked, [&] { ++clicks; });
    QObject::connect(b, &TImgControl::doubleClicked, [&] { ++doubles; });
    Show();
    QTest::mouseMove(b, QPoint(60, 18));
    QTest::mousePress(b, Qt::LeftButton, {}, QPoint(60, 18));
    QTest::mouseRelease(b, Qt::LeftButton, {}, QPoint(60, 18));
    QTest::mouseDClick(b, Qt::LeftButton, {}, QPoint(60, 18));
    EXPECT_EQ(doubles, 1);
    EXPECT_EQ(b->State(), icsDown);
    QTest::mouseRelease(b, Qt::LeftButton, {}, QPoint(60, 18));
    EXPECT_EQ(clicks, 1) << "the release after a double click is no click";
    EXPECT_EQ(b->State(), icsEnter);
}

namespace {

TEST_F(ImgButtonTest, KeyboardFocusShowsTheStylesFocusMarkAndLeavesNoTrace)
{
    FillManager();
    auto* b = MakeButton<TImgButton>(QString());
    b->SetImgManager(&manager);
    auto* other = MakeButton<TImgButton>(QString());
    other->move(10, 100);
    Show();
    host.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
    other->setFocus(Qt::OtherFocusReason);
    const QImage unfocused = host.grab().toImage().copy(10, 10, 156, 36);

    // As the styles do, the mark shows once the keyboard moves the focus.
    QTest::keyClick(other, Qt::Key_Tab);
    ASSERT_TRUE(b->hasFocus());
    const QImage focused = host.grab().toImage().copy(10, 10, 156, 36);
    EXPECT_NE(focused, unfocused) << "a focused button is marked";
    EXPECT_EQ(Drawn(kNormal).topLeft(), QPoint(3, 3)) << "the picture stays where it was";

    QTest::keyClick(b, Qt::Key_Tab);
    ASSERT_TRUE(other->hasFocus());
    EXPECT_EQ(host.grab().toImage().copy(10, 10, 156, 36), unfocused) << "the mark goes with the focus";
}

} // namespace
