// The ledger window's payslips and tax sheet: 工资条… saving a run month's slips as PDF (read back
// by pdftotext) or XLSX strips (by the ledger's reader), 打印工资条… previewing the same pages,
// 申报表… saving the tax client's sheet; the buttons following the month shown, and refusals in
// the window's error box.
#include "tests/app/pages_test_support.h"

#include "app/ledger/LedgerPayslips.h"
#include "app/ledger/LedgerFiles.h"
#include "app/ledger/PayrollLedgerWindow.h"
#include "formats/Sheet.h"
#include "formats/TaxSheet.h"
#include "payroll/ContributionRules.h"
#include "ledger/PayrollRun.h"
#include "tests/ledger/resident_id.h"

#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>

#include <cstdio>

using namespace pagetest;

namespace {

constexpr const char* kTaxId = "91350100M000100Y43";
// The two months differ in origin: SetUp calculates the first with a payroll run and imports the
// second from a tax sheet. Tests of refusals and button states depend on that difference.
const ledger::YearMonth kRunMonth{2025, 7}, kSheetMonth{2025, 8};
// The position fixes the person: entry n gets staff number E0(n+1), PersonId(n + 1) and a basic
// wage of 6000 + 1500 * n. SetUp's loop bound and the page counts expect eight entries, and
// sheet.csv repeats the first name literally.
const char* const kNames[] = {"张三", "李四", "王五", "赵六", "钱七", "孙八", "周九", "吴十"};

// The rules are parsed from a literal, so no rules file has to exist. The city key must match the
// city given to AddCompany in SetUp. The basic wages there run from 6000 to 16500, so the first
// lies under the 7460 floor and none reaches the 37302 ceiling.
payrun::ContributionRules Rules()
{
    return payrun::ContributionRules::Parse(R"({"cities": {"上海": {
  "pension": [{"from": "2025-01", "floor": "7460", "ceiling": "37302", "employee": "8", "employer": "16",
               "rounding": "cent", "source": "t"}],
  "medical": [{"from": "2025-01", "floor": "7460", "ceiling": "37302", "employee": "2", "employer": "10",
               "rounding": "cent", "source": "t"}],
  "unemployment": "not-applicable",
  "housing_fund": [{"from": "2025-01", "floor": "2690", "ceiling": "37302", "employee_min": "5",
                    "employee_max": "7", "rounding": "yuan", "source": "t"}]}}})",
                                            "rules.json");
}

// Runs a shell command and returns its standard output. If the pipe can't be opened the result is
// empty, so a missing tool shows up as text not found in the caller's expectations.
std::string Output(const std::string& command)
{
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        // The buffer has no terminating zero and the last read is usually short, so the append
        // takes the count that fread returned. A count of 0 ends the loop.
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

// Money as a spreadsheet's number cell reads back: no trailing zeros of the cents.
std::string NumberText(money::Cents cents)
{
    std::string text = money::FormatMoney(cents);
    // The check for a point keeps the zeros of whole amounts: "5000.00" loses two zeros and then
    // the point, and the loop stops at "5000". "5000.50" stops at "5000.5".
    while (text.find('.') != std::string::npos && (text.back() == '0' || text.back() == '.'))
        text.pop_back();
    return text;
}

// Builds a real ledger on disk and keeps the run read from it as the expected figures. Tests then
// open a window on that file, act through its buttons or directly on its LedgerPayslips, and
// compare the files produced with `run`. Each test gets its own directory, so output names can't
// collide between tests.
class LedgerWindowSlipsTest : public PagesTest {
protected:
    void SetUp() override
    {
        PagesTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        // A run month of eight people (more than a page of slips), then a month from a tax sheet.
        ledger::Ledger book = ledger::Ledger::Open(Path("ledger.sqlite"));
        // The company has to exist before it is selected, and the pay items and both months that
        // follow are stored with it selected.
        book.AddCompany({kTaxId, "榕信科技", "上海"});
        book.UseCompany(kTaxId);
        // These names are the column headings of list.csv below, so a changed name must change in
        // both places. The items are set before RunPayroll reads the list.
        book.SetPayItems({{"基本工资", ledger::PayItemKind::kEarning},
                          {"午餐补助", ledger::PayItemKind::kTaxFree},
                          {"工会费", ledger::PayItemKind::kAfterTax}});
        std::string list = "工号,姓名,证件类型,证件号码,基本工资,午餐补助,工会费,备注\n";
        // The first row ends in "6000,300,10,试用期满" and the last has a wage of 16500 with an empty
        // remark. A remark on the first row alone lets the tax sheet test tell a filled cell from
        // an empty one.
        for (int n = 0; n < 8; ++n)
            list += "E0" + std::to_string(n + 1) + "," + kNames[n] + ",居民身份证," +
                ledger_test::PersonId(n + 1) + "," + std::to_string(6000 + 1500 * n) + ",300,10," +
                (n == 0 ? "试用期满" : "") + "\n";
        Write("list.csv", list);
        // A fatal failure in SetUp makes the test framework skip the test body, so no test runs on
        // a half-built ledger.
        ASSERT_EQ(payrun::RunPayroll(book, kRunMonth, Rules(), Path("list.csv")).status,
                  ledger::ImportStatus::kImported);
        Write("sheet.csv",
              "姓名,证件类型,证件号码,本期收入\n张三,居民身份证," + ledger_test::PersonId(1) + ",9000\n");
        ASSERT_EQ(book.ImportMonth(kSheetMonth, Path("sheet.csv")).status, ledger::ImportStatus::kImported);
        // Read back from the ledger instead of worked out here, so tests compare the exported
        // files with what was stored.
        run = payrun::ReadRun(book, kRunMonth);
    }

    void TearDown() override
    {
        // The window goes before the base fixture is torn down and before the directory holding
        // its ledger file is removed.
        window.reset();
        PagesTest::TearDown();
    }

    // For the ledger and sheet functions, which take filesystem paths; File gives the same
    // location as a QString for Qt and the window.
    std::filesystem::path Path(const char* name) const
    {
        return LedgerFilePath(dir.filePath(QString::fromUtf8(name)));
    }
    QString File(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }
    void Write(const char* name, const std::string& text) const
    {
        QFile file(File(name));
        // A fatal assertion leaves this helper but not its caller. On success the file is closed
        // when `file` goes out of scope, so the text is on disk before an import reads it.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromStdString(text));
    }

    // May be called repeatedly in one test: the new window is built first, and the assignment then
    // destroys the old one. Pointers and references into the earlier window are invalid
    // afterwards.
    void Open(const QString& ledgerFile, ledger::YearMonth month)
    {
        window = std::make_unique<PayrollLedgerWindow>(nullptr, nullptr, ledgerFile);
        window->show();
        auto* months = Child<QComboBox>("cbLedgerMonth");
        // A month the ledger lacks gives -1 from findText, which leaves the box with no selection.
        // The "no month" case relies on this.
        months->setCurrentIndex(months->findText(MonthText(month)));
    }
    void Open(ledger::YearMonth month) { Open(File("ledger.sqlite"), month); }

    template <class T = QWidget> T* Child(const char* name) const
    {
        T* found = window->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // Looked up by type on each call, so after another Open it returns the new window's object.
    LedgerPayslips& Payslips() const { return *window->findChild<LedgerPayslips*>(); }

    // Clicks `button` and answers the save dialog it opens with `fileName` (a failing test closes
    // it instead of hanging).
    void SaveThrough(const char* button, const QString& fileName)
    {
        // Must be queued before the click: the click doesn't return while the modal dialog is
        // open, and the timer fires inside the dialog's own event loop. With the window as
        // context, the callback is dropped if the window is destroyed first.
        QTimer::singleShot(0, window.get(), [fileName] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            dialog->selectFile(fileName);
            // accept() is protected in QFileDialog but public in QDialog. The cast makes the call
            // compile, and virtual dispatch still runs the file dialog's version.
            static_cast<QDialog*>(dialog)->accept(); // QFileDialog::accept, as its 保存 button does
        });
        QTest::mouseClick(Child<QPushButton>(button), Qt::LeftButton);
    }

    // Declared before `window`, so it is destroyed after it.
    QTemporaryDir dir;
    payrun::RunMonth run;
    std::unique_ptr<PayrollLedgerWindow> window;
};

TEST_F(LedgerWindowSlipsTest, TheButtonsFollowTheMonthShown)
{
    // A tax sheet can be made from either kind of month, but payslips need a run. The last row
    // names a database file that SetUp didn't create, so kRunMonth isn't in its list.
    const struct {
        const char* what;
        bool ledgerWithMonths;
        ledger::YearMonth month;
        bool slips, taxSheet;
    } cases[] = {
        {"a run month", true, kRunMonth, true, true},
        {"a month from a tax sheet", true, kSheetMonth, false, true},
        {"no month", false, kRunMonth, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Open(c.ledgerWithMonths ? File("ledger.sqlite") : File("none.sqlite"), c.month);
        EXPECT_EQ(Child("btnLedgerSlips")->isEnabled(), c.slips);
        EXPECT_EQ(Child("btnLedgerPrintSlips")->isEnabled(), c.slips);
        EXPECT_EQ(Child("btnLedgerTaxSheet")->isEnabled(), c.taxSheet);
    }
}

TEST_F(LedgerWindowSlipsTest, PayslipsAreSavedAsPdfAndAsXlsxStrips)
{
    Open(kRunMonth);
    SaveThrough("btnLedgerSlips", File("slips.pdf"));
    EXPECT_TRUE(Boxes.empty()) << (Boxes.empty() ? "" : Boxes.front().text.toStdString());
    EXPECT_TRUE(Child<QLabel>("lblImportStatus")->text().contains(QStringLiteral("已保存 2025-07 的工资条")));
    // The quotes keep the path one shell argument, "-" sends the text to standard output, and
    // UTF-8 output lets it be searched with the literals in this source.
    const std::string text = Output("pdftotext -enc UTF-8 '" + Path("slips.pdf").string() + "' -");
    ASSERT_EQ(run.people.size(), 8u);
    for (const payrun::RunPerson& p : run.people) {
        EXPECT_NE(text.find(p.name), std::string::npos) << p.name;
        EXPECT_NE(text.find(money::FormatMoney(p.net, true)), std::string::npos) << p.name;
    }
    EXPECT_NE(text.find("榕信科技"), std::string::npos);

    QString error;
    // Called directly, without the dialog. The .xlsx ending selects strips where the .pdf ending
    // above selected pages.
    ASSERT_TRUE(Payslips().writeSlips(File("slips.xlsx"), error)) << error.toStdString();
    const ledger::Sheet strips = ledger::ReadXlsx(Path("slips.xlsx"));
    // A strip is a heading row followed by a value row, so person n has rows 2n and 2n + 1, and
    // eight people give 16 rows.
    ASSERT_EQ(strips.size(), 2 * run.people.size());
    for (std::size_t n = 0; n < run.people.size(); ++n) {
        EXPECT_EQ(strips[2 * n][0], "姓名");
        EXPECT_EQ(strips[2 * n + 1][0], run.people[n].name);
        // Net pay is the last cell of the value row. It is a number cell, hence NumberText instead
        // of the formatted amount.
        EXPECT_EQ(strips[2 * n + 1][strips[2 * n + 1].size() - 1], NumberText(run.people[n].net));
    }
}

TEST_F(LedgerWindowSlipsTest, WhatCannotBeWrittenIsRefusedInTheErrorBox)
{
    Open(kRunMonth);
    // The parent folders don't exist, so the write fails after the dialog has accepted the name.
    SaveThrough("btnLedgerSlips", File("no/such/folder/slips.pdf"));
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_TRUE(Boxes[0].text.contains(QStringLiteral("无法保存文件"))) << Boxes[0].text.toStdString();

    QString error;
    // The target is the database the window has open; saving slips there would replace the ledger.
    EXPECT_FALSE(Payslips().writeSlips(File("ledger.sqlite"), error));
    EXPECT_TRUE(error.contains(QStringLiteral("账本本身"))) << error.toStdString();
    EXPECT_FALSE(Payslips().writeTaxSheet(File("sheet.txt"), error));
    EXPECT_TRUE(error.contains(QStringLiteral(".xlsx 或 .csv"))) << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(File("sheet.txt")));

    // A month from a tax sheet has no run to make slips from.
    Open(kSheetMonth);
    // Payslips() is fetched anew here because Open has replaced the window.
    EXPECT_FALSE(Payslips().writeSlips(File("august.pdf"), error));
    EXPECT_TRUE(error.contains(QStringLiteral("不是工资表计算的"))) << error.toStdString();
    QPrinter printer;
    // 0 pages is how printSlips reports a refusal.
    EXPECT_EQ(Payslips().printSlips(printer, error), 0);
    EXPECT_FALSE(QFileInfo::exists(File("august.pdf")));
}

TEST_F(LedgerWindowSlipsTest, TheTaxSheetIsSavedWithTheTemplatesHeadingsAndReadsBackToTheMonth)
{
    Open(kRunMonth);
    SaveThrough("btnLedgerTaxSheet", File("taxsheet.xlsx"));
    EXPECT_TRUE(Boxes.empty()) << (Boxes.empty() ? "" : Boxes.front().text.toStdString());
    QString error;
    // The button covers .xlsx and the direct call covers .csv, so the loop below holds both
    // formats to the same content.
    ASSERT_TRUE(Payslips().writeTaxSheet(File("taxsheet.csv"), error)) << error.toStdString();
    for (const char* name : {"taxsheet.xlsx", "taxsheet.csv"}) {
        SCOPED_TRACE(name);
        const ledger::Sheet sheet = ledger::ReadSheet(Path(name));
        // One heading row plus a row for each person: nine in all.
        ASSERT_EQ(sheet.size(), 1 + run.people.size());
        ASSERT_EQ(sheet[0].size(), ledger::kTaxSheetHeadings.size());
        for (std::size_t c = 0; c < ledger::kTaxSheetHeadings.size(); ++c)
            EXPECT_EQ(sheet[0][c], ledger::kTaxSheetHeadings[c]);
        // The run's 备注, where its list gave one.
        EXPECT_EQ(sheet[1][ledger::kTaxSheetHeadings.size() - 1], "试用期满");
        EXPECT_EQ(sheet[2][ledger::kTaxSheetHeadings.size() - 1], "");
        // A second ledger importing the sheet withholds what the run's month did.
        const std::string copy = std::string("copy-") + name + ".sqlite";
        // Each format is imported into its own new database, so the second import doesn't meet the
        // first one's month.
        ledger::Ledger other = ledger::Ledger::Open(Path(copy.c_str()));
        ASSERT_EQ(other.ImportMonth(kRunMonth, Path(name)).status, ledger::ImportStatus::kImported);
        const ledger::MonthReport report = other.Report(kRunMonth);
        ASSERT_EQ(report.people.size(), run.people.size());
        // People are compared by position, so the sheet must keep the run's order. Joining name
        // and tax makes a failure show whose tax differs.
        for (std::size_t n = 0; n < run.people.size(); ++n)
            EXPECT_EQ(report.people[n].name + " " + money::FormatMoney(report.people[n].tax),
                      run.people[n].name + " " + money::FormatMoney(run.people[n].tax));
    }
}

TEST_F(LedgerWindowSlipsTest, ThePrintPreviewShowsThePagesThePdfHas)
{
    Open(kRunMonth);
    // The drawing printed to a PDF file: every person's name, on as many pages as the preview shows.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(File("printed.pdf"));
    QString error;
    const int pages = Payslips().printSlips(printer, error);
    // Eight people need a second page, so this also covers the page break.
    ASSERT_EQ(pages, 2) << error.toStdString();
    const std::string text = Output("pdftotext -enc UTF-8 '" + Path("printed.pdf").string() + "' -");
    for (const char* name : kNames)
        EXPECT_NE(text.find(name), std::string::npos) << name;

    // Starts at a value no page count can have, so the comparison below fails if the callback
    // doesn't reach the preview widget.
    int previewPages = -1;
    QString title;
    // Capturing locals by reference works because the click below doesn't return until the preview
    // is closed.
    QTimer::singleShot(0, window.get(), [&] {
        auto* preview = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(preview, nullptr);
        title = preview->windowTitle();
        if (auto* pagesShown = preview->findChild<QPrintPreviewWidget*>()) {
            // Has the pages drawn now; the count is taken from that drawing.
            pagesShown->updatePreview();
            previewPages = pagesShown->pageCount();
        }
        // Ends the modal loop so that the click can return.
        preview->reject();
    });
    QTest::mouseClick(Child<QPushButton>("btnLedgerPrintSlips"), Qt::LeftButton);
    EXPECT_EQ(title, QStringLiteral("打印工资条 2025-07"));
    EXPECT_EQ(previewPages, pages);
    EXPECT_TRUE(Boxes.empty());
}

} // namespace
