#pragma once
// The program's own per-user choices, kept beside the rates under HKEY_CURRENT_USER\Software\Talvex.
// Each is a REG_DWORD of its own; a missing value is the choice's default.
#include "winapi/Registry.h"

// Page 0 writes the capitals in the form bank bills use (0 or 1; off when missing).
inline constexpr const char* kBillFormValue = "BillForm";

// Only reads: a missing key or value, or a value that is not a 4-byte REG_DWORD, reads as off.
bool LoadBillForm(IRegistry& registry);
// Creates the product key when missing; throws SetDataFailed("BillForm") when the value cannot be
// written.
void SaveBillForm(IRegistry& registry, bool on);

// The same on the current user's registry (OpenUserRegistry).
bool LoadBillFormFromUserStore();
void SaveBillFormToUserStore(bool on);
