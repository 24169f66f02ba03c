#include "controls/PaintControl.h"

#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

namespace {

QColor At(QWidget& w, int x, int y) { return w.grab().toImage().pixelColor(x, y); }

// TColor 16749909 is stored as 0x00BBGGRR.
const QColor kLightBlue(85, 149, 255);

} // namespace

TEST(PaintControl, FrameAndChildInsetFollowStyleAndWidth)
{
    struct Case {
        const char* name;
        TBorderStyle style;
        int width;
        bool framed;
        int inset;
    };
    const Case cases[] = {
        {"single, width 0: one-pixel frame, no inset", bsSingle, 0, true, 0},
        {"single, width 1: the page area", bsSingle, 1, true, 1},
        {"none, width 5: no frame, still inset", bsNone, 5, false, 5},
        {"none, width 0", bsNone, 0, false, 0},
    };
    for (const Case& c : cases) {
        TPaintControl panel;
        panel.resize(100, 60);
        panel.SetColor(Qt::white);
        panel.SetBorderColor(kLightBlue);
        panel.SetBorderStyle(c.style);
        panel.SetBorderWidth(c.width);
        auto* child = new QWidget(&panel);
        panel.Aligner().SetAlign(child, platform::TAlign::alClient);
        panel.Aligner().Realign();

        EXPECT_EQ(child->geometry(), QRect(0, 0, 100, 60).adjusted(c.inset, c.inset, -c.inset, -c.inset))
            << c.name;
        EXPECT_EQ(panel.ClientRectForChildren(), child->geometry()) << c.name;
        EXPECT_EQ(panel.contentsRect(), child->geometry()) << c.name << " (Qt layouts)";

        child->hide(); // look at the panel's own painting
        const QColor edge = c.framed ? kLightBlue : QColor(Qt::white);
        for (const QPoint p : {QPoint(0, 0), QPoint(99, 59), QPoint(50, 0), QPoint(0, 30), QPoint(99, 30)})
            EXPECT_EQ(At(panel, p.x(), p.y()), edge) << c.name << " at " << p.x() << "," << p.y();
        EXPECT_EQ(At(panel, 1, 1), QColor(Qt::white)) << c.name << ": the frame is one pixel";
        EXPECT_EQ(At(panel, 50, 30), QColor(Qt::white)) << c.name;
    }
}

TEST(PaintControl, WidthChangesRealignTheChildren)
{
    TPaintControl panel;
    panel.resize(100, 60);
    auto* child = new QWidget(&panel);
    panel.Aligner().SetAlign(child, platform::TAlign::alTop);
    child->resize(10, 20);
    panel.Aligner().Realign();
    EXPECT_EQ(child->geometry(), QRect(0, 0, 100, 20));
    panel.SetBorderWidth(3);
    EXPECT_EQ(child->geometry(), QRect(3, 3, 94, 20));
}

TEST(PaintControl, RewritingTheSameBorderColorDoesNotRepaint)
{
    TPaintControl panel;
    panel.resize(50, 50);
    int paints = 0;
    QObject::connect(&panel, &TPaintControl::painted, [&] { ++paints; });
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    QTest::qWait(20);
    const int settled = paints;

    panel.SetBorderColor(QColor(0, 0, 0)); // the constructor's value
    QCoreApplication::processEvents();
    EXPECT_EQ(paints, settled);

    panel.SetBorderColor(kLightBlue);
    for (int i = 0; i < 200 && paints == settled; ++i)
        QTest::qWait(10);
    EXPECT_GT(paints, settled);
}

TEST(PaintControl, PaintedDrawsOverFillAndFrame)
{
    TPaintControl panel;
    panel.resize(40, 30);
    panel.SetBorderStyle(bsSingle);
    panel.SetBorderWidth(1);
    QObject::connect(&panel, &TPaintControl::painted, [&] {
        ASSERT_NE(panel.Canvas(), nullptr);
        panel.Canvas()->fillRect(0, 0, 40, 30, Qt::green);
    });
    EXPECT_EQ(At(panel, 0, 0), QColor(Qt::green));
    EXPECT_EQ(At(panel, 20, 15), QColor(Qt::green));
    EXPECT_EQ(panel.Canvas(), nullptr) << "only while painting";
}

TEST(PaintControl, ParentColorFollowsTheParentPanelUntilAColorIsWritten)
{
    TPaintControl page;
    page.resize(60, 40);
    page.SetColor(Qt::white);
    auto* strip = new TPaintControl(&page);
    strip->setGeometry(0, 0, 60, 20);
    EXPECT_EQ(strip->Color(), QColor(240, 240, 240)) << "button face by default";
    strip->SetParentColor(true);
    EXPECT_EQ(strip->Color(), QColor(Qt::white));
    EXPECT_EQ(At(*strip, 30, 10), QColor(Qt::white));
    page.SetColor(Qt::yellow);
    EXPECT_EQ(strip->Color(), QColor(Qt::yellow));
    strip->SetColor(Qt::red);
    EXPECT_FALSE(strip->ParentColor());
    EXPECT_EQ(strip->Color(), QColor(Qt::red));
}
