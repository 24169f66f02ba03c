// The ledger window's 凭证… and 代发文件…: a run month's vouchers and bank file saved through their
// buttons (read back by the ledger's sheet reader), a bank file refused with its people in the
// problems panel, and 部门 in the run's table only when the wage list gave one.
#include "tests/app/pages_test_support.h"

#include "app/ledger/LedgerFiles.h"
#include "app/ledger/PayrollLedgerWindow.h"
#include "formats/Sheet.h"
#include "ledger/PayrollRun.h"
#include "payroll/ContributionRules.h"
#include "tests/ledger/resident_id.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QFileDialog>
#include <QPushButton>
#include <QTableView>

using namespace pagetest;

namespace {

const ledger::YearMonth kJanuary{2025, 1}, kFebruary{2025, 2};

payrun::ContributionRules Rules()
{
    return payrun::ContributionRules::Parse(R"({"cities": {"上海": {
  "pension": [{"from": "2025-01", "floor": "7460", "ceiling": "37302", "employee": "8", "employer": "16",
               "rounding": "cent", "source": "t"}],
  "medical": "not-applicable", "unemployment": "not-applicable",
  "housing_fund": "not-applicable"}}})",
                                            "rules.json");
}

class LedgerWindowMoneyTest : public PagesTest {
protected:
    void SetUp() override
    {
        PagesTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        ledger::Ledger book = ledger::Ledger::Open(Path("ledger.sqlite"));
        book.AddCompany({"91350100M000100Y43", "榕信科技", "上海"});
        book.UseCompany("91350100M000100Y43");
        book.SetPayItems({{"基本工资", ledger::PayItemKind::kEarning}});
        Write("jan.csv",
              "姓名,证件类型,证件号码,基本工资,部门,银行账号\n张三,居民身份证," + ledger_test::PersonId(1) +
                  ",10000.01,研发部:33;销售部:33;管理部:34,4111111111111111\n李四,居民身份证," +
                  ledger_test::PersonId(2) + ",8000,销售部,4012888888881881\n");
        ASSERT_EQ(payrun::RunPayroll(book, kJanuary, Rules(), Path("jan.csv")).status,
                  ledger::ImportStatus::kImported);
        Write("feb.csv",
              "姓名,证件类型,证件号码,基本工资,银行账号\n张三,居民身份证," + ledger_test::PersonId(1) +
                  ",9000,4111111111111112\n李四,居民身份证," + ledger_test::PersonId(2) + ",9000,\n");
        ASSERT_EQ(payrun::RunPayroll(book, kFebruary, Rules(), Path("feb.csv")).status,
                  ledger::ImportStatus::kImported);
    }
    void TearDown() override
    {
        window.reset();
        PagesTest::TearDown();
    }
    std::filesystem::path Path(const char* name) const
    {
        return LedgerFilePath(dir.filePath(QString::fromUtf8(name)));
    }
    QString File(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }
    void Write(const char* name, const std::string& text) const
    {
        QFile file(File(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromStdString(text));
    }
    void Open(ledger::YearMonth month)
    {
        window = std::make_unique<PayrollLedgerWindow>(nullptr, nullptr, File("ledger.sqlite"));
        window->show();
        auto* months = Child<QComboBox>("cbLedgerMonth");
        months->setCurrentIndex(months->findText(MonthText(month)));
    }
    template <class T = QWidget> T* Child(const char* name) const
    {
        T* found = window->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    void SaveThrough(const char* button, const QString& fileName)
    {
        QTimer::singleShot(0, window.get(), [fileName] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            dialog->selectFile(fileName);
            static_cast<QDialog*>(dialog)->accept();
        });
        QTest::mouseClick(Child<QPushButton>(button), Qt::LeftButton);
    }
    QStringList Headings() const
    {
        QAbstractItemModel* model = Child<QTableView>("grdLedger")->model();
        QStringList headings;
        for (int c = 0; c < model->columnCount(); ++c)
            headings << model->headerData(c, Qt::Horizontal).toString();
        return headings;
    }

    QTemporaryDir dir;
    std::unique_ptr<PayrollLedgerWindow> window;
};

TEST_F(LedgerWindowMoneyTest, TheButtonsWriteTheVouchersAndTheBankFile)
{
    Open(kJanuary);
    EXPECT_EQ(Headings().indexOf(QStringLiteral("部门")), Headings().indexOf(QStringLiteral("证件号码")) + 1);
    SaveThrough("btnLedgerVouchers", File("vouchers.xlsx"));
    EXPECT_TRUE(Boxes.empty()) << (Boxes.empty() ? "" : Boxes.front().text.toStdString());
    const ledger::Sheet vouchers = ledger::ReadXlsx(Path("vouchers.xlsx"));
    ASSERT_GT(vouchers.size(), 1u);
    EXPECT_EQ(vouchers[0][0], "日期");
    bool managed = false; // 张三's remainder cent goes to 管理部
    for (std::size_t r = 1; r < vouchers.size(); ++r)
        managed = managed || (vouchers[r][8] == "管理部" && vouchers[r][6] == "3400.01");
    EXPECT_TRUE(managed);

    SaveThrough("btnLedgerBank", File("bank.csv"));
    EXPECT_TRUE(Boxes.empty()) << (Boxes.empty() ? "" : Boxes.front().text.toStdString());
    const ledger::Sheet bank = ledger::ReadSheet(Path("bank.csv"));
    ASSERT_GE(bank.size(), 3u);
    EXPECT_EQ(bank[1][1], "4111111111111111");
    EXPECT_EQ(bank[1][2], "张三");
}

TEST_F(LedgerWindowMoneyTest, ABankFileRefusedShowsItsPeopleAsAnImportsRows)
{
    Open(kFebruary);
    EXPECT_FALSE(Headings().contains(QStringLiteral("部门")));
    SaveThrough("btnLedgerBank", File("bank.csv"));
    EXPECT_TRUE(Boxes.empty());
    EXPECT_FALSE(QFileInfo::exists(File("bank.csv")));
    auto* rows = Child<QTableView>("grdBadRows");
    EXPECT_TRUE(rows->isVisible());
    ASSERT_EQ(rows->model()->rowCount(), 2);
    EXPECT_EQ(rows->model()->index(0, 1).data().toString(), QStringLiteral("张三"));
    EXPECT_EQ(rows->model()->index(1, 1).data().toString(), QStringLiteral("李四"));
}

} // namespace
