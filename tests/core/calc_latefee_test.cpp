#include <gtest/gtest.h>

#include <string>

#include "core/CalcField.h"
#include "core/LateFee.h"
#include "core/NumberFormat.h"
#include "calc_tables.h"

namespace {

using calc::CivilDay;
using calc::FieldText;

using calctables::Field;

CivilDay Day(const char* iso)
{
    CivilDay d;
    EXPECT_TRUE(CivilDay::Parse(iso, d)) << iso;
    return d;
}

using calctables::LateFeeRow;

class LateFeeTable : public testing::TestWithParam<LateFeeRow> {};

TEST_P(LateFeeTable, DaysFeeAndTotalAsShown)
{
    const LateFeeRow& row = GetParam();
    const std::int64_t days = calc::DaysOverdue(Day(row.due), Day(row.paid));
    EXPECT_EQ(FieldText(static_cast<long double>(days), kDaysField), row.days);
    // UpdateLateFee reads the day count back from its field.
    const long double shownDays = calc::ReadBack(static_cast<long double>(days), kDaysField);
    const calc::LateFeeResult r = calc::ComputeLateFee(Field(row.amount), shownDays, TCalcParams{});
    EXPECT_EQ(FieldText(r.fee), row.fee);
    EXPECT_EQ(FieldText(r.total), row.total);
}

INSTANTIATE_TEST_SUITE_P(DefaultRate, LateFeeTable, testing::ValuesIn(calctables::kLateFeeRows));

TEST(LateFee, ATinyFeeShowsZeroNotEmpty)
{
    // 0.01 × 1 day × 5 % = 0.0005: the fee shows 0.00 (not empty), the total 0.01.
    const calc::LateFeeResult r = calc::ComputeLateFee(Field("0.01"), 1, TCalcParams{});
    EXPECT_EQ(FieldText(r.fee), "0.00");
    EXPECT_EQ(FieldText(r.total), "0.01");
}

TEST(LateFee, RateIsAFloatPercentPerDay)
{
    TCalcParams params;
    params.ZLJE = 0.05f;
    const calc::LateFeeResult r = calc::ComputeLateFee(Field("10,000.00"), 10, params);
    EXPECT_EQ(FieldText(r.fee), "50.00");
    EXPECT_EQ(r.fee, ((10000.0L * 10) * static_cast<long double>(0.05f)) / 100);
    EXPECT_EQ(FieldText(r.total), "10,050.00");
}

TEST(LateFee, TypedDaysAreUsedAsTheyStand)
{
    const calc::LateFeeResult r = calc::ComputeLateFee(Field("1,000.00"), Field("365"), TCalcParams{});
    EXPECT_EQ(FieldText(r.fee), "18,250.00");
    EXPECT_EQ(FieldText(r.total), "19,250.00");
}

TEST(CivilDayTest, CountsDaysOfTheGregorianCalendar)
{
    struct Case {
        int y, m, d;
        std::int64_t days;
    };
    for (const Case& c : {Case{1970, 1, 1, 0}, Case{1969, 12, 31, -1}, Case{2000, 3, 1, 11017},
                          Case{1899, 12, 30, -25569}, Case{1, 1, 1, -719162}, Case{9999, 12, 31, 2932896}}) {
        EXPECT_EQ(CivilDay::FromYmd(c.y, c.m, c.d).Days(), c.days) << c.y << "-" << c.m << "-" << c.d;
    }
    EXPECT_EQ(calc::DaysOverdue(Day("1900-02-28"), Day("1900-03-01")), 1); // 1900 is no leap year
    EXPECT_EQ(calc::DaysOverdue(Day("2000-02-28"), Day("2000-03-01")), 2);
}

TEST(CivilDayTest, ParseRefusesAnythingButAValidIsoDate)
{
    CivilDay d;
    for (const char* bad :
         {"", "2009-1-01", "2009/10/01", "2009-13-01", "2009-02-29", "2009-04-31", "0000-01-01",
          "2009-10-01x", " 2009-10-01", "20a9-10-01", "2009-00-10", "2009-10-00"}) {
        EXPECT_FALSE(CivilDay::Parse(bad, d)) << bad;
    }
    EXPECT_TRUE(CivilDay::Parse("2008-02-29", d));
    EXPECT_EQ(d, CivilDay::FromYmd(2008, 2, 29));
}

} // namespace
