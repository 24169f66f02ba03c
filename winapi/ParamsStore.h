#pragma once
// The ten rates in the current user's registry: HKEY_CURRENT_USER\Software\Talvex, one REG_BINARY
// value of 8 bytes per rate, holding the rate widened to a little-endian IEEE double.
#include "core/CalcParams.h"
#include "winapi/Registry.h"

#include <array>
#include <cstdint>
#include <span>

inline constexpr const char* kParamsKey = "Talvex";   // below HKEY_CURRENT_USER\Software

// A rate as stored: the float widened to double (exact), little-endian.
std::array<std::uint8_t, 8> ParamToRecord(float value);

// A stored rate back to a float, rounded to nearest. False, leaving `value` alone, when the record
// is not 8 bytes or holds a finite double too large for a float. Infinities and NaN pass.
bool RecordToParam(std::span<const std::uint8_t> record, float& value);

// Mode 0 loads each of the ten values on its own (a missing or unusable value leaves its field
// as it is); mode 1 saves all ten in order and throws RegistryError("Failed to set data for
// '<name>'") at the first write that fails. Without HKEY_CURRENT_USER\Software, or when the
// product key cannot be opened or created, it does nothing and reports nothing. Other modes
// only open (and create) the key.
void SyncParamsWithRegistry(TCalcParams& params, int mode, IRegistry& registry);

// The same on the current user's registry (OpenUserRegistry); saving throws RegistryError.
void LoadParamsFromUserStore(TCalcParams& params);
void SaveParamsToUserStore(const TCalcParams& params);
