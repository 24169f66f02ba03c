/*
 * Checks how TvqPNGImage loads, saves, draws, copies and converts pictures, and how the imaging
 * units register the PNG format and withdraw it again. The helpers build a known picture, encode
 * it in memory as PNG or BMP bytes and load it back, so a result can be compared pixel by pixel
 * with what went in. The picture tests share a fixture that keeps the imaging units loaded for the
 * length of a test. The tests of loading and unloading create the units in inner scopes instead,
 * because they look at process-wide state both inside such a scope and after it has ended.
 */
#include "platform/GdiPlus.h"
#include "platform/PngImage.h"
#include "tests/support/png_test_support.h"

#include <QBuffer>
#include <cstdlib>
#include <QMimeData>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace pngtest;

namespace {

// Google Test builds a fresh fixture for each test, so units is constructed before the body runs
// and destroyed only after the body's local pictures are gone.
class PngImage : public ::testing::Test {
protected:
    gdiplus::TvqImagingUnits units;
};

// 150 x 30 with a transparent left half and a half-transparent corner, like the button artwork.
QImage ButtonArt()
{
    QImage image(150, 30, QImage::Format_ARGB32);
    image.fill(QColor(40, 110, 200, 255));
    // Only the ten leftmost columns are cleared: (0, 0) serves as the transparent probe, while
    // (20, 10) and (50, 10) read as opaque blue.
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 10; ++x)
            image.setPixelColor(x, y, QColor(0, 0, 0, 0));
    // Alpha 128 in the bottom right pixel tells real blending apart from a plain choice between
    // opaque and clear.
    image.setPixelColor(149, 29, QColor(255, 0, 0, 128));
    return image;
}

std::unique_ptr<TvqPNGImage> Loaded(const QByteArray& bytes)
{
    // If LoadFromBytes throws, the unique_ptr frees the picture and the exception travels on to
    // the test.
    auto png = std::make_unique<TvqPNGImage>();
    png->LoadFromBytes(bytes);
    return png;
}

QByteArray EncodeBmp(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "bmp").write(image);
    return bytes;
}

// A 32-bit bottom-up bitmap with a version-4 header whose masks include alpha (Qt writes only 24 bits).
QByteArray EncodeBmp32(const QImage& source)
{
    // ARGB32 guarantees unpremultiplied 0xAARRGGBB values, which is the layout the masks below
    // describe.
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    const int headerSize = 14 + 108;
    // Rows need no padding, since four bytes per pixel already end on a four-byte boundary. For
    // the 150 x 30 art this is 18000 bytes, and the whole file is 122 + 18000 = 18122.
    const int imageSize = image.width() * image.height() * 4;
    // Starting from zeros means the header fields not written below are valid as they stand.
    QByteArray bytes(headerSize + imageSize, '\0');
    auto put16 = [&](int at, quint16 v) {
        bytes[at] = char(v & 0xFF);
        bytes[at + 1] = char(v >> 8);
    };
    // BMP fields are little-endian whatever the host is: the red mask 0x00FF0000 is stored as 00
    // 00 FF 00.
    auto put32 = [&](int at, quint32 v) {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = char((v >> (8 * i)) & 0xFF);
    };
    bytes[0] = 'B';
    bytes[1] = 'M';
    put32(2, bytes.size());
    put32(10, headerSize);
    put32(14, 108);
    put32(18, image.width());
    // A positive height declares the rows bottom-up, so the copy loop has to store the last image
    // row first.
    put32(22, image.height());
    put16(26, 1);
    put16(28, 32);
    put32(30, 3); // BI_BITFIELDS
    put32(34, imageSize);
    put32(54, 0x00FF0000); // red, green, blue, alpha masks
    put32(58, 0x0000FF00);
    put32(62, 0x000000FF);
    put32(66, 0xFF000000);
    put32(70, 0x73524742); // 'sRGB'
    for (int y = 0; y < image.height(); ++y) {
        // File row 0 takes image row 29 of the 30-row art, and file row 29 takes image row 0.
        const auto* row = reinterpret_cast<const quint32*>(image.constScanLine(image.height() - 1 - y));
        for (int x = 0; x < image.width(); ++x)
            put32(headerSize + (y * image.width() + x) * 4, row[x]);
    }
    return bytes;
}

// Pixels the way a PNG picture keeps them, for comparing with what was encoded.
QImage Premultiplied(const QImage& image)
{
    // Alpha 128 turns red 255 into 128 here. The format matters as well, because QImage's equality
    // is false for images of different formats.
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

TEST_F(PngImage, LoadsPngWithAlphaAndReportsItsSize)
{
    const auto png = Loaded(EncodePng(ButtonArt()));
    EXPECT_EQ(png->Width(), 150);
    EXPECT_EQ(png->Height(), 30);
    EXPECT_FALSE(png->Empty());
    EXPECT_TRUE(png->Transparent());
    ASSERT_NE(png->Image(), nullptr);
    EXPECT_EQ(png->Image()->Image(), Premultiplied(ButtonArt()));
}

TEST_F(PngImage, EmptyAndShortStreamsGiveEmptyPictures)
{
    // Starting from a loaded picture shows that an empty stream drops the old image instead of
    // leaving it in place.
    auto png = Loaded(EncodePng(ButtonArt()));
    png->LoadFromBytes(QByteArray());
    EXPECT_EQ(png->Image(), nullptr) << "an empty stream leaves no image";
    EXPECT_TRUE(png->Empty());

    // Thirteen bytes hold the 8-byte PNG signature, the first chunk's 4-byte length and one byte
    // of its type: the start of a real PNG, but nothing that can be decoded.
    const QByteArray thirteen = EncodePng(ButtonArt()).left(13);
    png->LoadFromBytes(thirteen);
    ASSERT_NE(png->Image(), nullptr) << "a short stream gives an image object without an image";
    EXPECT_FALSE(png->Image()->HasImage());
    EXPECT_TRUE(png->Empty());
    EXPECT_EQ(png->Width(), 0);
    EXPECT_EQ(png->Height(), 0);
}

TEST_F(PngImage, UndecodableDataRaisesTheImagingFailure)
{
    TvqPNGImage png;
    try {
        // Unlike the 13-byte stream above, these 28 bytes raise an error instead of giving an
        // empty picture.
        png.LoadFromBytes(QByteArray("this is not a picture at all"));
        FAIL() << "no exception";
    } catch (const gdiplus::EGdiPlusError& e) {
        // rfind with position 0 can match only at the start, so this is a prefix test. The rest of
        // the message varies and is left out of the comparison.
        EXPECT_EQ(std::string(e.what()).rfind("Invalid operation in GDI+ (", 0), 0u) << e.what();
        EXPECT_NE(std::string(e.what()).find(", line "), std::string::npos);
    }
}

TEST_F(PngImage, BitmapStreamsAreOpaqueUnlessThirtyTwoBits)
{
    QImage art = ButtonArt();
    // 24 bits: every pixel comes out opaque.
    const QByteArray bmp24 = EncodeBmp(art.convertToFormat(QImage::Format_RGB888));
    // Stops the test here if Qt wrote no bitmap, so a failed encoder is not mistaken for a loading
    // error.
    ASSERT_TRUE(bmp24.startsWith("BM"));
    const auto opaque = Loaded(bmp24);
    ASSERT_EQ(opaque->Width(), 150);
    EXPECT_TRUE(opaque->Image()->HasPixelStore()) << "made from the bitmap's pixels";
    EXPECT_EQ(qAlpha(opaque->Image()->Image().pixel(0, 0)), 255);
    EXPECT_EQ(qAlpha(opaque->Image()->Image().pixel(149, 29)), 255);

    // 32 bits: the alpha channel is kept.
    const auto withAlpha = Loaded(EncodeBmp32(art));
    ASSERT_EQ(withAlpha->Width(), 150);
    // (0, 0) lies in the cleared strip and (20, 10) outside it, so both ends of the alpha range
    // are checked.
    EXPECT_EQ(qAlpha(withAlpha->Image()->Image().pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(withAlpha->Image()->Image().pixel(20, 10)), 255);
}

TEST_F(PngImage, SavesAsPngAndReadsBackTheSamePixels)
{
    const auto png = Loaded(EncodePng(ButtonArt()));
    const QByteArray saved = png->SaveToBytes();
    EXPECT_TRUE(saved.startsWith("\x89PNG\r\n\x1a\n"));
    const auto again = Loaded(saved);
    // Compares decoded pixels, not files, since two encoders may compress the same picture into
    // different bytes.
    EXPECT_TRUE(png->SamePixels(*again));

    TvqPNGImage blank;
    EXPECT_TRUE(blank.SaveToBytes().isEmpty()) << "no image writes nothing";
}

TEST_F(PngImage, SizeCannotBeChanged)
{
    auto png = Loaded(EncodePng(ButtonArt()));
    // Setting a size is ignored without an exception, whether it would shrink or enlarge the
    // picture.
    png->SetWidth(10);
    png->SetHeight(300);
    EXPECT_EQ(png->Width(), 150);
    EXPECT_EQ(png->Height(), 30);
}

TEST(PngSampling, EnlargedPicturesLoseTheirLastRowAndColumn)
{
    struct Case {
        QRect dest, source, expected;
    };
    // Each axis is judged by itself. Stretching 10 pixels to 20 samples only 9 of them, while 10
    // to 5 or 10 to 10 samples all 10, so a 20 x 5 destination gives 9 x 10. A source one pixel
    // wide is not cut to nothing, and a destination without width or height gives an empty
    // rectangle.
    const Case cases[] = {
        {{0, 0, 20, 20}, {0, 0, 10, 10}, {0, 0, 9, 9}}, // enlarged: one pixel short
        {{0, 0, 5, 5}, {0, 0, 10, 10}, {0, 0, 10, 10}}, // reduced: all of it
        {{0, 0, 10, 10}, {0, 0, 10, 10}, {0, 0, 10, 10}}, // same size
        {{0, 0, 20, 5}, {0, 0, 10, 10}, {0, 0, 9, 10}}, // wider only
        {{0, 0, 20, 20}, {0, 0, 1, 1}, {0, 0, 1, 1}}, // a single pixel stays whole
        {{3, 4, 0, 20}, {0, 0, 10, 10}, {}}, // no width: nothing
        {{3, 4, 20, 0}, {0, 0, 10, 10}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TvqGPImage::SampledSource(c.dest, c.source), c.expected)
            << c.dest.width() << "x" << c.dest.height();
}

TEST_F(PngImage, DrawingTenByTenIntoTwentyNeverShowsTheLastRowOrColumn)
{
    QImage source(10, 10, QImage::Format_ARGB32);
    source.fill(Qt::blue);
    // Column 9 and row 9 become red, exactly the pixels an enlarged draw must leave out.
    for (int i = 0; i < 10; ++i) {
        source.setPixelColor(9, i, Qt::red);
        source.setPixelColor(i, 9, Qt::red);
    }
    const auto png = Loaded(EncodePng(source));

    QImage target(20, 20, QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::white);
    {
        // The inner scope ends the painter, so drawing is finished before the target's pixels are
        // read.
        QPainter painter(&target);
        png->Draw(painter, QRect(0, 0, 20, 20));
    }
    EXPECT_TRUE(BoxOf(target, Qt::red).isEmpty()) << "the red edge was sampled";
    // The 9 x 9 blue part is stretched over the full 20 x 20, so the dropped row and column leave
    // no white gap at the edge.
    EXPECT_EQ(BoxOf(target, Qt::blue), QRect(0, 0, 20, 20));

    // Unscaled, every pixel lands where it is, blended by alpha over the canvas.
    target.fill(Qt::white);
    {
        QPainter painter(&target);
        png->Draw(painter, QRect(5, 5, 10, 10));
    }
    // Red now fills column 14 and row 14 of the target. Those two lines reach from (14, 5) to (5,
    // 14), so their bounding box is the whole drawn square.
    EXPECT_EQ(BoxOf(target, Qt::red), QRect(5, 5, 10, 10));
}

TEST_F(PngImage, ZeroSizedOrOffDeviceDestinationsDrawNothing)
{
    const auto png = Loaded(EncodePng(Solid(10, 10, Qt::red)));
    QImage target(20, 20, QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::white);
    QPainter painter(&target);
    EXPECT_NO_THROW(png->Draw(painter, QRect(0, 0, 0, 10)));
    EXPECT_NO_THROW(png->Draw(painter, QRect(0, 0, 10, 0)));
    EXPECT_NO_THROW(png->Draw(painter, QRect(100, 100, 10, 10)));
    // Ends painting by hand, because the painter shares its scope with the check that reads the
    // target.
    painter.end();
    EXPECT_TRUE(BoxOf(target, Qt::red).isEmpty());
}

TEST_F(PngImage, AssignCopiesAndAnEmptySourceEndsEmpty)
{
    const auto source = Loaded(EncodePng(ButtonArt()));
    TvqPNGImage copy;
    copy.Assign(*source);
    EXPECT_TRUE(copy.SamePixels(*source));

    TvqPNGImage empty;
    // The copy already holds the button picture, so this also proves that assigning an empty
    // source clears what was there.
    copy.Assign(empty);
    EXPECT_TRUE(copy.Empty());
    EXPECT_EQ(copy.Image(), nullptr);

    // AssignTo another PNG picture goes through the same road.
    source->AssignTo(copy);
    EXPECT_TRUE(copy.SamePixels(*source));
}

TEST_F(PngImage, DuplicatesOfPixelImagesShareTheStore)
{
    TBitmap bitmap(ButtonArt(), TPixelFormat::pf32bit);
    TvqPNGImage fromBitmap;
    fromBitmap.Assign(bitmap);
    TvqPNGImage copy;
    copy.Assign(fromBitmap);
    ASSERT_TRUE(copy.Image()->HasPixelStore());
    EXPECT_EQ(copy.Image()->PixelStore(), fromBitmap.Image()->PixelStore());
    // constBits does not detach a shared QImage, so equal addresses mean that both pictures read
    // the same memory.
    EXPECT_EQ(copy.Image()->Image().constBits(), fromBitmap.Image()->Image().constBits()) << "no pixel copy";
}

TEST_F(PngImage, BitmapConversionsKeepThePixels)
{
    const auto png = Loaded(EncodePng(ButtonArt()));
    TBitmap bitmap;
    png->AssignTo(bitmap);
    EXPECT_EQ(bitmap.PixelFormat(), TPixelFormat::pf32bit);
    // The bitmap keeps premultiplied pixels, so the source art is converted the same way before it
    // is compared.
    EXPECT_EQ(bitmap.Image(), Premultiplied(ButtonArt()));

    TvqPNGImage back;
    back.FromBitmap(bitmap);
    EXPECT_TRUE(back.SamePixels(*png));

    // A 24-bit bitmap comes in opaque.
    TBitmap opaque(ButtonArt(), TPixelFormat::pf24bit);
    back.Assign(opaque);
    // The art is transparent at (0, 0), so alpha 255 shows that 24-bit input loses its alpha.
    EXPECT_EQ(qAlpha(back.Image()->Image().pixel(0, 0)), 255);

    // An empty picture converts to an empty bitmap and back to an empty picture.
    TvqPNGImage empty;
    const auto none = empty.ToBitmap();
    EXPECT_TRUE(none->Empty());
    back.Assign(*none);
    EXPECT_TRUE(back.Empty());
}

TEST_F(PngImage, UnsupportedAssignmentsRaiseTheConversionError)
{
    // The smallest complete TGraphic that is neither a PNG picture nor a bitmap, so neither
    // direction of assignment knows a conversion for it.
    struct Other : TGraphic {
        QString ClassName() const override { return QStringLiteral("TOther"); }
        std::unique_ptr<TGraphic> NewEmpty() const override { return std::make_unique<Other>(); }
        void Draw(QPainter&, const QRect&) const override {}
        bool Empty() const override { return true; }
        int Width() const override { return 0; }
        int Height() const override { return 0; }
        void SetWidth(int) override {}
        void SetHeight(int) override {}
        void LoadFromStream(QIODevice&) override {}
        void SaveToStream(QIODevice&) const override {}
        void LoadFromClipboardFormat(const QMimeData&) override {}
        void SaveToClipboardFormat(QMimeData&) const override {}
    } other;
    TvqPNGImage png;
    EXPECT_THROW(png.Assign(other), EConvertError);
    EXPECT_THROW(png.AssignTo(other), EConvertError);
}

TEST_F(PngImage, SamePixelsComparesSizeThenEveryByte)
{
    const auto a = Loaded(EncodePng(ButtonArt()));
    QImage changed = ButtonArt();
    // A change of one step in blue, 200 to 201, in a single pixel has to be enough to make the
    // pictures differ.
    changed.setPixelColor(75, 15, QColor(40, 110, 201));
    const auto b = Loaded(EncodePng(changed));
    const auto small = Loaded(EncodePng(Solid(10, 10, Qt::red)));
    TvqPNGImage empty1, empty2;

    EXPECT_FALSE(a->SamePixels(*b));
    EXPECT_FALSE(a->SamePixels(*small));
    EXPECT_TRUE(empty1.SamePixels(empty2));
    // A decoded picture and one made from a bitmap of the same pixels.
    TvqPNGImage fromBitmap;
    // The bitmap is a temporary that is gone after this statement, yet the picture is compared
    // afterwards, so it must keep the pixels alive by itself.
    fromBitmap.Assign(TBitmap(ButtonArt(), TPixelFormat::pf32bit));
    EXPECT_TRUE(a->SamePixels(fromBitmap));
}

TEST_F(PngImage, ClipboardCopyIsDrawnOverWhite)
{
    const auto png = Loaded(EncodePng(ButtonArt()));
    QMimeData data;
    png->SaveToClipboardFormat(data);
    const QImage shown = qvariant_cast<QImage>(data.imageData());
    ASSERT_EQ(shown.size(), QSize(150, 30));
    EXPECT_EQ(shown.pixelColor(0, 0), QColor(Qt::white)) << "transparent pixels become white";
    EXPECT_EQ(shown.pixelColor(50, 10), QColor(40, 110, 200));
    // Over white, alpha 128 leaves 127/255 of the background: green is about 127, while red adds
    // up to 128 + 127 = 255. The tolerance allows for rounding.
    const QColor corner = shown.pixelColor(149, 29); // half red over white
    EXPECT_EQ(corner.red(), 255);
    EXPECT_NEAR(corner.green(), 127, 2);

    QMimeData incoming;
    incoming.setImageData(ButtonArt());
    TvqPNGImage pasted;
    pasted.LoadFromClipboardFormat(incoming);
    // Pasting keeps the alpha channel. Only the copy offered to the clipboard was flattened on
    // white.
    EXPECT_TRUE(pasted.SamePixels(*png));
}

TEST_F(PngImage, PictureFormDataRoundTripsThroughTheClassName)
{
    TPicture picture = PictureOf(ButtonArt());
    const QByteArray data = picture.WriteData();
    // The class name follows a length byte, 0x0b for its 11 characters, so the file itself begins
    // at byte 12.
    ASSERT_EQ(data.left(12), QByteArray("\x0bTvqPNGImage"));
    EXPECT_TRUE(data.mid(12).startsWith("\x89PNG")) << "the complete PNG file follows the name";

    TPicture read;
    // Reading finds the class by the stored name, which works only while the imaging units have it
    // registered.
    read.ReadData(data);
    ASSERT_TRUE(read.HasGraphic());
    EXPECT_EQ(read.Graphic()->ClassName(), "TvqPNGImage");
    EXPECT_EQ(read.Width(), 150);
}

TEST_F(PngImage, PicturesLoadPngFilesByExtension)
{
    QTemporaryDir dir;
    // The upper-case extension shows that the lookup ignores case, as the format is registered as
    // "png".
    const QString path = dir.filePath("art.PNG");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(EncodePng(ButtonArt()));
    // Closing flushes the data, so the load below finds the complete file.
    file.close();
    TPicture picture;
    picture.LoadFromFile(path);
    EXPECT_EQ(picture.Width(), 150);
    EXPECT_THROW(picture.LoadFromFile(dir.filePath("art.xyz")), EInvalidGraphic);
}

TEST(PngUnits, RegisterPngAtStartAndRemoveItAtExit)
{
    // Looks up the entry by extension and then checks its description and class name, so a wrong
    // registration counts as none.
    auto hasPng = [] {
        for (const TFileFormat& f : TPicture::FileFormats())
            if (f.Extension == "png")
                return f.Description == QStringLiteral("PNG文件") && f.ClassName == "TvqPNGImage";
        return false;
    };
    {
        gdiplus::TvqImagingUnits units;
        EXPECT_TRUE(hasPng());
        EXPECT_TRUE(GraphicClassRegistered("TvqPNGImage"));
        EXPECT_TRUE(gdiplus::GdiPlusAvailable());
        EXPECT_FALSE(ImageClassIsNull());
    }
    EXPECT_FALSE(hasPng());
    EXPECT_FALSE(GraphicClassRegistered("TvqPNGImage"));
    EXPECT_FALSE(gdiplus::GdiPlusAvailable()) << "shut down after the picture class is gone";

    // A nested holder neither starts again nor unregisters early.
    {
        gdiplus::TvqImagingUnits outer;
        {
            // The inner holder is destroyed at the end of this small scope while outer still
            // lives, so the format must stay registered.
            gdiplus::TvqImagingUnits inner;
        }
        EXPECT_TRUE(hasPng());
    }
    EXPECT_FALSE(hasPng());

    // Form data naming an unregistered class reads as an empty picture.
    TPicture picture;
    // The bytes are complete and valid. Only the missing registration makes the result empty, and
    // no exception is raised.
    picture.ReadData(QByteArray("\x0bTvqPNGImage") + EncodePng(ButtonArt()));
    EXPECT_FALSE(picture.HasGraphic());
}

TEST(PngUnits, WithoutTheImagingLibraryNothingRegistersAndPicturesStayEmpty)
{
    // Has to come before units is constructed, because that is where the library is started and
    // the format registered.
    gdiplus::SetLibraryMissingForTesting(true);
    {
        gdiplus::TvqImagingUnits units;
        for (const TFileFormat& f : TPicture::FileFormats())
            EXPECT_NE(f.Extension, "png");
        EXPECT_TRUE(ImageClassIsNull());
        TvqPNGImage png;
        png.LoadFromBytes(EncodePng(ButtonArt()));
        EXPECT_TRUE(png.Empty());
        // Without the library the picture holds a null-image object, not a null pointer, so code
        // that uses the image still has something to call.
        EXPECT_NE(dynamic_cast<TvqGPNullImage*>(png.Image()), nullptr);
    }
    // The switch is process-wide and must be reset, or later tests would run without the library
    // too.
    gdiplus::SetLibraryMissingForTesting(false);
    gdiplus::TvqImagingUnits units;
    EXPECT_FALSE(ImageClassIsNull()) << "the next start tries again";
}

namespace {
// The loader takes plain function pointers, which cannot capture anything, so the callbacks record
// into this global. A test clears it before use.
std::vector<std::string> gCalls;
void LoadA() { gCalls.push_back("load A"); }
void UnloadA() { gCalls.push_back("unload A"); }
void UnloadB() { gCalls.push_back("unload B"); }
void UnloadC() { gCalls.push_back("unload C"); }
} // namespace

TEST(PngUnits, LoaderRunsUnloadsOnceInReverseOrder)
{
    gCalls.clear();
    {
        gdiplus::TvqUnitsLoader loader;
        loader.AddCallbacks(&LoadA, &UnloadA);
        loader.AddCallbacks(nullptr, &UnloadB);
        loader.AddCallbacks(nullptr, &UnloadC);
        // B runs at once and leaves the list. The loader's end then works backwards through the
        // rest, C before A, which gives the order expected below.
        loader.RunUnloadCallback(&UnloadB);
        loader.RunUnloadCallback(&UnloadB); // no longer listed: nothing
    }
    EXPECT_EQ(gCalls, (std::vector<std::string>{"load A", "unload B", "unload C", "unload A"}));

    // Without any load having run, nothing is unloaded at the end.
    gCalls.clear();
    {
        gdiplus::TvqUnitsLoader loader;
        // A null load callback does not count as a load, so UnloadA is dropped when the loader
        // ends.
        loader.AddCallbacks(nullptr, &UnloadA);
    }
    EXPECT_TRUE(gCalls.empty());
}

// A library may end the process while the imaging units are loaded (the web engine does on a
// fatal error): the exit runs no unload against picture formats already destroyed.
TEST(ImagingUnits, AnExitWhileLoadedEndsCleanly)
{
    // The statement runs in a child process, so the exit does not end the test program. std::exit
    // does not unwind the stack, so the destructor of units never runs and only static cleanup is
    // left.
    EXPECT_EXIT(
        {
            gdiplus::TvqImagingUnits units;
            std::exit(3);
        },
        ::testing::ExitedWithCode(3), "");
}
