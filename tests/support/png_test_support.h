#pragma once
// Picture helpers shared by the PNG, image-button and gallery tests.
#include "platform/PngImage.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QRect>
#include <memory>

namespace pngtest {

inline QByteArray EncodePng(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "png").write(image);
    return bytes;
}

inline QImage Solid(int w, int h, QColor color)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

inline TPicture PictureOf(const QImage& image)
{
    auto png = std::make_unique<TvqPNGImage>();
    png->LoadFromBytes(EncodePng(image));
    TPicture picture;
    picture.SetGraphic(std::move(png));
    return picture;
}

// The bounding box of the pixels of exactly this colour (alpha ignored), or an empty rectangle.
inline QRect BoxOf(const QImage& image, QColor color)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    QRect box;
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x)
            if ((rgb.pixel(x, y) & 0xFFFFFF) == (color.rgb() & 0xFFFFFF))
                box = box.united(QRect(x, y, 1, 1));
    return box;
}

} // namespace pngtest
