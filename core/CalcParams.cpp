#include "core/CalcParams.h"

TCalcParams CalcParams;
