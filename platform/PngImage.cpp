/*
 * Decodes, stores, draws and encodes PNG pictures with Qt. A TvqPNGImage owns at most one
 * TvqGPImage; loading and assigning build a new image first and then swap it in, so a failure
 * keeps the old picture. An image is in one of two states: a decoded QImage alone, or a shared
 * pixel store with a QImage looking into it. Asking for pixels moves it from the first state to
 * the second. The unit load must run before pictures can find "png" in their registries, and it
 * also settles which class new images get.
 */
#include "platform/PngImage.h"

#include "platform/GdiPlus.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QMimeData>
#include <QPainter>
#include <cstring>

using gdiplus::CheckStatus;
using gdiplus::EnsureGdiPlus;

namespace {

// Until the picture unit has loaded, images are made as real ones: Qt's image I/O needs no start-up.
bool gImageClassIsNull = false;

// A sequential device has no fixed length, so the bytes ready to read stand for its size.
qint64 StreamSize(QIODevice& stream)
{
    return stream.isSequential() ? stream.bytesAvailable() : stream.size();
}

} // namespace

std::unique_ptr<TvqGPImage> NewImage()
{
    if (gImageClassIsNull)
        return std::make_unique<TvqGPNullImage>();
    return std::make_unique<TvqGPImage>();
}

bool ImageClassIsNull() { return gImageClassIsNull; }

// ---- TvqGPImage ----

void TvqGPImage::ReleaseImage()
{
    // The view goes before the store it looks into, so FImage never points at freed pixels.
    // Duplicates sharing the store keep it alive for themselves.
    FImage = QImage();
    FPixels.reset();
}

void TvqGPImage::CreateByStream(QIODevice& stream)
{
    ReleaseImage();
    // Returns quietly, with the old image already released; callers must ask HasImage.
    if (!EnsureGdiPlus() || StreamSize(stream) < 14)
        return;
    // Peeking leaves the position alone, so the chosen branch still reads from the first byte.
    const QByteArray head = stream.peek(14);
    if (head.startsWith("BM")) {
        TBitmap bitmap;
        // Going through TBitmap lets the file's bit count decide whether alpha is kept. A broken
        // bitmap raises EInvalidGraphic from there, not the decoder's error.
        bitmap.LoadFromStream(stream);
        CreateByBitmap(bitmap);
        return;
    }
    DecodeStream(stream);
}

void TvqGPImage::DecodeStream(QIODevice& stream)
{
    // The decoder works on its own copy of the bytes, so the image outlives the stream it came from.
    QByteArray data = stream.readAll();
    QBuffer buffer(&data);
    CheckStatus(buffer.open(QIODevice::ReadOnly));
    // Name the format when the signature tells it: a reader left to guess loads every image plugin.
    QByteArray format;
    if (data.startsWith("\x89PNG\r\n\x1a\n"))
        format = "png";
    else if (data.startsWith("BM"))
        format = "bmp";
    QImageReader reader(&buffer, format);
    // Detection stays on only when no signature matched; otherwise the named format is the only
    // one tried.
    reader.setAutoDetectImageFormat(format.isEmpty());
    QImage image = reader.read();
    CheckStatus(!image.isNull());
    ReleaseImage();
    // FPixels stays null for a decoded image, which is how CopyPixels knows it has to build the
    // store.
    FImage = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

void TvqGPImage::CreateByBitmap(const TBitmap& bitmap)
{
    const QImage source = bitmap.Image().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int width = bitmap.Width();
    const int height = bitmap.Height();
    auto pixels =
        std::make_shared<TvqRGBColors>(static_cast<size_t>(std::max(width, 0)) * std::max(height, 0));
    // Copied row by row into a store without gaps: with a width of 5, row 2 starts at entry 10 and
    // takes 20 bytes. A null source copies nothing, and AssignPixels then leaves no image.
    for (int y = 0; y < height && !source.isNull(); ++y)
        std::memcpy(pixels->data() + static_cast<size_t>(y) * width, source.constScanLine(y),
                    static_cast<size_t>(width) * 4);
    AssignPixels(width, height, bitmap.PixelFormat() == TPixelFormat::pf32bit, std::move(pixels));
}

// The store is shared with the caller, not copied. With alpha false its pixels are changed in
// place, which other holders of the store will see.
void TvqGPImage::CreateByPixels(int width, int height, std::shared_ptr<TvqRGBColors> pixels, bool alpha)
{
    AssignPixels(width, height, alpha, std::move(pixels));
}

void TvqGPImage::AssignPixels(int width, int height, bool alpha, std::shared_ptr<TvqRGBColors> pixels)
{
    ReleaseImage();
    // A picture of no pixels is no image (a blank bitmap assigned in, for one).
    if (width < 1 || height < 1)
        return;
    // The view built below trusts width and height, so a shorter store would be read past its end.
    CheckStatus(pixels && pixels->size() >= static_cast<size_t>(width) * height);
    // Forces full opacity: 0x00112233 becomes 0xFF112233.
    if (!alpha)
        for (quint32& p : *pixels)
            p |= 0xFF000000u;
    // FPixels must own the memory before FImage points into it, and the store must not be resized
    // while the view exists.
    FPixels = std::move(pixels);
    // Read-only view over the store: no copy, and any write would detach rather than touch it.
    FImage = QImage(reinterpret_cast<const uchar*>(FPixels->data()), width, height, width * 4,
                    QImage::Format_ARGB32_Premultiplied);
    CheckStatus(!FImage.isNull());
}

std::unique_ptr<TBitmap> TvqGPImage::MakeBitmap() const
{
    CheckStatus(HasImage());
    // The deep copy matters: without it the bitmap could share a view into FPixels and outlive the
    // store.
    return std::make_unique<TBitmap>(FImage.copy(), TPixelFormat::pf32bit);
}

// Not const, because a decoded image is switched to a pixel store on the first call; later calls
// only copy it. No image gives an empty vector.
TvqRGBColors TvqGPImage::CopyPixels()
{
    if (!HasImage())
        return {};
    if (!FPixels) {
        // The bitmap has its own pixels, so it survives CreateByBitmap releasing the image it was
        // made from.
        const std::unique_ptr<TBitmap> bitmap = MakeBitmap();
        CreateByBitmap(*bitmap);
    }
    return *FPixels;
}

void TvqGPImage::EncodePng(QIODevice& stream) const
{
    CheckStatus(HasImage());
    QImageWriter writer(&stream, "png");
    CheckStatus(writer.write(FImage));
}

QRect TvqGPImage::SampledSource(const QRect& destination, const QRect& source)
{
    int sw = source.width();
    int sh = source.height();
    const int dw = destination.width();
    const int dh = destination.height();
    if (sw < 1 || sh < 1 || dw < 1 || dh < 1)
        return {};
    // Each axis is judged alone: 16x16 drawn into 32x16 samples 15x16. A side of one pixel is
    // kept, since nothing would be left to draw.
    if (dw > sw && sw > 1)
        --sw;
    if (dh > sh && sh > 1)
        --sh;
    return {source.x(), source.y(), sw, sh};
}

void TvqGPImage::PaintRect(QPainter& graphics, const QRect& destination, const QRect& source) const
{
    if (!HasImage())
        return;
    const QRect sampled = SampledSource(destination, source);
    if (sampled.isEmpty())
        return;
    // Skip what cannot show: outside the device or the painter's clip.
    const QPaintDevice* device = graphics.device();
    CheckStatus(device != nullptr && graphics.isActive());
    // The device's bounds are in device coordinates, so the destination is transformed before
    // comparing.
    const QRect onDevice = graphics.transform().mapRect(destination);
    if (!onDevice.intersects(QRect(0, 0, device->width(), device->height())))
        return;
    // clipRegion is in logical coordinates, so here the destination is used untransformed.
    if (graphics.hasClipping() && !graphics.clipRegion().intersects(destination))
        return;
    graphics.drawImage(destination, FImage, sampled);
}

std::unique_ptr<TvqGPImage> TvqGPImage::Duplicate() const
{
    std::unique_ptr<TvqGPImage> copy = NewImage();
    // Alpha is passed as true even for opaque images: their pixels already carry full alpha, and
    // false would rewrite the store both images share.
    if (FPixels)
        copy->CreateByPixels(FImage.width(), FImage.height(), FPixels, true);
    else
        copy->FImage = FImage; // implicitly shared, like a cloned image
    return copy;
}

// ---- TvqPNGImage ----

void TvqPNGImage::ReplaceImage(std::unique_ptr<TvqGPImage> image)
{
    if (image.get() != FImage.get())
        FImage = std::move(image);
}

int TvqPNGImage::Width() const { return FImage ? FImage->Width() : 0; }

int TvqPNGImage::Height() const { return FImage ? FImage->Height() : 0; }

// Bitmaps and PNG pictures are handled here; another class is asked to copy itself in through its
// AssignTo.
void TvqPNGImage::Assign(const TGraphic& source)
{
    if (&source == this)
        return;
    if (const auto* bitmap = dynamic_cast<const TBitmap*>(&source)) {
        FromBitmap(*bitmap);
        return;
    }
    if (const auto* png = dynamic_cast<const TvqPNGImage*>(&source)) {
        // A picture without an image copies as an empty picture.
        ReplaceImage(png->FImage && png->FImage->HasImage() ? png->FImage->Duplicate() : nullptr);
        return;
    }
    TGraphic::Assign(source);
}

void TvqPNGImage::AssignTo(TGraphic& dest) const
{
    if (auto* png = dynamic_cast<TvqPNGImage*>(&dest)) {
        png->Assign(*this);
        return;
    }
    if (auto* bitmap = dynamic_cast<TBitmap*>(&dest)) {
        // The detour through a TBitmap lets the target's Assign finish the copy directly, without
        // calling back here.
        const std::unique_ptr<TBitmap> copy = ToBitmap();
        bitmap->Assign(*copy);
        return;
    }
    TGraphic::AssignTo(dest);
}

void TvqPNGImage::Draw(QPainter& canvas, const QRect& rect) const
{
    if (FImage && FImage->HasImage())
        PaintGraphics(canvas, rect, QRect(0, 0, Width(), Height()));
}

void TvqPNGImage::LoadFromStream(QIODevice& stream)
{
    if (StreamSize(stream) == 0) {
        ReplaceImage(nullptr);
        return;
    }
    // A decoding error leaves the old picture in place. Data too short to decode raises nothing,
    // so the old picture gives way to an object without an image.
    std::unique_ptr<TvqGPImage> image = NewImage();
    image->CreateByStream(stream);
    ReplaceImage(std::move(image));
}

void TvqPNGImage::SaveToStream(QIODevice& stream) const
{
    if (!FImage || !FImage->HasImage())
        return;
    // Encoded in memory first, so an encoding failure writes nothing to the stream and a short
    // write shows up in the size check.
    QByteArray data;
    QBuffer buffer(&data);
    CheckStatus(buffer.open(QIODevice::WriteOnly));
    FImage->EncodePng(buffer);
    CheckStatus(stream.write(data) == data.size());
}

void TvqPNGImage::LoadFromClipboardFormat(const QMimeData& data)
{
    const TBitmap bitmap(qvariant_cast<QImage>(data.imageData()), TPixelFormat::pf32bit);
    FromBitmap(bitmap);
}

void TvqPNGImage::SaveToClipboardFormat(QMimeData& data) const
{
    // RGB32 has no alpha, hence the white ground for transparent parts. Without an image the
    // canvas is 0 by 0, therefore null, and no painter is opened on it.
    QImage canvas(Width(), Height(), QImage::Format_RGB32);
    if (!canvas.isNull()) {
        canvas.fill(Qt::white);
        QPainter painter(&canvas);
        Draw(painter, canvas.rect());
    }
    data.setImageData(canvas);
}

// Cheap tests come first, and pixels are copied only for two different pictures of equal size. Not
// const on either side, since CopyPixels may rebuild an image.
bool TvqPNGImage::SamePixels(TvqPNGImage& other)
{
    if (Width() != other.Width() || Height() != other.Height())
        return false;
    if (Empty() || other.Empty())
        return true;
    if (this == &other)
        return true;
    // Neither FImage can be null here: a picture without one has width 0 and counted as empty
    // above.
    return FImage->CopyPixels() == other.FImage->CopyPixels();
}

std::unique_ptr<TBitmap> TvqPNGImage::ToBitmap() const
{
    if (!FImage || !FImage->HasImage())
        return std::make_unique<TBitmap>(QImage(), TPixelFormat::pf32bit);
    return FImage->MakeBitmap();
}

void TvqPNGImage::FromBitmap(const TBitmap& bitmap)
{
    EnsureGdiPlus();
    // FImage is replaced only after the new image is complete. An empty bitmap results in an
    // object without an image.
    std::unique_ptr<TvqGPImage> image = NewImage();
    image->CreateByBitmap(bitmap);
    ReplaceImage(std::move(image));
}

void TvqPNGImage::PaintDC(QPaintDevice& dc, const QRect& rect) const
{
    PaintDCRect(dc, rect, QRect(0, 0, Width(), Height()));
}

// Opens its own painter on the device for this one call. Code that already has an active painter
// should use PaintGraphics, as Draw does.
void TvqPNGImage::PaintDCRect(QPaintDevice& dc, const QRect& destination, const QRect& source) const
{
    if (!FImage || !FImage->HasImage())
        return;
    QPainter graphics(&dc);
    CheckStatus(graphics.isActive());
    PaintGraphics(graphics, destination, source);
}

void TvqPNGImage::PaintGraphics(QPainter& graphics, const QRect& destination, const QRect& source) const
{
    if (FImage)
        FImage->PaintRect(graphics, destination, source);
}

QImage ReadPngFile(const QString& fileName)
{
    QImageReader reader(fileName, "png");
    // With detection off, a file holding another format gives a null image even if its name ends
    // in .png.
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

namespace gdiplus {

void PngUnitLoad()
{
    // The stand-by class is set before the imaging layer is tried. If that fails, it stays in
    // force and "png" is not registered, so loading a .png file reports an unknown extension.
    gImageClassIsNull = true;
    if (!EnsureGdiPlus())
        return;
    gImageClassIsNull = false;
    const TGraphicFactory factory = [] { return std::make_unique<TvqPNGImage>(); };
    RegisterGraphicClass(TvqPNGImage::StaticClassName(), factory);
    TPicture::RegisterFileFormat(QStringLiteral("png"), QStringLiteral("PNG文件"),
                                 TvqPNGImage::StaticClassName(), factory);
}

void PngUnitUnload()
{
    // Both registries hold a factory, so both entries have to go; after this, form data naming the
    // class reads as an empty picture.
    TPicture::UnregisterFileFormats(TvqPNGImage::StaticClassName());
    UnregisterGraphicClass(TvqPNGImage::StaticClassName());
}

} // namespace gdiplus
