// The ledger window on an office's PostgreSQL ledger: opened by its URI as the database dialog
// gives it, its months shown, and a month imported through the window's own worker connection.
#include "tests/app/pages_test_support.h"

#include "app/ledger/PayrollLedgerWindow.h"
#include "tests/ledger/pg/pg_fixtures.h"
#include "tests/ledger/resident_id.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace pagetest;

namespace {

const char* const kTaxId = "91350100M000100Y43";

std::string Sheet(const char* income)
{
    return "工号,姓名,证件类型,证件号码,本期收入\nA01,张三,居民身份证," +
        ledger_test::ResidentId("11010519800101001") + "," + income + "\n";
}

class LedgerWindowPostgres : public PagesTest {
protected:
    QString Write(const QString& name, const std::string& text) const
    {
        const QString path = files.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray::fromStdString(text));
        return path;
    }
    template <class T = QWidget> T* Child(const char* name) const
    {
        T* found = window->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    void TearDown() override
    {
        window.reset();
        PagesTest::TearDown();
    }

    QTemporaryDir files;
    pg_test::Database db;
    std::unique_ptr<PayrollLedgerWindow> window;
};

TEST_F(LedgerWindowPostgres, OpensTheDatabasesLedgerAndImportsIntoIt)
{
    {
        ledger::Ledger book = ledger::Ledger::Init(db.Uri());
        book.AddCompany({kTaxId, "甲公司", ""});
        ASSERT_EQ(book.ImportMonth({2025, 8}, Write(QStringLiteral("aug.csv"), Sheet("10000")).toStdString())
                      .status,
                  ledger::ImportStatus::kImported);
        book.Grant("clerk1");
    }
    window = std::make_unique<PayrollLedgerWindow>(nullptr, nullptr, QString());
    window->show();
    // As a clerk, with a password typed in the dialog (the tests' server trusts its socket).
    const QString uri = QString::fromStdString(db.Uri("clerk1"));
    ASSERT_TRUE(window->openDatabase(uri, QStringLiteral("typed")));
    EXPECT_EQ(Child<QLineEdit>("edtLedgerPath")->text(), uri);
    auto* months = Child<QComboBox>("cbLedgerMonth");
    ASSERT_EQ(months->count(), 1);
    EXPECT_EQ(months->itemText(0), QStringLiteral("2025-08"));

    // The import runs on a connection of its own to the same database.
    QSignalSpy finished(window.get(), &PayrollLedgerWindow::importFinished);
    ASSERT_TRUE(window->startImport(PayrollLedgerWindow::ImportKind::kMonth, {2025, 9},
                                    Write(QStringLiteral("sep.csv"), Sheet("12000"))));
    ASSERT_TRUE(finished.wait(20000));
    EXPECT_TRUE(Child<QLabel>("lblImportStatus")->text().startsWith(QStringLiteral("已导入")))
        << Child<QLabel>("lblImportStatus")->text().toStdString();
    EXPECT_EQ(months->count(), 2);
    EXPECT_EQ(db.Psql("office", "SELECT count(*) FROM months").out, "2\n");
    // Written by the clerk's role, as the record says.
    EXPECT_EQ(db.Psql("office", "SELECT who FROM history WHERE action = 'import' ORDER BY id").out,
              "office\nclerk1\n");
}

} // namespace
