/*
 * Fills and finds the rates by walking kRates, so a new row there needs no change here.
 */
#include "core/CalcParams.h"

#include "core/Text.h"

TCalcParams::TCalcParams()
{
    for (const TRateInfo& rate : kRates)
        this->*rate.field = rate.defaultValue;
}

const TRateInfo* FindRate(std::string_view name)
{
    for (const TRateInfo& rate : kRates)
        if (EqualsAsciiNoCase(name, rate.name) || EqualsAsciiNoCase(name, rate.readableName))
            return &rate;
    return nullptr;
}
