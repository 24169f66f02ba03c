#pragma once
// The ten rates in the current user's registry: HKEY_CURRENT_USER\Software\Talvex, one REG_BINARY
// value of 8 bytes per rate, holding the rate widened to a little-endian IEEE double.
#include "core/CalcParams.h"
#include "winapi/ProductKey.h"
#include "winapi/Registry.h"

#include <array>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>

// A rate as stored: the float widened to double (exact), little-endian.
std::array<std::uint8_t, 8> ParamToRecord(float value);

// A stored rate back to a float, rounded to nearest. False, leaving `value` alone, when the record
// is not 8 bytes or holds a finite double too large for a float. Infinities and NaN pass.
bool RecordToParam(std::span<const std::uint8_t> record, float& value);

// Loads each of the ten values on its own: a missing or unusable value leaves its field as it
// is. Creates the product key when it is missing.
void LoadParamsFromRegistry(TCalcParams& params, IRegistry& registry);

// Saves all ten in one WriteBinaryValues, in order, and throws SetDataFailed naming the first
// value not written. On the hive file that is all ten or none; the Windows registry writes them
// one by one.
void SaveParamsToRegistry(const TCalcParams& params, IRegistry& registry);

// Both: without HKEY_CURRENT_USER\Software, or when the product key cannot be opened or created,
// they do nothing and report nothing.

// The same on the current user's registry (OpenUserRegistry); saving throws RegistryError.
void LoadParamsFromUserStore(TCalcParams& params);
void SaveParamsToUserStore(const TCalcParams& params);

// The store exists but cannot be used: not readable (no access, not a regular file, too large) or
// nothing in it can be parsed. what() is "<path>: <reason>".
struct StoreUnusable : std::runtime_error {
    StoreUnusable(std::string path, std::string reason);
    std::string path;
    std::string reason;
};

// Loads the rates by LoadParamsFromRegistry's rules, only reading: it never creates the key, keeps no copy and
// rewrites nothing. A missing store, key or value is no error: the fields keep their values. A
// registry that is Unusable() (a hive file that cannot be read or parsed) throws StoreUnusable;
// the Windows registry reads a key it cannot open as missing.
void ReadParamsFromRegistry(TCalcParams& params, IRegistry& registry);
// The same on the current user's registry (OpenUserRegistry).
void ReadParamsFromUserStore(TCalcParams& params);
