#pragma once
// PNG pictures with an alpha channel, as graphics a TPicture can hold, stream and draw.
#include "platform/Picture.h"

#include <QImage>
#include <QRect>
#include <memory>
#include <vector>

class QPaintDevice;

// One 32-bit pixel per entry, rows top-down, bytes blue, green, red, alpha (premultiplied).
using TvqRGBColors = std::vector<quint32>;

// One decoded image plus, when it was made from pixels, the pixel store it draws from. Duplicates of
// an image made from pixels share that store; decoded images share Qt's own implicitly shared data.
class TvqGPImage {
public:
    TvqGPImage() = default;
    virtual ~TvqGPImage() = default;
    TvqGPImage(const TvqGPImage&) = delete;
    TvqGPImage& operator=(const TvqGPImage&) = delete;

    // Fewer than 14 bytes, or no imaging layer: an object without an image. Data starting with "BM"
    // is read as a bitmap; anything else is decoded (PNG and every other format Qt reads).
    // Undecodable data raises gdiplus::EGdiPlusError.
    void CreateByStream(QIODevice& stream);
    void CreateByBitmap(const TBitmap& bitmap);
    void CreateByPixels(int width, int height, std::shared_ptr<TvqRGBColors> pixels, bool alpha);
    virtual void ReleaseImage();

    bool HasImage() const { return !FImage.isNull(); }
    int Width() const { return FImage.width(); }
    int Height() const { return FImage.height(); }
    const QImage& Image() const { return FImage; }
    bool HasPixelStore() const { return FPixels != nullptr; }
    const std::shared_ptr<TvqRGBColors>& PixelStore() const { return FPixels; }

    // A new 32-bit bitmap of the image (transparent pixels stay transparent).
    std::unique_ptr<TBitmap> MakeBitmap() const;
    // A copy of the pixels; an image decoded from a stream is first rebuilt from its own pixels.
    TvqRGBColors CopyPixels();
    void EncodePng(QIODevice& stream) const;
    // Draws source into destination by the image's alpha; see SampledSource for the source rule.
    void PaintRect(QPainter& graphics, const QRect& destination, const QRect& source) const;
    std::unique_ptr<TvqGPImage> Duplicate() const;

    // An enlarged picture is sampled one pixel short of its right and bottom edges. Returns an
    // empty rectangle when nothing is to be drawn.
    static QRect SampledSource(const QRect& destination, const QRect& source);

protected:
    void DecodeStream(QIODevice& stream);
    void AssignPixels(int width, int height, bool alpha, std::shared_ptr<TvqRGBColors> pixels);

private:
    std::shared_ptr<TvqRGBColors> FPixels;
    QImage FImage;
};

// The stand-by image class used while the imaging layer is missing.
class TvqGPNullImage : public TvqGPImage {};

// The class every new image is made of: TvqGPImage once the imaging layer is up, else the stand-by.
std::unique_ptr<TvqGPImage> NewImage();
bool ImageClassIsNull();

class TvqPNGImage : public TGraphic {
public:
    TvqPNGImage() = default;
    TvqPNGImage(const TvqPNGImage& other) : TGraphic() { Assign(other); }
    ~TvqPNGImage() override = default;

    static QString StaticClassName() { return QStringLiteral("TvqPNGImage"); }
    QString ClassName() const override { return StaticClassName(); }
    std::unique_ptr<TGraphic> NewEmpty() const override { return std::make_unique<TvqPNGImage>(); }

    // From a bitmap or another PNG picture; a PNG picture without an image leaves this one empty.
    void Assign(const TGraphic& source) override;
    // Into another PNG picture or a bitmap.
    void AssignTo(TGraphic& dest) const override;
    void Draw(QPainter& canvas, const QRect& rect) const override;
    bool Empty() const override { return Width() < 1 || Height() < 1; }
    int Width() const override;
    int Height() const override;
    // A PNG picture cannot be resized.
    void SetWidth(int) override {}
    void SetHeight(int) override {}
    bool Transparent() const override { return true; }

    // An empty stream leaves no image; otherwise the image is made from the rest of the stream.
    void LoadFromStream(QIODevice& stream) override;
    // Writes the image as a PNG file; nothing without an image.
    void SaveToStream(QIODevice& stream) const override;
    // The clipboard's image as a 32-bit bitmap.
    void LoadFromClipboardFormat(const QMimeData& data) override;
    // The picture drawn over white.
    void SaveToClipboardFormat(QMimeData& data) const override;

    // Same size and, unless empty, the same four bytes in every pixel.
    bool SamePixels(TvqPNGImage& other);
    // A 32-bit bitmap of the picture (an empty bitmap when there is no image).
    std::unique_ptr<TBitmap> ToBitmap() const;
    void FromBitmap(const TBitmap& bitmap);
    void PaintDC(QPaintDevice& dc, const QRect& rect) const;
    void PaintDCRect(QPaintDevice& dc, const QRect& destination, const QRect& source) const;
    void PaintGraphics(QPainter& graphics, const QRect& destination, const QRect& source) const;

    TvqGPImage* Image() const { return FImage.get(); }

private:
    void ReplaceImage(std::unique_ptr<TvqGPImage> image);
    std::unique_ptr<TvqGPImage> FImage;
};

// A PNG file or resource read as PNG only, without asking Qt's image plugins (which would load
// them all); a null image when it cannot be read.
QImage ReadPngFile(const QString& fileName);

namespace gdiplus {
// The picture classes' unit load and unload (registers / removes "png"); run by TvqImagingUnits.
void PngUnitLoad();
void PngUnitUnload();
} // namespace gdiplus
