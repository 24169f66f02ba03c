// The main window's shell: start-up state, page 0, copying, navigation events.
#include "pages_test_support.h"

#include "platform/Skin.h"

#include <QGroupBox>
#include <QLabel>
#include <QMimeData>

namespace {

using pagetest::PagesTest;
using ShellTest = PagesTest;

TEST_F(ShellTest, StartsOnPageZeroWithOnlyItsButtonChecked)
{
    StartWindow();
    EXPECT_EQ(Find<QLabel>("lblCaption")->text(), QStringLiteral("金额大写"));
    EXPECT_EQ(Frm->currentPage(), Frm->page(0));
    // Each button is compared with the page 0 button itself, so one assertion proves both that
    // chkBtnJERQ is checked and that no other button is.
    for (auto* button : Frm->findChildren<TImgCheckButton*>())
        EXPECT_EQ(button->Checked(), button == Find<TImgCheckButton>("chkBtnJERQ"))
            << button->objectName().toStdString();
    EXPECT_EQ(Find<TEditEx>("edtXXJE")->Text(), QStringLiteral("0.00"));
    EXPECT_TRUE(Find<TButtonEdit>("edtDXJE")->Text().isEmpty());
}

TEST_F(ShellTest, TypingIntoTheAmountShowsItsCapitalsAndZeroEmptiesThem)
{
    StartWindow();
    TEditEx* amount = Find<TEditEx>("edtXXJE");
    amount->setFocus();
    // The first key has to land in front of the existing 0.00. Typing 1 there gives 10.00, because
    // the old zero stays as the units digit.
    amount->setCursorPosition(0);
    // The rows build on each other, each giving the texts after one more key, so they can't be
    // reordered or dropped singly. The point takes the place of the leftover zero, turning
    // 12,340.00 into 1,234.00, and the 5 then overwrites the first decimal.
    const struct {
        char key;
        const char* amount;
        const char* capitals;
    } steps[] = {
        {'1', "10.00", "壹拾圆"},
        {'2', "120.00", "壹佰贰拾圆"},
        {'3', "1,230.00", "壹仟贰佰叁拾圆"},
        {'4', "12,340.00", "壹万贰仟叁佰肆拾圆"},
        {'.', "1,234.00", "壹仟贰佰叁拾肆圆"},
        {'5', "1,234.50", "壹仟贰佰叁拾肆圆伍角"},
    };
    for (const auto& s : steps) {
        QTest::keyClick(amount, s.key);
        EXPECT_EQ(amount->Text(), QString::fromUtf8(s.amount)) << s.key;
        EXPECT_EQ(Find<TButtonEdit>("edtDXJE")->Text(), QString::fromUtf8(s.capitals)) << s.key;
    }
    // The value is set by code here, not by keys. The capitals are still filled from the last
    // step, so finding them empty shows that this path updates them too.
    amount->ValueSetting().SetFloatValue(0);
    EXPECT_EQ(amount->Text(), QStringLiteral("0.00"));
    EXPECT_TRUE(Find<TButtonEdit>("edtDXJE")->Text().isEmpty());
}

TEST_F(ShellTest, PastedAmountShowsCapitalsAndCopyPutsThemOnTheClipboard)
{
    StartWindow();
    QApplication::clipboard()->setText(QStringLiteral("1234.56"));
    Find<TEditEx>("edtXXJE")->PasteRequest();
    EXPECT_EQ(Find<TEditEx>("edtXXJE")->Text(), QStringLiteral("1,234.56"));
    const QString capitals = QStringLiteral("壹仟贰佰叁拾肆圆伍角陆分");
    ASSERT_EQ(Find<TButtonEdit>("edtDXJE")->Text(), capitals);

    // Removes the pasted 1234.56, so whatever is found afterwards was put there by the copy.
    QApplication::clipboard()->clear();
    Q_EMIT Find<TButtonEdit>("edtDXJE")->rightButtonClicked();
    EXPECT_EQ(QApplication::clipboard()->text(), capitals);
    // This is an ASSERT because the lines below index Boxes[0], which must not be read when no box
    // was shown.
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].text, QStringLiteral("已将数据复制到剪贴板中"));
    EXPECT_EQ(Boxes[0].caption, QStringLiteral("完成"));
    EXPECT_EQ(Boxes[0].icon, platform::MsgIcon::Information);
    EXPECT_EQ(Boxes[0].owner, Frm.get());
}

TEST_F(ShellTest, CopyingAnEmptyFieldDoesNothing)
{
    StartWindow();
    QApplication::clipboard()->setText(QStringLiteral("keep"));
    Q_EMIT Find<TButtonEdit>("edtDXJE")->rightButtonClicked(); // empty result
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("keep"));
    EXPECT_TRUE(Boxes.empty());
}

TEST_F(ShellTest, EveryPageButtonRaisesBothPageEventsEvenWhenAlreadyChecked)
{
    StartWindow();
    // Each entry pairs the kind of event, - for changing and + for changed, with the page index
    // that was current when it fired.
    std::vector<std::pair<char, int>> events;
    auto current = [this] { return Frm->currentPageIndex(); };
    const auto changing =
        QObject::connect(Frm.get(), &TfrmMain::pageChanging, [&] { events.emplace_back('-', current()); });
    const auto changed =
        QObject::connect(Frm.get(), &TfrmMain::pageChanged, [&] { events.emplace_back('+', current()); });

    Click(Find<TImgCheckButton>("chkBtnZL"));
    Click(Find<TImgCheckButton>("chkBtnZL"));
    // The first click leaves page 0 and arrives at page 2. The second stays on page 2, yet raises
    // both events again.
    const std::vector<std::pair<char, int>> expected = {{'-', 0}, {'+', 2}, {'-', 2}, {'+', 2}};
    EXPECT_EQ(events, expected);
    EXPECT_EQ(Find<QLabel>("lblCaption")->text(), QStringLiteral("滞纳金计算"));
    EXPECT_TRUE(Find<TImgCheckButton>("chkBtnZL")->Checked());
    EXPECT_FALSE(Find<TImgCheckButton>("chkBtnJERQ")->Checked());

    // The settings page is headed by its button's caption, not the page's own.
    QObject::disconnect(changing);
    // Both lambdas hold references to locals of this test, while Frm belongs to the fixture and
    // outlives them, so neither connection may survive the body.
    QObject::disconnect(changed);
    Click(Find<TImgCheckButton>("chkBtnSetting"));
    EXPECT_EQ(Frm->currentPage(), Frm->page(4));
    EXPECT_EQ(Find<QLabel>("lblCaption")->text(), QStringLiteral("系统参数设置"));
}

TEST_F(ShellTest, LayoutFollowsTheWindow)
{
    StartWindow();
    // The top panel takes 65 of the height, leaving 543 − 65 = 478 for the three below. The side
    // panels keep their widths, and the client gets 798 − 165 − 211 = 422.
    EXPECT_EQ(Frm->size(), QSize(798, 543));
    EXPECT_EQ(Find<QFrame>("pnlTop")->geometry(), QRect(0, 0, 798, 65));
    EXPECT_EQ(Find<QFrame>("pnlLeft")->geometry(), QRect(0, 65, 165, 478));
    EXPECT_EQ(Find<QFrame>("pnlRight")->geometry(), QRect(587, 65, 211, 478));
    EXPECT_EQ(Find<QFrame>("pnlClient")->geometry(), QRect(165, 65, 422, 478));
    Frm->resize(1000, 700);
    // Lets pending layout work finish before the geometries are read.
    QApplication::processEvents();
    EXPECT_EQ(Find<QFrame>("pnlTop")->geometry(), QRect(0, 0, 1000, 65));
    EXPECT_EQ(Find<QFrame>("pnlRight")->geometry(), QRect(789, 65, 211, 635));
    EXPECT_EQ(Find<QFrame>("pnlClient")->geometry(), QRect(165, 65, 624, 635));
    // Coordinates are relative to the parent widget. The numbers fit a client area of 624 by 635
    // with a margin of 8: the width is 624 − 2 × 8 = 608 and the top is 613.
    EXPECT_EQ(Find<QFrame>("pnlBottom")->geometry(), QRect(8, 635 - 8 - 14, 608, 14));
}

TEST_F(ShellTest, SkinLeavesTheMainWindowsGroupBoxesAndPagesPlain)
{
    StartWindow();
    Find<QGroupBox>("GroupBox1"); // the settings page, built but not shown yet
    const auto groups = Frm->findChildren<QGroupBox*>();
    // With an empty list the loops here and after the settings page is shown would pass without
    // checking anything.
    EXPECT_FALSE(groups.isEmpty());
    for (auto* box : groups)
        EXPECT_FALSE(box->styleSheet().contains(Frm->skin().SkinSheet(platform::xcGroupBox)))
            << box->objectName().toStdString();
    EXPECT_FALSE(Find<platform::TPageControl>("pgMain")->styleSheet().contains(
        Frm->skin().SkinSheet(platform::xcTab)));
    // The counterpart to the negative checks: an edit in the same window does carry its skin
    // sheet, so the plain boxes are not just the result of a skin that was never applied.
    EXPECT_TRUE(Find<TEditEx>("edtXXJE")->styleSheet().contains(Frm->skin().SkinSheet(platform::xcEdit)));

    // Pages not shown yet are skinned when they first show.
    EXPECT_TRUE(Find<TEditEx>("edtSQSR")->styleSheet().isEmpty());
    Click(Find<TImgCheckButton>("chkBtnSJ"));
    EXPECT_TRUE(Find<TEditEx>("edtSQSR")->styleSheet().contains(Frm->skin().SkinSheet(platform::xcEdit)));
    // Showing a page is what triggers its skinning, so the same boxes are checked again
    // afterwards.
    Click(Find<TImgCheckButton>("chkBtnSetting"));
    for (auto* box : groups)
        EXPECT_FALSE(box->styleSheet().contains(Frm->skin().SkinSheet(platform::xcGroupBox)));

    // Another window keeps group-box skinning.
    QWidget other;
    auto* box = new QGroupBox(QStringLiteral("组"), &other);
    Frm->skin().SkinForm(&other);
    EXPECT_TRUE(box->styleSheet().contains(Frm->skin().SkinSheet(platform::xcGroupBox)));
}

TEST_F(ShellTest, AnErrorEscapingAHandlerShowsTheErrorBox)
{
    StartWindow();
    // Its own handler finds no talking calculator beside the program and does nothing.
    QObject::connect(Find<TImgButton>("btnCalc"), &TImgControl::clicked,
                     [] { throw std::runtime_error("数据太长，无法转换"); });
    // The application object catches what a handler throws, as the running program does.
    Click(Find<TImgButton>("btnCalc"));
    // Exactly one box is expected, the one for the thrown error, and its text must be the
    // exception's own message.
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].text, QStringLiteral("数据太长，无法转换"));
    EXPECT_EQ(Boxes[0].caption, QStringLiteral("Talvex"));
    EXPECT_EQ(Boxes[0].icon, platform::MsgIcon::Error);
}

} // namespace
