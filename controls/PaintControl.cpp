/*
 * Fills its area, draws an optional frame, then lends the open painter to the receivers of
 * painted(), who draw on top. Setters store a value and queue a paint; those for the border's
 * style and width also pass the inset on through Realign.
 */
#include "controls/PaintControl.h"

#include "platform/Theme.h"

#include <QPainter>

TPaintControl::TPaintControl(QWidget* parent)
    : QWidget(parent), FColor(platform::kBtnFace), FAligner(new platform::ChildAligner(this))
{}

QColor TPaintControl::Color() const
{
    if (FParentColor) {
        // Climbs through nested panels until one uses its own colour or the parent is another kind
        // of widget.
        if (const auto* panel = qobject_cast<const TPaintControl*>(parentWidget()))
            return panel->Color();
        if (parentWidget())
            return parentWidget()->palette().color(QPalette::Window);
    }
    return FColor;
}

void TPaintControl::SetColor(const QColor& value)
{
    // Writing a colour ends taking the parent's, as it always did.
    if (value == FColor && !FParentColor)
        return;
    FColor = value;
    FParentColor = false;
    update();
}

void TPaintControl::SetParentColor(bool value)
{
    if (value == FParentColor)
        return;
    FParentColor = value;
    update();
}

void TPaintControl::SetBorderStyle(TBorderStyle value)
{
    if (value == FBorderStyle)
        return;
    FBorderStyle = value;
    Realign();
    update();
}

void TPaintControl::SetBorderWidth(int value)
{
    // A negative width is ignored, not clamped to 0.
    if (value < 0 || value == FBorderWidth)
        return;
    FBorderWidth = value;
    Realign();
    update();
}

void TPaintControl::SetBorderColor(const QColor& value)
{
    if (value == FBorderColor)
        return;
    FBorderColor = value;
    update();
}

QRect TPaintControl::AdjustClientRect(QRect rect) const
{
    return rect.adjusted(FBorderWidth, FBorderWidth, -FBorderWidth, -FBorderWidth);
}

void TPaintControl::Realign()
{
    const QMargins inset(FBorderWidth, FBorderWidth, FBorderWidth, FBorderWidth);
    setContentsMargins(inset);
    FAligner->SetBorder(inset);
}

void TPaintControl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect r = rect();
    painter.fillRect(r, Color());
    if (FBorderStyle != bsNone) {
        // Like the platform's rectangle: the pen is centred on the outermost pixels (a width of 0
        // still draws one pixel) and what falls outside is clipped.
        QPen pen(FBorderColor);
        pen.setWidth(std::max(FBorderWidth, 1));
        pen.setJoinStyle(Qt::MiterJoin);
        pen.setCapStyle(Qt::SquareCap);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // A one-pixel pen draws one column and row beyond the rectangle's size, so a width of 100
        // is drawn as 99 to cover columns 0 to 99.
        if (pen.width() == 1)
            painter.drawRect(r.adjusted(0, 0, -1, -1));
        else
            painter.drawRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5));
    }
    // Declared after the painter and so destroyed before it: FCanvas is null again before the
    // painter ends, even if a receiver throws.
    struct CanvasScope {
        QPainter*& slot;
        ~CanvasScope() { slot = nullptr; }
    } scope{FCanvas};
    FCanvas = &painter;
    Q_EMIT painted();
}
