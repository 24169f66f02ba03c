#include "core/CalcParams.h"

TCalcParams::TCalcParams()
{
    for (const TRateInfo& rate : kRates)
        this->*rate.field = rate.defaultValue;
}

const TRateInfo* FindRate(std::string_view name)
{
    for (const TRateInfo& rate : kRates)
        if (name == rate.name)
            return &rate;
    return nullptr;
}

TCalcParams CalcParams;
