// Pages 1 to 3 driven through their fields on a real main window: every worked example, and the
// rules for what each input change recomputes.
#include "tests/app/pages_test_support.h"
#include "tests/core/calc_tables.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QLabel>

using namespace pagetest;

namespace {

// Takes "yyyy-MM-dd". A malformed string gives an invalid date, which QDateEdit::setDate ignores,
// leaving the previous date in the field.
QDate Day(const char* ymd) { return QDate::fromString(QString::fromLatin1(ymd), Qt::ISODate); }

// Personal, Company and Boxes list the funds in one order: pension, medical, unemployment,
// housing. Index i therefore means the same fund in all three and in the arrays of the table rows,
// so a change of order has to be made everywhere.
class PayrollPage : public PagesTest {
protected:
    void SetUp() override
    {
        PagesTest::SetUp();
        OpenPage("chkBtnSJ", "tsSJ");
    }
    std::array<TButtonEdit*, 4> Personal() const
    {
        return {Find<TButtonEdit>("edtGrYangLao"), Find<TButtonEdit>("edtGrYiLiao"),
                Find<TButtonEdit>("edtGrShiYe"), Find<TButtonEdit>("edtGrZhuFang")};
    }
    std::array<TButtonEdit*, 4> Company() const
    {
        return {Find<TButtonEdit>("edtQyYangLao"), Find<TButtonEdit>("edtQyYiLiao"),
                Find<TButtonEdit>("edtQyShiYe"), Find<TButtonEdit>("edtQyZhuFang")};
    }
    std::array<QCheckBox*, 4> Boxes() const
    {
        return {Find<QCheckBox>("chkYangLao"), Find<QCheckBox>("chkYiLiao"), Find<QCheckBox>("chkShiYe"),
                Find<QCheckBox>("chkZhuFang")};
    }
};

// All rows run in one window, so each starts from the values the row before it left. The boxes are
// never touched here, so the test relies on all four being checked when the page opens.
TEST_F(PayrollPage, WorkedExamplesWithAllFundsCharged)
{
    for (const auto& row : calctables::kFundsRows) {
        SCOPED_TRACE(row.income);
        Paste(Find<TEditEx>("edtSQSR"), S(row.income));
        // The base goes in after the income because only the base moves the shares. The results
        // are read once both inputs are in place.
        Paste(Find<TEditEx>("edtSJJS"), S(row.base));
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(Personal()[i]->Text(), S(row.personal[i])) << "personal " << i;
            EXPECT_EQ(Company()[i]->Text(), S(row.company[i])) << "company " << i;
        }
        EXPECT_EQ(Find<TButtonEdit>("edtKCSJ")->Text(), S(row.afterDeductions));
        EXPECT_EQ(Find<TButtonEdit>("edtYJGS")->Text(), S(row.tax));
        EXPECT_EQ(Find<TButtonEdit>("edtSHSR")->Text(), S(row.afterTax));
    }
}

// With every fund switched off nothing is deducted, so the tax can be checked against the income
// alone.
TEST_F(PayrollPage, TaxBracketsWithAllBoxesCleared)
{
    // Entering a base while the boxes are still checked gives the rows shares to lose, so the
    // empty fields expected below come from the clicks.
    Paste(Find<TEditEx>("edtSJJS"), QStringLiteral("5000"));
    // The click lands 6 pixels from the left edge, on the box itself. A click at the centre of a
    // wide check box can fall beyond its indicator and text and toggle nothing.
    for (QCheckBox* box : Boxes())
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    // A click only toggles, so this confirms that each box was checked before. It asserts, because
    // every row below would fail if a fund were still charged.
    for (QCheckBox* box : Boxes())
        ASSERT_FALSE(box->isChecked());
    for (int i = 0; i < 4; ++i) {
        // A cleared row shows empty text, not "0.00".
        EXPECT_EQ(Personal()[i]->Text(), QString());
        EXPECT_EQ(Company()[i]->Text(), QString());
    }
    for (const auto& row : calctables::kTaxRows) {
        SCOPED_TRACE(row.income);
        Paste(Find<TEditEx>("edtSQSR"), S(row.income));
        // The same string is pasted and expected back, so the incomes in kTaxRows have to be
        // written the way the field shows them, as in "3,000.00".
        EXPECT_EQ(Find<TButtonEdit>("edtKCSJ")->Text(), S(row.income));
        EXPECT_EQ(Find<TButtonEdit>("edtYJGS")->Text(), S(row.tax));
        EXPECT_EQ(Find<TButtonEdit>("edtSHSR")->Text(), S(row.afterTax));
    }
}

// Follows one window through a chain of inputs, so each expected figure depends on the steps
// before it and the order cannot be changed.
TEST_F(PayrollPage, IncomeLeavesSharesBaseMovesOnlyCheckedRows)
{
    // Before any base the shares are empty and the income alone is the after-deduction income.
    Paste(Find<TEditEx>("edtSQSR"), QStringLiteral("3000"));
    EXPECT_EQ(Find<TButtonEdit>("edtGrYangLao")->Text(), QString());
    EXPECT_EQ(Find<TButtonEdit>("edtKCSJ")->Text(), QStringLiteral("3,000.00"));

    Paste(Find<TEditEx>("edtSJJS"), QStringLiteral("3000"));
    Paste(Find<TEditEx>("edtSQSR"), QStringLiteral("8000"));
    EXPECT_EQ(Find<TButtonEdit>("edtGrYangLao")->Text(),
              QStringLiteral("240.00")); // the income moved no share
    // The personal shares of base 3000 add up to 540, which is 18 %, and 8000 - 540 = 7460. The
    // pension part is 8 %, or 240.
    EXPECT_EQ(Find<TButtonEdit>("edtKCSJ")->Text(), QStringLiteral("7,460.00"));

    // Clearing the pension box empties its row and gives its shown share back to the income.
    QTest::mouseClick(Find<QCheckBox>("chkYangLao"), Qt::LeftButton, {},
                      QPoint(6, Find<QCheckBox>("chkYangLao")->height() / 2));
    EXPECT_EQ(Find<TButtonEdit>("edtGrYangLao")->Text(), QString());
    EXPECT_EQ(Find<TButtonEdit>("edtQyYangLao")->Text(), QString());
    // 7460 + 240 = 7700: only the pension share returns, and the other three are still deducted.
    EXPECT_EQ(Find<TButtonEdit>("edtKCSJ")->Text(), QStringLiteral("7,700.00"));

    // A new base reaches the checked rows only.
    Paste(Find<TEditEx>("edtSJJS"), QStringLiteral("5000"));
    EXPECT_EQ(Find<TButtonEdit>("edtGrYangLao")->Text(), QString());
    // 2 % of the new base of 5000; the next line is 7 % of it.
    EXPECT_EQ(Find<TButtonEdit>("edtGrYiLiao")->Text(), QStringLiteral("100.00"));
    EXPECT_EQ(Find<TButtonEdit>("edtQyZhuFang")->Text(), QStringLiteral("350.00"));

    // Checking it again brings the shares of the current base back without retyping.
    QTest::mouseClick(Find<QCheckBox>("chkYangLao"), Qt::LeftButton, {},
                      QPoint(6, Find<QCheckBox>("chkYangLao")->height() / 2));
    // 8 % of 5000, not the 240 shown before the box was cleared, so the shares are worked out
    // again from the current base. The company part is 22.5 %, or 1125.
    EXPECT_EQ(Find<TButtonEdit>("edtGrYangLao")->Text(), QStringLiteral("400.00"));
    EXPECT_EQ(Find<TButtonEdit>("edtQyYangLao")->Text(), QStringLiteral("1,125.00"));
    // All four personal shares count again: 8000 - 18 % of 5000 = 8000 - 900 = 7100.
    EXPECT_EQ(Find<TButtonEdit>("edtKCSJ")->Text(), QStringLiteral("7,100.00"));
}

class LateFeePage : public PagesTest {
protected:
    void SetUp() override
    {
        PagesTest::SetUp();
        OpenPage("chkBtnZL", "tsZL");
    }
};

// The amount starts as "0.00" and the days as "0", while fee and total start empty: opening the
// page computes neither of them.
TEST_F(LateFeePage, StartsOnTodayWithNothingComputed)
{
    EXPECT_EQ(Find<QDateEdit>("edtYJRQ")->date(), QDate::currentDate());
    EXPECT_EQ(Find<QDateEdit>("edtSJRQ")->date(), QDate::currentDate());
    EXPECT_EQ(Find<TEditEx>("edtZLTS")->Text(), QStringLiteral("0"));
    EXPECT_EQ(Find<TButtonEdit>("edtYJJE")->Text(), QStringLiteral("0.00"));
    EXPECT_EQ(Find<TButtonEdit>("edtZLJE")->Text(), QString());
    EXPECT_EQ(Find<TButtonEdit>("edtHJJE")->Text(), QString());
}

TEST_F(LateFeePage, WorkedExamples)
{
    // Amount and both dates are overwritten for every row, so nothing carries over from the
    // previous one. The fields are read only after the paid date is set, when all three inputs
    // belong to the same row.
    for (const auto& row : calctables::kLateFeeRows) {
        SCOPED_TRACE(row.amount + std::string(" ") + row.due + " " + row.paid);
        Paste(Find<TButtonEdit>("edtYJJE"), S(row.amount));
        Find<QDateEdit>("edtYJRQ")->setDate(Day(row.due));
        Find<QDateEdit>("edtSJRQ")->setDate(Day(row.paid));
        EXPECT_EQ(Find<TEditEx>("edtZLTS")->Text(), S(row.days));
        EXPECT_EQ(Find<TButtonEdit>("edtZLJE")->Text(), S(row.fee));
        EXPECT_EQ(Find<TButtonEdit>("edtHJJE")->Text(), S(row.total));
    }
}

// The day count has two sources, the dates and the user's typing, and the latest change wins.
TEST_F(LateFeePage, TypedDaysStandUntilTheNextDateChange)
{
    Paste(Find<TButtonEdit>("edtYJJE"), QStringLiteral("1000"));
    Find<QDateEdit>("edtYJRQ")->setDate(Day("2009-10-01"));
    Find<QDateEdit>("edtSJRQ")->setDate(Day("2009-10-11"));
    // Ten days late at 5 % a day: 1000 x 10 x 0.05 = 500. Asserted because the typed count below
    // is only meaningful from this state.
    ASSERT_EQ(Find<TButtonEdit>("edtZLJE")->Text(), QStringLiteral("500.00"));

    Find<TEditEx>("edtZLTS")->setFocus();
    // Selecting the text first makes the typed 3 replace the 10; otherwise the digit would be
    // added to it.
    Find<TEditEx>("edtZLTS")->selectAll();
    QTest::keyClicks(Find<TEditEx>("edtZLTS"), QStringLiteral("3"));
    EXPECT_EQ(Find<TEditEx>("edtZLTS")->Text(), QStringLiteral("3"));
    // 1000 x 3 x 0.05 = 150, so the fee follows the typed count and not the ten days between the
    // dates.
    EXPECT_EQ(Find<TButtonEdit>("edtZLJE")->Text(), QStringLiteral("150.00"));
    EXPECT_EQ(Find<QDateEdit>("edtYJRQ")->date(), Day("2009-10-01")); // the dates stay

    Find<QDateEdit>("edtSJRQ")->setDate(Day("2009-10-05"));
    // October 1 to October 5 is 4 days, which replaces the typed 3. The fee becomes 1000 x 4 x
    // 0.05 = 200 and the total 1000 + 200 = 1200.
    EXPECT_EQ(Find<TEditEx>("edtZLTS")->Text(), QStringLiteral("4"));
    EXPECT_EQ(Find<TButtonEdit>("edtZLJE")->Text(), QStringLiteral("200.00"));
    EXPECT_EQ(Find<TButtonEdit>("edtHJJE")->Text(), QStringLiteral("1,200.00"));
}

class DepreciationPage : public PagesTest {
protected:
    void SetUp() override
    {
        PagesTest::SetUp();
        OpenPage("chkBtnZC", "tsZC");
    }
    // Checks the three captions whose wording depends on the method: expected life, the part
    // already used, and the result.
    void Captions(const char* life, const char* used, const char* result)
    {
        EXPECT_EQ(Find<QLabel>("lblGDYJ")->text(), S(life));
        EXPECT_EQ(Find<QLabel>("lblGDYT")->text(), S(used));
        EXPECT_EQ(Find<QLabel>("lblZJE")->text(), S(result));
    }
};

TEST_F(DepreciationPage, StartsOnTheFirstMethod)
{
    EXPECT_EQ(Find<QComboBox>("cbGDType")->currentIndex(), 0);
    EXPECT_EQ(Find<QComboBox>("cbGDType")->currentText(), S("平均年限法"));
    Captions("预计使用期间数", "已提折旧期间数", "年折旧额");
    EXPECT_EQ(Find<TButtonEdit>("edtZJE")->Text(), QString());
    // Captions end at x 98, before the fields.
    for (QLabel* l : {Find<QLabel>("lblGDYZ"), Find<QLabel>("lblGDZJ"), Find<QLabel>("lblGDCZ"),
                      Find<QLabel>("lblGDYJ"), Find<QLabel>("lblGDYT"), Find<QLabel>("lblZJE")})
        EXPECT_EQ(l->geometry().right() + 1, 98) << l->objectName().toStdString();
}

TEST_F(DepreciationPage, WorkedExamples)
{
    for (const auto& row : calctables::kDepreciationRows) {
        SCOPED_TRACE(std::to_string(row.method) + " " + row.accumulated + " " + row.used);
        // The method is chosen before the figures, so each paste is computed under the row's own
        // method.
        Find<QComboBox>("cbGDType")->setCurrentIndex(row.method);
        Paste(Find<TButtonEdit>("edtGDYZ"), S(row.cost));
        Paste(Find<TButtonEdit>("edtGDZJ"), S(row.accumulated));
        Paste(Find<TButtonEdit>("edtGDYJ"), S(row.life));
        Paste(Find<TButtonEdit>("edtGDYT"), S(row.used));
        // The salvage is never entered here; the page proposes it from the cost, so this checks
        // that proposal as well.
        EXPECT_EQ(Find<TButtonEdit>("edtGDCZ")->Text(), S(row.salvage));
        EXPECT_EQ(Find<TButtonEdit>("edtZJE")->Text(), S(row.result));
    }
}

TEST_F(DepreciationPage, MethodCaptionsAndTypedMethodText)
{
    Paste(Find<TButtonEdit>("edtGDYZ"), QStringLiteral("100000"));
    Paste(Find<TButtonEdit>("edtGDZJ"), QStringLiteral("19000"));
    Paste(Find<TButtonEdit>("edtGDYJ"), QStringLiteral("10"));
    Paste(Find<TButtonEdit>("edtGDYT"), QStringLiteral("2"));
    // The proposed salvage is 5000, and (100000 - 5000) / 10 = 9500. The accumulated 19000 is
    // exactly two such years, so the 76000 left over the remaining 8 years comes to 9500 too.
    ASSERT_EQ(Find<TButtonEdit>("edtZJE")->Text(), QStringLiteral("9,500.00"));

    // The page opens on method 0, so the cases start at 1 and return to 0 last; each selection is
    // then a real change of index. Method 2 charges 2/10 of the book value and ignores the
    // salvage: (100000 - 19000) x 0.2 = 16200.
    const struct {
        int method;
        const char* life;
        const char* used;
        const char* result;
        const char* value;
    } cases[] = {
        {1, "预计使用工作量", "已提折旧工作量", "单位工作量折旧额", "9,500.00"},
        {2, "预计使用期间数", "已提折旧期间数", "每期折旧额", "16,200.00"},
        {0, "预计使用期间数", "已提折旧期间数", "年折旧额", "9,500.00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method);
        Find<QComboBox>("cbGDType")->setCurrentIndex(c.method);
        Captions(c.life, c.used, c.result);
        EXPECT_EQ(Find<TButtonEdit>("edtZJE")->Text(), S(c.value));
    }

    // Method 1's captions, then text that names no method: nothing changes, not even with new input.
    Find<QComboBox>("cbGDType")->setCurrentIndex(1);
    // Selecting first lets "abc" replace the method's name instead of extending it. lineEdit()
    // exists only because the combo box is editable.
    Find<QComboBox>("cbGDType")->lineEdit()->selectAll();
    QTest::keyClicks(Find<QComboBox>("cbGDType")->lineEdit(), QStringLiteral("abc"));
    Captions("预计使用工作量", "已提折旧工作量", "单位工作量折旧额");
    Paste(Find<TButtonEdit>("edtGDYT"), QStringLiteral("5"));
    EXPECT_EQ(Find<TButtonEdit>("edtZJE")->Text(), QStringLiteral("9,500.00"));
}

TEST_F(DepreciationPage, CostOverwritesATypedSalvage)
{
    Paste(Find<TButtonEdit>("edtGDYZ"), QStringLiteral("100000"));
    Paste(Find<TButtonEdit>("edtGDYJ"), QStringLiteral("10"));
    // Must come after the cost, since entering a cost writes its own proposal into this field.
    // Here 10000 replaces the proposed 5000, and the result is (100000 - 10000) / 10 = 9000.
    Paste(Find<TButtonEdit>("edtGDCZ"), QStringLiteral("10000"));
    EXPECT_EQ(Find<TButtonEdit>("edtZJE")->Text(), QStringLiteral("9,000.00")); // the typed salvage counts
    Paste(Find<TButtonEdit>("edtGDYZ"), QStringLiteral("200000"));
    EXPECT_EQ(Find<TButtonEdit>("edtGDCZ")->Text(), QStringLiteral("10,000.00")); // proposed: 5 % of the cost
    // (200000 - 10000) / 10 = 19000: one cost entry updates the salvage and the result together.
    EXPECT_EQ(Find<TButtonEdit>("edtZJE")->Text(), QStringLiteral("19,000.00"));
}

} // namespace
