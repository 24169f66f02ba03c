#pragma once
// Buttons drawn entirely from pictures: one picture per state, the caption printed over or beside
// it. A shared TImgManager lets many buttons look alike; each button takes the manager's pictures
// again whenever it paints.
#include "platform/Picture.h"

#include <QFont>
#include <QObject>
#include <QString>
#include <QWidget>
#include <cstdint>

// Where the picture stands relative to the caption.
enum TImgControlLayout : std::uint8_t {
    iclImgLeft = 0,
    iclImgRight = 1,
    iclImgTop = 2,
    iclImgBottom = 3,
    iclImgCenter = 4,
};

enum TImgControlState : std::uint8_t {
    icsNormal = 0,
    icsEnter = 1,
    icsDown = 2,
    icsCheck = 3,
};

// One shared set of the five state pictures. Writing a picture only copies it in: the buttons
// that use the manager pick it up at their next paint.
class TImgManager : public QObject {
    Q_OBJECT
public:
    explicit TImgManager(QObject* owner = nullptr);

    const TPicture& ImgNormal() const { return FImgNormal; }
    const TPicture& ImgEnter() const { return FImgEnter; }
    const TPicture& ImgDown() const { return FImgDown; }
    const TPicture& ImgCheck() const { return FImgCheck; }
    const TPicture& ImgDisable() const { return FImgDisable; }
    void SetImgNormal(const TPicture& value) { FImgNormal.Assign(value); }
    void SetImgEnter(const TPicture& value) { FImgEnter.Assign(value); }
    void SetImgDown(const TPicture& value) { FImgDown.Assign(value); }
    void SetImgCheck(const TPicture& value) { FImgCheck.Assign(value); }
    void SetImgDisable(const TPicture& value) { FImgDisable.Assign(value); }

private:
    TPicture FImgNormal;
    TPicture FImgEnter;
    TPicture FImgDown;
    TPicture FImgCheck;
    TPicture FImgDisable;
};

// Where the picture and the caption land in a control.
struct TImgLayoutPositions {
    int ImgX = 0;
    int ImgY = 0;
    int TextX = 0;
    int TextY = 0;
};

// The common base: a windowless control that tracks the mouse, keeps a drawing state and paints
// the picture of that state plus its caption. It paints no background: where the picture is
// transparent the parent shows through.
class TImgControl : public QWidget {
    Q_OBJECT
public:
    explicit TImgControl(QWidget* parent = nullptr);
    ~TImgControl() override;

    const QString& Caption() const { return FCaption; }
    void SetCaption(const QString& value);
    // A click from the keyboard (Space, Enter) or a screen reader; nothing while disabled.
    void Press();
    int Tag() const { return FTag; }
    void SetTag(int value) { FTag = value; }
    bool Enabled() const { return isEnabled(); }
    void SetEnabled(bool value) { setEnabled(value); }
    QString Hint() const { return toolTip(); }
    void SetHint(const QString& value) { setToolTip(value); }

    TImgManager* ImgManager() const { return FImgManager; }
    void SetImgManager(TImgManager* value);

    const TPicture& ImgNormal() const { return FImgNormal; }
    const TPicture& ImgEnter() const { return FImgEnter; }
    const TPicture& ImgDown() const { return FImgDown; }
    const TPicture& ImgDisable() const { return FImgDisable; }
    void SetImgNormal(const TPicture& value);
    void SetImgEnter(const TPicture& value);
    void SetImgDown(const TPicture& value);
    void SetImgDisable(const TPicture& value);

    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool value);
    TImgControlLayout ImgButtonLayout() const { return FImgButtonLayout; }
    void SetImgButtonLayout(TImgControlLayout value);
    bool AutoRepaintParent() const { return FAutoRepaintParent; }
    void SetAutoRepaintParent(bool value) { FAutoRepaintParent = value; }
    std::int32_t Spacing() const { return FSpacing; }
    void SetSpacing(std::int32_t value);
    std::int32_t OnEnterOffset() const { return FOnEnterOffset; }
    void SetOnEnterOffset(std::int32_t value) { FOnEnterOffset = value; }
    std::int32_t OnDownOffset() const { return FOnDownOffset; }
    void SetOnDownOffset(std::int32_t value) { FOnDownOffset = value; }

    TImgControlState State() const { return FState; }
    bool Pressed() const { return FPressed; }

    // The paint layout for a control of width x height, a picture of iw x ih and a caption of
    // tw x th. Halvings truncate toward zero; the state shift applies last.
    static TImgLayoutPositions LayoutPositions(TImgControlLayout layout, int width, int height, int iw,
                                               int ih, int tw, int th, bool captionEmpty,
                                               std::int32_t spacing, TImgControlState state,
                                               std::int32_t enterOffset, std::int32_t downOffset);

Q_SIGNALS:
    // A left click released inside, a key or a screen reader's press; a check button emits it
    // before it checks itself.
    void clicked();
    // The second press of a left double click, before that press shows the button down.
    void doubleClicked();

protected:
    // Runs when the left button is released inside after a press on this control, before the
    // mouse-up handling.
    virtual void Click();
    void DblClick();

    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

    // Sets the drawing state and repaints at once (the parent too, if asked to).
    void ChangeState(TImgControlState state);
    void InvalidateWithParent();
    void SetStateField(TImgControlState state) { FState = state; }
    void ClearPressed() { FPressed = false; }

    TPicture FImgNormal;
    TPicture FImgEnter;
    TPicture FImgDown;
    TPicture FImgDisable;
    TPicture FImgCheck;

private:
    void ApplyAutoSize();
    void MouseDownCommon(QMouseEvent* event);

    QString FCaption;
    int FTag = 0;
    bool FAutoSize = false;
    TImgControlLayout FImgButtonLayout = iclImgTop;
    bool FAutoRepaintParent = false;
    std::int32_t FSpacing = 2;
    std::int32_t FOnEnterOffset = 1;
    std::int32_t FOnDownOffset = 1;
    bool FPressed = false;
    bool FClicked = false; // a left press began here; a release inside is a click
    TImgManager* FImgManager = nullptr;
    TImgControlState FState = icsNormal;
};

class TImgButton : public TImgControl {
    Q_OBJECT
public:
    explicit TImgButton(QWidget* parent = nullptr) : TImgControl(parent) {}
};

// Stays down when clicked; a radio button among the check buttons of the same parent that share
// its CheckGroup.
class TImgCheckButton : public TImgControl {
    Q_OBJECT
public:
    explicit TImgCheckButton(QWidget* parent = nullptr);

    std::int32_t CheckGroup() const { return FCheckGroup; }
    // Stores only: the group is not re-evaluated.
    void SetCheckGroup(std::int32_t value) { FCheckGroup = value; }
    bool Checked() const { return FChecked; }
    void SetChecked(bool value);

    const TPicture& ImgCheck() const { return FImgCheck; }
    void SetImgCheck(const TPicture& value) { FImgCheck.Assign(value); }

protected:
    void Click() override;

private:
    void UncheckDirectly();

    std::int32_t FCheckGroup = 0;
    bool FChecked = false;
};
