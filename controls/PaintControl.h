#pragma once
// A container that fills itself with its colour and can draw a one-colour frame inside its edge.
// Children are placed inside BorderWidth on every side, framed or not.
#include "platform/Align.h"

#include <QColor>
#include <QWidget>
#include <cstdint>

class QPainter;

enum TBorderStyle : std::uint8_t { bsNone = 0, bsSingle = 1 };

class TPaintControl : public QWidget {
    Q_OBJECT
public:
    explicit TPaintControl(QWidget* parent = nullptr);

    // With ParentColor on, the fill follows the parent panel's Color (else the parent's window
    // colour) instead of our own.
    QColor Color() const;
    void SetColor(const QColor& value);
    bool ParentColor() const { return FParentColor; }
    void SetParentColor(bool value);
    TBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle value);
    int BorderWidth() const { return FBorderWidth; }
    void SetBorderWidth(int value);
    QColor BorderColor() const { return FBorderColor; }
    void SetBorderColor(const QColor& value);

    // The painter of the paint in progress, else null.
    QPainter* Canvas() const { return FCanvas; }
    // The area aligned children occupy: the client rectangle less BorderWidth on each side.
    QRect AdjustClientRect(QRect rect) const;
    QRect ClientRectForChildren() const { return AdjustClientRect(rect()); }
    // Places aligned and anchored children inside the border; Qt layouts use the same inset
    // through the contents margins.
    platform::ChildAligner& Aligner() { return *FAligner; }

Q_SIGNALS:
    // After the fill and the frame, within the paint: a receiver may draw on Canvas().
    void painted();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void Realign();

    QColor FColor;
    bool FParentColor = false;
    TBorderStyle FBorderStyle = bsNone;
    int FBorderWidth = 0;
    QColor FBorderColor = QColor(0, 0, 0);
    QPainter* FCanvas = nullptr;
    platform::ChildAligner* FAligner; // owned as a QObject child
};
