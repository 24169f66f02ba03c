// libFuzzer target for the hive file parser: any bytes parse without a crash or a runaway, and
// whatever was read writes a file that reads back to the same thing.
#include "winapi/RegistryHive.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const RegistryHive hive = RegistryHive::Parse(text);
    for (const auto& key : hive.Keys()) {
        (void)hive.HasKey(key.path);
        for (const auto& value : key.values)
            if (hive.FindValue(key.path, value.name) == nullptr)
                std::abort();
    }
    const std::string once = hive.Serialize();
    const RegistryHive again = RegistryHive::Parse(once);
    if (again.Damaged() || again.Serialize() != once)
        std::abort();
    return 0;
}
