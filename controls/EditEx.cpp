/*
 * Turns key presses, input-method text and paste requests into characters or text, has the edit
 * rules judge them, and carries out the verdict on a QLineEdit. A typed character runs from
 * keyPressEvent or inputMethodEvent through TypeChar, which lets keyPressed receivers change it,
 * to KeyPress; from there it goes either to PlatformChar for default editing or to ApplyOutcome
 * for a result the rule worked out. Layout is separate: UpdateEditRect works out the text
 * rectangle and SetEditRectInsets translates it into QLineEdit margins, again after a change of
 * size, font, style, direction, alignment or padding.
 */
#include "controls/EditEx.h"

#include "platform/Dialogs.h"

#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOptionFrame>

#include <algorithm>

namespace {

// QLineEdit keeps this many pixels between its text area and the text on each side; the text
// rectangle we compute is where the text itself starts and ends.
constexpr int kLineEditTextMargin = 2;

// Draws the caret zero pixels wide while HideCaret is on.
class HiddenCaretStyle : public QProxyStyle {
public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        if (metric == PM_TextCursorWidth)
            return 0;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

// Blank means no character above code 32, so an empty text, spaces and tabs all count; a no-break
// space (160) does not.
bool IsBlank(const QString& s)
{
    for (QChar c : s)
        if (c.unicode() > 32)
            return false;
    return true;
}

// The characters a key types, as the keyboard layer of a classic desktop edit sees them:
// Ctrl+letter gives its control code, Enter gives CR, Backspace gives BS. Keys that type
// nothing (arrows, Delete, Tab, Alt combinations) give an empty text.
QString TypedChars(const QKeyEvent* e)
{
    const Qt::KeyboardModifiers mods = e->modifiers();
    const bool ctrl = mods.testFlag(Qt::ControlModifier);
    const bool alt = mods.testFlag(Qt::AltModifier) || mods.testFlag(Qt::MetaModifier);
    switch (e->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return {};
    case Qt::Key_Backspace:
        return alt ? QString() : QString(QChar(char16_t(ctrl ? 0x7f : 0x08)));
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return alt ? QString() : QString(QChar(char16_t(ctrl ? 0x0a : 0x0d)));
    case Qt::Key_Escape:
        return alt ? QString() : QString(QChar(char16_t(0x1b)));
    default:
        break;
    }
    if (alt)
        return {};
    if (ctrl) {
        // Ctrl+A gives 1 and Ctrl+V gives 22, the codes PlatformChar switches on. Shift is not
        // looked at, so Ctrl+Shift+Z gives 26 just like Ctrl+Z.
        if (e->key() >= Qt::Key_A && e->key() <= Qt::Key_Z)
            return QString(QChar(char16_t(e->key() - Qt::Key_A + 1)));
        return {};
    }
    // One control character rejects the whole text, which then counts as a key that types nothing.
    const QString t = e->text();
    for (QChar c : t)
        if (c.unicode() < 32 || c.unicode() == 127)
            return {};
    return t;
}

} // namespace

TCustomEditEx::TCustomEditEx(QWidget* parent)
    : QLineEdit(parent), FValueSetting(std::make_unique<TValueSetting>(*this)), FHintTextFont(font()),
      FHintTextColor(palette().color(QPalette::Text))
{
    // A classic edit takes no dropped text; a drop would also bypass the keystroke filter.
    setAcceptDrops(false);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    connect(this, &QLineEdit::textChanged, this, &TCustomEditEx::changed);
    // A virtual call in a constructor stays in this class; an override such as TCustomButtonEdit's
    // only takes effect for calls made after this constructor.
    UpdateEditRect();
}

TCustomEditEx::~TCustomEditEx() = default;

void TCustomEditEx::SetText(const QString& value)
{
    // QLineEdit::setText would move the caret and clear Modified even for the same text.
    if (value == text())
        return;
    setText(value);
}

std::u16string TCustomEditEx::GetText() const { return text().toStdU16String(); }

void TCustomEditEx::SetText(const std::u16string& value) { SetText(QString::fromStdU16String(value)); }

void TCustomEditEx::ValueTypeChanged(TValueType now)
{
    const bool digitsOnly = now == TValueType::vtNumberOnly;
    if (digitsOnly == FDigitsOnly)
        return;
    FDigitsOnly = digitsOnly;
    // Leaving vtNumberOnly resets the hints to none, including hints set from elsewhere. Changes
    // between two other types return above and leave them alone.
    setInputMethodHints(digitsOnly ? Qt::ImhDigitsOnly : Qt::ImhNone);
}

void TCustomEditEx::SetAlignment(TAlignment value)
{
    if (value == FAlignment)
        return;
    FAlignment = value;
    Qt::Alignment h = Qt::AlignLeft;
    if (value == taRightJustify)
        h = Qt::AlignRight;
    else if (value == taCenter)
        h = Qt::AlignHCenter;
    // Left and right swap by themselves under a right-to-left layout.
    setAlignment(h | Qt::AlignVCenter);
    // The right margin depends on which side the text sits, so it has to be computed again.
    UpdateEditRect();
}

void TCustomEditEx::SetPaddingWidth(quint16 value)
{
    if (value == FPaddingWidth)
        return;
    FPaddingWidth = value;
    UpdateEditRect();
}

void TCustomEditEx::SetHintText(const QString& value)
{
    FHintText = value;
    if (IsTextEmpty() && !IsHintTextEmpty())
        update();
}

void TCustomEditEx::SetHintTextFont(const QFont& value)
{
    FHintTextFont = value;
    if (IsTextEmpty() && !IsHintTextEmpty())
        update();
}

void TCustomEditEx::SetHintTextColor(const QColor& value)
{
    FHintTextColor = value;
    if (IsTextEmpty() && !IsHintTextEmpty())
        update();
}

void TCustomEditEx::SetHideCaret(bool value)
{
    if (value == FHideCaret)
        return;
    FHideCaret = value;
    // Taken before setStyle replaces it; the old style may be deleted only once the widget has
    // stopped using it.
    QStyle* old = style();
    if (value) {
        auto* s = new HiddenCaretStyle;
        // setStyle does not take ownership, so the parent link is what frees the style along with
        // the edit.
        s->setParent(this);
        // Also raises StyleChange, so changeEvent recomputes the right margin with a caret width
        // of 0.
        setStyle(s);
    } else {
        setStyle(nullptr);
    }
    if (!value && dynamic_cast<HiddenCaretStyle*>(old))
        delete old;
    update();
}

QColor TCustomEditEx::Color() const { return palette().color(QPalette::Base); }

void TCustomEditEx::SetColor(const QColor& value)
{
    QPalette p = palette();
    p.setColor(QPalette::Base, value);
    setPalette(p);
}

bool TCustomEditEx::TabStop() const { return focusPolicy() & Qt::TabFocus; }

// Without a tab stop the field still takes focus by mouse click.
void TCustomEditEx::SetTabStop(bool value) { setFocusPolicy(value ? Qt::StrongFocus : Qt::ClickFocus); }

bool TCustomEditEx::IsTextEmpty() const { return IsBlank(text()); }

bool TCustomEditEx::IsHintTextEmpty() const { return IsBlank(FHintText); }

QRect TCustomEditEx::ClientRect() const
{
    QStyleOptionFrame opt;
    initStyleOption(&opt);
    return style()->subElementRect(QStyle::SE_LineEditContents, &opt, this);
}

int TCustomEditEx::TextHeight(const QFont& f) const { return QFontMetrics(f).height(); }

// With a client height of 20, a font height of 14 and PaddingWidth 4, the insets are 3 above and
// below and 5 at the sides. The vertical inset goes negative when the font is taller than the
// client area.
void TCustomEditEx::UpdateEditRect()
{
    const int clientHeight = ClientRect().height();
    const int v = (clientHeight - TextHeight(font())) / 2;
    const int h = 1 + FPaddingWidth;
    SetEditRectInsets(QMargins(h, v, h, v));
}

void TCustomEditEx::SetEditRectInsets(const QMargins& insets)
{
    // Stored in full, vertical part included, because EditRect() is derived from it.
    FEditRectInsets = insets;
    // QLineEdit centres the line vertically itself; only the horizontal insets go to it.
    int right = insets.right() - kLineEditTextMargin;
    // Right-aligned, QLineEdit keeps room for the caret after the text; give it back so the
    // text ends at the rectangle's edge.
    if (QStyle::visualAlignment(layoutDirection(), alignment()) & Qt::AlignRight)
        right -= 2 + style()->pixelMetric(QStyle::PM_TextCursorWidth, nullptr, this);
    // Side insets of 5 give a left margin of 3. The right margin is also 3 for left-aligned text,
    // but 0 for right-aligned text with a caret one pixel wide. Margins may be negative: an inset
    // of 1 gives -1 on the left.
    setTextMargins(insets.left() - kLineEditTextMargin, 0, right, 0);
    update();
}

// The order matters. The caret is clamped to the length of the new text, so the text goes in
// first, and the modified flag comes last because QLineEdit::setText clears it.
void TCustomEditEx::ApplyOutcome(const EditOutcome& o)
{
    if (o.beep)
        platform::Beep();
    if (o.setText)
        SetText(QString::fromStdU16String(o.text));
    if (o.setCaret)
        setCursorPosition(std::clamp(o.caret, 0, int(text().size())));
    if (o.setModified)
        setModified(true);
}

void TCustomEditEx::keyPressEvent(QKeyEvent* e)
{
    const bool isFloat = FValueSetting->ValueType() == TValueType::vtFloat;
    // Delete types no character, so KeyPressRule would not see it and it gets its own rule here.
    // If that rule passes it on, the key falls through to QLineEdit below. Modifiers are not
    // checked, so Shift+Delete takes this route too.
    if (e->key() == Qt::Key_Delete && isFloat) {
        const int s = hasSelectedText() ? selectionStart() : cursorPosition();
        const int l = hasSelectedText() ? selectionLength() : 0;
        const EditOutcome o = DeleteKeyRule(text().toStdU16String(), s, l, isReadOnly(), *FValueSetting);
        if (!o.passToPlatform) {
            // Consumed: the platform edit never sees it.
            ApplyOutcome(o);
            e->accept();
            return;
        }
    }

    const QString chars = TypedChars(e);
    if (chars.isEmpty()) {
        // Must be caught before QLineEdit, which would paste by itself and go around both
        // PasteRule and FMaxLength.
        if (e->matches(QKeySequence::Paste)) { // Shift+Insert and the like
            PasteRequest();
            e->accept();
            return;
        }
        QLineEdit::keyPressEvent(e);
        return;
    }
    e->accept();
    // The event goes along only when it typed exactly one character. Replaying it once per
    // character would insert its whole text each time.
    for (QChar c : chars)
        TypeChar(c.unicode(), chars.size() == 1 ? e : nullptr);
}

void TCustomEditEx::TypeChar(char16_t ch, QKeyEvent* original)
{
    char16_t key = ch;
    Q_EMIT keyPressed(key);
    // QLineEdit inserts the event's own text, so the event is dropped if a receiver changed the
    // character. A cancelled key still goes on as 0, for which PlatformChar has no case.
    KeyPress(key, key == ch ? original : nullptr);
}

void TCustomEditEx::KeyPress(char16_t key, QKeyEvent* original)
{
    // With a selection the position is its start, since the caret may stand at either end.
    const int s = hasSelectedText() ? selectionStart() : cursorPosition();
    const int l = hasSelectedText() ? selectionLength() : 0;
    const EditOutcome o = KeyPressRule(text().toStdU16String(), s, l, key, isReadOnly(), *FValueSetting);
    if (o.passToPlatform)
        PlatformChar(key, original);
    else
        ApplyOutcome(o);
}

// Default editing for characters the rule leaves alone. Printable ones meet the read-only,
// digits-only and length checks; control codes skip the last two and act as editing commands.
void TCustomEditEx::PlatformChar(char16_t key, QKeyEvent* original)
{
    if (key >= 32 && key != 127) {
        if (isReadOnly())
            return;
        if (FDigitsOnly && !(key >= u'0' && key <= u'9')) {
            platform::Beep();
            return;
        }
        // Selected text is about to be replaced, so it does not count. With a limit of 5, "12345"
        // takes no further character, but with two characters selected it counts as 3 and the key
        // is let in.
        if (FMaxLength > 0 && text().size() - selectionLength() >= FMaxLength)
            return;
        if (original)
            QLineEdit::keyPressEvent(original);
        else
            insert(QString(QChar(key)));
        return;
    }
    switch (key) {
    case 1:
        selectAll();
        break;
    case 3:
        copy();
        break;
    case 8:
        if (!isReadOnly())
            backspace();
        break;
    case 22:
        PasteRequest();
        break;
    case 24:
        if (!isReadOnly())
            cut();
        break;
    case 26:
        if (!isReadOnly())
            undo();
        break;
    // keyPressEvent has already accepted the event; QLineEdit ignores Escape, which reverses that
    // and lets the key travel to the parent.
    case 27:
        // Not ours: let the window see Escape.
        if (original)
            QLineEdit::keyPressEvent(original);
        break;
    // Codes without a case, such as Enter's 13, do nothing here and are not handed to QLineEdit.
    default:
        break;
    }
}

void TCustomEditEx::PasteRequest(QClipboard::Mode mode)
{
    // A read-only edit issues no paste request.
    if (isReadOnly())
        return;
    const QClipboard* cb = QGuiApplication::clipboard();
    // Only vtFloat consults PasteRule; the other types insert at the caret within FMaxLength.
    if (FValueSetting->ValueType() != TValueType::vtFloat) {
        InsertLimited(cb->text(mode));
        return;
    }
    const QMimeData* md = cb->mimeData(mode);
    const bool hasText = md && md->hasText();
    QString t = hasText ? md->text() : QString();
    // The text ends at the first null character, so "12", a null and "34" paste as "12".
    const qsizetype nul = t.indexOf(QChar(0));
    if (nul >= 0)
        t.truncate(nul);
    ApplyOutcome(PasteRule(hasText, t.toStdU16String(), *FValueSetting));
}

void TCustomEditEx::InsertLimited(const QString& t)
{
    QString ins = t;
    if (FMaxLength > 0) {
        // With a limit of 5 and "1234" holding two selected characters, room is 5 - (4 - 2) = 3,
        // so "98765" is cut to "987". Room is negative when the program wrote a text longer than
        // the limit, hence the floor of 0.
        const qsizetype room = FMaxLength - (text().size() - selectionLength());
        ins.truncate(std::max<qsizetype>(room, 0));
    }
    // An empty insert still has work to do when there is a selection: insert() removes it.
    if (ins.isEmpty() && !hasSelectedText())
        return;
    insert(ins);
}

QMenu* TCustomEditEx::CreateContextMenu()
{
    // Our own menu rather than QLineEdit's, so that Paste is a paste request like the keys.
    auto* menu = new QMenu(this);
    const bool ro = isReadOnly();
    const bool sel = hasSelectedText();
    // Cut and Copy are off in password-style echo modes, so hidden text cannot reach the
    // clipboard. Delete does not check this, as it copies nothing.
    const bool shown = echoMode() == QLineEdit::Normal;
    auto add = [&](const char* name, const QString& caption, bool enabled, auto slot) {
        QAction* a = menu->addAction(caption);
        a->setObjectName(QLatin1String(name));
        a->setEnabled(enabled);
        connect(a, &QAction::triggered, this, slot);
    };
    add("edit-undo", QStringLiteral("撤消(&U)"), !ro && isUndoAvailable(), [this] { undo(); });
    menu->addSeparator();
    add("edit-cut", QStringLiteral("剪切(&T)"), !ro && sel && shown, [this] { cut(); });
    add("edit-copy", QStringLiteral("复制(&C)"), sel && shown, [this] { copy(); });
    // Entries are enabled or disabled once, when the menu is built; a later clipboard change does
    // not alter an open menu.
    add("edit-paste", QStringLiteral("粘贴(&P)"), !ro && !QGuiApplication::clipboard()->text().isEmpty(),
        [this] { PasteRequest(); });
    add("edit-delete", QStringLiteral("删除(&D)"), !ro && sel, [this] { del(); });
    menu->addSeparator();
    add("select-all", QStringLiteral("全选(&A)"), !text().isEmpty() && selectedText() != text(),
        [this] { selectAll(); });
    return menu;
}

void TCustomEditEx::contextMenuEvent(QContextMenuEvent* e)
{
    QMenu* menu = CreateContextMenu();
    // popup() returns at once, so the menu has to delete itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(e->globalPos());
    e->accept();
}

void TCustomEditEx::inputMethodEvent(QInputMethodEvent* e)
{
    const QString commit = e->commitString();
    if (commit.isEmpty() || e->replacementLength() != 0) {
        QLineEdit::inputMethodEvent(e);
        return;
    }
    // Committed text arrives as typed characters, so the filter sees every one of them.
    QInputMethodEvent rest(e->preeditString(), e->attributes());
    QLineEdit::inputMethodEvent(&rest);
    for (QChar c : commit)
        TypeChar(c.unicode(), nullptr);
    e->accept();
}

void TCustomEditEx::mouseReleaseEvent(QMouseEvent* e)
{
    // Where the platform has no selection clipboard, such as Windows, and for other value types,
    // the middle button stays with QLineEdit.
    if (e->button() == Qt::MiddleButton && QGuiApplication::clipboard()->supportsSelection() &&
        FValueSetting->ValueType() == TValueType::vtFloat) {
        // The X11 selection paste is a paste too.
        PasteRequest(QClipboard::Selection);
        e->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(e);
}

void TCustomEditEx::focusInEvent(QFocusEvent* e)
{
    // Saved before the base call, which selects the whole text when focus arrives by Tab or
    // shortcut.
    const int pos = cursorPosition();
    const int selStart = selectionStart();
    const int selLen = selectionLength();
    QLineEdit::focusInEvent(e);
    // The field keeps its caret when tabbed into, rather than selecting everything.
    if (e->reason() == Qt::TabFocusReason || e->reason() == Qt::BacktabFocusReason ||
        e->reason() == Qt::ShortcutFocusReason) {
        // setSelection leaves the caret at the end of the range, so without a selection the caret
        // is restored by itself.
        if (selLen > 0)
            setSelection(selStart, selLen);
        else
            setCursorPosition(pos);
    }
    // The hint is hidden while the field has focus, so gaining and losing focus both need a
    // repaint.
    update();
}

void TCustomEditEx::focusOutEvent(QFocusEvent* e)
{
    QLineEdit::focusOutEvent(e);
    update();
}

void TCustomEditEx::paintEvent(QPaintEvent* e)
{
    QLineEdit::paintEvent(e);
    // A field holding only spaces counts as empty and shows the hint over them.
    if (hasFocus() || IsHintTextEmpty() || !IsTextEmpty())
        return;
    QPainter p(this);
    p.setFont(FHintTextFont);
    p.setPen(FHintTextColor);
    // Always from the left, whatever Alignment and PaddingWidth say.
    const QRect cr = ClientRect();
    const QFontMetrics fm(FHintTextFont);
    const int y = (cr.height() - fm.height()) / 2;
    // drawText takes the baseline, hence the added ascent: with a client height of 20, a hint font
    // height of 12 and an ascent of 9, the baseline lies 4 + 9 = 13 below the client top.
    p.drawText(QPoint(cr.left() + 3, cr.top() + y + fm.ascent()), FHintText);
}

void TCustomEditEx::resizeEvent(QResizeEvent* e)
{
    QLineEdit::resizeEvent(e);
    UpdateEditRect();
}

void TCustomEditEx::changeEvent(QEvent* e)
{
    QLineEdit::changeEvent(e);
    // A font changes the line height, a style the frame and caret width, and a direction the side
    // the text is aligned to; the text rectangle depends on them all.
    if (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange ||
        e->type() == QEvent::LayoutDirectionChange)
        UpdateEditRect();
}
