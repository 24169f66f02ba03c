#pragma once
// The vendor's updater library, bound at run time from the program's own folder only.
#include <QByteArray>
#include <QString>
#include <cstdint>

namespace platform {

enum class UpdateCall {
    Called, // DoUpdate ran and returned
    Missing, // no Update.dll beside the program, or it has no DoUpdate
};

// The file name of the updater library in the program's folder (the same name on every system).
inline constexpr const char* kUpdaterFileName = "Update.dll";

// Binds DoUpdate of `<folder>/Update.dll` by absolute path, never through a library search path,
// and calls it with the window handle and the NUL-terminated ANSI address. The result of DoUpdate
// is not used. `folder` defaults to the running program's folder.
UpdateCall CallDoUpdate(std::uintptr_t window, const QByteArray& address, const QString& folder = {});

} // namespace platform
