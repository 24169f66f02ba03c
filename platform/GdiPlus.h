#pragma once
// The imaging layer under the PNG pictures. On Windows this role was played by GDI+ loaded at run
// time; here Qt's image I/O decodes and encodes and QPainter draws. What stays is the shape the
// pictures rely on: an availability check that is retried until it succeeds, a failure that raises
// "Invalid operation in GDI+", and the ordered start-up / shut-down of the imaging units.
#include <source_location>
#include <stdexcept>
#include <string>
#include <vector>

namespace gdiplus {

// Raised by every failed imaging call. what() is "Invalid operation in GDI+ (<file>, line <n>)";
// Message() is the bare message.
class EGdiPlusError : public std::runtime_error {
public:
    EGdiPlusError(const char* file, int line);
    static const char* Message() { return "Invalid operation in GDI+"; }
};

// Loads and starts the imaging layer unless it is available already (needs PNG in Qt's image
// readers and writers). A failed attempt is tried again on the next call.
bool EnsureGdiPlus();
// Stops the imaging layer; the next EnsureGdiPlus starts it again.
void ReleaseGdiPlus();
bool GdiPlusAvailable();

// Tests only: pretend the imaging library is missing (true) or present again (false).
void SetLibraryMissingForTesting(bool missing);

// Raises EGdiPlusError when an imaging call reports failure.
void CheckStatus(bool ok, std::source_location where = std::source_location::current());

// Per-unit load and unload callbacks; unloads run in reverse order of registration when the loader
// goes away, unless a unit ran its own unload earlier.
class TvqUnitsLoader {
public:
    using Callback = void (*)();
    TvqUnitsLoader() = default;
    ~TvqUnitsLoader();
    TvqUnitsLoader(const TvqUnitsLoader&) = delete;
    TvqUnitsLoader& operator=(const TvqUnitsLoader&) = delete;

    // A given load callback runs at once; a given unload callback is queued.
    void AddCallbacks(Callback load, Callback unload);
    // Removes the callback from the queue and, if it was queued, runs it.
    void RunUnloadCallback(Callback unload);
    bool Loaded() const { return FLoaded; }
    const std::vector<Callback>& UnloadCallbacks() const { return FUnloads; }

private:
    std::vector<Callback> FUnloads;
    bool FLoaded = false;
};

// Starts the imaging units in order (the imaging layer, then the picture classes, which register
// the "png" picture format) and, on destruction, finalises them in reverse order. The program holds
// one for its whole run, before any window reads a picture. Nested holders share that run.
class TvqImagingUnits {
public:
    TvqImagingUnits();
    ~TvqImagingUnits();
    TvqImagingUnits(const TvqImagingUnits&) = delete;
    TvqImagingUnits& operator=(const TvqImagingUnits&) = delete;
};

} // namespace gdiplus
