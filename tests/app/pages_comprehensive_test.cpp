// The page of labour payments and the annual settlement on a real main window: its button below
// the withholding page's, one payment of each kind, a settlement worked through, both copies.
#include "tests/app/pages_test_support.h"

#include "app/pages/ComprehensiveIncomePage.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

using namespace pagetest;

namespace {

// Opens the page through its button in the left column and then works like a user: choose a kind,
// paste amounts, read the result fields. Results are read straight after each input, so the page
// has to recalculate on every change without a button being pressed. The two tabs are tested
// apart, one payment on the first and the annual settlement on the second, and each test finishes
// by comparing the copied text with the figures shown.
class ComprehensiveIncomePageTest : public PagesTest {
protected:
    void SetUp() override
    {
        PagesTest::SetUp();
        // Takes the button to click and the sheet it should bring up; the base setup must have run
        // before it.
        OpenPage("chkBtnComprehensiveIncome", "tsComprehensiveIncome");
    }
    // Looks the field up by the base type TCustomEditEx and returns its text as displayed,
    // separators and percent sign included.
    QString Shown(const char* name) const { return Find<TCustomEditEx>(name)->Text(); }
};

TEST_F(ComprehensiveIncomePageTest, ItsButtonIsOneStepBelowTheWithholdingPagesAndFitsTheColumn)
{
    const QRect button = Find<TImgCheckButton>("chkBtnComprehensiveIncome")->geometry();
    // The button above starts at 384 and is 36 high, so it ends at 420; a gap of 5 puts this one
    // at 425. Moving either button breaks the pair of checks.
    EXPECT_EQ(button, QRect(10, 425, 156, 36));
    EXPECT_EQ(Find<TImgCheckButton>("chkBtnGSYJ")->geometry(), QRect(10, 384, 156, 36));
    EXPECT_LE(button.bottom(), Find("pnlLeft")->height());
    EXPECT_EQ(Find<QLabel>("lblCaption")->text(), S("劳务报酬及年度汇算"));
    EXPECT_TRUE(Find<TImgCheckButton>("chkBtnComprehensiveIncome")->Checked());
}

TEST_F(ComprehensiveIncomePageTest, OnePaymentOfEachKind)
{
    // Up to 4,000 the expense is a flat 800, above that 20% of the payment; at 4,000 both rules
    // give 800. Kind 0 uses brackets: 50,000 − 10,000 = 40,000, and 40,000 × 30% − 2,000 = 10,000.
    // A payment of 500 is below the flat expense, so income stops at 0 and does not go negative.
    // Kind 1 counts only 70% of the remainder: (4,000 − 800) × 70% = 2,240, taxed at 20% = 448.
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
        // The kind stays selected from one row to the next, so it is set every time, before the
        // amount.
        Find<QComboBox>("cbPaymentKind")->setCurrentIndex(r.kind);
        Paste(Find<TEditEx>("edtPayment"), QString::fromLatin1(r.amount));
        EXPECT_EQ(Shown("edtPaymentExpense"), S(r.expense));
        EXPECT_EQ(Shown("edtPaymentIncomeAmount"), S(r.income));
        EXPECT_EQ(Shown("edtPaymentRate"), S(r.rate));
        EXPECT_EQ(Shown("edtPaymentQuickDeduction"), S(r.quick));
        EXPECT_EQ(Shown("edtPaymentTax"), S(r.tax));
    }

    // The last row left kind 2 and 10,000 in the inputs, so the payment to be copied is entered
    // again.
    Find<QComboBox>("cbPaymentKind")->setCurrentIndex(0);
    Paste(Find<TEditEx>("edtPayment"), QStringLiteral("50000"));
    Click(Find<QPushButton>("btnCopyPayment"));
    // One label and value per line, parted by a tab. Amounts lose their thousands separators,
    // while the rate keeps its percent sign.
    EXPECT_EQ(QApplication::clipboard()->text(),
              S("所得项目\t劳务报酬\n每次收入\t50000.00\n减除费用\t10000.00\n收入额\t40000.00\n税率\t30%\n"
                "速算扣除数\t2000.00\n应扣缴税额\t10000.00\n"));
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].text, S("已将数据复制到剪贴板中"));
}

TEST_F(ComprehensiveIncomePageTest, SettlementShowsEveryFigureAndWhatToDo)
{
    // The settlement's fields are on the second tab.
    Find<QTabWidget>("pgComprehensiveIncome")->setCurrentIndex(1);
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
    // Labour pay counts at 80% here: 200,000 + 10,000 × 80% = 208,000, while the total income
    // above keeps the full 10,000.
    EXPECT_EQ(Shown("edtAnnualIncomeAmount"), S("208,000.00"));
    // The basic 60,000 for the year is added to the 20,000 and 12,000 typed in.
    EXPECT_EQ(Shown("edtAnnualDeductions"), S("92,000.00"));
    EXPECT_EQ(Shown("edtAnnualTaxable"), S("116,000.00"));
    EXPECT_EQ(Shown("edtAnnualRate"), S("10%"));
    EXPECT_EQ(Shown("edtAnnualQuickDeduction"), S("2,520.00"));
    EXPECT_EQ(Shown("edtAnnualTax"), S("9,080.00"));
    EXPECT_EQ(Shown("edtAnnualBonusTax"), S("0.00"));
    // Tax due less tax prepaid, 9,080 − 12,000; a negative balance is a refund, which the filing
    // label must agree with.
    EXPECT_EQ(Shown("edtAnnualBalance"), S("-2,920.00"));
    EXPECT_EQ(Find<QLabel>("lblAnnualFiling")->text(), S("汇算结果：申请退税"));

    // A bonus taxed on its own stays out of the settlement; joined, it is income like the wages.
    type("edtAnnualBonus", "36000");
    // Taxed alone, 36,000 falls in the 3% band: 36,000 × 3% = 1,080, and the settlement's own tax
    // does not move.
    EXPECT_EQ(Shown("edtAnnualBonusTax"), S("1,080.00"));
    EXPECT_EQ(Shown("edtAnnualTax"), S("9,080.00"));
    Find<QComboBox>("cbAnnualBonusMethod")->setCurrentIndex(1);
    EXPECT_EQ(Shown("edtAnnualBonusTax"), S("0.00"));
    EXPECT_EQ(Shown("edtAnnualIncome"), S("246,000.00"));
    // The joined bonus raises the taxable income by its full 36,000, from 116,000 to 152,000,
    // which moves it from the 10% band to the 20% band.
    EXPECT_EQ(Shown("edtAnnualTaxable"), S("152,000.00"));
    EXPECT_EQ(Shown("edtAnnualTax"), S("13,480.00")); // 20 % − 16,920
    EXPECT_EQ(Find<QLabel>("lblAnnualFiling")->text(), S("汇算结果：补缴税款"));

    Click(Find<QPushButton>("btnCopyAnnual"));
    // Skipping empty parts drops the piece after the final line break, so the count is of real
    // lines only.
    const QStringList lines = QApplication::clipboard()->text().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 21);
    EXPECT_EQ(lines.front(), S("工资薪金\t200000.00"));
    EXPECT_EQ(lines[5], S("奖金计税方式\t并入综合所得"));
    // 13,480 − 12,000 = 1,480 still to pay, the sign opposite to the refund above.
    EXPECT_EQ(lines[19], S("应补(退)税额\t1480.00"));
    EXPECT_EQ(lines.back(), S("汇算结果\t补缴税款"));
}

} // namespace
