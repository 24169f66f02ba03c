// talvex-calc depreciation: the depreciation per period or per unit of work, as page 3 shows it.
#include <cstdio>
#include <string>

#include "cli/Commands.h"
#include "cli/calc_common.h"
#include "core/CalcField.h"
#include "core/Depreciation.h"

namespace {

using namespace calccli;

constexpr const char* kHelp =
    "Usage: talvex-calc depreciation --cost AMOUNT --life N [options]\n"
    "The depreciation per period (or per unit of work) as the \"固定资产折旧计算\" page shows it.\n"
    "  --method M          0 or straight-line (平均年限法, the default), 1 or units-of-work\n"
    "                      (工作量法), 2 or double-declining (双倍余额递减法)\n"
    "  --cost AMOUNT       cost (固定资产原值)\n"
    "  --accumulated AMOUNT  depreciation booked so far (累计折旧), default 0\n"
    "  --salvage AMOUNT    expected net salvage (预计净残值) typed after the cost; default:\n"
    "                      proposed from the cost and the salvage rate CZL\n"
    "  --life N            expected life in periods or amount of work (预计使用期间数/工作量)\n"
    "  --used N            life already depreciated (已提折旧期间数/工作量), default 0\n";

// Each method answers to three spellings, compared exactly: the English name, the method's number
// in decimal and the text of calc::DepreciationMethodName. "units-of-work" is accepted, while
// "Units-Of-Work" matches nothing and ends in the UsageError.
int ParseMethod(const std::string& text) {
    struct Name {
        const char* english;
        int method;
    };
    for (const Name& n : {Name{"straight-line", calc::kStraightLine}, Name{"units-of-work", calc::kUnitsOfWork},
                          Name{"double-declining", calc::kDoubleDeclining}}) {
        if (text == n.english || text == std::to_string(n.method) ||
            text == calc::DepreciationMethodName(n.method)) {
            return n.method;
        }
    }
    throw UsageError{"--method '" + text + "': 0/straight-line, 1/units-of-work or 2/double-declining"};
}

// Reports bad input by throwing, not by a return code, so it has to be run through RunGuarded,
// which turns the errors into exit codes.
int Depreciation(int argc, char** argv) {
    const Options options(argc, argv, {"method", "cost", "accumulated", "salvage", "life", "used"},
                          {"help", "keys", "default-rates"}, {"rate"});
    // Help is answered before the required options are checked, so --help works without --cost and
    // --life. An unknown option still fails earlier, in the Options constructor.
    if (options.Has("help")) {
        std::fputs(kHelp, stdout);
        std::fputs(kRateHelp, stdout);
        return kExitOk;
    }
    const auto costText = options.Value("cost");
    const auto lifeText = options.Value("life");
    if (!costText) throw UsageError{"--cost is required"};
    if (!lifeText) throw UsageError{"--life is required"};

    calc::DepreciationInputs in;
    in.method = ParseMethod(options.Value("method").value_or("0"));
    in.cost = ParseFieldNumber("cost", *costText, 2);
    in.accumulated = ParseFieldNumber("accumulated", options.Value("accumulated").value_or("0"), 2);
    in.life = ParseFieldNumber("life", *lifeText, 2);
    in.used = ParseFieldNumber("used", options.Value("used").value_or("0"), 2);

    // Loaded after the fields above are parsed, so a mistake in one of them is reported as a usage
    // error before the rate store can fail.
    const TCalcParams params = LoadRates(options);
    // The cost is typed first: it proposes the salvage, which a typed salvage then replaces.
    const calc::CostChangeResult proposed = calc::DepreciationAfterCostChange(in, params);
    long double salvageWritten = proposed.salvage;
    std::optional<long double> result = proposed.result;
    if (const auto salvageText = options.Value("salvage")) {
        salvageWritten = ParseFieldNumber("salvage", *salvageText, 2);
        in.salvage = salvageWritten;
        // The proposed result belongs to the proposed salvage, so it has to be computed again once
        // in.salvage holds the typed one.
        result = calc::ComputeDepreciation(in);
    }

    // The captions for life, used and result depend on the method, while the keys stay the same,
    // so a reader of --keys output needs no case per method. ParseMethod returns only the three
    // known methods, and the unchecked use of captions relies on that.
    const auto captions = calc::DepreciationLabels(in.method);
    const FieldPrinter out(options.Has("keys"));
    out.Print("method", "折旧方式", calc::DepreciationMethodName(in.method));
    out.Print("cost", "固定资产原值", calc::FieldText(in.cost, kMoneyField));
    out.Print("accumulated", "累计折旧", calc::FieldText(in.accumulated, kMoneyField));
    out.Print("salvage", "预计净残值", calc::FieldText(salvageWritten, kMoneyField));
    out.Print("life", captions->life, calc::FieldText(in.life, kMoneyField));
    out.Print("used", captions->used, calc::FieldText(in.used, kMoneyField));
    // A calculation without a result is shown as zero, not as an error, and the exit code stays 0.
    out.Print("result", captions->result, calc::FieldText(result.value_or(0)));
    return kExitOk;
}

int RunDepreciation(int argc, char** argv) { return RunGuarded("depreciation", Depreciation, argc, argv); }

// Initialising this constant adds the command to the registry; nothing here reads its value.
const bool registered = RegisterCommand({"depreciation", &RunDepreciation, "fixed-asset depreciation per period or unit of work (固定资产折旧)"});

}  // namespace
