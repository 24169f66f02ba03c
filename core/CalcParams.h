#pragma once
// The ten rates the calculators use, each a 32-bit float holding a percentage, and the one table
// that says everything about them. Every user of a rate (the pages, the settings page, the
// store, talvex-calc) goes through kRates, in its order.
#include <array>
#include <string_view>

struct TCalcParams {
    TCalcParams(); // the defaults of kRates

    float GrYangLao; // pension, personal share
    float GrYiLiao; // medical insurance, personal share
    float GrShiYe; // unemployment insurance, personal share
    float GrZhuFang; // housing fund, personal share
    float QyYangLao; // pension, company share
    float QyYiLiao; // medical insurance, company share
    float QyShiYe; // unemployment insurance, company share
    float QyZhuFang; // housing fund, company share
    float ZLJE; // late-fee rate per day
    float CZL; // salvage rate
};

// Which column of the settings page a rate sits in.
enum class TRateShare { Personal, Company, Single };

struct TRateInfo {
    float TCalcParams::*field;
    const char* name; // the member's name; also talvex-calc's --rate NAME
    const char* valueName; // the registry value's name
    const char* caption; // the caption of its row on the settings page
    TRateShare share;
    float defaultValue;
};

// The four funds come first, personal shares then company shares in the same fund order: fund f's
// rates are kRates[f] and kRates[kFundCount + f].
inline constexpr int kFundCount = 4;
inline constexpr std::array<TRateInfo, 10> kRates{{
    {&TCalcParams::GrYangLao, "GrYangLao", "GR_YangLao", "养老保险金", TRateShare::Personal, 8.0f},
    {&TCalcParams::GrYiLiao, "GrYiLiao", "GR_YiLiao", "医疗保险金", TRateShare::Personal, 2.0f},
    {&TCalcParams::GrShiYe, "GrShiYe", "GR_ShiYe", "失业保险金", TRateShare::Personal, 1.0f},
    {&TCalcParams::GrZhuFang, "GrZhuFang", "GR_ZhuFang", "住房公积金", TRateShare::Personal, 7.0f},
    {&TCalcParams::QyYangLao, "QyYangLao", "QY_YangLao", "养老保险金", TRateShare::Company, 22.5f},
    {&TCalcParams::QyYiLiao, "QyYiLiao", "QY_YiLiao", "医疗保险金", TRateShare::Company, 12.0f},
    {&TCalcParams::QyShiYe, "QyShiYe", "QY_ShiYe", "失业保险金", TRateShare::Company, 2.0f},
    {&TCalcParams::QyZhuFang, "QyZhuFang", "QY_ZhuFang", "住房公积金", TRateShare::Company, 7.0f},
    {&TCalcParams::ZLJE, "ZLJE", "ZLJE", "滞纳金额", TRateShare::Single, 5.0f},
    {&TCalcParams::CZL, "CZL", "CZL", "残值率", TRateShare::Single, 5.0f},
}};

inline constexpr const TRateInfo& kLateFeeRate = kRates[8];
inline constexpr const TRateInfo& kSalvageRate = kRates[9];
inline constexpr const TRateInfo& PersonalRate(int fund) { return kRates[static_cast<std::size_t>(fund)]; }
inline constexpr const TRateInfo& CompanyRate(int fund)
{
    return kRates[static_cast<std::size_t>(kFundCount + fund)];
}

// The rate of that member name, or null.
const TRateInfo* FindRate(std::string_view name);

// The one process-wide instance, holding the defaults from the start.
extern TCalcParams CalcParams;
