// The ledger window's one-off incomes: the import dialog offers their sheets, and a month with
// them shows a section each below the wages, with their tax in the month's.
#include "tests/app/pages_test_support.h"

#include "app/ledger/LedgerSectionsPanel.h"
#include "app/ledger/PayrollLedgerChoosers.h"
#include "app/ledger/PayrollLedgerWindow.h"
#include "tests/ledger/resident_id.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTableWidget>

#include <functional>

using namespace pagetest;
using ledger_test::ResidentId;

namespace {

const std::string kZhang = ResidentId("11010519800101001");
const std::string kLi = ResidentId("11010519850202002");

class LedgerWindowLumpTest : public PagesTest {
protected:
    void SetUp() override
    {
        PagesTest::SetUp();
        ASSERT_TRUE(data.isValid());
        oldData = qgetenv(testenv::kDataHome);
        qputenv(testenv::kDataHome, data.path().toLocal8Bit());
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

    template <class T = QWidget> T* Child(const char* name) const
    {
        T* found = window->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // Imports `sheet` as a sheet of `kind` and says whether the status line says it was.
    bool Import(PayrollLedgerWindow::ImportKind kind, ledger::YearMonth month, const std::string& sheet)
    {
        const QString path = data.filePath(QStringLiteral("sheet.csv"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(sheet.data(), static_cast<qint64>(sheet.size()));
        file.close();
        QSignalSpy finished(window.get(), &PayrollLedgerWindow::importFinished);
        EXPECT_TRUE(window->startImport(kind, month, path, false));
        EXPECT_TRUE(finished.wait(20000));
        return Child<QLabel>("lblImportStatus")->text().startsWith(S("已导入"));
    }

    static QString Cell(const QAbstractItemModel* model, int row, const QString& heading)
    {
        for (int c = 0; c < model->columnCount(); ++c)
            if (model->headerData(c, Qt::Horizontal).toString() == heading)
                return model->index(row, c).data().toString();
        ADD_FAILURE() << "no column " << heading.toStdString();
        return {};
    }

    std::unique_ptr<PayrollLedgerWindow> window;
    DataDir data;

private:
    QByteArray oldData;
};

TEST_F(LedgerWindowLumpTest, TheImportDialogOffersEachOneOffIncome)
{
    struct Case {
        int chosen;
        const char* question;
        LedgerImport::Kind expected;
    };
    const Case cases[] = {
        {3, "这个文件是哪个月的解除劳动关系一次性补偿收入：", LedgerImport::Kind::kSeverance},
        {4, "这个文件是哪个月的提前退休一次性补贴：", LedgerImport::Kind::kEarlyRetirement},
        {5, "这个文件是哪个月的上市公司股权激励：", LedgerImport::Kind::kEquity},
    };
    for (const Case& c : cases) {
        QString question;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            dialog->findChild<QComboBox*>(QStringLiteral("cbImportKind"))->setCurrentIndex(c.chosen);
            question = dialog->findChild<QLabel*>(QStringLiteral("lblImportMonth"))->text();
            dialog->findChild<QPushButton*>(QStringLiteral("btnImportOk"))->click();
        });
        const std::optional<ImportChoice> chosen = AskImportMonth(
            nullptr, nullptr, LedgerImport::Kind::kMonth, QStringLiteral("2025-03.csv"), {2025, 3});
        ASSERT_TRUE(chosen) << c.chosen;
        EXPECT_EQ(question, S(c.question));
        EXPECT_EQ(chosen->kind, c.expected) << c.chosen;
    }
}

TEST_F(LedgerWindowLumpTest, AMonthsOneOffIncomesShowTheirSectionsAndTheMonthsTax)
{
    window = std::make_unique<PayrollLedgerWindow>(nullptr, nullptr, QString());
    window->show();
    // 张三's 500,000 severance, 300,000 of it exempt: 200,000 × 20 % − 16,920.
    ASSERT_TRUE(Import(PayrollLedgerWindow::ImportKind::kSeverance, {2025, 3},
                       "工号,姓名,证件类型,证件号码,收入,免税收入\nA01,张三,居民身份证," + kZhang +
                           ",500000,300000\n"));
    EXPECT_EQ(Child<QLabel>("lblImportStatus")->text(),
              S("已导入 2025-03 的解除劳动关系一次性补偿收入：1 人。"));
    // 李四's 50,000 equity grant: 50,000 × 10 % − 2,520.
    ASSERT_TRUE(Import(PayrollLedgerWindow::ImportKind::kEquity, {2025, 3},
                       "工号,姓名,证件类型,证件号码,收入\nA02,李四,居民身份证," + kLi + ",50000\n"));
    auto* sections = Child<LedgerSectionsPanel>("pnlLedgerSections");
    ASSERT_TRUE(sections->isVisible());
    ASSERT_EQ(sections->sectionCount(), 2);
    const QTableWidget* severance = Child<QTableWidget>("grdSeverance");
    EXPECT_EQ(severance, sections->sectionTable(0));
    EXPECT_EQ(Cell(severance->model(), 0, S("姓名")), S("张三"));
    EXPECT_EQ(Cell(severance->model(), 0, S("应纳税所得额")), S("200,000.00"));
    EXPECT_EQ(Cell(severance->model(), 0, S("应扣缴税额")), S("23,080.00"));
    EXPECT_EQ(Cell(severance->model(), 1, S("姓名")), S("合计"));
    EXPECT_EQ(Cell(Child<QTableWidget>("grdEquity")->model(), 0, S("应扣缴税额")), S("2,480.00"));
    EXPECT_EQ(Child<QLabel>("lblSeveranceSection")->text(), S("解除劳动关系一次性补偿收入（1 人）"));
    EXPECT_EQ(
        Child<QLabel>("lblMonthTax")->text(),
        S("本月扣缴税额合计 25,560.00 元（工资薪金 0.00，全年一次性奖金 0.00，劳务报酬 0.00，一次性收入 "
          "25,560.00）"));
}

} // namespace
