/*
 * Turns mouse, keyboard and enabled changes into a drawing state, then paints that state's picture
 * with the caption. Two flags run beside the state: FPressed holds the down look while the pointer
 * strays, and FClicked remembers that a press began here, so that a release can count as a click.
 * On release the virtual Click runs before the next state is chosen. A check button relies on that
 * order: it enters icsCheck inside Click, and the mouse handlers leave that state alone.
 */
#include "controls/ImgButton.h"

#include "controls/ControlsAccessible.h"

#include <QAccessible>
#include <QApplication>
#include <QEnterEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

TImgManager::TImgManager(QObject* owner) : QObject(owner) {}

// ---- TImgControl ----

TImgControl::TImgControl(QWidget* parent) : QWidget(parent)
{
    // No background of our own: transparent parts of the picture show the parent.
    setAutoFillBackground(false);
    // Reached by Tab, never focused by a click: the mouse works as before.
    setFocusPolicy(Qt::TabFocus);
    InstallControlsAccessibility();
}

TImgControl::~TImgControl() = default;

void TImgControl::SetCaption(const QString& value)
{
    if (value == FCaption)
        return;
    FCaption = value;
    repaint();
    // The caption is the accessible name (ControlsAccessible).
    QAccessibleEvent nameChanged(this, QAccessible::NameChanged);
    // Sent after FCaption is stored, because a listener may ask for the name while handling the
    // event.
    QAccessible::updateAccessibility(&nameChanged);
}

void TImgControl::Press()
{
    // Calls the virtual Click directly, so a check button checks itself, but no down look is
    // shown.
    if (isEnabled())
        Click();
}

void TImgControl::SetImgManager(TImgManager* value)
{
    // Only the pointer is kept and every paint reads it, so the manager must stay alive until it
    // is replaced here. Pictures already copied from it remain after a change to null.
    FImgManager = value;
    InvalidateWithParent();
}

void TImgControl::SetImgNormal(const TPicture& value)
{
    FImgNormal.Assign(value);
    ApplyAutoSize();
    update();
}

void TImgControl::SetImgEnter(const TPicture& value)
{
    FImgEnter.Assign(value);
    update();
}

void TImgControl::SetImgDown(const TPicture& value)
{
    FImgDown.Assign(value);
    update();
}

void TImgControl::SetImgDisable(const TPicture& value)
{
    FImgDisable.Assign(value);
    update();
}

void TImgControl::SetAutoSize(bool value)
{
    if (value == FAutoSize)
        return;
    FAutoSize = value;
    // Switching on resizes at once; switching off leaves the present size.
    ApplyAutoSize();
}

// Only the button's own normal picture sizes it; pictures from the manager never do.
void TImgControl::ApplyAutoSize()
{
    if (FAutoSize && FImgNormal.HasGraphic())
        resize(FImgNormal.Width(), FImgNormal.Height());
}

void TImgControl::SetImgButtonLayout(TImgControlLayout value)
{
    if (value == FImgButtonLayout)
        return;
    FImgButtonLayout = value;
    update();
}

void TImgControl::SetSpacing(std::int32_t value)
{
    if (value == FSpacing)
        return;
    FSpacing = value;
    update();
}

void TImgControl::InvalidateWithParent()
{
    // update() only queues a paint, so several changes in a row can share one; ChangeState paints
    // immediately instead.
    update();
    if (FAutoRepaintParent && parentWidget())
        parentWidget()->update();
}

void TImgControl::ChangeState(TImgControlState state)
{
    // Stored first, since repaint() runs paintEvent before it returns.
    FState = state;
    repaint();
    if (FAutoRepaintParent && parentWidget())
        parentWidget()->repaint();
}

TImgLayoutPositions TImgControl::LayoutPositions(TImgControlLayout layout, int width, int height, int iw,
                                                 int ih, int tw, int th, bool captionEmpty,
                                                 std::int32_t spacing, TImgControlState state,
                                                 std::int32_t enterOffset, std::int32_t downOffset)
{
    // The gap is the low 16 bits of Spacing, read unsigned: 70000 gives 4464, -1 gives 65535.
    const int s = (captionEmpty || layout == iclImgCenter) ? 0 : static_cast<std::uint16_t>(spacing);
    // The gap counts only along the axis on which picture and caption sit side by side; on the
    // other axis both are centred without it.
    const int hs = (layout == iclImgLeft || layout == iclImgRight) ? s : 0;
    const int vs = (layout == iclImgTop || layout == iclImgBottom) ? s : 0;

    TImgLayoutPositions p;
    p.TextX = (width - tw - hs) / 2;
    p.TextY = (height - th - vs) / 2;
    p.ImgX = (width - iw - hs) / 2;
    p.ImgY = (height - ih - vs) / 2;
    // Along the layout's axis the two are centred as one block. With iclImgLeft, width 100,
    // picture 20, caption 30 and gap 2, ImgX is (100 - 20 - 30 - 2) / 2 = 24 and TextX is 24 + 20
    // + 2 = 46, leaving 24 on the right as well.
    switch (layout) {
    case iclImgLeft:
        p.ImgX = (width - iw - tw - hs) / 2;
        p.TextX = p.ImgX + iw + hs;
        break;
    case iclImgRight:
        p.TextX = (width - iw - tw - hs) / 2;
        p.ImgX = p.TextX + tw + hs;
        break;
    case iclImgTop:
        p.ImgY = (height - ih - th - vs) / 2;
        p.TextY = p.ImgY + ih + vs;
        break;
    case iclImgBottom:
        p.TextY = (height - ih - th - vs) / 2;
        p.ImgY = p.TextY + th + vs;
        break;
    case iclImgCenter:
        break;
    }

    // Positive offsets move everything up and left on enter, down and right when pressed: with
    // both at 1, an ImgX of 24 becomes 23 or 25. The normal and checked states do not shift.
    int shift = 0;
    if (state == icsEnter)
        shift = -enterOffset;
    else if (state == icsDown)
        shift = downOffset;
    p.ImgX += shift;
    p.ImgY += shift;
    p.TextX += shift;
    p.TextY += shift;
    return p;
}

void TImgControl::paintEvent(QPaintEvent*)
{
    // The manager's pictures replace the button's own at every paint, state by state; an empty
    // manager picture keeps the button's own.
    if (FImgManager) {
        // These copies come before the fallback below, so that only states still empty after them
        // take the normal picture.
        const std::pair<TPicture*, const TPicture*> fromManager[] = {
            {&FImgNormal, &FImgManager->ImgNormal()}, {&FImgEnter, &FImgManager->ImgEnter()},
            {&FImgDown, &FImgManager->ImgDown()},     {&FImgDisable, &FImgManager->ImgDisable()},
            {&FImgCheck, &FImgManager->ImgCheck()},
        };
        for (const auto& [own, shared] : fromManager)
            if (shared->HasGraphic())
                own->Assign(*shared);
    }
    // Missing state pictures fall back to the normal one (and keep the copy); the checked one does not.
    for (TPicture* own : {&FImgEnter, &FImgDown, &FImgDisable})
        if (!own->HasGraphic())
            own->Assign(FImgNormal);

    // Being disabled outranks every FState, the checked one included.
    const TPicture* picture = &FImgNormal;
    if (!isEnabled())
        picture = &FImgDisable;
    else if (FState == icsEnter)
        picture = &FImgEnter;
    else if (FState == icsDown)
        picture = &FImgDown;
    else if (FState == icsCheck)
        picture = &FImgCheck;
    // No picture, no caption either.
    if (!picture->HasGraphic())
        return;

    const QFontMetrics metrics(font());
    const int tw = FCaption.isEmpty() ? 0 : metrics.horizontalAdvance(FCaption);
    const int th = FCaption.isEmpty() ? 0 : metrics.height();
    const TImgLayoutPositions p =
        LayoutPositions(FImgButtonLayout, width(), height(), picture->Width(), picture->Height(), tw, th,
                        FCaption.isEmpty(), FSpacing, FState, FOnEnterOffset, FOnDownOffset);

    QPainter painter(this);
    picture->Graphic()->Draw(painter, QRect(p.ImgX, p.ImgY, picture->Width(), picture->Height()));
    if (!FCaption.isEmpty()) {
        painter.setFont(font());
        // Taken from the Active group, so the caption keeps its colour in an inactive window or a
        // disabled control.
        painter.setPen(palette().color(QPalette::Active, QPalette::WindowText));
        painter.setBrush(Qt::NoBrush);
        // drawText wants the baseline while TextY is the top of the line: TextY 40 with an ascent
        // of 12 draws at 52.
        painter.drawText(p.TextX, p.TextY + metrics.ascent(), FCaption);
    }
    // With the keyboard focus, the mark the style draws round a focused button, inside the picture.
    if (hasFocus()) {
        QStyleOptionFocusRect mark;
        mark.initFrom(this);
        // Set after initFrom, which fills in the whole widget's rectangle.
        mark.rect = QRect(p.ImgX, p.ImgY, picture->Width(), picture->Height()).adjusted(3, 3, -3, -3);
        mark.backgroundColor = palette().color(QPalette::Button);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &mark, &painter, this);
    }
}

void TImgControl::focusInEvent(QFocusEvent* e)
{
    QWidget::focusInEvent(e);
    update();
}

void TImgControl::focusOutEvent(QFocusEvent* e)
{
    QWidget::focusOutEvent(e);
    update();
}

void TImgControl::Click() { Q_EMIT clicked(); }

void TImgControl::DblClick() { Q_EMIT doubleClicked(); }

void TImgControl::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    // A press in progress keeps its down look until the release, and a checked button has no hover
    // look.
    if (isEnabled() && !FPressed && FState != icsCheck)
        ChangeState(icsEnter);
}

void TImgControl::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    if (isEnabled() && !FPressed && FState != icsCheck)
        ChangeState(icsNormal);
}

void TImgControl::MouseDownCommon(QMouseEvent* event)
{
    if (isEnabled() && event->button() == Qt::LeftButton && FState != icsCheck) {
        FPressed = true;
        ChangeState(icsDown);
    }
}

void TImgControl::mousePressEvent(QMouseEvent* event)
{
    // Qt grabs the mouse for the widget under a press until the release, as the capture did.
    if (event->button() == Qt::LeftButton)
        FClicked = true;
    // FClicked is set separately from the down look, so a checked button, which MouseDownCommon
    // skips, still emits clicked on release.
    MouseDownCommon(event);
}

void TImgControl::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        DblClick();
    // FClicked stays false here, so the release after the second press restores the look but emits
    // no second clicked.
    MouseDownCommon(event);
}

void TImgControl::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    if (event->button() == Qt::LeftButton && FClicked) {
        // Cleared before Click, whose receivers may run an event loop of their own.
        FClicked = false;
        if (rect().contains(pos))
            Click();
    }
    // Tested after Click: a receiver may have disabled the control, or a check button may now be
    // in icsCheck, and then the state is left as it is.
    if (isEnabled() && event->button() == Qt::LeftButton && FState != icsCheck) {
        // Whatever control is under the pointer now, disabled ones included.
        const QWidget* under = QApplication::widgetAt(event->globalPosition().toPoint());
        FPressed = false;
        ChangeState(under == this ? icsEnter : icsNormal);
    }
}

void TImgControl::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!event->isAutoRepeat())
            Press();
        // Repeats from a held key are accepted too, so they press nothing and do not travel on to
        // the parent.
        event->accept();
        break;
    default:
        QWidget::keyPressEvent(event);
    }
}

void TImgControl::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    switch (event->type()) {
    case QEvent::EnabledChange:
        FState = icsNormal;
        FPressed = false;
        // Drops a press in progress: its release gives no click, even if the control is enabled
        // again by then.
        FClicked = false;
        repaint();
        break;
    case QEvent::FontChange:
        // The caption is measured at each paint, so a new font needs nothing more than this.
        repaint();
        break;
    default:
        break;
    }
}

// ---- TImgCheckButton ----

TImgCheckButton::TImgCheckButton(QWidget* parent) : TImgControl(parent) { FCheckGroup = 0; }

// Clears one button without walking the group again; SetChecked uses it on the siblings.
void TImgCheckButton::UncheckDirectly()
{
    FChecked = false;
    SetStateField(icsNormal);
    InvalidateWithParent();
}

void TImgCheckButton::SetChecked(bool value)
{
    if (value == FChecked)
        return;
    // Runs both ways: unchecking also clears any other checked button of the group.
    if (QWidget* parent = parentWidget()) {
        // Only direct children of the same parent form a group; without a parent the button
        // changes alone.
        for (QObject* child : parent->children()) {
            auto* other = qobject_cast<TImgCheckButton*>(child);
            if (other && other != this && other->FCheckGroup == FCheckGroup && other->FChecked)
                other->UncheckDirectly();
        }
    }
    FChecked = value;
    SetStateField(value ? icsCheck : icsNormal);
    InvalidateWithParent();
}

void TImgCheckButton::Click()
{
    // Emitted first, so receivers still see the old Checked().
    TImgControl::Click();
    if (!FChecked)
        SetChecked(true);
    // The release handler skips its own reset in icsCheck. Left set, FPressed would block the
    // hover look once the button is unchecked.
    ClearPressed();
}
