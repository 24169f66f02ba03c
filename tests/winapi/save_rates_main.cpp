// Saves rates to the current user's store, as the settings page does: talvex_save_rates
// NAME=VALUE..., NAME a registry value name (GR_YangLao ... CZL); the rest keep their defaults.
// Exit status 0 saved, 1 the save failed (its message on standard error), 2 usage.
#include "winapi/ParamsStore.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string_view>

int main(int argc, char** argv)
{
    TCalcParams params;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const std::size_t eq = arg.find('=');
        const TRateInfo* field = nullptr;
        for (const TRateInfo& f : kRates)
            if (eq != std::string_view::npos && arg.substr(0, eq) == f.valueName)
                field = &f;
        float value = 0;
        const char* end = arg.data() + arg.size();
        if (!field || std::from_chars(arg.data() + eq + 1, end, value).ptr != end) {
            std::fprintf(stderr, "talvex_save_rates: want NAME=VALUE, got '%s'\n", argv[i]);
            return 2;
        }
        params.*field->field = value;
    }
    try {
        SaveParamsToUserStore(params);
    } catch (const RegistryError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
