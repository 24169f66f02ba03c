// The main window through Qt's accessibility interface and the keyboard: every field's name, the
// painted buttons' names and actions, and the Tab order of a page.
#include "pages_test_support.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QAbstractItemView>
#include <QLineEdit>
#include <QTabBar>

#include <algorithm>

namespace {

using pagetest::PagesTest;
using AccessibilityTest = PagesTest;

QAccessibleInterface* Iface(QWidget* w)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
    EXPECT_NE(iface, nullptr) << w->objectName().toStdString();
    return iface;
}

QString NameOf(QWidget* w)
{
    QAccessibleInterface* iface = Iface(w);
    return iface ? iface->text(QAccessible::Name) : QString();
}

// What a screen reader announces a control as. On X11 Qt gives a combo box its current item as
// its name, as AT-SPI has it, and the caption through the labelled-by relation, which readers
// announce first.
QString AnnouncedAs(QWidget* w)
{
#ifdef Q_OS_UNIX
    if (qobject_cast<QComboBox*>(w)) {
        QAccessibleInterface* iface = Iface(w);
        const auto labels = iface ? iface->relations(QAccessible::Label) : decltype(iface->relations()){};
        return labels.size() == 1 ? labels.front().first->text(QAccessible::Name) : QString();
    }
#endif
    return NameOf(w);
}

TEST_F(AccessibilityTest, EveryControlOfEveryPageIsNamed)
{
    StartWindow();
    Click(Find<TImgCheckButton>("chkBtnGSYJ")); // the withholding page is built when first shown
    BuildAllPages(); // and the others too
    const struct {
        const char* control;
        const char* name;
    } cases[] = {
        // 金额大写, with the hidden date pair
        {"edtXXJE", "小写金额"},
        {"edtDXJE", "大写金额"},
        {"edtXXRQ", "小写日期"},
        {"edtDXRQ", "大写日期"},
        {"chkPJGS", "票据格式"},
        {"edtBillDate", "出票日期"},
        {"edtBillDateCapitals", "日期大写"},
        {"edtCheckCapitals", "大写核对"},
        // 四金及个税计算
        {"edtSQSR", "税前收入"},
        {"edtSJJS", "四金基数"},
        {"edtGrYangLao", "养老保险金 个人应缴部分"},
        {"edtQyYangLao", "养老保险金 企业应缴部分"},
        {"edtGrYiLiao", "医疗保险金 个人应缴部分"},
        {"edtQyYiLiao", "医疗保险金 企业应缴部分"},
        {"edtGrShiYe", "失业保险金 个人应缴部分"},
        {"edtQyShiYe", "失业保险金 企业应缴部分"},
        {"edtGrZhuFang", "住房公积金 个人应缴部分"},
        {"edtQyZhuFang", "住房公积金 企业应缴部分"},
        {"chkYangLao", "养老保险金 计算"},
        {"chkYiLiao", "医疗保险金 计算"},
        {"chkShiYe", "失业保险金 计算"},
        {"chkZhuFang", "住房公积金 计算"},
        {"edtKCSJ", "扣除四金后"},
        {"edtYJGS", "应交个税"},
        {"edtSHSR", "税后收入"},
        // 滞纳金计算
        {"edtYJJE", "应交金额"},
        {"edtYJRQ", "应交日期"},
        {"edtSJRQ", "实交日期"},
        {"edtZLTS", "滞纳天数"},
        {"edtZLJE", "滞纳金额"},
        {"edtHJJE", "合计金额"},
        // 固定资产折旧计算, with the hidden rate pair
        {"cbGDType", "折旧方式"},
        {"edtGDYZ", "固定资产原值"},
        {"edtGDZJ", "累计折旧"},
        {"edtGDCZ", "预计净残值"},
        {"edtGDYJ", "预计使用期间数"},
        {"edtGDYT", "已提折旧期间数"},
        {"edtZJE", "年折旧额"},
        {"edtZJL", "年折旧率"},
        {"edtYZJL", "月折旧率"},
        {"btnSchedule", "折旧计划表…"},
        // 个税预扣计算
        {"edtYGZ", "月工资"},
        {"cbQSYF", "起始月份"},
        {"edtZXKC", "专项扣除"},
        {"btnZXKC", "取四金个人应缴部分"},
        {"edtFJKC", "专项附加扣除"},
        {"btnFJKC", "按标准选择…"},
        {"edtQTKC", "其他扣除"},
        {"edtNZJ", "全年一次性奖金"},
        {"btnGSMX", "明细…"},
        {"btnGSFZ", "复制表格"},
        {"btnGSBC", "保存为CSV…"},
        {"chkLowIncomeRule", "适用6万元减除"},
        {"chkFirstWages", "首次取得工资"},
#ifdef TALVEX_PAYROLL_LEDGER
        {"btnPayrollLedger", "工资薪金台账…"},
#endif
        // 劳务报酬及年度汇算
        {"cbPaymentKind", "所得项目"},
        {"edtPayment", "每次收入"},
        {"edtPaymentExpense", "减除费用"},
        {"edtPaymentIncomeAmount", "收入额"},
        {"edtPaymentRate", "税率"},
        {"edtPaymentQuickDeduction", "速算扣除数"},
        {"edtPaymentTax", "应扣缴税额"},
        {"btnCopyPayment", "复制"},
        {"edtAnnualWages", "工资薪金"},
        {"edtAnnualLabour", "劳务报酬"},
        {"edtAnnualAuthor", "稿酬"},
        {"edtAnnualRoyalty", "特许权使用费"},
        {"edtAnnualBonus", "全年一次性奖金"},
        {"cbAnnualBonusMethod", "奖金计税方式"},
        {"edtAnnualInsurance", "专项扣除"},
        {"edtAnnualAdditional", "专项附加扣除"},
        {"edtAnnualOther", "其他扣除"},
        {"edtAnnualPension", "个人养老金"},
        {"edtAnnualPrepaid", "已预缴税额"},
        {"edtAnnualIncome", "收入合计"},
        {"edtAnnualIncomeAmount", "收入额"},
        {"edtAnnualDeductions", "扣除合计"},
        {"edtAnnualTaxable", "应纳税所得额"},
        {"edtAnnualRate", "税率"},
        {"edtAnnualQuickDeduction", "速算扣除数"},
        {"edtAnnualTax", "应纳税额"},
        {"edtAnnualBonusTax", "奖金单独计税"},
        {"edtAnnualBalance", "应补(退)税额"},
        {"btnCopyAnnual", "复制"},
        {"cbLumpKind", "所得项目"},
        {"edtLumpAmount", "一次性补偿收入"},
        {"edtLumpAverageWage", "当地上年职工平均工资"},
        {"edtLumpYears", "分摊年度数"},
        {"edtLumpMonths", "分摊月份数"},
        {"edtLumpWage", "当月工资薪金"},
        {"edtLumpEarlier", "本年此前股权激励"},
        {"edtLumpEarlierTax", "此前已扣缴税额"},
        {"edtLumpExempt", "免税收入"},
        {"edtLumpTaxable", "应纳税所得额"},
        {"edtLumpPerYear", "每年收入"},
        {"edtLumpTaxablePerYear", "每年应纳税所得额"},
        {"edtLumpPerMonth", "每月收入"},
        {"edtLumpIncomeAmount", "收入额"},
        {"edtLumpBase", "确定税率的所得额"},
        {"edtLumpTotal", "本年合计收入"},
        {"edtLumpRate", "税率"},
        {"edtLumpQuickDeduction", "速算扣除数"},
        {"edtLumpTaxWithWage", "合并应纳税额"},
        {"edtLumpTaxOnWage", "当月工资应纳税额"},
        {"edtLumpTaxTotal", "本年合计应纳税额"},
        {"edtLumpTax", "应扣缴税额"},
        {"btnCopyLump", "复制"},
        // 参数设置
        {"edtSetGrYangLao", "养老保险金 个人应缴部分 (%)"},
        {"edtSetQyYangLao", "养老保险金 企业应缴部分 (%)"},
        {"edtSetGrYiLiao", "医疗保险金 个人应缴部分 (%)"},
        {"edtSetQyYiLiao", "医疗保险金 企业应缴部分 (%)"},
        {"edtSetGrShiYe", "失业保险金 个人应缴部分 (%)"},
        {"edtSetQyShiYe", "失业保险金 企业应缴部分 (%)"},
        {"edtSetGrZhuFang", "住房公积金 个人应缴部分 (%)"},
        {"edtSetQyZhuFang", "住房公积金 企业应缴部分 (%)"},
        {"edtSetZLJE", "滞纳金额"},
        {"edtSetCZL", "残值率"},
        {"Button1", "保存设置"},
        // the navigation column
        {"chkBtnJERQ", "金额大写"},
        {"chkBtnSJ", "四金及个税计算"},
        {"chkBtnZL", "滞纳金计算"},
        {"chkBtnZC", "固定资产折旧计算"},
        {"chkBtnSetting", "系统参数设置"},
        {"chkBtnGSYJ", "个税预扣计算"},
        {"chkBtnComprehensiveIncome", "劳务报酬及年度汇算"},
        {"btnWeb", "访问官方网站"},
        {"btnCalc", "调用有声语音计算器"},
        {"btnAbout", "关于"},
        {"btnExit", "退出"},
        // the web panes' panels
        {"pnlTop", "广告"},
        {"pnlRight", "广告"},
    };
    for (const auto& c : cases) {
        auto* w = Frm->findChild<QWidget*>(QString::fromLatin1(c.control));
        ASSERT_NE(w, nullptr) << c.control;
        EXPECT_EQ(AnnouncedAs(w).toStdString(), c.name) << c.control;
    }

    // Nothing that takes input or shows a result is left out of the table.
    for (auto* w : Frm->findChildren<QWidget*>()) {
        if (!qobject_cast<QLineEdit*>(w) && !qobject_cast<QAbstractButton*>(w) &&
            !qobject_cast<QComboBox*>(w) && !qobject_cast<QAbstractSpinBox*>(w) &&
            !qobject_cast<TImgControl*>(w))
            continue;
        if (qobject_cast<QComboBox*>(w->parentWidget()) || qobject_cast<QAbstractSpinBox*>(w->parentWidget()))
            continue; // a compound control's own editor
        if (qobject_cast<QAbstractItemView*>(w->parentWidget()))
            continue; // a table's corner button
        if (qobject_cast<QTabBar*>(w->parentWidget()))
            continue; // a tab row's scroll arrows
        const bool listed = std::any_of(std::begin(cases), std::end(cases), [&](const auto& c) {
            return w->objectName() == QLatin1String(c.control);
        });
        EXPECT_TRUE(listed) << w->objectName().toStdString();
    }
}

TEST_F(AccessibilityTest, NamesFollowTheDepreciationCaptions)
{
    StartWindow();
    Find<QComboBox>("cbGDType")->setCurrentIndex(1);
    EXPECT_EQ(NameOf(Find<TButtonEdit>("edtGDYJ")), QStringLiteral("预计使用工作量"));
    EXPECT_EQ(NameOf(Find<TButtonEdit>("edtGDYT")), QStringLiteral("已提折旧工作量"));
    EXPECT_EQ(NameOf(Find<TButtonEdit>("edtZJE")), QStringLiteral("单位工作量折旧额"));
}

TEST_F(AccessibilityTest, TheOneOffIncomesAmountIsNamedAsItsKindCallsIt)
{
    StartWindow();
    BuildAllPages();
    Find<QComboBox>("cbLumpKind")->setCurrentIndex(5);
    EXPECT_EQ(NameOf(Find<TEditEx>("edtLumpAmount")), QStringLiteral("数月奖金"));
}

TEST_F(AccessibilityTest, CopyButtonsAreNamedButtonsThatCopy)
{
    StartWindow();
    BuildAllPages();
    int copyButtons = 0;
    for (TButtonEdit* edit : Frm->findChildren<TButtonEdit*>()) {
        if (!edit->RightButton().Visible())
            continue;
        ++copyButtons;
        QAccessibleInterface* glyph = Iface(edit->RightButton().Glyph());
        ASSERT_NE(glyph, nullptr);
        EXPECT_EQ(glyph->text(QAccessible::Name), QStringLiteral("复制")) << edit->objectName().toStdString();
        EXPECT_EQ(glyph->role(), QAccessible::Button);
        // The glyph is a child of its field in the accessible tree, so a reader finds it there.
        EXPECT_EQ(glyph->parent(), Iface(edit));
    }
    // Fifteen shown, two on hidden fields, and the one-off incomes' fourteen, whichever kind shows.
    EXPECT_EQ(copyButtons, 31);

    Paste(Find<TEditEx>("edtXXJE"), QStringLiteral("12"));
    QAccessibleInterface* copy = Iface(Find<TButtonEdit>("edtDXJE")->RightButton().Glyph());
    ASSERT_TRUE(copy->actionInterface());
    copy->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("壹拾贰圆"));
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].text, QStringLiteral("已将数据复制到剪贴板中"));
}

TEST_F(AccessibilityTest, ImageButtonsAreButtonsThatPressAndShowTheirPage)
{
    StartWindow();
    QAccessibleInterface* zl = Iface(Find<TImgCheckButton>("chkBtnZL"));
    ASSERT_NE(zl, nullptr);
    EXPECT_EQ(zl->role(), QAccessible::Button);
    EXPECT_TRUE(zl->state().checkable);
    EXPECT_FALSE(zl->state().checked);
    EXPECT_TRUE(Iface(Find<TImgCheckButton>("chkBtnJERQ"))->state().checked);
    EXPECT_FALSE(Iface(Find<TImgButton>("btnExit"))->state().checkable);

    ASSERT_TRUE(zl->actionInterface());
    zl->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(Frm->currentPage(), Frm->page(2));
    EXPECT_EQ(Find<QLabel>("lblCaption")->text(), QStringLiteral("滞纳金计算"));
    EXPECT_TRUE(zl->state().checked);
    EXPECT_FALSE(Iface(Find<TImgCheckButton>("chkBtnJERQ"))->state().checked);

    // A caption written later is the new name.
    Find<TImgButton>("btnWeb")->SetCaption(QStringLiteral("官网"));
    EXPECT_EQ(NameOf(Find<TImgButton>("btnWeb")), QStringLiteral("官网"));
}

TEST_F(AccessibilityTest, WebPanesAreNamedAndHoldNoTabStop)
{
    StartWindow();
    Frm->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Frm.get()));
    // Stand-ins for the web panes that the web module puts into the panels after the first paint:
    // a view whose inner widget takes Tab focus, made before the view shows, and one made later.
    std::vector<QWidget*> inner;
    for (QWidget* panel : {Find<QFrame>("pnlTop"), Find<QFrame>("pnlRight")}) {
        auto* pane = new QWidget(panel);
        inner.push_back(new QLineEdit(pane));
        pane->show();
        QApplication::processEvents();
        EXPECT_EQ(NameOf(pane).toStdString(), "广告") << panel->objectName().toStdString();
        auto* later = new QLineEdit(pane);
        later->show();
        QApplication::processEvents();
        inner.push_back(later);
    }
    for (QWidget* w : inner)
        EXPECT_EQ(w->focusPolicy(), Qt::ClickFocus);

    // From the last navigation button Tab comes back to the page, not into a pane.
    Find<TImgCheckButton>("chkBtnComprehensiveIncome")->setFocus(Qt::TabFocusReason);
    QTest::keyClick(Find<TImgCheckButton>("chkBtnComprehensiveIncome"), Qt::Key_Tab);
    EXPECT_EQ(Frm->focusWidget(), Find<TEditEx>("edtXXJE"));
}

// The widget that holds the focus, by the name of the control it belongs to (a date picker's or
// a combo box's inner editor counts as the control).
QString FocusedControl(const TfrmMain& f)
{
    QWidget* w = f.focusWidget();
    while (w && (w->objectName().isEmpty() || w->objectName().startsWith(QLatin1String("qt_"))))
        w = w->parentWidget();
    return w ? w->objectName() : QString();
}

const QStringList kNavigation = {"chkBtnJERQ",
                                 "chkBtnSJ",
                                 "chkBtnZL",
                                 "chkBtnZC",
                                 "chkBtnSetting",
                                 "btnWeb",
                                 "btnCalc",
                                 "btnAbout",
                                 "btnExit",
                                 "chkBtnGSYJ",
                                 "chkBtnComprehensiveIncome"};

TEST_F(AccessibilityTest, TabReadsThePageTopToBottomThenTheNavigationColumn)
{
    StartWindow();
    Frm->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Frm.get()));
    // The window opens on the amount, the first field of the first page.
    EXPECT_EQ(FocusedControl(*Frm).toStdString(), "edtXXJE");
    const struct {
        const char* button;
        QStringList fields;
    } pages[] = {
        // Tab steps through a date's year, month and day before it leaves the picker.
        {"chkBtnJERQ",
         {"edtXXJE", "chkPJGS", "edtBillDate", "edtBillDate", "edtBillDate", "edtCheckCapitals"}},
        {"chkBtnSJ", {"edtSQSR", "edtSJJS", "chkYangLao", "chkYiLiao", "chkShiYe", "chkZhuFang"}},
        {"chkBtnSetting",
         {"edtSetGrYangLao", "edtSetQyYangLao", "edtSetGrYiLiao", "edtSetQyYiLiao", "edtSetGrShiYe",
          "edtSetQyShiYe", "edtSetGrZhuFang", "edtSetQyZhuFang", "edtSetZLJE", "edtSetCZL", "Button1"}},
        // The tab row first, then the tab shown.
        {"chkBtnComprehensiveIncome",
         {"pgComprehensiveIncome", "cbPaymentKind", "edtPayment", "btnCopyPayment"}},
    };
    for (const auto& page : pages) {
        Click(Find(page.button));
        SCOPED_TRACE(Find<QLabel>("lblCaption")->text().toStdString());
        // From the navigation column's last button round the whole cycle, twice, with real keys.
        Find<TImgCheckButton>(kNavigation.back().toLatin1().constData())->setFocus(Qt::TabFocusReason);
        const QStringList cycle = page.fields + kNavigation;
        QStringList seen;
        for (int i = 0; i < 2 * cycle.size(); ++i) {
            QTest::keyClick(Frm->focusWidget(), Qt::Key_Tab);
            seen << FocusedControl(*Frm);
        }
        EXPECT_EQ(seen.join(QLatin1Char(' ')).toStdString(),
                  (cycle + cycle).join(QLatin1Char(' ')).toStdString());

        // Shift+Tab walks back the same way.
        QTest::keyClick(Frm->focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
        EXPECT_EQ(FocusedControl(*Frm).toStdString(), kNavigation.at(kNavigation.size() - 2).toStdString());
    }
}

TEST_F(AccessibilityTest, SpaceAndEnterPressAFocusedImageButton)
{
    StartWindow();
    Frm->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Frm.get()));
    Find<TImgCheckButton>("chkBtnZC")->setFocus(Qt::TabFocusReason);
    QTest::keyClick(Find<TImgCheckButton>("chkBtnZC"), Qt::Key_Space);
    EXPECT_EQ(Frm->currentPage(), Frm->page(3));
    EXPECT_TRUE(Find<TImgCheckButton>("chkBtnZC")->Checked());
    Find<TImgCheckButton>("chkBtnZL")->setFocus(Qt::TabFocusReason);
    QTest::keyClick(Find<TImgCheckButton>("chkBtnZL"), Qt::Key_Return);
    EXPECT_EQ(Frm->currentPage(), Frm->page(2));

    // A click with the mouse leaves the focus where it was, as before.
    Find<TButtonEdit>("edtYJJE")->setFocus();
    Click(Find<TImgCheckButton>("chkBtnSJ"));
    EXPECT_EQ(Frm->currentPage(), Frm->page(1));
    EXPECT_FALSE(Find<TImgCheckButton>("chkBtnSJ")->hasFocus());
}

} // namespace
