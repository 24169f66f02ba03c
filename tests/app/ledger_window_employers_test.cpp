// The ledger window as --ledger-window makes it (no main window): employers added with 新增单位…
// (refusals shown in the dialog, the new one chosen), the chosen employer's contribution rules
// (缴费规则…) from the shipped and the user's rules files, and a ledger opened from a database's
// URI; with the URI builder and the program's options beside them.
#include "tests/app/pages_test_support.h"

#include "app/ProgramOptions.h"
#include "app/ledger/ContributionRulesDialog.h"
#include "app/ledger/LedgerCompanyDialog.h"
#include "app/ledger/LedgerDatabase.h"
#include "app/ledger/PayrollLedgerWindow.h"
#include "tests/ledger/resident_id.h"

#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableWidget>

#include <functional>

using namespace pagetest;

namespace {

// Both codes carry a right check character, so the dialog accepts them. The tests make the bad
// ones from kTaxIdB: its last 0 turned into 1, or one digit dropped.
constexpr const char* kTaxIdA = "91350100M000100Y43";
constexpr const char* kTaxIdB = "91110108MA01000010";

// A city of the user's own rules file: two pension periods (the employer's rate lowered from
// 2025-07), medical with Beijing's fixed 3.00 and 见分进角, a housing fund of 5 to 12 percent.
constexpr const char* kUserRules = R"({"cities": {"测试市": {
  "pension": [
    {"from": "2024-07", "floor": "5000.00", "ceiling": "30000.00", "employee": "8", "employer": "16",
     "rounding": "cent", "source": "测试市人社发〔2024〕1号 https://example.gov.cn/notice/2024-1"},
    {"from": "2025-07", "floor": "5500.00", "ceiling": "33000.00", "employee": "8", "employer": "15",
     "rounding": "cent", "source": "测试市人社发〔2025〕2号"}],
  "medical": [
    {"from": "2024-07", "floor": "5000.00", "ceiling": "30000.00", "employee": "2", "employer": "9.8",
     "employee_fixed": "3.00", "rounding": "jiao-up", "source": "测试市医保发〔2024〕3号"}],
  "housing_fund": [
    {"from": "2024-07", "floor": "2500.00", "ceiling": "31000.00", "employee_min": "5", "employee_max": "12",
     "rounding": "yuan", "source": "测试市公积金通知 https://example.gov.cn/gjj?y=2024&m=7"}]}}})";

// The smallest sheet ImportMonth takes here: a header and one person with 10000 of income.
// ResidentId gets the first 17 digits of the number, so no finished identity number is written out
// here.
std::string Sheet()
{
    return "工号,姓名,证件类型,证件号码,本期收入\nA01,张三,居民身份证," +
        ledger_test::ResidentId("11010519800101001") + ",10000\n";
}

// Each test gets a data folder of its own through the data home variable, so the ledger the window
// opens by itself is the one at LedgerPath(). A test prepares files with MakeLedger and
// WriteUserRules, then calls Open.
class LedgerWindowAloneTest : public PagesTest {
protected:
    void SetUp() override
    {
        PagesTest::SetUp();
        ASSERT_TRUE(data.isValid());
        // Kept before the variable is overwritten, since TearDown has to put back what the process
        // started with.
        oldData = qgetenv(testenv::kDataHome);
        qputenv(testenv::kDataHome, data.path().toLocal8Bit());
    }

    void TearDown() override
    {
        // The window goes first, while the data folder, the variable pointing to it and the base
        // fixture are all still in place.
        window.reset();
        // A null array means the variable was not set at all. One that was set but empty is not
        // null and is restored as empty.
        if (oldData.isNull())
            qunsetenv(testenv::kDataHome);
        else
            qputenv(testenv::kDataHome, oldData);
        PagesTest::TearDown();
    }

    QString LedgerPath() const { return data.filePath(QStringLiteral("Talvex/ledger.sqlite")); }

    // A ledger whose employers are `companies`, each with a month of one person.
    void MakeLedger(const std::vector<ledger::Company>& companies, ledger::YearMonth month)
    {
        // One sheet serves every employer: the same person and income are imported under each of
        // them.
        const QString sheet = data.filePath(QStringLiteral("sheet.csv"));
        QFile file(sheet);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromStdString(Sheet()));
        // Closed before the import, which reads the sheet by its path and would otherwise miss
        // what is still in QFile's buffer.
        file.close();
        // A local object, so this connection is gone when the helper returns and the window opens
        // the file by itself.
        ledger::Ledger book = ledger::Ledger::Open(LedgerFilePath(LedgerPath()));
        for (const ledger::Company& c : companies) {
            book.AddCompany(c);
            // Chosen before the import so that the month goes to this employer. The employers'
            // order here is also their order in the window's box, which the tests rely on when
            // they pick index 0 or 1.
            book.UseCompany(c.taxId);
            ASSERT_EQ(book.ImportMonth(month, LedgerFilePath(sheet)).status, ledger::ImportStatus::kImported);
        }
    }

    void WriteUserRules(const char* json) const
    {
        // The user's rules file lies beside the settings file that HivePath names. That folder
        // need not exist yet in a fresh test, and QFile does not create folders.
        QDir().mkpath(QFileInfo(HivePath()).absolutePath());
        QFile file(QFileInfo(HivePath()).absolutePath() + QStringLiteral("/contribution-rules.json"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(json);
    }

    void Open()
    {
        // No main window and no ledger path are passed, so the window falls back to the ledger in
        // the data home.
        window = std::make_unique<PayrollLedgerWindow>(nullptr, nullptr, QString());
        window->show();
    }

    template <class T = QWidget> T* Child(const char* name) const
    {
        // A missing control is reported by its object name, but the test goes on and the caller
        // gets null.
        T* found = window->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // Clicks 新增单位… and hands its dialog, once open, to `fill`, which returns whether it left
    // the dialog to be closed (it is cancelled then, so that a failing test never hangs).
    void AddCompanyThrough(const std::function<void(NewCompanyDialog&)>& fill)
    {
        // Queued before the click because the click does not return until the dialog closes: the
        // timer fires inside the dialog's own event loop. Queued after it, the timer would never
        // run and the test would hang.
        QTimer::singleShot(0, window.get(), [fill] {
            auto* dialog = qobject_cast<NewCompanyDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            fill(*dialog);
            // An accepted dialog has already hidden itself. Only one still open, after a refusal
            // or a failed check, is cancelled.
            if (dialog->isVisible())
                dialog->reject();
        });
        Click(Child<QPushButton>("btnAddCompany"));
    }

    // Every field is written on each call, an omitted city as empty, so a second try in the same
    // dialog keeps nothing from the first. The click at the end either closes the dialog or leaves
    // a refusal for Refusal() to read.
    static void Type(NewCompanyDialog& dialog, const char* taxId, const char* name, const char* city = "")
    {
        dialog.findChild<QLineEdit*>(QStringLiteral("edtCompanyTaxId"))->setText(S(taxId));
        dialog.findChild<QLineEdit*>(QStringLiteral("edtCompanyName"))->setText(S(name));
        dialog.findChild<QComboBox*>(QStringLiteral("cbCompanyCity"))->setCurrentText(S(city));
        dialog.findChild<QPushButton*>(QStringLiteral("btnCompanyAdd"))->click();
    }

    static QString Refusal(const NewCompanyDialog& dialog)
    {
        const auto* label = dialog.findChild<QLabel*>(QStringLiteral("lblCompanyRefusal"));
        // isVisibleTo asks whether the label itself is hidden within the dialog, so the answer
        // does not depend on the dialog being on screen.
        return label->isVisibleTo(&dialog) ? label->text() : QString();
    }

    std::vector<ledger::Company> Companies() const
    {
        // Reads through a Ledger of its own on the file, so the tests compare what was stored and
        // not what the window holds in memory.
        return ledger::Ledger::Open(LedgerFilePath(LedgerPath()), ledger::Ledger::OpenMode::kExisting)
            .Companies();
    }

    // Members are destroyed in reverse order, so the data folder would go before the window if
    // TearDown did not reset the window first.
    std::unique_ptr<PayrollLedgerWindow> window;
    DataDir data;

private:
    QByteArray oldData;
};

TEST_F(LedgerWindowAloneTest, AnEmployerAddedIsChosenAndARefusalStaysInTheDialog)
{
    MakeLedger({{kTaxIdA, "甲公司", ""}}, {2025, 8});
    Open();
    auto* companies = Child<QComboBox>("cbLedgerCompany");
    EXPECT_FALSE(companies->isVisible()); // one employer: as the window always was
    EXPECT_TRUE(Child<QPushButton>("btnAddCompany")->isVisible());

    QStringList refusals;
    bool stayedOpen = false;
    // Three tries in one dialog: two refused, which must leave it open for the next, and a third
    // that is accepted and closes it.
    AddCompanyThrough([&](NewCompanyDialog& dialog) {
        Type(dialog, "91110108MA01000011", "乙公司"); // a wrong check character
        refusals << Refusal(dialog);
        Type(dialog, kTaxIdA, "乙公司"); // 甲公司's
        refusals << Refusal(dialog);
        Type(dialog, "91110108ma01000010", "乙公司", "测试市"); // lower case is the same code
        stayedOpen = dialog.isVisible();
    });
    ASSERT_EQ(refusals.size(), 2);
    EXPECT_TRUE(refusals[0].contains(S("校验码不对"))) << refusals[0].toStdString();
    EXPECT_TRUE(refusals[1].contains(S("已有纳税人识别号为 91350100M000100Y43")))
        << refusals[1].toStdString();
    EXPECT_FALSE(stayedOpen);

    const std::vector<ledger::Company> stored = Companies();
    ASSERT_EQ(stored.size(), 2u);
    // The code typed in lower case is stored in capitals, so the two spellings cannot become two
    // employers.
    EXPECT_EQ(stored[1].taxId, kTaxIdB);
    EXPECT_EQ(stored[1].city, "测试市");
    // The new employer is the one shown: the box appears on it, and it has no month yet.
    EXPECT_TRUE(companies->isVisible());
    EXPECT_EQ(companies->currentText(), S("乙公司（91110108MA01000010）"));
    EXPECT_EQ(Child<QComboBox>("cbLedgerMonth")->count(), 0);
    EXPECT_EQ(Child<QLabel>("lblImportStatus")->text(), S("已添加扣缴单位 乙公司（91110108MA01000010）。"));
    // Going back to the first employer brings its one month back, which shows that the month list
    // follows the employer chosen.
    companies->setCurrentIndex(0);
    EXPECT_EQ(Child<QComboBox>("cbLedgerMonth")->count(), 1);
    // Refusals appeared in the dialog and the success in the status label, so no message box was
    // needed.
    EXPECT_TRUE(Boxes.empty());
}

TEST_F(LedgerWindowAloneTest, TheFirstEmployerMakesALedgerNotMadeYetAndABadOneMakesNoFile)
{
    Open();
    // Opening the window alone must not create the file, or the checks below would prove nothing.
    ASSERT_FALSE(QFile::exists(LedgerPath()));
    // This code has 17 characters where 18 are needed. The refused dialog is then cancelled by
    // AddCompanyThrough.
    AddCompanyThrough([](NewCompanyDialog& dialog) { Type(dialog, "91110108MA0100001", "甲公司"); });
    EXPECT_FALSE(QFile::exists(LedgerPath())) << "a refused employer made the ledger";

    AddCompanyThrough([](NewCompanyDialog& dialog) { Type(dialog, kTaxIdA, "甲公司"); });
    ASSERT_TRUE(QFile::exists(LedgerPath()));
    ASSERT_EQ(Companies().size(), 1u);
    EXPECT_EQ(Companies()[0].name, "甲公司");
    EXPECT_FALSE(Child<QComboBox>("cbLedgerCompany")->isVisible()); // the only one uses itself
    // The button needs an employer but not a city: this one has none, and the button is enabled
    // all the same.
    EXPECT_TRUE(Child<QPushButton>("btnContributionRules")->isEnabled());
}

// Each fund's periods as the rules file has them, the one in force in the month shown in bold.
TEST_F(LedgerWindowAloneTest, ContributionRulesShowEachFundOfTheEmployersCityForTheMonthShown)
{
    WriteUserRules(kUserRules);
    // 2025-08 lies after the start of the second pension period, 2025-07, so that row and not the
    // 2024-07 one must be in force.
    MakeLedger({{kTaxIdA, "甲公司", "测试市"}}, {2025, 8});
    Open();
    Click(Child<QPushButton>("btnContributionRules"));
    // The rules dialog is not modal: the click returns while it is open, so it can be looked up as
    // a child of the window without a timer.
    auto* dialog = window->findChild<ContributionRulesDialog*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(Boxes.empty()) << Boxes.back().text.toStdString();

    auto* pension = dialog->findChild<QTableWidget*>(QStringLiteral("grdRules_pension"));
    ASSERT_NE(pension, nullptr);
    // Reads the six text columns. The seventh, the source, is a label set as a cell widget and is
    // checked separately below.
    const auto row = [](const QTableWidget* table, int r) {
        QStringList cells;
        for (int c = 0; c < 6; ++c)
            cells << table->item(r, c)->text();
        return cells;
    };
    ASSERT_EQ(pension->rowCount(), 2);
    EXPECT_EQ(row(pension, 0),
              (QStringList{"2024-07", "5,000.00", "30,000.00", "8%", "16%", S("四舍五入到分")}));
    EXPECT_EQ(row(pension, 1),
              (QStringList{"2025-07", "5,500.00", "33,000.00", "8%", "15%", S("四舍五入到分")}));
    EXPECT_FALSE(pension->item(0, 1)->font().bold());
    EXPECT_TRUE(pension->item(1, 1)->font().bold());
    EXPECT_TRUE(dialog->findChild<QLabel*>(QStringLiteral("lblRules_pension"))
                    ->text()
                    .contains(S("2025-08 适用自 2025-07 起的规定")));

    auto* medical = dialog->findChild<QTableWidget*>(QStringLiteral("grdRules_medical"));
    ASSERT_NE(medical, nullptr);
    // The employee's share joins the rate and the fixed amount: 2 and 3.00 in the file become "2%
    // + 3.00 元". The rounding "jiao-up" is shown in words.
    EXPECT_EQ(row(medical, 0),
              (QStringList{"2024-07", "5,000.00", "30,000.00", S("2% + 3.00 元"), "9.8%", S("见分进角")}));
    auto* housing = dialog->findChild<QTableWidget*>(QStringLiteral("grdRules_housing_fund"));
    ASSERT_NE(housing, nullptr);
    // The file gives this fund a least and a greatest employee rate and no employer rate, hence a
    // range in one column and "the same as the employee" in the next.
    EXPECT_EQ(row(housing, 0),
              (QStringList{"2024-07", "2,500.00", "31,000.00", S("5%–12%"), S("同个人"), S("四舍五入到元")}));
    // No period for a fund the city has none of.
    EXPECT_EQ(dialog->findChild<QTableWidget*>(QStringLiteral("grdRules_unemployment")), nullptr);

    // A source's address is a link; the text around it, and & in the address, are escaped.
    auto* source = qobject_cast<QLabel*>(housing->cellWidget(0, 6));
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->text(),
              S("测试市公积金通知 <a href=\"https://example.gov.cn/gjj?y=2024&amp;m=7\">"
                "https://example.gov.cn/gjj?y=2024&amp;m=7</a>"));
}

TEST_F(LedgerWindowAloneTest, ContributionRulesSayWhenTheMonthIsBeforeTheRulesOrTheEmployerHasNoCity)
{
    WriteUserRules(kUserRules);
    // The month comes before the earliest period, 2024-07, and the second employer has no city, so
    // one ledger serves both cases.
    MakeLedger({{kTaxIdA, "甲公司", "测试市"}, {kTaxIdB, "乙公司", ""}}, {2024, 3});
    Open();
    Click(Child<QPushButton>("btnContributionRules"));
    auto* dialog = window->findChild<ContributionRulesDialog*>();
    ASSERT_NE(dialog, nullptr);
    auto* pension = dialog->findChild<QTableWidget*>(QStringLiteral("grdRules_pension"));
    ASSERT_NE(pension, nullptr);
    // With no period in force neither row may be bold. The periods are still listed, and the label
    // names the first start and the month that has none.
    EXPECT_FALSE(pension->item(0, 1)->font().bold());
    EXPECT_FALSE(pension->item(1, 1)->font().bold());
    EXPECT_TRUE(dialog->findChild<QLabel*>(QStringLiteral("lblRules_pension"))
                    ->text()
                    .contains(S("从 2024-07 起，没有 2024-03 的")));
    dialog->close();

    Child<QComboBox>("cbLedgerCompany")->setCurrentIndex(1);
    Click(Child<QPushButton>("btnContributionRules"));
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_TRUE(Boxes[0].text.contains(S("扣缴单位“乙公司”没有设所在城市"))) << Boxes[0].text.toStdString();
    // A closed dialog can remain a child of the window until its deletion is processed, so the
    // test looks for visible ones and does not count them.
    for (const ContributionRulesDialog* shown : window->findChildren<ContributionRulesDialog*>())
        EXPECT_FALSE(shown->isVisible()); // only the one closed above, not yet deleted
}

// A database's URI is never read as a file's path: today's ledger refuses it, the window says so,
// keeps the ledger it had, and no folder named after the URI appears.
TEST_F(LedgerWindowAloneTest, ADatabaseThatCannotBeUsedIsNamedAndTheLedgerBeforeStays)
{
    MakeLedger({{kTaxIdA, "甲公司", ""}}, {2025, 8});
    Open();
    const QString cwd = QDir::currentPath();
    // Were the URI taken for a relative path, its folder would be made under the current
    // directory. Moving that into the data folder lets the check below find it, and it is put back
    // before any assertion can leave the test.
    QDir::setCurrent(data.path());
    EXPECT_FALSE(window->openDatabase(QStringLiteral("postgresql://clerk@db.example:5432/payroll")));
    QDir::setCurrent(cwd);
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_TRUE(Boxes[0].text.startsWith(S("无法使用这个账本")));
    EXPECT_FALSE(QFileInfo::exists(data.filePath(QStringLiteral("postgresql:"))));
    // The window may show the path with the platform's own separators, so it is converted back
    // before the comparison.
    EXPECT_EQ(QDir::fromNativeSeparators(Child<QLineEdit>("edtLedgerPath")->text()), LedgerPath());
    EXPECT_EQ(Child<QComboBox>("cbLedgerMonth")->count(), 1);
    // A password typed in the dialog goes to the connection, never into what is shown.
    EXPECT_FALSE(window->openDatabase(QStringLiteral("postgresql://clerk@%2Fnonexistent/payroll"),
                                      QStringLiteral("s3cret&x")));
    // %2Fnonexistent decodes to /nonexistent, which libpq takes as a socket directory, so no
    // network host is involved. The search below uses only the part of the password before &, so
    // it would also find an escaped copy.
    ASSERT_EQ(Boxes.size(), 2u);
    EXPECT_TRUE(Boxes[1].text.startsWith(S("无法使用这个账本"))) << Boxes[1].text.toStdString();
    EXPECT_FALSE(Boxes[1].text.contains(QStringLiteral("s3cret"))) << Boxes[1].text.toStdString();
    EXPECT_EQ(QDir::fromNativeSeparators(Child<QLineEdit>("edtLedgerPath")->text()), LedgerPath());
}

// 打开账本… keeps its file chooser, whose 数据库… leads to the database dialog; what is typed
// there reaches the ledger's Open as a URI.
TEST_F(LedgerWindowAloneTest, OpenLedgerLeadsThroughDatabaseToTheDatabaseDialog)
{
    MakeLedger({{kTaxIdA, "甲公司", ""}}, {2025, 8});
    Open();
    bool chooserHadDatabase = false;
    QString typedUri;
    // Each timer is queued before the click that opens its dialog, as in AddCompanyThrough, but
    // here one is nested in the other: the first runs in the file chooser, the second in the
    // database dialog opened from it. Capturing by reference works because the outer click returns
    // only after both have closed.
    QTimer::singleShot(0, window.get(), [&] {
        auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(chooser, nullptr);
        auto* database = chooser->findChild<QPushButton*>(QStringLiteral("btnLedgerDatabase"));
        chooserHadDatabase = database != nullptr;
        if (!database) {
            // Without the button there is no way on, so the chooser is cancelled to let the outer
            // click return.
            chooser->reject();
            return;
        }
        QTimer::singleShot(0, window.get(), [&] {
            auto* dialog = qobject_cast<DatabaseDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            dialog->findChild<QLineEdit*>(QStringLiteral("edtDatabaseName"))
                ->setText(QStringLiteral("payroll"));
            dialog->findChild<QLineEdit*>(QStringLiteral("edtDatabaseRole"))
                ->setText(QStringLiteral("clerk"));
            // Read before the connect click, while the dialog is certain to exist. No host was
            // typed, so nothing stands between @ and the port.
            typedUri = dialog->choice().uri;
            dialog->findChild<QPushButton*>(QStringLiteral("btnDatabaseConnect"))->click();
            if (dialog->isVisible())
                dialog->reject();
        });
        database->click();
    });
    Click(Child<QPushButton>("btnOpenLedger"));
    EXPECT_TRUE(chooserHadDatabase);
    EXPECT_EQ(typedUri, QStringLiteral("postgresql://clerk@:5432/payroll"));
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_TRUE(Boxes[0].text.startsWith(S("无法使用这个账本"))) << Boxes[0].text.toStdString();
    EXPECT_EQ(QDir::fromNativeSeparators(Child<QLineEdit>("edtLedgerPath")->text()), LedgerPath());
}

TEST(DatabaseDialog, ShowsTheUriOfWhatIsTypedWithoutThePassword)
{
    DatabaseDialog dialog(nullptr);
    auto* connect = dialog.findChild<QPushButton*>(QStringLiteral("btnDatabaseConnect"));
    EXPECT_EQ(dialog.findChild<QSpinBox*>(QStringLiteral("edtDatabasePort"))->value(), 5432);
    EXPECT_FALSE(connect->isEnabled()); // no database named yet
    // The spaces around the host are typed on purpose: the URI expected below has none.
    dialog.findChild<QLineEdit*>(QStringLiteral("edtDatabaseHost"))->setText(QStringLiteral(" db.example "));
    dialog.findChild<QLineEdit*>(QStringLiteral("edtDatabaseName"))->setText(QStringLiteral("payroll"));
    dialog.findChild<QLineEdit*>(QStringLiteral("edtDatabaseRole"))->setText(QStringLiteral("clerk"));
    dialog.findChild<QLineEdit*>(QStringLiteral("edtDatabasePassword"))->setText(QStringLiteral("s3cret@x"));
    EXPECT_TRUE(connect->isEnabled());
    // The label and the choice must give the same URI. The password is handed over beside it
    // exactly as typed, with its @ not encoded.
    EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("lblDatabaseUri"))->text(),
              QStringLiteral("postgresql://clerk@db.example:5432/payroll"));
    const DatabaseChoice choice = dialog.choice();
    EXPECT_EQ(choice.uri, QStringLiteral("postgresql://clerk@db.example:5432/payroll"));
    EXPECT_EQ(choice.password, QStringLiteral("s3cret@x"));
}

TEST(PostgresUri, EncodesEachPartSoThatNoneChangesWhatTheOthersSay)
{
    const struct {
        const char* host;
        // Port 0 and port 70000 lie outside 1 to 65535, and for both the URI carries no port. An
        // empty database name likewise drops the slash.
        int port;
        const char* database;
        const char* role;
        // Inside a part, @ becomes %40, : becomes %3A, / becomes %2F and ? becomes %3F, so
        // "pay/roll?sslmode=disable" stays one database name and sets no option. An IPv6 host goes
        // in brackets, because its colons would run into the port's.
        const char* uri;
    } cases[] = {
        {"db.example", 5432, "payroll", "clerk", "postgresql://clerk@db.example:5432/payroll"},
        {"", 5432, "payroll", "", "postgresql://:5432/payroll"}, // libpq's local socket and login name
        {"/var/run/postgresql", 5433, "payroll", "clerk",
         "postgresql://clerk@%2Fvar%2Frun%2Fpostgresql:5433/payroll"},
        {"::1", 5432, "payroll", "clerk", "postgresql://clerk@[::1]:5432/payroll"},
        {"db.example", 5432, "工资 2025", "张 三",
         "postgresql://%E5%BC%A0%20%E4%B8%89@db.example:5432/"
         "%E5%B7%A5%E8%B5%84%202025"},
        // Characters that would end the role, the host or the path, or start a query.
        {"db.example", 5432, "pay/roll?sslmode=disable", "a@b:c",
         "postgresql://a%40b%3Ac@db.example:5432/"
         "pay%2Froll%3Fsslmode%3Ddisable"},
        {"evil.example@db.example", 5432, "payroll", "",
         "postgresql://evil.example%40db.example:5432/payroll"},
        {"db.example", 0, "payroll", "clerk", "postgresql://clerk@db.example/payroll"}, // no port
        {"db.example", 70000, "", "clerk", "postgresql://clerk@db.example"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PostgresUri(c.host, c.port, c.database, c.role), c.uri) << c.host << " " << c.database;
    EXPECT_TRUE(IsDatabaseUri(QStringLiteral("postgresql://clerk@db/payroll")));
    // Both scheme names count, in any case. The word postgresql inside a file's path does not.
    EXPECT_TRUE(IsDatabaseUri(QStringLiteral("POSTGRES://db/payroll")));
    EXPECT_FALSE(IsDatabaseUri(QStringLiteral("/home/clerk/postgresql/ledger.sqlite")));
}

TEST(ProgramOptions, ReadsTheLedgerWindowAndTheFirstLedger)
{
    // The first ledger named wins, in either spelling: "--ledger=b.sqlite --ledger c.sqlite" gives
    // b.sqlite. --ledger takes the next argument whatever it looks like, so a --ledger-window
    // after it does not open the window. A longer word such as --ledger-windows matches neither
    // option.
    const struct {
        QStringList arguments;
        bool ledgerWindow;
        const char* ledger;
    } cases[] = {
        {{"talvex"}, false, ""},
        {{"talvex", "--ledger-window"}, true, ""},
        {{"talvex", "--ledger", "a.sqlite", "--ledger-window"}, true, "a.sqlite"},
        {{"talvex", "--ledger-window", "--ledger=b.sqlite", "--ledger", "c.sqlite"}, true, "b.sqlite"},
        {{"talvex", "--ledger", "--ledger-window"}, false, "--ledger-window"}, // a file of that name
        {{"talvex", "--ledger-windows"}, false, ""},
    };
    for (const auto& c : cases) {
        const ProgramOptions options = ReadProgramOptions(c.arguments);
        EXPECT_EQ(options.ledgerWindow, c.ledgerWindow) << c.arguments.join(' ').toStdString();
        EXPECT_EQ(options.ledger, S(c.ledger)) << c.arguments.join(' ').toStdString();
    }
}

} // namespace
