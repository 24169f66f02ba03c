// Renders the formatted edit and the button edit in their states to PNG files in
// $TALVEX_GALLERY_DIR, for a human to look at. Skipped when the variable is unset.
#include "controls/ButtonEdit.h"
#include "controls/EditEx.h"

#include <QDir>
#include <QEnterEvent>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Builds sheets of labelled edit fields, one state per row, and saves each sheet as a picture.
// Sheet owns the window and places the rows, while AmountField and ResultField apply the two
// recurring set-ups. A test fills its rows, brings the buttons into their states and then saves.
// The one thing asserted is that the file was written, so a changed look does not fail a test.
// Both tests check for an empty directory name first and create the directory before saving.
QString GalleryDir() { return qEnvironmentVariable("TALVEX_GALLERY_DIR"); }

// The families are tried in order, so the Chinese labels still find glyphs where SimSun is not
// installed. A pixel size keeps the text height independent of the screen's resolution setting.
QFont ProgramFont()
{
    QFont f;
    f.setFamilies({QStringLiteral("SimSun"), QStringLiteral("WenQuanYi Zen Hei"),
                   QStringLiteral("Droid Sans Fallback")});
    f.setPixelSize(12);
    return f;
}

// The program's copy button picture when the source tree has it, else a drawn stand-in.
QImage CopyPicture()
{
    // Resolved from the path this source was compiled under, not from the working directory, so
    // the test can be started from anywhere. If nothing loads there, the image is null and the
    // drawing below is used.
    const QString art = QFileInfo(QStringLiteral(__FILE__))
                            .dir()
                            .absoluteFilePath(QStringLiteral("../../app/art/copy_button.png"));
    QImage img(art);
    if (!img.isNull())
        return img;
    img = QImage(80, 18, QImage::Format_ARGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    const QColor ink[4] = {QColor(0x55, 0x95, 0xFF), QColor(0x2F, 0x6F, 0xC4), QColor(0x1F, 0x4F, 0x94),
                           QColor(0xB0, 0xB0, 0xB0)};
    // Fills four cells of 20 pixels, one colour each, with two overlapping outlines. For i = 2
    // they start at x = 45 and 48, inside the cell from 40 to 59.
    for (int i = 0; i < 4; ++i) {
        p.setPen(ink[i]);
        p.drawRect(i * 20 + 5, 3, 8, 10);
        p.drawRect(i * 20 + 8, 6, 8, 10);
    }
    return img;
}

const QColor kResultBack(0xFE, 0xFF, 0xE6);

class Sheet {
public:
    Sheet()
    {
        window = std::make_unique<QWidget>();
        window->setFont(ProgramFont());
        window->setAutoFillBackground(true);
        QPalette pal = window->palette();
        pal.setColor(QPalette::Window, Qt::white);
        window->setPalette(pal);
    }

    // Adds a label and a field at the next free row and grows the window to fit: the first row
    // sits at y = 14, the second at 54, and two rows make the window 94 high. The window owns the
    // returned field, so the pointer is valid only while the Sheet lives. Add rows before the
    // window is shown, because children created later stay hidden.
    template <class Edit> Edit* Row(const QString& label)
    {
        const int y = 14 + 40 * rows++;
        auto* l = new QLabel(label, window.get());
        l->move(16, y + 6);
        auto* e = new Edit(window.get());
        e->setGeometry(80, y, 296, 24);
        window->resize(400, 14 + 40 * rows);
        return e;
    }

    void Save(const QString& name)
    {
        window->show();
        QCoreApplication::processEvents();
        const QString path = QDir(GalleryDir()).absoluteFilePath(name);
        // A failed assertion returns from this helper only; the calling test is marked as failed
        // but carries on.
        ASSERT_TRUE(window->grab().save(path)) << path.toStdString();
    }

    std::unique_ptr<QWidget> window;
    int rows = 0;
};

// Sets the value type and its limits before the text, so the text arrives in a field that is
// already numeric. It takes the common base class and therefore serves plain and button edits
// alike.
void AmountField(TCustomEditEx* e, const QString& text)
{
    TValueSetting& v = e->ValueSetting();
    v.SetValueType(TValueType::vtFloat);
    v.SetShowThousands(true);
    v.SetAutoCutDecimal(true);
    v.SetAppectMinus(true);
    v.SetIntegerLength(14);
    e->SetAlignment(taRightJustify);
    e->SetText(text);
}

void ResultField(TButtonEdit* e, const QString& text)
{
    e->SetReadOnly(true);
    e->SetTabStop(false);
    e->SetColor(kResultBack);
    e->SetHintText(QStringLiteral("点击右边的复制按钮可复制结果"));
    TEditButton& b = e->RightButton();
    b.SetImage(CopyPicture());
    b.SetAutoWidth(true);
    b.SetRightMargin(5);
    b.SetTopMargin(-5);
    b.SetVisible(true);
    e->SetText(text);
}

TEST(Gallery, EditStates)
{
    if (GalleryDir().isEmpty())
        GTEST_SKIP() << "TALVEX_GALLERY_DIR not set";
    QDir().mkpath(GalleryDir());

    Sheet sheet;
    AmountField(sheet.Row<TEditEx>(QStringLiteral("小写金额")), QStringLiteral("1,234,567.89"));
    ResultField(sheet.Row<TButtonEdit>(QStringLiteral("大写金额")),
                QStringLiteral("壹佰贰拾叁万肆仟伍佰陆拾柒圆捌角玖分"));
    // The empty text is deliberate: this row shows the hint that ResultField sets.
    ResultField(sheet.Row<TButtonEdit>(QStringLiteral("结果提示")), QString());
    AmountField(sheet.Row<TEditEx>(QStringLiteral("负数")), QStringLiteral("-0.50"));
    auto* rate = sheet.Row<TEditEx>(QStringLiteral("养老保险"));
    rate->ValueSetting().SetValueType(TValueType::vtFloat);
    rate->ValueSetting().SetIntegerLength(2);
    rate->SetAlignment(taRightJustify);
    rate->SetText(QStringLiteral("8.00"));
    auto* text = sheet.Row<TEditEx>(QStringLiteral("文字"));
    text->SetText(QStringLiteral("左对齐的文字，内边距 8"));
    text->SetPaddingWidth(8);
    auto* centre = sheet.Row<TEditEx>(QStringLiteral("居中"));
    centre->SetAlignment(taCenter);
    centre->SetText(QStringLiteral("0"));
    auto* hint = sheet.Row<TEditEx>(QStringLiteral("提示字体"));
    QFont hf = ProgramFont();
    hf.setItalic(true);
    hint->SetHintTextFont(hf);
    hint->SetHintTextColor(QColor(0x99, 0x99, 0x99));
    hint->SetHintText(QStringLiteral("请输入金额"));
    sheet.Save(QStringLiteral("edit_fields.png"));
}

TEST(Gallery, ButtonEditStates)
{
    if (GalleryDir().isEmpty())
        GTEST_SKIP() << "TALVEX_GALLERY_DIR not set";
    QDir().mkpath(GalleryDir());

    Sheet sheet;
    const QString money = QStringLiteral("壹仟贰佰叁拾肆圆伍角");
    auto* normal = sheet.Row<TButtonEdit>(QStringLiteral("正常"));
    // The first four rows share the same set-up and text, so differences between them come from
    // the button state alone.
    ResultField(normal, money);
    auto* hot = sheet.Row<TButtonEdit>(QStringLiteral("悬停"));
    ResultField(hot, money);
    auto* pressed = sheet.Row<TButtonEdit>(QStringLiteral("按下"));
    ResultField(pressed, money);
    auto* disabled = sheet.Row<TButtonEdit>(QStringLiteral("禁用"));
    ResultField(disabled, money);
    disabled->RightButton().SetEnabled(false);
    auto* both = sheet.Row<TButtonEdit>(QStringLiteral("两端"));
    AmountField(both, QStringLiteral("12,345.60"));
    both->LeftButton().SetImage(CopyPicture());
    both->LeftButton().SetAutoWidth(true);
    both->LeftButton().SetLeftMargin(2);
    both->LeftButton().SetVisible(true);
    both->RightButton().SetImage(CopyPicture());
    both->RightButton().SetAutoWidth(true);
    both->RightButton().SetRightMargin(5);
    both->RightButton().SetTopMargin(-5);
    both->RightButton().SetVisible(true);
    auto* input = sheet.Row<TButtonEdit>(QStringLiteral("应交金额"));
    AmountField(input, QStringLiteral("0.00"));

    sheet.window->show();
    // The hover is sent as an event and does not move the real pointer, which lets one picture
    // show a hovered and a pressed button together.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(hot->RightButton().Glyph(), &enter);
    QTest::mousePress(pressed->RightButton().Glyph(), Qt::LeftButton, {}, QPoint(10, 14));
    sheet.Save(QStringLiteral("button_edit_states.png"));
    // The button is released only after the grab, otherwise the picture would show it unpressed.
    QTest::mouseRelease(pressed->RightButton().Glyph(), Qt::LeftButton, {}, QPoint(10, 14));
}

} // namespace
