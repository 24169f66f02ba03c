#include "platform/GdiPlus.h"

#include "platform/PngImage.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <algorithm>
#include <filesystem>

namespace gdiplus {

namespace {

bool gAvailable = false;
bool gMissingForTesting = false;
// Made by the first holder of the units and ended by the last. A process that exits while a holder
// is alive (a library may end it on a fatal error) leaves it to the system: by then the statics
// the unload callbacks touch, the picture formats among them, may be gone already.
TvqUnitsLoader* gLoader = nullptr;

std::string FormatFailure(const char* file, int line)
{
    return std::string(EGdiPlusError::Message()) + " (" + std::filesystem::path(file).filename().string() +
        ", line " + std::to_string(line) + ")";
}

TvqUnitsLoader& Loader()
{
    if (!gLoader)
        gLoader = new TvqUnitsLoader;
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
    // Qt's PNG support is built into QtGui, but check for it as the old code checked its library:
    // by decoding a one-pixel picture. Naming the format keeps Qt from loading every image plugin
    // to ask which formats they serve, which would cost start-up time and memory.
    static const char kOnePixel[] =
        "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x01"
        "\x00\x00\x00\x01\x08\x06\x00\x00\x00\x1f\x15\xc4\x89\x00\x00\x00\x0b\x49\x44\x41"
        "\x54\x78\x9c\x63\x60\x00\x02\x00\x00\x05\x00\x01\x7a\x5e\xab\x3f\x00\x00\x00\x00"
        "\x49\x45\x4e\x44\xae\x42\x60\x82";
    QByteArray bytes = QByteArray::fromRawData(kOnePixel, sizeof kOnePixel - 1);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "png");
    reader.setAutoDetectImageFormat(false);
    const bool ok = reader.read().size() == QSize(1, 1);
    gAvailable = ok;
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
    delete gLoader;
    gLoader = nullptr;
}

} // namespace gdiplus
