#include "winapi/ParamsStore.h"

#include <bit>
#include <cmath>
#include <limits>
#include <string>

std::array<std::uint8_t, 8> ParamToRecord(float value) {
    const auto bits = std::bit_cast<std::uint64_t>(static_cast<double>(value));
    std::array<std::uint8_t, 8> record{};
    for (std::size_t i = 0; i < record.size(); ++i)
        record[i] = static_cast<std::uint8_t>(bits >> (8 * i));
    return record;
}

bool RecordToParam(std::span<const std::uint8_t> record, float& value) {
    if (record.size() != 8)
        return false;
    std::uint64_t bits = 0;
    for (std::size_t i = 0; i < 8; ++i)
        bits |= static_cast<std::uint64_t>(record[i]) << (8 * i);
    const double d = std::bit_cast<double>(bits);
    if (std::isfinite(d)) {
        constexpr double kMax = std::numeric_limits<float>::max();
        // Halfway between FLT_MAX and 2^128: from here on rounding to float overflows.
        constexpr double kOverflow = 0x1.ffffffp127;
        const double mag = std::fabs(d);
        if (mag >= kOverflow)
            return false;
        if (mag > kMax) {
            // Rounds down to FLT_MAX; said explicitly, since the cast is undefined out of range.
            value = std::signbit(d) ? -std::numeric_limits<float>::max() : std::numeric_limits<float>::max();
            return true;
        }
    }
    value = static_cast<float>(d);
    return true;
}

void SyncParamsWithRegistry(TCalcParams& params, int mode, IRegistry& registry) {
    const RegKeyHolder software(registry, registry.OpenKey(kRegCurrentUser, "Software"));
    if (!software)
        return;
    const RegKeyHolder key(registry, registry.CreateKey(software.get(), kParamsKey));
    if (!key)
        return;
    if (mode == 0) {
        RegistryValue value;
        for (const TRateInfo& f : kRates) {
            if (!registry.ReadValue(key.get(), f.valueName, value) || value.type != regtype::kBinary)
                continue;
            RecordToParam(value.data, params.*f.field);
        }
    } else if (mode == 1) {
        for (const TRateInfo& f : kRates) {
            const auto record = ParamToRecord(params.*f.field);
            if (!registry.WriteBinary(key.get(), f.valueName, record))
                throw RegistryError(std::string("Failed to set data for '") + f.valueName + "'");
        }
    }
}

void LoadParamsFromUserStore(TCalcParams& params) {
    const auto registry = OpenUserRegistry();
    if (registry)
        SyncParamsWithRegistry(params, 0, *registry);
}

void SaveParamsToUserStore(const TCalcParams& params) {
    const auto registry = OpenUserRegistry();
    if (!registry)
        return;
    TCalcParams copy = params;
    SyncParamsWithRegistry(copy, 1, *registry);
}
