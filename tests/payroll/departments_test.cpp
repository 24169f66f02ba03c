/*
 * Checks the path from a department cell to divided money: the cell is parsed into shares, an
 * amount is split by those shares, and a whole person is split into one part per department.
 * Shares are whole numbers in ten-thousandths of a percent, so 33 becomes 330000 and a full split
 * adds up to kWholeShare without rounding. The splitting tests feed on the parser's output, so a
 * fault in parsing shows up there too.
 */
#include "payroll/Departments.h"

#include <numeric>

#include <gtest/gtest.h>

#include "money_fixture.h"

namespace {

using payrun::DepartmentShare;
using payrun::kWholeShare;
using payrun::ParseDepartments;

TEST(Departments, ReadsANameOrASplit)
{
    // An empty or blank cell still yields one whole share, under an empty name, so a person
    // without a department can be split like the others. Colons and semicolons may be half or full
    // width, and a closing semicolon or a percent sign is accepted.
    const struct {
        const char* cell;
        std::vector<DepartmentShare> shares;
    } cases[] = {
        {"", {{"", kWholeShare}}},
        {"  ", {{"", kWholeShare}}},
        {"研发部", {{"研发部", kWholeShare}}},
        {" 研发部:100 ", {{"研发部", kWholeShare}}},
        {"研发部:33;销售部:33;管理部:34", {{"研发部", 330000}, {"销售部", 330000}, {"管理部", 340000}}},
        {"研发部：33.3333；销售部:66.6667%;", {{"研发部", 333333}, {"销售部", 666667}}},
        {"研发部:12.5;销售部:87.50", {{"研发部", 125000}, {"销售部", 875000}}},
    };
    for (const auto& c : cases) {
        const payrun::DepartmentsCell read = ParseDepartments(c.cell);
        EXPECT_EQ(read.problem, "") << c.cell;
        EXPECT_EQ(read.shares, c.shares) << c.cell;
    }
}

TEST(Departments, RefusesWhatIsNotASplitOfAHundred)
{
    // Several of these add up to exactly 100 and are still refused: a repeated name, -50 with 150,
    // 0 with 100, and 33.33333 with 66.66667, whose fifth decimal a share cannot hold.
    const struct {
        const char* cell;
        const char* problem;
    } cases[] = {
        {"研发部:33;销售部:33;管理部:33", "各部门比例合计 99，须恰为 100"},
        {"研发部:50.5;销售部:50", "各部门比例合计 100.5，须恰为 100"},
        {"研发部:50;研发部:50", "部门「研发部」出现了两次"},
        {"研发部:50;销售部", "部门「销售部」缺少比例（写成 部门:百分比，用分号隔开）"},
        {"研发部:五十;销售部:50", "部门「研发部」的比例「五十」不是百分数"},
        {"研发部:-50;销售部:150", "部门「研发部」的比例「-50」不是百分数"},
        {"研发部:0;销售部:100", "部门「研发部」的比例须大于 0、不超过 100"},
        {"研发部:33.33333;销售部:66.66667", "部门「研发部」的比例「33.33333」最多四位小数"},
        {":50;销售部:50", "部门名称为空"},
        {"研发部:1e2", "部门「研发部」的比例「1e2」不是百分数"},
    };
    for (const auto& c : cases) {
        const payrun::DepartmentsCell read = ParseDepartments(c.cell);
        EXPECT_EQ(read.problem, c.problem) << c.cell;
        // A refused cell carries no shares, so a caller that overlooks the problem has no partial
        // split to use; SplitAmount throws on an empty list.
        EXPECT_TRUE(read.shares.empty()) << c.cell;
    }
}

TEST(Departments, SplitsByLargestRemainderWithTiesToTheEarlier)
{
    // A negative amount splits as the mirror image of the positive one. For kMaxMoney the exact
    // parts end in .67, .67 and .66, so the two spare cents go to the first two departments;
    // amount times share is about 3.4e21 there, beyond 64 bits.
    const std::vector<DepartmentShare> thirds = ParseDepartments("研发部:33;销售部:33;管理部:34").shares;
    const struct {
        iit::Cents amount;
        std::vector<iit::Cents> parts;
    } cases[] = {
        {1000000, {330000, 330000, 340000}},
        // 330000.33, 330000.33, 340000.34: the cent over to the largest remainder
        {1000001, {330000, 330000, 340001}},
        // .66, .66, .68: two cents, the second to the earlier of the tie
        {1000002, {330001, 330000, 340001}},
        {1, {0, 0, 1}},
        {-1000002, {-330001, -330000, -340001}},
        {0, {0, 0, 0}},
        {iit::kMaxMoney, {3300000000000000, 3300000000000000, 3399999999999999}},
    };
    for (const auto& c : cases) {
        const std::vector<iit::Cents> parts = payrun::SplitAmount(c.amount, thirds);
        EXPECT_EQ(parts, c.parts) << c.amount;
        EXPECT_EQ(std::accumulate(parts.begin(), parts.end(), iit::Cents{0}), c.amount);
    }
    const std::vector<DepartmentShare> halves = ParseDepartments("甲:50;乙:50").shares;
    EXPECT_EQ(payrun::SplitAmount(3, halves), (std::vector<iit::Cents>{2, 1}));
    // Shares must make up the whole: 60 % alone would lose the rest of the amount.
    EXPECT_THROW(payrun::SplitAmount(3, {{"甲", 600000}}), std::invalid_argument);
    EXPECT_THROW(payrun::SplitAmount(3, {}), std::invalid_argument);
}

TEST(Departments, EverySplitPersonsPartsAddUpToTheirAmounts)
{
    // 李四's cell mixes a half-width and a full-width semicolon, and the amounts do not divide
    // evenly.
    const payrun::RunPerson li = money_fixture::Month().people[1];
    const std::vector<payrun::RunPerson> parts =
        payrun::SplitPerson(li, ParseDepartments(li.department).shares);
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[0].department, "研发部");
    EXPECT_EQ(parts[2].department, "管理部");
    EXPECT_EQ(parts[0].gross, 330001);
    EXPECT_EQ(parts[2].employer[1], 32301); // 950.01 × 34 %, the cent over
    // Takes a getter, so that single amounts and the per-fund ones below go through the same
    // addition.
    const auto sum = [&](auto get) {
        iit::Cents total = 0;
        for (const payrun::RunPerson& p : parts)
            total += get(p);
        return total;
    };
    EXPECT_EQ(sum([](const payrun::RunPerson& p) { return p.gross; }), li.gross);
    EXPECT_EQ(sum([](const payrun::RunPerson& p) { return p.net; }), li.net);
    EXPECT_EQ(sum([](const payrun::RunPerson& p) { return p.tax; }), li.tax);
    // One index serves both lists because the fixture gives each person as many employee as
    // employer amounts.
    for (std::size_t f = 0; f < li.employer.size(); ++f) {
        EXPECT_EQ(sum([&](const payrun::RunPerson& p) { return p.employer[f]; }), li.employer[f]);
        EXPECT_EQ(sum([&](const payrun::RunPerson& p) { return p.employee[f]; }), li.employee[f]);
    }
    EXPECT_EQ(payrun::DepartmentText(""), "未分配部门");
}

} // namespace
