// The ledger's employers: their 纳税人识别号 checked by GB 32100, adding and changing them, and
// each employer's own months and tax years, one person paid by two of them included.
#include <gtest/gtest.h>

#include "ledger/Ledger.h"
#include "payroll/TaxId.h"
#include "tests/ledger/ledger_fixtures.h"

namespace {

using namespace ledger;
using namespace ledger_test;

// A code published as an example of the standard's, and two made here whose check characters
// are the alphabet's ends (a sum of 0 checks as "0", not as the 31st character).
constexpr const char* kCodeA = "91350100M000100Y43";
constexpr const char* kCodeB = "91110108MA01000010";
constexpr const char* kCodeC = "91110108MA0100020Y";

TEST(TaxId, CheckCharacterByGb32100)
{
    for (const char* good : {kCodeA, kCodeB, kCodeC})
        EXPECT_EQ(TaxIdProblem(good), std::nullopt) << good;
    const struct {
        const char* code;
        const char* why;
    } bad[] = {
        {"91350100M000100Y44", "校验码不对"}, // one off
        {"91350100M000100Y40", "校验码不对"},
        {"91110108MA0100001Y", "校验码不对"}, // kCodeB's prefix with kCodeC's check
        {"91110108MA0100020X", "校验码不对"},
        {"91350100M000100Y4", "不是 18 位"},
        {"91350100M000100Y433", "不是 18 位"},
        {"91350100I000100Y43", "不用的字符"}, // I is not in the alphabet
        {"91350100m000100y43", "不用的字符"}, // capitals only, once made normal
    };
    for (const auto& [code, why] : bad) {
        const std::optional<std::string> problem = TaxIdProblem(code);
        ASSERT_TRUE(problem.has_value()) << code;
        EXPECT_NE(problem->find(why), std::string::npos) << code << ": " << *problem;
    }
    EXPECT_EQ(NormalTaxId("91350100m000100y43"), kCodeA);
}

TEST(LedgerCompanies, AddedCheckedListedAndChanged)
{
    ScratchDir dir;
    Ledger book = Ledger::Open(dir / "office.sqlite");
    try {
        book.AddCompany({"91350100M000100Y44", "甲公司", ""});
        ADD_FAILURE() << "a wrong check character was taken";
    } catch (const LedgerError& e) {
        EXPECT_NE(std::string(e.what()).find("校验码不对"), std::string::npos) << e.what();
    }
    book.AddCompany({"91350100m000100y43", "甲公司", "福州"}); // kept in capitals
    book.AddCompany({kCodeB, "乙公司", ""});
    EXPECT_THROW(book.AddCompany({kCodeA, "丙公司", ""}), LedgerError); // the tax id is taken
    EXPECT_THROW(book.AddCompany({kCodeC, " ", ""}), LedgerError);
    EXPECT_THROW(book.AddCompany({kCodeC, "丙\t公司", ""}), LedgerError);
    book.SetCompany(kCodeB, std::nullopt, std::string("北京"));
    book.SetCompany(kCodeA, std::string("甲有限公司"), std::nullopt);
    // Every employer has a tax id: one that none has is not given to any.
    EXPECT_THROW(book.SetCompany(kCodeC, std::string("丙公司"), std::nullopt), LedgerError);
    const std::vector<Company> all = Ledger::Open(dir / "office.sqlite").Companies();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].taxId, kCodeA);
    EXPECT_EQ(all[0].name, "甲有限公司");
    EXPECT_EQ(all[0].city, "福州");
    EXPECT_EQ(all[1].taxId, kCodeB);
    EXPECT_EQ(all[1].name, "乙公司");
    EXPECT_EQ(all[1].city, "北京");
}

// An employer's name heads its slips: a format character in it would show another name (U+202E
// reverses the heading), so every one is refused as people's and items' names refuse them.
TEST(LedgerCompanies, NamesWithFormatCharactersAreRefusedAndTheLedgerKeepsItsBytes)
{
    ScratchDir dir;
    const fs::path path = dir / "office.sqlite";
    Ledger book = Ledger::Open(path);
    book.AddCompany({kCodeA, "甲公司", "福州"});
    const std::string before = ReadBytes(path);
    for (const std::string name : {"甲\u202E司公", "甲\u200B公司", "\uFEFF甲公司", "甲\u061C公司",
                                   "甲\u2066公司", "甲\u00AD公司", "甲公司\U000E007F"}) {
        EXPECT_THROW(book.AddCompany({kCodeB, name, ""}), LedgerError) << name;
        EXPECT_THROW(book.SetCompany(kCodeA, name, std::nullopt), LedgerError) << name;
        EXPECT_THROW(book.SetCompany(kCodeA, std::nullopt, name), LedgerError) << name;
        EXPECT_EQ(ReadBytes(path), before) << name;
    }
    try {
        book.AddCompany({kCodeB, "乙\u200B公司", ""});
    } catch (const LedgerError& e) {
        EXPECT_NE(std::string(e.what()).find("不可见的格式字符"), std::string::npos) << e.what();
    }
    // A ledger file's name may hold one: the employer a first import names after it does not.
    const fs::path odd = dir / "华\u202E丰.sqlite";
    Ledger named = Ledger::Open(odd);
    WriteFile(dir / "1.csv", kSheetHeader + StaffRow(1, "9000"));
    ASSERT_EQ(named.ImportMonth({2024, 1}, dir / "1.csv").status, ImportStatus::kImported);
    EXPECT_EQ(named.Companies().at(0).name, "华丰");
}

ImportResult Import(Ledger& book, YearMonth month, const fs::path& sheet, const std::string& income)
{
    WriteFile(sheet, kSheetHeader + StaffRow(1, income));
    return book.ImportMonth(month, sheet);
}

TEST(LedgerCompanies, AFirstImportMakesTheFilesEmployerUntilATaxIdIsGiven)
{
    ScratchDir dir;
    Ledger book = Ledger::Open(dir / "华丰.sqlite");
    EXPECT_TRUE(book.Companies().empty());
    EXPECT_TRUE(book.Months().empty());
    // A refused sheet makes no employer either.
    WriteFile(dir / "bad.csv", kSheetHeader + "1,员工1,居民身份证,123,abc,,\n");
    ASSERT_EQ(book.ImportMonth({2024, 1}, dir / "bad.csv").status, ImportStatus::kRefused);
    EXPECT_TRUE(book.Companies().empty());
    ASSERT_EQ(Import(book, {2024, 1}, dir / "1.csv", "9000").status, ImportStatus::kImported);
    std::vector<Company> all = book.Companies();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].name, "华丰");
    EXPECT_EQ(all[0].taxId, "");
    // The tax id no employer has goes to the one without.
    book.SetCompany(kCodeA, std::nullopt, std::string("厦门"));
    all = book.Companies();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].taxId, kCodeA);
    EXPECT_EQ(all[0].name, "华丰");
    EXPECT_EQ(all[0].city, "厦门");
    EXPECT_EQ(book.Months(), (std::vector<YearMonth>{{2024, 1}}));

    // With a second employer every call must say which.
    book.AddCompany({kCodeB, "乙公司", ""});
    try {
        (void)book.Months();
        ADD_FAILURE() << "the ledger chose an employer";
    } catch (const CompanyNeeded& e) {
        const std::string message = e.what();
        EXPECT_NE(message.find(std::string(kCodeA) + " 华丰"), std::string::npos) << message;
        EXPECT_NE(message.find(std::string(kCodeB) + " 乙公司"), std::string::npos) << message;
    }
    EXPECT_THROW(Import(book, {2024, 2}, dir / "2.csv", "9000"), CompanyNeeded);
    EXPECT_THROW(book.UseCompany(kCodeC), LedgerError);
    book.UseCompany(kCodeB);
    EXPECT_TRUE(book.Months().empty());
}

// The employer a first import made can be chosen by its empty tax id until it is given one.
TEST(LedgerCompanies, TheEmployerWithoutATaxIdIsChosenByAnEmptyOne)
{
    ScratchDir dir;
    Ledger book = Ledger::Open(dir / "华丰.sqlite");
    ASSERT_EQ(Import(book, {2024, 1}, dir / "1.csv", "9000").status, ImportStatus::kImported);
    book.AddCompany({kCodeB, "乙公司", ""});
    book.UseCompany(kCodeB);
    EXPECT_TRUE(book.Months().empty());
    book.UseCompany("");
    EXPECT_EQ(book.Months(), (std::vector<YearMonth>{{2024, 1}}));
    ASSERT_EQ(Import(book, {2024, 2}, dir / "2.csv", "9000").status, ImportStatus::kImported);
    book.UseCompany(kCodeB);
    EXPECT_TRUE(book.Months().empty());

    book.SetCompany(kCodeA, std::nullopt, std::nullopt); // now every employer has one
    try {
        book.UseCompany("");
        ADD_FAILURE() << "an employer without a tax id was found";
    } catch (const LedgerError& e) {
        EXPECT_NE(std::string(e.what()).find("未设纳税人识别号"), std::string::npos) << e.what();
    }
    book.UseCompany(kCodeA);
    EXPECT_EQ(book.Months(), (std::vector<YearMonth>{{2024, 1}, {2024, 2}}));
}

// A pays 20,000 in January and February, B pays 10,000 in February: each counts only its own.
// A, February: cumulative income 40,000 less 2 × 5,000 = 30,000 at 3% = 900, less January's 450.
// B, February: the person's first month at B: 10,000 less 5,000 = 5,000 at 3% = 150.
TEST(LedgerCompanies, OnePersonPaidByTwoEmployersHasTwoYears)
{
    ScratchDir dir;
    Ledger book = Ledger::Open(dir / "office.sqlite");
    book.AddCompany({kCodeA, "甲公司", ""});
    book.AddCompany({kCodeB, "乙公司", ""});
    book.UseCompany(kCodeA);
    ASSERT_EQ(Import(book, {2024, 1}, dir / "a1.csv", "20000").status, ImportStatus::kImported);
    ASSERT_EQ(Import(book, {2024, 2}, dir / "a2.csv", "20000").status, ImportStatus::kImported);
    book.UseCompany(kCodeB);
    ASSERT_EQ(Import(book, {2024, 2}, dir / "b2.csv", "10000").status, ImportStatus::kImported);

    const ReportRow atB = book.Report({2024, 2}).people.at(0);
    EXPECT_EQ(atB.cumulativeIncome, iit::Yuan(10000));
    EXPECT_EQ(atB.cumulativeAllowance, iit::Yuan(5000));
    EXPECT_EQ(atB.cumulativeTax, iit::Yuan(150));
    EXPECT_EQ(atB.withheldBefore, 0);
    EXPECT_EQ(atB.tax, iit::Yuan(150));
    EXPECT_EQ(book.Months(), (std::vector<YearMonth>{{2024, 2}}));
    EXPECT_THROW(book.Report({2024, 1}), LedgerError); // January is A's
    ASSERT_EQ(book.PersonYear(2024, PersonId(1))->months.size(), 1u);

    book.UseCompany(kCodeA);
    const ReportRow atA = book.Report({2024, 2}).people.at(0);
    EXPECT_EQ(atA.cumulativeIncome, iit::Yuan(40000));
    EXPECT_EQ(atA.cumulativeAllowance, iit::Yuan(10000));
    EXPECT_EQ(atA.cumulativeTax, iit::Yuan(900));
    EXPECT_EQ(atA.withheldBefore, iit::Yuan(450));
    EXPECT_EQ(atA.tax, iit::Yuan(450));
    EXPECT_EQ(book.PersonYear(2024, PersonId(1))->totalTax, iit::Yuan(900));

    // Replacing A's February leaves B's as it was.
    WriteFile(dir / "a2.csv", kSheetHeader + StaffRow(1, "30000"));
    ImportOptions replace;
    replace.replace = true;
    ASSERT_EQ(book.ImportMonth({2024, 2}, dir / "a2.csv", replace).status, ImportStatus::kImported);
    EXPECT_EQ(book.Report({2024, 2}).people.at(0).cumulativeIncome, iit::Yuan(50000));
    book.UseCompany(kCodeB);
    EXPECT_EQ(book.Report({2024, 2}).people.at(0).cumulativeIncome, iit::Yuan(10000));
}

// Opening figures are the employer's too: B's year starting in July counts only B's.
TEST(LedgerCompanies, OpeningFiguresBelongToTheirEmployer)
{
    ScratchDir dir;
    Ledger book = Ledger::Open(dir / "office.sqlite");
    book.AddCompany({kCodeA, "甲公司", ""});
    book.AddCompany({kCodeB, "乙公司", ""});
    book.UseCompany(kCodeB);
    WriteFile(dir / "open.csv",
              "姓名,证件类型,证件号码,累计收入,累计减除费用,累计已预扣预缴税额\n员工1,居民身份证," +
                  PersonId(1) + ",60000,30000,900\n");
    ASSERT_EQ(book.ImportOpening({2024, 7}, dir / "open.csv").status, ImportStatus::kImported);
    ASSERT_EQ(Import(book, {2024, 7}, dir / "b7.csv", "10000").status, ImportStatus::kImported);
    EXPECT_EQ(book.Report({2024, 7}).people.at(0).cumulativeIncome, iit::Yuan(70000));
    book.UseCompany(kCodeA);
    EXPECT_EQ(book.OpeningMonth(2024), std::nullopt);
    ASSERT_EQ(Import(book, {2024, 7}, dir / "a7.csv", "10000").status, ImportStatus::kImported);
    const ReportRow atA = book.Report({2024, 7}).people.at(0);
    EXPECT_EQ(atA.cumulativeIncome, iit::Yuan(10000));
    EXPECT_EQ(atA.withheldBefore, 0);
    // A starts in July without opening figures: an earlier month of A's is still welcome.
    EXPECT_EQ(Import(book, {2024, 6}, dir / "a6.csv", "10000").status, ImportStatus::kImported);
}

} // namespace
