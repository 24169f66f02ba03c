/*
 * Puts a picture button at each end of an edit and keeps the text clear of both. The edit owns two
 * TEditButton objects, which hold the settings and picture of a button; each creates a TGlyph, the
 * child widget that paints it and takes the mouse. A changed width or margin first moves the glyph
 * and then makes the edit recompute its text insets, and resizing the edit does the same for both
 * buttons. A click opens the button's menu if it has one, and otherwise travels as a signal from
 * the glyph to the edit.
 */
#include "controls/ButtonEdit.h"

#include "controls/ControlsAccessible.h"

#include <QApplication>
#include <QEnterEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QRegion>

namespace {

// The two style pictures shared by every button of the process, alive while any button is.
struct SharedStylePictures {
    // The number of living TEditButton objects, two for each edit. The step from 0 to 1 creates
    // the pictures and the step back to 0 frees them.
    int count = 0;
    // Indexed by TButtonStyle, so a style given to SetStyle has to fit these two slots.
    std::unique_ptr<QImage> pictures[2];
};

SharedStylePictures& StylePictures()
{
    static SharedStylePictures shared;
    return shared;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TGlyph

TGlyph::TGlyph(TEditButton& button)
    : QWidget(&button.Edit()), FButton(button), FBrushColor(button.Edit().palette().color(QPalette::Base))
{
    // An explicit hide keeps Qt from showing the glyph along with its parent; it appears only
    // after SetVisible(true).
    hide();
    // The edit's text cursor is no pointer for a button.
    setCursor(Qt::ArrowCursor);
    // A click on the button leaves the focus where it is. Qt would hand it to the first
    // ancestor that takes click focus, the edit; proxying whichever widget of the window has
    // the focus turns that request into nothing. With no such widget the glyph takes it.
    setFocusPolicy(Qt::ClickFocus);
    // focusChanged reports later changes only, so the widget that has the focus now is taken over
    // by hand.
    FollowFocus(QApplication::focusWidget());
    InstallControlsAccessibility();
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { FollowFocus(now); });
}

void TGlyph::FollowFocus(QWidget* now)
{
    if (!now || now == this)
        return; // the window lost the activation, or we hold it: nothing to follow
    const bool follow = now->window() == window() && (now->focusPolicy() & Qt::ClickFocus);
    setFocusProxy(follow ? now : nullptr);
}

// The base class runs first, then the bounds are refreshed. This is why SetVisible does not call
// UpdateGlyphBounds itself.
bool TGlyph::event(QEvent* e)
{
    const bool result = QWidget::event(e);
    if (e->type() == QEvent::ShowToParent || e->type() == QEvent::HideToParent)
        FButton.UpdateGlyphBounds();
    return result;
}

void TGlyph::paintEvent(QPaintEvent*)
{
    const QImage& image = FButton.Image();
    if (image.isNull())
        return;
    const int fw = FButton.FrameWidth();
    // The picture is a row of four frames of equal width, one per state. With a picture 64 wide a
    // frame is 16, and frame 2 starts at x = 32; in a glyph 20 wide it is drawn 2 pixels from the
    // left.
    const QRect source(FrameIndex() * fw, 0, fw, image.height());
    QPainter p(this);
    p.fillRect(rect(), FBrushColor);
    const QPoint at((width() - fw) / 2, (height() - image.height()) / 2);
    p.drawImage(at, image, source);
}

// Acts like a left click but without a mouse event or a state change. Nothing that touches the
// glyph may follow the signal, since a receiver may delete it.
void TGlyph::Press()
{
    if (!isEnabled())
        return;
    if (QMenu* menu = FButton.DropDownMenu())
        menu->popup(mapToGlobal(QPoint(0, FButton.Edit().height())));
    else
        Q_EMIT clicked();
}

void TGlyph::SetState(int state)
{
    FState = state;
    update();
}

bool TGlyph::Inside(const QPoint& pos) const
{
    // An empty mask means the glyph is not clipped, so it must not be read as "no point is
    // inside".
    return rect().contains(pos) && (mask().isEmpty() || mask().contains(pos));
}

void TGlyph::enterEvent(QEnterEvent* e)
{
    QWidget::enterEvent(e);
    SetState(stHot);
}

void TGlyph::leaveEvent(QEvent* e)
{
    QWidget::leaveEvent(e);
    SetState(stNormal);
}

void TGlyph::mousePressEvent(QMouseEvent* e)
{
    QWidget::mousePressEvent(e);
    if (e->button() != Qt::LeftButton)
        return;
    // With a menu FPressed stays false, so the release that follows does not count as a click as
    // well.
    if (QMenu* menu = FButton.DropDownMenu()) {
        menu->popup(mapToGlobal(QPoint(0, FButton.Edit().height())));
        return;
    }
    FPressed = true;
    FInside = true;
    SetState(stPressed);
}

void TGlyph::mouseMoveEvent(QMouseEvent* e)
{
    QWidget::mouseMoveEvent(e);
    // While the button is held the pointer belongs to us; crossing our edge counts as
    // leaving and entering again.
    if (!(e->buttons() & Qt::LeftButton) || !FPressed)
        return;
    // FInside remembers the last side, so the state changes only on a crossing. Dragging out gives
    // stNormal and coming back gives stHot, not stPressed.
    const bool inside = Inside(e->position().toPoint());
    if (inside == FInside)
        return;
    FInside = inside;
    SetState(inside ? stHot : stNormal);
}

void TGlyph::mouseReleaseEvent(QMouseEvent* e)
{
    QWidget::mouseReleaseEvent(e);
    if (e->button() != Qt::LeftButton)
        return;
    const bool inside = Inside(e->position().toPoint());
    const bool click = FPressed && inside;
    // Cleared before the signal, so a receiver that runs its own event loop does not leave a press
    // pending.
    FPressed = false;
    QPointer<TGlyph> self(this);
    // The receivers run before the state changes, so the button shows pressed meanwhile.
    if (click)
        Q_EMIT clicked();
    // A receiver may have deleted the glyph; the QPointer is then null and no member may be
    // touched.
    if (!self)
        return;
    if (inside)
        SetState(isEnabled() ? stHot : stNormal);
}

// ---------------------------------------------------------------------------------------------
// TEditButton

TEditButton::TEditButton(TCustomButtonEdit& edit, int kind) : FKind(kind), FEdit(edit)
{
    FGlyph = new TGlyph(*this);
    FGlyph->resize(20, FGlyph->height());
    SharedStylePictures& shared = StylePictures();
    if (shared.count++ == 0) {
        shared.pictures[bsFind] = std::make_unique<QImage>();
        shared.pictures[bsCustom] = std::make_unique<QImage>();
    }
}

TEditButton::~TEditButton()
{
    // The glyph is also a Qt child of the edit. Deleting it here takes it off the parent's list,
    // so the edit does not delete it again.
    delete FGlyph;
    SharedStylePictures& shared = StylePictures();
    if (--shared.count == 0) {
        shared.pictures[bsFind].reset();
        shared.pictures[bsCustom].reset();
    }
}

void TEditButton::SetImage(const QImage& value)
{
    FImage = value;
    ImageChanged();
}

void TEditButton::SetImage(const QPixmap& value) { SetImage(value.toImage()); }

void TEditButton::ImageChanged()
{
    if (!FImage.isNull()) {
        // Integer division: a picture 66 wide gives frames of 16 and leaves the last 2 columns
        // unused. A null picture gives 0, which with FAutoWidth shrinks the button to nothing.
        FFrameWidth = FImage.width() / 4;
        FTransparentColor = FImage.pixelColor(0, 0);
    } else {
        FFrameWidth = 0;
    }
    if (FAutoWidth) {
        FGlyph->resize(FFrameWidth, FGlyph->height());
        UpdateGlyphBounds();
        FEdit.UpdateEditRect();
    }
    FGlyph->update();
}

int TEditButton::Width() const { return FGlyph->width(); }

void TEditButton::SetWidth(int value)
{
    // With FAutoWidth on, the picture decides the width and a value set here is ignored.
    if (value == FGlyph->width() || FAutoWidth)
        return;
    FGlyph->resize(value, FGlyph->height());
    UpdateGlyphBounds();
    FEdit.UpdateEditRect();
}

bool TEditButton::Enabled() const { return FGlyph->isEnabled(); }

void TEditButton::SetEnabled(bool value)
{
    if (value == Enabled())
        return;
    FGlyph->setEnabled(value);
    FGlyph->update();
}

// Asks for the button's own setting. isVisible() would also be false while the window is not
// shown, and the layout would then leave no room for the button.
bool TEditButton::Visible() const { return !FGlyph->isHidden(); }

void TEditButton::SetVisible(bool value)
{
    if (value == Visible())
        return;
    FGlyph->setVisible(value);
    FEdit.UpdateEditRect();
}

void TEditButton::SetAutoWidth(bool value)
{
    if (value == FAutoWidth)
        return;
    FAutoWidth = value;
    if (value) {
        FGlyph->resize(FFrameWidth, FGlyph->height());
        // Place it at once: a right button that only grew would stick out past its margin.
        UpdateGlyphBounds();
        FEdit.UpdateEditRect();
    }
}

void TEditButton::SetStyle(TButtonStyle value)
{
    if (value == FStyle)
        return;
    FStyle = value;
    // The new style's picture replaces one set through SetImage; setting the current style again
    // returns above and keeps it.
    const std::unique_ptr<QImage>& shared = StylePictures().pictures[value];
    SetImage(shared ? *shared : QImage());
    FGlyph->update();
}

// Indices 1 and 2 are swapped against the storage: index 1 reads FMargins[2] and index 2 reads
// FMargins[1]. SetMargin has to use the same mapping.
int TEditButton::Margin(int index) const
{
    switch (index) {
    case 0:
        return FMargins[0];
    case 1:
        return FMargins[2];
    case 2:
        return FMargins[1];
    case 3:
        return FMargins[3];
    default:
        return 0;
    }
}

void TEditButton::SetMargin(int index, int value)
{
    switch (index) {
    case 0:
        FMargins[0] = value;
        break;
    case 1:
        FMargins[2] = value;
        break;
    case 2:
        FMargins[1] = value;
        break;
    case 3:
        FMargins[3] = value;
        break;
    default:
        return;
    }
    UpdateGlyphBounds();
    FEdit.UpdateEditRect();
}

void TEditButton::SetTransparent(bool value)
{
    if (value == FTransparent)
        return;
    FTransparent = value;
    if (!FImage.isNull())
        FTransparentColor = FImage.pixelColor(0, 0);
}

void TEditButton::UpdateGlyphBounds()
{
    // FGlyph is assigned only after the TGlyph constructor returns, and an event during
    // construction may already lead here.
    if (!FGlyph)
        return;
    // The edit's outer size against its client origin, as the layout has always been.
    const int top = TopMargin();
    const int h = FEdit.height() - TopMargin() - BottomMargin();
    const int w = FGlyph->width();
    // Kind 0 sits at the left, the other at the right: in an edit 200 wide, a glyph of 20 with a
    // right margin of 1 starts at 179.
    const int left = FKind == 0 ? LeftMargin() : FEdit.width() - w - RightMargin();
    FBounds = QRect(left, top, w, h);

    const QRect client = FEdit.ClientRect();
    const QRect geometry = FBounds.translated(client.topLeft());
    if (FGlyph->geometry() != geometry)
        FGlyph->setGeometry(geometry);
    // A child of the client area is clipped to it; keep the frame of the edit visible.
    const QRect visible = client.translated(-geometry.topLeft()).intersected(FGlyph->rect());
    // Continuing with 179 and a client area from x = 2 to 198, the glyph lands at 181 and only its
    // first 17 columns are visible; the mask cuts the 3 that would cover the frame.
    if (visible == FGlyph->rect())
        FGlyph->clearMask();
    else
        FGlyph->setMask(QRegion(visible));
}

// ---------------------------------------------------------------------------------------------
// TCustomButtonEdit

TCustomButtonEdit::TCustomButtonEdit(QWidget* parent) : TCustomEditEx(parent)
{
    FLeftButton = std::make_unique<TEditButton>(*this, 0);
    FRightButton = std::make_unique<TEditButton>(*this, 1);
    connect(FLeftButton->Glyph(), &TGlyph::clicked, this, &TCustomButtonEdit::leftButtonClicked);
    connect(FRightButton->Glyph(), &TGlyph::clicked, this, &TCustomButtonEdit::rightButtonClicked);
    UpdateEditRect();
}

TCustomButtonEdit::~TCustomButtonEdit()
{
    // Destroyed while the edit is still whole, since the buttons refer back to it. From here on
    // UpdateEditRect and Relayout find null pointers and take their early exits.
    FLeftButton.reset();
    FRightButton.reset();
}

void TCustomButtonEdit::UpdateEditRect()
{
    if (!FLeftButton || !FRightButton) {
        TCustomEditEx::UpdateEditRect();
        return;
    }
    constexpr int borderWidth = 0; // the edits draw no inner border
    int left = 1;
    int right = 1;
    const TEditButton& l = *FLeftButton;
    // A visible button with margins 2 and 3 and width 20 gives an inset of 2 + 1 + 0 + 20 + 3 =
    // 26; a hidden one leaves 1.
    if (l.Visible())
        left = l.LeftMargin() + left + borderWidth + l.Width() + l.RightMargin();
    const TEditButton& r = *FRightButton;
    if (r.Visible())
        right = right + borderWidth + r.RightMargin() + r.Width() + r.LeftMargin();
    // Centres one line of text: a client height of 24 and a text height of 16 give 4 above and
    // below. Text taller than the client area makes the inset negative.
    const int v = (ClientRect().height() - TextHeight(font())) / 2;
    SetEditRectInsets(QMargins(left, v, right, v));
}

void TCustomButtonEdit::Relayout()
{
    if (!FLeftButton || !FRightButton)
        return;
    FLeftButton->UpdateGlyphBounds();
    FRightButton->UpdateGlyphBounds();
    UpdateEditRect();
}

void TCustomButtonEdit::resizeEvent(QResizeEvent* e)
{
    TCustomEditEx::resizeEvent(e);
    Relayout();
}

void TCustomButtonEdit::changeEvent(QEvent* e)
{
    TCustomEditEx::changeEvent(e);
    // A new style can change the frame and so the client area, from which both the glyph bounds
    // and the insets are derived.
    if (e->type() == QEvent::StyleChange)
        Relayout();
}
