#pragma once
// The month is core's (core/YearMonth.h); this name stays for the files that include it here.
#include "core/YearMonth.h"
