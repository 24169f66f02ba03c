#pragma once
// The single-line field used for every number the user types and every result shown.
// In vtFloat mode each typed key, the Delete key and every paste go through the rules of
// core/EditRules.h; this widget only applies their outcome.
#include "core/EditRules.h"
#include "core/ValueSetting.h"

#include <QClipboard>
#include <QColor>
#include <QFont>
#include <QLineEdit>
#include <QMargins>
#include <QString>
#include <memory>

class QMenu;

enum TAlignment { taLeftJustify, taRightJustify, taCenter };

class TCustomEditEx : public QLineEdit, public IOwningEdit {
    Q_OBJECT
public:
    explicit TCustomEditEx(QWidget* parent = nullptr);
    ~TCustomEditEx() override;

    // Number format, parsing and the limits of the keystroke filter.
    TValueSetting& ValueSetting() { return *FValueSetting; }
    const TValueSetting& ValueSetting() const { return *FValueSetting; }

    // The field's text. Writing the text already shown does nothing: no event, caret and
    // modified flag untouched. Any other write emits changed() once and clears Modified.
    QString Text() const { return text(); }
    void SetText(const QString& value);

    bool Modified() const { return isModified(); }
    void SetModified(bool value) override { setModified(value); }
    bool ReadOnly() const { return isReadOnly(); }
    void SetReadOnly(bool value) { setReadOnly(value); }

    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment value);
    quint16 PaddingWidth() const { return FPaddingWidth; }
    void SetPaddingWidth(quint16 value);

    const QString& HintText() const { return FHintText; }
    void SetHintText(const QString& value);
    // The hint's font and colour; by default those of the edit when it was created.
    const QFont& HintTextFont() const { return FHintTextFont; }
    void SetHintTextFont(const QFont& value);
    const QColor& HintTextColor() const { return FHintTextColor; }
    void SetHintTextColor(const QColor& value);

    bool HideCaret() const { return FHideCaret; }

    // Limits only what default typing and default paste insert (not vtFloat, not program
    // writes); 0 means no limit. Distinct from ValueSetting().MaxLength().
    int MaxLength() const { return FMaxLength; }
    void SetMaxLength(int value) { FMaxLength = value < 0 ? 0 : value; }

    // Background colour of the field.
    QColor Color() const;
    void SetColor(const QColor& value);
    bool TabStop() const;
    void SetTabStop(bool value);

    // Kept for the forms; no input method is switched on this platform.
    const QString& ImeName() const { return FImeName; }
    void SetImeName(const QString& value) { FImeName = value; }

    // The client area (inside the frame) in widget coordinates.
    QRect ClientRect() const;
    // The text rectangle as distances from the client edges (left, top, right, bottom).
    QMargins EditRectInsets() const { return FEditRectInsets; }
    // The text rectangle in widget coordinates.
    QRect EditRect() const { return ClientRect().marginsRemoved(FEditRectInsets); }

    // Recomputes the text rectangle (vertical centring, PaddingWidth) and repaints.
    virtual void UpdateEditRect();

    // A paste request, as from Ctrl+V, Shift+Insert or the context menu.
    void PasteRequest(QClipboard::Mode mode = QClipboard::Clipboard);
    // The context menu with its Paste entry routed through PasteRequest; the caller owns it.
    QMenu* CreateContextMenu();

    bool IsTextEmpty() const;
    bool IsHintTextEmpty() const;

    // IOwningEdit
    std::u16string GetText() const override;
    void SetText(const std::u16string& text) override;
    // A vtNumberOnly field takes digits only and asks input methods for digits.
    void ValueTypeChanged(TValueType now) override;
    bool DigitsOnlyStyle() const { return FDigitsOnly; }

Q_SIGNALS:
    // Once per real change of the text, typed or written by the program; never for a write of
    // the text already shown.
    void changed();
    // Each typed character (input-method text included) before the keystroke filter sees it.
    // A receiver may replace the character or cancel it by setting it to 0; connect directly.
    void keyPressed(char16_t& key);

protected:
    void SetHideCaret(bool value);
    // The keystroke filter for one typed character, after keyPressed. `original` is the key
    // event that typed it (null for input-method text).
    virtual void KeyPress(char16_t key, QKeyEvent* original);
    void ApplyOutcome(const EditOutcome& outcome);
    // Applies the text rectangle given as insets from the client edges.
    void SetEditRectInsets(const QMargins& insets);
    // Height of "|" in the given font.
    int TextHeight(const QFont& font) const;

    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void TypeChar(char16_t ch, QKeyEvent* original);
    void PlatformChar(char16_t key, QKeyEvent* original);
    void InsertLimited(const QString& text);

    std::unique_ptr<TValueSetting> FValueSetting;
    QFont FHintTextFont;
    QColor FHintTextColor;
    QString FHintText;
    bool FHideCaret = false;
    TAlignment FAlignment = taLeftJustify;
    quint16 FPaddingWidth = 0;
    int FMaxLength = 0;
    bool FDigitsOnly = false;
    QString FImeName;
    QMargins FEditRectInsets;
};

class TEditEx : public TCustomEditEx {
    Q_OBJECT
public:
    explicit TEditEx(QWidget* parent = nullptr) : TCustomEditEx(parent) {}
    using TCustomEditEx::SetHideCaret;
};
