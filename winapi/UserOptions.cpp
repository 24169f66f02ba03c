/*
 * Keeps one on/off choice in the registry: the user-store functions open the registry and delegate
 * to the pair taking an IRegistry.
 */
#include "winapi/UserOptions.h"

#include "winapi/ProductKey.h"

bool LoadBillForm(IRegistry& registry)
{
    const ProductKey key(registry, ProductKey::kOpenExisting);
    if (!key)
        return false;
    RegistryValue value;
    // The size check must precede the indexing of data[0] to data[3] below.
    if (!registry.ReadValue(key.get(), kBillFormValue, value) || value.type != regtype::kDword ||
        value.data.size() != 4)
        return false;
    // Any non-zero byte means on, so byte order is irrelevant: 256, stored as 00 01 00 00, also
    // reads as on.
    return (value.data[0] | value.data[1] | value.data[2] | value.data[3]) != 0;
}

void SaveBillForm(IRegistry& registry, bool on)
{
    const ProductKey key(registry, ProductKey::kCreate);
    if (!key || !registry.WriteDword(key.get(), kBillFormValue, on ? 1 : 0))
        throw SetDataFailed(kBillFormValue);
}

bool LoadBillFormFromUserStore()
{
    const auto registry = OpenUserRegistry();
    return registry && LoadBillForm(*registry);
}

void SaveBillFormToUserStore(bool on)
{
    const auto registry = OpenUserRegistry();
    // Unlike loading, which turns a null registry into off, saving reports it.
    if (!registry)
        throw SetDataFailed(kBillFormValue);
    SaveBillForm(*registry, on);
}
