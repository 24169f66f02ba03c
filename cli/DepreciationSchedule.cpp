#include "cli/DepreciationSchedule.h"

#include <string>
#include <vector>

#include "cli/Output.h"
#include "core/CalcField.h"
#include "core/DepreciationSchedule.h"
#include "core/TableText.h"

namespace cli {

const char* const kDepreciationScheduleUsage =
    "  --schedule          the whole schedule year by year instead (折旧计划表), for a life of\n"
    "                      whole years from 1 to 100 and a --salvage, which is then required:\n"
    "                      each year's depreciation rounded half up to the cent, the last year\n"
    "                      bringing the book value to the salvage. --method straight-line\n"
    "                      (平均年限法, the default), sum-of-years (年数总和法) or\n"
    "                      double-declining (双倍余额递减法: 2 ÷ life of the book value, the last\n"
    "                      two years halving what is left above the salvage). text: a\n"
    "                      tab-separated table; csv: \"year,depreciation,accumulated,book_value\"\n"
    "                      and a row a year; json: {\"years\": [{\"year\": 1, \"depreciation\":\n"
    "                      \"40000.00\", \"accumulated\": \"…\", \"book_value\": \"…\"}, …]}.\n";

namespace {

calc::ScheduleMethod Method(const Options& options)
{
    const std::optional<std::string> text = options.Value("method");
    if (!text)
        return calc::ScheduleMethod::kStraightLine;
    struct Name {
        const char* english;
        calc::ScheduleMethod method;
    };
    for (const Name& n : {Name{"straight-line", calc::ScheduleMethod::kStraightLine},
                          Name{"sum-of-years", calc::ScheduleMethod::kSumOfYears},
                          Name{"double-declining", calc::ScheduleMethod::kDoubleDeclining}}) {
        if (*text == n.english || *text == calc::ScheduleMethodName(n.method))
            return n.method;
    }
    throw UsageError{"--method '" + Quoted(*text) +
                     "' with --schedule: straight-line, sum-of-years or double-declining"};
}

// A year's figures in csv and json: the year as a number, money as text.
constexpr const char* kYearKeys[] = {"year", "depreciation", "accumulated", "book_value"};

std::vector<std::string> YearCells(const calc::ScheduleYear& y)
{
    return {std::to_string(y.year), iit::FormatMoney(y.depreciation), iit::FormatMoney(y.accumulated),
            iit::FormatMoney(y.bookValue)};
}

} // namespace

int PrintDepreciationSchedule(const Options& options, Format format)
{
    // What the schedule does not use is refused rather than ignored.
    for (const char* name : {"accumulated", "used", "rate", "default-rates", "keys"}) {
        if (options.Has(name))
            throw UsageError{"--" + std::string(name) + " does not go with --schedule"};
    }
    const calc::ScheduleMethod method = Method(options);
    const iit::Cents cost = OptionCents(options, "cost", kMoneyField);
    if (!options.Has("salvage"))
        throw UsageError{"--salvage is required with --schedule"};
    const iit::Cents salvage = OptionCents(options, "salvage", kMoneyField);
    if (salvage > cost)
        throw UsageError{"--salvage '" + iit::FormatMoney(salvage) + "': more than the cost"};
    const TTypedNumber life = OptionNumber(options, "life", kDaysField);
    if (life.value < 1 || life.value > calc::kMaxScheduleLife) {
        throw UsageError{"--life '" + Quoted(*options.Value("life")) + "': whole years from 1 to " +
                         std::to_string(calc::kMaxScheduleLife)};
    }

    const calc::MethodSchedule schedule{
        method, calc::DepreciationSchedule(method, cost, salvage, static_cast<int>(life.value))};
    std::string out;
    switch (format) {
    case Format::kText:
        out = TableTsv(calc::ScheduleTableCells({&schedule, 1}));
        break;
    case Format::kCsv:
        out = CsvRow({std::begin(kYearKeys), std::end(kYearKeys)});
        for (const calc::ScheduleYear& y : schedule.years)
            out += CsvRow(YearCells(y));
        break;
    case Format::kJson: {
        std::vector<std::string> years;
        for (const calc::ScheduleYear& y : schedule.years) {
            const std::vector<std::string> cells = YearCells(y);
            JsonObject year;
            year.AddJson(kYearKeys[0], cells[0]);
            for (std::size_t i = 1; i < cells.size(); ++i)
                year.Add(kYearKeys[i], cells[i]);
            years.push_back(year.Text());
        }
        out = JsonObject().AddJson("years", JsonArray(years)).Text() + "\n";
        break;
    }
    }
    Write(out);
    return kExitOk;
}

} // namespace cli
