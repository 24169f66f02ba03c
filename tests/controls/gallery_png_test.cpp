// Renders the image buttons, the bordered panel and PNG pictures in each state to PNG files in
// $TALVEX_GALLERY_DIR, for a human to look at. Skipped when the variable is unset.
#include "platform/GdiPlus.h"
#include "controls/ImgButton.h"
#include "controls/PaintControl.h"
#include "tests/support/png_test_support.h"

#include <QCursor>
#include <QDir>
#include <QLinearGradient>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QTest>
#include <gtest/gtest.h>

using namespace pngtest;

namespace {

// Draws its own artwork, feeds it to the image controls and saves one picture per state or layout.
// StatePicture paints a background for each look, and the fixture loads all five into a shared
// image manager before a test body runs. Tests build a host, add controls, show it, apply the
// pointer or checked state and then save. The bordered panels and the PNG drawing need no visible
// window. Apart from the navigation test, which also checks which button is selected, the
// assertions cover only showing and saving.
enum class Look { Normal, Enter, Down, Check, Disable };

// Stand-in artwork: 150 x 30, rounded, soft blue, transparent outside the corners.
QImage StatePicture(Look look)
{
    struct Colors {
        QColor top, bottom, border;
    };
    const Colors c = [&]() -> Colors {
        switch (look) {
        case Look::Normal:
            return {QColor(0xF7, 0xFA, 0xFE), QColor(0xEA, 0xF1, 0xFB), QColor(0xC6, 0xD8, 0xEF)};
        case Look::Enter:
            return {QColor(0xEE, 0xF5, 0xFF), QColor(0xD9, 0xE8, 0xFB), QColor(0x8E, 0xB5, 0xE8)};
        case Look::Down:
            return {QColor(0xC9, 0xDC, 0xF5), QColor(0xD8, 0xE6, 0xF8), QColor(0x5E, 0x90, 0xD2)};
        case Look::Check:
            return {QColor(0xD6, 0xE7, 0xFC), QColor(0xC2, 0xDA, 0xF8), QColor(0x4A, 0x84, 0xD0)};
        case Look::Disable:
            return {QColor(0xF3, 0xF4, 0xF6), QColor(0xEC, 0xEE, 0xF1), QColor(0xD6, 0xDB, 0xE2)};
        }
        return {};
    }();
    QImage image(150, 30, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it must be cleared before the corners can count as
    // transparent.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // The half-pixel offset centres the one-pixel pen on whole pixels: a line at 0.5 covers
    // exactly 0 to 1 and stays sharp.
    shape.addRoundedRect(QRectF(0.5, 0.5, 149, 29), 6, 6);
    QLinearGradient fill(0, 0, 0, 30);
    fill.setColorAt(0, c.top);
    fill.setColorAt(1, c.bottom);
    p.fillPath(shape, fill);
    if (look == Look::Check) {
        // Clipping keeps the four-pixel bar inside the rounded corners. It is switched off again
        // before the border is drawn, because the pen straddles the path and would lose its outer
        // half.
        p.setClipPath(shape);
        p.fillRect(QRectF(0, 0, 4, 30), QColor(0x2F, 0x6F, 0xC4));
        p.setClipping(false);
    }
    p.setPen(QPen(c.border, 1));
    p.drawPath(shape);
    return image;
}

// A 24 x 24 round icon for the layout sheet.
QImage Icon()
{
    QImage image(24, 24, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0x3D, 0x7E, 0xD6));
    p.setPen(Qt::NoPen);
    // Both circles are centred on 12, 12: the outer one runs from 1 to 23, the inner one from 8 to
    // 16.
    p.drawEllipse(QRectF(1, 1, 22, 22));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(8, 8, 8, 8));
    return image;
}

// gtest builds a new fixture for each test, so the manager is filled afresh every time. The
// buttons are given its address; being a member, it outlives the hosts, which are local to the
// test bodies.
class PngGallery : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = qEnvironmentVariable("TALVEX_GALLERY_DIR");
        // Skipping in SetUp returns at once and keeps the test body from running, so no directory
        // is created and nothing is saved under an empty path.
        if (dir.isEmpty())
            GTEST_SKIP() << "TALVEX_GALLERY_DIR is not set";
        QDir().mkpath(dir);
        manager.SetImgNormal(PictureOf(StatePicture(Look::Normal)));
        manager.SetImgEnter(PictureOf(StatePicture(Look::Enter)));
        manager.SetImgDown(PictureOf(StatePicture(Look::Down)));
        manager.SetImgCheck(PictureOf(StatePicture(Look::Check)));
        manager.SetImgDisable(PictureOf(StatePicture(Look::Disable)));
        font = QFont(QStringLiteral("WenQuanYi Zen Hei"));
        font.setPixelSize(12);
    }

    // A white host of the given size at the screen's origin, shown with the pointer parked away.
    std::unique_ptr<QWidget> Host(QSize size)
    {
        auto host = std::make_unique<QWidget>();
        host->setFont(font);
        QPalette pal = host->palette();
        pal.setColor(QPalette::Window, Qt::white);
        pal.setColor(QPalette::WindowText, QColor(0x1F, 0x3A, 0x5F));
        host->setPalette(pal);
        host->setAutoFillBackground(true);
        host->setGeometry(QRect(QPoint(0, 0), size));
        return host;
    }

    void Show(QWidget& host)
    {
        // The pointer is moved before the window appears, so no button starts out hovered. The
        // hosts begin at the screen's origin and the widest is 660 by 80, which leaves 790, 590
        // outside all of them.
        QCursor::setPos(QPoint(790, 590));
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    }

    void Save(QWidget& w, const QString& name)
    {
        const QString path = QDir(dir).filePath(name + ".png");
        ASSERT_TRUE(w.grab().save(path)) << path.toStdString();
    }

    QString dir;
    QFont font;
    TImgManager manager;
};

} // namespace

TEST_F(PngGallery, ImageButtonStates)
{
    // One row per picture, with the file name first. The checked action is paired only with check
    // set to true, which the cast to TImgCheckButton further down relies on.
    const struct {
        const char* name;
        bool check;
        int action; // 0 none, 1 hover, 2 press, 3 checked, 4 disabled
    } states[] = {
        {"img_button_normal", false, 0},        {"img_button_enter", false, 1},
        {"img_button_down", false, 2},          {"img_button_disabled", false, 4},
        {"img_check_button_normal", true, 0},   {"img_check_button_enter", true, 1},
        {"img_check_button_down", true, 2},     {"img_check_button_checked", true, 3},
        {"img_check_button_disabled", true, 4},
    };
    for (const auto& s : states) {
        auto host = Host(QSize(176, 56));
        TImgControl* b = s.check ? static_cast<TImgControl*>(new TImgCheckButton(host.get()))
                                 : static_cast<TImgControl*>(new TImgButton(host.get()));
        b->setGeometry(10, 10, 156, 36);
        b->SetImgManager(&manager);
        b->SetImgButtonLayout(iclImgCenter);
        b->SetCaption(s.check ? QStringLiteral("社保公积金") : QStringLiteral("关于我们"));
        Show(*host);
        // A press also moves the pointer first, as a real click would. The point 78, 18 is the
        // middle of the 156 by 36 button.
        if (s.action == 1 || s.action == 2)
            QTest::mouseMove(b, QPoint(78, 18));
        if (s.action == 2)
            QTest::mousePress(b, Qt::LeftButton, {}, QPoint(78, 18));
        if (s.action == 3)
            static_cast<TImgCheckButton*>(b)->SetChecked(true);
        if (s.action == 4)
            b->setEnabled(false);
        Save(*host, s.name);
        // Released after saving, so the picture still shows the button held down.
        if (s.action == 2)
            QTest::mouseRelease(b, Qt::LeftButton, {}, QPoint(78, 18));
    }
}

TEST_F(PngGallery, NavigationColumnOnTheFramedPageArea)
{
    auto host = Host(QSize(196, 380));
    auto* panel = new TPaintControl(host.get());
    panel->setGeometry(10, 10, 176, 360);
    panel->SetColor(Qt::white);
    panel->SetBorderStyle(bsSingle);
    panel->SetBorderWidth(1);
    panel->SetBorderColor(QColor(85, 149, 255));
    const QString captions[] = {
        QStringLiteral("金额大写"),     QStringLiteral("社保公积金"), QStringLiteral("滞纳金"),
        QStringLiteral("固定资产折旧"), QStringLiteral("参数设置"),   QStringLiteral("访问网站"),
        QStringLiteral("语音计算器"),   QStringLiteral("关于我们"),   QStringLiteral("退出")};
    std::vector<TImgControl*> buttons;
    for (int i = 0; i < 9; ++i) {
        // The first five entries are check buttons that select a page, the other four are plain
        // buttons.
        TImgControl* b = i < 5 ? static_cast<TImgControl*>(new TImgCheckButton(panel))
                               : static_cast<TImgControl*>(new TImgButton(panel));
        // Buttons are 36 high on a step of 38, which leaves two pixels between them. From the
        // sixth on, 12 more are added: the fifth ends at 198 and the sixth starts at 212.
        b->setGeometry(10, 10 + i * 38 + (i >= 5 ? 12 : 0), 156, 36);
        b->SetImgManager(&manager);
        b->SetImgButtonLayout(iclImgCenter);
        b->SetCaption(captions[i]);
        b->SetTag(i);
        buttons.push_back(b);
    }
    // Starts with the first button checked, so the click below has a selection to take away. No
    // code here unchecks it; the check buttons on one panel do that among themselves.
    static_cast<TImgCheckButton*>(buttons[0])->SetChecked(true);
    Show(*host);
    // Select page 2 by a real click, then hover the About button.
    QTest::mouseMove(buttons[2], QPoint(78, 18));
    QTest::mousePress(buttons[2], Qt::LeftButton, {}, QPoint(78, 18));
    QTest::mouseRelease(buttons[2], Qt::LeftButton, {}, QPoint(78, 18));
    // Moving on to another button also takes the hover off the one just clicked, so that one is
    // saved as checked and not as hovered.
    QTest::mouseMove(buttons[7], QPoint(78, 18));
    EXPECT_TRUE(static_cast<TImgCheckButton*>(buttons[2])->Checked());
    EXPECT_FALSE(static_cast<TImgCheckButton*>(buttons[0])->Checked());
    Save(*host, "navigation_column");
}

TEST_F(PngGallery, ImageButtonLayouts)
{
    const struct {
        const char* name;
        TImgControlLayout layout;
    } layouts[] = {{"left", iclImgLeft},
                   {"right", iclImgRight},
                   {"top", iclImgTop},
                   {"bottom", iclImgBottom},
                   {"center", iclImgCenter}};
    // Five buttons of 120 on a step of 130 start at x = 10 and end at 650, leaving the same margin
    // of 10 on the right.
    auto host = Host(QSize(5 * 130 + 10, 80));
    int x = 10;
    for (const auto& l : layouts) {
        auto* b = new TImgButton(host.get());
        b->setGeometry(x, 10, 120, 60);
        // The picture is set on the button itself, without a manager. The icon is far smaller than
        // the button, so its place relative to the caption is easy to see.
        b->SetImgNormal(PictureOf(Icon()));
        b->SetImgButtonLayout(l.layout);
        b->SetCaption(QString::fromLatin1(l.name));
        x += 130;
    }
    Show(*host);
    Save(*host, "img_button_layouts");
}

TEST_F(PngGallery, BorderedPanels)
{
    // Style and width vary separately, to show a single border of width 0 and a width of 5 with no
    // border style.
    const struct {
        const char* name;
        TBorderStyle style;
        int width;
        bool painted; // drawn on by a painted() receiver
    } panels[] = {
        {"paint_control_single_1", bsSingle, 1, false}, {"paint_control_single_0", bsSingle, 0, false},
        {"paint_control_none_5", bsNone, 5, false},     {"paint_control_single_4", bsSingle, 4, false},
        {"paint_control_on_paint", bsSingle, 1, true},
    };
    for (const auto& s : panels) {
        TPaintControl panel;
        panel.setFont(font);
        panel.resize(160, 90);
        panel.SetColor(Qt::white);
        panel.SetBorderColor(QColor(85, 149, 255));
        panel.SetBorderStyle(s.style);
        panel.SetBorderWidth(s.width);
        // A client-aligned child shows where children go.
        auto* child = new TPaintControl(&panel);
        child->SetColor(QColor(0xE4, 0xEE, 0xFB));
        panel.Aligner().SetAlign(child, platform::TAlign::alClient);
        // Hidden for the painted case, where it would cover the text drawn on the panel.
        child->setVisible(!s.painted);
        if (s.painted)
            QObject::connect(&panel, &TPaintControl::painted, [&panel] {
                // The canvas is used inside the receiver, while the panel is being painted.
                panel.Canvas()->setPen(QColor(0x1F, 0x3A, 0x5F));
                panel.Canvas()->drawText(panel.rect(), Qt::AlignCenter, QStringLiteral("painted() 绘制"));
            });
        // The panel is never shown; grab() renders a hidden widget as well.
        Save(panel, s.name);
    }
}

TEST_F(PngGallery, PngPicturesOverACheckerboard)
{
    auto png = std::make_unique<TvqPNGImage>();
    png->LoadFromBytes(EncodePng(StatePicture(Look::Check)));
    QImage sheet(340, 110, QImage::Format_ARGB32_Premultiplied);
    {
        // The inner block ends the painter before the sheet is saved.
        QPainter p(&sheet);
        for (int y = 0; y < sheet.height(); y += 10)
            for (int x = 0; x < sheet.width(); x += 10)
                p.fillRect(x, y, 10, 10, ((x + y) / 10) % 2 ? QColor(0xDD, 0xDD, 0xDD) : Qt::white);
        // The alternating squares make transparency visible. The tile at 10, 0 gives 1 and is
        // grey, the one at 10, 10 gives 2 and is white.
        png->Draw(p, QRect(10, 10, 150, 30)); // at its own size, blended by alpha
        png->Draw(p, QRect(10, 50, 300, 50)); // enlarged (one pixel short of the edges)
        png->Draw(p, QRect(180, 10, 75, 15)); // reduced
    }
    ASSERT_TRUE(sheet.save(QDir(dir).filePath("png_drawing.png")));
    QMimeData clip;
    png->SaveToClipboardFormat(clip);
    // If no image had been put on the clipboard data, the cast would yield a null image, whose
    // save() returns false and fails the test.
    ASSERT_TRUE(
        qvariant_cast<QImage>(clip.imageData()).save(QDir(dir).filePath("png_clipboard_over_white.png")));
}
