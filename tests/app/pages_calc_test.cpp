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

QDate Day(const char* ymd) { return QDate::fromString(QString::fromLatin1(ymd), Qt::ISODate); }
QString S(const char* utf8) { return QString::fromUtf8(utf8); }

class PayrollPage : public PagesTest {
protected:
    void SetUp() override
    {
        PagesTest::SetUp();
        StartWindow();
        Click(Frm->chkBtnSJ);
        ASSERT_EQ(Frm->pgMain->currentWidget(), Frm->tsSJ);
    }
    std::array<TButtonEdit*, 4> Personal() const
    {
        return {Frm->edtGrYangLao, Frm->edtGrYiLiao, Frm->edtGrShiYe, Frm->edtGrZhuFang};
    }
    std::array<TButtonEdit*, 4> Company() const
    {
        return {Frm->edtQyYangLao, Frm->edtQyYiLiao, Frm->edtQyShiYe, Frm->edtQyZhuFang};
    }
    std::array<QCheckBox*, 4> Boxes() const
    {
        return {Frm->chkYangLao, Frm->chkYiLiao, Frm->chkShiYe, Frm->chkZhuFang};
    }
};

TEST_F(PayrollPage, WorkedExamplesWithAllFundsCharged)
{
    for (const auto& row : calctables::kFundsRows) {
        SCOPED_TRACE(row.income);
        Paste(Frm->edtSQSR, S(row.income));
        Paste(Frm->edtSJJS, S(row.base));
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(Personal()[i]->Text(), S(row.personal[i])) << "personal " << i;
            EXPECT_EQ(Company()[i]->Text(), S(row.company[i])) << "company " << i;
        }
        EXPECT_EQ(Frm->edtKCSJ->Text(), S(row.afterDeductions));
        EXPECT_EQ(Frm->edtYJGS->Text(), S(row.tax));
        EXPECT_EQ(Frm->edtSHSR->Text(), S(row.afterTax));
    }
}

TEST_F(PayrollPage, TaxBracketsWithAllBoxesCleared)
{
    Paste(Frm->edtSJJS, QStringLiteral("5000"));
    for (QCheckBox* box : Boxes())
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    for (QCheckBox* box : Boxes())
        ASSERT_FALSE(box->isChecked());
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(Personal()[i]->Text(), QString());
        EXPECT_EQ(Company()[i]->Text(), QString());
    }
    for (const auto& row : calctables::kTaxRows) {
        SCOPED_TRACE(row.income);
        Paste(Frm->edtSQSR, S(row.income));
        EXPECT_EQ(Frm->edtKCSJ->Text(), S(row.income));
        EXPECT_EQ(Frm->edtYJGS->Text(), S(row.tax));
        EXPECT_EQ(Frm->edtSHSR->Text(), S(row.afterTax));
    }
}

TEST_F(PayrollPage, IncomeLeavesSharesBaseMovesOnlyCheckedRows)
{
    // Before any base the shares are empty and the income alone is the after-deduction income.
    Paste(Frm->edtSQSR, QStringLiteral("3000"));
    EXPECT_EQ(Frm->edtGrYangLao->Text(), QString());
    EXPECT_EQ(Frm->edtKCSJ->Text(), QStringLiteral("3,000.00"));

    Paste(Frm->edtSJJS, QStringLiteral("3000"));
    Paste(Frm->edtSQSR, QStringLiteral("8000"));
    EXPECT_EQ(Frm->edtGrYangLao->Text(), QStringLiteral("240.00")); // the income moved no share
    EXPECT_EQ(Frm->edtKCSJ->Text(), QStringLiteral("7,460.00"));

    // Clearing the pension box empties its row and gives its shown share back to the income.
    QTest::mouseClick(Frm->chkYangLao, Qt::LeftButton, {}, QPoint(6, Frm->chkYangLao->height() / 2));
    EXPECT_EQ(Frm->edtGrYangLao->Text(), QString());
    EXPECT_EQ(Frm->edtQyYangLao->Text(), QString());
    EXPECT_EQ(Frm->edtKCSJ->Text(), QStringLiteral("7,700.00"));

    // A new base reaches the checked rows only.
    Paste(Frm->edtSJJS, QStringLiteral("5000"));
    EXPECT_EQ(Frm->edtGrYangLao->Text(), QString());
    EXPECT_EQ(Frm->edtGrYiLiao->Text(), QStringLiteral("100.00"));
    EXPECT_EQ(Frm->edtQyZhuFang->Text(), QStringLiteral("350.00"));

    // Checking it again brings the shares of the current base back without retyping.
    QTest::mouseClick(Frm->chkYangLao, Qt::LeftButton, {}, QPoint(6, Frm->chkYangLao->height() / 2));
    EXPECT_EQ(Frm->edtGrYangLao->Text(), QStringLiteral("400.00"));
    EXPECT_EQ(Frm->edtQyYangLao->Text(), QStringLiteral("1,125.00"));
    EXPECT_EQ(Frm->edtKCSJ->Text(), QStringLiteral("7,100.00"));
}

class LateFeePage : public PagesTest {
protected:
    void SetUp() override
    {
        PagesTest::SetUp();
        StartWindow();
        Click(Frm->chkBtnZL);
        ASSERT_EQ(Frm->pgMain->currentWidget(), Frm->tsZL);
    }
};

TEST_F(LateFeePage, StartsOnTodayWithNothingComputed)
{
    EXPECT_EQ(Frm->edtYJRQ->date(), QDate::currentDate());
    EXPECT_EQ(Frm->edtSJRQ->date(), QDate::currentDate());
    EXPECT_EQ(Frm->edtZLTS->Text(), QStringLiteral("0"));
    EXPECT_EQ(Frm->edtYJJE->Text(), QStringLiteral("0.00"));
    EXPECT_EQ(Frm->edtZLJE->Text(), QString());
    EXPECT_EQ(Frm->edtHJJE->Text(), QString());
}

TEST_F(LateFeePage, WorkedExamples)
{
    for (const auto& row : calctables::kLateFeeRows) {
        SCOPED_TRACE(row.amount + std::string(" ") + row.due + " " + row.paid);
        Paste(Frm->edtYJJE, S(row.amount));
        Frm->edtYJRQ->setDate(Day(row.due));
        Frm->edtSJRQ->setDate(Day(row.paid));
        EXPECT_EQ(Frm->edtZLTS->Text(), S(row.days));
        EXPECT_EQ(Frm->edtZLJE->Text(), S(row.fee));
        EXPECT_EQ(Frm->edtHJJE->Text(), S(row.total));
    }
}

TEST_F(LateFeePage, TypedDaysStandUntilTheNextDateChange)
{
    Paste(Frm->edtYJJE, QStringLiteral("1000"));
    Frm->edtYJRQ->setDate(Day("2009-10-01"));
    Frm->edtSJRQ->setDate(Day("2009-10-11"));
    ASSERT_EQ(Frm->edtZLJE->Text(), QStringLiteral("500.00"));

    Frm->edtZLTS->setFocus();
    Frm->edtZLTS->selectAll();
    QTest::keyClicks(Frm->edtZLTS, QStringLiteral("3"));
    EXPECT_EQ(Frm->edtZLTS->Text(), QStringLiteral("3"));
    EXPECT_EQ(Frm->edtZLJE->Text(), QStringLiteral("150.00"));
    EXPECT_EQ(Frm->edtYJRQ->date(), Day("2009-10-01")); // the dates stay

    Frm->edtSJRQ->setDate(Day("2009-10-05"));
    EXPECT_EQ(Frm->edtZLTS->Text(), QStringLiteral("4"));
    EXPECT_EQ(Frm->edtZLJE->Text(), QStringLiteral("200.00"));
    EXPECT_EQ(Frm->edtHJJE->Text(), QStringLiteral("1,200.00"));
}

class DepreciationPage : public PagesTest {
protected:
    void SetUp() override
    {
        PagesTest::SetUp();
        StartWindow();
        Click(Frm->chkBtnZC);
        ASSERT_EQ(Frm->pgMain->currentWidget(), Frm->tsZC);
    }
    void Captions(const char* life, const char* used, const char* result)
    {
        EXPECT_EQ(Frm->lblGDYJ->text(), S(life));
        EXPECT_EQ(Frm->lblGDYT->text(), S(used));
        EXPECT_EQ(Frm->lblZJE->text(), S(result));
    }
};

TEST_F(DepreciationPage, StartsOnTheFirstMethod)
{
    EXPECT_EQ(Frm->cbGDType->currentIndex(), 0);
    EXPECT_EQ(Frm->cbGDType->currentText(), S("平均年限法"));
    Captions("预计使用期间数", "已提折旧期间数", "年折旧额");
    EXPECT_EQ(Frm->edtZJE->Text(), QString());
    // Captions end at x 98, before the fields.
    for (QLabel* l : {Frm->lblGDYZ, Frm->lblGDZJ, Frm->lblGDCZ, Frm->lblGDYJ, Frm->lblGDYT, Frm->lblZJE})
        EXPECT_EQ(l->geometry().right() + 1, 98) << l->objectName().toStdString();
}

TEST_F(DepreciationPage, WorkedExamples)
{
    for (const auto& row : calctables::kDepreciationRows) {
        SCOPED_TRACE(std::to_string(row.method) + " " + row.accumulated + " " + row.used);
        Frm->cbGDType->setCurrentIndex(row.method);
        Paste(Frm->edtGDYZ, S(row.cost));
        Paste(Frm->edtGDZJ, S(row.accumulated));
        Paste(Frm->edtGDYJ, S(row.life));
        Paste(Frm->edtGDYT, S(row.used));
        EXPECT_EQ(Frm->edtGDCZ->Text(), S(row.salvage));
        EXPECT_EQ(Frm->edtZJE->Text(), S(row.result));
    }
}

TEST_F(DepreciationPage, MethodCaptionsAndTypedMethodText)
{
    Paste(Frm->edtGDYZ, QStringLiteral("100000"));
    Paste(Frm->edtGDZJ, QStringLiteral("19000"));
    Paste(Frm->edtGDYJ, QStringLiteral("10"));
    Paste(Frm->edtGDYT, QStringLiteral("2"));
    ASSERT_EQ(Frm->edtZJE->Text(), QStringLiteral("9,500.00"));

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
        Frm->cbGDType->setCurrentIndex(c.method);
        Captions(c.life, c.used, c.result);
        EXPECT_EQ(Frm->edtZJE->Text(), S(c.value));
    }

    // Method 1's captions, then text that names no method: nothing changes, not even with new input.
    Frm->cbGDType->setCurrentIndex(1);
    Frm->cbGDType->lineEdit()->selectAll();
    QTest::keyClicks(Frm->cbGDType->lineEdit(), QStringLiteral("abc"));
    Captions("预计使用工作量", "已提折旧工作量", "单位工作量折旧额");
    Paste(Frm->edtGDYT, QStringLiteral("5"));
    EXPECT_EQ(Frm->edtZJE->Text(), QStringLiteral("9,500.00"));
}

TEST_F(DepreciationPage, CostOverwritesATypedSalvage)
{
    Paste(Frm->edtGDYZ, QStringLiteral("100000"));
    Paste(Frm->edtGDYJ, QStringLiteral("10"));
    Paste(Frm->edtGDCZ, QStringLiteral("10000"));
    EXPECT_EQ(Frm->edtZJE->Text(), QStringLiteral("9,000.00")); // the typed salvage counts
    Paste(Frm->edtGDYZ, QStringLiteral("200000"));
    EXPECT_EQ(Frm->edtGDCZ->Text(), QStringLiteral("10,000.00")); // proposed: 5 % of the cost
    EXPECT_EQ(Frm->edtZJE->Text(), QStringLiteral("19,000.00"));
}

} // namespace
