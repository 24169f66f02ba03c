#include "controls/GdiPlus.h"

#include "controls/PngImage.h"

#include <QImageReader>
#include <QImageWriter>
#include <algorithm>
#include <filesystem>
#include <memory>

namespace gdiplus {

namespace {

bool gAvailable = false;
bool gMissingForTesting = false;
std::unique_ptr<TvqUnitsLoader> gLoader;

std::string FormatFailure(const char* file, int line)
{
    return std::string(EGdiPlusError::Message()) + " ("
           + std::filesystem::path(file).filename().string() + ", line " + std::to_string(line) + ")";
}

TvqUnitsLoader& Loader()
{
    if (!gLoader)
        gLoader = std::make_unique<TvqUnitsLoader>();
    return *gLoader;
}

void ApiUnitLoad() { gAvailable = false; }

} // namespace

EGdiPlusError::EGdiPlusError(const char* file, int line) : std::runtime_error(FormatFailure(file, line)) {}

bool EnsureGdiPlus()
{
    if (gAvailable)
        return true;
    if (gMissingForTesting)
        return false;
    // Qt's PNG support is built into QtGui, but check for it as the old code checked its library.
    gAvailable = QImageReader::supportedImageFormats().contains("png")
                 && QImageWriter::supportedImageFormats().contains("png");
    return gAvailable;
}

void ReleaseGdiPlus() { gAvailable = false; }

bool GdiPlusAvailable() { return gAvailable; }

void SetLibraryMissingForTesting(bool missing)
{
    gMissingForTesting = missing;
    if (missing)
        gAvailable = false;
}

void CheckStatus(bool ok, std::source_location where)
{
    if (!ok)
        throw EGdiPlusError(where.file_name(), static_cast<int>(where.line()));
}

TvqUnitsLoader::~TvqUnitsLoader()
{
    if (FLoaded) {
        // Take each callback off the list before it runs, so a callback that unloads itself again
        // finds nothing to do.
        while (!FUnloads.empty()) {
            Callback unload = FUnloads.back();
            FUnloads.pop_back();
            unload();
        }
    }
    FLoaded = false;
    FUnloads.clear();
}

void TvqUnitsLoader::AddCallbacks(Callback load, Callback unload)
{
    if (load) {
        load();
        FLoaded = true;
    }
    if (unload)
        FUnloads.push_back(unload);
}

void TvqUnitsLoader::RunUnloadCallback(Callback unload)
{
    const auto it = std::find(FUnloads.begin(), FUnloads.end(), unload);
    if (it == FUnloads.end())
        return;
    FUnloads.erase(it);
    unload();
}

// Nested holders (a test fixture inside a program run) share the one start-up; the outermost
// holder finalises.
static int gUnitsHolders = 0;

TvqImagingUnits::TvqImagingUnits()
{
    if (gUnitsHolders++ > 0)
        return;
    Loader().AddCallbacks(&ApiUnitLoad, &ReleaseGdiPlus);
    Loader().AddCallbacks(&PngUnitLoad, &PngUnitUnload);
}

TvqImagingUnits::~TvqImagingUnits()
{
    if (--gUnitsHolders > 0 || !gLoader)
        return;
    gLoader->RunUnloadCallback(&PngUnitUnload);
    gLoader.reset();
}

} // namespace gdiplus
