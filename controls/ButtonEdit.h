#pragma once
// The formatted edit with a small picture button inside each end (each hidden unless shown).
// The text rectangle is narrowed so that text never runs under a visible button.
#include "controls/EditEx.h"

#include <QColor>
#include <QImage>
#include <QMenu>
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <memory>

class QPixmap;
class TCustomButtonEdit;
class TEditButton;

enum TButtonStyle : std::uint8_t { bsFind = 0, bsCustom = 1 };

// The child widget that shows one button and takes its mouse input.
class TGlyph : public QWidget {
    Q_OBJECT
public:
    explicit TGlyph(TEditButton& button);

    enum { stNormal = 0, stHot = 1, stPressed = 2 };
    int State() const { return FState; }
    // The frame of the picture shown: the state, or 3 while disabled.
    int FrameIndex() const { return isEnabled() ? FState : 3; }
    // The edit's window colour when the button was made; fills around the picture.
    const QColor& BrushColor() const { return FBrushColor; }

    // A click from a screen reader: the drop-down menu, else clicked(); nothing while disabled.
    void Press();

Q_SIGNALS:
    // The owning edit passes it on as leftButtonClicked() or rightButtonClicked().
    void clicked();

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    void SetState(int state);
    bool Inside(const QPoint& pos) const;
    void FollowFocus(QWidget* now);

    TEditButton& FButton;
    int FState = stNormal;
    bool FPressed = false; // the left button went down here and may still click
    bool FInside = false; // last known pointer position while the button is held
    QColor FBrushColor;
};

// One button of a TCustomButtonEdit: picture, size, margins, visibility, style.
class TEditButton {
public:
    TEditButton(TCustomButtonEdit& edit, int kind);
    virtual ~TEditButton();
    TEditButton(const TEditButton&) = delete;
    TEditButton& operator=(const TEditButton&) = delete;

    // Four frames of equal width side by side: normal, hot, pressed, disabled.
    const QImage& Image() const { return FImage; }
    void SetImage(const QImage& value);
    void SetImage(const QPixmap& value);
    int FrameWidth() const { return FFrameWidth; }

    int Width() const;
    void SetWidth(int value); // ignored while AutoWidth is on
    bool Enabled() const;
    void SetEnabled(bool value);
    bool Visible() const;
    void SetVisible(bool value);
    bool AutoWidth() const { return FAutoWidth; }
    void SetAutoWidth(bool value);
    QMenu* DropDownMenu() const { return FDropDownMenu; }
    void SetDropDownMenu(QMenu* value) { FDropDownMenu = value; }
    TButtonStyle Style() const { return FStyle; }
    void SetStyle(TButtonStyle value);

    // Index 0 left, 1 right, 2 top, 3 bottom.
    int Margin(int index) const;
    void SetMargin(int index, int value);
    int LeftMargin() const { return Margin(0); }
    void SetLeftMargin(int v) { SetMargin(0, v); }
    int RightMargin() const { return Margin(1); }
    void SetRightMargin(int v) { SetMargin(1, v); }
    int TopMargin() const { return Margin(2); }
    void SetTopMargin(int v) { SetMargin(2, v); }
    int BottomMargin() const { return Margin(3); }
    void SetBottomMargin(int v) { SetMargin(3, v); }

    // Recorded on the picture; the button itself always draws opaquely.
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool value);
    QColor TransparentColor() const { return FTransparentColor; }

    int Kind() const { return FKind; } // 0 left, 1 right
    TGlyph* Glyph() const { return FGlyph; }
    TCustomButtonEdit& Edit() const { return FEdit; }
    // The glyph's place in the edit's client coordinates (may reach outside the client area).
    QRect BoundsRect() const { return FBounds; }

    virtual void UpdateGlyphBounds();

private:
    void ImageChanged();

    QImage FImage;
    TGlyph* FGlyph = nullptr;
    int FFrameWidth = 0;
    int FKind = 0;
    TCustomButtonEdit& FEdit;
    QPointer<QMenu> FDropDownMenu;
    bool FAutoWidth = false;
    TButtonStyle FStyle = bsCustom;
    int FMargins[4] = {0, 0, 0, 0}; // left, top, right, bottom
    bool FTransparent = false;
    QColor FTransparentColor;
    QRect FBounds;
};

class TCustomButtonEdit : public TCustomEditEx {
    Q_OBJECT
public:
    explicit TCustomButtonEdit(QWidget* parent = nullptr);
    ~TCustomButtonEdit() override;

    TEditButton& LeftButton() { return *FLeftButton; }
    TEditButton& RightButton() { return *FRightButton; }
    const TEditButton& LeftButton() const { return *FLeftButton; }
    const TEditButton& RightButton() const { return *FRightButton; }

    // Narrows the text rectangle by the visible buttons; PaddingWidth does not apply here.
    void UpdateEditRect() override;

Q_SIGNALS:
    // A click on the left or right button, by mouse or screen reader (not when it drops a menu).
    void leftButtonClicked();
    void rightButtonClicked();

protected:
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    void Relayout();

    std::unique_ptr<TEditButton> FLeftButton;
    std::unique_ptr<TEditButton> FRightButton;
};

class TButtonEdit : public TCustomButtonEdit {
    Q_OBJECT
public:
    explicit TButtonEdit(QWidget* parent = nullptr) : TCustomButtonEdit(parent) {}
};
