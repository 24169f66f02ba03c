// The payroll ledger window opened from the withholding page on a real main window: months
// imported on the worker thread into a ledger in a private data folder, the month's table with its
// 合计 line, sorting and finding, a refused sheet's bad rows, a month replaced, an import cancelled,
// exports, a person's year in the detail window, and a ledger that cannot be used.
#include "tests/app/pages_test_support.h"

#include "app/ledger/PayrollLedgerWindow.h"
#include "app/pages/WithholdingDetail.h"
#include "tests/ledger/resident_id.h"

#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTableWidget>

#include <cstdio>

using namespace pagetest;
using ledger_test::PersonId;
using ledger_test::ResidentId;

namespace {

// Three people: 张三 earns 10,000 and pays 800 pension, 李四 30,000, 王五 5,000. In January they
// owe 126.00, 750.00 and 0; in February 126.00, 1,730.00 and 0.
const std::string kZhang = ResidentId("11010519800101001");
// The literals are 17 digits with the birth date at positions 6 to 13, and ResidentId ends the
// number with its check character. The finding test cuts 19850202 out of this one by those
// positions.
const std::string kLi = ResidentId("11010519850202002");
const std::string kWang = ResidentId("11010519900303003");
// The rows built from this header must keep its order: staff number, name, kind of document, its
// number, income, pension. Sheets with other columns write their own heading line.
const std::string kHeader = "工号,姓名,证件类型,证件号码,本期收入,基本养老保险费\n";

// One month of pay for the three people, with 李四's income open so a test can move one person's tax
// and leave the others alone. The text goes into the CSV as given: "9000" brings his first month's
// tax to (9,000 − 5,000) × 3% = 120.00.
std::string StaffSheet(const char* liIncome = "30000")
{
    return kHeader + "A01,张三,居民身份证," + kZhang + ",10000,800\n" + "A02,李四,居民身份证," + kLi + "," +
        liIncome + ",0\n" + "A03,王五,居民身份证," + kWang + ",5000,0\n";
}

// Each test gets a new main window and ledger folder, so no months carry over from one test to the
// next. The helpers reach controls by object name and cells by the heading shown.
class LedgerWindowTest : public PagesTest {
protected:
    void SetUp() override
    {
        PagesTest::SetUp();
        ASSERT_TRUE(FData.isValid());
        // Kept before it is overwritten, so that TearDown can put back what the process had. The
        // variable must point at the private folder before the page and its ledger window are
        // opened, or the window would work on the ledger of whoever runs the tests.
        FOldData = qgetenv(testenv::kDataHome);
        qputenv(testenv::kDataHome, FData.path().toLocal8Bit());
        OpenPage("chkBtnGSYJ", "tsGSYJ");
        Click(Find<QPushButton>("btnPayrollLedger"));
        // The window is a child of the main form, which owns it. The three pointers kept here are
        // borrowed and must not be used once Frm is reset.
        window = Frm->findChild<PayrollLedgerWindow*>();
        ASSERT_NE(window, nullptr);
        table = Child<QTableView>("grdLedger");
        total = Child<QTableView>("grdLedgerTotal");
    }

    void TearDown() override
    {
        Frm.reset(); // the window goes with its owner, while the data folder is still set
        // A null value means the variable was not set at all, which is put back by unsetting it
        // and not by leaving an empty one behind.
        if (FOldData.isNull())
            qunsetenv(testenv::kDataHome);
        else
            qputenv(testenv::kDataHome, FOldData);
        PagesTest::TearDown();
    }

    // A name that is not found is recorded as a failure and null is returned, so a test that can't
    // go on without the control has to assert on the pointer itself.
    template <class T = QWidget> T* Child(const char* name) const
    {
        T* found = window->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    QString DataPath(const QString& name) const { return FData.filePath(name); }
    QString LedgerPath() const { return DataPath(QStringLiteral("Talvex/ledger.sqlite")); }

    // The file object closes when this returns, so the whole sheet is on disk before the worker is
    // told to read it. An existing file of the same name is cut to nothing first, which lets
    // Import reuse sheet.csv for one month after another.
    QString WriteSheet(const QString& name, const std::string& bytes) const
    {
        const QString path = DataPath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes.data(), static_cast<qint64>(bytes.size()));
        return path;
    }

    static QByteArray ReadAll(const QString& path)
    {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }

    // Imports through the window and waits for the worker to finish.
    void Import(ledger::YearMonth month, const std::string& sheet,
                PayrollLedgerWindow::ImportKind kind = PayrollLedgerWindow::ImportKind::kMonth)
    {
        // The spy is made before the import starts so that the signal can't slip by unseen.
        // importFinished also comes for a sheet that is refused or a replacement the clerk
        // declines, so passing here doesn't mean the month went in: tests read the status line for
        // that. A failed assertion leaves this helper, not the test that called it.
        QSignalSpy finished(window, &PayrollLedgerWindow::importFinished);
        ASSERT_TRUE(window->startImport(kind, month, WriteSheet(QStringLiteral("sheet.csv"), sheet)));
        ASSERT_TRUE(finished.wait(20000));
    }

    QString Status() const { return Child<QLabel>("lblImportStatus")->text(); }

    // Gives the text as displayed, such as "30,000.00", from the first column whose heading
    // matches. Headings may be broken over two lines, so line breaks are taken out before
    // comparing. An unknown heading fails the test and gives an empty string.
    QString Cell(const QTableView* view, int row, const char* heading) const
    {
        const QAbstractItemModel* model = view->model();
        for (int c = 0; c < model->columnCount(); ++c)
            if (model->headerData(c, Qt::Horizontal).toString().remove(QLatin1Char('\n')) == S(heading))
                return model->index(row, c).data().toString();
        ADD_FAILURE() << "no column " << heading;
        return {};
    }

    // Reads the model the view itself shows, so the cells come in the current sort order and
    // without the rows that a search has hidden.
    QStringList Column(const char* heading) const
    {
        QStringList cells;
        for (int r = 0; r < table->model()->rowCount(); ++r)
            cells << Cell(table, r, heading);
        return cells;
    }

    // Unlike Cell, a heading that isn't there gives -1 without recording a failure.
    int ColumnOf(const char* heading) const
    {
        for (int c = 0; c < table->model()->columnCount(); ++c)
            if (table->model()->headerData(c, Qt::Horizontal).toString().remove(QLatin1Char('\n')) ==
                S(heading))
                return c;
        return -1;
    }

    PayrollLedgerWindow* window = nullptr;
    QTableView* table = nullptr;
    QTableView* total = nullptr;

private:
    DataDir FData;
    QByteArray FOldData;
};

// Runs the whole path once: an empty window, an import watched while it runs, a second month, then
// the figures, the total and the choice of month.
TEST_F(LedgerWindowTest, ImportsMonthsOnTheWorkerAndShowsTheNewestWithItsTotal)
{
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), S("工资薪金台账"));
    // The box may show the path with the platform's own separators, so it is turned back to
    // forward slashes before it is compared.
    EXPECT_EQ(QDir::fromNativeSeparators(Child<QLineEdit>("edtLedgerPath")->text()), LedgerPath());
    // Looking makes no file; the first import does.
    EXPECT_FALSE(QFile::exists(LedgerPath()));
    EXPECT_TRUE(Status().contains(S("尚未建立")));

    QSignalSpy finished(window, &PayrollLedgerWindow::importFinished);
    ASSERT_TRUE(window->startImport(PayrollLedgerWindow::ImportKind::kMonth, {2024, 1},
                                    WriteSheet(QStringLiteral("jan.csv"), StaffSheet())));
    // Busy while it runs: the bar and its cancel button show, the other imports wait.
    EXPECT_TRUE(Child<QProgressBar>("prgImport")->isVisible());
    EXPECT_TRUE(Child<QPushButton>("btnCancelImport")->isVisible());
    EXPECT_FALSE(Child<QPushButton>("btnImportMonth")->isEnabled());
    // A second import is turned away at once by a false return. These checks stand before
    // finished.wait(), which runs the event loop until the first import has ended.
    EXPECT_FALSE(
        window->startImport(PayrollLedgerWindow::ImportKind::kMonth, {2024, 2}, DataPath("jan.csv")));
    ASSERT_TRUE(finished.wait(20000));
    EXPECT_FALSE(Child<QProgressBar>("prgImport")->isVisible());
    EXPECT_TRUE(Child<QPushButton>("btnImportMonth")->isEnabled());
    EXPECT_EQ(Status(), S("已导入 2024-01：3 人。"));
    EXPECT_TRUE(QFile::exists(LedgerPath()));

    Import({2024, 2}, StaffSheet());
    auto* months = Child<QComboBox>("cbLedgerMonth");
    ASSERT_EQ(months->count(), 2);
    EXPECT_EQ(months->currentText(), QStringLiteral("2024-02"));
    EXPECT_EQ(Column("姓名"), (QStringList{S("张三"), S("李四"), S("王五")}));
    // Tax is worked out on the year so far. 李四 in February: 60,000 − 2 × 5,000 = 50,000, at 10%
    // less 2,520 is 2,480, and less January's 750 leaves 1,730. 张三: 2 × (10,000 − 5,000 − 800) =
    // 8,400 at 3% is 252, less 126.
    EXPECT_EQ(Column("本期应预扣预缴税额"), (QStringList{"126.00", "1,730.00", "0.00"}));
    // This column holds what was withheld before the month shown, so February repeats January's
    // tax and leaves out its own.
    EXPECT_EQ(Column("累计已预扣预缴税额"), (QStringList{"126.00", "750.00", "0.00"}));
    // 李四's 50,000 is past the 36,000 where the 3% band ends. 王五's 5,000 a month is used up by the
    // basic deduction, so no rate applies to him.
    EXPECT_EQ(Column("税率"), (QStringList{"3%", "10%", "0%"}));
    EXPECT_EQ(Cell(table, 1, "本期收入"), QStringLiteral("30,000.00"));
    const QModelIndex money = table->model()->index(0, ColumnOf("本期收入"));
    EXPECT_TRUE(money.data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight);

    // The 合计 line under the table, its columns under the table's.
    ASSERT_EQ(total->model()->rowCount(), 1);
    EXPECT_EQ(Cell(total, 0, "姓名"), S("合计"));
    EXPECT_EQ(Cell(total, 0, "本期应预扣预缴税额"), QStringLiteral("1,856.00"));
    EXPECT_EQ(Cell(total, 0, "本期收入"), QStringLiteral("45,000.00"));
    // Rates don't add up, so the total line leaves that cell empty.
    EXPECT_EQ(Cell(total, 0, "税率"), QString());
    // The total is a table of its own, so its columns line up with the ledger's only while the
    // widths are kept equal, column by column.
    for (int c = 0; c < table->model()->columnCount(); ++c)
        EXPECT_EQ(total->columnWidth(c), table->columnWidth(c)) << c;
    EXPECT_EQ(Child<QLabel>("lblLedgerCount")->text(), S("2024-02：共 3 人"));

    // An earlier month chosen shows its own figures.
    months->setCurrentIndex(0);
    EXPECT_EQ(Column("本期应预扣预缴税额"), (QStringList{"126.00", "750.00", "0.00"}));
}

TEST_F(LedgerWindowTest, SortsByFiguresAndNamesAndFindsByNameOrNumber)
{
    // With 9,000 he owes less than 张三 though sorted after him in the sheet, and the three taxes,
    // 126.00, 120.00 and 0.00, give both directions a definite order.
    Import({2024, 1}, StaffSheet("9000")); // 李四's tax, 120.00, below 张三's
    const int tax = ColumnOf("本期应预扣预缴税额");
    table->sortByColumn(tax, Qt::DescendingOrder);
    EXPECT_EQ(Column("姓名"), (QStringList{S("张三"), S("李四"), S("王五")}));
    table->sortByColumn(tax, Qt::AscendingOrder);
    EXPECT_EQ(Column("姓名"), (QStringList{S("王五"), S("李四"), S("张三")}));
    // Names in pinyin order (li, wang, zhang), not by their code points.
    table->sortByColumn(ColumnOf("姓名"), Qt::AscendingOrder);
    // By code point 张 comes first, then 李, then 王, so a plain string comparison would give 张三, 李四,
    // 王五 and fail here.
    EXPECT_EQ(Column("姓名"), (QStringList{S("李四"), S("王五"), S("张三")}));
    // Another month keeps the order asked for, its own people in it.
    Import({2024, 2},
           StaffSheet("9000") + "A04,赵六,居民身份证," + ResidentId("11010519950404004") + ",7000,0\n");
    // The import moved the window to February without a new sort call, so this order comes from
    // the sort chosen earlier. 赵 (zhao) follows 张 (zhang).
    EXPECT_EQ(Column("姓名"), (QStringList{S("李四"), S("王五"), S("张三"), S("赵六")}));
    Child<QComboBox>("cbLedgerMonth")->setCurrentIndex(0);
    EXPECT_EQ(Column("姓名"), (QStringList{S("李四"), S("王五"), S("张三")}));
    // Amounts by value, not as text: 10,000.00 above 9,000.00.
    table->sortByColumn(ColumnOf("本期收入"), Qt::DescendingOrder);
    // Compared as text, "9,000.00" would come first and "10,000.00" last.
    EXPECT_EQ(Column("本期收入"), (QStringList{"10,000.00", "9,000.00", "5,000.00"}));

    auto* find = Child<QLineEdit>("edtFind");
    // January is the month shown. 赵 finds nobody, because 赵六 was paid in February alone, and
    // clearing the box brings all three people back.
    const struct {
        QString text;
        QStringList names;
    } cases[] = {
        {S("王"), {S("王五")}},
        {QString::fromStdString(kLi.substr(6, 8)), {S("李四")}}, // a birth date inside the number
        {S("1101051"), {S("张三"), S("李四"), S("王五")}},
        {S("赵"), {}},
        {QString(), {S("张三"), S("李四"), S("王五")}},
    };
    for (const auto& c : cases) {
        find->setText(c.text);
        // Equal sizes together with each expected name being present make the same set of people,
        // whatever the sort order, since the names in a case differ from one another.
        EXPECT_EQ(Column("姓名").size(), c.names.size()) << c.text.toStdString();
        for (const QString& name : c.names)
            EXPECT_TRUE(Column("姓名").contains(name)) << c.text.toStdString();
        // The 合计 line stays the month's.
        EXPECT_EQ(Cell(total, 0, "本期收入"), QStringLiteral("24,000.00"));
    }
    find->setText(S("王"));
    EXPECT_EQ(Child<QLabel>("lblLedgerCount")->text(), S("2024-01：找到 1 人（共 3 人）"));
}

// The search text is the end of the number: two digits of the day, 123 and the X, typed in either
// case. The second person's number lacks those digits, so a search that let everyone through would
// be caught.
TEST_F(LedgerWindowTest, FindsANumberEndingInXWhateverItsCase)
{
    // The first birth date (from 1980-01-01 on) whose number ends in X.
    std::string withX;
    for (int n = 1; withX.empty(); ++n) {
        char day[12];
        // The day is padded to two digits so that the text given to ResidentId keeps its 17
        // characters for days below 10.
        std::snprintf(day, sizeof day, "%02d", n);
        const std::string id = ResidentId("110105198001" + std::string(day) + "123");
        if (id.back() == 'X')
            withX = id;
    }
    Import({2024, 1},
           kHeader + "B1,赵六,居民身份证," + withX + ",8000,0\n" + "B2,钱七,居民身份证," + kZhang +
               ",8000,0\n");
    for (const char* tail : {"x", "X"}) {
        Child<QLineEdit>("edtFind")->setText(QString::fromStdString(withX.substr(12, 5)) +
                                             QLatin1String(tail));
        EXPECT_EQ(Column("姓名"), QStringList{S("赵六")}) << tail;
    }
}

TEST_F(LedgerWindowTest, RefusedSheetListsEveryBadRowAndLeavesTheLedgerAsItWas)
{
    Import({2024, 1}, StaffSheet());
    std::string wrongCheck = kWang;
    // Whatever the right check character is, this puts a different one in its place, so the number
    // is surely wrong in that character alone.
    wrongCheck.back() = wrongCheck.back() == '1' ? '2' : '1';
    Import({2024, 2},
           kHeader + "A01,张三,居民身份证," + kZhang + ",-10,0\n" + "A02,,居民身份证," + kLi + ",8000,0\n" +
               "A03,王五,居民身份证," + wrongCheck + ",8000,0.123\n");
    EXPECT_TRUE(Status().contains(S("未导入 2024-02")));
    EXPECT_TRUE(Child<QWidget>("pnlImportProblems")->isVisible());
    auto* bad = Child<QTableView>("grdBadRows");
    const QAbstractItemModel* rows = bad->model();
    EXPECT_EQ(rows->headerData(0, Qt::Horizontal).toString(), S("行"));
    EXPECT_EQ(rows->headerData(1, Qt::Horizontal).toString(), S("列"));
    EXPECT_EQ(rows->headerData(2, Qt::Horizontal).toString(), S("原因"));
    // Each problem is joined as "row column". Row 4 is expected twice, for its number and for a
    // pension amount with three decimals, so checking doesn't stop at the first fault in a row.
    QStringList seen;
    for (int r = 0; r < rows->rowCount(); ++r)
        seen << rows->index(r, 0).data().toString() + QLatin1Char(' ') + rows->index(r, 1).data().toString();
    // Rows as the spreadsheet numbers them, the header being row 1.
    EXPECT_EQ(seen, (QStringList{S("2 本期收入"), S("3 姓名"), S("4 证件号码"), S("4 基本养老保险费")}));
    EXPECT_EQ(rows->index(0, 2).data().toString(), S("金额为负：-10"));
    // January is still the one month in the ledger and still the one shown: none of the refused
    // sheet's rows went in.
    EXPECT_EQ(Child<QComboBox>("cbLedgerMonth")->count(), 1);
    EXPECT_EQ(Column("本期收入").first(), QStringLiteral("10,000.00"));

    // The next import that goes in clears the list.
    Import({2024, 2}, StaffSheet());
    EXPECT_FALSE(Child<QWidget>("pnlImportProblems")->isVisible());

    // A file that is no pay sheet at all is named as a whole.
    Import({2024, 3}, "just some text\n");
    EXPECT_TRUE(Child<QWidget>("pnlImportProblems")->isVisible());
    // With no rows to point at, the table of bad rows is hidden and the label alone carries the
    // reason.
    EXPECT_FALSE(bad->isVisible());
    EXPECT_TRUE(Child<QLabel>("lblImportProblems")->text().contains(S("找不到标题行")));
}

TEST_F(LedgerWindowTest, OpeningFiguresStartTheLedgerInAnyMonth)
{
    // 张三's January to June elsewhere in the books: 756.00 withheld on 60,000.
    Import({2024, 7},
           "姓名,证件类型,证件号码,累计收入,累计减除费用,累计专项扣除,累计已预扣预缴税额\n张三,居民身份证," +
               kZhang + ",60000,30000,4800,756\n",
           PayrollLedgerWindow::ImportKind::kOpening);
    EXPECT_EQ(Status(), S("已导入 2024-07 之前的期初数：1 人。"));
    // Opening figures are a starting point and not a month of pay, so the month box stays empty
    // until July itself is imported.
    EXPECT_EQ(Child<QComboBox>("cbLedgerMonth")->count(), 0);
    Import({2024, 7}, kHeader + "A01,张三,居民身份证," + kZhang + ",10000,800\n");
    EXPECT_EQ(Cell(table, 0, "累计收入额"), QStringLiteral("70,000.00"));
    EXPECT_EQ(Cell(table, 0, "累计已预扣预缴税额"), QStringLiteral("756.00"));
    // July carries on from the opening figures: 70,000 − 35,000 − 5,600 = 29,400 at 3% is 882,
    // less the 756 already withheld leaves 126. Without them the earlier withholding would read
    // zero.
    EXPECT_EQ(Cell(table, 0, "本期应预扣预缴税额"), QStringLiteral("126.00"));
}

TEST_F(LedgerWindowTest, UnknownColumnsAreNamedInAWarning)
{
    Import({2024, 1},
           "工号,姓名,证件类型,证件号码,本期收入,部门\nA01,张三,居民身份证," + kZhang + ",10000,财务部\n");
    EXPECT_EQ(Status(), S("已导入 2024-01：1 人。"));
    // The same panel serves for warnings, so its being visible doesn't mean the import was
    // refused; the status line above says the month went in.
    EXPECT_TRUE(Child<QWidget>("pnlImportProblems")->isVisible());
    EXPECT_EQ(Child<QLabel>("lblImportProblems")->text(), S("提示：已忽略无法识别的列：部门"));
}

TEST_F(LedgerWindowTest, AMonthAlreadyThereIsReplacedOnlyWhenTheClerkSaysSo)
{
    Import({2024, 1}, StaffSheet());
    Import({2024, 2}, StaffSheet());
    // Answers holds the replies to the questions to come, in order. A No to the first one ends the
    // import, so the effect on later months is never asked about.
    Answers = {platform::MsgResult::No};
    Import({2024, 1}, StaffSheet("9000"));
    ASSERT_EQ(Questions(), 1);
    EXPECT_TRUE(Boxes.back().text.contains(QStringLiteral("2024-01")));
    EXPECT_TRUE(Status().contains(S("未导入 2024-01")));

    // Replacing January changes 李四's February tax: asked too, before anything is written.
    const QByteArray before = ReadAll(LedgerPath());
    Answers = {platform::MsgResult::Yes, platform::MsgResult::No};
    Import({2024, 1}, StaffSheet("9000"));
    // Questions() counts from the start of the test: one from the import before and two from this
    // one, first about replacing January, then about the later month it changes.
    ASSERT_EQ(Questions(), 3);
    // 李四's February after the change: 9,000 + 30,000 − 10,000 = 29,000 at 3% is 870, less
    // January's new 120 leaves 750 in place of 1,730. 张三's pay is the same in both sheets, so his
    // February doesn't move and he must not be listed.
    const QString later = Boxes.back().text;
    EXPECT_TRUE(
        later.contains(S("2024-02 月：李四（") + QString::fromStdString(kLi) + S("）个税 1730.00 → 750.00")))
        << later.toStdString();
    EXPECT_FALSE(later.contains(S("张三")));
    EXPECT_TRUE(Status().contains(S("未导入 2024-01")));
    EXPECT_EQ(ReadAll(LedgerPath()), before);

    Answers = {platform::MsgResult::Yes, platform::MsgResult::Yes};
    QSignalSpy finished(window, &PayrollLedgerWindow::importFinished);
    ASSERT_TRUE(window->startImport(PayrollLedgerWindow::ImportKind::kMonth, {2024, 1},
                                    WriteSheet(QStringLiteral("fixed.csv"), StaffSheet("9000"))));
    // Asked twice, then the replacing import runs; importFinished comes once, at its end.
    ASSERT_TRUE(finished.wait(20000));
    EXPECT_EQ(Questions(), 5);
    EXPECT_EQ(Status(), S("已导入 2024-01：3 人。"));
    // The window has gone to the replaced month, not the newest: February would show 750.00 in
    // this cell.
    EXPECT_EQ(Cell(table, 1, "本期应预扣预缴税额"), QStringLiteral("120.00"));
    // February follows the replaced January: 李四 has 120.00 withheld before it.
    Child<QComboBox>("cbLedgerMonth")->setCurrentIndex(1);
    EXPECT_EQ(Cell(table, 1, "累计已预扣预缴税额"), QStringLiteral("120.00"));
}

TEST_F(LedgerWindowTest, CancelledImportLeavesTheLedgerAsItWas)
{
    Import({2024, 1}, StaffSheet());
    // Enough rows that the import is still running when 取消 is clicked.
    std::string sheet = kHeader;
    for (int n = 1; n <= 20000; ++n)
        sheet += "E,员工,居民身份证," + PersonId(n) + ",8000,0\n";
    QSignalSpy finished(window, &PayrollLedgerWindow::importFinished);
    ASSERT_TRUE(window->startImport(PayrollLedgerWindow::ImportKind::kMonth, {2024, 2},
                                    WriteSheet(QStringLiteral("big.csv"), sheet)));
    // Clicked straight after the start, before the event loop is given over to waiting. A
    // cancelled import still ends with importFinished, which the wait below relies on.
    Click(Child<QPushButton>("btnCancelImport"));
    ASSERT_TRUE(finished.wait(20000));
    EXPECT_EQ(Status(), S("已取消导入 2024-02，账本未改变。"));
    EXPECT_EQ(Child<QComboBox>("cbLedgerMonth")->count(), 1);
}

TEST_F(LedgerWindowTest, ExportsTheMonthAsCsvXlsxAndJson)
{
    Import({2024, 1}, StaffSheet());
    // Each format is known by its first bytes: the UTF-8 byte order mark for CSV, the opening of
    // the object for JSON, and PK for xlsx, which is a zip archive. The CSV and JSON must also
    // hold the month's totals, written without thousands separators: 45000.00 of income and 126 +
    // 750 = 876.00 of tax.
    const struct {
        const char* name;
        ledger::ReportFormat format;
        QByteArray starts;
        QByteArray holds;
    } cases[] = {
        {"may.csv", ledger::ReportFormat::kCsv, "\xEF\xBB\xBF", QByteArray("\r\n,合计,,,45000.00,")},
        {"may.json", ledger::ReportFormat::kJson, "{\"month\": \"2024-01\"", "\"total_tax\": \"876.00\""},
        {"may.xlsx", ledger::ReportFormat::kXlsx, "PK", ""},
    };
    for (const auto& c : cases) {
        const QString path = DataPath(QString::fromLatin1(c.name));
        QString error;
        ASSERT_TRUE(window->exportReport(path, c.format, error)) << error.toStdString();
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        EXPECT_TRUE(bytes.startsWith(c.starts)) << c.name;
        EXPECT_TRUE(bytes.contains(c.holds)) << c.name << ": " << bytes.left(400).toStdString();
    }
    QString error;
    // A folder that doesn't exist gives false and a message in error; the caller is the one to
    // show it.
    EXPECT_FALSE(window->exportReport(DataPath(QStringLiteral("no/such/folder/x.csv")),
                                      ledger::ReportFormat::kCsv, error));
    EXPECT_TRUE(error.contains(S("无法保存文件")));
}

TEST_F(LedgerWindowTest, RefusesToExportOverTheLedgerOrItsJournal)
{
    Import({2024, 1}, StaffSheet());
    QFile ledgerFile(LedgerPath());
    ASSERT_TRUE(ledgerFile.open(QIODevice::ReadOnly));
    const QByteArray before = ledgerFile.readAll();
    // Closed before the export is tried, so that the test's own open handle can't be what keeps
    // the ledger from being overwritten.
    ledgerFile.close();
    // SQLite looks for its rollback journal under the database's name with -journal added, so a
    // report saved there could be taken for a journal the next time the ledger is opened. Both
    // paths are refused, and the checks below show that neither file was written.
    for (const QString& path : {LedgerPath(), LedgerPath() + QStringLiteral("-journal")}) {
        QString error;
        EXPECT_FALSE(window->exportReport(path, ledger::ReportFormat::kCsv, error)) << path.toStdString();
        EXPECT_TRUE(error.contains(S("是账本本身或它的日志文件"))) << error.toStdString();
    }
    ASSERT_TRUE(ledgerFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(ledgerFile.readAll(), before);
    EXPECT_FALSE(QFile::exists(LedgerPath() + QStringLiteral("-journal")));
}

TEST_F(LedgerWindowTest, DoubleClickShowsThePersonsYearInTheDetailWindow)
{
    Import({2024, 1}, StaffSheet());
    Import({2024, 3}, StaffSheet()); // away in February
    table->sortByColumn(ColumnOf("姓名"), Qt::AscendingOrder); // 李四 first
    const QRect cell = table->visualRect(table->model()->index(0, ColumnOf("姓名")));
    // An item view takes a double click as one on an item only if that same item was pressed
    // before it, so a single click goes first, as with a real mouse.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    auto* detail = window->findChild<WithholdingDetailWindow*>();
    ASSERT_NE(detail, nullptr);
    EXPECT_TRUE(detail->isVisible());
    EXPECT_TRUE(detail->windowTitle().contains(S("李四")));
    QTableWidget* grid = detail->grdDetail;
    ASSERT_EQ(grid->rowCount(), 3); // January, March and the year's total
    EXPECT_EQ(grid->item(0, 0)->text(), S("1月"));
    EXPECT_EQ(grid->item(1, 0)->text(), S("3月"));
    // March: 50,000 over two months employed, 2,480 in all, 750 withheld in January.
    int taxColumn = -1;
    for (int c = 0; c < grid->columnCount(); ++c)
        if (grid->horizontalHeaderItem(c)->text().remove(QLatin1Char('\n')) == S("本期应预扣预缴税额"))
            taxColumn = c;
    ASSERT_GE(taxColumn, 0);
    // The month away earns no basic deduction. Had February counted, 60,000 − 15,000 = 45,000
    // would give 1,980 in all and 1,230.00 here.
    EXPECT_EQ(grid->item(1, taxColumn)->text(), QStringLiteral("1,730.00"));

    // 个人全年… does the same for the selected row.
    table->selectRow(2);
    Click(Child<QPushButton>("btnPersonYear"));
    // The window found earlier now carries the other name, so the button fills the open detail
    // window again and doesn't put a second one beside it. Row 2 is 张三 because the names are still
    // in pinyin order.
    EXPECT_TRUE(detail->windowTitle().contains(S("张三")));
}

TEST_F(LedgerWindowTest, ALedgerThatCannotBeUsedIsNamedAndTheOneBeforeStays)
{
    Import({2024, 1}, StaffSheet());
    // The letters stand where an SQLite file has its header, so this can't be read as a database
    // though the file exists and isn't empty.
    const QString damaged = WriteSheet(QStringLiteral("damaged.sqlite"), std::string(8192, 'x'));
    // The second argument tells opening from making: false expects a ledger that is there, true
    // makes a new one, as other.sqlite below.
    EXPECT_FALSE(window->openLedger(damaged, false));
    ASSERT_FALSE(Boxes.empty());
    EXPECT_TRUE(Boxes.back().text.contains(S("无法使用这个账本")));
    EXPECT_TRUE(Boxes.back().text.contains(QStringLiteral("damaged.sqlite")));
    EXPECT_TRUE(Boxes.back().text.contains(S("未作任何改动"))) << Boxes.back().text.toStdString();
    EXPECT_EQ(QDir::fromNativeSeparators(Child<QLineEdit>("edtLedgerPath")->text()), LedgerPath());
    EXPECT_EQ(Child<QComboBox>("cbLedgerMonth")->count(), 1);

    // A new ledger for another employer starts empty; the first one keeps its month.
    const QString other = DataPath(QStringLiteral("other.sqlite"));
    EXPECT_TRUE(window->openLedger(other, true));
    EXPECT_TRUE(QFile::exists(other));
    EXPECT_EQ(Child<QComboBox>("cbLedgerMonth")->count(), 0);
    // With no month in the ledger there is nothing to export, so the button is off.
    EXPECT_FALSE(Child<QPushButton>("btnExportLedger")->isEnabled());
    EXPECT_TRUE(window->openLedger(LedgerPath(), false));
    EXPECT_EQ(Child<QComboBox>("cbLedgerMonth")->count(), 1);
}

// The file's own employer (made by the first import, without a tax id) pays January; 乙公司,
// added beside it, pays February and March, with 李四 on 20,000: his first month there owes 450.00.
TEST_F(LedgerWindowTest, ALedgerOfSeveralEmployersIsWorkedOnTheOneChosen)
{
    Import({2024, 1}, StaffSheet());
    auto* companies = Child<QComboBox>("cbLedgerCompany");
    EXPECT_FALSE(companies->isVisible()); // one employer: the window as it always was
    EXPECT_FALSE(Child<QLabel>("lblLedgerCompany")->isVisible());
    const char* taxIdB = "91110108MA01000010";
    {
        // The second employer is added through the ledger library, not the window. The block ends
        // this connection's life before the window opens the file again, and that reopening is
        // what brings the new employer into its box.
        ledger::Ledger book = ledger::Ledger::Open(LedgerFilePath(LedgerPath()));
        book.AddCompany({taxIdB, "乙公司", ""});
        book.UseCompany(taxIdB);
        ASSERT_EQ(book.ImportMonth({2024, 2},
                                   LedgerFilePath(WriteSheet(QStringLiteral("b.csv"), StaffSheet("20000"))))
                      .status,
                  ledger::ImportStatus::kImported);
    }
    ASSERT_TRUE(window->openLedger(LedgerPath(), false));
    // The message is built only when the check fails, so back() isn't called on an empty list.
    EXPECT_TRUE(Boxes.empty()) << Boxes.back().text.toStdString();
    EXPECT_TRUE(companies->isVisible());
    EXPECT_EQ(Child<QLabel>("lblLedgerCompany")->buddy(), companies);
    EXPECT_EQ(companies->accessibleName(), S("扣缴单位"));
    ASSERT_EQ(companies->count(), 2);
    EXPECT_EQ(companies->itemText(0), QStringLiteral("ledger"));
    EXPECT_EQ(companies->itemText(1), S("乙公司（91110108MA01000010）"));
    EXPECT_EQ(companies->currentIndex(), 0);
    auto* months = Child<QComboBox>("cbLedgerMonth");
    ASSERT_EQ(months->count(), 1);
    EXPECT_EQ(months->currentText(), QStringLiteral("2024-01"));
    EXPECT_EQ(Column("本期应预扣预缴税额"), (QStringList{"126.00", "750.00", "0.00"}));

    companies->setCurrentIndex(1);
    ASSERT_EQ(months->count(), 1);
    EXPECT_EQ(months->currentText(), QStringLiteral("2024-02"));
    // 李四's 450 is (20,000 − 5,000) × 3%. Were his January with the first employer counted in, he
    // would owe 730.00, so the running figures belong to one employer.
    EXPECT_EQ(Column("本期应预扣预缴税额"), (QStringList{"126.00", "450.00", "0.00"}));

    // An import goes to the employer chosen, and the window stays on it.
    Import({2024, 3}, StaffSheet("20000"));
    EXPECT_EQ(Status(), S("已导入 2024-03：3 人。"));
    EXPECT_EQ(companies->currentIndex(), 1);
    ASSERT_EQ(months->count(), 2);
    EXPECT_EQ(Column("累计已预扣预缴税额"), (QStringList{"126.00", "450.00", "0.00"}));
    {
        ledger::Ledger book = ledger::Ledger::Open(LedgerFilePath(LedgerPath()));
        book.UseCompany("");
        // Read through a connection of its own, the first employer still has January alone, so the
        // March sheet went to 乙公司 and not to both.
        EXPECT_EQ(book.Months(), (std::vector<ledger::YearMonth>{{2024, 1}}));
    }

    // The person's year is this employer's: February and March only.
    window->showPersonYear(1);
    auto* detail = window->findChild<WithholdingDetailWindow*>();
    ASSERT_NE(detail, nullptr);
    EXPECT_TRUE(detail->windowTitle().contains(S("李四")));
    // Two months and the total row. January, paid by the other employer, would have made it four.
    ASSERT_EQ(detail->grdDetail->rowCount(), 3);
    EXPECT_EQ(detail->grdDetail->item(0, 0)->text(), S("2月"));

    companies->setCurrentIndex(0);
    EXPECT_EQ(months->count(), 1);
    EXPECT_EQ(Column("本期应预扣预缴税额"), (QStringList{"126.00", "750.00", "0.00"}));

    // Another ledger of one employer hides the box again.
    EXPECT_TRUE(window->openLedger(DataPath(QStringLiteral("other.sqlite")), true));
    EXPECT_FALSE(companies->isVisible());
}

TEST_F(LedgerWindowTest, EveryControlIsNamed)
{
    Import({2024, 1}, StaffSheet());
    const struct {
        const char* control;
        const char* name;
    } cases[] = {
        {"edtLedgerPath", "账本文件"},
        {"btnOpenLedger", "打开账本…"},
        {"btnNewLedger", "新建账本…"},
        {"btnImportMonth", "导入月份…"},
        {"btnImportOpening", "导入期初数…"},
        {"edtFind", "查找"},
        {"prgImport", "导入进度"},
        {"btnCancelImport", "取消"},
        {"grdLedger", "本月各人预扣预缴税额"},
        {"grdLedgerTotal", "合计"},
        {"grdBadRows", "有误的行"},
        {"btnPersonYear", "个人全年…"},
        {"btnExportLedger", "导出…"},
    };
    for (const auto& c : cases) {
        // Child falls back to QWidget here, so controls of every kind go through one loop.
        QWidget* w = Child(c.control);
        ASSERT_NE(w, nullptr);
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
        ASSERT_NE(iface, nullptr) << c.control;
        // This asks for the name a screen reader is given, which for a button can come from its
        // caption, so the match is exact down to the … at the end.
        EXPECT_EQ(iface->text(QAccessible::Name).toStdString(), c.name) << c.control;
    }
    // The month box is read by its caption, as on the pages.
    EXPECT_EQ(Child<QComboBox>("cbLedgerMonth")->accessibleName(), S("月份"));
}

// Needs no window, so it is a plain test. The year and month may be joined, parted by a dash or an
// underscore, or written with 年 and 月, with text around them. 13 is no month, and 20240501 must
// not be read as 202405 with digits left over.
TEST(LedgerImportMonth, ComesFromTheSheetsFileNameWhenItHoldsOne)
{
    const struct {
        const char* file;
        std::optional<ledger::YearMonth> month;
    } cases[] = {
        {"/data/工资2024-05.xlsx", ledger::YearMonth{2024, 5}},
        {"202412.csv", ledger::YearMonth{2024, 12}},
        {"2024年3月工资表.csv", ledger::YearMonth{2024, 3}},
        {"2024_11.csv", ledger::YearMonth{2024, 11}},
        {"2024-13.csv", std::nullopt},
        {"20240501.csv", std::nullopt}, // a day, not a month
        {"工资表.xlsx", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MonthInFileName(S(c.file)), c.month) << c.file;
}

} // namespace
