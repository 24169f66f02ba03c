#pragma once
// talvex-calc depreciation --schedule: the whole schedule year by year (折旧计划表), beside
// the command's figure for one period.
#include "cli/Command.h"

namespace cli {

// The options --schedule adds to the command's help.
extern const char* const kDepreciationScheduleUsage;

// Prints the schedule; the command hands over when --schedule is given.
int PrintDepreciationSchedule(const Options& options, Format format);

} // namespace cli
