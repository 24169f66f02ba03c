// The client's staff list beside the ledger's months: its dates, the joiners and leavers, and the
// import sheet for the joiners.
#include <gtest/gtest.h>

#include "formats/StaffList.h"
#include "tests/ledger/resident_id.h"

namespace {

using namespace ledger;
using ledger_test::ResidentId;

TEST(StaffList, DatesAsListsWriteThem)
{
    const std::pair<std::string, std::optional<CivilDate>> cases[] = {
        {"2024-03-05", CivilDate{2024, 3, 5}},
        {"2024/3/5", CivilDate{2024, 3, 5}},
        {"2024.03.05", CivilDate{2024, 3, 5}},
        {"2024年3月5日", CivilDate{2024, 3, 5}},
        {"20240305", CivilDate{2024, 3, 5}},
        {"2024-03-05 00:00:00", CivilDate{2024, 3, 5}}, // an .xls date and time
        {"45356", CivilDate{2024, 3, 5}}, // a spreadsheet's date number
        {"2024-02-30", std::nullopt},
        {"2024-03", std::nullopt},
        {"明天", std::nullopt},
        {"20241305", std::nullopt},
    };
    for (const auto& [text, date] : cases)
        EXPECT_EQ(ReadStaffDate(text), date) << text;
}

TEST(StaffList, ReadByHeadingWithBadDatesListed)
{
    const StaffList list = ParseStaffList(ParseCsv("人员信息,,,\n"
                                                   "*姓名,工号,*证件号码,任职受雇从业日期,离职日期\n"
                                                   "张三,7,A1,2020-01-01,\n"
                                                   "李四,8,B2,2020-01-01,不知道\n"
                                                   "王五,9,,2020-01-01,\n"));
    ASSERT_EQ(list.people.size(), 1u);
    EXPECT_EQ(list.people[0].employeeNumber, "7");
    EXPECT_EQ(list.people[0].employedFrom, (CivilDate{2020, 1, 1}));
    EXPECT_FALSE(list.people[0].leftOn);
    ASSERT_EQ(list.bad.size(), 2u);
    EXPECT_EQ(list.bad[0].row, 4);
    EXPECT_EQ(list.bad[0].column, "离职日期");
    EXPECT_EQ(list.bad[1].column, "证件号码");
    EXPECT_THROW(ParseStaffList(ParseCsv("证件号码\nA1\n")), SheetError);
}

Person Paid(std::string id, std::string name)
{
    Person p;
    p.idNumber = std::move(id);
    p.name = std::move(name);
    return p;
}

TEST(StaffList, JoinersAndLeaversOfTheMonth)
{
    const StaffList list =
        ParseStaffList(ParseCsv("姓名,证件号码,任职受雇从业日期,离职日期\n"
                                "甲,a1,2020-01-01,\n" // paid this month
                                "乙,B2,2020-01-01,\n" // paid the month before only
                                "丙,C3,2020-01-01,\n" // paid in neither: a leaver
                                "丁,D4,2020-01-01,2024-03-31\n" // left by the month's end
                                "戊,E5,2020-01-01,2024-04-01\n" // leaves after it: a leaver
                                "己,F6,2024-04-01,\n" // not yet employed
                                "庚,G7,,\n")); // no dates: employed
    const std::vector<Person> paid = {Paid("A1", "甲"), Paid("H8", "辛"), Paid("H8", "辛"), Paid("I9", "壬")};
    const std::vector<Person> before = {Paid("B2", "乙")};
    const StaffChanges changes = FindStaffChanges({2024, 3}, paid, before, list);
    std::vector<std::string> joiners, leavers;
    for (const Person& p : changes.joiners)
        joiners.push_back(p.idNumber);
    for (const Person& p : changes.leavers)
        leavers.push_back(p.idNumber);
    EXPECT_EQ(joiners, (std::vector<std::string>{"H8", "I9"}));
    EXPECT_EQ(leavers, (std::vector<std::string>{"C3", "E5", "G7"}));

    // Without the month before, no one is taken for a leaver; joiners are still found.
    const StaffChanges oneMonth = FindStaffChanges({2024, 3}, paid, std::nullopt, list);
    EXPECT_EQ(oneMonth.joiners.size(), 2u);
    EXPECT_TRUE(oneMonth.leavers.empty());
}

// Rows the tax client would not take, or that the month's pay contradicts, are each named with
// their row and reason; none of them is taken for a leaver.
TEST(StaffList, DatesThatContradictThemselvesAnotherRowOrThePayAreProblems)
{
    const StaffList list =
        ParseStaffList(ParseCsv("姓名,证件号码,任职受雇从业日期,离职日期\n"
                                "甲,A1,2021-05-01,2021-04-30\n" // left before starting
                                "乙,B2,2020-01-01,2024-02-29\n" // left, paid in March
                                "丙,C3,2024-04-01,\n" // starts in April, paid in March
                                "丁,D4,2020-01-01,\n"
                                "戊,E5,2020-01-01,2024-03-01\n" // left in March, paid in March: fine
                                "丁,d4,2021-01-01,\n" // 丁 again, other dates
                                "己,F6,2024-03-31,\n" // starts on March's last day: fine
                                "庚,G7,2020-01-01,\n"
                                "庚,G7,2020-01-01,\n")); // twice, the same dates: fine
    const std::vector<Person> paid = {Paid("B2", "乙"), Paid("C3", "丙"), Paid("E5", "戊"), Paid("F6", "己")};
    const StaffChanges changes = FindStaffChanges({2024, 3}, paid, std::vector<Person>{}, list);
    const std::vector<std::pair<int, std::string>> expected = {
        {2, "离职日期 2021-04-30 早于任职受雇从业日期 2021-05-01"},
        {3, "2024-03 月有工资，但离职日期 2024-02-29 在这个月之前"},
        {4, "2024-03 月有工资，但任职受雇从业日期 2024-04-01 在这个月之后"},
        {7,
         "与第 5 行证件号码相同，日期却不同（任职受雇从业日期 2020-01-01 与 2021-01-01，离职日期 无 与 无）"},
    };
    ASSERT_EQ(changes.problems.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(changes.problems[i].row, expected[i].first) << i;
        EXPECT_EQ(changes.problems[i].reason, expected[i].second) << i;
    }
    EXPECT_EQ(changes.problems[3].name, "丁");
    EXPECT_EQ(changes.problems[3].idNumber, "d4");
    // 庚 once; neither 甲 (whose dates say nothing) nor 丁 (which of the two?) as leavers.
    std::vector<std::string> leavers;
    for (const Person& p : changes.leavers)
        leavers.push_back(p.idNumber);
    EXPECT_EQ(leavers, (std::vector<std::string>{"G7"}));
}

TEST(StaffList, SexAndBirthFromTheResidentIdNumber)
{
    const std::string man = ResidentId("11010519900517001"), woman = ResidentId("44030420000229002");
    ASSERT_TRUE(ReadResidentId(man));
    EXPECT_EQ(ReadResidentId(man)->sex, "男");
    EXPECT_EQ(ReadResidentId(man)->birth, (CivilDate{1990, 5, 17}));
    ASSERT_TRUE(ReadResidentId(woman));
    EXPECT_EQ(ReadResidentId(woman)->sex, "女");
    EXPECT_EQ(ReadResidentId(woman)->birth, (CivilDate{2000, 2, 29}));
    std::string wrongCheck = man;
    wrongCheck.back() = wrongCheck.back() == '1' ? '2' : '1';
    EXPECT_FALSE(ReadResidentId(wrongCheck));
    EXPECT_FALSE(ReadResidentId(ResidentId("11010519901317001"))); // month 13
}

TEST(StaffList, ImportSheetForTheJoiners)
{
    Person resident = Paid(ResidentId("44030420000229002"), "李四");
    resident.idType = "居民身份证";
    resident.employeeNumber = "12";
    Person foreign = Paid("E1234", "John");
    foreign.idType = "外国护照";
    const std::map<std::string, YearMonth, std::less<>> firstPaid = {{resident.idNumber, {2023, 11}}};
    const TableCells cells = StaffImportCells(std::vector<Person>{resident, foreign}, firstPaid, {2024, 3});
    ASSERT_EQ(cells.size(), 3u);
    EXPECT_EQ(cells[0],
              (std::vector<std::string>{"工号", "姓名", "证件类型", "证件号码", "国籍(地区)", "性别",
                                        "出生日期", "任职受雇从业类型", "任职受雇从业日期"}));
    EXPECT_EQ(cells[1],
              (std::vector<std::string>{"12", "李四", "居民身份证", resident.idNumber, "中国", "女",
                                        "2000-02-29", "雇员", "2023-11-01"}));
    EXPECT_EQ(cells[2],
              (std::vector<std::string>{"", "John", "外国护照", "E1234", "", "", "", "雇员", "2024-03-01"}));
}

} // namespace
