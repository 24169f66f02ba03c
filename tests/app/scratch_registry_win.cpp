// On Windows the rates live in the user's registry: a scratch one (TALVEX_SCRATCH_REGISTRY, as in
// a throw-away wine prefix) is cleared before each test, as other platforms start from no hive file.
#include <windows.h>

#include <cstdlib>

namespace pagetest {

bool ClearScratchRegistry()
{
    if (std::getenv("TALVEX_SCRATCH_REGISTRY") == nullptr)
        return false;
    const LSTATUS status = RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Talvex");
    return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
}

} // namespace pagetest
