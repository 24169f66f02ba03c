// The amount page's bill date and capitals check, and the depreciation page's schedule window,
// driven through their controls on a real main window.
#include "app/pages/DepreciationScheduleWindow.h"
#include "tests/app/chart_test_support.h"
#include "tests/app/pages_test_support.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

using namespace pagetest;

namespace {

// Starts the main window afresh for each test and drives its controls by object name, reading back
// what the page shows. The amount page needs no navigation, as it is used straight after
// StartWindow(). The schedule tests further down share a longer setup: they fill in one asset,
// open the schedule window from the page and compare its table, chart, clipboard text and saved
// file with figures worked out by hand.
class AmountPageTest : public PagesTest {
protected:
    void SetUp() override
    {
        // The base setup goes first, and StartWindow() has to run before a test calls Find, which
        // looks for controls in the running window.
        PagesTest::SetUp();
        StartWindow();
    }
};

TEST_F(AmountPageTest, BillDateShowsItsCapitalsFromTodayOn)
{
    auto* picker = Find<QDateEdit>("edtBillDate");
    auto* capitals = Find<TButtonEdit>("edtBillDateCapitals");
    EXPECT_EQ(picker->date(), QDate::currentDate());
    EXPECT_FALSE(capitals->Text().isEmpty());
    EXPECT_TRUE(capitals->ReadOnly());
    // The dates cover both forms of month and day. January and October take a leading 零 (零壹月,
    // 零壹拾月) and so does the 20th (零贰拾日), while the 15th, December and the 31st start with 壹 or 叁
    // and take none. The year is spelled digit by digit.
    const struct {
        QDate date;
        const char* capitals;
    } cases[] = {
        {QDate(2026, 1, 15), "贰零贰陆年零壹月壹拾伍日"},
        {QDate(2026, 10, 20), "贰零贰陆年零壹拾月零贰拾日"},
        {QDate(2024, 12, 31), "贰零贰肆年壹拾贰月叁拾壹日"},
    };
    for (const auto& c : cases) {
        picker->setDate(c.date);
        EXPECT_EQ(capitals->Text(), S(c.capitals)) << c.capitals;
    }
}

TEST_F(AmountPageTest, CapitalsCheckShowsTheFiguresOrWhereTheTextStopsReading)
{
    auto* text = Find<TEditEx>("edtCheckCapitals");
    auto* result = Find<QLabel>("lblCheckResult");
    // A reading that succeeds gives grouped figures with two decimals; one that fails gives a
    // position counted from 1. In 壹仟仟元 the third character repeats the unit, and in 壹拾壹佰元 the
    // fourth is a larger unit after a smaller one. 壹仟 merely ends too early, so its position, 3,
    // is one past its two characters. Empty text clears the result and is not an error. A leading
    // 人民币 is skipped, and 拾万 without 壹 still reads as 100,000.
    const struct {
        const char* capitals;
        const char* shown;
    } cases[] = {
        {"壹拾万零叁佰元整", "100,300.00"},          {"人民币拾万柒仟元零伍角叁分", "107,000.53"},
        {"壹仟仟元", "第3个字起无法识别：单位重复"}, {"壹拾壹佰元", "第4个字起无法识别：单位顺序不对"},
        {"壹仟", "第3个字起无法识别：金额没有写完"}, {"", ""},
    };
    for (const auto& c : cases) {
        text->SetText(S(c.capitals));
        EXPECT_EQ(result->text(), S(c.shown)) << c.capitals;
    }
    // The amount and its capitals above are left alone.
    EXPECT_EQ(Find<TEditEx>("edtXXJE")->Text(), QStringLiteral("0.00"));
}

// Each test begins with the window open on an asset costing 100,000 with a salvage value of 4,000
// and a life of 5 years, so 96,000 is written off in all.
class ScheduleWindowTest : public PagesTest {
protected:
    void SetUp() override
    {
        PagesTest::SetUp();
        StartWindow();
        Click(Find<TImgCheckButton>("chkBtnZC"));
        Find<QComboBox>("cbGDType")->setCurrentIndex(2); // 双倍余额递减法
        Paste(Find<TButtonEdit>("edtGDYZ"), QStringLiteral("100000"));
        Paste(Find<TButtonEdit>("edtGDCZ"), QStringLiteral("4000"));
        Paste(Find<TButtonEdit>("edtGDYJ"), QStringLiteral("5"));
        Click(Find<QPushButton>("btnSchedule"));
        // The window is found through the main form's object tree, so it must be a child of the
        // form although it shows as a window of its own. A failed ASSERT here ends SetUp and the
        // test body is not run, which keeps the null pointers below from being used.
        window = Frm->findChild<DepreciationScheduleWindow*>();
        ASSERT_NE(window, nullptr);
        table = window->findChild<QTableWidget*>(QStringLiteral("grdSchedule"));
        ASSERT_NE(table, nullptr);
    }

    // Reads one column from top to bottom as displayed. Column 1 is the year's depreciation and
    // column 3 the book value at its end; each cell read must hold an item.
    QStringList Column(int column) const
    {
        QStringList cells;
        for (int r = 0; r < table->rowCount(); ++r)
            cells << table->item(r, column)->text();
        return cells;
    }

    QList<qreal> Bars() const { return ChartBars(window); }

    DepreciationScheduleWindow* window = nullptr;
    QTableWidget* table = nullptr;
};

TEST_F(ScheduleWindowTest, OpensOnThePagesInputsAndMethodWithAChartOfTheBookValue)
{
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->isWindow());
    EXPECT_EQ(window->findChild<QComboBox*>(QStringLiteral("cbScheduleMethod"))->currentText(),
              S("双倍余额递减法"));
    // Twice the straight-line rate is 2/5, so 40% of 100,000, of 60,000 and of 36,000 gives the
    // first three years. The last two share what is left above the salvage value: (21,600 − 4,000)
    // / 2 = 8,800 each.
    EXPECT_EQ(Column(1).join(QLatin1Char(' ')), S("40,000.00 24,000.00 14,400.00 8,800.00 8,800.00"));
    EXPECT_EQ(Column(3).join(QLatin1Char(' ')), S("60,000.00 36,000.00 21,600.00 12,800.00 4,000.00"));
    EXPECT_EQ(Bars(), (QList<qreal>{60000, 36000, 21600, 12800, 4000}));

    // Another method in the window, and the page's inputs followed while it is open.
    window->findChild<QComboBox*>(QStringLiteral("cbScheduleMethod"))->setCurrentIndex(1); // 年数总和法
    // Sum of the years' digits: 5/15 of the 96,000 to be written off is 32,000 in the first year.
    EXPECT_EQ(Column(1).first(), S("32,000.00"));
    Paste(Find<TButtonEdit>("edtGDYJ"), QStringLiteral("3.6")); // four whole years
    EXPECT_EQ(table->rowCount(), 4);
    // The page's own figure is the page's method's, as before.
    EXPECT_EQ(Find<QComboBox>("cbGDType")->currentIndex(), 2);
}

TEST_F(ScheduleWindowTest, InputsWithoutASchedulesAreNamedInsteadOfATable)
{
    auto* error = window->findChild<QLabel*>(QStringLiteral("lblScheduleError"));
    // The life must lie between 1 and 100 years, so 0 and 100.5 fall just outside either end. The
    // third case has a valid life but a salvage value above the cost of 100,000.
    const struct {
        const char* salvage;
        const char* life;
        const char* says;
    } cases[] = {
        {"4000", "0", "1 到 100 年"},
        {"4000", "100.5", "1 到 100 年"},
        {"200000", "5", "预计净残值"},
    };
    for (const auto& c : cases) {
        Paste(Find<TButtonEdit>("edtGDCZ"), S(c.salvage));
        Paste(Find<TButtonEdit>("edtGDYJ"), S(c.life));
        EXPECT_TRUE(error->isVisible()) << c.life;
        EXPECT_TRUE(error->text().contains(S(c.says))) << error->text().toStdString();
        // The old rows must go too, or a schedule for earlier inputs would stand beside the error;
        // copying is disabled along with them.
        EXPECT_EQ(table->rowCount(), 0);
        EXPECT_FALSE(window->findChild<QPushButton*>(QStringLiteral("btnScheduleCopy"))->isEnabled());
    }
    // Valid inputs bring the table back without reopening the window, and 100 years itself is
    // still allowed.
    Paste(Find<TButtonEdit>("edtGDCZ"), QStringLiteral("4000"));
    Paste(Find<TButtonEdit>("edtGDYJ"), QStringLiteral("100"));
    EXPECT_FALSE(error->isVisible());
    EXPECT_EQ(table->rowCount(), 100);
}

TEST_F(ScheduleWindowTest, CopiesTabSeparatedAndSavesCsvWithByteOrderMark)
{
    // Emptied first so that text left by an earlier copy cannot satisfy the checks.
    QApplication::clipboard()->clear();
    Click(window->findChild<QPushButton*>(QStringLiteral("btnScheduleCopy")));
    const QStringList lines = QApplication::clipboard()->text().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 7); // header, five years, and the end of the last line
    EXPECT_EQ(lines[0], S("年份\t折旧额\t累计折旧\t期末账面价值"));
    // Copied amounts carry no thousands separators, unlike the table's cells. The accumulated
    // 96,000 and the remaining 4,000 add up to the cost.
    EXPECT_EQ(lines[5], S("5\t8800.00\t96000.00\t4000.00"));
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].text, S("已将数据复制到剪贴板中"));
    // The message belongs to the schedule window, not to the main form behind it.
    EXPECT_EQ(Boxes[0].owner, window);

    // Declared before the file, so on leaving the test the file is closed before the folder is
    // removed.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("折旧.csv"));
    QString error;
    ASSERT_TRUE(window->saveCsv(path, error)) << error.toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF")); // BOM
    // Lines end in CR LF, the last one included.
    EXPECT_TRUE(bytes.endsWith("\r\n5,8800.00,96000.00,4000.00\r\n"));
}

} // namespace
