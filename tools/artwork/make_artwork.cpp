// Draws the program's artwork (button state pictures, copy button, About logo, icon) into PNG files.
// Run once after changing a design:  talvex_artwork <folder>   (the results live in app/art/).
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

// The fill is needed because a new QImage holds uninitialised pixels. The premultiplied format is
// one QPainter blends into quickly.
QImage blank(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    return img;
}

// One state of the left column's buttons: a soft rounded plate.
QImage navState(QColor top, QColor bottom, QColor border, QColor accent)
{
    QImage img = blank(150, 30);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset centres the 1-pixel pen on pixel centres, so the straight edges cover
    // exactly one row or column and stay inside the 150x30 image.
    const QRectF r(0.5, 0.5, 149, 29);
    QLinearGradient g(0, 0, 0, 30);
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.setPen(QPen(border, 1));
    p.setBrush(g);
    p.drawRoundedRect(r, 5, 5);
    // A default-constructed QColor is invalid and means "no accent bar".
    if (accent.isValid()) {
        QPainterPath clip;
        clip.addRoundedRect(r, 5, 5);
        // Clips the square-cornered bar to the plate's outline, so it does not fill the
        // transparent corners on the left.
        p.setClipPath(clip);
        p.fillRect(QRectF(0, 0, 4, 30), accent);
    }
    return img;
}

// Every measure is a share of r, so one drawing serves the small logo and icons of different
// sizes. For the logo's 36x45 body the margin is 5.04, and each key cell is 8.64 wide and about
// 6.86 high.
void drawCalculator(QPainter& p, const QRectF& r, QColor body, QColor screen, QColor keys)
{
    p.setRenderHint(QPainter::Antialiasing);
    const qreal rad = r.width() * 0.14;
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, body.lighter(118));
    g.setColorAt(1, body);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(r, rad, rad);
    const qreal m = r.width() * 0.14;
    QRectF s(r.left() + m, r.top() + m, r.width() - 2 * m, r.height() * 0.24);
    p.setBrush(screen);
    p.drawRoundedRect(s, rad * 0.4, rad * 0.4);
    const qreal top = s.bottom() + m * 0.7;
    const qreal kw = (r.width() - 2 * m) / 3.0;
    // The keys share what is left between the screen and the bottom margin, so a change to the
    // screen's height resizes them.
    const qreal kh = (r.bottom() - m - top) / 3.0;
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            // A gap of 12% on each side of the cell leaves 76% for the key itself.
            QRectF k(r.left() + m + col * kw + kw * 0.12, top + row * kh + kh * 0.12, kw * 0.76, kh * 0.76);
            // The bottom right key alone is orange, whatever key colour the caller passes.
            p.setBrush(row == 2 && col == 2 ? QColor(0xF2, 0x9B, 0x38) : keys);
            p.drawRoundedRect(k, kw * 0.18, kw * 0.18);
        }
}

// Returns one 80x18 strip of four 20-pixel frames side by side. Whoever cuts it up relies on their
// order: normal, hot, pressed, disabled.
QImage copyFrames()
{
    QImage img = blank(80, 18);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    struct Frame {
        QColor plate, border, ink;
        qreal shift;
    };
    const Frame frames[4] = {
        {QColor(0, 0, 0, 0), QColor(0, 0, 0, 0), QColor(0x4A, 0x6F, 0xA5), 0}, // normal
        {QColor(0xE3, 0xEE, 0xFC), QColor(0x7F, 0xA7, 0xDE), QColor(0x1F, 0x5F, 0xBF), 0}, // hot
        {QColor(0xC9, 0xDC, 0xF5), QColor(0x5B, 0x8F, 0xD6), QColor(0x17, 0x4A, 0x99), 1}, // pressed
        {QColor(0, 0, 0, 0), QColor(0, 0, 0, 0), QColor(0xB8, 0xB8, 0xB8), 0}, // disabled
    };
    for (int i = 0; i < 4; ++i) {
        const Frame& f = frames[i];
        const qreal x = i * 20;
        // A plate with alpha 0 is skipped together with its border, so the normal and disabled
        // frames show only the sheets.
        if (f.plate.alpha()) {
            p.setPen(QPen(f.border, 1));
            p.setBrush(f.plate);
            p.drawRoundedRect(QRectF(x + 0.5, 0.5, 19, 17), 3, 3);
        }
        // Moves the sheets one pixel right and down when pressed; the plate stays where it is.
        const qreal d = f.shift;
        p.setPen(QPen(f.ink, 1.2));
        // The white fill lets the front sheet cover the part of the back sheet behind it, so the
        // back one has to be drawn first.
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(x + 5.5 + d, 3.5 + d, 7, 9), 1.2, 1.2); // back sheet
        p.drawRoundedRect(QRectF(x + 8.5 + d, 6.0 + d, 7, 9), 1.2, 1.2); // front sheet
        p.drawLine(QPointF(x + 10 + d, 9 + d), QPointF(x + 14 + d, 9 + d));
        p.drawLine(QPointF(x + 10 + d, 11.5 + d), QPointF(x + 14 + d, 11.5 + d));
    }
    return img;
}

QImage aboutLogo()
{
    QImage img = blank(150, 53);
    QPainter p(&img);
    drawCalculator(p, QRectF(4, 4, 36, 45), QColor(0x2F, 0x6B, 0xC0), QColor(0xE8, 0xF4, 0xFF),
                   QColor(0xFF, 0xFF, 0xFF, 210));
    QFont f(QStringLiteral("DejaVu Sans"));
    // Sized in pixels, not points, so the text keeps its size whatever the screen's resolution.
    f.setPixelSize(26);
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor(0x23, 0x4E, 0x8C));
    // Starts 8 pixels right of the calculator, whose right edge is at 40.
    p.drawText(QRectF(48, 4, 102, 34), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Talvex"));
    QFont s(QStringLiteral("DejaVu Sans"));
    s.setPixelSize(10);
    p.setFont(s);
    p.setPen(QColor(0x6B, 0x7F, 0x99));
    p.drawText(QRectF(49, 34, 102, 14), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("财务计算器"));
    return img;
}

QImage icon(int size)
{
    QImage img = blank(size, size);
    QPainter p(&img);
    const qreal m = size * 0.08;
    // Leaves 8% free above and below and 16% at each side, which keeps the body upright in the
    // square. At size 256 it is 174.08 wide and 215.04 high, with its corner at (40.96, 20.48).
    drawCalculator(p, QRectF(m + size * 0.08, m, size - 2 * m - size * 0.16, size - 2 * m),
                   QColor(0x2F, 0x6B, 0xC0), QColor(0xE8, 0xF4, 0xFF), QColor(0xFF, 0xFF, 0xFF, 210));
    return img;
}

} // namespace

int main(int argc, char** argv)
{
    // Has to exist before aboutLogo, because drawing text needs the application's font system.
    QGuiApplication app(argc, argv);
    // Without an argument the files go to the current folder. The folder has to exist, as
    // QImage::save does not create it.
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("."));
    bool ok = true;
    auto save = [&](const QImage& img, const char* name) {
        // The save stands before `&& ok`, so one failed file does not stop the others from being
        // written; it only turns the exit status to 1.
        ok = img.save(out.filePath(QString::fromLatin1(name)), "PNG") && ok;
    };
    save(navState(QColor(0xFF, 0xFF, 0xFF), QColor(0xEE, 0xF3, 0xFA), QColor(0xC5, 0xD3, 0xE6), QColor()),
         "nav_normal.png");
    save(navState(QColor(0xF3, 0xF8, 0xFF), QColor(0xDD, 0xEA, 0xFB), QColor(0x7F, 0xA7, 0xDE), QColor()),
         "nav_enter.png");
    save(navState(QColor(0xCF, 0xE0, 0xF7), QColor(0xBD, 0xD3, 0xF2), QColor(0x5B, 0x8F, 0xD6), QColor()),
         "nav_down.png");
    // The checked state is the only one with an accent bar.
    save(navState(QColor(0xE4, 0xEE, 0xFC), QColor(0xCC, 0xDE, 0xF8), QColor(0x5B, 0x8F, 0xD6),
                  QColor(0x2F, 0x6B, 0xC0)),
         "nav_check.png");
    save(copyFrames(), "copy_button.png");
    save(aboutLogo(), "about_logo.png");
    save(icon(256), "talvex.png");
    save(icon(48), "talvex-48.png");
    return ok ? 0 : 1;
}
