#pragma once
// Graphics and pictures in the roles the class library gave them: a graphic is one picture format
// (bitmap, PNG), a picture holds at most one graphic and can copy, stream and draw it. Formats
// register themselves by class name (for form data) and by file extension.
#include <QImage>
#include <QString>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

class QIODevice;
class QMimeData;
class QPainter;
class QRect;

// A graphic cannot be assigned to or from another class.
class EConvertError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Picture data that its class cannot read, or a file of no known picture format.
class EInvalidGraphic : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TGraphic {
public:
    virtual ~TGraphic() = default;
    // The class name written into form data ("TBitmap", "TvqPNGImage").
    virtual QString ClassName() const = 0;
    // A new, empty graphic of the same class.
    virtual std::unique_ptr<TGraphic> NewEmpty() const = 0;

    // Copies source into this graphic. The default hands the job to source.AssignTo(*this) and
    // raises EConvertError when that cannot do it either.
    virtual void Assign(const TGraphic& source);
    // Copies this graphic into dest; the default raises EConvertError.
    virtual void AssignTo(TGraphic& dest) const;

    virtual void Draw(QPainter& canvas, const QRect& rect) const = 0;
    virtual bool Empty() const = 0;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual void SetWidth(int value) = 0;
    virtual void SetHeight(int value) = 0;
    virtual bool Transparent() const { return false; }

    virtual void LoadFromStream(QIODevice& stream) = 0;
    virtual void SaveToStream(QIODevice& stream) const = 0;
    void LoadFromBytes(const QByteArray& data);
    QByteArray SaveToBytes() const;

    virtual void LoadFromClipboardFormat(const QMimeData& data) = 0;
    virtual void SaveToClipboardFormat(QMimeData& data) const = 0;

protected:
    TGraphic() = default;
    [[noreturn]] void AssignError(const TGraphic* source) const;
};

enum class TPixelFormat { pf24bit, pf32bit };

// A device-independent bitmap. pf32bit keeps its alpha channel; pf24bit is opaque.
class TBitmap : public TGraphic {
public:
    TBitmap() = default;
    TBitmap(const QImage& image, TPixelFormat format);

    QString ClassName() const override { return QStringLiteral("TBitmap"); }
    std::unique_ptr<TGraphic> NewEmpty() const override { return std::make_unique<TBitmap>(); }
    void Assign(const TGraphic& source) override;
    void AssignTo(TGraphic& dest) const override;
    void Draw(QPainter& canvas, const QRect& rect) const override;
    bool Empty() const override { return FImage.isNull() || FImage.width() < 1 || FImage.height() < 1; }
    int Width() const override { return FImage.width(); }
    int Height() const override { return FImage.height(); }
    void SetWidth(int value) override;
    void SetHeight(int value) override;
    // Reads a "BM" bitmap file; a bitmap with 32 bits per pixel keeps its alpha channel.
    void LoadFromStream(QIODevice& stream) override;
    void SaveToStream(QIODevice& stream) const override;
    void LoadFromClipboardFormat(const QMimeData& data) override;
    void SaveToClipboardFormat(QMimeData& data) const override;

    TPixelFormat PixelFormat() const { return FPixelFormat; }
    void SetPixelFormat(TPixelFormat value);
    // ARGB32 premultiplied for pf32bit, RGB32 for pf24bit.
    const QImage& Image() const { return FImage; }
    void SetImage(const QImage& image, TPixelFormat format);

private:
    QImage FImage;
    TPixelFormat FPixelFormat = TPixelFormat::pf24bit;
};

// Graphic classes known by name, for pictures in form data.
using TGraphicFactory = std::function<std::unique_ptr<TGraphic>()>;
void RegisterGraphicClass(const QString& className, TGraphicFactory factory);
void UnregisterGraphicClass(const QString& className);
bool GraphicClassRegistered(const QString& className);

struct TFileFormat {
    QString Extension; // lower case, without the dot
    QString Description;
    QString ClassName;
    TGraphicFactory Factory;
};

class TPicture {
public:
    TPicture() = default;
    TPicture(const TPicture& other) { Assign(other); }
    TPicture& operator=(const TPicture& other)
    {
        Assign(other);
        return *this;
    }

    TGraphic* Graphic() const { return FGraphic.get(); }
    void SetGraphic(std::unique_ptr<TGraphic> graphic) { FGraphic = std::move(graphic); }
    // A copy of the source's graphic, or no graphic when the source has none.
    void Assign(const TPicture& source);
    void Assign(const TGraphic* source);
    // True when the picture holds a graphic that is not empty.
    bool HasGraphic() const { return FGraphic && !FGraphic->Empty(); }
    int Width() const { return FGraphic ? FGraphic->Width() : 0; }
    int Height() const { return FGraphic ? FGraphic->Height() : 0; }

    // Form data: a length byte, the graphic's class name, then the graphic's own data. A class that
    // is not registered yields an empty picture; its data is skipped.
    void ReadData(const QByteArray& data);
    QByteArray WriteData() const;
    // Picks the graphic class by the file's extension among the registered file formats.
    // Raises EInvalidGraphic for an unknown extension or a file that cannot be opened.
    void LoadFromFile(const QString& fileName);

    static void RegisterFileFormat(const QString& extension, const QString& description,
                                   const QString& className, TGraphicFactory factory);
    // Removes every file format served by the class.
    static void UnregisterFileFormats(const QString& className);
    static std::vector<TFileFormat> FileFormats();

private:
    std::unique_ptr<TGraphic> FGraphic;
};
