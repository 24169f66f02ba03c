/*
 * Keeps bitmaps and the pictures that hold them, and lets other graphic classes join by
 * registering a factory. A picture owns its graphic outright: it makes an empty one through a
 * factory or NewEmpty, fills it, and only then takes it in. Both loaders, by class name and by
 * file extension, search the same format list, which lives for the whole program and can change
 * while it runs. Copying between classes is tried from the target's side first, then from the
 * source's side, and ends in EConvertError when neither knows the other.
 */
#include "platform/Picture.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImageWriter>
#include <QMimeData>
#include <QPainter>

namespace {

// Built on the first call, so code that registers during static initialisation finds it ready. A
// name is held once: registering it again replaces the factory.
QHash<QString, TGraphicFactory>& ClassRegistry()
{
    static QHash<QString, TGraphicFactory> registry{
        {QStringLiteral("TBitmap"), [] { return std::make_unique<TBitmap>(); }}};
    return registry;
}

// Searched from the front, so order matters. Unlike the class registry it may hold several entries
// for one extension or class.
std::vector<TFileFormat>& FormatRegistry()
{
    static std::vector<TFileFormat> formats{{QStringLiteral("bmp"), QStringLiteral("Bitmaps"),
                                             QStringLiteral("TBitmap"),
                                             [] { return std::make_unique<TBitmap>(); }}};
    return formats;
}

} // namespace

// ---- TGraphic ----

void TGraphic::Assign(const TGraphic& source) { source.AssignTo(*this); }

// The end of the chain: dest raises the error, so the message names this graphic as the source and
// dest as the target.
void TGraphic::AssignTo(TGraphic& dest) const { dest.AssignError(this); }

void TGraphic::AssignError(const TGraphic* source) const
{
    const QString from = source ? source->ClassName() : QStringLiteral("nil");
    throw EConvertError(QStringLiteral("Cannot assign a %1 to a %2").arg(from, ClassName()).toStdString());
}

void TGraphic::LoadFromBytes(const QByteArray& data)
{
    // QBuffer needs a non-const array. The copy shares its bytes with data until one of them is
    // written to.
    QByteArray copy = data;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    LoadFromStream(buffer);
}

QByteArray TGraphic::SaveToBytes() const
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    SaveToStream(buffer);
    return data;
}

// ---- TBitmap ----

TBitmap::TBitmap(const QImage& image, TPixelFormat format) { SetImage(image, format); }

void TBitmap::SetImage(const QImage& image, TPixelFormat format)
{
    // image may be FImage itself, as when SetPixelFormat calls. That works because convertToFormat
    // finishes a separate result before FImage is assigned.
    FPixelFormat = format;
    if (image.isNull())
        FImage = QImage();
    else
        FImage = image.convertToFormat(format == TPixelFormat::pf32bit ? QImage::Format_ARGB32_Premultiplied
                                                                       : QImage::Format_RGB32);
}

// Going to pf24bit drops the alpha channel, and going back to pf32bit does not restore it: the
// pixels come back opaque.
void TBitmap::SetPixelFormat(TPixelFormat value)
{
    if (value != FPixelFormat)
        SetImage(FImage, value);
}

void TBitmap::Assign(const TGraphic& source)
{
    if (const auto* bitmap = dynamic_cast<const TBitmap*>(&source)) {
        if (bitmap != this) {
            FImage = bitmap->FImage;
            FPixelFormat = bitmap->FPixelFormat;
        }
        return;
    }
    // Another class gets its chance here: a PNG picture, for one, fills this bitmap through its
    // own AssignTo.
    TGraphic::Assign(source);
}

void TBitmap::AssignTo(TGraphic& dest) const
{
    if (auto* bitmap = dynamic_cast<TBitmap*>(&dest)) {
        // Cannot loop back here, because Assign handles a bitmap source itself and returns.
        bitmap->Assign(*this);
        return;
    }
    TGraphic::AssignTo(dest);
}

void TBitmap::Draw(QPainter& canvas, const QRect& rect) const
{
    if (!Empty())
        canvas.drawImage(rect, FImage);
}

// Changes the canvas without scaling: going from 10 to 12 adds two white columns at the right,
// going to 8 cuts two off. The new image takes the old one's format, so FPixelFormat still
// describes it.
void TBitmap::SetWidth(int value)
{
    if (value == Width() || value < 0)
        return;
    QImage resized(value, std::max(Height(), 0), FImage.isNull() ? QImage::Format_RGB32 : FImage.format());
    resized.fill(Qt::white);
    if (!FImage.isNull()) {
        QPainter p(&resized);
        p.drawImage(0, 0, FImage);
    }
    FImage = resized;
}

void TBitmap::SetHeight(int value)
{
    if (value == Height() || value < 0)
        return;
    QImage resized(std::max(Width(), 0), value, FImage.isNull() ? QImage::Format_RGB32 : FImage.format());
    resized.fill(Qt::white);
    if (!FImage.isNull()) {
        QPainter p(&resized);
        p.drawImage(0, 0, FImage);
    }
    FImage = resized;
}

void TBitmap::LoadFromStream(QIODevice& stream)
{
    const QByteArray data = stream.readAll();
    QImage image;
    // Both checks come before SetImage, so bad data raises and leaves the present bitmap as it
    // was.
    if (!data.startsWith("BM") || !image.loadFromData(data, "BMP"))
        throw EInvalidGraphic("Bitmap image is not valid");
    // biBitCount of the info header tells whether the alpha byte means anything.
    int bitCount = 24;
    // The count is a little-endian word at offsets 28 and 29, hence the need for 30 bytes. Bytes
    // 0x20 0x00 give 32 and select pf32bit; other counts select pf24bit.
    if (data.size() >= 30)
        bitCount = static_cast<unsigned char>(data[28]) | (static_cast<unsigned char>(data[29]) << 8);
    SetImage(image, bitCount == 32 ? TPixelFormat::pf32bit : TPixelFormat::pf24bit);
}

void TBitmap::SaveToStream(QIODevice& stream) const
{
    if (Empty())
        return;
    QImageWriter writer(&stream, "BMP");
    if (!writer.write(FImage))
        throw EInvalidGraphic("Bitmap image could not be written");
}

void TBitmap::LoadFromClipboardFormat(const QMimeData& data)
{
    // Without an image on the clipboard the cast gives a null QImage, and the bitmap becomes
    // empty.
    SetImage(qvariant_cast<QImage>(data.imageData()), TPixelFormat::pf32bit);
}

void TBitmap::SaveToClipboardFormat(QMimeData& data) const { data.setImageData(FImage); }

// ---- registries ----

void RegisterGraphicClass(const QString& className, TGraphicFactory factory)
{
    ClassRegistry().insert(className, std::move(factory));
}

void UnregisterGraphicClass(const QString& className) { ClassRegistry().remove(className); }

bool GraphicClassRegistered(const QString& className) { return ClassRegistry().contains(className); }

void TPicture::RegisterFileFormat(const QString& extension, const QString& description,
                                  const QString& className, TGraphicFactory factory)
{
    // A new format goes in front, so the latest registration for an extension or class wins the
    // search. The extension is lowered because LoadFromFile lowers the file's suffix before
    // comparing.
    FormatRegistry().insert(FormatRegistry().begin(),
                            TFileFormat{extension.toLower(), description, className, std::move(factory)});
}

void TPicture::UnregisterFileFormats(const QString& className)
{
    std::erase_if(FormatRegistry(), [&](const TFileFormat& f) { return f.ClassName == className; });
}

std::vector<TFileFormat> TPicture::FileFormats() { return FormatRegistry(); }

// ---- TPicture ----

void TPicture::Assign(const TPicture& source)
{
    if (&source != this)
        Assign(source.Graphic());
}

void TPicture::Assign(const TGraphic* source)
{
    // Also covers two nulls. Without it, assigning a picture its own graphic would make a needless
    // copy.
    if (source == FGraphic.get())
        return;
    if (!source) {
        FGraphic.reset();
        return;
    }
    // NewEmpty keeps the source's class. If the copy raises, FGraphic still holds the old graphic.
    std::unique_ptr<TGraphic> copy = source->NewEmpty();
    copy->Assign(*source);
    FGraphic = std::move(copy);
}

void TPicture::ReadData(const QByteArray& data)
{
    // Cleared first, so each early return and each exception below leaves the picture empty,
    // unlike LoadFromFile.
    FGraphic.reset();
    if (data.isEmpty())
        return;
    // Read as unsigned, or a length above 127 would turn negative. For "TBitmap" the byte is 7,
    // the name fills offsets 1 to 7 and the graphic's data starts at 8.
    const int nameLength = static_cast<unsigned char>(data[0]);
    if (data.size() < 1 + nameLength)
        throw EInvalidGraphic("Picture data is truncated");
    const QString className = QString::fromLatin1(data.mid(1, nameLength));
    const auto& formats = FormatRegistry();
    const auto it = std::find_if(formats.begin(), formats.end(),
                                 [&](const TFileFormat& f) { return f.ClassName == className; });
    if (it == formats.end())
        return; // unknown class: the picture stays empty
    std::unique_ptr<TGraphic> graphic = it->Factory();
    graphic->LoadFromBytes(data.mid(1 + nameLength));
    FGraphic = std::move(graphic);
}

QByteArray TPicture::WriteData() const
{
    QByteArray data;
    if (!FGraphic)
        return data;
    const QByteArray name = FGraphic->ClassName().toLatin1();
    // One byte holds the length, so a class name must not exceed 255 characters.
    data.append(static_cast<char>(name.size()));
    data.append(name);
    data.append(FGraphic->SaveToBytes());
    return data;
}

void TPicture::LoadFromFile(const QString& fileName)
{
    // Only the part after the last dot counts: "a.b.BMP" gives "bmp". An unknown extension is
    // reported before the file is opened.
    const QString ext = QFileInfo(fileName).suffix().toLower();
    const auto& formats = FormatRegistry();
    const auto it = std::find_if(formats.begin(), formats.end(),
                                 [&](const TFileFormat& f) { return f.Extension == ext; });
    if (it == formats.end())
        throw EInvalidGraphic(QStringLiteral("Unknown picture file extension (.%1)").arg(ext).toStdString());
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EInvalidGraphic(QStringLiteral("Cannot open file \"%1\"").arg(fileName).toStdString());
    std::unique_ptr<TGraphic> graphic = it->Factory();
    graphic->LoadFromStream(file);
    // Reached only after a complete load, so a failure keeps the previous graphic.
    FGraphic = std::move(graphic);
}
