// The ledger window's month beyond the wage sheet, as --ledger-window makes it: the import dialog's
// choice of sheet, the bonus and labour sections with the month's tax, a month run from a wage
// list (导入工资表…) in the run's columns, the pay items edited (工资项目…), and the client's export
// checked against the month (核对申报结果…) with its filter and exports.
#include "tests/app/pages_test_support.h"

#include "app/ledger/LedgerSectionsPanel.h"
#include "app/ledger/PayItemsDialog.h"
#include "app/ledger/PayrollLedgerChoosers.h"
#include "app/ledger/PayrollLedgerWindow.h"
#include "app/ledger/ReconcileDialog.h"
#include "app/pages/WithholdingDetail.h"
#include "formats/Sheet.h"
#include "tests/ledger/resident_id.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTableWidget>

#include <functional>

using namespace pagetest;
using ledger_test::ResidentId;

namespace {

constexpr const char* kTaxId = "91350100M000100Y43";
const std::string kZhang = ResidentId("11010519800101001");
const std::string kLi = ResidentId("11010519850202002");
const std::string kWang = ResidentId("11010519900303003");
const std::string kZhao = ResidentId("11010519950404004");

// January: 张三 owes 126.00 on 10,000 less 800 pension, 李四 750.00 on 30,000, 王五 nothing.
std::string Wages()
{
    return "工号,姓名,证件类型,证件号码,本期收入,基本养老保险费\nA01,张三,居民身份证," + kZhang +
        ",10000,800\nA02,李四,居民身份证," + kLi + ",30000,0\nA03,王五,居民身份证," + kWang + ",5000,0\n";
}

// 李四's 36,000 bonus: a twelfth in the 3 % row, 1,080.00. 王五's labour of 5,000: 4,000 at 20 %, 800.00.
std::string Bonus()
{
    return "工号,姓名,证件类型,证件号码,全年一次性奖金额\nA02,李四,居民身份证," + kLi + ",36000\n";
}
std::string Labour()
{
    return "工号,姓名,证件类型,证件号码,所得项目,收入\nA03,王五,居民身份证," + kWang +
        ",一般劳务报酬所得,5000\n";
}

// A city of round figures: pension 8 % and 16 % on a base of 5,000 to 30,000, the housing fund
// 5 % to 12 % (the minimum unless set) on 2,500 to 31,000, to the cent.
constexpr const char* kRules = R"({"cities": {"测试市": {
  "pension": [{"from": "2024-07", "floor": "5000.00", "ceiling": "30000.00", "employee": "8", "employer": "16",
               "rounding": "cent", "source": "测试市人社发〔2024〕1号"}],
  "medical": "not-applicable", "unemployment": "not-applicable",
  "housing_fund": [{"from": "2024-07", "floor": "2500.00", "ceiling": "31000.00", "employee_min": "5",
                    "employee_max": "12", "rounding": "cent", "source": "测试市公积金通知"}]}}})";

class LedgerWindowRunTest : public PagesTest {
protected:
    void SetUp() override
    {
        PagesTest::SetUp();
        ASSERT_TRUE(data.isValid());
        oldData = qgetenv(testenv::kDataHome);
        qputenv(testenv::kDataHome, data.path().toLocal8Bit());
        QDir().mkpath(QFileInfo(HivePath()).absolutePath());
        QFile rules(QFileInfo(HivePath()).absolutePath() + QStringLiteral("/contribution-rules.json"));
        ASSERT_TRUE(rules.open(QIODevice::WriteOnly));
        rules.write(kRules);
    }

    void TearDown() override
    {
        window.reset();
        if (oldData.isNull())
            qunsetenv(testenv::kDataHome);
        else
            qputenv(testenv::kDataHome, oldData);
        PagesTest::TearDown();
    }

    QString LedgerPath() const { return data.filePath(QStringLiteral("Talvex/ledger.sqlite")); }
    ledger::Ledger Book() const { return ledger::Ledger::Open(LedgerFilePath(LedgerPath())); }

    QString Write(const QString& name, const std::string& bytes) const
    {
        const QString path = data.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes.data(), static_cast<qint64>(bytes.size()));
        return path;
    }

    void Open()
    {
        window = std::make_unique<PayrollLedgerWindow>(nullptr, nullptr, QString());
        window->show();
    }

    template <class T = QWidget> T* Child(const char* name) const
    {
        T* found = window->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    ledger::ImportStatus Import(PayrollLedgerWindow::ImportKind kind, ledger::YearMonth month,
                                const std::string& sheet, bool replace = false)
    {
        QSignalSpy finished(window.get(), &PayrollLedgerWindow::importFinished);
        EXPECT_TRUE(window->startImport(kind, month, Write(QStringLiteral("sheet.csv"), sheet), replace));
        EXPECT_TRUE(finished.wait(20000));
        return lastStatus();
    }

    // How the last import ended, as the status line says it.
    ledger::ImportStatus lastStatus() const
    {
        const QString status = Child<QLabel>("lblImportStatus")->text();
        return status.startsWith(S("已导入")) ? ledger::ImportStatus::kImported
                                              : ledger::ImportStatus::kRefused;
    }

    // A view's cell under a heading (its lines joined).
    static QString Cell(const QAbstractItemModel* model, int row, const QString& heading)
    {
        for (int c = 0; c < model->columnCount(); ++c)
            if (model->headerData(c, Qt::Horizontal).toString().remove(QLatin1Char('\n')) == heading)
                return model->index(row, c).data().toString();
        ADD_FAILURE() << "no column " << heading.toStdString();
        return {};
    }

    static QStringList Headings(const QAbstractItemModel* model)
    {
        QStringList headings;
        for (int c = 0; c < model->columnCount(); ++c)
            headings << model->headerData(c, Qt::Horizontal).toString().remove(QLatin1Char('\n'));
        return headings;
    }

    // Runs `work` on the modal dialog once it is open; closes it if `work` left it open.
    static void OnModal(const std::function<void(QDialog&)>& work)
    {
        QTimer::singleShot(0, [work] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            work(*dialog);
            if (dialog->isVisible())
                dialog->reject();
        });
    }

    std::unique_ptr<PayrollLedgerWindow> window;
    DataDir data;

private:
    QByteArray oldData;
};

TEST_F(LedgerWindowRunTest, TheImportDialogChoosesTheSheetAndTheRunHasADialogOfItsOwn)
{
    struct Case {
        LedgerImport::Kind asked;
        int chosen; // the 所得项目 box's row, -1 for a dialog without it
        const char* title;
        const char* question;
        LedgerImport::Kind expected;
    };
    const Case cases[] = {
        {LedgerImport::Kind::kMonth, 0, "导入月份", "这个文件是哪个月的工资表：", LedgerImport::Kind::kMonth},
        {LedgerImport::Kind::kMonth, 1, "导入月份", "这个文件是哪个月的全年一次性奖金：",
         LedgerImport::Kind::kBonus},
        {LedgerImport::Kind::kMonth, 2, "导入月份", "这个文件是哪个月的劳务报酬：",
         LedgerImport::Kind::kLabour},
        {LedgerImport::Kind::kRun, -1, "导入工资表",
         "这个工资表是哪个月的（按工资项目和所在城市的缴费规则计算）：", LedgerImport::Kind::kRun},
        {LedgerImport::Kind::kOpening, -1, "导入期初数", "期初数截至哪个月之前（账本从这个月起导入工资表）：",
         LedgerImport::Kind::kOpening},
    };
    for (const Case& c : cases) {
        QString title;
        QString question;
        QStringList kinds;
        OnModal([&](QDialog& dialog) {
            title = dialog.windowTitle();
            if (auto* box = dialog.findChild<QComboBox*>(QStringLiteral("cbImportKind"))) {
                for (int i = 0; i < box->count(); ++i)
                    kinds << box->itemText(i);
                box->setCurrentIndex(c.chosen);
            }
            question = dialog.findChild<QLabel*>(QStringLiteral("lblImportMonth"))->text();
            dialog.findChild<QPushButton*>(QStringLiteral("btnImportOk"))->click();
        });
        const std::optional<ImportChoice> chosen =
            AskImportMonth(nullptr, nullptr, c.asked, QStringLiteral("2025-03.csv"), {2025, 3});
        ASSERT_TRUE(chosen) << c.title;
        EXPECT_EQ(title, S(c.title));
        EXPECT_EQ(question, S(c.question));
        EXPECT_EQ(chosen->kind, c.expected) << c.chosen;
        EXPECT_EQ(chosen->month, (ledger::YearMonth{2025, 3}));
        const QStringList offered = c.chosen < 0
            ? QStringList{}
            : QStringList{S("工资薪金"),           S("全年一次性奖金"),
                          S("劳务报酬"),           S("解除劳动关系一次性补偿收入"),
                          S("提前退休一次性补贴"), S("上市公司股权激励")};
        EXPECT_EQ(kinds, offered);
    }
}

TEST_F(LedgerWindowRunTest, BonusAndLabourShowTheirSectionsAndTheMonthsTaxAndAreReplacedOnAsking)
{
    Open();
    auto* sections = Child<LedgerSectionsPanel>("pnlLedgerSections");
    ASSERT_EQ(Import(PayrollLedgerWindow::ImportKind::kMonth, {2025, 1}, Wages()),
              ledger::ImportStatus::kImported);
    // Wages alone: the window as it always was.
    EXPECT_FALSE(sections->isVisible());
    EXPECT_TRUE(Child<QTableView>("grdLedger")->isVisible());

    ASSERT_EQ(Import(PayrollLedgerWindow::ImportKind::kBonus, {2025, 1}, Bonus()),
              ledger::ImportStatus::kImported);
    ASSERT_EQ(Import(PayrollLedgerWindow::ImportKind::kLabour, {2025, 1}, Labour()),
              ledger::ImportStatus::kImported);
    EXPECT_EQ(Child<QLabel>("lblImportStatus")->text(), S("已导入 2025-01 的劳务报酬：1 人。"));
    ASSERT_TRUE(sections->isVisible());
    ASSERT_EQ(sections->sectionCount(), 2);
    const QTableWidget* bonus = sections->sectionTable(0);
    const QTableWidget* labour = sections->sectionTable(1);
    ASSERT_EQ(bonus->rowCount(), 2); // 李四 and 合计
    EXPECT_EQ(Cell(bonus->model(), 0, S("姓名")), S("李四"));
    EXPECT_EQ(Cell(bonus->model(), 0, S("全年一次性奖金额")), S("36,000.00"));
    EXPECT_EQ(Cell(bonus->model(), 0, S("应扣缴税额")), S("1,080.00"));
    EXPECT_EQ(Cell(bonus->model(), 1, S("姓名")), S("合计"));
    EXPECT_EQ(Cell(labour->model(), 0, S("所得项目")), S("一般劳务报酬所得"));
    EXPECT_EQ(Cell(labour->model(), 0, S("应纳税所得额")), S("4,000.00"));
    EXPECT_EQ(Cell(labour->model(), 1, S("应扣缴税额")), S("800.00"));
    EXPECT_EQ(Child<QLabel>("lblBonusSection")->text(), S("全年一次性奖金收入（1 人）"));
    EXPECT_EQ(Child<QLabel>("lblMonthTax")->text(),
              S("本月扣缴税额合计 2,756.00 元（工资薪金 876.00，全年一次性奖金 1,080.00，劳务报酬 800.00）"));

    // A second bonus sheet for the month: asked first, refused unless the clerk says yes.
    const std::string doubled =
        "工号,姓名,证件类型,证件号码,全年一次性奖金额\nA02,李四,居民身份证," + kLi + ",48000\n";
    Answers = {platform::MsgResult::No};
    Import(PayrollLedgerWindow::ImportKind::kBonus, {2025, 1}, doubled);
    ASSERT_FALSE(Boxes.empty());
    EXPECT_TRUE(Boxes.back().text.contains(S("账本中已有 2025-01 的全年一次性奖金")))
        << Boxes.back().text.toStdString();
    EXPECT_EQ(Cell(sections->sectionTable(0)->model(), 0, S("全年一次性奖金额")), S("36,000.00"));
    Answers = {platform::MsgResult::Yes};
    QSignalSpy finished(window.get(), &PayrollLedgerWindow::importFinished);
    window->startImport(PayrollLedgerWindow::ImportKind::kBonus, {2025, 1},
                        Write(QStringLiteral("b.csv"), doubled));
    ASSERT_TRUE(finished.wait(20000));
    EXPECT_EQ(Cell(sections->sectionTable(0)->model(), 0, S("全年一次性奖金额")), S("48,000.00"));

    // A labour item the rules do not tax per payment: the sheet's rows listed, nothing changed.
    const std::string commission = "工号,姓名,证件类型,证件号码,所得项目,收入\nA01,张三,居民身份证," +
        kZhang + ",保险营销员佣金收入,100\n";
    Answers = {platform::MsgResult::Yes};
    Import(PayrollLedgerWindow::ImportKind::kLabour, {2025, 1}, commission, true);
    EXPECT_TRUE(Child<QWidget>("pnlImportProblems")->isVisible());
    EXPECT_TRUE(Child<QLabel>("lblImportProblems")->text().contains(S("整个文件未导入")));
    EXPECT_EQ(Child<QTableView>("grdBadRows")->model()->rowCount(), 1);
    EXPECT_EQ(Cell(Child<LedgerSectionsPanel>("pnlLedgerSections")->sectionTable(1)->model(), 0, S("收入")),
              S("5,000.00"));
}

TEST_F(LedgerWindowRunTest, AMonthOfABonusAloneShowsItsSectionWithoutTheWagesTable)
{
    Open();
    ASSERT_EQ(Import(PayrollLedgerWindow::ImportKind::kBonus, {2025, 12}, Bonus()),
              ledger::ImportStatus::kImported);
    EXPECT_EQ(Child<QComboBox>("cbLedgerMonth")->currentText(), S("2025-12"));
    EXPECT_TRUE(Child<LedgerSectionsPanel>("pnlLedgerSections")->isVisible());
    EXPECT_FALSE(Child<QTableView>("grdLedger")->isVisible());
    EXPECT_EQ(Child<QLabel>("lblLedgerCount")->text(), S("2025-12：没有工资薪金"));
    EXPECT_TRUE(Child<QLabel>("lblMonthTax")->text().startsWith(S("本月扣缴税额合计 1,080.00 元")));
}

TEST_F(LedgerWindowRunTest, AWageListRunsTheMonthInTheRunsColumnsAndABadOneIsRefused)
{
    {
        ledger::Ledger book = Book();
        book.AddCompany({kTaxId, "测试公司", "测试市"});
        book.SetPayItems({{"基本工资", ledger::PayItemKind::kEarning},
                          {"午餐补助", ledger::PayItemKind::kTaxFree},
                          {"考勤扣款", ledger::PayItemKind::kDeduction},
                          {"工会费", ledger::PayItemKind::kAfterTax}});
    }
    Open();
    // Gross 12,300; pension 800 and housing fund 500 on the base of 10,000; the tax on
    // 12,300 − 500 − 5,000 − 1,300 at 3 %: 165.00; net 12,300 − 1,300 − 165 − 50.
    // 李四 nets less (6,000 less 480 pension, 300 housing fund and 6.60 tax: 5,213.40) and stands
    // second, so that sorting by the net puts them first.
    const std::string list =
        "工号,姓名,证件类型,证件号码,基本工资,午餐补助,考勤扣款,工会费,缴费基数\nA01,张三,居民身份证," +
        kZhang + ",12000,500,200,50,10000\nA02,李四,居民身份证," + kLi + ",6000,0,0,0,6000\n";
    ASSERT_EQ(Import(PayrollLedgerWindow::ImportKind::kRun, {2025, 1}, list),
              ledger::ImportStatus::kImported);
    auto* view = Child<QTableView>("grdLedger");
    const QAbstractItemModel* table = view->model();
    const QStringList headings = Headings(table);
    for (const char* heading : {"基本工资", "午餐补助", "考勤扣款", "工会费", "应发合计", "缴费基数",
                                "公积金基数", "专项扣除", "个人所得税", "税后扣款", "实发工资", "单位成本"})
        EXPECT_TRUE(headings.contains(S(heading))) << heading;
    for (const QString& h : headings)
        EXPECT_FALSE(h.contains(S("(单位)"))) << h.toStdString(); // the employer's cost sums those
    EXPECT_EQ(Cell(table, 0, S("应发合计")), S("12,300.00"));
    EXPECT_EQ(Cell(table, 0, S("专项扣除")), S("1,300.00"));
    EXPECT_EQ(Cell(table, 0, S("个人所得税")), S("165.00"));
    EXPECT_EQ(Cell(table, 0, S("实发工资")), S("10,785.00"));
    EXPECT_EQ(Cell(table, 0, S("单位成本")), S("14,400.00")); // + 1,600 pension + 500 housing fund
    EXPECT_EQ(Cell(table, 1, S("实发工资")), S("5,213.40"));
    EXPECT_EQ(Cell(Child<QTableView>("grdLedgerTotal")->model(), 0, S("实发工资")), S("15,998.40"));

    // Sorted by an amount of the run's own, a row is still its person's: their year opens.
    view->sortByColumn(static_cast<int>(headings.indexOf(S("实发工资"))), Qt::AscendingOrder);
    EXPECT_EQ(Cell(table, 0, S("姓名")), S("李四"));
    window->showPersonYear(0);
    auto* detail = window->findChild<WithholdingDetailWindow*>();
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->windowTitle(), S("个税预扣明细 李四 2025年"));
    Child<QLineEdit>("edtFind")->setText(S("张三"));
    ASSERT_EQ(table->rowCount(), 1);
    EXPECT_EQ(Cell(table, 0, S("实发工资")), S("10,785.00"));
    Child<QLineEdit>("edtFind")->clear();

    // A heading that is no pay item: refused, the month as it was.
    const std::string bad =
        "工号,姓名,证件类型,证件号码,基本工资,加班费\nA01,张三,居民身份证," + kZhang + ",12000,300\n";
    Answers = {platform::MsgResult::Yes};
    Import(PayrollLedgerWindow::ImportKind::kRun, {2025, 1}, bad);
    EXPECT_TRUE(Child<QWidget>("pnlImportProblems")->isVisible());
    EXPECT_TRUE(Child<QLabel>("lblImportProblems")->text().contains(S("加班费")))
        << Child<QLabel>("lblImportProblems")->text().toStdString();
    EXPECT_EQ(Cell(Child<QTableView>("grdLedger")->model(), 1, S("实发工资")), S("10,785.00"));
}

TEST_F(LedgerWindowRunTest, PayItemsAreEditedInTheirOrderAndARefusalStaysInTheDialog)
{
    {
        ledger::Ledger book = Book();
        book.AddCompany({kTaxId, "测试公司", "测试市"});
        book.SetPayItems({{"基本工资", ledger::PayItemKind::kEarning}});
    }
    Open();
    QStringList refusals;
    bool stayedOpen = true;
    OnModal([&](QDialog& dialog) {
        auto& items = static_cast<PayItemsDialog&>(dialog);
        auto* table = dialog.findChild<QTableWidget*>(QStringLiteral("grdPayItems"));
        auto* rate = dialog.findChild<QLineEdit*>(QStringLiteral("edtHousingFundRate"));
        auto* save = dialog.findChild<QPushButton*>(QStringLiteral("btnPayItemsSave"));
        const auto refusal = [&] {
            return dialog.findChild<QLabel*>(QStringLiteral("lblPayItemsRefusal"))->text();
        };
        items.addItem(); // after 基本工资
        table->item(1, 0)->setText(S(" 工会费 "));
        qobject_cast<QComboBox*>(table->cellWidget(1, 1))->setCurrentText(S("税后扣款"));
        items.addItem();
        table->item(2, 0)->setText(S("工会费"));
        save->click();
        refusals << refusal();
        table->item(2, 0)->setText(S("交通补贴"));
        qobject_cast<QComboBox*>(table->cellWidget(2, 1))->setCurrentText(S("免税"));
        items.moveItem(-1); // 交通补贴 before 工会费
        rate->setText(S("13"));
        save->click();
        refusals << refusal();
        rate->setText(S("7"));
        save->click();
        stayedOpen = dialog.isVisible();
    });
    Click(Child<QPushButton>("btnPayItems"));
    ASSERT_EQ(refusals.size(), 2);
    EXPECT_TRUE(refusals[0].contains(S("工会费"))) << refusals[0].toStdString();
    EXPECT_FALSE(refusals[1].isEmpty());
    EXPECT_NE(refusals[1], refusals[0]) << "the rate's refusal is its own";
    EXPECT_FALSE(stayedOpen);
    const ledger::Ledger book = Book();
    EXPECT_EQ(book.PayItems(),
              (std::vector<ledger::PayItem>{{"基本工资", ledger::PayItemKind::kEarning},
                                            {"交通补贴", ledger::PayItemKind::kTaxFree},
                                            {"工会费", ledger::PayItemKind::kAfterTax}}));
    EXPECT_EQ(book.HousingFundRate(), std::optional<std::string>("7"));
}

class LedgerReconcileTest : public LedgerWindowRunTest {
protected:
    void SetUp() override
    {
        LedgerWindowRunTest::SetUp();
        Open();
        ASSERT_EQ(Import(PayrollLedgerWindow::ImportKind::kMonth, {2025, 1}, Wages()),
                  ledger::ImportStatus::kImported);
        ASSERT_EQ(Import(PayrollLedgerWindow::ImportKind::kBonus, {2025, 1}, Bonus()),
                  ledger::ImportStatus::kImported);
        ASSERT_EQ(Import(PayrollLedgerWindow::ImportKind::kLabour, {2025, 1}, Labour()),
                  ledger::ImportStatus::kImported);
    }

    // The client's export with a difference of each kind planted: 李四's wages' tax, 王五's name
    // on the labour payment, 王五's wages left out, and 赵六, whom the ledger does not have.
    static std::string Export()
    {
        return "姓名,证件号码,所得项目,本期收入,应补(退)税额\n张三," + kZhang +
            ",正常工资薪金所得,10000.00,126.00\n李四," + kLi + ",正常工资薪金所得,30000.00,700.00\n李四," +
            kLi + ",全年一次性奖金收入,36000.00,1080.00\n王六," + kWang +
            ",一般劳务报酬所得,5000.00,800.00\n赵六," + kZhao + ",正常工资薪金所得,8000.00,90.00\n";
    }
};

TEST_F(LedgerReconcileTest, EveryIncomeHasItsStatusTheDifferingCellsAreMarkedAndTheFilterKeepsAStatus)
{
    ReconcileDialog* dialog = window->reconcileWith(Write(QStringLiteral("申报.csv"), Export()));
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("lblReconcileCounts"))->text(),
              S("共 6 项，一致 2，不一致 2，未申报 1，账本中没有 1"));
    const QAbstractItemModel* table = dialog->findChild<QTableView*>(QStringLiteral("grdReconcile"))->model();
    // The columns anything differs in, ours and theirs.
    EXPECT_EQ(Headings(table),
              (QStringList{S("证件号码"), S("姓名"), S("所得项目"), S("状态"), S("姓名（账本）"),
                           S("姓名（申报）"), S("应补(退)税额（账本）"), S("应补(退)税额（申报）")}));
    struct Row {
        const char* name;
        const char* income;
        const char* status;
        std::vector<int> marked; // the columns coloured as differing
    };
    const std::vector<Row> expected = {
        {"张三", "正常工资薪金所得", "一致", {}},          {"李四", "正常工资薪金所得", "不一致", {6, 7}},
        {"王五", "正常工资薪金所得", "未申报", {}},        {"李四", "全年一次性奖金收入", "一致", {}},
        {"王五", "一般劳务报酬所得", "不一致", {1, 4, 5}}, {"赵六", "正常工资薪金所得", "账本中没有", {}},
    };
    ASSERT_EQ(table->rowCount(), static_cast<int>(expected.size()));
    for (int r = 0; r < table->rowCount(); ++r) {
        const Row& e = expected[static_cast<std::size_t>(r)];
        EXPECT_EQ(Cell(table, r, S("姓名")), S(e.name)) << r;
        EXPECT_EQ(Cell(table, r, S("所得项目")), S(e.income)) << r;
        EXPECT_EQ(Cell(table, r, S("状态")), S(e.status)) << r;
        std::vector<int> marked;
        for (int c = 0; c < table->columnCount(); ++c)
            if (table->index(r, c).data(Qt::BackgroundRole).isValid())
                marked.push_back(c);
        EXPECT_EQ(marked, e.marked) << r;
    }
    EXPECT_EQ(Cell(table, 1, S("应补(退)税额（账本）")), S("750.00"));
    EXPECT_EQ(Cell(table, 1, S("应补(退)税额（申报）")), S("700.00"));
    EXPECT_EQ(Cell(table, 4, S("姓名（申报）")), S("王六"));

    auto* status = dialog->findChild<QComboBox*>(QStringLiteral("cbReconcileStatus"));
    const std::vector<std::pair<const char*, int>> filters = {
        {"不一致", 2}, {"未申报", 1}, {"账本中没有", 1}, {"一致", 2}, {"全部", 6}};
    for (const auto& [text, rows] : filters) {
        status->setCurrentText(S(text));
        EXPECT_EQ(table->rowCount(), rows) << text;
        for (int r = 0; r < table->rowCount() && rows != 6; ++r)
            EXPECT_EQ(Cell(table, r, S("状态")), S(text));
    }
    EXPECT_TRUE(
        window->findChild<QLabel*>(QStringLiteral("lblImportStatus"))->text().contains(S("4 项需要查看")));
    EXPECT_TRUE(Boxes.empty());
}

TEST_F(LedgerReconcileTest, TheRowsShownAreExportedAsCsvAndXlsx)
{
    ReconcileDialog* dialog = window->reconcileWith(Write(QStringLiteral("申报.csv"), Export()));
    ASSERT_NE(dialog, nullptr);
    dialog->findChild<QComboBox*>(QStringLiteral("cbReconcileStatus"))->setCurrentText(S("不一致"));
    const QString csv = data.filePath(QStringLiteral("核对.csv"));
    const QString xlsx = data.filePath(QStringLiteral("核对.xlsx"));
    QString error;
    ASSERT_TRUE(dialog->exportTo(csv, error)) << error.toStdString();
    ASSERT_TRUE(dialog->exportTo(xlsx, error)) << error.toStdString();
    QFile written(csv);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(
        written.readAll().toStdString(),
        "\xEF\xBB\xBF证件号码,姓名,所得项目,状态,姓名（账本）,姓名（申报）,应补(退)税额（账本）,应补(退)"
        "税额（申报）\r\n" +
            kLi + ",李四,正常工资薪金所得,不一致,,,750.00,700.00\r\n" + kWang +
            ",王五,一般劳务报酬所得,不一致,王五,王六,,\r\n");
    const ledger::Sheet sheet = ledger::ReadSheet(LedgerFilePath(xlsx));
    ASSERT_EQ(sheet.size(), 3u);
    EXPECT_EQ(sheet[1][6], "750"); // a number, as the spreadsheet holds it
    EXPECT_EQ(sheet[2][5], "王六");

    // Never over the ledger itself.
    Q_EMIT dialog->exportRequested(LedgerPath());
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_TRUE(Boxes.back().text.contains(S("是账本本身"))) << Boxes.back().text.toStdString();
    EXPECT_EQ(Book().Months().size(), 1u);
}

TEST_F(LedgerReconcileTest, AnExportWithoutIdNumbersIsRefusedInTheWindow)
{
    EXPECT_EQ(window->reconcileWith(Write(QStringLiteral("bad.csv"), "姓名,本期收入\n张三,10000\n")),
              nullptr);
    EXPECT_TRUE(window->findChild<QWidget*>(QStringLiteral("pnlImportProblems"))->isVisible());
    EXPECT_TRUE(
        window->findChild<QLabel*>(QStringLiteral("lblImportProblems"))->text().startsWith(S("文件被拒绝")));
    EXPECT_EQ(window->findChild<ReconcileDialog*>(), nullptr);
}

} // namespace
