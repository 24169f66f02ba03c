// talvex-calc latefee: days overdue, late fee and total, as page 2 shows them.
#include <cstdio>
#include <string>

#include "cli/Commands.h"
#include "cli/calc_common.h"
#include "core/CalcField.h"
#include "core/LateFee.h"

namespace {

using namespace calccli;

constexpr const char* kHelp =
    "Usage: talvex-calc latefee --amount AMOUNT (--due DATE --paid DATE | --days N) [options]\n"
    "The late fee at the daily rate ZLJE (percent of the amount per day) and the total to pay,\n"
    "as the \"滞纳金计算\" page shows them.\n"
    "  --amount AMOUNT     amount due (应交金额)\n"
    "  --due DATE          due date (应交日期), YYYY-MM-DD\n"
    "  --paid DATE         date paid (实交日期), YYYY-MM-DD; on or before the due date: 0 days\n"
    "  --days N            days overdue (滞纳天数) typed instead of the two dates\n";

// The option is passed without its dashes, which the message adds. A day is returned only after a
// successful parse.
calc::CivilDay ParseDay(const char* option, const std::string& text) {
    calc::CivilDay day;
    if (!calc::CivilDay::Parse(text, day)) {
        throw UsageError{std::string("--") + option + " '" + text + "': not a date YYYY-MM-DD"};
    }
    return day;
}

int LateFee(int argc, char** argv) {
    const Options options(argc, argv, {"amount", "due", "paid", "days"}, {"help", "keys", "default-rates"},
                          {"rate"});
    if (options.Has("help")) {
        std::fputs(kHelp, stdout);
        std::fputs(kRateHelp, stdout);
        return kExitOk;
    }
    const auto amountText = options.Value("amount");
    if (!amountText) throw UsageError{"--amount is required"};
    const long double amount = ParseFieldNumber("amount", *amountText, 2);

    const auto due = options.Value("due");
    const auto paid = options.Value("paid");
    const auto daysText = options.Value("days");
    // Together the two checks leave just two cases: --days alone, or both dates. --days with --due
    // stops at the first, --due alone at the second, so both dates can be dereferenced below when
    // --days is absent.
    if (daysText && (due || paid)) throw UsageError{"give either --days or --due and --paid, not both"};
    if (!daysText && !(due && paid)) throw UsageError{"give --due and --paid, or --days"};

    long double days = 0;
    if (daysText) {
        // Zero decimals, as the field holds whole days; a sign is not accepted, so the number
        // cannot be negative.
        days = ParseFieldNumber("days", *daysText, 0);
    } else {
        // C++ fixes no order for evaluating the arguments of a call, so with two bad dates either
        // may be the one named in the error.
        const std::int64_t count = calc::DaysOverdue(ParseDay("due", *due), ParseDay("paid", *paid));
        // The days field shows the count and the fee is computed from what it shows.
        days = calc::ReadBack(static_cast<long double>(count), kDaysField);
    }

    const TCalcParams params = LoadRates(options);
    const calc::LateFeeResult r = calc::ComputeLateFee(amount, days, params);

    const FieldPrinter out(options.Has("keys"));
    out.Print("amount", "应交金额", calc::FieldText(amount, kMoneyField));
    // Testing due is enough, since the checks above let it through only together with paid. The
    // dates are printed as typed; with --days there are none and both lines are left out.
    if (due) {
        out.Print("due", "应交日期", *due);
        out.Print("paid", "实交日期", *paid);
    }
    out.Print("days", "滞纳天数", calc::FieldText(days, kDaysField));
    out.Print("fee", "滞纳金额", calc::FieldText(r.fee));
    out.Print("total", "合计金额", calc::FieldText(r.total));
    return kExitOk;
}

int RunLateFee(int argc, char** argv) { return RunGuarded("latefee", LateFee, argc, argv); }

// Registration happens while static objects are initialised, so main needs no mention of this
// command.
const bool registered = RegisterCommand({"latefee", &RunLateFee, "late fee and total on an overdue amount (滞纳金)"});

}  // namespace
