// The page of labour payments and the annual settlement on a real main window: its button below
// the withholding page's, one payment of each kind, a settlement worked through, both copies.
#include "tests/app/pages_test_support.h"

#include "app/pages/ComprehensiveIncomePage.h"
#include "app/pages/OneOffIncomeTab.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>

#include <algorithm>
#include <utility>
#include <vector>

using namespace pagetest;

namespace {

// Opens the page on the main window before each test. Tests put values in by pasting into the
// input fields and read the results through Shown; no calculate button is pressed, so the
// expectations also check that an edit or a changed selection refreshes the results.
class ComprehensiveIncomePageTest : public PagesTest {
protected:
    void SetUp() override
    {
        PagesTest::SetUp();
        // The page is reached through its navigation button, so the base fixture must have set up
        // the window first.
        OpenPage("chkBtnComprehensiveIncome", "tsComprehensiveIncome");
    }
    QString Shown(const char* name) const { return Find<TCustomEditEx>(name)->Text(); }
};

TEST_F(ComprehensiveIncomePageTest, ItsButtonIsOneStepBelowTheWithholdingPagesAndFitsTheColumn)
{
    const QRect button = Find<TImgCheckButton>("chkBtnComprehensiveIncome")->geometry();
    // The button above starts at 384 and is 36 high, so it ends at 420; a gap of 5 gives 425.
    // Changing either position or height means changing both expectations.
    EXPECT_EQ(button, QRect(10, 425, 156, 36));
    EXPECT_EQ(Find<TImgCheckButton>("chkBtnGSYJ")->geometry(), QRect(10, 384, 156, 36));
    // QRect::bottom() is top + height - 1, here 460, which the column's height must reach.
    EXPECT_LE(button.bottom(), Find("pnlLeft")->height());
    EXPECT_EQ(Find<QLabel>("lblCaption")->text(), S("劳务报酬及年度汇算"));
    EXPECT_TRUE(Find<TImgCheckButton>("chkBtnComprehensiveIncome")->Checked());
}

TEST_F(ComprehensiveIncomePageTest, OnePaymentOfEachKind)
{
    // Up to 4000 the expense is a flat 800, above that 20 %, and both give 800 at 4000. For
    // labour, 50000 leaves 40000, and 40000 at 30 % - 2000 = 10000. A payment of 500 is less than
    // the flat expense, so income stops at 0 instead of going negative. Kind 1 counts 70 % of what
    // is left: (4000 - 800) * 0.7 = 2240, taxed at 20 % = 448.
    const struct {
        int kind;
        const char* amount;
        const char* expense;
        const char* income;
        const char* rate;
        const char* quick;
        const char* tax;
    } rows[] = {
        {0, "50000", "10,000.00", "40,000.00", "30%", "2,000.00", "10,000.00"},
        {0, "4000", "800.00", "3,200.00", "20%", "0.00", "640.00"},
        {0, "100000", "20,000.00", "80,000.00", "40%", "7,000.00", "25,000.00"},
        {0, "500", "800.00", "0.00", "0%", "0.00", "0.00"},
        {1, "4000", "800.00", "2,240.00", "20%", "0.00", "448.00"},
        {2, "10000", "2,000.00", "8,000.00", "20%", "0.00", "1,600.00"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.amount);
        Find<QComboBox>("cbPaymentKind")->setCurrentIndex(r.kind);
        // Pasting has to replace the previous row's amount, since the same field is used
        // throughout the loop.
        Paste(Find<TEditEx>("edtPayment"), QString::fromLatin1(r.amount));
        EXPECT_EQ(Shown("edtPaymentExpense"), S(r.expense));
        EXPECT_EQ(Shown("edtPaymentIncomeAmount"), S(r.income));
        EXPECT_EQ(Shown("edtPaymentRate"), S(r.rate));
        EXPECT_EQ(Shown("edtPaymentQuickDeduction"), S(r.quick));
        EXPECT_EQ(Shown("edtPaymentTax"), S(r.tax));
    }

    // The loop ended on another kind and amount, so the inputs are set again before copying.
    Find<QComboBox>("cbPaymentKind")->setCurrentIndex(0);
    Paste(Find<TEditEx>("edtPayment"), QStringLiteral("50000"));
    Click(Find<QPushButton>("btnCopyPayment"));
    // The clipboard holds a label, a tab and a value per line. Its amounts have no thousands
    // separators, unlike the fields on screen, where the same income reads 40,000.00.
    EXPECT_EQ(QApplication::clipboard()->text(),
              S("所得项目\t劳务报酬\n每次收入\t50000.00\n减除费用\t10000.00\n收入额\t40000.00\n税率\t30%\n"
                "速算扣除数\t2000.00\n应扣缴税额\t10000.00\n"));
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].text, S("已将数据复制到剪贴板中"));
}

TEST_F(ComprehensiveIncomePageTest, SettlementShowsEveryFigureAndWhatToDo)
{
    Find<QTabWidget>("pgComprehensiveIncome")->setCurrentIndex(1);
    // Each call is a separate edit, so the page recalculates on partly filled input until the last
    // field is in.
    const auto type = [&](const char* field, const char* value) {
        Paste(Find<TEditEx>(field), QString::fromLatin1(value));
    };
    type("edtAnnualWages", "200000");
    type("edtAnnualLabour", "10000");
    type("edtAnnualInsurance", "20000");
    type("edtAnnualAdditional", "12000");
    type("edtAnnualPrepaid", "12000");
    // 200,000 + 8,000 − 60,000 − 20,000 − 12,000 = 116,000 at 10 % − 2,520 = 9,080.
    EXPECT_EQ(Shown("edtAnnualIncome"), S("210,000.00"));
    // Labour counts at 80 %, so 10,000 adds 8,000 here, while the total income above takes it
    // whole.
    EXPECT_EQ(Shown("edtAnnualIncomeAmount"), S("208,000.00"));
    // 60,000 + 20,000 + 12,000. The 60,000 is the yearly basic deduction, which has no input typed
    // here.
    EXPECT_EQ(Shown("edtAnnualDeductions"), S("92,000.00"));
    EXPECT_EQ(Shown("edtAnnualTaxable"), S("116,000.00"));
    EXPECT_EQ(Shown("edtAnnualRate"), S("10%"));
    EXPECT_EQ(Shown("edtAnnualQuickDeduction"), S("2,520.00"));
    EXPECT_EQ(Shown("edtAnnualTax"), S("9,080.00"));
    EXPECT_EQ(Shown("edtAnnualBonusTax"), S("0.00"));
    // Tax due less tax prepaid: 9,080 - 12,000. A negative balance is a refund, which the label
    // below states in words.
    EXPECT_EQ(Shown("edtAnnualBalance"), S("-2,920.00"));
    EXPECT_EQ(Find<QLabel>("lblAnnualFiling")->text(), S("汇算结果：申请退税"));

    // A bonus taxed on its own stays out of the settlement; joined, it is income like the wages.
    type("edtAnnualBonus", "36000");
    // Taxed separately, the rate comes from a twelfth of the bonus: 36,000 / 12 = 3,000 falls in
    // the 3 % band, and 36,000 * 3 % = 1,080.
    EXPECT_EQ(Shown("edtAnnualBonusTax"), S("1,080.00"));
    EXPECT_EQ(Shown("edtAnnualTax"), S("9,080.00"));
    // Changing the method must recalculate without any field being edited again.
    Find<QComboBox>("cbAnnualBonusMethod")->setCurrentIndex(1);
    EXPECT_EQ(Shown("edtAnnualBonusTax"), S("0.00"));
    EXPECT_EQ(Shown("edtAnnualIncome"), S("246,000.00"));
    // 116,000 + 36,000. This passes the 144,000 limit of the 10 % band, so the whole amount moves
    // to 20 % less 16,920.
    EXPECT_EQ(Shown("edtAnnualTaxable"), S("152,000.00"));
    EXPECT_EQ(Shown("edtAnnualTax"), S("13,480.00")); // 20 % − 16,920
    // 13,480 - 12,000 prepaid leaves 1,480 to pay, so the same inputs turn from a refund into a
    // payment.
    EXPECT_EQ(Find<QLabel>("lblAnnualFiling")->text(), S("汇算结果：补缴税款"));

    Click(Find<QPushButton>("btnCopyAnnual"));
    // The text ends with a newline, so an unfiltered split would add an empty last entry and the
    // line count and back() would be off.
    const QStringList lines = QApplication::clipboard()->text().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 21);
    EXPECT_EQ(lines.front(), S("工资薪金\t200000.00"));
    EXPECT_EQ(lines[5], S("奖金计税方式\t并入综合所得"));
    // A fixed position in the copied text: a line added or removed before it shifts this index and
    // the expected count together.
    EXPECT_EQ(lines[19], S("应补(退)税额\t1480.00"));
    EXPECT_EQ(lines.back(), S("汇算结果\t补缴税款"));
}

// The one-off incomes' tab comes after the two others, which keep their places.
TEST_F(ComprehensiveIncomePageTest, OneOffIncomesAreAThirdTabThatMovesNothing)
{
    auto* tabs = Find<QTabWidget>("pgComprehensiveIncome");
    EXPECT_EQ(tabs->geometry(), QRect(8, 4, 388, 408));
    ASSERT_EQ(tabs->count(), 3);
    EXPECT_EQ(tabs->tabText(0), S("劳务报酬等预扣"));
    EXPECT_EQ(tabs->tabText(1), S("年度汇算"));
    EXPECT_EQ(tabs->tabText(2), S("一次性收入等"));
    EXPECT_EQ(tabs->widget(2)->objectName(), QStringLiteral("tsOneOffIncome"));
    EXPECT_EQ(tabs->currentIndex(), 0);
    // All three tabs in the row, none scrolled out of it.
    EXPECT_LE(tabs->tabBar()->tabRect(2).right(), tabs->width());
}

TEST_F(ComprehensiveIncomePageTest, OneOffIncomesShowEachKindsWorking)
{
    auto* tabs = Find<QTabWidget>("pgComprehensiveIncome");
    tabs->setCurrentIndex(2);
    auto* kind = Find<QComboBox>("cbLumpKind");
    // The cases below use indexes 0 to 8, with kind 1 twice: once taxed and once below the yearly
    // deduction.
    ASSERT_EQ(kind->count(), 9);
    // Kind 0 exempts three times the average wage: 500,000 - 300,000 = 200,000, at 20 % - 16,920 =
    // 23,080. Kind 1 spreads over years: 180,000 / 2 - 60,000 = 30,000, at 3 % = 900, times 2
    // years = 1,800. With 96,000 over 4 years, 24,000 a year is under 60,000 and nothing is taxed.
    const struct {
        // Kind 2 finds its rate from 100,000 / 20 + 7,000 - 5,000 = 7,000, which gives 10 %. It
        // then taxes 102,000 at 10 % - 210 = 9,990 and takes off the 60 due on the wage alone,
        // leaving 9,930. Kind 3 taxes 150,000 together, 13,080, and takes off the 2,480 already
        // taxed.
        int kind;
        // Kind 5 divides by six: 60,000 / 6 = 10,000, at 10 % - 210 = 790, times 6 = 4,740. Kind 7
        // reduces twice, 10,000 * 0.8 * 0.7 = 5,600, where kinds 6 and 8 take just the 80 %.
        const char* item;
        // Listed from top to bottom as on the page, since the order is compared with the layout
        // below. The amount must be included because it is typed from here.
        std::vector<std::pair<const char*, const char*>> typed; // field, value
        std::vector<std::pair<const char*, const char*>> shown; // every result shown, in order
    } cases[] = {
        {0,
         "解除劳动关系一次性补偿收入",
         {{"edtLumpAmount", "500000"}, {"edtLumpAverageWage", "100000"}},
         {{"edtLumpExempt", "300,000.00"},
          {"edtLumpTaxable", "200,000.00"},
          {"edtLumpRate", "20%"},
          {"edtLumpQuickDeduction", "16,920.00"},
          {"edtLumpTax", "23,080.00"}}},
        {1,
         "提前退休一次性补贴",
         {{"edtLumpAmount", "180000"}, {"edtLumpYears", "2"}},
         {{"edtLumpPerYear", "90,000.00"},
          {"edtLumpTaxablePerYear", "30,000.00"},
          {"edtLumpRate", "3%"},
          {"edtLumpQuickDeduction", "0.00"},
          {"edtLumpTax", "1,800.00"}}},
        {1,
         "提前退休一次性补贴",
         {{"edtLumpAmount", "96000"}, {"edtLumpYears", "4"}},
         {{"edtLumpPerYear", "24,000.00"},
          {"edtLumpTaxablePerYear", "0.00"},
          {"edtLumpRate", "0%"},
          {"edtLumpQuickDeduction", "0.00"},
          {"edtLumpTax", "0.00"}}},
        {2,
         "内部退养一次性收入",
         {{"edtLumpAmount", "100000"}, {"edtLumpMonths", "20"}, {"edtLumpWage", "7000"}},
         {{"edtLumpBase", "7,000.00"},
          {"edtLumpRate", "10%"},
          {"edtLumpQuickDeduction", "210.00"},
          {"edtLumpTaxWithWage", "9,990.00"},
          {"edtLumpTaxOnWage", "60.00"},
          {"edtLumpTax", "9,930.00"}}},
        {3,
         "上市公司股权激励",
         {{"edtLumpAmount", "100000"}, {"edtLumpEarlier", "50000"}, {"edtLumpEarlierTax", "2480"}},
         {{"edtLumpTotal", "150,000.00"},
          {"edtLumpRate", "20%"},
          {"edtLumpQuickDeduction", "16,920.00"},
          {"edtLumpTaxTotal", "13,080.00"},
          {"edtLumpTax", "10,600.00"}}},
        {4,
         "非居民个人工资薪金",
         {{"edtLumpAmount", "30000"}},
         {{"edtLumpTaxable", "25,000.00"},
          {"edtLumpRate", "20%"},
          {"edtLumpQuickDeduction", "1,410.00"},
          {"edtLumpTax", "3,590.00"}}},
        {5,
         "非居民个人数月奖金",
         {{"edtLumpAmount", "60000"}},
         {{"edtLumpPerMonth", "10,000.00"},
          {"edtLumpRate", "10%"},
          {"edtLumpQuickDeduction", "210.00"},
          {"edtLumpTax", "4,740.00"}}},
        {6,
         "非居民个人劳务报酬",
         {{"edtLumpAmount", "10000"}},
         {{"edtLumpIncomeAmount", "8,000.00"},
          {"edtLumpRate", "10%"},
          {"edtLumpQuickDeduction", "210.00"},
          {"edtLumpTax", "590.00"}}},
        {7,
         "非居民个人稿酬",
         {{"edtLumpAmount", "10000"}},
         {{"edtLumpIncomeAmount", "5,600.00"},
          {"edtLumpRate", "10%"},
          {"edtLumpQuickDeduction", "210.00"},
          {"edtLumpTax", "350.00"}}},
        {8,
         "非居民个人特许权使用费",
         {{"edtLumpAmount", "50000"}},
         {{"edtLumpIncomeAmount", "40,000.00"},
          {"edtLumpRate", "30%"},
          {"edtLumpQuickDeduction", "4,410.00"},
          {"edtLumpTax", "7,590.00"}}},
    };
    QWidget* tab = tabs->widget(2);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        // Selected before typing, because the kind decides which fields are shown and how the
        // amount is treated.
        kind->setCurrentIndex(c.kind);
        EXPECT_EQ(kind->currentText(), S(c.item));
        for (const auto& [field, value] : c.typed)
            Paste(Find<TEditEx>(field), QString::fromLatin1(value));
        // The kind's fields one under another, and no other field of the tab.
        QStringList shown, expected = {"cbLumpKind", "edtLumpAmount"};
        for (const auto& [field, value] : c.typed)
            if (QLatin1String(field) != QLatin1String("edtLumpAmount"))
                expected << QString::fromLatin1(field);
        for (const auto& [field, value] : c.shown) {
            expected << QString::fromLatin1(field);
            EXPECT_EQ(Shown(field), S(value)) << field;
        }
        // The name pattern leaves out labels and the copy button, and the search stays with direct
        // children so that inner parts of a field aren't counted.
        QList<QWidget*> fields = tab->findChildren<QWidget*>(
            QRegularExpression(QStringLiteral("^(edt|cb)Lump")), Qt::FindDirectChildrenOnly);
        // findChildren doesn't return widgets by position, so they are sorted by y before the
        // order is compared.
        std::sort(fields.begin(), fields.end(), [](QWidget* a, QWidget* b) { return a->y() < b->y(); });
        for (QWidget* w : fields)
            if (w->isVisibleTo(tab))
                shown << w->objectName();
        // Compared as one string, so a failure prints both complete lists.
        EXPECT_EQ(shown.join(QLatin1Char(' ')).toStdString(), expected.join(QLatin1Char(' ')).toStdString());
        // Checked for each kind, since the fields above the button change with the selection.
        EXPECT_LT(Find("lblLumpNote")->geometry().bottom(), Find("btnCopyLump")->y());
    }

    // No years to spread over yet: nothing, rather than a refusal.
    kind->setCurrentIndex(1);
    // The years are a divisor, so 0 has to be caught before the division; the results fall back to
    // 0.00 and no message box appears while the user is still typing.
    Paste(Find<TEditEx>("edtLumpYears"), QStringLiteral("0"));
    EXPECT_EQ(Shown("edtLumpTax"), S("0.00"));
    EXPECT_EQ(Shown("edtLumpPerYear"), S("0.00"));
    EXPECT_TRUE(Boxes.empty());
}

TEST_F(ComprehensiveIncomePageTest, OneOffIncomesCopyTheKindTheInputsAndTheWorking)
{
    Find<QTabWidget>("pgComprehensiveIncome")->setCurrentIndex(2);
    Find<QComboBox>("cbLumpKind")->setCurrentIndex(2);
    Paste(Find<TEditEx>("edtLumpAmount"), QStringLiteral("100000"));
    Paste(Find<TEditEx>("edtLumpMonths"), QStringLiteral("20"));
    Paste(Find<TEditEx>("edtLumpWage"), QStringLiteral("7000"));
    Click(Find<QPushButton>("btnCopyLump"));
    // The kind comes first, then the inputs, then the working in screen order. The number of
    // months is copied as a plain count, without the two decimals the amounts have.
    EXPECT_EQ(QApplication::clipboard()->text(),
              S("所得项目\t内部退养一次性收入\n一次性收入\t100000.00\n分摊月份数\t20\n当月工资薪金\t7000.00\n"
                "确定税率的所得额\t7000.00\n税率\t10%\n速算扣除数\t210.00\n合并应纳税额\t9990.00\n"
                "当月工资应纳税额\t60.00\n应扣缴税额\t9930.00\n"));
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].text, S("已将数据复制到剪贴板中"));
}

} // namespace
