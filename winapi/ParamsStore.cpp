/*
 * Moves the rates between TCalcParams and binary registry values, walking the kRates table that
 * ties each value name to a field. Loading reads a value, checks its type and decodes it into the
 * field; saving encodes every field first and hands the batch to the registry in one call. The
 * UserStore functions open the current user's registry and pass it to their FromRegistry or
 * ToRegistry counterparts.
 */
#include "winapi/ParamsStore.h"

#include <bit>
#include <cmath>
#include <limits>
#include <string>
#include <utility>

std::array<std::uint8_t, 8> ParamToRecord(float value)
{
    const auto bits = std::bit_cast<std::uint64_t>(static_cast<double>(value));
    std::array<std::uint8_t, 8> record{};
    // Shifting makes the byte order the same on any machine: 1.0f becomes 00 00 00 00 00 00 F0 3F.
    for (std::size_t i = 0; i < record.size(); ++i)
        record[i] = static_cast<std::uint8_t>(bits >> (8 * i));
    return record;
}

bool RecordToParam(std::span<const std::uint8_t> record, float& value)
{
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
        // For example, 1e39 is refused here, while 3.4028235e38 lies just above FLT_MAX and is
        // clamped below.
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

namespace {

void LoadValues(TCalcParams& params, IRegistry& registry, RegKey key)
{
    RegistryValue value;
    for (const TRateInfo& f : kRates) {
        if (!registry.ReadValue(key, f.valueName, value) || value.type != regtype::kBinary)
            continue;
        // The result can be ignored: on false the field keeps the value it had.
        RecordToParam(value.data, params.*f.field);
    }
}

} // namespace

void LoadParamsFromRegistry(TCalcParams& params, IRegistry& registry)
{
    const ProductKey key(registry, ProductKey::kCreate);
    if (key)
        LoadValues(params, registry, key.get());
}

void SaveParamsToRegistry(const TCalcParams& params, IRegistry& registry)
{
    const ProductKey key(registry, ProductKey::kCreate);
    if (!key)
        return;
    // The spans in `values` point into these arrays, so the records must live until the write
    // returns.
    std::array<std::array<std::uint8_t, 8>, kRates.size()> records;
    std::array<RegistryBinaryValue, kRates.size()> values;
    for (std::size_t i = 0; i < kRates.size(); ++i) {
        records[i] = ParamToRecord(params.*kRates[i].field);
        values[i] = {kRates[i].valueName, records[i]};
    }
    const std::size_t written = registry.WriteBinaryValues(key.get(), values);
    // `values` follows the order of kRates, so the count written is also the index of the first
    // value that failed.
    if (written < values.size())
        throw SetDataFailed(kRates[written].valueName);
}

void LoadParamsFromUserStore(TCalcParams& params)
{
    const auto registry = OpenUserRegistry();
    if (registry)
        LoadParamsFromRegistry(params, *registry);
}

void SaveParamsToUserStore(const TCalcParams& params)
{
    const auto registry = OpenUserRegistry();
    if (registry)
        SaveParamsToRegistry(params, *registry);
}

// The base class is built before the members, so the message is composed before the strings are
// moved from.
StoreUnusable::StoreUnusable(std::string path_, std::string reason_)
    : std::runtime_error(path_ + ": " + reason_), path(std::move(path_)), reason(std::move(reason_))
{}

void ReadParamsFromRegistry(TCalcParams& params, IRegistry& registry)
{
    // Asked before opening the key, because an unusable store would otherwise look like a missing
    // key and pass silently.
    if (const std::optional<RegistryProblem> problem = registry.Unusable())
        throw StoreUnusable(problem->where, problem->reason);
    const ProductKey key(registry, ProductKey::kOpenExisting);
    if (key)
        LoadValues(params, registry, key.get());
}

void ReadParamsFromUserStore(TCalcParams& params)
{
    const auto registry = OpenUserRegistry();
    if (registry)
        ReadParamsFromRegistry(params, *registry);
}
