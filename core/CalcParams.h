#pragma once
// The ten rates the calculators use, each a 32-bit float holding a percentage.
struct TCalcParams {
    float GrYangLao = 8.0f;   // pension, personal share
    float GrYiLiao = 2.0f;    // medical insurance, personal share
    float GrShiYe = 1.0f;     // unemployment insurance, personal share
    float GrZhuFang = 7.0f;   // housing fund, personal share
    float QyYangLao = 22.5f;  // pension, company share
    float QyYiLiao = 12.0f;   // medical insurance, company share
    float QyShiYe = 2.0f;     // unemployment insurance, company share
    float QyZhuFang = 7.0f;   // housing fund, company share
    float ZLJE = 5.0f;        // late-fee rate per day
    float CZL = 5.0f;         // salvage rate
};

// The one process-wide instance, holding the defaults from the start.
extern TCalcParams CalcParams;
