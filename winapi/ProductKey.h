#pragma once
// HKEY_CURRENT_USER\Software\Talvex, where the program keeps its rates and options: the one way
// every store opens it.
#include "winapi/Registry.h"

inline constexpr const char* kProductKeyName = "Talvex"; // below HKEY_CURRENT_USER\Software

// The product key, open for one operation. HKEY_CURRENT_USER\Software must be there (it always
// is on Windows); without it there is no key, and nothing is created. Both keys are closed when
// this goes out of scope, the product key first.
class ProductKey {
public:
    enum Access {
        kOpenExisting, // a missing product key stays missing
        kCreate, // a missing product key is created
    };

    ProductKey(IRegistry& registry, Access access)
        : FSoftware(registry, registry.OpenKey(kRegCurrentUser, "Software")),
          FKey(registry,
               !FSoftware              ? kRegNoKey
                   : access == kCreate ? registry.CreateKey(FSoftware.get(), kProductKeyName)
                                       : registry.OpenKey(FSoftware.get(), kProductKeyName))
    {}

    RegKey get() const { return FKey.get(); }
    explicit operator bool() const { return static_cast<bool>(FKey); }

private:
    RegKeyHolder FSoftware; // declared first: closed last
    RegKeyHolder FKey;
};
