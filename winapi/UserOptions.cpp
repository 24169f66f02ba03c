#include "winapi/UserOptions.h"

#include "winapi/ParamsStore.h"

#include <string>

bool LoadBillForm(IRegistry& registry)
{
    const RegKeyHolder software(registry, registry.OpenKey(kRegCurrentUser, "Software"));
    if (!software)
        return false;
    const RegKeyHolder key(registry, registry.OpenKey(software.get(), kParamsKey));
    if (!key)
        return false;
    RegistryValue value;
    if (!registry.ReadValue(key.get(), kBillFormValue, value) || value.type != regtype::kDword ||
        value.data.size() != 4)
        return false;
    return (value.data[0] | value.data[1] | value.data[2] | value.data[3]) != 0;
}

void SaveBillForm(IRegistry& registry, bool on)
{
    const RegKeyHolder software(registry, registry.OpenKey(kRegCurrentUser, "Software"));
    const RegKeyHolder key(registry, software ? registry.CreateKey(software.get(), kParamsKey) : kRegNoKey);
    if (!key || !registry.WriteDword(key.get(), kBillFormValue, on ? 1 : 0))
        throw RegistryError(std::string("Failed to set data for '") + kBillFormValue + "'");
}

bool LoadBillFormFromUserStore()
{
    const auto registry = OpenUserRegistry();
    return registry && LoadBillForm(*registry);
}

void SaveBillFormToUserStore(bool on)
{
    const auto registry = OpenUserRegistry();
    if (!registry)
        throw RegistryError(std::string("Failed to set data for '") + kBillFormValue + "'");
    SaveBillForm(*registry, on);
}
